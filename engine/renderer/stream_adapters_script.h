// The web interfaces that are streams over something else: TextEncoderStream and
// TextDecoderStream over the encoders and decoders, CompressionStream and DecompressionStream over
// the compression natives (compression_natives.h), and Blob.prototype.stream(). Each is a
// transform stream (or, for blobs, a feed) made through the streams script's `idl.streams`.
//
// Threading: the thread of the context it is installed in.
#ifndef ENGINE_RENDERER_STREAM_ADAPTERS_SCRIPT_H_
#define ENGINE_RENDERER_STREAM_ADAPTERS_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kStreamAdaptersScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_STREAM_ADAPTERS_SCRIPT_H_
