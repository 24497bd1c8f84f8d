/*
 * Runs a script in a chosen world of a frame and answers with a promise. The native frame object
 * is recovered from its script wrapper, checked for being alive, and then does the run itself. The
 * function reaches scripts through the initialiser, which the installer links only under the
 * switch.
 */
#include "src/api/testing/world_scripts.h"

#include <v8.h>

#include <string>

#include "engine/base/command_line.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/frame_object.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

v8::Local<v8::Promise> ExecuteInWorld(v8::Isolate* isolate,
                                      v8::Local<v8::Value> frame,
                                      int32_t world_id,
                                      const std::string& script) {
  auto* object = static_cast<FrameObject*>(
      WrappedNativeObject::FromWrapper(isolate, frame, &FrameObject::kWrapperInfo));
  // Null covers a value that yields no FrameObject; disposed covers a wrapper whose native object
  // is no longer usable. Either one gives a rejected promise instead of a throw, so the caller
  // gets a promise on both paths.
  if (!object || object->disposed()) {
    ScriptPromise promise(isolate);
    v8::Local<v8::Promise> handle = promise.GetHandle();
    promise.RejectWithMessage(kNoLiveFrameError);
    return handle;
  }
  return object->RunScriptInWorld(isolate, script, world_id);
}

void InitializeWorldTestingModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  SetScriptMethod(v8_helpers::Dictionary(isolate, exports), kExecuteInWorldName, &ExecuteInWorld);
}

}  // namespace

void InstallWorldScriptsIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kWorldScriptsSwitch))
    LinkBuiltinModule(kWorldTestingModuleName, &InitializeWorldTestingModule);
}

}  // namespace brindlex::testing
