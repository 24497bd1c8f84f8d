/*
 * Binds three of the engine's native theme test functions directly to script names, with no
 * wrapper or state in between. The installer runs first and links the initialiser only under the
 * switch; the initialiser then fills the exports object.
 */
#include "src/api/testing/theme_testing.h"

#include <v8.h>

#include "engine/base/command_line.h"
#include "engine/ui/testing/native_theme_test_api.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

void InitializeThemeTestingModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  // Bound by address, so what scripts pass here and below follows the engine functions' own
  // signatures.
  SetScriptMethod(dictionary, "setSystemDark", &ui::testing::SetDarkColorsForTesting);
  SetScriptMethod(dictionary, "setContrastPreference",
                  &ui::testing::SetContrastPreferenceForTesting);
  SetScriptMethod(dictionary, "setReducedTransparency",
                  &ui::testing::SetReducedTransparencyForTesting);
}

}  // namespace

void InstallThemeTestingIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kThemeTestingSwitch))
    LinkBuiltinModule(kThemeTestingModuleName, &InitializeThemeTestingModule);
}

}  // namespace brindlex::testing
