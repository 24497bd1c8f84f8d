/*
 * Changes what the modelled system settings answer, so that the main script can play the user at
 * the control panel. The colour setters store the new value first and then send the matching
 * window message, because a listener may read the setting as soon as it hears of it. The other
 * setters send no message; their values show the next time the setting is read.
 */
#include "src/platform_win/testing/injected_system_settings.h"

#include <v8.h>

#include <cstdint>
#include <string>

#include "engine/base/command_line.h"
#include "engine/ui/system_color_change_listener.h"
#include "engine/v8/dictionary.h"
#include "src/api/system_settings_object_win.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"
#include "winsys/testing/desktop_settings_testing.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/system_metrics.h"

namespace brindlex::testing {
namespace {

// Takes a double because a colour with full alpha does not fit a signed 32-bit number: 0xFF336699
// is 4281558681. The step through int64_t also keeps negative numbers defined, so -1 becomes
// 0xFFFFFFFF.
void SetAccentColor(double argb) {
  const auto color = static_cast<winsys::DWORD>(static_cast<int64_t>(argb));
  winsys::testing::SetColorizationColorForTesting(color, false);
  winsys::testing::SendToWindowOfClass(kSystemSettingsWindowClass,
                                       winsys::WM_DWMCOLORIZATIONCOLORCHANGED, color, 0);
}

void SetAccentColorFails(bool fails) {
  winsys::testing::SetColorizationFailsForTesting(fails);
}

void SetSystemColor(int32_t index, double rgb) {
  const auto color = static_cast<uint32_t>(static_cast<int64_t>(rgb));
  // A COLORREF holds red in its lowest byte, so 0x112233 has to be stored as 0x332211. The message
  // names no index or colour, which leaves the listener to read the colours again.
  winsys::testing::SetSysColorForTesting(index, winsys::ArgbToColorRef(color));
  winsys::testing::SendToWindowOfClass(ui::kSystemColorWatcherClassName, winsys::WM_SYSCOLORCHANGE,
                                       0, 0);
}

bool SetMediaAccess(const std::string& type, int32_t status, bool fails) {
  // Left unset here because an unknown type returns false before it is used, with no setting
  // changed.
  winsys::DeviceClass device_class;
  if (type == "microphone")
    device_class = winsys::DeviceClass::kAudioCapture;
  else if (type == "camera")
    device_class = winsys::DeviceClass::kVideoCapture;
  else
    return false;
  winsys::testing::SetDeviceAccessStatusForTesting(device_class, status, fails);
  return true;
}

void SetClientAreaAnimation(bool enabled) {
  winsys::testing::SetSystemParameterForTesting(winsys::SPI_GETCLIENTAREAANIMATION,
                                                enabled ? 1 : 0);
}

void InitializeSystemSettingsTestingModule(v8::Local<v8::Object> exports,
                                           v8::Local<v8::Value> module,
                                           v8::Local<v8::Context> context,
                                           void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, "setAccentColor", &SetAccentColor);
  SetScriptMethod(dictionary, "setAccentColorFails", &SetAccentColorFails);
  SetScriptMethod(dictionary, "setSystemColor", &SetSystemColor);
  SetScriptMethod(dictionary, "setMediaAccess", &SetMediaAccess);
  SetScriptMethod(dictionary, "setClientAreaAnimation", &SetClientAreaAnimation);
}

}  // namespace

void InstallInjectedSystemSettingsIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kInjectedSystemSettingsSwitch))
    LinkBuiltinModule(kSystemSettingsTestingModuleName, &InitializeSystemSettingsTestingModule);
}

}  // namespace brindlex::testing
