'use strict';

// The network utilities module's request() and its ClientRequest and IncomingMessage classes
// (docs/api/net-request.md), on the module's native request (startURLRequest,
// src/api/script_url_request.h), in the main process and in utility processes.
//
//   const request = net.request({ method: 'POST', url: 'http://127.0.0.1:8080/echo' });
//   request.setHeader('Content-Type', 'application/octet-stream');
//   request.on('response', (response) => response.pipe(hash));
//   request.end(body);
//
// A ClientRequest is a writable stream of its upload: without chunked encoding what is written is
// kept until end() and sent as one body; with it the request starts at the first write and each
// write streams to the server as the network takes it (write() answers false, and 'drain' comes,
// when more than the stream's high-water mark waits). The response is an IncomingMessage, a
// readable stream of the body as it arrives: the next data is asked for only as the reader takes
// what came.
//
// Parameters: exports (the module's exports), startURLRequest (the native creation), canRequest
// (whether the native request would serve the options' URL), process.

// The hidden value through which the process's main script hands over Node's stream module
// (kStreamModuleKey of src/api/network_utilities_module.h).
const kStreamModuleKey = 'brindlex:stream-module';

let stream;
try {
  stream = process._linkedBinding('brindlex_script_util').getHiddenValue(process, kStreamModuleKey);
} catch {
  // An environment without the runtime's script utilities (the runtime's own tests).
}

const kRedirectModes = ['follow', 'error', 'manual'];
// Headers the runtime sets itself, as a browser would: a script may not name them.
const kForbiddenHeaders = new Set([
  'content-length', 'host', 'trailer', 'te', 'upgrade', 'cookie2', 'keep-alive',
  'transfer-encoding', 'connection',
]);

const kHeadersSentError = 'The request has started: its headers can no longer change';
const kWriteAfterEndError = 'write after end';
const kRedirectRefusedError = 'Redirect was refused';
const kFollowRedirectError = 'followRedirect() may only be called during a manual redirect event';

function isValidHeaderName(name) {
  return typeof name === 'string' && exports.isValidHeaderName(name);
}

function checkHeader(name, value) {
  if (!isValidHeaderName(name))
    throw new TypeError(`Invalid header name: "${name}"`);
  if (kForbiddenHeaders.has(name.toLowerCase()))
    throw new TypeError(`The header "${name}" is set by the runtime`);
  if (value === undefined)
    throw new TypeError(`The value of the header "${name}" is undefined`);
  const text = String(value);
  if (!exports.isValidHeaderValue(text))
    throw new TypeError(`Invalid value of the header "${name}"`);
  return text;
}

// The request's URL from its options: a url, or protocol, host or hostname, port and path.
function urlOf(options) {
  let text = options.url;
  if (text === undefined) {
    const protocol = options.protocol ?? 'http:';
    const host = options.host ??
      `${options.hostname ?? 'localhost'}${options.port !== undefined ? `:${options.port}` : ''}`;
    text = `${protocol}//${host}${options.path ?? '/'}`;
  }
  if (typeof text !== 'string')
    throw new TypeError('Invalid URL');
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new TypeError(`Invalid URL: ${text}`);
  }
  return url;
}

// Whether the request's session serves the URL's scheme (the network's, the session's own
// factories', or one its script registered or intercepted, unless bypassed); a utility process
// has the network's alone.
function checkScheme(url, options) {
  if (!canRequest({ ...options, url: url.href }))
    throw new TypeError(`The URL's scheme cannot be requested: ${url.protocol}`);
}

if (stream) {
  const { Readable, Writable } = stream;

  class IncomingMessage extends Readable {
    constructor(record) {
      super();
      this._record = record;
      this._resume = null;
    }

    get statusCode() { return this._record.statusCode; }
    get statusMessage() { return this._record.statusMessage; }
    get headers() {
      // Node's form: one text per header, but set-cookie, which stays a list.
      const headers = {};
      for (const [name, values] of Object.entries(this._record.headers))
        headers[name] = name === 'set-cookie' ? values : values.join(', ');
      return headers;
    }
    get rawHeaders() {
      return this._record.rawHeaders.flatMap(({ key, value }) => [key, value]);
    }
    get httpVersionMajor() { return this._record.httpVersion.major; }
    get httpVersionMinor() { return this._record.httpVersion.minor; }
    get httpVersion() { return `${this.httpVersionMajor}.${this.httpVersionMinor}`; }

    // The reader wants more: the native request goes on with the next data.
    _read() {
      const resume = this._resume;
      this._resume = null;
      resume?.();
    }

    _deliver(chunk, resume) {
      if (this.push(Buffer.from(chunk)))
        resume();
      else
        this._resume = resume;
    }
  }

  class ClientRequest extends Writable {
    constructor(options, callback) {
      // The request says itself when it closes: after its response, not after its upload.
      super({ highWaterMark: 64 * 1024, emitClose: false, autoDestroy: false });
      if (typeof options === 'string')
        options = { url: options };
      if (options === null || typeof options !== 'object')
        throw new TypeError('The options must be an object or a URL');
      const url = urlOf(options);
      checkScheme(url, options);
      const redirect = options.redirect ?? 'follow';
      if (!kRedirectModes.includes(redirect))
        throw new TypeError(`The redirect mode must be one of ${kRedirectModes.join(', ')}`);
      const method = (options.method ?? 'GET').toUpperCase();
      if (!isValidHeaderName(method))
        throw new TypeError(`Invalid method: "${options.method}"`);
      this._options = { ...options, url: url.href, method };
      this._redirect = redirect;
      this._headers = new Map();
      for (const [name, value] of Object.entries(options.headers ?? {}))
        this.setHeader(name, value);
      this._chunked = false;
      this._kept = [];
      this._loader = null;
      this._upload = null;
      this._uploadQueue = [];
      this._aborted = false;
      this._ended = false;
      this._followRedirect = null;
      if (typeof callback === 'function')
        this.once('response', callback);
      // A body piped in that fails fails the request with its error (stream.pipeline aborts the
      // request then: abort() looks here first).
      this._sources = new Set();
      this.on('pipe', (source) => {
        this._sources.add(source);
        source.once('error', (error) => this._fail(error));
      });
      this.on('unpipe', (source) => this._sources.delete(source));
    }

    get chunkedEncoding() { return this._chunked; }
    set chunkedEncoding(value) {
      if (this._loader)
        throw new Error(kHeadersSentError);
      this._chunked = Boolean(value);
    }

    setHeader(name, value) {
      if (this._loader)
        throw new Error(kHeadersSentError);
      const text = checkHeader(name, value);
      this._headers.set(name.toLowerCase(), [name, text]);
    }

    getHeader(name) {
      if (typeof name !== 'string')
        throw new TypeError('The header name must be a string');
      return this._headers.get(name.toLowerCase())?.[1];
    }

    removeHeader(name) {
      if (this._loader)
        throw new Error(kHeadersSentError);
      if (typeof name !== 'string')
        throw new TypeError('The header name must be a string');
      this._headers.delete(name.toLowerCase());
    }

    // Throws the error a write after end() gets, rather than only emitting it.
    write(chunk, encoding, callback) {
      if (this._ended)
        throw new Error(kWriteAfterEndError);
      return super.write(chunk, encoding, callback);
    }

    end(chunk, encoding, callback) {
      if (this._ended && chunk !== undefined && typeof chunk !== 'function')
        throw new Error(kWriteAfterEndError);
      this._ended = true;
      return super.end(chunk, encoding, callback);
    }

    followRedirect() {
      if (!this._followRedirect)
        throw new Error(kFollowRedirectError);
      this._followRedirect();
    }

    abort() {
      if (this._aborted)
        return;
      const failed = [...this._sources].find((source) => source.errored);
      if (failed)
        return this._fail(failed.errored);
      this._aborted = true;
      this._loader?.cancel();
      if (this._response && !this._response.destroyed) {
        this._response.emit('aborted');
        this._response.destroy();
      }
      this.emit('abort');
      this.destroy();
      process.nextTick(() => this._emitClose());
    }

    getUploadProgress() {
      return { ...(this._progress ?? { active: false, started: false, current: 0, total: 0 }) };
    }

    _write(chunk, encoding, done) {
      if (!this._chunked) {
        this._kept.push(chunk);
        return done();
      }
      this._start();
      this._uploadQueue.push({ chunk, done });
      this._pumpUpload();
    }

    _final(done) {
      if (this._chunked) {
        this._start();
        this._uploadQueue.push({ end: true, done });
        return this._pumpUpload();
      }
      this._start(this._kept.length ? Buffer.concat(this._kept) : undefined);
      this._kept = [];
      done();
    }

    _destroy(error, done) {
      if (error && !this._aborted && this._loader)
        this._loader.cancel();
      for (const { done: waiting } of this._uploadQueue.splice(0))
        waiting(error ?? new Error('The request was aborted'));
      done(error);
    }

    // Feeds the upload source one write at a time, each after the one before was taken.
    async _pumpUpload() {
      if (this._pumping || !this._upload)
        return;
      this._pumping = true;
      try {
        while (this._uploadQueue.length && this._upload) {
          const { chunk, end, done } = this._uploadQueue.shift();
          if (end) {
            this._upload.done();
            done();
            continue;
          }
          try {
            await this._upload.write(chunk);
          } catch (error) {
            done(error);
            return;
          }
          done();
        }
      } finally {
        this._pumping = false;
      }
    }

    _start(body) {
      if (this._loader || this._aborted)
        return;
      const extraHeaders = {};
      for (const [name, value] of this._headers.values())
        extraHeaders[name] = value;
      const options = {
        ...this._options,
        extraHeaders,
        body: this._chunked ? (upload) => {
          this._upload = upload;
          this._pumpUpload();
        } : body,
      };
      delete options.headers;
      const loader = startURLRequest(options);
      this._loader = loader;
      loader.on('response-started', (event, finalUrl, record) => {
        const response = new IncomingMessage(record);
        this._response = response;
        this.emit('response', response);
      });
      loader.on('data', (event, chunk, resume) => this._response?._deliver(chunk, resume));
      loader.on('complete', () => {
        this._response?.push(null);
        this._finishClose();
      });
      loader.on('error', (event, name) => this._fail(new Error(name)));
      loader.on('redirect', (event, redirect, headers) => this._onRedirect(redirect, headers));
      loader.on('login', (event, authInfo, respond) => {
        if (this.listenerCount('login') === 0)
          return respond();
        this.emit('login', authInfo, (username, password) => respond(username, password));
      });
      loader.on('upload-progress', (event, current, total) => {
        this._progress = { active: true, started: true, current, total };
      });
    }

    _onRedirect(redirect, headers) {
      const { statusCode, newMethod, newUrl } = redirect;
      if (this._redirect === 'error') {
        this._loader.cancel();
        return this._fail(new Error(kRedirectRefusedError));
      }
      let followed = this._redirect === 'follow';
      if (this._redirect === 'manual') {
        this._followRedirect = () => { followed = true; };
        try {
          this.emit('redirect', statusCode, newMethod, newUrl, headers);
        } finally {
          this._followRedirect = null;
        }
      } else {
        this.emit('redirect', statusCode, newMethod, newUrl, headers);
      }
      // A manual redirect that the listeners did not follow while it was emitted ends the request.
      if (!followed && !this._aborted) {
        this._loader.cancel();
        this._fail(new Error(kRedirectRefusedError));
      }
    }

    _fail(error) {
      if (this._aborted)
        return;
      this._aborted = true;
      this._loader?.cancel();
      // The response reports the failure to whoever listens there; it never goes unhandled.
      if (this._response && !this._response.destroyed) {
        this._response.emit('aborted');
        this._response.destroy(this._response.listenerCount('error') ? error : undefined);
      }
      this.destroy(error);
      process.nextTick(() => this._emitClose());
    }

    _finishClose() {
      // 'close' follows the response's end, once the reader took it.
      if (!this._response || this._response.readableEnded)
        return process.nextTick(() => this._emitClose());
      this._response.once('end', () => this._emitClose());
      this._response.once('close', () => this._emitClose());
    }

    _emitClose() {
      if (this._closed)
        return;
      this._closed = true;
      this.emit('close');
    }
  }

  Object.defineProperties(exports, {
    request: {
      value: function request(options, callback) { return new ClientRequest(options, callback); },
      enumerable: true,
    },
    ClientRequest: { value: ClientRequest, enumerable: true },
    IncomingMessage: { value: IncomingMessage, enumerable: true },
  });
}
