/*
 * Holds the script that gives a page its blobs, files and file reader. Blob state lives in a
 * WeakMap keyed by the blob, so a method called on another object throws "Illegal invocation". The
 * constructor turns the parts into byte chunks, copying buffers and sharing the bytes of blobs,
 * and slices are views on the same memory. Reads copy before handing a buffer out, which keeps the
 * shared bytes unchanged. FileReader works in a timer task, and createObjectURL() passes the bytes
 * to the native side.
 */
#include "engine/renderer/blob_script.h"

namespace renderer {

// Slice indexes count from the end when negative: for 10 bytes, slice(-3) covers 7 to 10, and
// slice(8, 2) is empty because the end is raised to 8. A reader numbers its reads, and its task
// compares that number after loadstart and progress, since a listener may abort or start another
// read. If a load listener starts a new read, loadend of the old one is skipped. Binary strings
// are built 8192 bytes at a time because a call takes a limited number of arguments. Clones carry
// the file's name and time as a pair, or null for a plain blob.
const char kBlobScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException, Event, EventTarget} = idl;
const {TextEncoder, TextDecoder, URL} = global;
const encoder = new TextEncoder();
const setTimer = global.setTimeout;

function normalizedType(type) {
  const text = idl.domString(type);
  return /^[\x20-\x7e]*$/.test(text) ? text.toLowerCase() : '';
}
function relativeIndex(value, size, fallback) {
  if (value === undefined) return fallback;
  const index = idl.longLong(value);
  return index < 0 ? Math.max(size + index, 0) : Math.min(index, size);
}

// A blob's bytes and type, by the blob: blobs are objects of the engine (so that a structured
// clone copies them as blobs), and keep what they hold here.
const blobs = new WeakMap();
function blobState(blob) {
  const state = blobs.get(blob);
  if (state === undefined) throw new TypeError('Illegal invocation');
  return state;
}
const bytesOf = (blob) => blobState(blob).bytes;
function newBlob(prototype, bytes, type) {
  const blob = natives.newSerializableObject('Blob', prototype);
  blobs.set(blob, {bytes, type});
  return blob;
}

class Blob {
  constructor(blobParts = undefined, options = undefined) {
    let parts = [];
    if (blobParts !== undefined) {
      if (blobParts === null || typeof blobParts !== 'object' && typeof blobParts !== 'function' || typeof blobParts[Symbol.iterator] !== 'function')
        throw new TypeError(`Failed to construct '${new.target.name}': The provided value cannot be converted to a sequence.`);
      parts = [...blobParts];
    }
    options = idl.dictionary(options, `Failed to construct '${new.target.name}': The provided value`);
    const endings = options.endings === undefined ? 'transparent' : idl.domString(options.endings);
    if (endings !== 'transparent' && endings !== 'native')
      throw new TypeError(`Failed to construct '${new.target.name}': The provided value '${endings}' is not a valid enum value of type EndingType.`);
    const type = options.type === undefined ? '' : normalizedType(options.type);
    // Each part as bytes; the total is checked before the blob's own bytes are made.
    const chunks = [];
    let size = 0;
    for (const part of parts) {
      let chunk = idl.bytesOf(part);
      if (chunk) chunk = chunk.slice();
      else if (blobs.has(part)) chunk = bytesOf(part);
      else {
        let text = idl.usvString(part);
        if (endings === 'native') text = text.replace(/\r\n|\r/g, '\n');
        chunk = encoder.encode(text);
      }
      size += chunk.length;
      if (size > natives.maxBytes)
        throw new RangeError(`Failed to construct '${new.target.name}': The blob would be larger than a page may hold (${natives.maxBytes} bytes).`);
      chunks.push(chunk);
    }
    let bytes;
    if (chunks.length === 1) {
      bytes = chunks[0];
    } else {
      bytes = new Uint8Array(size);
      let offset = 0;
      for (const chunk of chunks) { bytes.set(chunk, offset); offset += chunk.length; }
    }
    return newBlob(new.target.prototype, bytes, type);
  }
  get size() { return bytesOf(this).length; }
  get type() { return blobState(this).type; }
  slice(start = undefined, end = undefined, contentType = undefined) {
    const bytes = bytesOf(this);
    const size = bytes.length;
    const from = relativeIndex(start, size, 0);
    const to = relativeIndex(end, size, size);
    return newBlob(Blob.prototype, bytes.subarray(from, Math.max(from, to)), contentType === undefined ? '' : normalizedType(contentType));
  }
  text() {
    const bytes = bytesOf(this);
    return Promise.resolve().then(() => new TextDecoder().decode(bytes));
  }
  arrayBuffer() {
    const bytes = bytesOf(this);
    return Promise.resolve().then(() => bytes.slice().buffer);
  }
  bytes() {
    const bytes = bytesOf(this);
    return Promise.resolve().then(() => bytes.slice());
  }
}

// A file's name and time, by the file (a blob of the engine, as every blob is).
const files = new WeakMap();
function fileState(file) {
  const state = files.get(file);
  if (state === undefined) throw new TypeError('Illegal invocation');
  return state;
}
class File extends Blob {
  constructor(fileBits, fileName, options = undefined) {
    idl.requireArguments(arguments.length, 2, 'File');
    super(fileBits, options);
    options = idl.dictionary(options, `Failed to construct 'File': The provided value`);
    const name = idl.usvString(fileName);
    const lastModified = options.lastModified === undefined ? Date.now() : idl.longLong(options.lastModified);
    files.set(this, {name, lastModified});
  }
  get name() { return fileState(this).name; }
  get lastModified() { return fileState(this).lastModified; }
  get webkitRelativePath() { fileState(this); return ''; }
}
// A structured clone copies a blob's bytes and type, and a file's name and time; the copy is
// made a blob (or file) of this context in place.
natives.registerSerializable('Blob', (blob) => {
  const {bytes, type} = blobState(blob);
  const file = files.get(blob);
  return [{bytes, type, file: file === undefined ? null : [file.name, file.lastModified]}, undefined];
}, (object, {bytes, type, file}) => {
  Object.setPrototypeOf(object, file === null ? Blob.prototype : File.prototype);
  blobs.set(object, {bytes, type});
  if (file !== null) files.set(object, {name: file[0], lastModified: file[1]});
});

class ProgressEvent extends Event {
  #lengthComputable;
  #loaded;
  #total;
  constructor(type, init = undefined) {
    idl.requireArguments(arguments.length, 1, 'ProgressEvent');
    init = idl.dictionary(init, `Failed to construct 'ProgressEvent': The provided value`);
    super(type, init);
    this.#lengthComputable = !!init.lengthComputable;
    this.#loaded = init.loaded === undefined ? 0 : Math.max(0, idl.longLong(init.loaded));
    this.#total = init.total === undefined ? 0 : Math.max(0, idl.longLong(init.total));
  }
  get lengthComputable() { return this.#lengthComputable; }
  get loaded() { return this.#loaded; }
  get total() { return this.#total; }
}

const EMPTY = 0, LOADING = 1, DONE = 2;
const HANDLERS = ['onloadstart', 'onprogress', 'onload', 'onabort', 'onerror', 'onloadend'];

// A read of the File API: its result comes in a later task, with loadstart, progress, load and
// loadend; abort() ends it with abort and loadend.
class FileReader extends EventTarget {
  #state = EMPTY;
  #result = null;
  #error = null;
  #handlers = {};
  // The read under way; a new number once it is aborted, so that its task does nothing.
  #read = 0;
  constructor() { super(); }
  get readyState() { return this.#state; }
  get result() { return this.#result; }
  get error() { return this.#error; }
  readAsArrayBuffer(blob) { this.#start(blob, 'readAsArrayBuffer', (bytes) => bytes.slice().buffer); }
  readAsBinaryString(blob) { this.#start(blob, 'readAsBinaryString', (bytes) => binaryString(bytes)); }
  readAsText(blob, encoding = undefined) {
    const label = encoding === undefined ? undefined : idl.domString(encoding);
    this.#start(blob, 'readAsText', (bytes, type) => decodeText(bytes, label, type));
  }
  readAsDataURL(blob) {
    this.#start(blob, 'readAsDataURL', (bytes, type) => `data:${type || 'application/octet-stream'};base64,${global.btoa(binaryString(bytes))}`);
  }
  abort() {
    if (this.#state === EMPTY || this.#state === DONE) { this.#result = null; return; }
    this.#state = DONE;
    this.#result = null;
    ++this.#read;
    this.#fire('abort');
    this.#fire('loadend');
  }
  #start(blob, operation, convert) {
    idl.requireArguments(arguments.length === 3 ? 1 : 0, 1, operation, 'FileReader');
    if (!blobs.has(blob))
      throw new TypeError(`Failed to execute '${operation}' on 'FileReader': parameter 1 is not of type 'Blob'.`);
    if (this.#state === LOADING)
      throw new DOMException(`Failed to execute '${operation}' on 'FileReader': The object is already busy reading Blobs.`, 'InvalidStateError');
    this.#state = LOADING;
    this.#result = null;
    this.#error = null;
    const read = ++this.#read;
    const bytes = bytesOf(blob);
    const type = blob.type;
    setTimer(() => {
      if (read !== this.#read) return;
      this.#fire('loadstart');
      if (read !== this.#read) return;
      this.#fire('progress', bytes.length);
      if (read !== this.#read) return;
      this.#state = DONE;
      this.#result = convert(bytes, type);
      this.#fire('load', bytes.length);
      if (this.#state === DONE) this.#fire('loadend', bytes.length);
    }, 0);
  }
  #fire(type, loaded = 0) {
    this.dispatchEvent(new ProgressEvent(type, {lengthComputable: loaded > 0, loaded, total: loaded}));
  }
}
for (const name of HANDLERS) {
  Object.defineProperty(FileReader.prototype, name, {
    get() { return handlersOf(this)[name] ?? null; },
    set(handler) { handlersOf(this)[name] = typeof handler === 'function' || (typeof handler === 'object' && handler !== null) ? handler : null; },
    enumerable: true, configurable: true,
  });
}
const readerHandlers = new WeakMap();
function handlersOf(reader) {
  if (!(reader instanceof FileReader)) throw new TypeError('Illegal invocation');
  let handlers = readerHandlers.get(reader);
  if (!handlers) readerHandlers.set(reader, handlers = {});
  return handlers;
}
idl.defineConstants(FileReader, {EMPTY, LOADING, DONE});

function binaryString(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return text;
}
// The encoding a read as text uses: the label given, else the blob type's charset, else UTF-8;
// a BOM of UTF-8 or UTF-16 wins over both.
function decodeText(bytes, label, type) {
  let encoding = 'utf-8';
  const charset = /;\s*charset=("?)([^";]+)\1/i.exec(type);
  for (const candidate of [label, charset && charset[2]]) {
    if (candidate === undefined || candidate === null) continue;
    try { encoding = new TextDecoder(candidate).encoding; break; } catch (e) {}
  }
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) encoding = 'utf-8';
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) encoding = 'utf-16be';
  else if (bytes[0] === 0xff && bytes[1] === 0xfe) encoding = 'utf-16le';
  return new TextDecoder(encoding).decode(bytes);
}

// blob: URLs name a blob for this document: "blob:<origin>/<uuid>".
Object.defineProperty(URL, 'createObjectURL', {
  value: function createObjectURL(obj) {
    idl.requireArguments(arguments.length, 1, 'createObjectURL', 'URL');
    if (!blobs.has(obj))
      throw new TypeError(`Failed to execute 'createObjectURL' on 'URL': Overload resolution failed.`);
    return natives.register(bytesOf(obj), obj.type);
  },
  writable: true, enumerable: true, configurable: true,
});
Object.defineProperty(URL, 'revokeObjectURL', {
  value: function revokeObjectURL(url) {
    idl.requireArguments(arguments.length, 1, 'revokeObjectURL', 'URL');
    natives.revoke(idl.usvString(url));
  },
  writable: true, enumerable: true, configurable: true,
});

idl.blobBytes = (value) => (blobs.has(value) ? bytesOf(value) : null);
for (const [name, cls] of [['Blob', Blob], ['File', File], ['FileReader', FileReader], ['ProgressEvent', ProgressEvent]])
  idl.exposeInterface(name, idl.finishInterface(cls, name));
})
)JS";

}  // namespace renderer
