/*
 * Gives the main script control over the power, idle and session state the application sees. Most
 * functions set the state of the power monitor or the idle model directly, while broadcastPower
 * and changeSession deliver system messages to windows and return how many were reached. A session
 * change can do both, updating the screen lock before it sends the message.
 */
#include "src/platform_win/testing/injected_power_events.h"

#include <v8.h>

#include <cstdint>
#include <optional>

#include "engine/base/command_line.h"
#include "engine/base/testing/power_monitor_test_api.h"
#include "engine/ui/testing/idle_test_api.h"
#include "engine/v8/arguments.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"
#include "winsys/testing/power_notifications_testing.h"

namespace brindlex::testing {
namespace {

void SetThermalState(v8_helpers::Arguments* arguments, int32_t state) {
  // Checked before the cast to the enum: 5 throws a TypeError and leaves the state as it was.
  if (state < 0 || state > 4) {
    ScriptErrorThrower(arguments->isolate()).ThrowTypeError(kBadThermalStateError);
    return;
  }
  base::testing::SetThermalStateForTesting(static_cast<base::PowerThermalState>(state));
}

uint32_t BroadcastPower(uint32_t code) {
  return static_cast<uint32_t>(winsys::testing::InjectPowerBroadcast(code));
}

uint32_t ChangeSession(v8_helpers::Arguments* arguments, uint32_t code) {
  uint32_t session = winsys::kModelSessionId;
  // Peeking does not consume the argument, so a missing or undefined session keeps the default.
  // Any other value must convert to a number; if it does not, the script gets an exception and
  // nothing is broadcast.
  if (!arguments->PeekNext().IsEmpty() && !arguments->PeekNext()->IsUndefined() &&
      !arguments->GetNext(&session)) {
    arguments->ThrowError();
    return 0;
  }
  // Locking another session sends the message but leaves this screen's state alone.
  if (session == winsys::kModelSessionId &&
      (code == winsys::WTS_SESSION_LOCK || code == winsys::WTS_SESSION_UNLOCK)) {
    // Set before the broadcast, so a window that asks for the lock state on hearing the message
    // finds the new one.
    ui::testing::SetScreenLockedForTesting(code == winsys::WTS_SESSION_LOCK);
  }
  return static_cast<uint32_t>(winsys::testing::InjectSessionChange(code, session));
}

void InitializePowerTestingModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, "setOnBatteryPower", &base::testing::SetOnBatteryPowerForTesting);
  SetScriptMethod(dictionary, "notifySuspend", &base::testing::SuspendForTesting);
  SetScriptMethod(dictionary, "notifyResume", &base::testing::ResumeForTesting);
  SetScriptMethod(dictionary, "setThermalState", &SetThermalState);
  SetScriptMethod(dictionary, "setSpeedLimit", &base::testing::SetSpeedLimitForTesting);
  SetScriptMethod(dictionary, "setIdleTime", &ui::testing::SetIdleTimeForTesting);
  SetScriptMethod(dictionary, "broadcastPower", &BroadcastPower);
  SetScriptMethod(dictionary, "changeSession", &ChangeSession);
  SetScriptMethod(dictionary, "setSessionLookupFails",
                  &winsys::testing::SetSessionLookupFailsForTesting);
}

}  // namespace

void InstallInjectedPowerEventsIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kInjectedPowerEventsSwitch))
    LinkBuiltinModule(kPowerTestingModuleName, &InitializePowerTestingModule);
}

}  // namespace brindlex::testing
