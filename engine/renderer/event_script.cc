/*
 * Supplies a page's or worker's event system as a JavaScript source string: events, listeners,
 * dispatch, abort signals, DOM exceptions, message ports and structured cloning. Calling the
 * function it evaluates to builds the classes and returns them with the internal helpers other
 * scripts need. Script-made and engine-made events both go through dispatch(), which builds a path
 * of targets and runs the listeners along it. Abort signals and ports are event targets themselves
 * and deliver their news through the same path. What depends on the surrounding global is reached
 * through one shared `hooks` object, filled by setHooks().
 */
#include "engine/renderer/event_script.h"

namespace renderer {

// Each call of the function creates its own classes, WeakMaps and hooks, so objects from one call
// fail the instanceof and state checks of another. The default hooks do nothing: until setHooks()
// replaces them, an event's path holds only its target, exceptions from listeners vanish, and
// AbortSignal.timeout() never fires. setHooks() merges, so a hook that is not given keeps its
// present value. The hooks are looked up at each use, which lets them be set after the classes
// exist.
const char kEventScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
// What the global these events serve (a window, a worker) tells them: the parent of a target in
// an event's path, where a listener's exception goes, that a target's listeners changed, that a
// script's dispatchEvent() is done (a click's activation), and how a timer is set.
const hooks = {
  parentOf: () => null,
  reportError: () => {},
  listenersChanged: () => {},
  dispatched: () => {},
  setTimer: () => {},
  // The global's interface, as messages name it.
  globalName: 'Window',
};

// Errors: DOMException, its names and their legacy codes.
const DOM_EXCEPTION_CODES = {
  IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5,
  NoModificationAllowedError: 7, NotFoundError: 8, NotSupportedError: 9, InUseAttributeError: 10,
  InvalidStateError: 11, SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14,
  InvalidAccessError: 15, TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20,
  URLMismatchError: 21, QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25,
};
const DOM_EXCEPTION_CONSTANTS = [
  'INDEX_SIZE_ERR', 'DOMSTRING_SIZE_ERR', 'HIERARCHY_REQUEST_ERR', 'WRONG_DOCUMENT_ERR', 'INVALID_CHARACTER_ERR',
  'NO_DATA_ALLOWED_ERR', 'NO_MODIFICATION_ALLOWED_ERR', 'NOT_FOUND_ERR', 'NOT_SUPPORTED_ERR', 'INUSE_ATTRIBUTE_ERR',
  'INVALID_STATE_ERR', 'SYNTAX_ERR', 'INVALID_MODIFICATION_ERR', 'NAMESPACE_ERR', 'INVALID_ACCESS_ERR',
  'VALIDATION_ERR', 'TYPE_MISMATCH_ERR', 'SECURITY_ERR', 'NETWORK_ERR', 'ABORT_ERR', 'URL_MISMATCH_ERR',
  'QUOTA_EXCEEDED_ERR', 'TIMEOUT_ERR', 'INVALID_NODE_TYPE_ERR', 'DATA_CLONE_ERR',
];
const domExceptionState = new WeakMap();
function domExceptionOf(object) {
  const state = domExceptionState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
class DOMException extends Error {
  constructor(message = '', name = 'Error') {
    super();
    domExceptionState.set(this, {message: String(message), name: String(name)});
    // The stack's first line reads the name and message, which are set only now.
    if (Error.captureStackTrace) Error.captureStackTrace(this, new.target);
  }
  get name() { return domExceptionOf(this).name; }
  get message() { return domExceptionOf(this).message; }
  get code() { return DOM_EXCEPTION_CODES[domExceptionOf(this).name] || 0; }
}
// Constants are on the interface and its prototype, as on every interface with constants.
function defineConstants(target, constants) {
  for (const [name, value] of Object.entries(constants)) {
    Object.defineProperty(target, name, {value, enumerable: true});
    Object.defineProperty(target.prototype, name, {value, enumerable: true});
  }
}
defineConstants(DOMException, Object.fromEntries(DOM_EXCEPTION_CONSTANTS.map((name, i) => [name, i + 1])));
function domError(name, message) { return new DOMException(message, name); }
function hierarchyError(message = 'The operation would yield an incorrect node tree.') { return domError('HierarchyRequestError', message); }
function illegalConstructor() { return new TypeError('Illegal constructor'); }
function notA(method, on, index, type) {
  return new TypeError(`Failed to execute '${method}' on '${on}': parameter ${index} is not of type '${type}'.`);
}
function needArguments(count, required, method, on) {
  if (count < required) throw new TypeError(`Failed to execute '${method}' on '${on}': ${required} argument${required > 1 ? 's' : ''} required, but only ${count} present.`);
}
// A string argument, as the bindings convert one; `nullable` keeps null as null.
function domString(value, nullable = false) {
  if (nullable && (value === null || value === undefined)) return null;
  if (typeof value === 'symbol') throw new TypeError('Cannot convert a Symbol value to a string');
  return String(value);
}


// Events: the dispatch algorithm of the DOM over a path of targets (a node and its ancestors,
// then the window for a node of the frame's document).
const NONE = 0;
const CAPTURING_PHASE = 1;
const AT_TARGET = 2;
const BUBBLING_PHASE = 3;
const eventState = new WeakMap();
function eventOf(object) {
  const state = eventState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
const isTrustedGetter = function isTrusted() { return eventOf(this).trusted; };
function eventInit(init, method) {
  if (init !== undefined && init !== null && typeof init !== 'object' && typeof init !== 'function')
    throw new TypeError(`Failed to construct '${method}': The provided value is not of type '${method}Init'.`);
  return init || {};
}
class Event {
  constructor(type, init) {
    if (arguments.length === 0) throw new TypeError(`Failed to construct '${new.target.name}': 1 argument required, but only 0 present.`);
    const options = eventInit(init, 'Event');
    eventState.set(this, {
      type: domString(type), bubbles: !!options.bubbles, cancelable: !!options.cancelable, composed: !!options.composed,
      target: null, currentTarget: null, phase: NONE, path: [], initialized: true, dispatching: false,
      stop: false, stopNow: false, canceled: false, passive: false, trusted: false, timeStamp: Date.now(),
    });
    Object.defineProperty(this, 'isTrusted', {get: isTrustedGetter, enumerable: true, configurable: false});
  }
  get type() { return eventOf(this).type; }
  get target() { return eventOf(this).target; }
  get srcElement() { return eventOf(this).target; }
  get currentTarget() { return eventOf(this).currentTarget; }
  get eventPhase() { return eventOf(this).phase; }
  get bubbles() { return eventOf(this).bubbles; }
  get cancelable() { return eventOf(this).cancelable; }
  get composed() { return eventOf(this).composed; }
  get defaultPrevented() { return eventOf(this).canceled; }
  get timeStamp() { return eventOf(this).timeStamp; }
  get returnValue() { return !eventOf(this).canceled; }
  set returnValue(value) { if (!value) cancel(eventOf(this)); }
  get cancelBubble() { return eventOf(this).stop; }
  set cancelBubble(value) { if (value) eventOf(this).stop = true; }
  composedPath() { const state = eventOf(this); return state.dispatching ? state.path.slice() : []; }
  stopPropagation() { eventOf(this).stop = true; }
  stopImmediatePropagation() { const state = eventOf(this); state.stop = true; state.stopNow = true; }
  preventDefault() { cancel(eventOf(this)); }
  initEvent(type, bubbles = false, cancelable = false) {
    needArguments(arguments.length, 1, 'initEvent', 'Event');
    const state = eventOf(this);
    if (state.dispatching) return;
    Object.assign(state, {type: domString(type), bubbles: !!bubbles, cancelable: !!cancelable, initialized: true,
                          stop: false, stopNow: false, canceled: false, trusted: false, target: null});
  }
}
defineConstants(Event, {NONE, CAPTURING_PHASE, AT_TARGET, BUBBLING_PHASE});
function cancel(state) { if (state.cancelable && !state.passive) state.canceled = true; }
// An event made by document.createEvent(): not initialized until initEvent().
function uninitializedEvent(EventClass) {
  const event = new EventClass('');
  eventOf(event).initialized = false;
  return event;
}

class CustomEvent extends Event {
  constructor(type, init) {
    super(type, init);
    const options = eventInit(init, 'CustomEvent');
    eventOf(this).detail = options.detail === undefined ? null : options.detail;
  }
  get detail() { return eventOf(this).detail; }
  initCustomEvent(type, bubbles = false, cancelable = false, detail = null) {
    needArguments(arguments.length, 1, 'initCustomEvent', 'CustomEvent');
    if (eventOf(this).dispatching) return;
    this.initEvent(type, bubbles, cancelable);
    eventOf(this).detail = detail;
  }
}
// MessageEvent, ErrorEvent and PromiseRejectionEvent keep what they were made with, read through
// their prototypes' attributes.
class MessageEvent extends Event {
  constructor(type, init) {
    super(type, init);
    const options = eventInit(init, 'MessageEvent');
    const ports = options.ports === undefined ? [] : options.ports;
    if (ports === null || typeof ports !== 'object' || typeof ports[Symbol.iterator] !== 'function')
      throw new TypeError("Failed to construct 'MessageEvent': The provided value cannot be converted to a sequence.");
    Object.assign(eventOf(this), {
      data: options.data === undefined ? null : options.data, origin: domString(options.origin ?? ''),
      lastEventId: domString(options.lastEventId ?? ''), source: options.source ?? null, ports: Object.freeze([...ports]),
    });
  }
  get data() { return eventOf(this).data; }
  get origin() { return eventOf(this).origin; }
  get lastEventId() { return eventOf(this).lastEventId; }
  get source() { return eventOf(this).source; }
  get ports() { return eventOf(this).ports; }
  initMessageEvent(type, bubbles = false, cancelable = false, data = null, origin = '', lastEventId = '', source = null, ports = []) {
    needArguments(arguments.length, 1, 'initMessageEvent', 'MessageEvent');
    if (eventOf(this).dispatching) return;
    this.initEvent(type, bubbles, cancelable);
    Object.assign(eventOf(this), {data, origin: domString(origin), lastEventId: domString(lastEventId), source, ports: Object.freeze([...ports])});
  }
}
class ErrorEvent extends Event {
  constructor(type, init) {
    super(type, init);
    const options = eventInit(init, 'ErrorEvent');
    Object.assign(eventOf(this), {
      message: domString(options.message ?? ''), filename: domString(options.filename ?? ''),
      lineno: options.lineno >>> 0, colno: options.colno >>> 0, error: options.error === undefined ? null : options.error,
    });
  }
  get message() { return eventOf(this).message; }
  get filename() { return eventOf(this).filename; }
  get lineno() { return eventOf(this).lineno; }
  get colno() { return eventOf(this).colno; }
  get error() { return eventOf(this).error; }
}
class PromiseRejectionEvent extends Event {
  constructor(type, init) {
    super(type, init);
    const options = eventInit(init, 'PromiseRejectionEvent');
    if (arguments.length < 2 || !('promise' in options))
      throw new TypeError("Failed to construct 'PromiseRejectionEvent': required member promise is undefined.");
    Object.assign(eventOf(this), {promise: options.promise, reason: options.reason});
  }
  get promise() { return eventOf(this).promise; }
  get reason() { return eventOf(this).reason; }
}


function callListener(listener, target, event) {
  try {
    if (typeof listener === 'function') listener.call(target, event);
    else if (listener && typeof listener.handleEvent === 'function') listener.handleEvent(event);
    else if (listener && typeof listener === 'object') {
      const handleEvent = listener.handleEvent;
      if (typeof handleEvent !== 'function') throw new TypeError("The listener's handleEvent is not a function.");
      handleEvent.call(listener, event);
    }
  } catch (error) {
    hooks.reportError(error);
  }
}

// Listeners by type: {listener, capture, once, passive, removed} in the order they were added.
function makeEventTarget(object) { Object.defineProperty(object, '_listeners', {value: new Map()}); return object; }
function listenerOptions(options) {
  if (typeof options !== 'object' || options === null) return {capture: !!options, once: false, passive: false, signal: undefined};
  const signal = options.signal;
  if (signal !== undefined && !(signal instanceof AbortSignal)) throw new TypeError("Failed to execute 'addEventListener' on 'EventTarget': member signal is not of type 'AbortSignal'.");
  return {capture: !!options.capture, once: !!options.once, passive: !!options.passive, signal};
}
// Made on a target's first listener: most nodes never get one.
function listenersOf(target) {
  if (target === null || target === undefined) throw new TypeError('Illegal invocation');
  if (target._listeners instanceof Map) return target._listeners;
  if (!(target instanceof EventTarget)) throw new TypeError('Illegal invocation');
  return makeEventTarget(target)._listeners;
}
class EventTarget {
  addEventListener(type, listener, options) {
    needArguments(arguments.length, 2, 'addEventListener', 'EventTarget');
    const listeners = listenersOf(this === undefined ? global : this);
    const {capture, once, passive, signal} = listenerOptions(options);
    if (listener === null || listener === undefined) return;
    if (typeof listener !== 'function' && typeof listener !== 'object') throw notA('addEventListener', 'EventTarget', 2, 'EventListener');
    if (signal && signal.aborted) return;
    const name = domString(type);
    let list = listeners.get(name);
    if (!list) { list = []; listeners.set(name, list); }
    if (list.some((entry) => entry.listener === listener && entry.capture === capture)) return;
    const entry = {listener, capture, once, passive, removed: false};
    list.push(entry);
    if (signal) signal.addEventListener('abort', () => removeListenerEntry(this, name, entry));
    hooks.listenersChanged(this);
  }
  removeEventListener(type, listener, options) {
    needArguments(arguments.length, 2, 'removeEventListener', 'EventTarget');
    const listeners = listenersOf(this === undefined ? global : this);
    const capture = typeof options === 'object' && options !== null ? !!options.capture : !!options;
    const name = domString(type);
    const entry = (listeners.get(name) || []).find((candidate) => candidate.listener === listener && candidate.capture === capture);
    if (entry) removeListenerEntry(this, name, entry);
  }
  dispatchEvent(event) {
    needArguments(arguments.length, 1, 'dispatchEvent', 'EventTarget');
    listenersOf(this === undefined ? global : this);
    if (!(event instanceof Event)) throw notA('dispatchEvent', 'EventTarget', 1, 'Event');
    const state = eventOf(event);
    if (state.dispatching || !state.initialized) throw domError('InvalidStateError', "Failed to execute 'dispatchEvent' on 'EventTarget': The event is already being dispatched or was not initialized.");
    const target = this === undefined ? global : this;
    dispatch(target, event, false);
    hooks.dispatched(target, event);
    return !state.canceled;
  }
}
function removeListenerEntry(target, type, entry) {
  const list = listenersOf(target).get(type);
  entry.removed = true;
  if (list) {
    const index = list.indexOf(entry);
    if (index >= 0) list.splice(index, 1);
  }
  hooks.listenersChanged(target);
}

// The parent of a target in an event's path, as the global that uses these events says (a node's
// parent, say); the global itself has none.
function eventParent(target, event) { return target === global ? null : hooks.parentOf(target, event); }
function invokeListeners(target, event, phase) {
  const state = eventOf(event);
  if (state.stop) return;
  state.currentTarget = target;
  const list = target._listeners && target._listeners.get(state.type);
  if (list && list.length) {
    for (const entry of list.slice()) {
      if (entry.removed) continue;
      if (phase === CAPTURING_PHASE ? !entry.capture : entry.capture) continue;
      if (entry.once) removeListenerEntry(target, state.type, entry);
      state.passive = entry.passive;
      callListener(entry.listener, target, event);
      state.passive = false;
      if (state.stopNow) return;
    }
  }
  // An event handler property (onclick, window.onload) answers after the listeners.
  if (phase !== CAPTURING_PHASE) {
    const handler = target['on' + state.type];
    if (typeof handler === 'function') {
      // The global's onerror takes the error's parts, and cancels by returning true.
      const windowError = target === global && state.type === 'error' && event instanceof ErrorEvent;
      let result;
      try {
        result = windowError ? handler.call(target, event.message, event.filename, event.lineno, event.colno, event.error) : handler.call(target, event);
      } catch (error) { hooks.reportError(error); }
      if (windowError ? result === true : result === false) cancel(state);
    }
  }
}
// Dispatches `event` at `target`; false when a listener cancelled it. The engine's own events
// are trusted; those a script dispatches are not.
function dispatch(target, event, trusted = true) {
  const state = eventOf(event);
  state.trusted = trusted;
  state.dispatching = true;
  state.target = target;
  const path = [];
  for (let at = target; at; at = eventParent(at, event)) path.push(at);
  state.path = path;
  for (let i = path.length - 1; i >= 0; i--) {
    state.phase = i === 0 ? AT_TARGET : CAPTURING_PHASE;
    invokeListeners(path[i], event, CAPTURING_PHASE);
  }
  for (let i = 0; i < path.length; i++) {
    if (i > 0 && !state.bubbles) break;
    state.phase = i === 0 ? AT_TARGET : BUBBLING_PHASE;
    invokeListeners(path[i], event, BUBBLING_PHASE);
  }
  state.phase = NONE;
  state.currentTarget = null;
  state.path = [];
  state.dispatching = false;
  state.stop = false;
  state.stopNow = false;
  return !state.canceled;
}

// Abort signals: what listeners (and fetches, elsewhere) follow to stop. A signal that any()
// made follows its sources (never another such signal); each source knows those that follow it.
const abortKey = Symbol('AbortSignal');
class AbortSignal extends EventTarget {
  constructor(key) {
    if (key !== abortKey) throw illegalConstructor();
    super();
    Object.defineProperty(this, '_abort', {value: {aborted: false, reason: undefined, onabort: null, dependent: false, sources: [], dependents: []}});
  }
  get aborted() { return abortState(this).aborted; }
  get reason() { return abortState(this).reason; }
  get onabort() { return abortState(this).onabort; }
  set onabort(handler) { abortState(this).onabort = typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null; }
  throwIfAborted() { const state = abortState(this); if (state.aborted) throw state.reason; }
  static abort(reason) { const signal = new AbortSignal(abortKey); signalAbort(signal, reason); return signal; }
  static timeout(milliseconds) {
    if (arguments.length < 1) throw new TypeError("Failed to execute 'timeout' on 'AbortSignal': 1 argument required, but only 0 present.");
    const delay = Math.trunc(Number(milliseconds));
    if (!Number.isFinite(Number(milliseconds)) || delay < 0 || delay > Number.MAX_SAFE_INTEGER)
      throw new TypeError("Failed to execute 'timeout' on 'AbortSignal': Value is outside the 'unsigned long long' value range.");
    const signal = new AbortSignal(abortKey);
    hooks.setTimer(() => signalAbort(signal, domError('TimeoutError', 'signal timed out')), delay);
    return signal;
  }
  static any(signals) {
    if (signals === null || typeof signals !== 'object' || typeof signals[Symbol.iterator] !== 'function')
      throw new TypeError("Failed to execute 'any' on 'AbortSignal': The provided value cannot be converted to a sequence.");
    const sources = [...signals];
    if (!sources.every((source) => source instanceof AbortSignal))
      throw new TypeError("Failed to execute 'any' on 'AbortSignal': Failed to convert value to 'AbortSignal'.");
    const result = new AbortSignal(abortKey);
    const aborted = sources.find((source) => source._abort.aborted);
    if (aborted) {
      Object.assign(result._abort, {aborted: true, reason: aborted._abort.reason});
      return result;
    }
    result._abort.dependent = true;
    const follow = (source) => {
      if (result._abort.sources.includes(source)) return;
      result._abort.sources.push(source);
      source._abort.dependents.push(result);
    };
    for (const source of sources) {
      if (source._abort.dependent) source._abort.sources.forEach(follow);
      else follow(source);
    }
    return result;
  }
}
function abortState(signal) {
  if (!(signal instanceof AbortSignal) || !signal._abort) throw new TypeError('Illegal invocation');
  return signal._abort;
}
// The signals that follow this one are aborted with it before any abort event fires; their
// events follow its own.
function signalAbort(signal, reason) {
  const state = signal._abort;
  if (state.aborted) return;
  state.aborted = true;
  state.reason = reason === undefined ? domError('AbortError', 'signal is aborted without reason') : reason;
  const dependents = state.dependents.filter((dependent) => !dependent._abort.aborted);
  for (const dependent of dependents) Object.assign(dependent._abort, {aborted: true, reason: state.reason});
  dispatch(signal, new Event('abort'));
  for (const dependent of dependents) dispatch(dependent, new Event('abort'));
}
class AbortController {
  constructor() { Object.defineProperty(this, '_signal', {value: new AbortSignal(abortKey)}); }
  get signal() { return this._signal; }
  abort(reason) { signalAbort(this._signal, reason); }
}

// A copy made in this global's context, the ports of `transfer` moving to new ports of it.
function cloneHere(value, transfer, method, on) {
  const copied = natives.clone(value, transfer);
  if (Array.isArray(copied)) throw portRefusal(copied[0], copied[1], on, copied[2], method);
  return copied;
}
function structuredClone(value, options) {
  if (arguments.length === 0) throw new TypeError(`Failed to execute 'structuredClone' on '${hooks.globalName}': 1 argument required, but only 0 present.`);
  const transfer = options === undefined || options === null ? undefined : {transfer: options.transfer};
  return cloneHere(value, transfer, 'structuredClone', hooks.globalName).value;
}
// Ports are ends of the engine's pipes (page_message_port.h): a port may move to another page,
// another frame, a worker or the main process, and its peer may be in any of them.
const portKey = Symbol('MessagePort');
const portMessageHandlers = new WeakMap();
function portRefusal(refusal, index, on = 'MessagePort', text = '', method = 'postMessage') {
  switch (refusal) {
    case 1: return new TypeError(`Failed to execute '${method}' on '${on}': The transfer list is not a sequence.`);
    case 2: return new DOMException(`Value at index ${index} of the transfer list cannot be transferred.`, 'DataCloneError');
    case 3: return new DOMException(`Port at index ${index} is the port that posts the message.`, 'DataCloneError');
    case 4: return new DOMException(`Port at index ${index} is closed or already transferred.`, 'DataCloneError');
    case 5: return new DOMException(`Port at index ${index} is listed twice.`, 'DataCloneError');
    case 7: return new DOMException(`ArrayBuffer at index ${index} is already detached.`, 'DataCloneError');
    case 8: return new DOMException(`ArrayBuffer at index ${index} is listed twice.`, 'DataCloneError');
    default: return new DOMException(text, 'DataCloneError');
  }
}
class MessagePort extends EventTarget {
  // `object` is the engine's (portHooks' create): a value holding a port is then never copied
  // as a plain object, only sent with the port in its transfer list.
  constructor(key, object) {
    if (key !== portKey || typeof object !== 'object') throw new TypeError('Illegal constructor');
    Object.setPrototypeOf(object, new.target.prototype);
    return makeEventTarget(object);
  }
  postMessage(message, transfer) {
    if (arguments.length === 0) throw new TypeError("Failed to execute 'postMessage' on 'MessagePort': 1 argument required, but only 0 present.");
    const refused = natives.portPost(this, message, transfer);
    if (refused) throw portRefusal(refused[0], refused[1], 'MessagePort', refused[2]);
  }
  start() { natives.portStart(this); }
  close() { natives.portClose(this); }
  get onmessage() { return portMessageHandlers.get(this) || null; }
  // As in every engine: setting the handler starts the port.
  set onmessage(handler) {
    portMessageHandlers.set(this, typeof handler === 'function' ? handler : null);
    if (typeof handler === 'function') this.start();
  }
}
class MessageChannel {
  constructor() {
    const ports = natives.newChannel();
    if (!ports) throw new DOMException('A message channel cannot be made now.', 'InvalidStateError');
    this.port1 = ports[0];
    this.port2 = ports[1];
  }
}
natives.portHooks({
  create: (object) => new MessagePort(portKey, object),
  message: (port, data, ports) => dispatch(port, new MessageEvent('message', {data, ports})),
  close: (port) => dispatch(port, new Event('close')),
});


for (const [name, InterfaceClass] of Object.entries({DOMException, Event, CustomEvent, MessageEvent, ErrorEvent, PromiseRejectionEvent, EventTarget, AbortController, AbortSignal, MessagePort, MessageChannel}))
  Object.defineProperty(InterfaceClass.prototype, Symbol.toStringTag, {value: name, configurable: true});

return {
  setHooks(given) { Object.assign(hooks, given); },
  DOMException, Event, CustomEvent, MessageEvent, ErrorEvent, PromiseRejectionEvent, EventTarget, AbortSignal, AbortController,
  NONE, CAPTURING_PHASE, AT_TARGET, BUBBLING_PHASE,
  defineConstants, domError, hierarchyError, illegalConstructor, notA, needArguments, domString,
  eventOf, eventInit, cancel, uninitializedEvent, makeEventTarget, listenersOf, dispatch, signalAbort,
  MessagePort, MessageChannel, structuredClone, cloneHere, portRefusal,
};
})
)JS";

}  // namespace renderer
