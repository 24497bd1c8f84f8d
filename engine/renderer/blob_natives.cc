/*
 * Carries blob: URL requests from a document's script to the main process. The natives find their
 * frame through the link stored as callback data, turn script values into plain strings and call
 * the host with the frame's routing id. A link whose frame is gone makes both calls do nothing.
 */
#include "engine/renderer/blob_natives.h"

#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/uuid.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"
#include "engine/renderer/serializable_objects.h"
#include "engine/renderer/web_interfaces.h"
#include "engine/url/url.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Null once the link has lost its frame, so callers test the result before using it.
RenderFrame* FrameOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value())->frame;
}

// register(bytes, type): a blob: URL of the document's origin for the bytes.
void Register(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  RenderFrame* frame = FrameOf(info);
  std::string type;
  // Returning without a value gives the script undefined. The type is converted here too, and a
  // failed conversion ends the call.
  if (!frame || !info[0]->IsUint8Array() || !ScriptToUtf8(isolate, info[1], &type))
    return;
  v8::Local<v8::Uint8Array> view = info[0].As<v8::Uint8Array>();
  // The bytes are copied out of the view, so the string passed to the host doesn't depend on the
  // script's buffer.
  std::string bytes(view->ByteLength(), '\0');
  view->CopyContents(bytes.data(), bytes.size());
  // The main process keeps the blob for the frame's committed origin and serves it to the
  // loads of that origin.
  const std::string url =
      std::string(url::kBlobScheme) + ":" + frame->origin() + "/" + base::GenerateRandomV4Uuid();
  RenderThread::Get()->host()->RegisterBlobURL(frame->routing_id(), url, type, bytes);
  v8::Local<v8::String> script_url;
  if (Utf8ToScript(isolate, url).ToLocal(&script_url))
    info.GetReturnValue().Set(script_url);
}

// revoke(url).
void Revoke(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  std::string url;
  if (frame && ScriptToUtf8(info.GetIsolate(), info[0], &url))
    RenderThread::Get()->host()->RevokeBlobURL(frame->routing_id(), url);
}

}  // namespace

void AddBlobNatives(v8::Local<v8::Context> context,
                    v8::Local<v8::Object> natives,
                    RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::External> data = v8::External::New(isolate, link);
  // The script compares a blob's running size with this number while it gathers the parts.
  natives
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "maxBytes"),
            v8::Number::New(isolate, static_cast<double>(kMaxPageBufferBytes)))
      .Check();
  // Both functions get the link as their data, which is where FrameOf() reads it.
  SetNativeFunctions(context, natives, {{"register", Register}, {"revoke", Revoke}}, data);
  AddSerializableObjectNatives(context, natives);
}

}  // namespace content
