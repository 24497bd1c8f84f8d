// Black-box tests of the system settings module: the built `brindlex`, started with the desktop
// settings testing switch, runs the application under apps/system_settings, which changes the
// desktop's colours, privacy and animation settings and prints what the module answers.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_SYSTEM_SETTINGS_APPS_DIR;
// src/platform_win/testing/injected_system_settings.h.
constexpr char kInjectedSystemSettings[] = "--injected-system-settings-for-testing";

class SystemSettingsTest : public blackbox::AppTest {};

// Colours by name, the accent colour and its event once per change, the capture devices' statuses
// (a failed query answers granted), the animation settings, the colour event once launching
// finished; unknown names and media types throw.
TEST_F(SystemSettingsTest, TheDesktopsSettingsAndTheirEvents) {
  const ProcessResult result = RunInHome(
      kExecutable,
      {"brindlex", kInjectedSystemSettings, base::FilePath(kAppsDir).Append("settings").value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "a colour change before ready is heard by nobody\n"
            "window: \"#ff102030\"\n"
            "highlight: \"#ff0078d7\"\n"
            "unknown colour: Error: Unknown color: no-such-colour\n"
            "colour of a number: TypeError: Argument 1 has the wrong type: expected a string, got "
            "a number\n"
            "accent: \"0078d7c4\"\n"
            "accent-color-changed 11223380\n"
            "accent-color-changed 445566ff\n"
            "accent now: \"445566ff\"\n"
            "accent that cannot be read: \"\"\n"
            "microphone: \"granted\"\n"
            "camera: \"granted\"\n"
            "screen: \"granted\"\n"
            "camera 0: \"not-determined\"\n"
            "camera 2: \"denied\"\n"
            "camera 3: \"restricted\"\n"
            "camera 9: \"unknown\"\n"
            "camera 2 failing: \"granted\"\n"
            "media type that is none: Error: Invalid media type\n"
            "aero glass: true\n"
            "animations: "
            "{\"shouldRenderRichAnimation\":true,\"scrollAnimationsEnabledBySystem\":true,"
            "\"prefersReducedMotion\":false}\n"
            "animations off: "
            "{\"shouldRenderRichAnimation\":false,\"scrollAnimationsEnabledBySystem\":false,"
            "\"prefersReducedMotion\":false}\n"
            "color-changed function\n"
            "window after the change: \"#ff405060\"\n"
            "made by a script: TypeError: Objects of this class cannot be made from script\n");
}

}  // namespace
}  // namespace brindlex
