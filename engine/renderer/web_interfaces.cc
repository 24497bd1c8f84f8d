#include "engine/renderer/web_interfaces.h"

#include "engine/renderer/secure_context.h"
#include "engine/renderer/web_crypto.h"

namespace content {

void InstallWebInterfaces(v8::Local<v8::Context> context, RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  const bool secure = IsSecureContext(link->frame);
  context->Global()
      ->DefineOwnProperty(context, v8::String::NewFromUtf8Literal(isolate, "isSecureContext"),
                          v8::Boolean::New(isolate, secure),
                          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum))
      .Check();
  InstallWebCrypto(context, link, secure);
}

}  // namespace content
