/*
 * Implements XMLHttpRequest as a script string whose value is a function that defines the classes
 * and exposes them through idl. open() checks its arguments and resets the object, send() packs
 * method, URL, headers and body into an array and passes it to the fetch script, either blocking
 * or with head, chunk and end callbacks. Those callbacks advance the ready state, collect bytes
 * and fire events until #finishResponse() or #requestError() closes the exchange. Page handlers
 * run in the middle of these steps and may call open() or abort(), so #generation is compared
 * again before work continues.
 */
#include "engine/renderer/xhr_script.h"

namespace renderer {

// The timer functions are taken from the global once, at installation, so a page that later
// replaces setTimeout does not change how requests time out. `uploadKey` stays inside this
// closure: page code constructing the event target or upload class directly gets an
// illegal-constructor error, while XMLHttpRequest passes the key itself. Each handler attribute is
// stored on the instance under its own symbol, and a value that is neither a function nor an
// object becomes null. fireProgress() treats a length of 0 as unknown: 300 bytes of 1200 are
// computable, 300 of 0 are not.
const char kXhrScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException, EventTarget, Event, ProgressEvent, URL, Blob, TextDecoder} = global;
const fetchParts = idl.fetch;
const setTimer = global.setTimeout;
const clearTimer = global.clearTimeout;

const UNSENT = 0, OPENED = 1, HEADERS_RECEIVED = 2, LOADING = 3, DONE = 4;
const RESPONSE_TYPES = ['', 'arraybuffer', 'blob', 'document', 'json', 'text'];
const PROGRESS_HANDLERS = ['onloadstart', 'onprogress', 'onabort', 'onerror', 'onload', 'ontimeout', 'onloadend'];

function domError(operation, message, name) {
  return new DOMException(`Failed to execute '${operation}' on 'XMLHttpRequest': ${message}`, name);
}
function setterError(property, message, name) {
  return new DOMException(`Failed to set the '${property}' property on 'XMLHttpRequest': ${message}`, name);
}
function defineHandlers(cls, names) {
  for (const name of names) {
    const key = Symbol(name);
    Object.defineProperty(cls.prototype, name, {
      get() { return this[key] ?? null; },
      set(handler) { this[key] = typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null; },
      enumerable: true, configurable: true,
    });
  }
}
function fireProgress(target, type, transmitted, length) {
  target.dispatchEvent(new ProgressEvent(type, {lengthComputable: length !== 0, loaded: transmitted, total: length}));
}

const uploadKey = Symbol('XMLHttpRequestUpload');
class XMLHttpRequestEventTarget extends EventTarget {
  constructor(key) {
    if (key !== uploadKey) throw idl.illegalConstructor();
    super();
  }
}
defineHandlers(XMLHttpRequestEventTarget, PROGRESS_HANDLERS);
class XMLHttpRequestUpload extends XMLHttpRequestEventTarget {
  constructor(key) { super(key); }
}

// The charset a response's text is decoded with: the override's, else the response's, else UTF-8.
function charsetOf(type) {
  const match = /;\s*charset=("?)([^";]+)\1/i.exec(type || '');
  if (!match) return 'utf-8';
  try { return new TextDecoder(match[2]).encoding; } catch (e) { return 'utf-8'; }
}
function essenceOf(type) { return (type || '').split(';')[0].trim().toLowerCase(); }

class XMLHttpRequest extends XMLHttpRequestEventTarget {
  #state = UNSENT;
  #send = false;
  #sync = false;
  #method = 'GET';
  #url = null;
  #headers = [];
  #timeout = 0;
  #withCredentials = false;
  #upload = new XMLHttpRequestUpload(uploadKey);
  #uploadComplete = false;
  #uploadListener = false;
  #responseType = '';
  #overrideMime = null;
  // The response: null for a network error.
  #response = null;
  #chunks = [];
  #received = 0;
  #bytes = null;
  #cached = undefined;
  #cancel = null;
  #timer = null;
  // Each send() gets a number, so that the answers of one that was aborted are dropped.
  #generation = 0;
  #lastProgress = -Infinity;

  constructor() { super(uploadKey); }
  get readyState() { return this.#state; }
  get upload() { return this.#upload; }
  get timeout() { return this.#timeout; }
  set timeout(value) {
    if (this.#sync && this.#state !== UNSENT)
      throw setterError('timeout', 'Timeouts cannot be set for synchronous requests made from a document.', 'InvalidAccessError');
    this.#timeout = idl.unsignedLong(value);
  }
  get withCredentials() { return this.#withCredentials; }
  set withCredentials(value) {
    if ((this.#state !== UNSENT && this.#state !== OPENED) || this.#send)
      throw setterError('withCredentials', "The value may only be set if the object's state is UNSENT or OPENED.", 'InvalidStateError');
    this.#withCredentials = !!value;
  }
  get responseType() { return this.#responseType; }
  set responseType(value) {
    const type = idl.domString(value);
    if (!RESPONSE_TYPES.includes(type)) return;
    if (this.#state === LOADING || this.#state === DONE)
      throw setterError('responseType', "The response type cannot be set if the object's state is LOADING or DONE.", 'InvalidStateError');
    if (this.#sync && this.#state !== UNSENT)
      throw setterError('responseType', 'The response type cannot be changed for synchronous requests made from a document.', 'InvalidAccessError');
    this.#responseType = type;
  }

  open(method, url, async = true, username = null, password = null) {
    idl.requireArguments(arguments.length, 2, 'open', 'XMLHttpRequest');
    method = idl.byteString(method, 'open');
    if (!fetchParts.TOKEN.test(method)) throw domError('open', `'${method}' is not a valid HTTP method.`, 'SyntaxError');
    const upper = method.toUpperCase();
    if (fetchParts.FORBIDDEN_METHODS.has(upper)) throw domError('open', `'${method}' HTTP method is unsupported.`, 'SecurityError');
    if (fetchParts.NORMALIZED_METHODS.has(upper)) method = upper;
    let parsed;
    try { parsed = new URL(idl.usvString(url), global.location ? global.location.href : undefined); } catch (e) {
      throw domError('open', `Invalid URL`, 'SyntaxError');
    }
    if (arguments.length > 2) async = !!async;
    if (parsed.host !== '') {
      if (username !== null && username !== undefined) parsed.username = idl.usvString(username);
      if (password !== null && password !== undefined) parsed.password = idl.usvString(password);
    }
    if (!async && (this.#timeout !== 0 || this.#responseType !== ''))
      throw domError('open', 'Synchronous requests from a document must not set a response type or a timeout.', 'InvalidAccessError');
    this.#terminate();
    this.#send = false;
    this.#sync = !async;
    this.#method = method;
    this.#url = parsed.href;
    this.#headers = [];
    this.#resetResponse();
    if (this.#state !== OPENED) {
      this.#state = OPENED;
      this.#fire('readystatechange');
    }
  }
  setRequestHeader(name, value) {
    idl.requireArguments(arguments.length, 2, 'setRequestHeader', 'XMLHttpRequest');
    if (this.#state !== OPENED || this.#send)
      throw domError('setRequestHeader', "The object's state must be OPENED.", 'InvalidStateError');
    name = idl.byteString(name, 'setRequestHeader');
    value = fetchParts.normalizeValue(idl.byteString(value, 'setRequestHeader'));
    if (!fetchParts.TOKEN.test(name)) throw domError('setRequestHeader', `'${name}' is not a valid HTTP header field name.`, 'SyntaxError');
    if (!fetchParts.isValidValue(value)) throw domError('setRequestHeader', `'${value}' is not a valid HTTP header field value.`, 'SyntaxError');
    const lower = name.toLowerCase();
    if (fetchParts.isForbiddenRequestHeader(lower, value)) return;
    const existing = this.#headers.find((entry) => entry[0] === lower);
    if (existing) existing[1] = `${existing[1]}, ${value}`;
    else this.#headers.push([lower, value]);
  }
  send(body = null) {
    if (this.#state !== OPENED) throw domError('send', "The object's state must be OPENED.", 'InvalidStateError');
    if (this.#send) throw domError('send', 'The request is already being sent.', 'InvalidStateError');
    if (this.#method === 'GET' || this.#method === 'HEAD') body = null;
    let bytes = null;
    if (body !== null && body !== undefined) {
      const extracted = body instanceof global.Document
          ? {bytes: new global.TextEncoder().encode(body.documentElement ? body.documentElement.outerHTML : ''), type: 'text/html;charset=UTF-8'}
          : fetchParts.extractBody(body);
      bytes = extracted.bytes;
      const own = this.#headers.find((entry) => entry[0] === 'content-type');
      if (!own && extracted.type !== null) this.#headers.push(['content-type', extracted.type]);
      else if (own && (typeof body === 'string') && /;\s*charset=/i.test(own[1]))
        own[1] = own[1].replace(/(;\s*charset=)("?)[^";]*\2/i, '$1UTF-8');
    }
    this.#uploadComplete = bytes === null;
    this.#uploadListener = !this.#sync;
    this.#resetResponse();
    this.#send = true;
    const flat = [];
    for (const [name, value] of this.#headers) flat.push(name, value);
    const request = [this.#method, this.#url, flat, bytes, fetchParts.MODES.cors,
                     fetchParts.CREDENTIALS[this.#withCredentials ? 'include' : 'same-origin'], fetchParts.REDIRECTS.follow];
    const requestLength = bytes ? bytes.length : 0;
    if (this.#sync) return this.#sendSync(request, requestLength);
    const generation = ++this.#generation;
    fireProgress(this, 'loadstart', 0, 0);
    if (!this.#uploadComplete && this.#uploadListener) fireProgress(this.#upload, 'loadstart', 0, requestLength);
    if (this.#state !== OPENED || !this.#send || generation !== this.#generation) return;
    const current = () => generation === this.#generation;
    this.#cancel = fetchParts.startFetch(request, {
      head: (status, statusText, url, type, redirected, headers) => {
        if (!current()) return;
        this.#finishUpload(requestLength);
        if (!current()) return;
        this.#response = {status, statusText, url, headers: fetchParts.pairs(headers)};
        this.#state = HEADERS_RECEIVED;
        this.#fire('readystatechange');
      },
      chunk: (chunk) => {
        if (!current() || chunk.length === 0) return;
        this.#chunks.push(chunk);
        this.#received += chunk.length;
        // The standard's progress steps run at most every 50 ms.
        const now = global.performance.now();
        if (now - this.#lastProgress < 50) return;
        this.#lastProgress = now;
        if (this.#state === HEADERS_RECEIVED) {
          this.#state = LOADING;
          this.#fire('readystatechange');
        }
        if (current()) fireProgress(this, 'progress', this.#received, this.#contentLength());
      },
      end: (netError) => {
        if (!current()) return;
        this.#cancel = null;
        this.#clearTimer();
        if (netError !== 0 || !this.#response) return this.#requestError('error');
        this.#finishResponse();
      },
    });
    if (!this.#cancel) { setTimer(() => { if (current()) this.#requestError('error'); }, 0); return; }
    if (this.#timeout !== 0) {
      this.#timer = setTimer(() => {
        if (!current()) return;
        this.#terminate();
        this.#requestError('timeout');
      }, this.#timeout);
    }
  }
  #sendSync(request, requestLength) {
    const [netError, status, statusText, url, type, redirected, headers, bytes] = fetchParts.startSync(request);
    if (netError !== 0) {
      this.#state = DONE;
      this.#send = false;
      this.#response = null;
      this.#fire('readystatechange');
      throw domError('send', `Failed to load '${this.#url}'.`, 'NetworkError');
    }
    this.#uploadComplete = true;
    this.#response = {status, statusText, url, headers: fetchParts.pairs(headers)};
    if (bytes.length) this.#chunks.push(bytes);
    this.#received = bytes.length;
    this.#finishResponse();
  }
  #finishUpload(length) {
    if (this.#uploadComplete) return;
    this.#uploadComplete = true;
    if (!this.#uploadListener) return;
    fireProgress(this.#upload, 'progress', length, length);
    fireProgress(this.#upload, 'load', length, length);
    fireProgress(this.#upload, 'loadend', length, length);
  }
  #finishResponse() {
    this.#bytes = fetchParts.concat(this.#chunks.length ? this.#chunks : [new Uint8Array(0)]);
    this.#chunks = [];
    const length = this.#contentLength();
    if (!this.#sync) fireProgress(this, 'progress', this.#received, length);
    this.#state = DONE;
    this.#send = false;
    this.#fire('readystatechange');
    fireProgress(this, 'load', this.#received, length);
    fireProgress(this, 'loadend', this.#received, length);
  }
  // The standard's "request error steps": a network error, a timeout or an abort.
  #requestError(type) {
    this.#clearTimer();
    this.#state = DONE;
    this.#send = false;
    this.#response = null;
    this.#fire('readystatechange');
    if (!this.#uploadComplete) {
      this.#uploadComplete = true;
      if (this.#uploadListener) {
        fireProgress(this.#upload, type, 0, 0);
        fireProgress(this.#upload, 'loadend', 0, 0);
      }
    }
    fireProgress(this, type, 0, 0);
    fireProgress(this, 'loadend', 0, 0);
  }
  abort() {
    this.#terminate();
    if ((this.#state === OPENED && this.#send) || this.#state === HEADERS_RECEIVED || this.#state === LOADING)
      this.#requestError('abort');
    if (this.#state === DONE) {
      this.#state = UNSENT;
      this.#response = null;
    }
  }
  #terminate() {
    ++this.#generation;
    this.#clearTimer();
    if (this.#cancel) { const cancel = this.#cancel; this.#cancel = null; cancel(); }
  }
  #clearTimer() {
    if (this.#timer !== null) { clearTimer(this.#timer); this.#timer = null; }
  }
  #resetResponse() {
    this.#response = null;
    this.#chunks = [];
    this.#received = 0;
    this.#bytes = null;
    this.#cached = undefined;
    this.#lastProgress = -Infinity;
  }
  #contentLength() {
    const value = this.#header('content-length');
    const length = value === null ? NaN : Number(value);
    return Number.isInteger(length) && length >= 0 ? length : 0;
  }
  #header(name) {
    if (!this.#response) return null;
    const values = this.#response.headers.filter((entry) => entry[0] === name).map((entry) => entry[1]);
    return values.length ? values.join(', ') : null;
  }
  #fire(type) { this.dispatchEvent(new Event(type)); }

  get responseURL() { return this.#response ? this.#response.url : ''; }
  get status() { return this.#response ? this.#response.status : 0; }
  get statusText() { return this.#response ? this.#response.statusText : ''; }
  getResponseHeader(name) {
    idl.requireArguments(arguments.length, 1, 'getResponseHeader', 'XMLHttpRequest');
    return this.#header(idl.byteString(name, 'getResponseHeader').toLowerCase());
  }
  getAllResponseHeaders() {
    if (!this.#response) return '';
    const names = [...new Set(this.#response.headers.map((entry) => entry[0]))].sort();
    return names.map((name) => `${name}: ${this.#header(name)}\r\n`).join('');
  }
  overrideMimeType(mime) {
    idl.requireArguments(arguments.length, 1, 'overrideMimeType', 'XMLHttpRequest');
    if (this.#state === LOADING || this.#state === DONE)
      throw domError('overrideMimeType', "MimeType cannot be overridden when the state is LOADING or DONE.", 'InvalidStateError');
    const text = idl.domString(mime);
    this.#overrideMime = /^[^\s\/;]+\/[^\s\/;]+/.test(text) ? text : 'application/octet-stream';
  }
  #mimeType() { return this.#overrideMime ?? this.#header('content-type') ?? 'text/xml'; }
  #text() {
    const bytes = this.#bytes ?? fetchParts.concat(this.#chunks.length ? this.#chunks : [new Uint8Array(0)]);
    return new TextDecoder(charsetOf(this.#mimeType())).decode(bytes);
  }
  get responseText() {
    if (this.#responseType !== '' && this.#responseType !== 'text')
      throw new DOMException(`Failed to read the 'responseText' property from 'XMLHttpRequest': The value is only accessible if the object's 'responseType' is '' or 'text' (was '${this.#responseType}').`, 'InvalidStateError');
    if (this.#state !== LOADING && this.#state !== DONE) return '';
    return this.#response ? this.#text() : '';
  }
  get responseXML() {
    if (this.#responseType !== '' && this.#responseType !== 'document')
      throw new DOMException(`Failed to read the 'responseXML' property from 'XMLHttpRequest': The value is only accessible if the object's 'responseType' is '' or 'document' (was '${this.#responseType}').`, 'InvalidStateError');
    return this.#state === DONE && this.#response ? this.#document() : null;
  }
  // A document only for HTML responses (or XML, which the engine answers as its parser error
  // document), and once.
  #document() {
    if (this.#cached !== undefined) return this.#cached;
    const essence = essenceOf(this.#mimeType());
    const xml = essence === 'text/xml' || essence === 'application/xml' || essence.endsWith('+xml');
    // DOMParser is installed after this script: it is looked up when a document is asked for.
    const DOMParser = global.DOMParser;
    if ((essence !== 'text/html' && !xml) || typeof DOMParser !== 'function') return (this.#cached = null);
    return (this.#cached = new DOMParser().parseFromString(this.#text(), essence === 'text/html' ? 'text/html' : 'application/xml'));
  }
  get response() {
    const type = this.#responseType;
    if (type === '' || type === 'text') return this.responseText;
    if (this.#state !== DONE || !this.#response) return null;
    if (type === 'document') return this.#document();
    if (this.#cached !== undefined) return this.#cached;
    if (type === 'arraybuffer') return (this.#cached = this.#bytes.slice().buffer);
    if (type === 'blob') return (this.#cached = new Blob([this.#bytes], {type: this.#overrideMime ?? this.#header('content-type') ?? ''}));
    try { return (this.#cached = JSON.parse(new TextDecoder().decode(this.#bytes))); } catch (e) { return (this.#cached = null); }
  }
}
defineHandlers(XMLHttpRequest, ['onreadystatechange']);
idl.defineConstants(XMLHttpRequest, {UNSENT, OPENED, HEADERS_RECEIVED, LOADING, DONE});

for (const [name, cls] of [['XMLHttpRequestEventTarget', XMLHttpRequestEventTarget], ['XMLHttpRequestUpload', XMLHttpRequestUpload], ['XMLHttpRequest', XMLHttpRequest]])
  idl.exposeInterface(name, idl.finishInterface(cls, name));
})
)JS";

}  // namespace renderer
