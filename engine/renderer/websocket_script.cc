/*
 * Defines WebSocket and CloseEvent in script over the connect, send, close and setEvents natives.
 * The constructor validates the URL and subprotocols, connects, and stores a closure in a map
 * under the returned id. The single function given to setEvents looks up that id and passes the
 * event to the socket's #hear, which moves the state and dispatches open, message, error or close.
 * Public methods read the same state: send throws while connecting, and close does nothing once
 * closing or closed. URL, TextEncoder and Blob are taken from the global at install time, so they
 * must already be there.
 */
#include "engine/renderer/websocket_script.h"

namespace renderer {

// A SENT event lowers bufferedAmount by its code: after sending 5 bytes, SENT with 5 brings it
// back to 0. Bytes passed to send once closing are added but never sent, so they stay counted.
// close('undefined code', reason) sends 1000, and close() sends 0. An unclean end fires error
// before close unless the page closed an open socket; closing while still connecting clears
// #closing, so error does fire. FAILED sets CLOSED before the closing event arrives, which
// prevents a second error.
const char kWebSocketScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException, Event, EventTarget, MessageEvent, URL, Blob, TextEncoder, TextDecoder} = global;
const encoder = new TextEncoder();
const TOKEN = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
const CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3;
// mojom::WebSocketEventKind.
const OPENED = 0, TEXT = 1, BINARY = 2, SENT = 3, FAILED = 4, CLOSED_CLEANLY = 5, CLOSED_UNCLEANLY = 6;

class CloseEvent extends Event {
  #wasClean;
  #code;
  #reason;
  constructor(type, init = undefined) {
    idl.requireArguments(arguments.length, 1, 'CloseEvent');
    init = idl.dictionary(init, "Failed to construct 'CloseEvent': The provided value");
    super(type, init);
    this.#wasClean = !!init.wasClean;
    this.#code = init.code === undefined ? 0 : idl.unsignedShort(init.code);
    this.#reason = init.reason === undefined ? '' : idl.usvString(init.reason);
  }
  get wasClean() { return this.#wasClean; }
  get code() { return this.#code; }
  get reason() { return this.#reason; }
}

const sockets = new Map();
natives.setEvents((id, kind, code, bytes) => {
  const socket = sockets.get(id);
  if (socket) socket(kind, code, bytes);
});

let eventsOf;
class WebSocket extends EventTarget {
  #id = 0;
  #url;
  #state = CONNECTING;
  #protocol = '';
  #binaryType = 'blob';
  #buffered = 0;
  #handlers = {onopen: null, onmessage: null, onerror: null, onclose: null};
  static {
    eventsOf = (socket) => socket.#handlers;
  }
  constructor(url, protocols = []) {
    const context = "Failed to construct 'WebSocket'";
    idl.requireArguments(arguments.length, 1, 'WebSocket');
    super();
    let parsed;
    try { parsed = new URL(idl.usvString(url), global.location ? global.location.href : undefined); } catch (e) {
      throw new DOMException(`${context}: The URL '${url}' is invalid.`, 'SyntaxError');
    }
    if (parsed.protocol === 'http:') parsed.protocol = 'ws:';
    else if (parsed.protocol === 'https:') parsed.protocol = 'wss:';
    if (parsed.protocol !== 'ws:' && parsed.protocol !== 'wss:')
      throw new DOMException(`${context}: The URL's scheme must be either 'http', 'https', 'ws', or 'wss'. '${parsed.protocol.slice(0, -1)}' is not allowed.`, 'SyntaxError');
    if (parsed.hash !== '' || parsed.href.endsWith('#'))
      throw new DOMException(`${context}: The URL contains a fragment identifier ('${parsed.hash}'). Fragment identifiers are not allowed in WebSocket URLs.`, 'SyntaxError');
    if (typeof protocols === 'string') protocols = [protocols];
    else if (protocols !== null && typeof protocols === 'object' && typeof protocols[Symbol.iterator] === 'function') protocols = [...protocols].map((item) => idl.domString(item));
    else protocols = [idl.domString(protocols)];
    const seen = new Set();
    for (const protocol of protocols) {
      if (!TOKEN.test(protocol))
        throw new DOMException(`${context}: The subprotocol '${protocol}' is invalid.`, 'SyntaxError');
      if (seen.has(protocol.toLowerCase()))
        throw new DOMException(`${context}: The subprotocol '${protocol}' is duplicated.`, 'SyntaxError');
      seen.add(protocol.toLowerCase());
    }
    this.#url = parsed.href;
    const id = natives.connect(this.#url, protocols);
    if (id === undefined) throw new DOMException(`${context}: The document cannot open sockets.`, 'SecurityError');
    this.#id = id;
    sockets.set(id, (kind, code, bytes) => this.#hear(kind, code, bytes));
  }
  #hear(kind, code, bytes) {
    switch (kind) {
      case OPENED:
        if (this.#state !== CONNECTING) return;
        this.#state = OPEN;
        this.#protocol = new TextDecoder().decode(bytes);
        this.dispatchEvent(new Event('open'));
        return;
      case TEXT:
      case BINARY: {
        if (this.#state !== OPEN) return;
        let data;
        if (kind === TEXT) data = new TextDecoder().decode(bytes);
        else if (this.#binaryType === 'arraybuffer') data = bytes.slice().buffer;
        else data = new Blob([bytes]);
        this.dispatchEvent(new MessageEvent('message', {data, origin: new URL(this.#url).origin}));
        return;
      }
      case SENT:
        this.#buffered = Math.max(0, this.#buffered - code);
        return;
      case FAILED:
        this.#state = CLOSED;
        this.dispatchEvent(new Event('error'));
        return;
      case CLOSED_CLEANLY:
      case CLOSED_UNCLEANLY: {
        sockets.delete(this.#id);
        const wasOpenOrClosing = this.#state !== CLOSED;
        this.#state = CLOSED;
        // A socket that ends without a closing handshake it asked for fails first.
        if (kind === CLOSED_UNCLEANLY && wasOpenOrClosing && !this.#closing) this.dispatchEvent(new Event('error'));
        this.dispatchEvent(new CloseEvent('close', {wasClean: kind === CLOSED_CLEANLY, code, reason: new TextDecoder().decode(bytes)}));
        return;
      }
    }
  }
  #closing = false;
  get url() { return this.#url; }
  get readyState() { return this.#state; }
  get bufferedAmount() { return this.#buffered; }
  get extensions() { return ''; }
  get protocol() { return this.#protocol; }
  get binaryType() { return this.#binaryType; }
  set binaryType(value) {
    const type = idl.domString(value);
    if (type === 'blob' || type === 'arraybuffer') this.#binaryType = type;
  }
  send(data) {
    idl.requireArguments(arguments.length, 1, 'send', 'WebSocket');
    if (this.#state === CONNECTING)
      throw new DOMException("Failed to execute 'send' on 'WebSocket': Still in CONNECTING state.", 'InvalidStateError');
    let bytes;
    let isText = false;
    const blobBytes = idl.blobBytes(data);
    if (blobBytes) bytes = blobBytes;
    else if (idl.bytesOf(data)) bytes = idl.bytesOf(data).slice();
    else { bytes = encoder.encode(idl.usvString(data)); isText = true; }
    // Once closing, what is sent only counts.
    this.#buffered += bytes.length;
    if (this.#state !== OPEN) return;
    natives.send(this.#id, isText, bytes);
  }
  close(code = undefined, reason = undefined) {
    if (code !== undefined) {
      code = idl.unsignedShort(code);
      if (code !== 1000 && (code < 3000 || code > 4999))
        throw new DOMException(`Failed to execute 'close' on 'WebSocket': The close code must be either 1000, or between 3000 and 4999. ${code} is neither.`, 'InvalidAccessError');
    }
    const reasonBytes = reason === undefined ? new Uint8Array(0) : encoder.encode(idl.usvString(reason));
    if (reasonBytes.length > 123)
      throw new DOMException("Failed to execute 'close' on 'WebSocket': The close reason must not be greater than 123 UTF-8 bytes.", 'SyntaxError');
    if (this.#state === CLOSING || this.#state === CLOSED) return;
    this.#closing = true;
    const connecting = this.#state === CONNECTING;
    this.#state = CLOSING;
    natives.close(this.#id, code === undefined ? (reason === undefined ? 0 : 1000) : code, reasonBytes);
    if (connecting) {
      // A socket closed while it connects fails, as the standard says.
      this.#closing = false;
    }
  }
}
for (const name of ['onopen', 'onmessage', 'onerror', 'onclose']) {
  Object.defineProperty(WebSocket.prototype, name, {
    get() { return eventsOf(this)[name]; },
    set(handler) { eventsOf(this)[name] = typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null; },
    enumerable: true, configurable: true,
  });
}
idl.defineConstants(WebSocket, {CONNECTING, OPEN, CLOSING, CLOSED});

idl.exposeInterface('CloseEvent', idl.finishInterface(CloseEvent, 'CloseEvent'));
idl.exposeInterface('WebSocket', idl.finishInterface(WebSocket, 'WebSocket'));
})
)JS";

}  // namespace renderer
