/*
 * Lets native code fill a stream that script reads. Create() asks the context's feed maker for a
 * script object and keeps it, with its `stream` property, in persistent handles; the queue and the
 * open or closed state live on the script side. Push(), Close(), Error() and DesiredSize() each go
 * through Call(), which finds a method of that object by name and catches what it throws, so a
 * failure shows here only as an empty result.
 */
#include "engine/renderer/readable_stream_feed.h"

#include <cstring>

#include "engine/renderer/streams_natives.h"

namespace content {

namespace {

// ToLocalChecked ends the process on failure, so this is for short literal names, not for text
// from outside.
v8::Local<v8::String> Name(v8::Isolate* isolate, const char* name) {
  return v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
}

}  // namespace

// static
std::unique_ptr<ReadableStreamFeed> ReadableStreamFeed::Create(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The local handles made below end with this scope; the feed outlives it because its constructor
  // stores Globals.
  v8::EscapableHandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> maker;
  v8::Local<v8::Value> feed;
  // A context without a maker, a maker that throws and a result that is not an object all end in
  // null, and try_catch keeps the exception from the caller.
  if (!FeedMakerOf(context).ToLocal(&maker) ||
      !maker->Call(context, v8::Undefined(isolate), 0, nullptr).ToLocal(&feed) ||
      !feed->IsObject()) {
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<ReadableStreamFeed>(
      new ReadableStreamFeed(isolate, context, feed.As<v8::Object>()));
}

ReadableStreamFeed::ReadableStreamFeed(v8::Isolate* isolate,
                                       v8::Local<v8::Context> context,
                                       v8::Local<v8::Object> feed)
    : isolate_(isolate), context_(isolate, context), feed_(isolate, feed) {
  // stream_ is read once and kept, so stream() runs no script. It stays empty if the property
  // cannot be read or is not an object.
  v8::Local<v8::Value> stream;
  if (feed->Get(context, Name(isolate, "stream")).ToLocal(&stream) && stream->IsObject())
    stream_.Reset(isolate, stream.As<v8::Object>());
}

// Dropping the handles does not close the stream: a reader still waiting is told of the end only
// by Close() or Error(). The Globals are released here, which needs the isolate alive.
ReadableStreamFeed::~ReadableStreamFeed() = default;

v8::Local<v8::Object> ReadableStreamFeed::stream() const {
  // The new local handle belongs to the caller's handle scope, so one must be open.
  return stream_.Get(isolate_);
}

v8::MaybeLocal<v8::Value> ReadableStreamFeed::Call(const char* name,
                                                   v8::Local<v8::Value> argument) const {
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  // Declared before the lookup so that it covers a throwing getter as well as the call itself.
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> feed = feed_.Get(isolate_);
  v8::Local<v8::Value> method;
  if (!feed->Get(context, Name(isolate_, name)).ToLocal(&method) || !method->IsFunction())
    return {};
  // An empty handle means no argument at all, which differs from passing undefined.
  const int count = argument.IsEmpty() ? 0 : 1;
  return method.As<v8::Function>()->Call(context, feed, count, count ? &argument : nullptr);
}

bool ReadableStreamFeed::Push(std::string_view bytes) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);
  // The bytes are copied into a buffer of their own, so the caller's view need only last for this
  // call. The copy is skipped for an empty view, whose data pointers may be null.
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate_, bytes.size());
  if (!bytes.empty())
    std::memcpy(buffer->Data(), bytes.data(), bytes.size());
  v8::Local<v8::Value> open;
  // Only the value true counts as open; an exception or any other result reads as false, so the
  // caller stops pushing.
  return Call("enqueue", v8::Uint8Array::New(buffer, 0, bytes.size())).ToLocal(&open) &&
         open->IsTrue();
}

void ReadableStreamFeed::Close() {
  v8::HandleScope handle_scope(isolate_);
  // The result is dropped: a close that throws goes unreported.
  Call("close", v8::Local<v8::Value>()).IsEmpty();
}

void ReadableStreamFeed::Error(std::string_view message) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  // The TypeError below takes its prototype from the entered context, so it must be this one for
  // the page's `instanceof TypeError` to hold.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::String> text;
  // The length is passed because a string_view need not end in a zero byte. If the string cannot
  // be made, the stream is still errored, with an empty message.
  if (!v8::String::NewFromUtf8(isolate_, message.data(), v8::NewStringType::kNormal,
                               static_cast<int>(message.size()))
           .ToLocal(&text)) {
    text = v8::String::Empty(isolate_);
  }
  Call("error", v8::Exception::TypeError(text)).IsEmpty();
}

double ReadableStreamFeed::DesiredSize() const {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> size;
  // Failure and a result that is not a number both give 0, which a caller cannot tell from a full
  // queue.
  if (!Call("desiredSize", v8::Local<v8::Value>()).ToLocal(&size) || !size->IsNumber())
    return 0;
  return size.As<v8::Number>()->Value();
}

}  // namespace content
