// Test hooks of the theme: change a colour or the theme's darkness, and forget the changes.
//
// Threading: UI thread.
#ifndef ENGINE_UI_TESTING_NATIVE_THEME_TEST_API_H_
#define ENGINE_UI_TESTING_NATIVE_THEME_TEST_API_H_

#include <cstdint>

namespace ui::testing {

void SetThemeColorForTesting(int color_id, uint32_t argb);
void ResetThemeColorsForTesting();
void SetDarkColorsForTesting(bool dark);

}  // namespace ui::testing

#endif  // ENGINE_UI_TESTING_NATIVE_THEME_TEST_API_H_
