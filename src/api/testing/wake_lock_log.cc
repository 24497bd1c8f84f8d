/*
 * Offers scripts two read-only queries about wake locks: the message list from the test API and
 * the held state from the provider. Nothing is cached here, so each call asks the engine anew. The
 * initialiser binds both once the installer has linked it under the switch.
 */
#include "src/api/testing/wake_lock_log.h"

#include <v8.h>

#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/content/testing/wake_lock_test_api.h"
#include "engine/content/wake_lock.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

std::vector<std::string> Messages() {
  return content::WakeLockTestApi::Messages();
}

// The range test runs before the cast, so 2 or -1 answers false without reaching the provider.
bool IsHeld(int32_t type) {
  return (type == 0 || type == 1) &&
         content::WakeLockProvider::IsHeld(static_cast<content::WakeLockType>(type));
}

void InitializeWakeLockTestingModule(v8::Local<v8::Object> exports,
                                     v8::Local<v8::Value> module,
                                     v8::Local<v8::Context> context,
                                     void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, "messages", &Messages);
  SetScriptMethod(dictionary, "isHeld", &IsHeld);
}

}  // namespace

void InstallWakeLockLogIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kWakeLockLogSwitch))
    LinkBuiltinModule(kWakeLockTestingModuleName, &InitializeWakeLockTestingModule);
}

}  // namespace brindlex::testing
