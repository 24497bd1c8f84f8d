// The toolkit's theme colours by colour id. The model answers a light theme; tests can change a
// colour (engine/ui/testing/native_theme_test_api.h).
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

}  // namespace ui

#endif  // ENGINE_UI_NATIVE_THEME_H_
