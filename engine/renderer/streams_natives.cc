#include "engine/renderer/streams_natives.h"

#include <memory>

#include "engine/renderer/script_natives.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

v8::Local<v8::Private> FeedMakerKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(isolate, "streams.feedMaker"));
}

void ThrowTypeError(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(
      v8::Exception::TypeError(v8::String::NewFromUtf8(isolate, message).ToLocalChecked()));
}

// isDetached(buffer): whether the ArrayBuffer has been detached (a non-buffer answers false).
void IsDetached(const Info& info) {
  info.GetReturnValue().Set(info[0]->IsArrayBuffer() &&
                            info[0].As<v8::ArrayBuffer>()->WasDetached());
}

// isDetachable(buffer): whether transfer() may take the buffer's memory (a WebAssembly memory's
// or an embedder's buffer may not be detached).
void IsDetachable(const Info& info) {
  info.GetReturnValue().Set(info[0]->IsArrayBuffer() &&
                            info[0].As<v8::ArrayBuffer>()->IsDetachable());
}

// transfer(buffer): a new ArrayBuffer over the buffer's memory; the buffer is left detached.
void Transfer(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info[0]->IsArrayBuffer())
    return ThrowTypeError(isolate, "The value is not an ArrayBuffer.");
  v8::Local<v8::ArrayBuffer> buffer = info[0].As<v8::ArrayBuffer>();
  if (buffer->WasDetached() || !buffer->IsDetachable())
    return ThrowTypeError(isolate, "The ArrayBuffer cannot be transferred.");
  std::shared_ptr<v8::BackingStore> store = buffer->GetBackingStore();
  buffer->Detach();
  info.GetReturnValue().Set(v8::ArrayBuffer::New(isolate, std::move(store)));
}

// setFeedMaker(fn): keeps the script's feed maker on the context's global, out of scripts' reach.
void SetFeedMaker(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info[0]->IsFunction())
    context->Global()->SetPrivate(context, FeedMakerKey(isolate), info[0]).Check();
}

}  // namespace

void AddStreamsNatives(v8::Local<v8::Context> context,
                       v8::Local<v8::Object> natives,
                       RenderFrame::NativeLink* /*link*/) {
  v8::Isolate* isolate = context->GetIsolate();
  natives
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "maxBytes"),
            v8::Number::New(isolate, static_cast<double>(kMaxPageBufferBytes)))
      .Check();
  SetNativeFunctions(context, natives,
                     {{"isDetached", IsDetached},
                      {"isDetachable", IsDetachable},
                      {"transfer", Transfer},
                      {"setFeedMaker", SetFeedMaker}});
}

v8::MaybeLocal<v8::Function> FeedMakerOf(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> maker;
  if (!context->Global()->GetPrivate(context, FeedMakerKey(isolate)).ToLocal(&maker) ||
      !maker->IsFunction()) {
    return {};
  }
  return maker.As<v8::Function>();
}

}  // namespace content
