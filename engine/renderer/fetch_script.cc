/*
 * Holds, as one string, the page-side JavaScript that implements fetch, Headers, Request and
 * Response on top of a small native interface. A fetch call builds a Request, reads its whole
 * body, flattens both into an argument list for natives.start, and files its handlers in a map
 * under the id that comes back. Native events carry that id: the head event resolves the promise
 * with a Response, chunks feed that response's body, and the end event closes or fails it. A chunk
 * that comes before the head is dropped, because the head creates the sink. XMLHttpRequest shares
 * this path through idl.fetch.
 */
#include "engine/renderer/fetch_script.h"

namespace renderer {

// The raw literal passes backslashes to JavaScript untouched, so the regular expressions need no
// double escaping, but the text must not contain the closing delimiter. It evaluates to a function
// and does nothing until called with natives, idl and global. Enums cross to the natives as
// numbers, so both sides must agree: mode 'cors' goes out as 2, while response type 2 comes back
// as 'opaque', which gets no url or body. Event kind 0 is the head, 1 a chunk, and any other value
// removes the map entry before running end, so a later cancel does nothing. idl.streams is looked
// up at each use, so it may be installed afterwards.
const char kFetchScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException, URL, URLSearchParams, Blob, File, FormData, AbortSignal, TextEncoder, TextDecoder} = global;
const encoder = new TextEncoder();

// --- Header names, values and the lists a request may carry. ---
const TOKEN = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
const FORBIDDEN_REQUEST_HEADERS = new Set([
  'accept-charset', 'accept-encoding', 'access-control-request-headers', 'access-control-request-method',
  'connection', 'content-length', 'cookie', 'cookie2', 'date', 'dnt', 'expect', 'host', 'keep-alive',
  'origin', 'referer', 'set-cookie', 'te', 'trailer', 'transfer-encoding', 'upgrade', 'via']);
const METHOD_OVERRIDES = new Set(['x-http-method', 'x-http-method-override', 'x-method-override']);
const FORBIDDEN_METHODS = new Set(['CONNECT', 'TRACE', 'TRACK']);
const NORMALIZED_METHODS = new Set(['DELETE', 'GET', 'HEAD', 'OPTIONS', 'POST', 'PUT']);
const SAFELISTED_METHODS = new Set(['GET', 'HEAD', 'POST']);
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);
const REDIRECT_STATUSES = new Set([301, 302, 303, 307, 308]);

function normalizeValue(value) { return value.replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, ''); }
function isValidValue(value) { return !/[\0\r\n]/.test(value); }
function isForbiddenRequestHeader(name, value) {
  if (FORBIDDEN_REQUEST_HEADERS.has(name) || name.startsWith('proxy-') || name.startsWith('sec-')) return true;
  if (METHOD_OVERRIDES.has(name))
    return value.split(',').some((method) => FORBIDDEN_METHODS.has(normalizeValue(method).toUpperCase()));
  return false;
}
function hasUnsafeByte(value) { return /[\x00-\x08\x0a-\x1f"():<>?@[\\\]{}\x7f]/.test(value); }
// The CORS-safelisted request headers, as the standard lists them.
function isSafelistedRequestHeader(name, value) {
  if (value.length > 128) return false;
  switch (name) {
    case 'accept': return !hasUnsafeByte(value);
    case 'accept-language': case 'content-language': return /^[0-9A-Za-z *,\-.;=]*$/.test(value);
    case 'content-type': {
      if (hasUnsafeByte(value)) return false;
      const essence = value.split(';')[0].trim().toLowerCase();
      return essence === 'application/x-www-form-urlencoded' || essence === 'multipart/form-data' || essence === 'text/plain';
    }
    case 'range': {
      const match = /^bytes=(\d+)-(\d*)$/.exec(value);
      return !!match && (match[2] === '' || Number(match[1]) <= Number(match[2]));
    }
  }
  return false;
}
function isNoCorsSafelistedName(name) {
  return name === 'accept' || name === 'accept-language' || name === 'content-language' || name === 'content-type';
}

// --- Headers ---
const NONE = 'none', REQUEST = 'request', REQUEST_NO_CORS = 'request-no-cors', RESPONSE = 'response', IMMUTABLE = 'immutable';
let headersList, setGuard, makeHeaders;

class Headers {
  // Entries as [lower-case name, value], in the order they were added.
  #list = [];
  #guard = NONE;
  static {
    headersList = (headers) => headers.#list;
    setGuard = (headers, guard) => { headers.#guard = guard; };
    makeHeaders = (list, guard) => { const headers = new Headers(); headers.#list = list; headers.#guard = guard; return headers; };
  }
  constructor(init = undefined) {
    if (init !== undefined) fillHeaders(this, init, 'Failed to construct \'Headers\'');
  }
  append(name, value) {
    idl.requireArguments(arguments.length, 2, 'append', 'Headers');
    this.#append(idl.byteString(name, 'append'), idl.byteString(value, 'append'), 'append');
  }
  #append(name, value, operation) {
    value = normalizeValue(value);
    const lower = this.#validate(name, value, operation);
    if (lower === null) return;
    if (this.#guard === REQUEST_NO_CORS) {
      const existing = this.#list.filter((entry) => entry[0] === lower).map((entry) => entry[1]);
      const combined = existing.length ? `${existing.join(', ')}, ${value}` : value;
      if (!isNoCorsSafelistedName(lower) || !isSafelistedRequestHeader(lower, combined)) return;
    }
    this.#list.push([lower, value]);
  }
  // The lower-case name, or null when the guard drops the header silently.
  #validate(name, value, operation) {
    if (!TOKEN.test(name))
      throw new TypeError(`Failed to execute '${operation}' on 'Headers': Invalid name`);
    if (!isValidValue(value))
      throw new TypeError(`Failed to execute '${operation}' on 'Headers': Invalid value`);
    if (this.#guard === IMMUTABLE)
      throw new TypeError(`Failed to execute '${operation}' on 'Headers': Headers are immutable`);
    const lower = name.toLowerCase();
    if ((this.#guard === REQUEST || this.#guard === REQUEST_NO_CORS) && isForbiddenRequestHeader(lower, value)) return null;
    if (this.#guard === RESPONSE && (lower === 'set-cookie' || lower === 'set-cookie2')) return null;
    return lower;
  }
  delete(name) {
    idl.requireArguments(arguments.length, 1, 'delete', 'Headers');
    name = idl.byteString(name, 'delete');
    const lower = this.#validate(name, '', 'delete');
    if (lower === null) return;
    if (this.#guard === REQUEST_NO_CORS && !isNoCorsSafelistedName(lower)) return;
    this.#list = this.#list.filter((entry) => entry[0] !== lower);
  }
  get(name) {
    idl.requireArguments(arguments.length, 1, 'get', 'Headers');
    name = idl.byteString(name, 'get');
    if (!TOKEN.test(name)) throw new TypeError("Failed to execute 'get' on 'Headers': Invalid name");
    const lower = name.toLowerCase();
    const values = this.#list.filter((entry) => entry[0] === lower).map((entry) => entry[1]);
    return values.length ? values.join(', ') : null;
  }
  getSetCookie() {
    return this.#list.filter((entry) => entry[0] === 'set-cookie').map((entry) => entry[1]);
  }
  has(name) {
    idl.requireArguments(arguments.length, 1, 'has', 'Headers');
    name = idl.byteString(name, 'has');
    if (!TOKEN.test(name)) throw new TypeError("Failed to execute 'has' on 'Headers': Invalid name");
    const lower = name.toLowerCase();
    return this.#list.some((entry) => entry[0] === lower);
  }
  set(name, value) {
    idl.requireArguments(arguments.length, 2, 'set', 'Headers');
    name = idl.byteString(name, 'set');
    value = normalizeValue(idl.byteString(value, 'set'));
    const lower = this.#validate(name, value, 'set');
    if (lower === null) return;
    if (this.#guard === REQUEST_NO_CORS && (!isNoCorsSafelistedName(lower) || !isSafelistedRequestHeader(lower, value))) return;
    const index = this.#list.findIndex((entry) => entry[0] === lower);
    if (index < 0) { this.#list.push([lower, value]); return; }
    this.#list[index] = [lower, value];
    this.#list = this.#list.filter((entry, i) => i <= index || entry[0] !== lower);
  }
  static appendFrom(headers, name, value) { headers.#append(name, value, 'append'); }
}
// Sorted by name, each name once with its values joined, Set-Cookie lines each alone.
function sortedAndCombined(headers) {
  const list = headersList(headers);
  const names = [...new Set(list.map((entry) => entry[0]))].sort();
  const result = [];
  for (const name of names) {
    const values = list.filter((entry) => entry[0] === name).map((entry) => entry[1]);
    if (name === 'set-cookie') for (const value of values) result.push([name, value]);
    else result.push([name, values.join(', ')]);
  }
  return result;
}
function fillHeaders(headers, init, context) {
  const appendFrom = Headers.appendFrom;
  if (init === null || (typeof init !== 'object' && typeof init !== 'function'))
    throw new TypeError(`${context}: The provided value is not of type '(record<ByteString, ByteString> or sequence<sequence<ByteString>>)'.`);
  if (typeof init[Symbol.iterator] === 'function') {
    for (const pair of init) {
      if (pair === null || typeof pair !== 'object' || typeof pair[Symbol.iterator] !== 'function')
        throw new TypeError(`${context}: The provided value cannot be converted to a sequence.`);
      const items = [...pair];
      if (items.length !== 2) throw new TypeError(`${context}: Invalid value`);
      appendFrom(headers, idl.byteString(items[0], 'append'), idl.byteString(items[1], 'append'));
    }
    return;
  }
  for (const key of Reflect.ownKeys(init)) {
    const descriptor = Reflect.getOwnPropertyDescriptor(init, key);
    if (!descriptor || !descriptor.enumerable) continue;
    if (typeof key === 'symbol') throw new TypeError(`${context}: Cannot convert a Symbol value to a string`);
    appendFrom(headers, idl.byteString(key, 'append'), idl.byteString(init[key], 'append'));
  }
}
idl.definePairIterable(Headers, 'Headers', (headers) => {
  if (!(headers instanceof Headers)) throw new TypeError('Illegal invocation');
  return sortedAndCombined(headers);
});

// --- Bodies ---
// A body: its bytes (or a promise of them, while a response's body still arrives) or a stream,
// its type, and whether it was read. Streams come from the streams script, once it is installed
// (idl.streams).
class Body {
  constructor(bytes, type, stream = null) {
    this.bytes = bytes;
    this.type = type;
    this.stream = stream;
    this.used = false;
  }
  // Read, through a body method or through its stream.
  get disturbed() { return this.used || (this.stream !== null && idl.streams.isDisturbed(this.stream)); }
  get locked() { return this.stream !== null && idl.streams.isLocked(this.stream); }
  // The body as a stream, made on first ask from its bytes; null where pages have no streams.
  streamOf() {
    if (this.stream === null && idl.streams) {
      const feed = idl.streams.createFeed();
      this.stream = feed.stream;
      Promise.resolve(this.bytes).then((bytes) => { feed.enqueue(bytes); feed.close(); }, (error) => feed.error(error));
    }
    return this.stream;
  }
  // Every byte of it, once.
  readAll() {
    this.used = true;
    return this.stream !== null ? idl.streams.readAllBytes(this.stream) : Promise.resolve(this.bytes);
  }
  // A second body of the same bytes: a stream is split in two (tee).
  copy() {
    if (this.stream !== null) {
      const [mine, theirs] = idl.streams.tee(this.stream);
      this.stream = mine;
      return new Body(null, this.type, theirs);
    }
    return new Body(this.bytes, this.type);
  }
}
// A body's bytes and type from what a script gave (the standard's "extract a body").
function extractBody(object) {
  if (idl.streams && idl.streams.isReadableStream(object)) {
    if (idl.streams.isDisturbed(object) || idl.streams.isLocked(object))
      throw new TypeError('The body stream is disturbed or locked.');
    return new Body(null, null, object);
  }
  if (typeof object === 'string') return new Body(encoder.encode(object), 'text/plain;charset=UTF-8');
  if (object instanceof URLSearchParams) return new Body(encoder.encode(String(object)), 'application/x-www-form-urlencoded;charset=UTF-8');
  const blobBytes = idl.blobBytes(object);
  if (blobBytes) return new Body(blobBytes, object.type || null);
  const bytes = idl.bytesOf(object);
  if (bytes) return new Body(bytes.slice(), null);
  const formList = idl.formDataList(object);
  if (formList) return multipartBody(formList);
  return new Body(encoder.encode(idl.usvString(object)), 'text/plain;charset=UTF-8');
}
function multipartBody(list) {
  const boundary = `----BrindlexFormBoundary${Math.random().toString(36).slice(2)}${Math.random().toString(36).slice(2)}`;
  const escapeName = (name) => name.replace(/\r\n|\r|\n/g, '\r\n').replace(/\n/g, '%0A').replace(/\r/g, '%0D').replace(/"/g, '%22');
  const parts = [];
  for (const [name, value] of list) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${escapeName(name)}"`;
    if (typeof value === 'string') {
      parts.push(encoder.encode(`${head}\r\n\r\n${value.replace(/\r\n|\r|\n/g, '\r\n')}\r\n`));
    } else {
      head += `; filename="${escapeName(value.name)}"\r\nContent-Type: ${value.type || 'application/octet-stream'}\r\n\r\n`;
      parts.push(encoder.encode(head), idl.blobBytes(value), encoder.encode('\r\n'));
    }
  }
  parts.push(encoder.encode(`--${boundary}--\r\n`));
  return new Body(concat(parts), `multipart/form-data; boundary=${boundary}`);
}
function concat(chunks) {
  if (chunks.length === 1) return chunks[0];
  let size = 0;
  for (const chunk of chunks) size += chunk.length;
  const bytes = new Uint8Array(size);
  let offset = 0;
  for (const chunk of chunks) { bytes.set(chunk, offset); offset += chunk.length; }
  return bytes;
}
function essenceOf(type) { return (type || '').split(';')[0].trim().toLowerCase(); }
function parseFormBody(bytes, type, iface) {
  const essence = essenceOf(type);
  const form = new FormData();
  if (essence === 'application/x-www-form-urlencoded') {
    for (const [name, value] of new URLSearchParams(new TextDecoder().decode(bytes))) form.append(name, value);
    return form;
  }
  if (essence === 'multipart/form-data') {
    const match = /;\s*boundary=("?)([^";]+)\1/i.exec(type);
    if (!match) throw new TypeError(`Failed to fetch: the ${iface}'s multipart body has no boundary.`);
    const text = new TextDecoder('latin1').decode(bytes);
    const delimiter = `--${match[2]}`;
    const sections = text.split(delimiter);
    if (sections.length < 3) throw new TypeError(`Failed to execute 'formData' on '${iface}': Failed to fetch`);
    for (const section of sections.slice(1, -1)) {
      const split = section.indexOf('\r\n\r\n');
      if (split < 0) throw new TypeError(`Failed to execute 'formData' on '${iface}': Failed to fetch`);
      const head = section.slice(2, split);
      const content = section.slice(split + 4, section.length - 2);
      const disposition = /content-disposition:[^\r\n]*?\bname="([^"]*)"(?:[^\r\n]*?\bfilename="([^"]*)")?/i.exec(head);
      if (!disposition) throw new TypeError(`Failed to execute 'formData' on '${iface}': Failed to fetch`);
      const raw = Uint8Array.from(content, (c) => c.charCodeAt(0));
      const name = new TextDecoder().decode(Uint8Array.from(disposition[1], (c) => c.charCodeAt(0)));
      if (disposition[2] !== undefined) {
        const contentType = /content-type:\s*([^\r\n]*)/i.exec(head);
        const filename = new TextDecoder().decode(Uint8Array.from(disposition[2], (c) => c.charCodeAt(0)));
        form.append(name, new File([raw], filename, {type: contentType ? contentType[1] : ''}));
      } else {
        form.append(name, new TextDecoder().decode(raw));
      }
    }
    return form;
  }
  throw new TypeError(`Failed to execute 'formData' on '${iface}': Failed to fetch`);
}

let bodyOf, headersOf;
// Reads a body once: the standard's "consume body".
function consume(object, operation, iface, convert) {
  if (!(object instanceof Request) && !(object instanceof Response))
    return Promise.reject(new TypeError('Illegal invocation'));
  const body = bodyOf(object);
  if (body && (body.disturbed || body.locked))
    return Promise.reject(new TypeError(`Failed to execute '${operation}' on '${iface}': body stream already read`));
  const type = headersOf(object).get('content-type');
  return (body ? body.readAll() : Promise.resolve(new Uint8Array(0))).then((bytes) => convert(bytes, type));
}
const BODY_METHODS = {
  text(iface) { return consume(this, 'text', iface, (bytes) => new TextDecoder().decode(bytes)); },
  json(iface) { return consume(this, 'json', iface, (bytes) => JSON.parse(new TextDecoder().decode(bytes))); },
  arrayBuffer(iface) { return consume(this, 'arrayBuffer', iface, (bytes) => bytes.slice().buffer); },
  bytes(iface) { return consume(this, 'bytes', iface, (bytes) => bytes.slice()); },
  blob(iface) { return consume(this, 'blob', iface, (bytes, type) => new Blob([bytes], {type: type === null ? '' : type})); },
  formData(iface) { return consume(this, 'formData', iface, (bytes, type) => parseFormBody(bytes, type, iface)); },
};
function addBodyMethods(cls, iface) {
  for (const [name, method] of Object.entries(BODY_METHODS)) {
    Object.defineProperty(cls.prototype, name, {
      value: {[name]() { return method.call(this, iface); }}[name],
      writable: true, enumerable: true, configurable: true,
    });
  }
}

// --- Request ---
const MODES = {'same-origin': 0, 'no-cors': 1, 'cors': 2, 'navigate': 3};
const CREDENTIALS = {'omit': 0, 'same-origin': 1, 'include': 2};
const REDIRECTS = {'follow': 0, 'error': 1, 'manual': 2};
const CACHES = ['default', 'no-store', 'reload', 'no-cache', 'force-cache', 'only-if-cached'];
const REFERRER_POLICIES = ['', 'no-referrer', 'no-referrer-when-downgrade', 'same-origin', 'origin', 'strict-origin',
                           'origin-when-cross-origin', 'strict-origin-when-cross-origin', 'unsafe-url'];
function enumValue(value, allowed, type, context) {
  const text = idl.domString(value);
  if (!allowed.includes(text))
    throw new TypeError(`${context}: The provided value '${text}' is not a valid enum value of type ${type}.`);
  return text;
}
function parseURL(text, context) {
  try { return new URL(text, global.location ? global.location.href : undefined); } catch (e) {
    throw new TypeError(`${context}: Failed to parse URL from ${text}`);
  }
}
let requestState;
const requestKey = Symbol('Request');

class Request {
  #state;
  #headers;
  #signal;
  #body;
  static {
    requestState = (request) => request.#state;
    bodyOf = (object) => (object instanceof Request ? object.#body : responseBody(object));
    headersOf = (object) => (object instanceof Request ? object.#headers : responseHeaders(object));
  }
  constructor(input, init = undefined) {
    const context = "Failed to construct 'Request'";
    idl.requireArguments(arguments.length, 1, 'Request');
    init = idl.dictionary(init, `${context}: The provided value`);
    let state;
    let inputBody = null;
    let inputSignal = null;
    if (input instanceof Request) {
      state = {...input.#state};
      inputBody = input.#body;
      inputSignal = input.#signal;
    } else {
      const url = parseURL(idl.usvString(input), context);
      if (url.username || url.password)
        throw new TypeError(`${context}: Request cannot be constructed from a URL that includes credentials: ${url.href}`);
      state = {url: url.href, method: 'GET', mode: 'cors', credentials: 'same-origin', cache: 'default', redirect: 'follow',
               referrer: 'about:client', referrerPolicy: '', integrity: '', keepalive: false, headers: []};
    }
    const initKeys = ['method', 'headers', 'body', 'referrer', 'referrerPolicy', 'mode', 'credentials', 'cache', 'redirect', 'integrity', 'keepalive', 'signal', 'window', 'priority', 'duplex'];
    const given = {};
    for (const key of initKeys) given[key] = init[key];
    const hasInit = initKeys.some((key) => given[key] !== undefined);
    if (hasInit) {
      if (state.mode === 'navigate') state.mode = 'same-origin';
      state.referrer = 'about:client';
      state.referrerPolicy = '';
    }
    if (given.window !== undefined && given.window !== null)
      throw new TypeError(`${context}: The 'window' member of RequestInit can only be set to null.`);
    if (given.referrer !== undefined) {
      const referrer = idl.usvString(given.referrer);
      state.referrer = referrer === '' ? 'no-referrer' : parseURL(referrer, context).href;
    }
    if (given.referrerPolicy !== undefined) state.referrerPolicy = enumValue(given.referrerPolicy, REFERRER_POLICIES, 'ReferrerPolicy', context);
    if (given.mode !== undefined) {
      const mode = enumValue(given.mode, Object.keys(MODES), 'RequestMode', context);
      if (mode === 'navigate') throw new TypeError(`${context}: Cannot construct a Request with a RequestInit whose mode member is set as 'navigate'.`);
      state.mode = mode;
    }
    if (given.credentials !== undefined) state.credentials = enumValue(given.credentials, Object.keys(CREDENTIALS), 'RequestCredentials', context);
    if (given.cache !== undefined) state.cache = enumValue(given.cache, CACHES, 'RequestCache', context);
    if (state.cache === 'only-if-cached' && state.mode !== 'same-origin')
      throw new TypeError(`${context}: 'only-if-cached' can be set only with 'same-origin' mode`);
    if (given.redirect !== undefined) state.redirect = enumValue(given.redirect, Object.keys(REDIRECTS), 'RequestRedirect', context);
    if (given.integrity !== undefined) state.integrity = idl.domString(given.integrity);
    if (given.keepalive !== undefined) state.keepalive = !!given.keepalive;
    if (given.method !== undefined) {
      let method = idl.byteString(given.method, 'Request');
      if (!TOKEN.test(method)) throw new TypeError(`${context}: '${method}' is not a valid HTTP method.`);
      const upper = method.toUpperCase();
      if (FORBIDDEN_METHODS.has(upper)) throw new TypeError(`${context}: '${method}' HTTP method is unsupported.`);
      state.method = NORMALIZED_METHODS.has(upper) ? upper : method;
    }
    // The signal follows the input's and the init's.
    let signal = inputSignal;
    if (given.signal !== undefined) {
      if (given.signal !== null && !(given.signal instanceof AbortSignal))
        throw new TypeError(`${context}: member signal is not of type AbortSignal.`);
      signal = given.signal;
    }
    this.#signal = signal ? AbortSignal.any([signal]) : AbortSignal.any([]);
    // Headers: the input's, or the init's in their place.
    const headers = new Headers();
    setGuard(headers, REQUEST);
    if (state.mode === 'no-cors') {
      if (!SAFELISTED_METHODS.has(state.method)) throw new TypeError(`${context}: '${state.method}' is unsupported in no-cors mode.`);
      setGuard(headers, REQUEST_NO_CORS);
    }
    this.#headers = headers;
    if (given.headers !== undefined) {
      const source = given.headers instanceof Headers ? [...headersList(given.headers)] : given.headers;
      fillHeaders(headers, source, context);
    } else if (input instanceof Request) {
      for (const [name, value] of headersList(input.#headers)) Headers.appendFrom(headers, name, value);
    }
    // The body: the init's, else the input's (which this one then takes).
    if ((given.body !== undefined && given.body !== null || inputBody) && (state.method === 'GET' || state.method === 'HEAD'))
      throw new TypeError(`${context}: Request with GET/HEAD method cannot have body.`);
    let body = null;
    if (given.body !== undefined && given.body !== null) {
      body = extractBody(given.body);
      if (body.type !== null && !headers.has('content-type')) Headers.appendFrom(headers, 'content-type', body.type);
    } else if (inputBody) {
      if (inputBody.disturbed || inputBody.locked) throw new TypeError(`${context}: Cannot construct a Request with a Request object that has already been used.`);
      body = inputBody.copy();
      inputBody.used = true;
    }
    this.#body = body;
    delete state.headers;
    this.#state = state;
  }
  get method() { return this.#state.method; }
  get url() { return this.#state.url; }
  get headers() { return this.#headers; }
  get destination() { return ''; }
  get referrer() {
    const referrer = this.#state.referrer;
    return referrer === 'no-referrer' ? '' : referrer;
  }
  get referrerPolicy() { return this.#state.referrerPolicy; }
  get mode() { return this.#state.mode; }
  get credentials() { return this.#state.credentials; }
  get cache() { return this.#state.cache; }
  get redirect() { return this.#state.redirect; }
  get integrity() { return this.#state.integrity; }
  get keepalive() { return this.#state.keepalive; }
  get isReloadNavigation() { return false; }
  get isHistoryNavigation() { return false; }
  get signal() { return this.#signal; }
  get duplex() { return 'half'; }
  get body() { return this.#body ? this.#body.streamOf() : null; }
  get bodyUsed() { return !!this.#body && this.#body.disturbed; }
  clone() {
    if (this.bodyUsed || (this.#body && this.#body.locked)) throw new TypeError("Failed to execute 'clone' on 'Request': Request body is already used");
    const copy = new Request(this, {signal: this.#signal});
    // The constructor took this request's body; both keep it.
    if (this.#body) this.#body.used = false;
    return copy;
  }
}
addBodyMethods(Request, 'Request');

// --- Response ---
let responseBody, responseHeaders, makeResponse;
class Response {
  #type = 'default';
  #url = '';
  #redirected = false;
  #status = 200;
  #statusText = '';
  #headers;
  #body = null;
  static {
    responseBody = (response) => response.#body;
    responseHeaders = (response) => response.#headers;
    makeResponse = (fields) => {
      const response = new Response();
      response.#type = fields.type;
      response.#url = fields.url;
      response.#redirected = fields.redirected;
      response.#status = fields.status;
      response.#statusText = fields.statusText;
      response.#headers = makeHeaders(fields.headers, IMMUTABLE);
      response.#body = fields.body;
      return response;
    };
  }
  constructor(body = null, init = undefined) {
    const context = "Failed to construct 'Response'";
    init = idl.dictionary(init, `${context}: The provided value`);
    const status = init.status === undefined ? 200 : idl.unsignedShort(init.status);
    if (status < 200 || status > 599)
      throw new RangeError(`${context}: The status provided (${status}) is outside the range [200, 599].`);
    const statusText = init.statusText === undefined ? '' : idl.byteString(init.statusText, 'Response');
    if (!/^[\t !-~\x80-\xff]*$/.test(statusText)) throw new TypeError(`${context}: Invalid statusText`);
    this.#status = status;
    this.#statusText = statusText;
    this.#headers = new Headers();
    setGuard(this.#headers, RESPONSE);
    if (init.headers !== undefined) fillHeaders(this.#headers, init.headers instanceof Headers ? [...headersList(init.headers)] : init.headers, context);
    if (body !== null && body !== undefined) {
      if (NULL_BODY_STATUSES.has(status)) throw new TypeError(`${context}: Response with null body status cannot have body`);
      this.#body = extractBody(body);
      if (this.#body.type !== null && !this.#headers.has('content-type')) Headers.appendFrom(this.#headers, 'content-type', this.#body.type);
    }
  }
  static error() {
    return makeResponse({type: 'error', url: '', redirected: false, status: 0, statusText: '', headers: [], body: null});
  }
  static redirect(url, status = 302) {
    const parsed = parseURL(idl.usvString(url), "Failed to execute 'redirect' on 'Response'");
    status = idl.unsignedShort(status);
    if (!REDIRECT_STATUSES.has(status)) throw new RangeError(`Failed to execute 'redirect' on 'Response': Invalid status code`);
    return makeResponse({type: 'default', url: '', redirected: false, status, statusText: '', headers: [['location', parsed.href]], body: null});
  }
  static json(data, init = undefined) {
    const text = JSON.stringify(data);
    if (text === undefined) throw new TypeError("Failed to execute 'json' on 'Response': The data is not JSON serializable");
    const response = new Response(text, init);
    response.#headers.set('content-type', 'application/json');
    return response;
  }
  get type() { return this.#type; }
  get url() { return this.#url; }
  get redirected() { return this.#redirected; }
  get status() { return this.#status; }
  get ok() { return this.#status >= 200 && this.#status <= 299; }
  get statusText() { return this.#statusText; }
  get headers() { return this.#headers; }
  get body() { return this.#body ? this.#body.streamOf() : null; }
  get bodyUsed() { return !!this.#body && this.#body.disturbed; }
  clone() {
    if (this.bodyUsed || (this.#body && this.#body.locked)) throw new TypeError("Failed to execute 'clone' on 'Response': Response body is already used");
    const copy = makeResponse({type: this.#type, url: this.#url, redirected: this.#redirected, status: this.#status,
                               statusText: this.#statusText, headers: [...headersList(this.#headers)],
                               body: this.#body && this.#body.copy()});
    setGuard(copy.#headers, IMMUTABLE);
    return copy;
  }
}
addBodyMethods(Response, 'Response');

// --- The main process's answers, by fetch id. ---
const fetches = new Map();
natives.setEvents((kind, id, ...rest) => {
  const pending = fetches.get(id);
  if (!pending) return;
  if (kind === 0) pending.head(...rest);
  else if (kind === 1) pending.chunk(rest[0]);
  else { fetches.delete(id); pending.end(rest[0]); }
});
const RESPONSE_TYPES = ['basic', 'cors', 'opaque', 'opaqueredirect'];
function pairs(flat) {
  const list = [];
  for (let i = 0; i + 1 < flat.length; i += 2) list.push([flat[i].toLowerCase(), flat[i + 1]]);
  return list;
}
// What the natives send of a request.
function nativeRequest(request, body) {
  const flat = [];
  for (const [name, value] of headersList(request.headers)) flat.push(name, value);
  const state = requestState(request);
  return [state.method, state.url, flat, body, MODES[state.mode], CREDENTIALS[state.credentials], REDIRECTS[state.redirect]];
}
// Starts a request for a page's script, of the natives' arguments (nativeRequest()): `events`
// hears head(status, statusText, url, type, redirected, headers), chunk(bytes) and
// end(netError); answers the cancel function, or null when the request could not start.
function startFetch(nativeArguments, events) {
  const id = natives.start(...nativeArguments);
  if (id === undefined) return null;
  fetches.set(id, events);
  return () => { if (fetches.delete(id)) natives.cancel(id); };
}
// XMLHttpRequest's side of the same requests.
idl.fetch = {
  startFetch,
  startSync: (nativeArguments) => natives.startSync(...nativeArguments),
  pairs, RESPONSE_TYPES, CREDENTIALS, MODES, REDIRECTS, TOKEN, FORBIDDEN_METHODS, NORMALIZED_METHODS,
  isForbiddenRequestHeader, normalizeValue, isValidValue, extractBody, concat,
};

// Where a fetched body goes as it arrives: a stream the page may read as it comes (a reader
// that cancels it cancels the request), or, where pages have no streams, bytes gathered for the
// body methods.
function bodySink(cancel) {
  if (idl.streams) {
    const feed = idl.streams.createFeed(undefined, () => cancel());
    return {body: new Body(null, null, feed.stream), push: (bytes) => feed.enqueue(bytes),
            close: () => feed.close(), fail: (error) => feed.error(error)};
  }
  const chunks = [];
  let settle;
  const bytes = new Promise((resolve, reject) => { settle = {resolve, reject}; });
  // A body nobody reads never makes an unhandled rejection.
  bytes.catch(() => {});
  return {body: new Body(bytes, null), push: (chunk) => chunks.push(chunk),
          close: () => settle.resolve(concat(chunks.length ? chunks : [new Uint8Array(0)])), fail: (error) => settle.reject(error)};
}

function fetch(input, init = undefined) {
  let request;
  try {
    idl.requireArguments(arguments.length, 1, 'fetch', 'Window');
    request = new Request(input, init);
  } catch (error) {
    return Promise.reject(error);
  }
  const signal = request.signal;
  if (signal.aborted) return Promise.reject(signal.reason);
  // A stream body is read whole before the request goes: requests do not stream up.
  const requestBody = bodyOf(request);
  const bodyBytes = requestBody ? requestBody.readAll() : Promise.resolve(null);
  return bodyBytes.then((body) => new Promise((resolve, reject) => {
    if (signal.aborted) { reject(signal.reason); return; }
    let headSeen = false;
    let sink = null;
    let cancel = null;
    const onAbort = () => {
      if (cancel) cancel();
      if (!headSeen) reject(signal.reason);
      else if (sink) sink.fail(signal.reason);
    };
    cancel = startFetch(nativeRequest(request, body), {
      head(status, statusText, url, type, redirected, headers) {
        headSeen = true;
        const typeName = RESPONSE_TYPES[type];
        const opaque = typeName === 'opaque' || typeName === 'opaqueredirect';
        const hasBody = !opaque && !NULL_BODY_STATUSES.has(status) && request.method !== 'HEAD';
        sink = hasBody ? bodySink(() => cancel && cancel()) : null;
        resolve(makeResponse({type: typeName, url: opaque ? '' : url, redirected, status, statusText,
                              headers: pairs(headers), body: sink ? sink.body : null}));
      },
      chunk(bytes) { if (sink) sink.push(bytes); },
      end(netError) {
        signal.removeEventListener('abort', onAbort);
        if (netError === 0) {
          if (sink) sink.close();
          return;
        }
        const error = new TypeError('Failed to fetch');
        if (!headSeen) reject(error);
        else if (sink) sink.fail(error);
      },
    });
    if (!cancel) { reject(new TypeError('Failed to fetch')); return; }
    signal.addEventListener('abort', onAbort);
  }));
}

for (const [name, cls] of [['Headers', Headers], ['Request', Request], ['Response', Response]])
  idl.exposeInterface(name, idl.finishInterface(cls, name));
idl.exposeOperation('fetch', fetch);
})
)JS";

}  // namespace renderer
