#include "src/api/testing/display_changes.h"

#include <v8.h>

#include "engine/base/command_line.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

void SetSingleDisplay(int32_t width, int32_t height, double scale_factor) {
  display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, width, height),
                                           static_cast<float>(scale_factor));
}

void InitializeDisplayTestingModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv) {
  SetScriptMethod(v8_helpers::Dictionary(context->GetIsolate(), exports), kSetSingleDisplayName,
                  &SetSingleDisplay);
}

}  // namespace

void InstallDisplayChangesIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kDisplayChangesSwitch))
    LinkBuiltinModule(kDisplayTestingModuleName, &InitializeDisplayTestingModule);
}

}  // namespace brindlex::testing
