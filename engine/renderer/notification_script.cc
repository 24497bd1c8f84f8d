/*
 * Holds the source of a function expression that takes the natives, the IDL helpers and the global
 * object, and defines the Notification class on them. One function, given to natives.setEvents()
 * before the class is exposed, hears every event: the kind sends permission answers to
 * pendingPermissions by id and the rest to shown by token. The two maps count separately, so
 * request "1" and notification "1" do not clash. The constructor validates its options first, then
 * checks the permission, and only then calls natives.show(), whose token links the object to its
 * later events.
 */
#include "engine/renderer/notification_script.h"

namespace renderer {

// An entry in shown holds its notification through the closure, so the object stays reachable
// until CLOSED removes it. close() only sends the request; #closed is set when CLOSED comes back,
// so a second close() before that sends another. Refused notifications fire error from a timer,
// which lets the page attach handlers after the constructor returns. requestPermission() stores
// its entry before calling the native, which may answer during the call. An exception from the
// legacy callback is rethrown from a timer, so the promise still resolves. Permission 2 reads as
// 'default', and a number outside the list as 'denied'.
const char kNotificationScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {Event, EventTarget, URL, DOMException} = global;
// What natives.permission() and the events' kinds are.
const PERMISSION_NAMES = ['granted', 'denied', 'default'];
const SHOWN = 0, CLICKED = 1, CLOSED = 2, PERMISSION = 3;
const DIRECTIONS = ['auto', 'ltr', 'rtl'];

const shown = new Map();
const pendingPermissions = new Map();
let nextPermission = 1;
natives.setEvents((kind, token, granted) => {
  if (kind === PERMISSION) {
    const answer = pendingPermissions.get(token);
    if (!answer) return;
    pendingPermissions.delete(token);
    answer(granted ? 'granted' : 'denied');
    return;
  }
  const hear = shown.get(token);
  if (hear) hear(kind);
});

function permission() {
  return PERMISSION_NAMES[natives.permission()] || 'denied';
}

let handlersOf;
class Notification extends EventTarget {
  #token = undefined;
  #closed = false;
  #title;
  #dir;
  #lang;
  #body;
  #tag;
  #icon;
  #silent;
  #requireInteraction;
  #data;
  #timestamp;
  #handlers = {onclick: null, onshow: null, onerror: null, onclose: null};
  static {
    handlersOf = (notification) => notification.#handlers;
  }
  constructor(title, options = undefined) {
    const context = "Failed to construct 'Notification'";
    idl.requireArguments(arguments.length, 1, 'Notification');
    super();
    options = idl.dictionary(options, `${context}: The provided value`);
    this.#title = idl.domString(title);
    const dir = options.dir === undefined ? 'auto' : idl.domString(options.dir);
    if (!DIRECTIONS.includes(dir))
      throw new TypeError(`${context}: Failed to read the 'dir' property from 'NotificationOptions': The provided value '${dir}' is not a valid enum value of type NotificationDirection.`);
    this.#dir = dir;
    this.#lang = options.lang === undefined ? '' : idl.domString(options.lang);
    this.#body = options.body === undefined ? '' : idl.domString(options.body);
    this.#tag = options.tag === undefined ? '' : idl.domString(options.tag);
    this.#icon = '';
    if (options.icon !== undefined && options.icon !== '') {
      try { this.#icon = new URL(idl.usvString(options.icon), global.location ? global.location.href : undefined).href; } catch (e) { this.#icon = ''; }
    }
    this.#silent = options.silent === undefined || options.silent === null ? null : !!options.silent;
    this.#requireInteraction = !!options.requireInteraction;
    if (this.#silent === true && options.vibrate !== undefined)
      throw new TypeError(`${context}: Silent notifications must not specify vibration patterns.`);
    this.#data = options.data === undefined ? null : global.structuredClone(options.data);
    this.#timestamp = options.timestamp === undefined ? Date.now() : Number(options.timestamp);
    if (permission() !== 'granted') {
      this.#closed = true;
      global.setTimeout(() => this.dispatchEvent(new Event('error')), 0);
      return;
    }
    const token = natives.show(this.#title, this.#body, this.#tag, this.#icon, this.#silent === true, this.#requireInteraction);
    if (token === undefined) {
      this.#closed = true;
      global.setTimeout(() => this.dispatchEvent(new Event('error')), 0);
      return;
    }
    this.#token = token;
    shown.set(token, (kind) => this.#hear(kind));
  }
  #hear(kind) {
    if (kind === SHOWN) {
      if (!this.#closed) this.dispatchEvent(new Event('show'));
    } else if (kind === CLICKED) {
      this.dispatchEvent(new Event('click', {cancelable: true}));
    } else if (kind === CLOSED) {
      shown.delete(this.#token);
      this.#closed = true;
      this.dispatchEvent(new Event('close'));
    }
  }
  static get permission() { return permission(); }
  static requestPermission(deprecatedCallback = undefined) {
    if (deprecatedCallback !== undefined && deprecatedCallback !== null && typeof deprecatedCallback !== 'function')
      return Promise.reject(new TypeError("Failed to execute 'requestPermission' on 'Notification': The callback provided as parameter 1 is not a function."));
    return new Promise((resolve) => {
      const id = String(nextPermission++);
      pendingPermissions.set(id, (answer) => {
        if (typeof deprecatedCallback === 'function') {
          try { deprecatedCallback(answer); } catch (error) { global.setTimeout(() => { throw error; }, 0); }
        }
        resolve(answer);
      });
      natives.requestPermission(id);
    });
  }
  static get maxActions() { return 0; }
  get title() { return this.#title; }
  get dir() { return this.#dir; }
  get lang() { return this.#lang; }
  get body() { return this.#body; }
  get tag() { return this.#tag; }
  get icon() { return this.#icon; }
  get silent() { return this.#silent; }
  get requireInteraction() { return this.#requireInteraction; }
  get data() { return this.#data; }
  get timestamp() { return this.#timestamp; }
  close() {
    if (this.#token === undefined || this.#closed) return;
    natives.close(this.#token);
  }
}
for (const name of ['onclick', 'onshow', 'onerror', 'onclose']) {
  Object.defineProperty(Notification.prototype, name, {
    get() { return handlersOf(this)[name]; },
    set(handler) { handlersOf(this)[name] = typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null; },
    enumerable: true, configurable: true,
  });
}

idl.exposeInterface('Notification', idl.finishInterface(Notification, 'Notification'));
})
)JS";

}  // namespace renderer
