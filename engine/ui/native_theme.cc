/*
 * Answers theme questions from a table of colour overrides, one set of system preferences shared
 * by both themes, and each theme's own source setting. The preference setters at the end go
 * through ChangeSystem, which changes the shared set first and notifies afterwards, so observers
 * read the new answers. Overriding a colour and resetting everything notify nobody.
 */
#include "engine/ui/native_theme.h"

#include <map>

#include "engine/ui/testing/native_theme_test_api.h"

namespace ui {

namespace {

std::map<int, uint32_t>& Overrides() {
  static auto* overrides = new std::map<int, uint32_t>;
  return *overrides;
}

struct SystemPreferences {
  bool dark = false;
  bool contrast = false;
  bool inverted = false;
  bool reduced_transparency = false;
};

SystemPreferences& System() {
  static SystemPreferences preferences;
  return preferences;
}

// Changes what the system prefers and tells each theme; `only_when_dark_changes` tells a theme
// only when its dark-colours answer changed.
template <typename Change>
void ChangeSystem(Change change, bool only_when_dark_changes) {
  NativeTheme* themes[] = {NativeTheme::GetInstanceForNativeUi(), NativeTheme::GetInstanceForWeb()};
  bool was_dark[2];
  // Both old answers are needed before the shared preferences change. With
  // `only_when_dark_changes`, a theme whose source is kDark or kLight answers the same before and
  // after and is skipped; one on kSystem is notified when the system's choice flips.
  for (int i = 0; i < 2; ++i)
    was_dark[i] = themes[i]->ShouldUseDarkColors();
  change(System());
  for (int i = 0; i < 2; ++i) {
    if (!only_when_dark_changes || themes[i]->ShouldUseDarkColors() != was_dark[i])
      themes[i]->NotifyOnNativeThemeUpdated();
  }
}

}  // namespace

bool ShouldUseDarkColors() {
  return NativeTheme::GetInstanceForNativeUi()->ShouldUseDarkColors();
}

// static
NativeTheme* NativeTheme::GetInstanceForNativeUi() {
  static auto* theme = new NativeTheme();
  return theme;
}

// static
NativeTheme* NativeTheme::GetInstanceForWeb() {
  static auto* theme = new NativeTheme();
  return theme;
}

bool NativeTheme::ShouldUseDarkColors() const {
  // An explicit source wins: with kLight the answer is false even while the system prefers dark.
  switch (theme_source_) {
    case ThemeSource::kDark:
      return true;
    case ThemeSource::kLight:
      return false;
    case ThemeSource::kSystem:
      break;
  }
  return System().dark;
}

bool NativeTheme::UserHasContrastPreference() const {
  return System().contrast;
}

bool NativeTheme::InvertedColorScheme() const {
  // Inversion counts only together with contrast: contrast false and inverted true gives false.
  return System().contrast && System().inverted;
}

bool NativeTheme::PrefersReducedTransparency() const {
  return System().reduced_transparency;
}

void NativeTheme::NotifyOnNativeThemeUpdated() {
  for (Observer& observer : observers_)
    observer.OnNativeThemeUpdated(this);
}

uint32_t GetThemeColor(int color_id) {
  // Overrides are looked up first, so a test can also give a colour to an id that the switch does
  // not name.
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
  // Drops the overrides, the system preferences and both themes' sources, so nothing leaks into
  // the next test. Registered observers stay registered.
  Overrides().clear();
  System() = SystemPreferences();
  NativeTheme::GetInstanceForNativeUi()->set_theme_source(ThemeSource::kSystem);
  NativeTheme::GetInstanceForWeb()->set_theme_source(ThemeSource::kSystem);
}

void SetDarkColorsForTesting(bool dark) {
  ChangeSystem([dark](SystemPreferences& system) { system.dark = dark; },
               /*only_when_dark_changes=*/true);
}

void SetContrastPreferenceForTesting(bool contrast, bool inverted) {
  // Both themes are notified on each call, even when the values are the same as before.
  ChangeSystem(
      [=](SystemPreferences& system) {
        system.contrast = contrast;
        system.inverted = inverted;
      },
      /*only_when_dark_changes=*/false);
}

void SetReducedTransparencyForTesting(bool reduced) {
  ChangeSystem([reduced](SystemPreferences& system) { system.reduced_transparency = reduced; },
               /*only_when_dark_changes=*/false);
}

}  // namespace testing

}  // namespace ui
