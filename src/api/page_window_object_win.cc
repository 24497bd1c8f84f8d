// The page window's parts that reach the platform's own window: the caption-button overlay drawn
// over a caption-less window.
#include "src/api/page_window_object.h"

#include <optional>
#include <string>

#include "engine/content/css_color_parser.h"
#include "engine/v8/arguments.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/ui/toolkit_frame_view_win.h"
#include "src/ui/toolkit_host_window_win.h"
#include "src/ui/window_options.h"

namespace brindlex {

namespace {

// The colour text under `key`; nothing when the key holds no text.
std::optional<std::string> ColorTextOf(const ScriptDictionary& options, std::string_view key) {
  std::string text;
  if (!options.Get(key, &text))
    return std::nullopt;
  return text;
}

}  // namespace

void PageWindowObject::SetCaptionOverlay(v8_helpers::Arguments* args) {
  v8::Local<v8::Value> value;
  ScriptDictionary options(args->isolate());
  if (!args->GetNext(&value) || !DictionaryFromValue(args->isolate(), value, &options)) {
    args->ThrowError();
    return;
  }
  // Every host window of this platform is a toolkit window.
  auto* window = static_cast<ToolkitHostWindow*>(host_window());
  ScriptErrorThrower thrower(args->isolate());
  if (!window->caption_button_overlay()) {
    thrower.ThrowError(kCaptionOverlayOffError);
    return;
  }
  bool changed = false;
  if (std::optional<std::string> text = ColorTextOf(options, kOverlayButtonColor)) {
    uint32_t argb = 0;
    if (!content::ParseCssColor(*text, &argb)) {
      thrower.ThrowError(kOverlayColorError);
      return;
    }
    window->set_overlay_button_color(argb);
    changed = true;
  }
  if (std::optional<std::string> text = ColorTextOf(options, kOverlaySymbolColor)) {
    uint32_t argb = 0;
    if (!content::ParseCssColor(*text, &argb)) {
      // The button colour stored above stays; the area shows it at its next refresh.
      thrower.ThrowError(kOverlaySymbolColorError);
      return;
    }
    window->set_overlay_symbol_color(argb);
    changed = true;
  }
  if (int32_t height = 0; options.Get(kOverlayHeight, &height)) {
    window->set_caption_button_overlay_height(height);
    changed = true;
  }
  if (changed)
    RefreshCaptionButtonArea(window->toolkit_frame_view());
}

}  // namespace brindlex
