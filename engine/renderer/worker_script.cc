/*
 * Page-side script for dedicated workers, held as one string whose value is a function that
 * installs Worker on the global it is called with as `this`. Constructing a Worker resolves its
 * URL against the document, asks natives.start() for a numeric id and files the object under that
 * id; postMessage() and terminate() turn the object back into its id for the natives. Traffic from
 * the worker arrives through the single function given to natives.setEvents(), which finds the
 * object by id and dispatches an event on it. An id missing from that table means the event is
 * dropped.
 */
#include "engine/renderer/worker_script.h"

namespace renderer {

// Two tables are kept because they answer different questions: `running` holds workers strongly,
// so one the page no longer references can still deliver messages, while the weak `ids` doubles as
// the receiver check behind 'Illegal invocation'. terminate() removes only the first, before
// calling the native, so later events are dropped while further calls still find the id.
const char kWorkerScript[] = R"JS(
(function (natives, events) {
'use strict';
const global = this;
const {DOMException, Event, MessageEvent, ErrorEvent, EventTarget, dispatch, domString, portRefusal} = events;
const TYPES = ['classic', 'module'];
const CREDENTIALS = ['omit', 'same-origin', 'include'];
const MESSAGE = 0, MESSAGE_ERROR = 1, ERROR = 2, LOAD_FAILED = 3;

// The workers of this context that may still talk, by id.
const running = new Map();
const ids = new WeakMap();
function idOf(worker) {
  const id = ids.get(worker);
  if (id === undefined) throw new TypeError('Illegal invocation');
  return id;
}
function enumValue(value, allowed, type) {
  const text = domString(value);
  if (!allowed.includes(text)) throw new TypeError(`Failed to construct 'Worker': Failed to read the '${type === 'WorkerType' ? 'type' : 'credentials'}' property from 'WorkerOptions': The provided value '${text}' is not a valid enum value of type ${type}.`);
  return text;
}

class Worker extends EventTarget {
  constructor(scriptURL, options = undefined) {
    if (arguments.length < 1) throw new TypeError("Failed to construct 'Worker': 1 argument required, but only 0 present.");
    const text = domString(scriptURL);
    if (options !== undefined && options !== null && typeof options !== 'object' && typeof options !== 'function')
      throw new TypeError("Failed to construct 'Worker': The provided value is not of type 'WorkerOptions'.");
    const given = options || {};
    const type = given.type === undefined ? 'classic' : enumValue(given.type, TYPES, 'WorkerType');
    const credentials = given.credentials === undefined ? 'same-origin' : enumValue(given.credentials, CREDENTIALS, 'RequestCredentials');
    const name = given.name === undefined ? '' : domString(given.name);
    let url;
    try {
      url = new global.URL(text, global.document.baseURI).href;
    } catch (e) {
      throw new DOMException(`Failed to construct 'Worker': The script URL '${text}' is invalid.`, 'SyntaxError');
    }
    super();
    const id = natives.start(url, type === 'module', name, CREDENTIALS.indexOf(credentials));
    if (typeof id !== 'number') throw new DOMException("Failed to construct 'Worker': The document is not active.", 'InvalidStateError');
    ids.set(this, id);
    running.set(id, this);
  }
  postMessage(message, options) {
    const id = idOf(this);
    if (arguments.length === 0) throw new TypeError("Failed to execute 'postMessage' on 'Worker': 1 argument required, but only 0 present.");
    const transfer = Array.isArray(options) ? options : options === undefined || options === null ? undefined : {transfer: options.transfer};
    const refused = natives.post(id, message, transfer);
    if (refused) throw portRefusal(refused[0], refused[1], 'Worker', refused[2]);
  }
  terminate() {
    const id = idOf(this);
    running.delete(id);
    natives.terminate(id);
  }
}
for (const type of ['message', 'messageerror', 'error']) {
  const handlers = new WeakMap();
  Object.defineProperty(Worker.prototype, 'on' + type, {
    get() { idOf(this); return handlers.get(this) || null; },
    set(handler) { idOf(this); handlers.set(this, typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null); },
    enumerable: true, configurable: true,
  });
}
for (const key of ['postMessage', 'terminate']) {
  const descriptor = Object.getOwnPropertyDescriptor(Worker.prototype, key);
  descriptor.enumerable = true;
  Object.defineProperty(Worker.prototype, key, descriptor);
}
Object.defineProperty(Worker.prototype, Symbol.toStringTag, {value: 'Worker', configurable: true});
Object.defineProperty(global, 'Worker', {value: Worker, writable: true, configurable: true, enumerable: false});

natives.setEvents((kind, id, ...rest) => {
  const worker = running.get(id);
  if (!worker) return;
  switch (kind) {
    case MESSAGE: dispatch(worker, new MessageEvent('message', {data: rest[0], ports: rest[1]})); break;
    case MESSAGE_ERROR: dispatch(worker, new MessageEvent('messageerror')); break;
    case ERROR: {
      const [message, filename, lineno, colno] = rest;
      const event = new ErrorEvent('error', {cancelable: true, message, filename, lineno, colno, error: null});
      dispatch(worker, event);
      if (!event.defaultPrevented) natives.logError(message, filename, lineno);
      break;
    }
    case LOAD_FAILED:
      running.delete(id);
      dispatch(worker, new Event('error'));
      break;
  }
});
})
)JS";

}  // namespace renderer
