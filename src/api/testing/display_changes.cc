/*
 * Lets a script replace the screen's displays and place the cursor through the engine's screen
 * test API. Two of the functions hand their numbers straight on, while the one taking a list
 * checks and builds each display first and makes a single call at the end. The initialiser binds
 * all three to the exports object, once the installer has linked it under the switch.
 */
#include "src/api/testing/display_changes.h"

#include <v8.h>

#include <vector>

#include "engine/base/command_line.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

// The display sits at the origin: 1280, 720 and 1.5 give bounds (0, 0, 1280, 720) at scale 1.5.
void SetSingleDisplay(int32_t width, int32_t height, double scale_factor) {
  display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, width, height),
                                           static_cast<float>(scale_factor));
}

// Each entry: {id, bounds, workArea, scaleFactor, rotation} (DIPs; rotation in degrees). A bad
// entry throws a TypeError and changes nothing.
void SetDisplays(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<v8::Local<v8::Value>> entries;
  if (!args->GetNext(&entries))
    return args->ThrowError();
  // Gathered apart from the screen, so that a bad third entry discards the two already built
  // instead of applying them.
  std::vector<display::Display> displays;
  for (v8::Local<v8::Value> entry : entries) {
    v8_helpers::Dictionary fields(isolate, entry.As<v8::Object>());
    // Placeholders only: a read that fails leads to the TypeError below, not to a display built
    // from these values.
    double id = 0, scale = 1, rotation = 0;
    gfx::Rect bounds, work_area;
    v8::Local<v8::Value> value;
    if (!entry->IsObject() || !fields.Get("id", &id) ||
        !entry.As<v8::Object>()
             ->Get(context, v8_helpers::StringToV8(isolate, "bounds"))
             .ToLocal(&value) ||
        !ScriptToRect(isolate, value, &bounds) ||
        !entry.As<v8::Object>()
             ->Get(context, v8_helpers::StringToV8(isolate, "workArea"))
             .ToLocal(&value) ||
        !ScriptToRect(isolate, value, &work_area) || !fields.Get("scaleFactor", &scale) ||
        !fields.Get("rotation", &rotation) || scale <= 0) {
      return args->ThrowTypeError(kBadDisplayError);
    }
    display::Display made(static_cast<int64_t>(id), bounds, work_area, static_cast<float>(scale));
    // Whole quarter turns, wrapped into 0 to 3: 270 gives 3, 450 gives 5 and wraps to 1, -90 gives
    // -1 and wraps to 3, and 100 is cut down to 1.
    made.set_rotation(static_cast<display::Rotation>((static_cast<int>(rotation) / 90) & 3));
    displays.push_back(std::move(made));
  }
  display::ScreenTestApi::SetDisplays(std::move(displays));
}

void SetCursorScreenPoint(int32_t x, int32_t y) {
  display::ScreenTestApi::SetCursorScreenPoint(gfx::Point(x, y));
}

void InitializeDisplayTestingModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, kSetSingleDisplayName, &SetSingleDisplay);
  SetScriptMethod(dictionary, kSetDisplaysName, &SetDisplays);
  SetScriptMethod(dictionary, kSetCursorScreenPointName, &SetCursorScreenPoint);
}

}  // namespace

void InstallDisplayChangesIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kDisplayChangesSwitch))
    LinkBuiltinModule(kDisplayTestingModuleName, &InitializeDisplayTestingModule);
}

}  // namespace brindlex::testing
