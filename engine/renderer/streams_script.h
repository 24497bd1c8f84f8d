// The Streams standard's interfaces: ReadableStream with its default and byte controllers and
// readers, tee(), pipeTo(), pipeThrough() and async iteration; WritableStream with its writer and
// controller; TransformStream; and the two queuing strategies. Their algorithms run in script, in
// the standard's order, on promises taken from the context before any page script could change
// them.
//
// The script leaves `idl.streams` for the web interfaces installed after it (the encoding and
// compression streams, Blob.stream(), fetch's bodies): readable streams made from a pull and a
// cancel function, transform streams made from a transform and a flush, readers that read a
// stream whole, and a feed (a readable stream its maker enqueues chunks into; see
// readable_stream_feed.h for the native side).
//
// Threading: the thread of the context it is installed in.
#ifndef ENGINE_RENDERER_STREAMS_SCRIPT_H_
#define ENGINE_RENDERER_STREAMS_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kStreamsScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_STREAMS_SCRIPT_H_
