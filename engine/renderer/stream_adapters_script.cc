/*
 * Builds web stream classes on top of the engine's transform stream and feed helpers, all in one
 * script held as text. An object keeps its transform stream in a WeakMap entry tagged with its
 * class, and the shared readable and writable getters look it up there. A chunk written to the
 * writable side is checked or converted, passed through an encoder, decoder or native codec, and
 * enqueued on the readable side; the end of writing triggers a flush that emits what the codec
 * still holds. Blob streaming uses a pull-driven feed instead. The script that fills idl.streams
 * has to run first, because its helpers are read on entry.
 */
#include "engine/renderer/stream_adapters_script.h"

namespace renderer {

const char kStreamAdaptersScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {createTransformStream, createFeed} = idl.streams;
const {TextEncoder, TextDecoder, Blob} = global;

// The readable and writable sides of the transform stream behind each object.
const pairs = new WeakMap();
function pairOf(object, cls) {
  const pair = pairs.get(object);
  if (pair === undefined || pair.cls !== cls) throw new TypeError('Illegal invocation');
  return pair;
}
function definePair(cls) {
  Object.defineProperties(cls.prototype, {
    readable: {get() { return pairOf(this, cls).stream.readable; }, enumerable: true, configurable: true},
    writable: {get() { return pairOf(this, cls).stream.writable; }, enumerable: true, configurable: true},
  });
}
function bufferSourceChunk(chunk, name) {
  const bytes = idl.bytesOf(chunk);
  if (bytes === null) throw new TypeError(`The chunk written to the ${name} is not an ArrayBuffer or ArrayBufferView.`);
  return bytes;
}

const REPLACEMENT_BYTES = [0xef, 0xbf, 0xbd];
// Text to UTF-8: a lead surrogate at the end of a chunk waits for the next chunk's first unit,
// so that a pair split between chunks is encoded as the one character it is.
class TextEncoderStream {
  constructor() {
    const encoder = new TextEncoder();
    let pendingLead = '';
    const stream = createTransformStream((chunk, enqueue) => {
      let text = pendingLead + idl.domString(chunk);
      pendingLead = '';
      const last = text.charCodeAt(text.length - 1);
      if (last >= 0xd800 && last <= 0xdbff) {
        pendingLead = text[text.length - 1];
        text = text.slice(0, -1);
      }
      if (text.length > 0) {
        const output = encoder.encode(text);
        if (output.length > 0) enqueue(output);
      }
    }, (enqueue) => {
      if (pendingLead) enqueue(new Uint8Array(REPLACEMENT_BYTES));
    });
    pairs.set(this, {cls: TextEncoderStream, stream});
  }
  get encoding() { pairOf(this, TextEncoderStream); return 'utf-8'; }
}
definePair(TextEncoderStream);

class TextDecoderStream {
  constructor(label = 'utf-8', options = undefined) {
    const decoder = new TextDecoder(label, options);
    const stream = createTransformStream((chunk, enqueue) => {
      const output = decoder.decode(bufferSourceChunk(chunk, 'TextDecoderStream'), {stream: true});
      if (output) enqueue(output);
    }, (enqueue) => {
      const output = decoder.decode();
      if (output) enqueue(output);
    });
    pairs.set(this, {cls: TextDecoderStream, stream, decoder});
  }
  get encoding() { return pairOf(this, TextDecoderStream).decoder.encoding; }
  get fatal() { return pairOf(this, TextDecoderStream).decoder.fatal; }
  get ignoreBOM() { return pairOf(this, TextDecoderStream).decoder.ignoreBOM; }
}
definePair(TextDecoderStream);

// Compression and decompression: each chunk goes through the codec at once and what it gives
// comes out as chunks; the end of the writable side ends the codec's stream.
function codecStream(cls, format, decompress) {
  const name = cls.name;
  const formatName = idl.domString(format);
  const codec = natives.newCodec(formatName, decompress);
  if (codec === undefined)
    throw new TypeError(`Failed to construct '${name}': The provided value '${formatName}' is not a valid enum value of type CompressionFormat.`);
  const run = (bytes, finish, enqueue) => {
    for (const output of natives.codecPush(codec, bytes, finish)) enqueue(output);
  };
  return createTransformStream((chunk, enqueue) => run(bufferSourceChunk(chunk, name), false, enqueue),
                               (enqueue) => run(undefined, true, enqueue));
}
class CompressionStream {
  constructor(format) {
    idl.requireArguments(arguments.length, 1, 'CompressionStream');
    pairs.set(this, {cls: CompressionStream, stream: codecStream(CompressionStream, format, false)});
  }
}
definePair(CompressionStream);
class DecompressionStream {
  constructor(format) {
    idl.requireArguments(arguments.length, 1, 'DecompressionStream');
    pairs.set(this, {cls: DecompressionStream, stream: codecStream(DecompressionStream, format, true)});
  }
}
definePair(DecompressionStream);

// A blob's bytes as a readable byte stream, a piece at each pull.
const BLOB_PIECE = 64 * 1024;
Object.defineProperty(Blob.prototype, 'stream', {
  value: function stream() {
    const bytes = idl.blobBytes(this);
    if (bytes === null) throw new TypeError('Illegal invocation');
    let offset = 0;
    let feed;
    feed = createFeed(() => {
      if (offset >= bytes.length) { feed.close(); return; }
      const end = Math.min(offset + BLOB_PIECE, bytes.length);
      feed.enqueue(bytes.subarray(offset, end));
      offset = end;
      if (offset >= bytes.length) feed.close();
    });
    return feed.stream;
  },
  writable: true, enumerable: true, configurable: true,
});

for (const [name, cls] of [['TextEncoderStream', TextEncoderStream], ['TextDecoderStream', TextDecoderStream],
                           ['CompressionStream', CompressionStream], ['DecompressionStream', DecompressionStream]])
  idl.exposeInterface(name, idl.finishInterface(cls, name));
})
)JS";

}  // namespace renderer
