/*
 * Lets the main script play the user's keyboard and a rival program against the modelled hot key
 * table. Accelerator texts reach these functions already converted to ui::Accelerator; each is
 * split into modifier flags and a key, the pair by which the table knows a hot key, and passed on.
 */
#include "src/platform_win/testing/injected_hot_keys.h"

#include <v8.h>

#include <cstdint>

#include "engine/base/command_line.h"
#include "engine/ui/system_hotkey_listener.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/accelerator_converter.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"
#include "winsys/testing/hot_keys_testing.h"

namespace brindlex::testing {
namespace {

// Uses the hot key listener's own conversion, so that both sides agree on the modifier bits.
winsys::UINT ModifiersOf(const ui::Accelerator& accelerator) {
  return ui::SystemHotkeyListener::ToHotKeyModifiers(accelerator.modifiers());
}

// No mapping takes place: this relies on key codes having the same numbers as Windows virtual
// keys.
winsys::UINT KeyOf(const ui::Accelerator& accelerator) {
  return static_cast<winsys::UINT>(accelerator.key_code());
}

bool Press(const ui::Accelerator& accelerator) {
  return winsys::testing::PressHotKey(ModifiersOf(accelerator), KeyOf(accelerator));
}

bool ClaimForAnotherProgram(const ui::Accelerator& accelerator) {
  return winsys::testing::ClaimHotKeyForAnotherProgram(ModifiersOf(accelerator),
                                                       KeyOf(accelerator));
}

void ReleaseFromAnotherProgram(const ui::Accelerator& accelerator) {
  winsys::testing::ReleaseHotKeyOfAnotherProgram(ModifiersOf(accelerator), KeyOf(accelerator));
}

uint32_t RegisteredCount() {
  return static_cast<uint32_t>(winsys::testing::RegisteredHotKeys().size());
}

// The signature is the one LinkBuiltinModule takes; only the exports and the context's isolate are
// used.
void InitializeHotKeyTestingModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, "press", &Press);
  SetScriptMethod(dictionary, "claimForAnotherProgram", &ClaimForAnotherProgram);
  SetScriptMethod(dictionary, "releaseFromAnotherProgram", &ReleaseFromAnotherProgram);
  SetScriptMethod(dictionary, "registeredCount", &RegisteredCount);
}

}  // namespace

void InstallInjectedHotKeysIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kInjectedHotKeysSwitch))
    LinkBuiltinModule(kHotKeyTestingModuleName, &InitializeHotKeyTestingModule);
}

}  // namespace brindlex::testing
