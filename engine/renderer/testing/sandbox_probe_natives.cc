/*
 * Puts an object with two functions, "open" and "connect", on a context's global when the process
 * was started with the probe switch. Each function runs one probe in this process and hands its
 * result to the page as a string.
 */
#include "engine/renderer/testing/sandbox_probe_natives.h"

#include <string>

#include "engine/base/command_line.h"
#include "engine/sandbox/testing/sandbox_probe.h"

namespace content::testing {

namespace {

// Reads up to the first NUL, as no length is passed.
v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.c_str()).ToLocalChecked();
}

void ProbeOpen(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsString()) {
    isolate->ThrowException(
        v8::Exception::TypeError(Text(isolate, "The \"path\" argument must be of type string")));
    // The exception reaches script only once this callback returns, so nothing more may run here.
    return;
  }
  const v8::String::Utf8Value path(isolate, info[0]);
  info.GetReturnValue().Set(Text(isolate, sandbox::testing::ProbeOpen(*path)));
}

void ProbeNetworkSocket(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Text(info.GetIsolate(), sandbox::testing::ProbeNetworkSocket()));
}

}  // namespace

void InstallSandboxProbeIfAsked(v8::Local<v8::Context> context) {
  // The first test guards the second: the switch is looked up only where a command line has been
  // set up.
  if (!base::CommandLine::InitializedForCurrentProcess() ||
      !base::CommandLine::ForCurrentProcess()->HasSwitch(sandbox::testing::kSandboxProbeSwitch)) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> probe = v8::Object::New(isolate);
  probe
      ->Set(context, Text(isolate, "open"), v8::Function::New(context, &ProbeOpen).ToLocalChecked())
      .Check();
  probe
      ->Set(context, Text(isolate, "connect"),
            v8::Function::New(context, &ProbeNetworkSocket).ToLocalChecked())
      .Check();
  // Opens no handle scope of its own, so the caller needs one open.
  context->Global()
      ->Set(context, Text(isolate, sandbox::testing::kSandboxProbeGlobal), probe)
      .Check();
}

}  // namespace content::testing
