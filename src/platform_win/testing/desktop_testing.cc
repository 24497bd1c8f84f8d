/*
 * Gathers the installers of the desktop test modules behind one startup call; each is called
 * unconditionally and checks its own switch, so switches can be combined freely and a run without
 * them links none of these modules.
 */
#include "src/platform_win/testing/desktop_testing.h"

#include "src/api/testing/clipboard_testing.h"
#include "src/api/testing/theme_testing.h"
#include "src/platform_win/testing/injected_hot_keys.h"
#include "src/platform_win/testing/injected_power_events.h"
#include "src/platform_win/testing/injected_system_settings.h"
#include "src/platform_win/testing/injected_toasts.h"
#include "src/platform_win/testing/recorded_shell_actions.h"

namespace brindlex::testing {

void InstallDesktopTestingIfAsked() {
  InstallInjectedPowerEventsIfAsked();
  InstallClipboardTestingIfAsked();
  InstallInjectedHotKeysIfAsked();
  InstallRecordedShellActionsIfAsked();
  InstallThemeTestingIfAsked();
  InstallInjectedToastsIfAsked();
  InstallInjectedSystemSettingsIfAsked();
}

}  // namespace brindlex::testing
