'use strict';

// The Protocol class's handle() and unhandle(), and the default session's protocol methods as
// functions of the protocol module (src/api/protocol_module.h; docs/api/protocol.md).
//
// handle(scheme, handler) serves a scheme by a function that takes a Request and gives a
// Response (or a promise of one), the web's own types: the scheme is registered when the engine
// does not serve it, intercepted when it does (http, https, file, ...). The answer's body streams
// to the requester as the Response produces it.
//
// Parameters: Protocol (the class), exports (the module's exports), defaultProtocol (a function
// that gives the default session's protocol object).

const kEngineServedSchemes = ['about', 'blob', 'data', 'file', 'http', 'https'];
// The network error a failed handler ends its request with (net::ERR_FAILED).
const kFailed = -2;

// The schemes each protocol object serves through handle(), and how: 'register' or 'intercept'.
const handled = new WeakMap();

function handledSchemes(protocol) {
  let schemes = handled.get(protocol);
  if (!schemes) {
    schemes = new Map();
    handled.set(protocol, schemes);
  }
  return schemes;
}

// The request record of the native side as a Request; a body only where the method may have one.
function toRequest(record) {
  const init = { method: record.method, headers: record.headers };
  if (record.method !== 'GET' && record.method !== 'HEAD' && Array.isArray(record.uploadData)) {
    const parts = record.uploadData.filter((part) => part.type === 'rawData' && part.bytes);
    init.body = Buffer.concat(parts.map((part) => part.bytes));
    init.duplex = 'half';
  }
  if (record.referrer)
    init.referrer = record.referrer;
  return new Request(record.url, init);
}

// A web ReadableStream as the readable stream that the native stream loader reads: it subscribes
// with on(), reads with read() when 'readable' is emitted, and ends on 'end' or 'error'.
class WebBodyStream {
  constructor(body) {
    this.reader = body.getReader();
    this.listeners = new Map();
    this.chunks = [];
    this.pumping = false;
    this.done = false;
  }

  on(name, listener) {
    if (!this.listeners.has(name))
      this.listeners.set(name, new Set());
    this.listeners.get(name).add(listener);
    if (name === 'readable')
      this.pump();
    return this;
  }

  removeListener(name, listener) {
    this.listeners.get(name)?.delete(listener);
    return this;
  }

  emit(name, ...args) {
    for (const listener of [...(this.listeners.get(name) ?? [])])
      listener(...args);
  }

  read() {
    if (this.chunks.length === 0)
      return null;
    const chunk = this.chunks.shift();
    // One chunk ahead at most: the next is pulled once this one is taken.
    if (this.chunks.length === 0)
      this.pump();
    return chunk;
  }

  async pump() {
    if (this.pumping || this.done)
      return;
    this.pumping = true;
    let step;
    try {
      step = await this.reader.read();
    } catch (error) {
      this.pumping = false;
      this.done = true;
      return this.emit('error', error);
    }
    this.pumping = false;
    if (step.done) {
      this.done = true;
      return this.emit('end');
    }
    const value = step.value;
    this.chunks.push(Buffer.from(value.buffer, value.byteOffset, value.byteLength));
    this.emit('readable');
  }

  destroy() {
    this.done = true;
    this.reader.cancel().catch(() => {});
  }
}

function toAnswer(response) {
  const headers = {};
  for (const [name, value] of response.headers)
    (headers[name] ??= []).push(value);
  return {
    statusCode: response.status,
    headers,
    data: response.body ? new WebBodyStream(response.body) : null,
  };
}

function failed(scheme, error) {
  console.error(`The handler of the scheme "${scheme}" failed: ${error?.stack ?? error}`);
  return { error: kFailed };
}

async function answerWith(scheme, handler, record) {
  let response;
  try {
    response = await handler(toRequest(record));
  } catch (error) {
    return failed(scheme, error);
  }
  if (!(response instanceof Response))
    return failed(scheme, new TypeError('the handler must give a Response'));
  return toAnswer(response);
}

Object.defineProperties(Protocol.prototype, {
  handle: {
    value: function handle(scheme, handler) {
      if (typeof scheme !== 'string')
        throw new TypeError('scheme must be a string');
      if (typeof handler !== 'function')
        throw new TypeError('handler must be a function');
      const schemes = handledSchemes(this);
      const how = kEngineServedSchemes.includes(scheme) ? 'intercept' : 'register';
      const serve = (record, respond) => {
        answerWith(scheme, handler, record).then(respond);
      };
      const done = how === 'intercept' ? this.interceptProtocol(scheme, serve) :
        this.registerProtocol(scheme, serve);
      if (!done)
        throw new Error(`The scheme "${scheme}" is handled already`);
      schemes.set(scheme, how);
    },
    writable: true,
    configurable: true,
  },
  unhandle: {
    value: function unhandle(scheme) {
      if (typeof scheme !== 'string')
        throw new TypeError('scheme must be a string');
      const schemes = handledSchemes(this);
      const how = schemes.get(scheme);
      if (how === 'intercept')
        this.uninterceptProtocol(scheme);
      else if (how === 'register')
        this.unregisterProtocol(scheme);
      schemes.delete(scheme);
    },
    writable: true,
    configurable: true,
  },
});

// The default session's methods, as the module's own functions.
for (const name of Object.getOwnPropertyNames(Protocol.prototype)) {
  if (name === 'constructor' || typeof Protocol.prototype[name] !== 'function')
    continue;
  Object.defineProperty(exports, name, {
    value: function(...args) {
      const protocol = defaultProtocol();
      return Reflect.apply(Protocol.prototype[name], protocol, args);
    },
    enumerable: true,
  });
}
