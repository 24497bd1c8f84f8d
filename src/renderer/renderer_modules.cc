/*
 * Ties four built-in module names to the functions that fill their exports.
 * RegisterRendererModules hands over function pointers and runs no initialiser itself, so it needs
 * no script context.
 */
#include "src/renderer/renderer_modules.h"

#include "engine/base/logging.h"
#include "engine/v8/dictionary.h"
#include "src/renderer/renderer_frame_object.h"
#include "src/renderer/renderer_ipc_object.h"
#include "src/renderer/world_bridge.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/crash_keys.h"

namespace brindlex {
namespace {

// The crash keys of the renderer, with the crash reporter's method names.
void InitializeRendererCrashKeysModule(v8::Local<v8::Object> exports,
                                       v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context,
                                       void* priv) {
  // A false result ends the process here, so no script goes on with an exports object on which the
  // binding failed.
  CHECK(BindCrashKeyMethods(v8_helpers::Dictionary(context->GetIsolate(), exports)));
}

}  // namespace

void RegisterRendererModules() {
  ProvideBuiltinModule(kRendererIpcModuleName, &InitializeRendererIpcModule);
  ProvideBuiltinModule(kContextBridgeModuleName, &InitializeContextBridgeModule);
  ProvideBuiltinModule(kWebFrameModuleName, &InitializeWebFrameModule);
  ProvideBuiltinModule(kRendererCrashKeysModuleName, &InitializeRendererCrashKeysModule);
}

}  // namespace brindlex
