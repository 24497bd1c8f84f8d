// The toolkit's theme colours by colour id, and whether the theme is dark. The model answers a
// light theme; tests can change a colour or darken it (engine/ui/testing/native_theme_test_api.h).
//
// Threading: UI thread.
#ifndef ENGINE_UI_NATIVE_THEME_H_
#define ENGINE_UI_NATIVE_THEME_H_

#include <cstdint>

namespace ui {

// The colour ids the runtime reads.
inline constexpr int kColorMenuBarBackground = 317;
inline constexpr int kColorSuggestionRowBackground = 362;
inline constexpr int kColorSuggestionRowSelectedBackground = 363;

// Opaque light grey for an id the theme does not name.
uint32_t GetThemeColor(int color_id);

// Whether the system's theme asks for dark colours; the model's theme is light unless a test
// says otherwise.
bool ShouldUseDarkColors();

}  // namespace ui

#endif  // ENGINE_UI_NATIVE_THEME_H_
