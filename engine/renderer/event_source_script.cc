/*
 * Holds the JavaScript source of EventSource as one raw string, whose function installs the
 * interface when called. The constructor resolves the address and calls #connect(), which starts a
 * fetch; #opened() checks the answer's head and feeds its decoded body to a StreamParser, whose
 * events become MessageEvents on the source. When the body ends or the fetch fails, #lost()
 * reports an error and sets a timer that runs #connect() again. Every connection has its own
 * AbortController, and #controller names the current one: later steps compare theirs with it and
 * stop when it differs, so an old connection can't act on the source.
 */
#include "engine/renderer/event_source_script.h"

namespace renderer {

// A new parser per connection drops unfinished lines, while #lastEventId and #reconnectionMs live
// on the source and survive. Its #sawCR survives between pieces, so "data: a\r" then "\ndata:
// b\n\n" gives one event with "a\nb": the LF opening the second piece is skipped, and dispatch
// cuts the last newline. A bare "data:" line still dispatches, with empty text, but a blank line
// without data only updates the id. #id, unlike data and type, isn't reset by dispatch. #lost()
// tests for CLOSED again after its error event because a listener may have called close(), and no
// timer may then start.
const char kEventSourceScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException, Event, EventTarget} = idl;
const {MessageEvent, URL, TextDecoder, AbortController, Headers} = global;
const fetchOf = global.fetch;
const setTimeoutOf = global.setTimeout;
const clearTimeoutOf = global.clearTimeout;
const CONNECTING = 0, OPEN = 1, CLOSED = 2;
// How long a source waits before it connects again, until the server says otherwise.
const DEFAULT_RECONNECTION_MS = 3000;

// The event stream's parser: lines end with CRLF, LF or CR (one that ends a piece may be the
// first half of a CRLF); a blank line dispatches what the fields before it gathered.
class StreamParser {
  #pending = '';
  #sawCR = false;
  #data = '';
  #type = '';
  #id = null;
  #onEvent;
  #onRetry;
  constructor(onEvent, onRetry) { this.#onEvent = onEvent; this.#onRetry = onRetry; }
  push(text) {
    let start = 0;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (this.#sawCR) {
        this.#sawCR = false;
        if (c === 10) { start = i + 1; continue; }
      }
      if (c !== 10 && c !== 13) continue;
      this.#line(this.#pending + text.slice(start, i));
      this.#pending = '';
      this.#sawCR = c === 13;
      start = i + 1;
    }
    this.#pending += text.slice(start);
  }
  #line(line) {
    if (line === '') return this.#dispatch();
    if (line.startsWith(':')) return;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    switch (field) {
      case 'event': this.#type = value; break;
      case 'data': this.#data += value + '\n'; break;
      case 'id': if (!value.includes('\0')) this.#id = value; break;
      case 'retry': if (/^[0-9]+$/.test(value)) this.#onRetry(Number(value)); break;
    }
  }
  #dispatch() {
    const id = this.#id;
    const data = this.#data;
    const type = this.#type;
    this.#data = '';
    this.#type = '';
    this.#onEvent(id, data === '' ? null : data.slice(0, -1), type === '' ? 'message' : type);
  }
}

const constructing = Symbol('EventSource');
class EventSource extends EventTarget {
  #url;
  #withCredentials;
  #readyState = CONNECTING;
  #lastEventId = '';
  #reconnectionMs = DEFAULT_RECONNECTION_MS;
  #controller = null;
  #timer = null;
  constructor(url, eventSourceInitDict = undefined) {
    idl.requireArguments(arguments.length, 1, 'EventSource');
    const init = idl.dictionary(eventSourceInitDict, "Failed to construct 'EventSource': The provided value");
    const text = idl.usvString(url);
    let parsed;
    try {
      parsed = new URL(text, global.document.baseURI);
    } catch (e) {
      throw new DOMException(`Failed to construct 'EventSource': Cannot open an EventSource to '${text}'. The URL is invalid.`, 'SyntaxError');
    }
    super();
    this.#url = parsed.href;
    this.#withCredentials = !!init.withCredentials;
    this.#connect();
  }
  get url() { return this.#url; }
  get withCredentials() { return this.#withCredentials; }
  get readyState() { return this.#readyState; }
  close() {
    this.#readyState = CLOSED;
    if (this.#timer !== null) clearTimeoutOf(this.#timer);
    this.#timer = null;
    if (this.#controller) this.#controller.abort();
    this.#controller = null;
  }
  #connect() {
    const controller = new AbortController();
    this.#controller = controller;
    const headers = new Headers({Accept: 'text/event-stream'});
    if (this.#lastEventId !== '') headers.set('Last-Event-ID', this.#lastEventId);
    const request = {headers, mode: 'cors', credentials: this.#withCredentials ? 'include' : 'same-origin',
                     cache: 'no-store', redirect: 'follow', signal: controller.signal};
    fetchOf(this.#url, request).then((response) => this.#opened(controller, response),
                                     () => this.#lost(controller));
  }
  // The answer's head: an event stream opens the source; anything else fails it for good.
  async #opened(controller, response) {
    if (controller !== this.#controller || this.#readyState === CLOSED) return;
    const type = (response.headers.get('content-type') || '').split(';')[0].trim().toLowerCase();
    if (response.status !== 200 || type !== 'text/event-stream') {
      this.#readyState = CLOSED;
      this.#controller = null;
      controller.abort();
      this.dispatchEvent(new Event('error'));
      return;
    }
    this.#readyState = OPEN;
    this.dispatchEvent(new Event('open'));
    const origin = new URL(response.url || this.#url).origin;
    const parser = new StreamParser((id, data, eventType) => {
      if (id !== null) this.#lastEventId = id;
      if (data === null || controller !== this.#controller || this.#readyState === CLOSED) return;
      this.dispatchEvent(new MessageEvent(eventType, {data, origin, lastEventId: this.#lastEventId}));
    }, (ms) => { this.#reconnectionMs = ms; });
    // The stream is UTF-8 whatever its header says; a byte order mark at its start is dropped.
    const decoder = new TextDecoder('utf-8');
    try {
      const reader = response.body.getReader();
      for (;;) {
        const {value, done} = await reader.read();
        if (controller !== this.#controller || this.#readyState === CLOSED) return;
        if (done) break;
        parser.push(decoder.decode(value, {stream: true}));
      }
      parser.push(decoder.decode());
    } catch (e) {}
    this.#lost(controller);
  }
  // The connection ended or could not be made: the source waits its reconnection time and
  // connects again, unless it was closed meanwhile.
  #lost(controller) {
    if (controller !== this.#controller || this.#readyState === CLOSED) return;
    this.#readyState = CONNECTING;
    this.dispatchEvent(new Event('error'));
    if (this.#readyState === CLOSED) return;
    this.#timer = setTimeoutOf(() => {
      this.#timer = null;
      if (this.#readyState === CONNECTING) this.#connect();
    }, this.#reconnectionMs);
  }
}
for (const type of ['open', 'message', 'error']) {
  const handlers = new WeakMap();
  Object.defineProperty(EventSource.prototype, 'on' + type, {
    get() { return handlers.get(this) || null; },
    set(handler) { handlers.set(this, typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null); },
    enumerable: true, configurable: true,
  });
}
idl.defineConstants(EventSource, {CONNECTING, OPEN, CLOSED});
idl.finishInterface(EventSource, 'EventSource');
idl.exposeInterface('EventSource', EventSource);
})
)JS";

}  // namespace renderer
