// The about panel: a message box with the application's name, version, legal notice and credits
// and an optional icon. The name and version default to the executable's version information;
// the options the application stored replace them.
//
// Option keys (string values; other values are skipped): kAboutApplicationNameKey,
// kAboutApplicationVersionKey, kAboutCopyrightKey, kAboutCreditsKey, and kAboutIconPathKey, the
// path of an image file for the icon.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_ABOUT_PANEL_H_
#define SRC_PLATFORM_WIN_ABOUT_PANEL_H_

#include <string>
#include <string_view>

#include "engine/base/values.h"
#include "src/browser/dialog_settings.h"

namespace brindlex {

inline constexpr std::string_view kAboutApplicationNameKey = "applicationName";
inline constexpr std::string_view kAboutApplicationVersionKey = "applicationVersion";
inline constexpr std::string_view kAboutCopyrightKey = "copyright";
inline constexpr std::string_view kAboutCreditsKey = "credits";
inline constexpr std::string_view kAboutIconPathKey = "iconPath";
inline constexpr std::string_view kAboutLineSeparator = "\r\n";

// Replaces the stored options.
void SetAboutPanelOptions(base::Value::Dict options);
// Shows the panel and returns at once; its answer is not needed. Two calls show two panels.
void ShowAboutPanel();

// The message box the panel is: the defaults merged with the stored options.
MessageBoxSettings AboutPanelSettings();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_ABOUT_PANEL_H_
