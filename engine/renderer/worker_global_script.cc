#include "engine/renderer/worker_global_script.h"

namespace renderer {

const char kWorkerGlobalScript[] = R"JS(
(function (natives, events, global) {
'use strict';
const {
  DOMException, Event, MessageEvent, ErrorEvent, EventTarget, dispatch, domString, illegalConstructor, structuredClone,
  portRefusal, MessagePort, MessageChannel, CustomEvent, PromiseRejectionEvent, AbortController, AbortSignal,
} = events;
const workerUrl = natives.url();
const workerName = natives.name();
const LEVELS = {debug: 0, log: 1, info: 1, warn: 2, error: 3};
const constructing = Symbol('WorkerGlobalScope');

function stringify(value) {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return String(value.stack || value);
  try {
    if (typeof value === 'object' && value !== null) return JSON.stringify(value);
  } catch (e) {}
  return String(value);
}

// An exception no script caught: the global's error event first, then (unless a listener
// cancelled it) the Worker object in the page hears it.
function reportException(error, message, filename, lineno, colno) {
  const event = new ErrorEvent('error', {cancelable: true, message, filename, lineno, colno, error});
  dispatch(global, event);
  if (!event.defaultPrevented) natives.reportError(message, filename, lineno, colno);
}
function reportError(error) {
  const message = 'Uncaught ' + (error instanceof Error ? String(error) : stringify(error));
  reportException(error, message, workerUrl, 0, 0);
}

// Timers run from the worker thread's loop.
const timers = new Map();
let nextTimer = 1;
function timerDelay(delay) { const ms = Number(delay); return Number.isFinite(ms) && ms > 0 ? Math.min(ms, 2147483647) : 0; }
function addTimer(callback, delay, args, repeat) {
  const id = nextTimer++;
  timers.set(id, {callback, delay: timerDelay(delay), args, repeat});
  natives.timer(id, timerDelay(delay));
  return id;
}
function fireTimer(id) {
  const timer = timers.get(id);
  if (!timer) return;
  if (timer.repeat) natives.timer(id, Math.max(timer.delay, 1)); else timers.delete(id);
  try {
    if (typeof timer.callback === 'function') timer.callback(...timer.args);
    else (0, eval)(String(timer.callback));
  } catch (error) {
    reportError(error);
  }
}
events.setHooks({reportError, setTimer(callback, delay) { addTimer(callback, delay, [], false); }, globalName: 'DedicatedWorkerGlobalScope'});

// WorkerLocation: the parts of the worker's URL, read only (parsed on first use: URL is installed
// after this script).
let locationUrl = null;
function parsedLocation() { return locationUrl ??= new global.URL(workerUrl); }
class WorkerLocation {
  constructor(key) { if (key !== constructing) throw illegalConstructor(); }
  toString() { return parsedLocation().href; }
}
for (const part of ['href', 'origin', 'protocol', 'host', 'hostname', 'port', 'pathname', 'search', 'hash'])
  Object.defineProperty(WorkerLocation.prototype, part, {get() { return parsedLocation()[part]; }, enumerable: true, configurable: true});
const location = new WorkerLocation(constructing);

class WorkerNavigator {
  constructor(key) { if (key !== constructing) throw illegalConstructor(); }
}
const NAVIGATOR = {userAgent: natives.userAgent(), appCodeName: 'Mozilla', appName: 'Netscape', appVersion: natives.userAgent().replace(/^Mozilla\//, ''),
                   product: 'Gecko', platform: 'Win32', language: 'en-US', languages: Object.freeze(['en-US']), onLine: true, hardwareConcurrency: natives.hardwareConcurrency()};
for (const [key, value] of Object.entries(NAVIGATOR))
  Object.defineProperty(WorkerNavigator.prototype, key, {get() { return value; }, enumerable: true, configurable: true});
const navigator = new WorkerNavigator(constructing);

// Event handler attributes: one handler per type, run after the listeners added before it.
function defineHandler(target, type) {
  const handlers = new WeakMap();
  Object.defineProperty(target, 'on' + type, {
    get() { return handlers.get(this) || null; },
    set(handler) { handlers.set(this, typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null); },
    enumerable: true, configurable: true,
  });
}

let closing = false;
class WorkerGlobalScope extends EventTarget {
  constructor() { throw illegalConstructor(); }
  get self() { return global; }
  get location() { return location; }
  get navigator() { return navigator; }
  importScripts(...urls) {
    const resolved = urls.map((url) => {
      try { return new global.URL(domString(url), workerUrl).href; } catch (e) {
        throw new DOMException(`Failed to execute 'importScripts' on 'WorkerGlobalScope': The URL '${url}' is invalid.`, 'SyntaxError');
      }
    });
    if (natives.isModule()) throw new TypeError("Failed to execute 'importScripts' on 'WorkerGlobalScope': Module scripts don't support importScripts().");
    for (const url of resolved) {
      const source = natives.fetchScript(url);
      if (typeof source !== 'string')
        throw new DOMException(`Failed to execute 'importScripts' on 'WorkerGlobalScope': The script at '${url}' failed to load.`, 'NetworkError');
      natives.run(source, url);
    }
  }
}
for (const type of ['error', 'languagechange', 'offline', 'online', 'rejectionhandled', 'unhandledrejection'])
  defineHandler(WorkerGlobalScope.prototype, type);

class DedicatedWorkerGlobalScope extends WorkerGlobalScope {
  constructor() { throw illegalConstructor(); }
  get name() { return workerName; }
  postMessage(message, options) {
    if (arguments.length === 0) throw new TypeError("Failed to execute 'postMessage' on 'DedicatedWorkerGlobalScope': 1 argument required, but only 0 present.");
    const transfer = Array.isArray(options) ? options : options === undefined || options === null ? undefined : {transfer: options.transfer};
    const refused = natives.post(message, transfer);
    if (refused) throw portRefusal(refused[0], refused[1], 'DedicatedWorkerGlobalScope', refused[2]);
  }
  close() {
    closing = true;
    timers.clear();
    natives.close();
  }
}
for (const type of ['message', 'messageerror']) defineHandler(DedicatedWorkerGlobalScope.prototype, type);

const interfaces = {
  WorkerGlobalScope, DedicatedWorkerGlobalScope, WorkerLocation, WorkerNavigator,
  DOMException, Event, CustomEvent, MessageEvent, ErrorEvent, PromiseRejectionEvent, EventTarget, AbortController, AbortSignal,
  MessagePort, MessageChannel,
};
for (const [name, InterfaceClass] of Object.entries(interfaces)) {
  Object.defineProperty(InterfaceClass.prototype, Symbol.toStringTag, {value: name, configurable: true});
  Object.defineProperty(global, name, {value: InterfaceClass, writable: true, configurable: true, enumerable: false});
}
Object.setPrototypeOf(global, DedicatedWorkerGlobalScope.prototype);
Object.defineProperty(global, '_listeners', {value: new Map()});

const console = {};
for (const [name, level] of Object.entries(LEVELS))
  console[name] = (...args) => natives.log(level, args.map(stringify).join(' '));
console.trace = console.debug;
console.dir = console.log;
console.assert = (condition, ...args) => { if (!condition) natives.log(3, 'Assertion failed: ' + args.map(stringify).join(' ')); };

const operations = {
  console,
  setTimeout: (callback, delay = 0, ...args) => addTimer(callback, delay, args, false),
  setInterval: (callback, delay = 0, ...args) => addTimer(callback, delay, args, true),
  clearTimeout: (id) => { timers.delete(id); },
  clearInterval: (id) => { timers.delete(id); },
  queueMicrotask: (callback) => {
    if (typeof callback !== 'function') throw new TypeError("Failed to execute 'queueMicrotask' on 'DedicatedWorkerGlobalScope': The callback provided as parameter 1 is not a function.");
    Promise.resolve().then(() => callback()).catch(reportError);
  },
  structuredClone,
};
for (const [key, value] of Object.entries(operations))
  Object.defineProperty(global, key, {value, writable: true, configurable: true, enumerable: key !== 'console'});
Object.defineProperty(global, 'origin', {get() { return natives.origin(); }, configurable: true, enumerable: true});
Object.defineProperty(global, 'isSecureContext', {value: natives.isSecureContext(), configurable: true, enumerable: true});
// Called unqualified from the worker's scripts, where `this` is not the global.
for (const name of ['addEventListener', 'removeEventListener', 'dispatchEvent'])
  Object.defineProperty(global, name, {value: EventTarget.prototype[name].bind(global), writable: true, configurable: true, enumerable: true});

// What the worker thread calls.
return {
  message(data, ports) { if (!closing) dispatch(global, new MessageEvent('message', {data, ports})); },
  messageError() { if (!closing) dispatch(global, new MessageEvent('messageerror')); },
  fireTimer(id) { if (!closing) fireTimer(id); },
  reportException,
  reportRejection(reason, promise) {
    const event = new PromiseRejectionEvent('unhandledrejection', {cancelable: true, reason, promise});
    dispatch(global, event);
    if (!event.defaultPrevented) reportException(reason, 'Uncaught (in promise) ' + (reason instanceof Error ? String(reason) : stringify(reason)), workerUrl, 0, 0);
  },
};
})
)JS";

}  // namespace renderer
