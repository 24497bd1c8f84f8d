// Test hooks of the theme: change a colour or what the system prefers, and forget the changes.
//
// Threading: UI thread.
#ifndef ENGINE_UI_TESTING_NATIVE_THEME_TEST_API_H_
#define ENGINE_UI_TESTING_NATIVE_THEME_TEST_API_H_

#include <cstdint>

namespace ui::testing {

void SetThemeColorForTesting(int color_id, uint32_t argb);
void ResetThemeColorsForTesting();
// What the system prefers. Each notifies the observers of both themes (UI, then web), whose
// dark-colours answer may follow; SetDarkColorsForTesting only when that answer changed for the
// theme.
void SetDarkColorsForTesting(bool dark);
void SetContrastPreferenceForTesting(bool contrast, bool inverted);
void SetReducedTransparencyForTesting(bool reduced);

}  // namespace ui::testing

#endif  // ENGINE_UI_TESTING_NATIVE_THEME_TEST_API_H_
