// A readable byte stream that native code fills: a response body arriving in pieces, for
// instance. The page reads it as any ReadableStream (default or BYOB readers, pipes, tee); the
// native side pushes chunks, closes it or errors it, and learns from Push() when the reader has
// cancelled.
//
// Threading: the thread of the context it was made in; the feed must not outlive the context's
// isolate.
#ifndef ENGINE_RENDERER_READABLE_STREAM_FEED_H_
#define ENGINE_RENDERER_READABLE_STREAM_FEED_H_

#include <v8.h>

#include <memory>
#include <string_view>

namespace content {

class ReadableStreamFeed {
 public:
  // A new stream in `context` (the current context); null when the context has no streams (its
  // web interfaces are not installed).
  static std::unique_ptr<ReadableStreamFeed> Create(v8::Local<v8::Context> context);

  ReadableStreamFeed(const ReadableStreamFeed&) = delete;
  ReadableStreamFeed& operator=(const ReadableStreamFeed&) = delete;
  ~ReadableStreamFeed();

  // The ReadableStream the page reads.
  v8::Local<v8::Object> stream() const;

  // Queues a copy of `bytes` (nothing for none); false once the stream takes no more: closed,
  // errored, or cancelled by its reader.
  bool Push(std::string_view bytes);
  // Ends the stream after what was pushed.
  void Close();
  // Errors the stream with a TypeError of `message`; what was queued is dropped.
  void Error(std::string_view message);
  // How many more bytes the stream's queue wants (0 or less: its reader is behind).
  double DesiredSize() const;

 private:
  ReadableStreamFeed(v8::Isolate* isolate,
                     v8::Local<v8::Context> context,
                     v8::Local<v8::Object> feed);

  // Calls the feed's method `name` with `argument` (or none), with exceptions caught.
  v8::MaybeLocal<v8::Value> Call(const char* name, v8::Local<v8::Value> argument) const;

  v8::Isolate* isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> feed_;
  v8::Global<v8::Object> stream_;
};

}  // namespace content

#endif  // ENGINE_RENDERER_READABLE_STREAM_FEED_H_
