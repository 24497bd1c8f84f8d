/*
 * Implements readable, writable and transform streams as plain record objects worked on by free
 * functions, with thin classes in front that check arguments and look up the record. A readable
 * stream passes reads to its controller, which answers from its queue or asks the source to pull;
 * a writable stream queues chunks and gives its sink one at a time; a transform stream joins one
 * of each through a shared backpressure promise. Piping, teeing and async iteration are built from
 * the same internal reads and writes. The script finishes by filling idl.streams, handing the feed
 * maker to the natives and exposing the classes.
 */
#include "engine/renderer/streams_script.h"

namespace renderer {

// The literal evaluates to a function, so none of the stream code runs until that function is
// called with natives, idl and global. On entry it reads AbortController, AbortSignal and
// queueMicrotask from global, so these have to be installed by then. structuredClone is looked up
// at the moment of use instead. The text ends at the first closing parenthesis followed by JS and
// a quote, so that sequence cannot appear inside the script, and C++ escapes are not processed in
// it.
const char kStreamsScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException} = idl;
const AbortControllerClass = global.AbortController;
const AbortSignalClass = global.AbortSignal;

// The promise operations the algorithms use, taken now so that a page replacing Promise.prototype
// .then or Promise.resolve changes nothing here.
const PromiseClass = Promise;
const promiseThen = Promise.prototype.then;
const promiseResolve = Promise.resolve.bind(Promise);
const promiseReject = Promise.reject.bind(Promise);
const queueTask = global.queueMicrotask;
const ReflectApply = Reflect.apply;
const ArrayBufferClass = ArrayBuffer;
const byteLengthOf = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
const viewByteLength = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'byteLength').get;
const AsyncIteratorPrototype = Object.getPrototypeOf(Object.getPrototypeOf(async function* () {}).prototype);

function newPromise(executor) { return new PromiseClass(executor); }
function resolvedWith(value) { return newPromise((resolve) => resolve(value)); }
function rejectedWith(reason) { return promiseReject(reason); }
function then(promise, onFulfilled, onRejected) { return ReflectApply(promiseThen, promise, [onFulfilled, onRejected]); }
function setHandled(promise) { then(promise, undefined, () => {}); }
// Reactions whose own result nobody reads: kept from reporting a rejection nobody handles.
function uponPromise(promise, onFulfilled, onRejected) { setHandled(then(promise, onFulfilled, onRejected)); }
function uponFulfillment(promise, onFulfilled) { uponPromise(promise, onFulfilled, undefined); }
function uponRejection(promise, onRejected) { uponPromise(promise, undefined, onRejected); }

// A promise with its settling functions and the state the writer's algorithms ask about.
class Deferred {
  constructor() {
    this.state = 'pending';
    this.promise = newPromise((resolve, reject) => { this.resolveFunction = resolve; this.rejectFunction = reject; });
  }
  resolve(value) { if (this.state === 'pending') { this.state = 'fulfilled'; this.resolveFunction(value); } }
  reject(reason) { if (this.state === 'pending') { this.state = 'rejected'; this.rejectFunction(reason); } }
  static resolved(value) { const deferred = new Deferred(); deferred.resolve(value); return deferred; }
  static rejected(reason) { const deferred = new Deferred(); deferred.reject(reason); setHandled(deferred.promise); return deferred; }
}

// A queue with a moving head, so that taking the first of many chunks costs no copy.
class Queue {
  constructor() { this.items = []; this.head = 0; }
  get length() { return this.items.length - this.head; }
  push(item) { this.items.push(item); }
  peek() { return this.items[this.head]; }
  last() { return this.items[this.items.length - 1]; }
  shift() {
    const item = this.items[this.head];
    this.items[this.head++] = undefined;
    if (this.head > 1024 && this.head * 2 > this.items.length) { this.items = this.items.slice(this.head); this.head = 0; }
    return item;
  }
  clear() { this.items = []; this.head = 0; }
}

// Web IDL conversions of the interfaces' arguments.
function typeError(message) { return new TypeError(message); }
function isObject(value) { return (typeof value === 'object' && value !== null) || typeof value === 'function'; }
function dictionaryOf(value, what) {
  if (value === undefined || value === null) return {};
  if (!isObject(value)) throw typeError(`${what} is not an object.`);
  return value;
}
function callbackMember(dictionary, name, what) {
  const value = dictionary[name];
  if (value === undefined) return undefined;
  if (typeof value !== 'function') throw typeError(`${what}: member ${name} is not a function.`);
  return value;
}
// Calls a callback whose Web IDL type answers a promise: its exception becomes a rejection.
function promiseCall(callback, thisArg, args) {
  try { return resolvedWith(ReflectApply(callback, thisArg, args)); } catch (error) { return rejectedWith(error); }
}
function isDetached(buffer) { return natives.isDetached(buffer); }
// The standard's TransferArrayBuffer: the memory moves to a new buffer and the old one is left
// detached.
function transferBuffer(buffer) {
  if (isDetached(buffer)) throw typeError('The ArrayBuffer is detached.');
  return natives.transfer(buffer);
}
function canTransfer(buffer) { return !isDetached(buffer) && natives.isDetachable(buffer); }
function copyBytes(destination, destinationOffset, source, sourceOffset, length) {
  new Uint8Array(destination, destinationOffset, length).set(new Uint8Array(source, sourceOffset, length));
}
function cloneAsUint8Array(view) {
  const buffer = view.buffer.slice(view.byteOffset, view.byteOffset + view.byteLength);
  return new Uint8Array(buffer);
}
function structuredCloneOf(value) { return global.structuredClone(value); }

// Queuing strategies.
function extractHighWaterMark(strategy, defaultHWM) {
  if (strategy.highWaterMark === undefined) return defaultHWM;
  const highWaterMark = Number(strategy.highWaterMark);
  if (Number.isNaN(highWaterMark) || highWaterMark < 0) throw new RangeError('The highWaterMark is not a non-negative number.');
  return highWaterMark;
}
function extractSizeAlgorithm(strategy) {
  const size = strategy.size;
  if (size === undefined) return () => 1;
  return (chunk) => ReflectApply(size, undefined, [chunk]);
}
function readStrategy(value, what) {
  const strategy = dictionaryOf(value, what);
  const highWaterMark = strategy.highWaterMark;
  const size = callbackMember(strategy, 'size', what);
  return {highWaterMark: highWaterMark === undefined ? undefined : Number(highWaterMark), size};
}
function isNonNegativeNumber(value) { return typeof value === 'number' && !Number.isNaN(value) && value >= 0; }

// Queues with sizes.
function enqueueValueWithSize(container, value, size) {
  if (!isNonNegativeNumber(size) || size === Infinity) throw new RangeError('The size of a chunk must be a finite, non-negative number.');
  container.queue.push({value, size});
  container.queueTotalSize += size;
}
function dequeueValue(container) {
  const pair = container.queue.shift();
  container.queueTotalSize -= pair.size;
  if (container.queueTotalSize < 0) container.queueTotalSize = 0;
  return pair.value;
}
function peekQueueValue(container) { return container.queue.peek().value; }
function resetQueue(container) { container.queue = new Queue(); container.queueTotalSize = 0; }

// The objects scripts see hold their record in a private field; the algorithms work on records.
const INTERNAL = Symbol('internal');
let recordOf, makeReadableStream, makeWritableStream, makeTransformStream, makeObject;

// ---- Readable streams -------------------------------------------------------------------------

function newReadableRecord() {
  return {object: undefined, state: 'readable', reader: undefined, storedError: undefined, disturbed: false, controller: undefined};
}
function isReadableStreamLocked(stream) { return stream.reader !== undefined; }

function readableStreamCancel(stream, reason) {
  stream.disturbed = true;
  if (stream.state === 'closed') return resolvedWith(undefined);
  if (stream.state === 'errored') return rejectedWith(stream.storedError);
  readableStreamClose(stream);
  const reader = stream.reader;
  if (reader !== undefined && reader.kind === 'byob') {
    const requests = reader.readIntoRequests;
    reader.readIntoRequests = [];
    for (const request of requests) request.closeSteps(undefined);
  }
  const sourceCancelPromise = stream.controller.cancelSteps(reason);
  return then(sourceCancelPromise, () => undefined);
}
function readableStreamClose(stream) {
  stream.state = 'closed';
  const reader = stream.reader;
  if (reader === undefined) return;
  reader.closed.resolve(undefined);
  if (reader.kind === 'default') {
    const requests = reader.readRequests;
    reader.readRequests = [];
    for (const request of requests) request.closeSteps();
  }
}
function readableStreamError(stream, error) {
  stream.state = 'errored';
  stream.storedError = error;
  const reader = stream.reader;
  if (reader === undefined) return;
  reader.closed.reject(error);
  setHandled(reader.closed.promise);
  if (reader.kind === 'default') readableStreamDefaultReaderErrorReadRequests(reader, error);
  else readableStreamBYOBReaderErrorReadIntoRequests(reader, error);
}
function readableStreamAddReadRequest(stream, request) { stream.reader.readRequests.push(request); }
function readableStreamAddReadIntoRequest(stream, request) { stream.reader.readIntoRequests.push(request); }
function readableStreamFulfillReadRequest(stream, chunk, done) {
  const request = stream.reader.readRequests.shift();
  if (done) request.closeSteps(); else request.chunkSteps(chunk);
}
function readableStreamFulfillReadIntoRequest(stream, chunk, done) {
  const request = stream.reader.readIntoRequests.shift();
  if (done) request.closeSteps(chunk); else request.chunkSteps(chunk);
}
function readableStreamGetNumReadRequests(stream) { return stream.reader.readRequests.length; }
function readableStreamGetNumReadIntoRequests(stream) { return stream.reader.readIntoRequests.length; }
function readableStreamHasDefaultReader(stream) { return stream.reader !== undefined && stream.reader.kind === 'default'; }
function readableStreamHasBYOBReader(stream) { return stream.reader !== undefined && stream.reader.kind === 'byob'; }

// Readers.
function readableStreamReaderGenericInitialize(reader, stream) {
  reader.stream = stream;
  stream.reader = reader;
  if (stream.state === 'readable') reader.closed = new Deferred();
  else if (stream.state === 'closed') reader.closed = Deferred.resolved(undefined);
  else reader.closed = Deferred.rejected(stream.storedError);
}
function readableStreamReaderGenericCancel(reader, reason) { return readableStreamCancel(reader.stream, reason); }
function readableStreamReaderGenericRelease(reader) {
  const stream = reader.stream;
  const error = typeError('The reader was released.');
  if (stream.state === 'readable') reader.closed.reject(error);
  else reader.closed = Deferred.rejected(error);
  setHandled(reader.closed.promise);
  stream.controller.releaseSteps();
  stream.reader = undefined;
  reader.stream = undefined;
}
function newDefaultReaderRecord(stream) {
  if (isReadableStreamLocked(stream)) throw typeError('The stream is locked to a reader.');
  const reader = {object: undefined, kind: 'default', stream: undefined, closed: undefined, readRequests: []};
  readableStreamReaderGenericInitialize(reader, stream);
  return reader;
}
function newBYOBReaderRecord(stream) {
  if (isReadableStreamLocked(stream)) throw typeError('The stream is locked to a reader.');
  if (stream.controller.kind !== 'byte') throw typeError('A BYOB reader needs a readable byte stream.');
  const reader = {object: undefined, kind: 'byob', stream: undefined, closed: undefined, readIntoRequests: []};
  readableStreamReaderGenericInitialize(reader, stream);
  return reader;
}
function readableStreamDefaultReaderRead(reader, request) {
  const stream = reader.stream;
  stream.disturbed = true;
  if (stream.state === 'closed') request.closeSteps();
  else if (stream.state === 'errored') request.errorSteps(stream.storedError);
  else stream.controller.pullSteps(request);
}
function readableStreamDefaultReaderRelease(reader) {
  readableStreamReaderGenericRelease(reader);
  readableStreamDefaultReaderErrorReadRequests(reader, typeError('The reader was released.'));
}
function readableStreamDefaultReaderErrorReadRequests(reader, error) {
  const requests = reader.readRequests;
  reader.readRequests = [];
  for (const request of requests) request.errorSteps(error);
}
function readableStreamBYOBReaderRead(reader, view, min, request) {
  const stream = reader.stream;
  stream.disturbed = true;
  if (stream.state === 'errored') request.errorSteps(stream.storedError);
  else readableByteStreamControllerPullInto(stream.controller, view, min, request);
}
function readableStreamBYOBReaderRelease(reader) {
  readableStreamReaderGenericRelease(reader);
  readableStreamBYOBReaderErrorReadIntoRequests(reader, typeError('The reader was released.'));
}
function readableStreamBYOBReaderErrorReadIntoRequests(reader, error) {
  const requests = reader.readIntoRequests;
  reader.readIntoRequests = [];
  for (const request of requests) request.errorSteps(error);
}
// A read whose result is the promise of {value, done} a reader's read() answers.
function promiseReadRequest() {
  const deferred = new Deferred();
  return {
    promise: deferred.promise,
    chunkSteps: (chunk) => deferred.resolve({value: chunk, done: false}),
    closeSteps: (chunk) => deferred.resolve({value: chunk, done: true}),
    errorSteps: (error) => deferred.reject(error),
  };
}

// The default controller.
function readableStreamDefaultControllerCallPullIfNeeded(controller) {
  if (!readableStreamDefaultControllerShouldCallPull(controller)) return;
  if (controller.pulling) { controller.pullAgain = true; return; }
  controller.pulling = true;
  uponPromise(controller.pullAlgorithm(), () => {
    controller.pulling = false;
    if (controller.pullAgain) { controller.pullAgain = false; readableStreamDefaultControllerCallPullIfNeeded(controller); }
  }, (error) => readableStreamDefaultControllerError(controller, error));
}
function readableStreamDefaultControllerShouldCallPull(controller) {
  const stream = controller.stream;
  if (!readableStreamDefaultControllerCanCloseOrEnqueue(controller)) return false;
  if (!controller.started) return false;
  if (isReadableStreamLocked(stream) && readableStreamGetNumReadRequests(stream) > 0) return true;
  return readableStreamDefaultControllerGetDesiredSize(controller) > 0;
}
function readableStreamDefaultControllerClearAlgorithms(controller) {
  controller.pullAlgorithm = undefined;
  controller.cancelAlgorithm = undefined;
  controller.strategySizeAlgorithm = undefined;
}
function readableStreamDefaultControllerClose(controller) {
  if (!readableStreamDefaultControllerCanCloseOrEnqueue(controller)) return;
  const stream = controller.stream;
  controller.closeRequested = true;
  if (controller.queue.length === 0) {
    readableStreamDefaultControllerClearAlgorithms(controller);
    readableStreamClose(stream);
  }
}
function readableStreamDefaultControllerEnqueue(controller, chunk) {
  if (!readableStreamDefaultControllerCanCloseOrEnqueue(controller)) return;
  const stream = controller.stream;
  if (isReadableStreamLocked(stream) && readableStreamGetNumReadRequests(stream) > 0) {
    readableStreamFulfillReadRequest(stream, chunk, false);
  } else {
    let chunkSize;
    try {
      chunkSize = controller.strategySizeAlgorithm(chunk);
    } catch (error) {
      readableStreamDefaultControllerError(controller, error);
      throw error;
    }
    try {
      enqueueValueWithSize(controller, chunk, chunkSize);
    } catch (error) {
      readableStreamDefaultControllerError(controller, error);
      throw error;
    }
  }
  readableStreamDefaultControllerCallPullIfNeeded(controller);
}
function readableStreamDefaultControllerError(controller, error) {
  const stream = controller.stream;
  if (stream.state !== 'readable') return;
  resetQueue(controller);
  readableStreamDefaultControllerClearAlgorithms(controller);
  readableStreamError(stream, error);
}
function readableStreamDefaultControllerGetDesiredSize(controller) {
  const state = controller.stream.state;
  if (state === 'errored') return null;
  if (state === 'closed') return 0;
  return controller.strategyHWM - controller.queueTotalSize;
}
function readableStreamDefaultControllerHasBackpressure(controller) {
  return !readableStreamDefaultControllerShouldCallPull(controller);
}
function readableStreamDefaultControllerCanCloseOrEnqueue(controller) {
  return !controller.closeRequested && controller.stream.state === 'readable';
}
function newDefaultControllerRecord() {
  return {
    kind: 'default', object: undefined, stream: undefined, queue: new Queue(), queueTotalSize: 0, started: false,
    closeRequested: false, pullAgain: false, pulling: false, strategySizeAlgorithm: undefined, strategyHWM: 0,
    pullAlgorithm: undefined, cancelAlgorithm: undefined,
    cancelSteps(reason) {
      resetQueue(this);
      const result = this.cancelAlgorithm(reason);
      readableStreamDefaultControllerClearAlgorithms(this);
      return result;
    },
    pullSteps(request) {
      const stream = this.stream;
      if (this.queue.length > 0) {
        const chunk = dequeueValue(this);
        if (this.closeRequested && this.queue.length === 0) {
          readableStreamDefaultControllerClearAlgorithms(this);
          readableStreamClose(stream);
        } else {
          readableStreamDefaultControllerCallPullIfNeeded(this);
        }
        request.chunkSteps(chunk);
      } else {
        readableStreamAddReadRequest(stream, request);
        readableStreamDefaultControllerCallPullIfNeeded(this);
      }
    },
    releaseSteps() {},
  };
}
function setUpReadableStreamDefaultController(stream, controller, startAlgorithm, pullAlgorithm, cancelAlgorithm, highWaterMark, sizeAlgorithm) {
  controller.stream = stream;
  resetQueue(controller);
  controller.started = false;
  controller.closeRequested = false;
  controller.pullAgain = false;
  controller.pulling = false;
  controller.strategySizeAlgorithm = sizeAlgorithm;
  controller.strategyHWM = highWaterMark;
  controller.pullAlgorithm = pullAlgorithm;
  controller.cancelAlgorithm = cancelAlgorithm;
  stream.controller = controller;
  makeObject(ReadableStreamDefaultController, controller);
  const startResult = startAlgorithm();
  uponPromise(resolvedWith(startResult), () => {
    controller.started = true;
    readableStreamDefaultControllerCallPullIfNeeded(controller);
  }, (error) => readableStreamDefaultControllerError(controller, error));
}
// The start, pull and cancel algorithms of an underlying source for `controller`'s stream.
function underlyingSourceAlgorithms(source, dictionary, controller) {
  const {start, pull, cancel} = dictionary;
  return [
    start ? () => ReflectApply(start, source, [controller.object]) : () => undefined,
    pull ? () => promiseCall(pull, source, [controller.object]) : () => resolvedWith(undefined),
    cancel ? (reason) => promiseCall(cancel, source, [reason]) : () => resolvedWith(undefined),
  ];
}
function setUpReadableStreamDefaultControllerFromUnderlyingSource(stream, source, dictionary, highWaterMark, sizeAlgorithm) {
  const controller = newDefaultControllerRecord();
  setUpReadableStreamDefaultController(stream, controller, ...underlyingSourceAlgorithms(source, dictionary, controller), highWaterMark, sizeAlgorithm);
}
function createReadableStream(startAlgorithm, pullAlgorithm, cancelAlgorithm, highWaterMark = 1, sizeAlgorithm = () => 1) {
  const stream = newReadableRecord();
  makeReadableStream(stream);
  setUpReadableStreamDefaultController(stream, newDefaultControllerRecord(), startAlgorithm, pullAlgorithm, cancelAlgorithm, highWaterMark, sizeAlgorithm);
  return stream;
}
function createReadableByteStream(startAlgorithm, pullAlgorithm, cancelAlgorithm) {
  const stream = newReadableRecord();
  makeReadableStream(stream);
  setUpReadableByteStreamController(stream, newByteControllerRecord(), startAlgorithm, pullAlgorithm, cancelAlgorithm, 0, undefined);
  return stream;
}

// The byte controller.
function newByteControllerRecord() {
  return {
    kind: 'byte', object: undefined, stream: undefined, queue: new Queue(), queueTotalSize: 0, started: false,
    closeRequested: false, pullAgain: false, pulling: false, strategyHWM: 0, pullAlgorithm: undefined,
    cancelAlgorithm: undefined, autoAllocateChunkSize: undefined, byobRequest: null, pendingPullIntos: new Queue(),
    cancelSteps(reason) {
      readableByteStreamControllerClearPendingPullIntos(this);
      resetQueue(this);
      const result = this.cancelAlgorithm(reason);
      readableByteStreamControllerClearAlgorithms(this);
      return result;
    },
    pullSteps(request) {
      const stream = this.stream;
      if (this.queueTotalSize > 0) {
        readableByteStreamControllerFillReadRequestFromQueue(this, request);
        return;
      }
      const autoAllocateChunkSize = this.autoAllocateChunkSize;
      if (autoAllocateChunkSize !== undefined) {
        let buffer;
        try {
          buffer = new ArrayBufferClass(autoAllocateChunkSize);
        } catch (error) {
          request.errorSteps(error);
          return;
        }
        this.pendingPullIntos.push({
          buffer, bufferByteLength: autoAllocateChunkSize, byteOffset: 0, byteLength: autoAllocateChunkSize,
          bytesFilled: 0, minimumFill: 1, elementSize: 1, viewConstructor: Uint8Array, readerType: 'default',
        });
      }
      readableStreamAddReadRequest(stream, request);
      readableByteStreamControllerCallPullIfNeeded(this);
    },
    releaseSteps() {
      if (this.pendingPullIntos.length > 0) {
        const first = this.pendingPullIntos.peek();
        first.readerType = 'none';
        this.pendingPullIntos = new Queue();
        this.pendingPullIntos.push(first);
      }
    },
  };
}
function readableByteStreamControllerGetBYOBRequest(controller) {
  if (controller.byobRequest === null && controller.pendingPullIntos.length > 0) {
    const first = controller.pendingPullIntos.peek();
    const view = new Uint8Array(first.buffer, first.byteOffset + first.bytesFilled, first.byteLength - first.bytesFilled);
    const request = {object: undefined, controller, view};
    makeObject(ReadableStreamBYOBRequest, request);
    controller.byobRequest = request;
  }
  return controller.byobRequest;
}
function readableByteStreamControllerGetDesiredSize(controller) {
  const state = controller.stream.state;
  if (state === 'errored') return null;
  if (state === 'closed') return 0;
  return controller.strategyHWM - controller.queueTotalSize;
}
function readableByteStreamControllerShouldCallPull(controller) {
  const stream = controller.stream;
  if (stream.state !== 'readable') return false;
  if (controller.closeRequested) return false;
  if (!controller.started) return false;
  if (readableStreamHasDefaultReader(stream) && readableStreamGetNumReadRequests(stream) > 0) return true;
  if (readableStreamHasBYOBReader(stream) && readableStreamGetNumReadIntoRequests(stream) > 0) return true;
  return readableByteStreamControllerGetDesiredSize(controller) > 0;
}
function readableByteStreamControllerCallPullIfNeeded(controller) {
  if (!readableByteStreamControllerShouldCallPull(controller)) return;
  if (controller.pulling) { controller.pullAgain = true; return; }
  controller.pulling = true;
  uponPromise(controller.pullAlgorithm(), () => {
    controller.pulling = false;
    if (controller.pullAgain) { controller.pullAgain = false; readableByteStreamControllerCallPullIfNeeded(controller); }
  }, (error) => readableByteStreamControllerError(controller, error));
}
function readableByteStreamControllerClearAlgorithms(controller) {
  controller.pullAlgorithm = undefined;
  controller.cancelAlgorithm = undefined;
}
function readableByteStreamControllerInvalidateBYOBRequest(controller) {
  if (controller.byobRequest === null) return;
  controller.byobRequest.controller = undefined;
  controller.byobRequest.view = null;
  controller.byobRequest = null;
}
function readableByteStreamControllerClearPendingPullIntos(controller) {
  readableByteStreamControllerInvalidateBYOBRequest(controller);
  controller.pendingPullIntos = new Queue();
}
function readableByteStreamControllerClose(controller) {
  const stream = controller.stream;
  if (controller.closeRequested || stream.state !== 'readable') return;
  if (controller.queueTotalSize > 0) { controller.closeRequested = true; return; }
  if (controller.pendingPullIntos.length > 0) {
    const first = controller.pendingPullIntos.peek();
    if (first.bytesFilled % first.elementSize !== 0) {
      const error = typeError('The stream closed with a partial element in its BYOB request.');
      readableByteStreamControllerError(controller, error);
      throw error;
    }
  }
  readableByteStreamControllerClearAlgorithms(controller);
  readableStreamClose(stream);
}
function readableByteStreamControllerCommitPullIntoDescriptor(stream, descriptor) {
  let done = false;
  if (stream.state === 'closed') done = true;
  const filledView = readableByteStreamControllerConvertPullIntoDescriptor(descriptor);
  if (descriptor.readerType === 'default') readableStreamFulfillReadRequest(stream, filledView, done);
  else readableStreamFulfillReadIntoRequest(stream, filledView, done);
}
function readableByteStreamControllerConvertPullIntoDescriptor(descriptor) {
  const buffer = transferBuffer(descriptor.buffer);
  return new descriptor.viewConstructor(buffer, descriptor.byteOffset, descriptor.bytesFilled / descriptor.elementSize);
}
function readableByteStreamControllerEnqueue(controller, chunk) {
  const stream = controller.stream;
  if (controller.closeRequested || stream.state !== 'readable') return;
  const buffer = chunk.buffer;
  const byteOffset = chunk.byteOffset;
  const byteLength = chunk.byteLength;
  if (isDetached(buffer)) throw typeError('The chunk\'s buffer is detached.');
  const transferredBuffer = transferBuffer(buffer);
  if (controller.pendingPullIntos.length > 0) {
    const first = controller.pendingPullIntos.peek();
    if (isDetached(first.buffer)) throw typeError('The BYOB request\'s buffer is detached.');
    readableByteStreamControllerInvalidateBYOBRequest(controller);
    first.buffer = transferBuffer(first.buffer);
    if (first.readerType === 'none') readableByteStreamControllerEnqueueDetachedPullIntoToQueue(controller, first);
  }
  if (readableStreamHasDefaultReader(stream)) {
    readableByteStreamControllerProcessReadRequestsUsingQueue(controller);
    if (readableStreamGetNumReadRequests(stream) === 0) {
      readableByteStreamControllerEnqueueChunkToQueue(controller, transferredBuffer, byteOffset, byteLength);
    } else {
      if (controller.pendingPullIntos.length > 0) readableByteStreamControllerShiftPendingPullInto(controller);
      readableStreamFulfillReadRequest(stream, new Uint8Array(transferredBuffer, byteOffset, byteLength), false);
    }
  } else if (readableStreamHasBYOBReader(stream)) {
    readableByteStreamControllerEnqueueChunkToQueue(controller, transferredBuffer, byteOffset, byteLength);
    readableByteStreamControllerProcessPullIntoDescriptorsUsingQueue(controller);
  } else {
    readableByteStreamControllerEnqueueChunkToQueue(controller, transferredBuffer, byteOffset, byteLength);
  }
  readableByteStreamControllerCallPullIfNeeded(controller);
}
function readableByteStreamControllerEnqueueChunkToQueue(controller, buffer, byteOffset, byteLength) {
  controller.queue.push({buffer, byteOffset, byteLength});
  controller.queueTotalSize += byteLength;
}
function readableByteStreamControllerEnqueueClonedChunkToQueue(controller, buffer, byteOffset, byteLength) {
  let cloned;
  try {
    cloned = buffer.slice(byteOffset, byteOffset + byteLength);
  } catch (error) {
    readableByteStreamControllerError(controller, error);
    throw error;
  }
  readableByteStreamControllerEnqueueChunkToQueue(controller, cloned, 0, byteLength);
}
function readableByteStreamControllerEnqueueDetachedPullIntoToQueue(controller, descriptor) {
  if (descriptor.bytesFilled > 0)
    readableByteStreamControllerEnqueueClonedChunkToQueue(controller, descriptor.buffer, descriptor.byteOffset, descriptor.bytesFilled);
  readableByteStreamControllerShiftPendingPullInto(controller);
}
function readableByteStreamControllerError(controller, error) {
  const stream = controller.stream;
  if (stream.state !== 'readable') return;
  readableByteStreamControllerClearPendingPullIntos(controller);
  resetQueue(controller);
  readableByteStreamControllerClearAlgorithms(controller);
  readableStreamError(stream, error);
}
function readableByteStreamControllerFillHeadPullIntoDescriptor(controller, size, descriptor) {
  descriptor.bytesFilled += size;
}
function readableByteStreamControllerFillPullIntoDescriptorFromQueue(controller, descriptor) {
  const maxBytesToCopy = Math.min(controller.queueTotalSize, descriptor.byteLength - descriptor.bytesFilled);
  const maxBytesFilled = descriptor.bytesFilled + maxBytesToCopy;
  let totalBytesToCopyRemaining = maxBytesToCopy;
  let ready = false;
  const remainderBytes = maxBytesFilled % descriptor.elementSize;
  const maxAlignedBytes = maxBytesFilled - remainderBytes;
  if (maxAlignedBytes >= descriptor.minimumFill) {
    totalBytesToCopyRemaining = maxAlignedBytes - descriptor.bytesFilled;
    ready = true;
  }
  const queue = controller.queue;
  while (totalBytesToCopyRemaining > 0) {
    const head = queue.peek();
    const bytesToCopy = Math.min(totalBytesToCopyRemaining, head.byteLength);
    const destStart = descriptor.byteOffset + descriptor.bytesFilled;
    copyBytes(descriptor.buffer, destStart, head.buffer, head.byteOffset, bytesToCopy);
    if (head.byteLength === bytesToCopy) {
      queue.shift();
    } else {
      head.byteOffset += bytesToCopy;
      head.byteLength -= bytesToCopy;
    }
    controller.queueTotalSize -= bytesToCopy;
    readableByteStreamControllerFillHeadPullIntoDescriptor(controller, bytesToCopy, descriptor);
    totalBytesToCopyRemaining -= bytesToCopy;
  }
  return ready;
}
function readableByteStreamControllerFillReadRequestFromQueue(controller, request) {
  const entry = controller.queue.shift();
  controller.queueTotalSize -= entry.byteLength;
  readableByteStreamControllerHandleQueueDrain(controller);
  request.chunkSteps(new Uint8Array(entry.buffer, entry.byteOffset, entry.byteLength));
}
function readableByteStreamControllerHandleQueueDrain(controller) {
  if (controller.queueTotalSize === 0 && controller.closeRequested) {
    readableByteStreamControllerClearAlgorithms(controller);
    readableStreamClose(controller.stream);
  } else {
    readableByteStreamControllerCallPullIfNeeded(controller);
  }
}
function readableByteStreamControllerProcessPullIntoDescriptorsUsingQueue(controller) {
  while (controller.pendingPullIntos.length > 0) {
    if (controller.queueTotalSize === 0) return;
    const descriptor = controller.pendingPullIntos.peek();
    if (readableByteStreamControllerFillPullIntoDescriptorFromQueue(controller, descriptor)) {
      readableByteStreamControllerShiftPendingPullInto(controller);
      readableByteStreamControllerCommitPullIntoDescriptor(controller.stream, descriptor);
    }
  }
}
function readableByteStreamControllerProcessReadRequestsUsingQueue(controller) {
  const reader = controller.stream.reader;
  while (reader.readRequests.length > 0) {
    if (controller.queueTotalSize === 0) return;
    const request = reader.readRequests.shift();
    readableByteStreamControllerFillReadRequestFromQueue(controller, request);
  }
}
const ELEMENT_SIZES = new Map([
  [Int8Array, 1], [Uint8Array, 1], [Uint8ClampedArray, 1], [Int16Array, 2], [Uint16Array, 2], [Int32Array, 4],
  [Uint32Array, 4], [Float32Array, 4], [Float64Array, 8], [BigInt64Array, 8], [BigUint64Array, 8],
]);
function viewShape(view) {
  if (view instanceof DataView) return {elementSize: 1, viewConstructor: DataView};
  for (const [constructor, elementSize] of ELEMENT_SIZES)
    if (view instanceof constructor) return {elementSize, viewConstructor: constructor};
  return {elementSize: 1, viewConstructor: Uint8Array};
}
function readableByteStreamControllerPullInto(controller, view, min, request) {
  const stream = controller.stream;
  const {elementSize, viewConstructor} = viewShape(view);
  const minimumFill = min * elementSize;
  const byteOffset = view.byteOffset;
  const byteLength = view.byteLength;
  let buffer;
  try {
    buffer = transferBuffer(view.buffer);
  } catch (error) {
    request.errorSteps(error);
    return;
  }
  const descriptor = {
    buffer, bufferByteLength: byteLengthOf.call(buffer), byteOffset, byteLength, bytesFilled: 0, minimumFill,
    elementSize, viewConstructor, readerType: 'byob',
  };
  if (controller.pendingPullIntos.length > 0) {
    controller.pendingPullIntos.push(descriptor);
    readableStreamAddReadIntoRequest(stream, request);
    return;
  }
  if (stream.state === 'closed') {
    const emptyView = new viewConstructor(descriptor.buffer, descriptor.byteOffset, 0);
    request.closeSteps(emptyView);
    return;
  }
  if (controller.queueTotalSize > 0) {
    if (readableByteStreamControllerFillPullIntoDescriptorFromQueue(controller, descriptor)) {
      const filledView = readableByteStreamControllerConvertPullIntoDescriptor(descriptor);
      readableByteStreamControllerHandleQueueDrain(controller);
      request.chunkSteps(filledView);
      return;
    }
    if (controller.closeRequested) {
      const error = typeError('The stream closed with a partial element in its BYOB request.');
      readableByteStreamControllerError(controller, error);
      request.errorSteps(error);
      return;
    }
  }
  controller.pendingPullIntos.push(descriptor);
  readableStreamAddReadIntoRequest(stream, request);
  readableByteStreamControllerCallPullIfNeeded(controller);
}
function readableByteStreamControllerRespond(controller, bytesWritten) {
  const first = controller.pendingPullIntos.peek();
  const state = controller.stream.state;
  if (state === 'closed') {
    if (bytesWritten !== 0) throw typeError('bytesWritten must be 0 once the stream is closed.');
  } else {
    if (bytesWritten === 0) throw typeError('bytesWritten must be more than 0 while the stream is readable.');
    if (first.bytesFilled + bytesWritten > first.byteLength) throw new RangeError('bytesWritten is past the end of the view.');
  }
  first.buffer = transferBuffer(first.buffer);
  readableByteStreamControllerRespondInternal(controller, bytesWritten);
}
function readableByteStreamControllerRespondInClosedState(controller, first) {
  if (first.readerType === 'none') readableByteStreamControllerShiftPendingPullInto(controller);
  const stream = controller.stream;
  if (readableStreamHasBYOBReader(stream)) {
    while (readableStreamGetNumReadIntoRequests(stream) > 0) {
      const descriptor = readableByteStreamControllerShiftPendingPullInto(controller);
      readableByteStreamControllerCommitPullIntoDescriptor(stream, descriptor);
    }
  }
}
function readableByteStreamControllerRespondInReadableState(controller, bytesWritten, descriptor) {
  readableByteStreamControllerFillHeadPullIntoDescriptor(controller, bytesWritten, descriptor);
  if (descriptor.readerType === 'none') {
    readableByteStreamControllerEnqueueDetachedPullIntoToQueue(controller, descriptor);
    readableByteStreamControllerProcessPullIntoDescriptorsUsingQueue(controller);
    return;
  }
  if (descriptor.bytesFilled < descriptor.minimumFill) return;
  readableByteStreamControllerShiftPendingPullInto(controller);
  const remainderSize = descriptor.bytesFilled % descriptor.elementSize;
  if (remainderSize > 0) {
    const end = descriptor.byteOffset + descriptor.bytesFilled;
    readableByteStreamControllerEnqueueClonedChunkToQueue(controller, descriptor.buffer, end - remainderSize, remainderSize);
  }
  descriptor.bytesFilled -= remainderSize;
  readableByteStreamControllerCommitPullIntoDescriptor(controller.stream, descriptor);
  readableByteStreamControllerProcessPullIntoDescriptorsUsingQueue(controller);
}
function readableByteStreamControllerRespondInternal(controller, bytesWritten) {
  const first = controller.pendingPullIntos.peek();
  readableByteStreamControllerInvalidateBYOBRequest(controller);
  if (controller.stream.state === 'closed') readableByteStreamControllerRespondInClosedState(controller, first);
  else readableByteStreamControllerRespondInReadableState(controller, bytesWritten, first);
  readableByteStreamControllerCallPullIfNeeded(controller);
}
function readableByteStreamControllerRespondWithNewView(controller, view) {
  const first = controller.pendingPullIntos.peek();
  const state = controller.stream.state;
  if (state === 'closed') {
    if (view.byteLength !== 0) throw typeError('The view must be empty once the stream is closed.');
  } else if (view.byteLength === 0) {
    throw typeError('The view must not be empty while the stream is readable.');
  }
  if (first.byteOffset + first.bytesFilled !== view.byteOffset) throw new RangeError('The view does not start where the request\'s view does.');
  if (first.bufferByteLength !== byteLengthOf.call(view.buffer)) throw new RangeError('The view\'s buffer is not as long as the request\'s.');
  if (first.bytesFilled + view.byteLength > first.byteLength) throw new RangeError('The view is longer than the request\'s.');
  const viewByteLength = view.byteLength;
  first.buffer = transferBuffer(view.buffer);
  readableByteStreamControllerRespondInternal(controller, viewByteLength);
}
function readableByteStreamControllerShiftPendingPullInto(controller) {
  return controller.pendingPullIntos.shift();
}
function setUpReadableByteStreamController(stream, controller, startAlgorithm, pullAlgorithm, cancelAlgorithm, highWaterMark, autoAllocateChunkSize) {
  controller.stream = stream;
  controller.pullAgain = false;
  controller.pulling = false;
  controller.byobRequest = null;
  resetQueue(controller);
  controller.closeRequested = false;
  controller.started = false;
  controller.strategyHWM = highWaterMark;
  controller.pullAlgorithm = pullAlgorithm;
  controller.cancelAlgorithm = cancelAlgorithm;
  controller.autoAllocateChunkSize = autoAllocateChunkSize;
  controller.pendingPullIntos = new Queue();
  stream.controller = controller;
  makeObject(ReadableByteStreamController, controller);
  const startResult = startAlgorithm();
  uponPromise(resolvedWith(startResult), () => {
    controller.started = true;
    readableByteStreamControllerCallPullIfNeeded(controller);
  }, (error) => readableByteStreamControllerError(controller, error));
}
function setUpReadableByteStreamControllerFromUnderlyingSource(stream, source, dictionary, highWaterMark) {
  const controller = newByteControllerRecord();
  const autoAllocateChunkSize = dictionary.autoAllocateChunkSize;
  if (autoAllocateChunkSize === 0) throw typeError('autoAllocateChunkSize must be more than 0.');
  setUpReadableByteStreamController(stream, controller, ...underlyingSourceAlgorithms(source, dictionary, controller), highWaterMark, autoAllocateChunkSize);
}

// tee().
// The branches' cancel algorithms: `cancelBranch(branch, reason)` marks the branch cancelled and
// answers both reasons once both are, when the source is cancelled with them.
function teeCancelAlgorithms(stream, cancelPromise, cancelBranch) {
  const cancel = (branch) => (reason) => {
    const reasons = cancelBranch(branch, reason);
    if (reasons !== undefined) cancelPromise.resolve(readableStreamCancel(stream, reasons));
    return cancelPromise.promise;
  };
  return [cancel(1), cancel(2)];
}
function readableStreamTee(stream, cloneForBranch2) {
  if (stream.controller.kind === 'byte') return readableByteStreamTee(stream);
  return readableStreamDefaultTee(stream, cloneForBranch2);
}
function readableStreamDefaultTee(stream, cloneForBranch2) {
  const reader = newDefaultReaderRecord(stream);
  let reading = false, readAgain = false, canceled1 = false, canceled2 = false;
  let reason1, reason2, branch1, branch2;
  const cancelPromise = new Deferred();
  const pullAlgorithm = () => {
    if (reading) { readAgain = true; return resolvedWith(undefined); }
    reading = true;
    readableStreamDefaultReaderRead(reader, {
      chunkSteps: (chunk) => {
        queueTask(() => {
          readAgain = false;
          const chunk1 = chunk;
          let chunk2 = chunk;
          if (!canceled2 && cloneForBranch2) {
            try {
              chunk2 = structuredCloneOf(chunk2);
            } catch (error) {
              readableStreamDefaultControllerError(branch1.controller, error);
              readableStreamDefaultControllerError(branch2.controller, error);
              cancelPromise.resolve(readableStreamCancel(stream, error));
              return;
            }
          }
          if (!canceled1) readableStreamDefaultControllerEnqueue(branch1.controller, chunk1);
          if (!canceled2) readableStreamDefaultControllerEnqueue(branch2.controller, chunk2);
          reading = false;
          if (readAgain) pullAlgorithm();
        });
      },
      closeSteps: () => {
        reading = false;
        if (!canceled1) readableStreamDefaultControllerClose(branch1.controller);
        if (!canceled2) readableStreamDefaultControllerClose(branch2.controller);
        if (!canceled1 || !canceled2) cancelPromise.resolve(undefined);
      },
      errorSteps: () => { reading = false; },
    });
    return resolvedWith(undefined);
  };
  const [cancel1Algorithm, cancel2Algorithm] = teeCancelAlgorithms(stream, cancelPromise, (branch, reason) => {
    if (branch === 1) { canceled1 = true; reason1 = reason; return canceled2 ? [reason1, reason2] : undefined; }
    canceled2 = true;
    reason2 = reason;
    return canceled1 ? [reason1, reason2] : undefined;
  });
  const startAlgorithm = () => {};
  branch1 = createReadableStream(startAlgorithm, pullAlgorithm, cancel1Algorithm);
  branch2 = createReadableStream(startAlgorithm, pullAlgorithm, cancel2Algorithm);
  uponRejection(reader.closed.promise, (error) => {
    readableStreamDefaultControllerError(branch1.controller, error);
    readableStreamDefaultControllerError(branch2.controller, error);
    if (!canceled1 || !canceled2) cancelPromise.resolve(undefined);
  });
  return [branch1, branch2];
}
function readableByteStreamTee(stream) {
  let reader = newDefaultReaderRecord(stream);
  let reading = false, readAgainForBranch1 = false, readAgainForBranch2 = false, canceled1 = false, canceled2 = false;
  let reason1, reason2, branch1, branch2;
  const cancelPromise = new Deferred();
  const forwardReaderError = (thisReader) => {
    uponRejection(thisReader.closed.promise, (error) => {
      if (thisReader !== reader) return;
      readableByteStreamControllerError(branch1.controller, error);
      readableByteStreamControllerError(branch2.controller, error);
      if (!canceled1 || !canceled2) cancelPromise.resolve(undefined);
    });
  };
  const pullWithDefaultReader = () => {
    if (reader.kind === 'byob') {
      readableStreamBYOBReaderRelease(reader);
      reader = newDefaultReaderRecord(stream);
      forwardReaderError(reader);
    }
    readableStreamDefaultReaderRead(reader, {
      chunkSteps: (chunk) => {
        queueTask(() => {
          readAgainForBranch1 = false;
          readAgainForBranch2 = false;
          const chunk1 = chunk;
          let chunk2 = chunk;
          if (!canceled1 && !canceled2) {
            try {
              chunk2 = cloneAsUint8Array(chunk);
            } catch (error) {
              readableByteStreamControllerError(branch1.controller, error);
              readableByteStreamControllerError(branch2.controller, error);
              cancelPromise.resolve(readableStreamCancel(stream, error));
              return;
            }
          }
          if (!canceled1) readableByteStreamControllerEnqueue(branch1.controller, chunk1);
          if (!canceled2) readableByteStreamControllerEnqueue(branch2.controller, chunk2);
          reading = false;
          if (readAgainForBranch1) pull1Algorithm();
          else if (readAgainForBranch2) pull2Algorithm();
        });
      },
      closeSteps: () => {
        reading = false;
        if (!canceled1) readableByteStreamControllerClose(branch1.controller);
        if (!canceled2) readableByteStreamControllerClose(branch2.controller);
        if (branch1.controller.pendingPullIntos.length > 0) readableByteStreamControllerRespond(branch1.controller, 0);
        if (branch2.controller.pendingPullIntos.length > 0) readableByteStreamControllerRespond(branch2.controller, 0);
        if (!canceled1 || !canceled2) cancelPromise.resolve(undefined);
      },
      errorSteps: () => { reading = false; },
    });
  };
  const pullWithBYOBReader = (view, forBranch2) => {
    if (reader.kind === 'default') {
      readableStreamDefaultReaderRelease(reader);
      reader = newBYOBReaderRecord(stream);
      forwardReaderError(reader);
    }
    const byobBranch = forBranch2 ? branch2 : branch1;
    const otherBranch = forBranch2 ? branch1 : branch2;
    readableStreamBYOBReaderRead(reader, view, 1, {
      chunkSteps: (chunk) => {
        queueTask(() => {
          readAgainForBranch1 = false;
          readAgainForBranch2 = false;
          const byobCanceled = forBranch2 ? canceled2 : canceled1;
          const otherCanceled = forBranch2 ? canceled1 : canceled2;
          if (!otherCanceled) {
            let clonedChunk;
            try {
              clonedChunk = cloneAsUint8Array(chunk);
            } catch (error) {
              readableByteStreamControllerError(byobBranch.controller, error);
              readableByteStreamControllerError(otherBranch.controller, error);
              cancelPromise.resolve(readableStreamCancel(stream, error));
              return;
            }
            if (!byobCanceled) readableByteStreamControllerRespondWithNewView(byobBranch.controller, chunk);
            readableByteStreamControllerEnqueue(otherBranch.controller, clonedChunk);
          } else if (!byobCanceled) {
            readableByteStreamControllerRespondWithNewView(byobBranch.controller, chunk);
          }
          reading = false;
          if (readAgainForBranch1) pull1Algorithm();
          else if (readAgainForBranch2) pull2Algorithm();
        });
      },
      closeSteps: (chunk) => {
        reading = false;
        const byobCanceled = forBranch2 ? canceled2 : canceled1;
        const otherCanceled = forBranch2 ? canceled1 : canceled2;
        if (!byobCanceled) readableByteStreamControllerClose(byobBranch.controller);
        if (!otherCanceled) readableByteStreamControllerClose(otherBranch.controller);
        if (chunk !== undefined) {
          if (!byobCanceled) readableByteStreamControllerRespondWithNewView(byobBranch.controller, chunk);
          if (!otherCanceled && otherBranch.controller.pendingPullIntos.length > 0) readableByteStreamControllerRespond(otherBranch.controller, 0);
        }
        if (!byobCanceled || !otherCanceled) cancelPromise.resolve(undefined);
      },
      errorSteps: () => { reading = false; },
    });
  };
  const pullAlgorithmFor = (forBranch2) => () => {
    if (reading) {
      if (forBranch2) readAgainForBranch2 = true;
      else readAgainForBranch1 = true;
      return resolvedWith(undefined);
    }
    reading = true;
    const byobRequest = readableByteStreamControllerGetBYOBRequest((forBranch2 ? branch2 : branch1).controller);
    if (byobRequest === null) pullWithDefaultReader();
    else pullWithBYOBReader(byobRequest.view, forBranch2);
    return resolvedWith(undefined);
  };
  const pull1Algorithm = pullAlgorithmFor(false);
  const pull2Algorithm = pullAlgorithmFor(true);
  const [cancel1Algorithm, cancel2Algorithm] = teeCancelAlgorithms(stream, cancelPromise, (branch, reason) => {
    if (branch === 1) { canceled1 = true; reason1 = reason; return canceled2 ? [reason1, reason2] : undefined; }
    canceled2 = true;
    reason2 = reason;
    return canceled1 ? [reason1, reason2] : undefined;
  });
  const startAlgorithm = () => undefined;
  branch1 = createReadableByteStream(startAlgorithm, pull1Algorithm, cancel1Algorithm);
  branch2 = createReadableByteStream(startAlgorithm, pull2Algorithm, cancel2Algorithm);
  forwardReaderError(reader);
  return [branch1, branch2];
}

// pipeTo().
function readableStreamPipeTo(source, dest, preventClose, preventAbort, preventCancel, signal) {
  const reader = newDefaultReaderRecord(source);
  const writer = newWriterRecord(dest);
  source.disturbed = true;
  let shuttingDown = false;
  let currentWrite = resolvedWith(undefined);
  const done = new Deferred();
  let abortAlgorithm;
  if (signal !== undefined) {
    abortAlgorithm = () => {
      const error = signal.reason;
      const actions = [];
      if (!preventAbort) actions.push(() => (dest.state === 'writable' ? writableStreamAbort(dest, error) : resolvedWith(undefined)));
      if (!preventCancel) actions.push(() => (source.state === 'readable' ? readableStreamCancel(source, error) : resolvedWith(undefined)));
      shutdownWithAnAction(() => PromiseClass.all(actions.map((action) => action())), true, error);
    };
    if (signal.aborted) {
      abortAlgorithm();
      return done.promise;
    }
    signal.addEventListener('abort', abortAlgorithm);
  }

  const pipeStep = () => {
    if (shuttingDown) return resolvedWith(true);
    return then(writer.ready.promise, () => newPromise((resolveRead, rejectRead) => {
      readableStreamDefaultReaderRead(reader, {
        chunkSteps: (chunk) => {
          currentWrite = then(writableStreamDefaultWriterWrite(writer, chunk), undefined, () => {});
          resolveRead(false);
        },
        closeSteps: () => resolveRead(true),
        errorSteps: rejectRead,
      });
    }));
  };
  const pipeLoop = () => newPromise((resolveLoop, rejectLoop) => {
    const next = (finished) => {
      if (finished) resolveLoop();
      else then(pipeStep(), next, rejectLoop);
    };
    next(false);
  });
  const waitForWritesToFinish = () => {
    const oldCurrentWrite = currentWrite;
    return then(currentWrite, () => (oldCurrentWrite !== currentWrite ? waitForWritesToFinish() : undefined));
  };
  const isOrBecomesErrored = (stream, promise, action) => {
    if (stream.state === 'errored') action(stream.storedError);
    else uponRejection(promise, action);
  };
  const isOrBecomesClosed = (stream, promise, action) => {
    if (stream.state === 'closed') action();
    else uponFulfillment(promise, action);
  };
  const finalize = (isError, error) => {
    writableStreamDefaultWriterRelease(writer);
    readableStreamDefaultReaderRelease(reader);
    if (signal !== undefined) signal.removeEventListener('abort', abortAlgorithm);
    if (isError) done.reject(error);
    else done.resolve(undefined);
  };
  const shutdownWithAnAction = (action, originalIsError, originalError) => {
    if (shuttingDown) return;
    shuttingDown = true;
    const doTheRest = () => {
      uponPromise(action(), () => finalize(originalIsError, originalError), (newError) => finalize(true, newError));
    };
    if (dest.state === 'writable' && !writableStreamCloseQueuedOrInFlight(dest)) uponFulfillment(waitForWritesToFinish(), doTheRest);
    else doTheRest();
  };
  const shutdown = (isError, error) => {
    if (shuttingDown) return;
    shuttingDown = true;
    if (dest.state === 'writable' && !writableStreamCloseQueuedOrInFlight(dest))
      uponFulfillment(waitForWritesToFinish(), () => finalize(isError, error));
    else finalize(isError, error);
  };

  // Errors go forward and backward, closing forward; a destination already closing cancels the
  // source.
  isOrBecomesErrored(source, reader.closed.promise, (storedError) => {
    if (!preventAbort) shutdownWithAnAction(() => writableStreamAbort(dest, storedError), true, storedError);
    else shutdown(true, storedError);
  });
  isOrBecomesErrored(dest, writer.closed.promise, (storedError) => {
    if (!preventCancel) shutdownWithAnAction(() => readableStreamCancel(source, storedError), true, storedError);
    else shutdown(true, storedError);
  });
  isOrBecomesClosed(source, reader.closed.promise, () => {
    if (!preventClose) shutdownWithAnAction(() => writableStreamDefaultWriterCloseWithErrorPropagation(writer));
    else shutdown();
  });
  if (writableStreamCloseQueuedOrInFlight(dest) || dest.state === 'closed') {
    const destClosed = typeError('The destination stream closed before the pipe could write to it.');
    if (!preventCancel) shutdownWithAnAction(() => readableStreamCancel(source, destClosed), true, destClosed);
    else shutdown(true, destClosed);
  }
  setHandled(pipeLoop());
  return done.promise;
}

// The async iterator of values() and for await.
function readableStreamAsyncIteratorNext(iterator) {
  const reader = iterator.reader;
  const deferred = new Deferred();
  readableStreamDefaultReaderRead(reader, {
    chunkSteps: (chunk) => deferred.resolve({value: chunk, done: false}),
    closeSteps: () => { readableStreamDefaultReaderRelease(reader); deferred.resolve({value: undefined, done: true}); },
    errorSteps: (error) => { readableStreamDefaultReaderRelease(reader); deferred.reject(error); },
  });
  return deferred.promise;
}
function readableStreamAsyncIteratorReturn(iterator, value) {
  const reader = iterator.reader;
  if (reader.stream === undefined) return resolvedWith(undefined);
  if (!iterator.preventCancel) {
    const result = readableStreamReaderGenericCancel(reader, value);
    readableStreamDefaultReaderRelease(reader);
    return result;
  }
  readableStreamDefaultReaderRelease(reader);
  return resolvedWith(undefined);
}
const iterators = new WeakMap();
const ReadableStreamAsyncIteratorPrototype = Object.create(AsyncIteratorPrototype);
Object.defineProperties(ReadableStreamAsyncIteratorPrototype, {
  next: {
    value: function next() {
      const iterator = iterators.get(this);
      if (!iterator) return rejectedWith(typeError('next() called on an object that is not a ReadableStream async iterator.'));
      const nextSteps = () => {
        if (iterator.finished) return resolvedWith({value: undefined, done: true});
        return then(readableStreamAsyncIteratorNext(iterator), (result) => {
          iterator.ongoing = undefined;
          if (result.done) iterator.finished = true;
          return result;
        }, (reason) => {
          iterator.ongoing = undefined;
          iterator.finished = true;
          throw reason;
        });
      };
      iterator.ongoing = iterator.ongoing ? then(iterator.ongoing, nextSteps, nextSteps) : nextSteps();
      return iterator.ongoing;
    },
    writable: true, enumerable: true, configurable: true,
  },
  return: {
    value: function return_(value) {
      const iterator = iterators.get(this);
      if (!iterator) return rejectedWith(typeError('return() called on an object that is not a ReadableStream async iterator.'));
      const returnSteps = () => {
        if (iterator.finished) return resolvedWith({value, done: true});
        iterator.finished = true;
        return readableStreamAsyncIteratorReturn(iterator, value);
      };
      iterator.ongoing = iterator.ongoing ? then(iterator.ongoing, returnSteps, returnSteps) : returnSteps();
      return then(iterator.ongoing, () => ({value, done: true}));
    },
    writable: true, enumerable: true, configurable: true,
  },
  [Symbol.toStringTag]: {value: 'ReadableStream AsyncIterator', configurable: true},
});
Object.defineProperty(ReadableStreamAsyncIteratorPrototype.return, 'name', {value: 'return'});

// ReadableStream.from(): a stream over an iterable or async iterable.
function readableStreamFromIterable(asyncIterable) {
  let iteratorRecord;
  const asyncMethod = asyncIterable[Symbol.asyncIterator];
  if (asyncMethod !== undefined && asyncMethod !== null) {
    if (typeof asyncMethod !== 'function') throw typeError('Symbol.asyncIterator is not a function.');
    iteratorRecord = ReflectApply(asyncMethod, asyncIterable, []);
  } else {
    const syncMethod = asyncIterable[Symbol.iterator];
    if (typeof syncMethod !== 'function') throw typeError('The value is neither iterable nor async iterable.');
    const syncIterator = ReflectApply(syncMethod, asyncIterable, []);
    if (!isObject(syncIterator)) throw typeError('The iterator is not an object.');
    const syncNext = syncIterator.next;
    iteratorRecord = {
      next() {
        const result = ReflectApply(syncNext, syncIterator, []);
        if (!isObject(result)) throw typeError('The iterator result is not an object.');
        return then(resolvedWith(result.value), (value) => ({value, done: !!result.done}));
      },
      return(reason) {
        const returnMethod = syncIterator.return;
        if (returnMethod === undefined || returnMethod === null) return {value: reason, done: true};
        return ReflectApply(returnMethod, syncIterator, [reason]);
      },
    };
  }
  if (!isObject(iteratorRecord)) throw typeError('The iterator is not an object.');
  const iterator = iteratorRecord;
  const nextMethod = iterator.next;
  let stream;
  const pullAlgorithm = () => {
    let nextResult;
    try { nextResult = ReflectApply(nextMethod, iterator, []); } catch (error) { return rejectedWith(error); }
    return then(resolvedWith(nextResult), (result) => {
      if (!isObject(result)) throw typeError('The iterator result is not an object.');
      if (result.done) readableStreamDefaultControllerClose(stream.controller);
      else readableStreamDefaultControllerEnqueue(stream.controller, result.value);
    });
  };
  const cancelAlgorithm = (reason) => {
    let returnMethod;
    try { returnMethod = iterator.return; } catch (error) { return rejectedWith(error); }
    if (returnMethod === undefined || returnMethod === null) return resolvedWith(undefined);
    let returnResult;
    try { returnResult = ReflectApply(returnMethod, iterator, [reason]); } catch (error) { return rejectedWith(error); }
    return then(resolvedWith(returnResult), (result) => {
      if (!isObject(result)) throw typeError('The iterator\'s return() result is not an object.');
    });
  };
  stream = createReadableStream(() => undefined, pullAlgorithm, cancelAlgorithm, 0);
  return stream;
}

class ReadableStream {
  #record;
  static {
    recordOf = (object, cls) => {
      if (cls === ReadableStream) return isObject(object) && #record in object ? object.#record : undefined;
      return undefined;
    };
    makeReadableStream = (record) => {
      const object = new ReadableStream(INTERNAL);
      object.#record = record;
      record.object = object;
      return object;
    };
  }
  constructor(underlyingSource = undefined, strategy = undefined) {
    if (underlyingSource === INTERNAL && new.target === ReadableStream) return;
    const what = `Failed to construct 'ReadableStream'`;
    if (underlyingSource !== undefined && underlyingSource !== null && !isObject(underlyingSource))
      throw typeError(`${what}: The provided value is not of type 'object'.`);
    const queuingStrategy = readStrategy(strategy, what);
    const source = underlyingSource === undefined ? null : underlyingSource;
    const sourceDictionary = dictionaryOf(source, what);
    const dictionary = {};
    const autoAllocateChunkSize = sourceDictionary.autoAllocateChunkSize;
    if (autoAllocateChunkSize !== undefined) dictionary.autoAllocateChunkSize = idl.enforceRange(autoAllocateChunkSize, `${what}: autoAllocateChunkSize`);
    dictionary.cancel = callbackMember(sourceDictionary, 'cancel', what);
    dictionary.pull = callbackMember(sourceDictionary, 'pull', what);
    dictionary.start = callbackMember(sourceDictionary, 'start', what);
    const type = sourceDictionary.type;
    if (type !== undefined) {
      dictionary.type = idl.domString(type);
      if (dictionary.type !== 'bytes') throw typeError(`${what}: The provided value '${dictionary.type}' is not a valid enum value of type ReadableStreamType.`);
    }
    const record = newReadableRecord();
    this.#record = record;
    record.object = this;
    if (dictionary.type === 'bytes') {
      if (queuingStrategy.size !== undefined) throw new RangeError(`${what}: A readable byte stream's strategy may have no size.`);
      const highWaterMark = extractHighWaterMark(queuingStrategy, 0);
      setUpReadableByteStreamControllerFromUnderlyingSource(record, source, dictionary, highWaterMark);
    } else {
      const sizeAlgorithm = extractSizeAlgorithm(queuingStrategy);
      const highWaterMark = extractHighWaterMark(queuingStrategy, 1);
      setUpReadableStreamDefaultControllerFromUnderlyingSource(record, source, dictionary, highWaterMark, sizeAlgorithm);
    }
  }
  static from(asyncIterable) {
    idl.requireArguments(arguments.length, 1, 'from', 'ReadableStream');
    return readableStreamFromIterable(asyncIterable).object;
  }
  get locked() { return isReadableStreamLocked(ReadableStream.#of(this)); }
  cancel(reason = undefined) {
    let stream;
    try { stream = ReadableStream.#of(this); } catch (error) { return rejectedWith(error); }
    if (isReadableStreamLocked(stream)) return rejectedWith(typeError('Cannot cancel a stream that is locked to a reader.'));
    return readableStreamCancel(stream, reason);
  }
  getReader(options = undefined) {
    const stream = ReadableStream.#of(this);
    const dictionary = dictionaryOf(options, `Failed to execute 'getReader' on 'ReadableStream': The provided value`);
    const mode = dictionary.mode === undefined ? undefined : idl.domString(dictionary.mode);
    if (mode !== undefined && mode !== 'byob')
      throw typeError(`Failed to execute 'getReader' on 'ReadableStream': The provided value '${mode}' is not a valid enum value of type ReadableStreamReaderMode.`);
    if (mode === undefined) return makeObject(ReadableStreamDefaultReader, newDefaultReaderRecord(stream));
    return makeObject(ReadableStreamBYOBReader, newBYOBReaderRecord(stream));
  }
  pipeThrough(transform, options = undefined) {
    const stream = ReadableStream.#of(this);
    idl.requireArguments(arguments.length, 1, 'pipeThrough', 'ReadableStream');
    const pair = dictionaryOf(transform, `Failed to execute 'pipeThrough' on 'ReadableStream': The provided value`);
    const readable = pair.readable;
    const readableRecord = recordOf(readable, ReadableStream);
    if (readableRecord === undefined) throw typeError(`Failed to execute 'pipeThrough' on 'ReadableStream': Failed to read the 'readable' property: it is not a ReadableStream.`);
    const writable = pair.writable;
    const writableRecord = writableRecordOf(writable);
    if (writableRecord === undefined) throw typeError(`Failed to execute 'pipeThrough' on 'ReadableStream': Failed to read the 'writable' property: it is not a WritableStream.`);
    const {preventClose, preventAbort, preventCancel, signal} = pipeOptions(options, 'pipeThrough');
    if (isReadableStreamLocked(stream)) throw typeError(`Failed to execute 'pipeThrough' on 'ReadableStream': The stream is locked.`);
    if (isWritableStreamLocked(writableRecord)) throw typeError(`Failed to execute 'pipeThrough' on 'ReadableStream': The destination stream is locked.`);
    const promise = readableStreamPipeTo(stream, writableRecord, preventClose, preventAbort, preventCancel, signal);
    setHandled(promise);
    return readable;
  }
  pipeTo(destination, options = undefined) {
    let stream, options_;
    try {
      stream = ReadableStream.#of(this);
      idl.requireArguments(arguments.length, 1, 'pipeTo', 'ReadableStream');
    } catch (error) {
      return rejectedWith(error);
    }
    const destinationRecord = writableRecordOf(destination);
    if (destinationRecord === undefined)
      return rejectedWith(typeError(`Failed to execute 'pipeTo' on 'ReadableStream': parameter 1 is not of type 'WritableStream'.`));
    try { options_ = pipeOptions(options, 'pipeTo'); } catch (error) { return rejectedWith(error); }
    const {preventClose, preventAbort, preventCancel, signal} = options_;
    if (isReadableStreamLocked(stream)) return rejectedWith(typeError(`Failed to execute 'pipeTo' on 'ReadableStream': The stream is locked.`));
    if (isWritableStreamLocked(destinationRecord)) return rejectedWith(typeError(`Failed to execute 'pipeTo' on 'ReadableStream': The destination stream is locked.`));
    return readableStreamPipeTo(stream, destinationRecord, preventClose, preventAbort, preventCancel, signal);
  }
  tee() {
    const stream = ReadableStream.#of(this);
    return readableStreamTee(stream, false).map((branch) => branch.object);
  }
  values(options = undefined) {
    const stream = ReadableStream.#of(this);
    const dictionary = dictionaryOf(options, `Failed to execute 'values' on 'ReadableStream': The provided value`);
    const preventCancel = !!dictionary.preventCancel;
    const reader = newDefaultReaderRecord(stream);
    const iterator = Object.create(ReadableStreamAsyncIteratorPrototype);
    iterators.set(iterator, {reader, preventCancel, ongoing: undefined, finished: false});
    return iterator;
  }
  static #of(object) {
    if (!isObject(object) || !(#record in object) || object.#record === undefined) throw typeError('Illegal invocation');
    return object.#record;
  }
}
function pipeOptions(options, operation) {
  const dictionary = dictionaryOf(options, `Failed to execute '${operation}' on 'ReadableStream': The provided value`);
  const preventAbort = !!dictionary.preventAbort;
  const preventCancel = !!dictionary.preventCancel;
  const preventClose = !!dictionary.preventClose;
  const signal = dictionary.signal;
  if (signal !== undefined && !(signal instanceof AbortSignalClass))
    throw typeError(`Failed to execute '${operation}' on 'ReadableStream': Failed to read the 'signal' property: it is not an AbortSignal.`);
  return {preventAbort, preventCancel, preventClose, signal};
}
Object.defineProperty(ReadableStream.prototype, Symbol.asyncIterator, {
  value: ReadableStream.prototype.values, writable: true, configurable: true,
});

// The objects the records stand behind: readers, controllers and the BYOB request. Each keeps its
// record in a private field; `makeObject` gives a record its object.
const recordKeys = new WeakMap();
function recordBehind(object, cls) {
  const record = isObject(object) ? recordKeys.get(object) : undefined;
  if (record === undefined || record.objectClass !== cls) return undefined;
  return record.record;
}
function thisRecord(object, cls) {
  const record = recordBehind(object, cls);
  if (record === undefined) throw typeError('Illegal invocation');
  return record;
}
makeObject = (cls, record) => {
  const object = new cls(INTERNAL);
  recordKeys.set(object, {objectClass: cls, record});
  record.object = object;
  return object;
};

class ReadableStreamDefaultReader {
  constructor(stream) {
    if (stream === INTERNAL) return;
    idl.requireArguments(arguments.length, 1, 'ReadableStreamDefaultReader');
    const streamRecord = recordOf(stream, ReadableStream);
    if (streamRecord === undefined) throw typeError(`Failed to construct 'ReadableStreamDefaultReader': parameter 1 is not of type 'ReadableStream'.`);
    const record = newDefaultReaderRecord(streamRecord);
    recordKeys.set(this, {objectClass: ReadableStreamDefaultReader, record});
    record.object = this;
  }
  read() {
    const reader = recordBehind(this, ReadableStreamDefaultReader);
    if (reader === undefined) return rejectedWith(typeError('Illegal invocation'));
    if (reader.stream === undefined) return rejectedWith(typeError('The reader has no stream.'));
    const request = promiseReadRequest();
    readableStreamDefaultReaderRead(reader, request);
    return request.promise;
  }
  releaseLock() {
    const reader = thisRecord(this, ReadableStreamDefaultReader);
    if (reader.stream === undefined) return;
    readableStreamDefaultReaderRelease(reader);
  }
}

class ReadableStreamBYOBReader {
  constructor(stream) {
    if (stream === INTERNAL) return;
    idl.requireArguments(arguments.length, 1, 'ReadableStreamBYOBReader');
    const streamRecord = recordOf(stream, ReadableStream);
    if (streamRecord === undefined) throw typeError(`Failed to construct 'ReadableStreamBYOBReader': parameter 1 is not of type 'ReadableStream'.`);
    const record = newBYOBReaderRecord(streamRecord);
    recordKeys.set(this, {objectClass: ReadableStreamBYOBReader, record});
    record.object = this;
  }
  read(view, options = undefined) {
    const reader = recordBehind(this, ReadableStreamBYOBReader);
    if (reader === undefined) return rejectedWith(typeError('Illegal invocation'));
    if (!ArrayBuffer.isView(view)) return rejectedWith(typeError(`Failed to execute 'read' on 'ReadableStreamBYOBReader': parameter 1 is not of type 'ArrayBufferView'.`));
    let min;
    try {
      const dictionary = dictionaryOf(options, `Failed to execute 'read' on 'ReadableStreamBYOBReader': The provided value`);
      min = dictionary.min === undefined ? 1 : idl.enforceRange(dictionary.min, `Failed to execute 'read' on 'ReadableStreamBYOBReader': min`);
    } catch (error) {
      return rejectedWith(error);
    }
    if (view.byteLength === 0) return rejectedWith(typeError('The view is empty.'));
    if (byteLengthOf.call(view.buffer) === 0) {
      if (isDetached(view.buffer)) return rejectedWith(typeError('The view\'s buffer is detached.'));
      return rejectedWith(typeError('The view\'s buffer is empty.'));
    }
    if (min === 0) return rejectedWith(typeError('min must be more than 0.'));
    if (view instanceof DataView) {
      if (min > view.byteLength) return rejectedWith(new RangeError('min is more than the view holds.'));
    } else if (min > view.length) {
      return rejectedWith(new RangeError('min is more than the view holds.'));
    }
    if (reader.stream === undefined) return rejectedWith(typeError('The reader has no stream.'));
    const request = promiseReadRequest();
    readableStreamBYOBReaderRead(reader, view, min, request);
    return request.promise;
  }
  releaseLock() {
    const reader = thisRecord(this, ReadableStreamBYOBReader);
    if (reader.stream === undefined) return;
    readableStreamBYOBReaderRelease(reader);
  }
}

// The members both readers have (the standard's generic reader).
function defineGenericReaderMembers(cls) {
  Object.defineProperties(cls.prototype, {
    closed: {
      get() {
        const reader = recordBehind(this, cls);
        if (reader === undefined) return rejectedWith(typeError('Illegal invocation'));
        return reader.closed.promise;
      },
      configurable: true,
    },
    cancel: {
      value: function cancel(reason = undefined) {
        const reader = recordBehind(this, cls);
        if (reader === undefined) return rejectedWith(typeError('Illegal invocation'));
        if (reader.stream === undefined) return rejectedWith(typeError('The reader has no stream.'));
        return readableStreamReaderGenericCancel(reader, reason);
      },
      writable: true, configurable: true,
    },
  });
}
defineGenericReaderMembers(ReadableStreamDefaultReader);
defineGenericReaderMembers(ReadableStreamBYOBReader);

class ReadableStreamDefaultController {
  constructor(key = undefined) { if (key !== INTERNAL) throw idl.illegalConstructor(); }
  get desiredSize() { return readableStreamDefaultControllerGetDesiredSize(thisRecord(this, ReadableStreamDefaultController)); }
  close() {
    const controller = thisRecord(this, ReadableStreamDefaultController);
    if (!readableStreamDefaultControllerCanCloseOrEnqueue(controller)) throw typeError('The stream is not in a state that permits close.');
    readableStreamDefaultControllerClose(controller);
  }
  enqueue(chunk = undefined) {
    const controller = thisRecord(this, ReadableStreamDefaultController);
    if (!readableStreamDefaultControllerCanCloseOrEnqueue(controller)) throw typeError('The stream is not in a state that permits enqueue.');
    readableStreamDefaultControllerEnqueue(controller, chunk);
  }
  error(e = undefined) { readableStreamDefaultControllerError(thisRecord(this, ReadableStreamDefaultController), e); }
}

class ReadableByteStreamController {
  constructor(key = undefined) { if (key !== INTERNAL) throw idl.illegalConstructor(); }
  get byobRequest() {
    const request = readableByteStreamControllerGetBYOBRequest(thisRecord(this, ReadableByteStreamController));
    return request === null ? null : request.object;
  }
  get desiredSize() { return readableByteStreamControllerGetDesiredSize(thisRecord(this, ReadableByteStreamController)); }
  close() {
    const controller = thisRecord(this, ReadableByteStreamController);
    if (controller.closeRequested) throw typeError('The stream is already closing.');
    if (controller.stream.state !== 'readable') throw typeError('The stream is not readable.');
    readableByteStreamControllerClose(controller);
  }
  enqueue(chunk) {
    const controller = thisRecord(this, ReadableByteStreamController);
    idl.requireArguments(arguments.length, 1, 'enqueue', 'ReadableByteStreamController');
    if (!ArrayBuffer.isView(chunk)) throw typeError(`Failed to execute 'enqueue' on 'ReadableByteStreamController': parameter 1 is not of type 'ArrayBufferView'.`);
    if (chunk.byteLength === 0) throw typeError('The chunk is empty.');
    if (byteLengthOf.call(chunk.buffer) === 0) throw typeError('The chunk\'s buffer is empty or detached.');
    if (controller.closeRequested) throw typeError('The stream is already closing.');
    if (controller.stream.state !== 'readable') throw typeError('The stream is not readable.');
    readableByteStreamControllerEnqueue(controller, chunk);
  }
  error(e = undefined) { readableByteStreamControllerError(thisRecord(this, ReadableByteStreamController), e); }
}

class ReadableStreamBYOBRequest {
  constructor(key = undefined) { if (key !== INTERNAL) throw idl.illegalConstructor(); }
  get view() { return thisRecord(this, ReadableStreamBYOBRequest).view; }
  respond(bytesWritten) {
    const request = thisRecord(this, ReadableStreamBYOBRequest);
    idl.requireArguments(arguments.length, 1, 'respond', 'ReadableStreamBYOBRequest');
    bytesWritten = idl.enforceRange(bytesWritten, `Failed to execute 'respond' on 'ReadableStreamBYOBRequest': bytesWritten`);
    if (request.controller === undefined) throw typeError('The request was already answered.');
    if (isDetached(request.view.buffer)) throw typeError('The request\'s buffer is detached.');
    readableByteStreamControllerRespond(request.controller, bytesWritten);
  }
  respondWithNewView(view) {
    const request = thisRecord(this, ReadableStreamBYOBRequest);
    idl.requireArguments(arguments.length, 1, 'respondWithNewView', 'ReadableStreamBYOBRequest');
    if (!ArrayBuffer.isView(view)) throw typeError(`Failed to execute 'respondWithNewView' on 'ReadableStreamBYOBRequest': parameter 1 is not of type 'ArrayBufferView'.`);
    if (request.controller === undefined) throw typeError('The request was already answered.');
    if (isDetached(view.buffer)) throw typeError('The view\'s buffer is detached.');
    readableByteStreamControllerRespondWithNewView(request.controller, view);
  }
}

// ---- Writable streams -------------------------------------------------------------------------

function newWritableRecord() {
  return {
    object: undefined, state: 'writable', storedError: undefined, writer: undefined, controller: undefined,
    inFlightWriteRequest: undefined, closeRequest: undefined, inFlightCloseRequest: undefined,
    pendingAbortRequest: undefined, writeRequests: new Queue(), backpressure: false,
  };
}
function isWritableStreamLocked(stream) { return stream.writer !== undefined; }
function writableStreamAbort(stream, reason) {
  if (stream.state === 'closed' || stream.state === 'errored') return resolvedWith(undefined);
  stream.controller.abortController.abort(reason);
  const state = stream.state;
  if (state === 'closed' || state === 'errored') return resolvedWith(undefined);
  if (stream.pendingAbortRequest !== undefined) return stream.pendingAbortRequest.deferred.promise;
  let wasAlreadyErroring = false;
  if (state === 'erroring') {
    wasAlreadyErroring = true;
    reason = undefined;
  }
  const deferred = new Deferred();
  stream.pendingAbortRequest = {deferred, reason, wasAlreadyErroring};
  if (!wasAlreadyErroring) writableStreamStartErroring(stream, reason);
  return deferred.promise;
}
function writableStreamClose(stream) {
  const state = stream.state;
  if (state === 'closed' || state === 'errored') return rejectedWith(typeError('The stream is closed or errored.'));
  const deferred = new Deferred();
  stream.closeRequest = deferred;
  const writer = stream.writer;
  if (writer !== undefined && stream.backpressure && state === 'writable') writer.ready.resolve(undefined);
  writableStreamDefaultControllerClose(stream.controller);
  return deferred.promise;
}
function writableStreamAddWriteRequest(stream) {
  const deferred = new Deferred();
  stream.writeRequests.push(deferred);
  return deferred.promise;
}
function writableStreamDealWithRejection(stream, error) {
  if (stream.state === 'writable') { writableStreamStartErroring(stream, error); return; }
  writableStreamFinishErroring(stream);
}
function writableStreamFinishErroring(stream) {
  stream.state = 'errored';
  stream.controller.errorSteps();
  const storedError = stream.storedError;
  const requests = stream.writeRequests;
  stream.writeRequests = new Queue();
  while (requests.length > 0) requests.shift().reject(storedError);
  if (stream.pendingAbortRequest === undefined) {
    writableStreamRejectCloseAndClosedPromiseIfNeeded(stream);
    return;
  }
  const abortRequest = stream.pendingAbortRequest;
  stream.pendingAbortRequest = undefined;
  if (abortRequest.wasAlreadyErroring) {
    abortRequest.deferred.reject(storedError);
    writableStreamRejectCloseAndClosedPromiseIfNeeded(stream);
    return;
  }
  const promise = stream.controller.abortSteps(abortRequest.reason);
  uponPromise(promise, () => {
    abortRequest.deferred.resolve(undefined);
    writableStreamRejectCloseAndClosedPromiseIfNeeded(stream);
  }, (reason) => {
    abortRequest.deferred.reject(reason);
    writableStreamRejectCloseAndClosedPromiseIfNeeded(stream);
  });
}
function writableStreamFinishInFlightClose(stream) {
  stream.inFlightCloseRequest.resolve(undefined);
  stream.inFlightCloseRequest = undefined;
  if (stream.state === 'erroring') {
    stream.storedError = undefined;
    if (stream.pendingAbortRequest !== undefined) {
      stream.pendingAbortRequest.deferred.resolve(undefined);
      stream.pendingAbortRequest = undefined;
    }
  }
  stream.state = 'closed';
  const writer = stream.writer;
  if (writer !== undefined) writer.closed.resolve(undefined);
}
function writableStreamFinishInFlightCloseWithError(stream, error) {
  stream.inFlightCloseRequest.reject(error);
  stream.inFlightCloseRequest = undefined;
  if (stream.pendingAbortRequest !== undefined) {
    stream.pendingAbortRequest.deferred.reject(error);
    stream.pendingAbortRequest = undefined;
  }
  writableStreamDealWithRejection(stream, error);
}
function writableStreamFinishInFlightWrite(stream) {
  stream.inFlightWriteRequest.resolve(undefined);
  stream.inFlightWriteRequest = undefined;
}
function writableStreamFinishInFlightWriteWithError(stream, error) {
  stream.inFlightWriteRequest.reject(error);
  stream.inFlightWriteRequest = undefined;
  writableStreamDealWithRejection(stream, error);
}
function writableStreamCloseQueuedOrInFlight(stream) {
  return stream.closeRequest !== undefined || stream.inFlightCloseRequest !== undefined;
}
function writableStreamHasOperationMarkedInFlight(stream) {
  return stream.inFlightWriteRequest !== undefined || stream.inFlightCloseRequest !== undefined;
}
function writableStreamMarkCloseRequestInFlight(stream) {
  stream.inFlightCloseRequest = stream.closeRequest;
  stream.closeRequest = undefined;
}
function writableStreamMarkFirstWriteRequestInFlight(stream) {
  stream.inFlightWriteRequest = stream.writeRequests.shift();
}
function writableStreamRejectCloseAndClosedPromiseIfNeeded(stream) {
  if (stream.closeRequest !== undefined) {
    stream.closeRequest.reject(stream.storedError);
    stream.closeRequest = undefined;
  }
  const writer = stream.writer;
  if (writer !== undefined) {
    writer.closed.reject(stream.storedError);
    setHandled(writer.closed.promise);
  }
}
function writableStreamStartErroring(stream, reason) {
  const controller = stream.controller;
  stream.state = 'erroring';
  stream.storedError = reason;
  const writer = stream.writer;
  if (writer !== undefined) writableStreamDefaultWriterEnsureReadyPromiseRejected(writer, reason);
  if (!writableStreamHasOperationMarkedInFlight(stream) && controller.started) writableStreamFinishErroring(stream);
}
function writableStreamUpdateBackpressure(stream, backpressure) {
  const writer = stream.writer;
  if (writer !== undefined && backpressure !== stream.backpressure) {
    if (backpressure) writer.ready = new Deferred();
    else writer.ready.resolve(undefined);
  }
  stream.backpressure = backpressure;
}

// The writer.
function newWriterRecord(stream) {
  if (isWritableStreamLocked(stream)) throw typeError('The stream is locked to a writer.');
  const writer = {object: undefined, stream, ready: undefined, closed: undefined};
  stream.writer = writer;
  const state = stream.state;
  if (state === 'writable') {
    writer.ready = !writableStreamCloseQueuedOrInFlight(stream) && stream.backpressure ? new Deferred() : Deferred.resolved(undefined);
    writer.closed = new Deferred();
  } else if (state === 'erroring') {
    writer.ready = Deferred.rejected(stream.storedError);
    writer.closed = new Deferred();
  } else if (state === 'closed') {
    writer.ready = Deferred.resolved(undefined);
    writer.closed = Deferred.resolved(undefined);
  } else {
    writer.ready = Deferred.rejected(stream.storedError);
    writer.closed = Deferred.rejected(stream.storedError);
  }
  return writer;
}
function writableStreamDefaultWriterAbort(writer, reason) { return writableStreamAbort(writer.stream, reason); }
function writableStreamDefaultWriterClose(writer) { return writableStreamClose(writer.stream); }
function writableStreamDefaultWriterCloseWithErrorPropagation(writer) {
  const stream = writer.stream;
  const state = stream.state;
  if (writableStreamCloseQueuedOrInFlight(stream) || state === 'closed') return resolvedWith(undefined);
  if (state === 'errored') return rejectedWith(stream.storedError);
  return writableStreamDefaultWriterClose(writer);
}
function writableStreamDefaultWriterEnsureClosedPromiseRejected(writer, error) {
  if (writer.closed.state === 'pending') writer.closed.reject(error);
  else writer.closed = Deferred.rejected(error);
  setHandled(writer.closed.promise);
}
function writableStreamDefaultWriterEnsureReadyPromiseRejected(writer, error) {
  if (writer.ready.state === 'pending') writer.ready.reject(error);
  else writer.ready = Deferred.rejected(error);
  setHandled(writer.ready.promise);
}
function writableStreamDefaultWriterGetDesiredSize(writer) {
  const stream = writer.stream;
  const state = stream.state;
  if (state === 'errored' || state === 'erroring') return null;
  if (state === 'closed') return 0;
  return writableStreamDefaultControllerGetDesiredSize(stream.controller);
}
function writableStreamDefaultWriterRelease(writer) {
  const stream = writer.stream;
  const releasedError = typeError('The writer was released.');
  writableStreamDefaultWriterEnsureReadyPromiseRejected(writer, releasedError);
  writableStreamDefaultWriterEnsureClosedPromiseRejected(writer, releasedError);
  stream.writer = undefined;
  writer.stream = undefined;
}
function writableStreamDefaultWriterWrite(writer, chunk) {
  const stream = writer.stream;
  const controller = stream.controller;
  const chunkSize = writableStreamDefaultControllerGetChunkSize(controller, chunk);
  if (stream !== writer.stream) return rejectedWith(typeError('The writer was released.'));
  const state = stream.state;
  if (state === 'errored') return rejectedWith(stream.storedError);
  if (writableStreamCloseQueuedOrInFlight(stream) || state === 'closed') return rejectedWith(typeError('The stream is closing or closed.'));
  if (state === 'erroring') return rejectedWith(stream.storedError);
  const promise = writableStreamAddWriteRequest(stream);
  writableStreamDefaultControllerWrite(controller, chunk, chunkSize);
  return promise;
}

// The writable controller.
const CLOSE_SENTINEL = Symbol('close');
function newWritableControllerRecord() {
  return {
    object: undefined, stream: undefined, queue: new Queue(), queueTotalSize: 0, abortController: undefined,
    started: false, strategySizeAlgorithm: undefined, strategyHWM: 0, writeAlgorithm: undefined,
    closeAlgorithm: undefined, abortAlgorithm: undefined,
    abortSteps(reason) {
      const result = this.abortAlgorithm(reason);
      writableStreamDefaultControllerClearAlgorithms(this);
      return result;
    },
    errorSteps() { resetQueue(this); },
  };
}
function setUpWritableStreamDefaultController(stream, controller, startAlgorithm, writeAlgorithm, closeAlgorithm, abortAlgorithm, highWaterMark, sizeAlgorithm) {
  controller.stream = stream;
  stream.controller = controller;
  resetQueue(controller);
  controller.abortController = new AbortControllerClass();
  controller.started = false;
  controller.strategySizeAlgorithm = sizeAlgorithm;
  controller.strategyHWM = highWaterMark;
  controller.writeAlgorithm = writeAlgorithm;
  controller.closeAlgorithm = closeAlgorithm;
  controller.abortAlgorithm = abortAlgorithm;
  makeObject(WritableStreamDefaultController, controller);
  const backpressure = writableStreamDefaultControllerGetBackpressure(controller);
  writableStreamUpdateBackpressure(stream, backpressure);
  const startResult = startAlgorithm();
  uponPromise(resolvedWith(startResult), () => {
    controller.started = true;
    writableStreamDefaultControllerAdvanceQueueIfNeeded(controller);
  }, (error) => {
    controller.started = true;
    writableStreamDealWithRejection(stream, error);
  });
}
function setUpWritableStreamDefaultControllerFromUnderlyingSink(stream, sink, dictionary, highWaterMark, sizeAlgorithm) {
  const controller = newWritableControllerRecord();
  const {start, write, close, abort} = dictionary;
  const startAlgorithm = start ? () => ReflectApply(start, sink, [controller.object]) : () => undefined;
  const writeAlgorithm = write ? (chunk) => promiseCall(write, sink, [chunk, controller.object]) : () => resolvedWith(undefined);
  const closeAlgorithm = close ? () => promiseCall(close, sink, []) : () => resolvedWith(undefined);
  const abortAlgorithm = abort ? (reason) => promiseCall(abort, sink, [reason]) : () => resolvedWith(undefined);
  setUpWritableStreamDefaultController(stream, controller, startAlgorithm, writeAlgorithm, closeAlgorithm, abortAlgorithm, highWaterMark, sizeAlgorithm);
}
function createWritableStream(startAlgorithm, writeAlgorithm, closeAlgorithm, abortAlgorithm, highWaterMark = 1, sizeAlgorithm = () => 1) {
  const stream = newWritableRecord();
  makeWritableStream(stream);
  setUpWritableStreamDefaultController(stream, newWritableControllerRecord(), startAlgorithm, writeAlgorithm, closeAlgorithm, abortAlgorithm, highWaterMark, sizeAlgorithm);
  return stream;
}
function writableStreamDefaultControllerAdvanceQueueIfNeeded(controller) {
  const stream = controller.stream;
  if (!controller.started) return;
  if (stream.inFlightWriteRequest !== undefined) return;
  const state = stream.state;
  if (state === 'erroring') { writableStreamFinishErroring(stream); return; }
  if (controller.queue.length === 0) return;
  const value = peekQueueValue(controller);
  if (value === CLOSE_SENTINEL) writableStreamDefaultControllerProcessClose(controller);
  else writableStreamDefaultControllerProcessWrite(controller, value);
}
function writableStreamDefaultControllerClearAlgorithms(controller) {
  controller.writeAlgorithm = undefined;
  controller.closeAlgorithm = undefined;
  controller.abortAlgorithm = undefined;
  controller.strategySizeAlgorithm = undefined;
}
function writableStreamDefaultControllerClose(controller) {
  enqueueValueWithSize(controller, CLOSE_SENTINEL, 0);
  writableStreamDefaultControllerAdvanceQueueIfNeeded(controller);
}
function writableStreamDefaultControllerError(controller, error) {
  const stream = controller.stream;
  writableStreamDefaultControllerClearAlgorithms(controller);
  writableStreamStartErroring(stream, error);
}
function writableStreamDefaultControllerErrorIfNeeded(controller, error) {
  if (controller.stream.state === 'writable') writableStreamDefaultControllerError(controller, error);
}
function writableStreamDefaultControllerGetBackpressure(controller) {
  return writableStreamDefaultControllerGetDesiredSize(controller) <= 0;
}
function writableStreamDefaultControllerGetChunkSize(controller, chunk) {
  if (controller.strategySizeAlgorithm === undefined) return 1;
  try {
    return controller.strategySizeAlgorithm(chunk);
  } catch (error) {
    writableStreamDefaultControllerErrorIfNeeded(controller, error);
    return 1;
  }
}
function writableStreamDefaultControllerGetDesiredSize(controller) {
  return controller.strategyHWM - controller.queueTotalSize;
}
function writableStreamDefaultControllerProcessClose(controller) {
  const stream = controller.stream;
  writableStreamMarkCloseRequestInFlight(stream);
  dequeueValue(controller);
  const sinkClosePromise = controller.closeAlgorithm();
  writableStreamDefaultControllerClearAlgorithms(controller);
  uponPromise(sinkClosePromise, () => writableStreamFinishInFlightClose(stream),
              (reason) => writableStreamFinishInFlightCloseWithError(stream, reason));
}
function writableStreamDefaultControllerProcessWrite(controller, chunk) {
  const stream = controller.stream;
  writableStreamMarkFirstWriteRequestInFlight(stream);
  const sinkWritePromise = controller.writeAlgorithm(chunk);
  uponPromise(sinkWritePromise, () => {
    writableStreamFinishInFlightWrite(stream);
    const state = stream.state;
    dequeueValue(controller);
    if (!writableStreamCloseQueuedOrInFlight(stream) && state === 'writable') {
      const backpressure = writableStreamDefaultControllerGetBackpressure(controller);
      writableStreamUpdateBackpressure(stream, backpressure);
    }
    writableStreamDefaultControllerAdvanceQueueIfNeeded(controller);
  }, (reason) => {
    if (stream.state === 'writable') writableStreamDefaultControllerClearAlgorithms(controller);
    writableStreamFinishInFlightWriteWithError(stream, reason);
  });
}
function writableStreamDefaultControllerWrite(controller, chunk, chunkSize) {
  try {
    enqueueValueWithSize(controller, chunk, chunkSize);
  } catch (error) {
    writableStreamDefaultControllerErrorIfNeeded(controller, error);
    return;
  }
  const stream = controller.stream;
  if (!writableStreamCloseQueuedOrInFlight(stream) && stream.state === 'writable') {
    const backpressure = writableStreamDefaultControllerGetBackpressure(controller);
    writableStreamUpdateBackpressure(stream, backpressure);
  }
  writableStreamDefaultControllerAdvanceQueueIfNeeded(controller);
}

let writableRecordOf;
class WritableStream {
  #record;
  static {
    writableRecordOf = (object) => (isObject(object) && #record in object ? object.#record : undefined);
    makeWritableStream = (record) => {
      const object = new WritableStream(INTERNAL);
      object.#record = record;
      record.object = object;
      return object;
    };
  }
  constructor(underlyingSink = undefined, strategy = undefined) {
    if (underlyingSink === INTERNAL && new.target === WritableStream) return;
    const what = `Failed to construct 'WritableStream'`;
    if (underlyingSink !== undefined && underlyingSink !== null && !isObject(underlyingSink))
      throw typeError(`${what}: The provided value is not of type 'object'.`);
    const queuingStrategy = readStrategy(strategy, what);
    const sink = underlyingSink === undefined ? null : underlyingSink;
    const sinkDictionary = dictionaryOf(sink, what);
    const dictionary = {
      abort: callbackMember(sinkDictionary, 'abort', what),
      close: callbackMember(sinkDictionary, 'close', what),
      start: callbackMember(sinkDictionary, 'start', what),
    };
    const type = sinkDictionary.type;
    dictionary.write = callbackMember(sinkDictionary, 'write', what);
    if (type !== undefined) throw new RangeError(`${what}: Invalid type is specified.`);
    const record = newWritableRecord();
    this.#record = record;
    record.object = this;
    const sizeAlgorithm = extractSizeAlgorithm(queuingStrategy);
    const highWaterMark = extractHighWaterMark(queuingStrategy, 1);
    setUpWritableStreamDefaultControllerFromUnderlyingSink(record, sink, dictionary, highWaterMark, sizeAlgorithm);
  }
  get locked() { return isWritableStreamLocked(WritableStream.#of(this)); }
  abort(reason = undefined) {
    let stream;
    try { stream = WritableStream.#of(this); } catch (error) { return rejectedWith(error); }
    if (isWritableStreamLocked(stream)) return rejectedWith(typeError('Cannot abort a stream that is locked to a writer.'));
    return writableStreamAbort(stream, reason);
  }
  close() {
    let stream;
    try { stream = WritableStream.#of(this); } catch (error) { return rejectedWith(error); }
    if (isWritableStreamLocked(stream)) return rejectedWith(typeError('Cannot close a stream that is locked to a writer.'));
    if (writableStreamCloseQueuedOrInFlight(stream)) return rejectedWith(typeError('The stream is already closing.'));
    return writableStreamClose(stream);
  }
  getWriter() { return makeObject(WritableStreamDefaultWriter, newWriterRecord(WritableStream.#of(this))); }
  static #of(object) {
    if (!isObject(object) || !(#record in object) || object.#record === undefined) throw typeError('Illegal invocation');
    return object.#record;
  }
}

class WritableStreamDefaultWriter {
  constructor(stream) {
    if (stream === INTERNAL) return;
    idl.requireArguments(arguments.length, 1, 'WritableStreamDefaultWriter');
    const streamRecord = writableRecordOf(stream);
    if (streamRecord === undefined) throw typeError(`Failed to construct 'WritableStreamDefaultWriter': parameter 1 is not of type 'WritableStream'.`);
    const record = newWriterRecord(streamRecord);
    recordKeys.set(this, {objectClass: WritableStreamDefaultWriter, record});
    record.object = this;
  }
  get closed() {
    const writer = recordBehind(this, WritableStreamDefaultWriter);
    if (writer === undefined) return rejectedWith(typeError('Illegal invocation'));
    return writer.closed.promise;
  }
  get desiredSize() {
    const writer = thisRecord(this, WritableStreamDefaultWriter);
    if (writer.stream === undefined) throw typeError('The writer has no stream.');
    return writableStreamDefaultWriterGetDesiredSize(writer);
  }
  get ready() {
    const writer = recordBehind(this, WritableStreamDefaultWriter);
    if (writer === undefined) return rejectedWith(typeError('Illegal invocation'));
    return writer.ready.promise;
  }
  abort(reason = undefined) {
    const writer = recordBehind(this, WritableStreamDefaultWriter);
    if (writer === undefined) return rejectedWith(typeError('Illegal invocation'));
    if (writer.stream === undefined) return rejectedWith(typeError('The writer has no stream.'));
    return writableStreamDefaultWriterAbort(writer, reason);
  }
  close() {
    const writer = recordBehind(this, WritableStreamDefaultWriter);
    if (writer === undefined) return rejectedWith(typeError('Illegal invocation'));
    const stream = writer.stream;
    if (stream === undefined) return rejectedWith(typeError('The writer has no stream.'));
    if (writableStreamCloseQueuedOrInFlight(stream)) return rejectedWith(typeError('The stream is already closing.'));
    return writableStreamDefaultWriterClose(writer);
  }
  releaseLock() {
    const writer = thisRecord(this, WritableStreamDefaultWriter);
    if (writer.stream === undefined) return;
    writableStreamDefaultWriterRelease(writer);
  }
  write(chunk = undefined) {
    const writer = recordBehind(this, WritableStreamDefaultWriter);
    if (writer === undefined) return rejectedWith(typeError('Illegal invocation'));
    if (writer.stream === undefined) return rejectedWith(typeError('The writer has no stream.'));
    return writableStreamDefaultWriterWrite(writer, chunk);
  }
}

class WritableStreamDefaultController {
  constructor(key = undefined) { if (key !== INTERNAL) throw idl.illegalConstructor(); }
  get signal() { return thisRecord(this, WritableStreamDefaultController).abortController.signal; }
  error(e = undefined) {
    const controller = thisRecord(this, WritableStreamDefaultController);
    if (controller.stream.state !== 'writable') return;
    writableStreamDefaultControllerError(controller, e);
  }
}

// ---- Transform streams ------------------------------------------------------------------------

function initializeTransformStream(stream, startPromise, writableHighWaterMark, writableSizeAlgorithm, readableHighWaterMark, readableSizeAlgorithm) {
  const startAlgorithm = () => startPromise;
  const writeAlgorithm = (chunk) => transformStreamDefaultSinkWriteAlgorithm(stream, chunk);
  const abortAlgorithm = (reason) => transformStreamDefaultSinkAbortAlgorithm(stream, reason);
  const closeAlgorithm = () => transformStreamDefaultSinkCloseAlgorithm(stream);
  stream.writable = createWritableStream(startAlgorithm, writeAlgorithm, closeAlgorithm, abortAlgorithm, writableHighWaterMark, writableSizeAlgorithm);
  const pullAlgorithm = () => transformStreamDefaultSourcePullAlgorithm(stream);
  const cancelAlgorithm = (reason) => transformStreamDefaultSourceCancelAlgorithm(stream, reason);
  stream.readable = createReadableStream(startAlgorithm, pullAlgorithm, cancelAlgorithm, readableHighWaterMark, readableSizeAlgorithm);
  stream.backpressure = undefined;
  stream.backpressureChangePromise = undefined;
  transformStreamSetBackpressure(stream, true);
  stream.controller = undefined;
}
function transformStreamError(stream, error) {
  readableStreamDefaultControllerError(stream.readable.controller, error);
  transformStreamErrorWritableAndUnblockWrite(stream, error);
}
function transformStreamErrorWritableAndUnblockWrite(stream, error) {
  transformStreamDefaultControllerClearAlgorithms(stream.controller);
  writableStreamDefaultControllerErrorIfNeeded(stream.writable.controller, error);
  transformStreamUnblockWrite(stream);
}
function transformStreamUnblockWrite(stream) {
  if (stream.backpressure) transformStreamSetBackpressure(stream, false);
}
function transformStreamSetBackpressure(stream, backpressure) {
  if (stream.backpressureChangePromise !== undefined) stream.backpressureChangePromise.resolve(undefined);
  stream.backpressureChangePromise = new Deferred();
  stream.backpressure = backpressure;
}
function setUpTransformStreamDefaultController(stream, controller, transformAlgorithm, flushAlgorithm, cancelAlgorithm) {
  controller.stream = stream;
  stream.controller = controller;
  controller.transformAlgorithm = transformAlgorithm;
  controller.flushAlgorithm = flushAlgorithm;
  controller.cancelAlgorithm = cancelAlgorithm;
  makeObject(TransformStreamDefaultController, controller);
}
function newTransformControllerRecord() {
  return {object: undefined, stream: undefined, transformAlgorithm: undefined, flushAlgorithm: undefined, cancelAlgorithm: undefined, finishPromise: undefined};
}
function setUpTransformStreamDefaultControllerFromTransformer(stream, transformer, dictionary) {
  const controller = newTransformControllerRecord();
  let transformAlgorithm = (chunk) => {
    try {
      transformStreamDefaultControllerEnqueue(controller, chunk);
      return resolvedWith(undefined);
    } catch (error) {
      return rejectedWith(error);
    }
  };
  let flushAlgorithm = () => resolvedWith(undefined);
  let cancelAlgorithm = () => resolvedWith(undefined);
  if (dictionary.transform) transformAlgorithm = (chunk) => promiseCall(dictionary.transform, transformer, [chunk, controller.object]);
  if (dictionary.flush) flushAlgorithm = () => promiseCall(dictionary.flush, transformer, [controller.object]);
  if (dictionary.cancel) cancelAlgorithm = (reason) => promiseCall(dictionary.cancel, transformer, [reason]);
  setUpTransformStreamDefaultController(stream, controller, transformAlgorithm, flushAlgorithm, cancelAlgorithm);
}
function transformStreamDefaultControllerClearAlgorithms(controller) {
  controller.transformAlgorithm = undefined;
  controller.flushAlgorithm = undefined;
  controller.cancelAlgorithm = undefined;
}
function transformStreamDefaultControllerEnqueue(controller, chunk) {
  const stream = controller.stream;
  const readableController = stream.readable.controller;
  if (!readableStreamDefaultControllerCanCloseOrEnqueue(readableController)) throw typeError('The readable side is not in a state that permits enqueue.');
  try {
    readableStreamDefaultControllerEnqueue(readableController, chunk);
  } catch (error) {
    transformStreamErrorWritableAndUnblockWrite(stream, error);
    throw stream.readable.storedError;
  }
  const backpressure = readableStreamDefaultControllerHasBackpressure(readableController);
  if (backpressure !== stream.backpressure) transformStreamSetBackpressure(stream, true);
}
function transformStreamDefaultControllerError(controller, error) { transformStreamError(controller.stream, error); }
function transformStreamDefaultControllerPerformTransform(controller, chunk) {
  const transformPromise = controller.transformAlgorithm(chunk);
  return then(transformPromise, undefined, (reason) => {
    transformStreamError(controller.stream, reason);
    throw reason;
  });
}
function transformStreamDefaultControllerTerminate(controller) {
  const stream = controller.stream;
  readableStreamDefaultControllerClose(stream.readable.controller);
  const error = typeError('The transform stream was terminated.');
  transformStreamErrorWritableAndUnblockWrite(stream, error);
}
function transformStreamDefaultSinkWriteAlgorithm(stream, chunk) {
  const controller = stream.controller;
  if (stream.backpressure) {
    const backpressureChangePromise = stream.backpressureChangePromise.promise;
    return then(backpressureChangePromise, () => {
      const writable = stream.writable;
      const state = writable.state;
      if (state === 'erroring') throw writable.storedError;
      return transformStreamDefaultControllerPerformTransform(controller, chunk);
    });
  }
  return transformStreamDefaultControllerPerformTransform(controller, chunk);
}
function transformStreamDefaultSinkAbortAlgorithm(stream, reason) {
  const controller = stream.controller;
  if (controller.finishPromise !== undefined) return controller.finishPromise.promise;
  const readable = stream.readable;
  controller.finishPromise = new Deferred();
  const cancelPromise = controller.cancelAlgorithm(reason);
  transformStreamDefaultControllerClearAlgorithms(controller);
  uponPromise(cancelPromise, () => {
    if (readable.state === 'errored') controller.finishPromise.reject(readable.storedError);
    else {
      readableStreamDefaultControllerError(readable.controller, reason);
      controller.finishPromise.resolve(undefined);
    }
  }, (error) => {
    readableStreamDefaultControllerError(readable.controller, error);
    controller.finishPromise.reject(error);
  });
  return controller.finishPromise.promise;
}
function transformStreamDefaultSinkCloseAlgorithm(stream) {
  const controller = stream.controller;
  if (controller.finishPromise !== undefined) return controller.finishPromise.promise;
  const readable = stream.readable;
  controller.finishPromise = new Deferred();
  const flushPromise = controller.flushAlgorithm();
  transformStreamDefaultControllerClearAlgorithms(controller);
  uponPromise(flushPromise, () => {
    if (readable.state === 'errored') controller.finishPromise.reject(readable.storedError);
    else {
      readableStreamDefaultControllerClose(readable.controller);
      controller.finishPromise.resolve(undefined);
    }
  }, (error) => {
    readableStreamDefaultControllerError(readable.controller, error);
    controller.finishPromise.reject(error);
  });
  return controller.finishPromise.promise;
}
function transformStreamDefaultSourcePullAlgorithm(stream) {
  transformStreamSetBackpressure(stream, false);
  return stream.backpressureChangePromise.promise;
}
function transformStreamDefaultSourceCancelAlgorithm(stream, reason) {
  const controller = stream.controller;
  if (controller.finishPromise !== undefined) return controller.finishPromise.promise;
  const writable = stream.writable;
  controller.finishPromise = new Deferred();
  const cancelPromise = controller.cancelAlgorithm(reason);
  transformStreamDefaultControllerClearAlgorithms(controller);
  uponPromise(cancelPromise, () => {
    if (writable.state === 'errored') controller.finishPromise.reject(writable.storedError);
    else {
      writableStreamDefaultControllerErrorIfNeeded(writable.controller, reason);
      transformStreamUnblockWrite(stream);
      controller.finishPromise.resolve(undefined);
    }
  }, (error) => {
    writableStreamDefaultControllerErrorIfNeeded(writable.controller, error);
    transformStreamUnblockWrite(stream);
    controller.finishPromise.reject(error);
  });
  return controller.finishPromise.promise;
}

class TransformStream {
  #record;
  static {
    makeTransformStream = (record) => {
      const object = new TransformStream(INTERNAL);
      object.#record = record;
      record.object = object;
      return object;
    };
  }
  constructor(transformer = undefined, writableStrategy = undefined, readableStrategy = undefined) {
    if (transformer === INTERNAL && new.target === TransformStream) return;
    const what = `Failed to construct 'TransformStream'`;
    if (transformer !== undefined && transformer !== null && !isObject(transformer))
      throw typeError(`${what}: The provided value is not of type 'object'.`);
    const writableQueuingStrategy = readStrategy(writableStrategy, what);
    const readableQueuingStrategy = readStrategy(readableStrategy, what);
    const transformerObject = transformer === undefined ? null : transformer;
    const transformerDictionary = dictionaryOf(transformerObject, what);
    const dictionary = {
      cancel: callbackMember(transformerDictionary, 'cancel', what),
      flush: callbackMember(transformerDictionary, 'flush', what),
    };
    const readableType = transformerDictionary.readableType;
    dictionary.start = callbackMember(transformerDictionary, 'start', what);
    dictionary.transform = callbackMember(transformerDictionary, 'transform', what);
    const writableType = transformerDictionary.writableType;
    if (readableType !== undefined) throw new RangeError(`${what}: Invalid readableType is specified.`);
    if (writableType !== undefined) throw new RangeError(`${what}: Invalid writableType is specified.`);
    const readableHighWaterMark = extractHighWaterMark(readableQueuingStrategy, 0);
    const readableSizeAlgorithm = extractSizeAlgorithm(readableQueuingStrategy);
    const writableHighWaterMark = extractHighWaterMark(writableQueuingStrategy, 1);
    const writableSizeAlgorithm = extractSizeAlgorithm(writableQueuingStrategy);
    const record = {object: this, readable: undefined, writable: undefined, backpressure: undefined, backpressureChangePromise: undefined, controller: undefined};
    this.#record = record;
    const startPromise = new Deferred();
    initializeTransformStream(record, startPromise.promise, writableHighWaterMark, writableSizeAlgorithm, readableHighWaterMark, readableSizeAlgorithm);
    setUpTransformStreamDefaultControllerFromTransformer(record, transformerObject, dictionary);
    if (dictionary.start) startPromise.resolve(ReflectApply(dictionary.start, transformerObject, [record.controller.object]));
    else startPromise.resolve(undefined);
  }
  get readable() { return TransformStream.#of(this).readable.object; }
  get writable() { return TransformStream.#of(this).writable.object; }
  static #of(object) {
    if (!isObject(object) || !(#record in object) || object.#record === undefined) throw typeError('Illegal invocation');
    return object.#record;
  }
}

class TransformStreamDefaultController {
  constructor(key = undefined) { if (key !== INTERNAL) throw idl.illegalConstructor(); }
  get desiredSize() {
    const controller = thisRecord(this, TransformStreamDefaultController);
    return readableStreamDefaultControllerGetDesiredSize(controller.stream.readable.controller);
  }
  enqueue(chunk = undefined) { transformStreamDefaultControllerEnqueue(thisRecord(this, TransformStreamDefaultController), chunk); }
  error(reason = undefined) { transformStreamDefaultControllerError(thisRecord(this, TransformStreamDefaultController), reason); }
  terminate() { transformStreamDefaultControllerTerminate(thisRecord(this, TransformStreamDefaultController)); }
}

// A transform stream made by the engine's own interfaces: `transform(chunk, enqueue)` and
// `flush(enqueue)` may throw, which errors the stream with what they threw.
function createTransformStream(transform, flush) {
  const record = {object: undefined, readable: undefined, writable: undefined, backpressure: undefined, backpressureChangePromise: undefined, controller: undefined};
  makeTransformStream(record);
  initializeTransformStream(record, resolvedWith(undefined), 1, () => 1, 0, () => 1);
  const controller = newTransformControllerRecord();
  const enqueue = (chunk) => transformStreamDefaultControllerEnqueue(controller, chunk);
  const transformAlgorithm = (chunk) => {
    try { transform(chunk, enqueue); return resolvedWith(undefined); } catch (error) { return rejectedWith(error); }
  };
  const flushAlgorithm = () => {
    try { flush(enqueue); return resolvedWith(undefined); } catch (error) { return rejectedWith(error); }
  };
  setUpTransformStreamDefaultController(record, controller, transformAlgorithm, flushAlgorithm, () => resolvedWith(undefined));
  return record.object;
}

// ---- Queuing strategies -----------------------------------------------------------------------

const byteLengthSize = function size(chunk) { return chunk.byteLength; };
const countSize = function size() { return 1; };
function strategyHighWaterMark(given, init, name) {
  idl.requireArguments(given, 1, name);
  const dictionary = dictionaryOf(init, `Failed to construct '${name}': The provided value`);
  if (dictionary.highWaterMark === undefined) throw typeError(`Failed to construct '${name}': Failed to read the 'highWaterMark' property from 'QueuingStrategyInit': Required member is undefined.`);
  return Number(dictionary.highWaterMark);
}
// The two strategies differ in their size function alone.
const strategyMarks = new WeakMap();
function queuingStrategy(name, size) {
  const cls = class {
    constructor(init) { strategyMarks.set(this, {cls, highWaterMark: strategyHighWaterMark(arguments.length, init, name)}); }
    get highWaterMark() { return strategyMark(this, cls).highWaterMark; }
    get size() { strategyMark(this, cls); return size; }
  };
  Object.defineProperty(cls, 'name', {value: name});
  return cls;
}
function strategyMark(object, cls) {
  const mark = strategyMarks.get(object);
  if (mark === undefined || mark.cls !== cls) throw typeError('Illegal invocation');
  return mark;
}
const ByteLengthQueuingStrategy = queuingStrategy('ByteLengthQueuingStrategy', byteLengthSize);
const CountQueuingStrategy = queuingStrategy('CountQueuingStrategy', countSize);

// ---- What the engine's other interfaces use ---------------------------------------------------

// A feed: a readable byte stream that its maker fills. `pull` (optional) is told when the reader
// wants more, `cancel` when the reader gives up. Chunks are copied as they go in; enqueue()
// answers false once the stream takes no more (closed, errored or cancelled).
function createFeed(pull = undefined, cancel = undefined) {
  const stream = newReadableRecord();
  makeReadableStream(stream);
  const controller = newByteControllerRecord();
  const pullAlgorithm = pull ? () => promiseCall(pull, undefined, []) : () => resolvedWith(undefined);
  const cancelAlgorithm = cancel ? (reason) => promiseCall(cancel, undefined, [reason]) : () => resolvedWith(undefined);
  setUpReadableByteStreamController(stream, controller, () => undefined, pullAlgorithm, cancelAlgorithm, 0, undefined);
  const open = () => !controller.closeRequested && stream.state === 'readable';
  return {
    stream: stream.object,
    enqueue(bytes) {
      if (!open()) return false;
      if (bytes.byteLength > 0) {
        const copy = new Uint8Array(bytes.byteLength);
        copy.set(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
        readableByteStreamControllerEnqueue(controller, copy);
      }
      return open();
    },
    close() {
      if (!open()) return;
      readableByteStreamControllerClose(controller);
      if (stream.state === 'closed' && controller.pendingPullIntos.length > 0) readableByteStreamControllerRespond(controller, 0);
    },
    error(reason) { readableByteStreamControllerError(controller, reason); },
    desiredSize() { return readableByteStreamControllerGetDesiredSize(controller); },
  };
}
// Reads a whole stream into one Uint8Array (every chunk must be bytes): for bodies read at once.
function readAllBytes(object) {
  const stream = recordOf(object, ReadableStream);
  if (stream === undefined) return rejectedWith(typeError('Not a ReadableStream.'));
  if (isReadableStreamLocked(stream)) return rejectedWith(typeError('The stream is locked to a reader.'));
  const reader = newDefaultReaderRecord(stream);
  const chunks = [];
  let total = 0;
  return newPromise((resolve, reject) => {
    const fail = (error) => { readableStreamDefaultReaderRelease(reader); reject(error); };
    const step = () => readableStreamDefaultReaderRead(reader, {
      chunkSteps: (chunk) => {
        if (!(chunk instanceof Uint8Array)) {
          const error = typeError('A chunk of the stream is not a Uint8Array.');
          then(readableStreamCancel(stream, error), () => fail(error), () => fail(error));
          return;
        }
        total += chunk.byteLength;
        if (total > natives.maxBytes) {
          const error = new RangeError(`The stream holds more than a page may read at once (${natives.maxBytes} bytes).`);
          then(readableStreamCancel(stream, error), () => fail(error), () => fail(error));
          return;
        }
        chunks.push(chunk);
        queueTask(step);
      },
      closeSteps: () => {
        const bytes = new Uint8Array(total);
        let offset = 0;
        for (const chunk of chunks) { bytes.set(chunk, offset); offset += chunk.byteLength; }
        readableStreamDefaultReaderRelease(reader);
        resolve(bytes);
      },
      errorSteps: fail,
    });
    step();
  });
}
idl.streams = {
  createFeed,
  createTransformStream,
  readAllBytes,
  isReadableStream: (value) => recordOf(value, ReadableStream) !== undefined,
  isDisturbed: (value) => recordOf(value, ReadableStream).disturbed,
  isLocked: (value) => isReadableStreamLocked(recordOf(value, ReadableStream)),
  cancel: (value, reason) => readableStreamCancel(recordOf(value, ReadableStream), reason),
  tee: (value) => readableStreamTee(recordOf(value, ReadableStream), true).map((branch) => branch.object),
};
natives.setFeedMaker(createFeed);

for (const [name, cls] of [
  ['ReadableStream', ReadableStream], ['ReadableStreamDefaultReader', ReadableStreamDefaultReader],
  ['ReadableStreamBYOBReader', ReadableStreamBYOBReader], ['ReadableStreamDefaultController', ReadableStreamDefaultController],
  ['ReadableByteStreamController', ReadableByteStreamController], ['ReadableStreamBYOBRequest', ReadableStreamBYOBRequest],
  ['WritableStream', WritableStream], ['WritableStreamDefaultWriter', WritableStreamDefaultWriter],
  ['WritableStreamDefaultController', WritableStreamDefaultController], ['TransformStream', TransformStream],
  ['TransformStreamDefaultController', TransformStreamDefaultController],
  ['ByteLengthQueuingStrategy', ByteLengthQueuingStrategy], ['CountQueuingStrategy', CountQueuingStrategy],
]) {
  idl.exposeInterface(name, idl.finishInterface(cls, name));
}
})
)JS";

}  // namespace renderer
