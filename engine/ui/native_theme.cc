#include "engine/ui/native_theme.h"

#include <map>

#include "engine/ui/testing/native_theme_test_api.h"

namespace ui {

namespace {

std::map<int, uint32_t>& Overrides() {
  static auto* overrides = new std::map<int, uint32_t>;
  return *overrides;
}

bool& DarkColors() {
  static bool dark = false;
  return dark;
}

}  // namespace

bool ShouldUseDarkColors() {
  return DarkColors();
}

uint32_t GetThemeColor(int color_id) {
  auto it = Overrides().find(color_id);
  if (it != Overrides().end())
    return it->second;
  switch (color_id) {
    case kColorMenuBarBackground:
      return 0xFFF3F3F3;
    case kColorSuggestionRowBackground:
      return 0xFFFFFFFF;
    case kColorSuggestionRowSelectedBackground:
      return 0xFFCCE4F7;
    default:
      return 0xFFE0E0E0;
  }
}

namespace testing {

void SetThemeColorForTesting(int color_id, uint32_t argb) {
  Overrides()[color_id] = argb;
}

void ResetThemeColorsForTesting() {
  Overrides().clear();
  DarkColors() = false;
}

void SetDarkColorsForTesting(bool dark) {
  DarkColors() = dark;
}

}  // namespace testing

}  // namespace ui
