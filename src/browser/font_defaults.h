// FontDefaults: the default font family of each generic family and writing system, from the
// localised resources of the process, for the engine's per-page preferences.
//
// For every pair of generic family (standard, fixed, serif, sans-serif, cursive) and writing
// system that the resources give a default (the preference "<family prefix>.<script>" of
// kFontPreferenceResources), the page's map gets that family's name. Each pair is looked up in
// the resources once per process and kept, also when it has no default: a later change of the
// resource locale does not reach pages that ask again. The page's own web settings are applied
// after these and may replace them.
//
// The browser client's page-preferences hook (page_policy.h) calls FontDefaultsApply() before the
// page's web settings.
//
// Threading: UI thread only; the cache has no lock.
#ifndef SRC_BROWSER_FONT_DEFAULTS_H_
#define SRC_BROWSER_FONT_DEFAULTS_H_

#include <string_view>

#include "engine/content/web_preferences.h"

namespace brindlex {

// The preference-name prefixes of the five families, in the order FontDefaultsApply fills them.
inline constexpr std::string_view kStandardFontFamily = "webkit.webprefs.fonts.standard";
inline constexpr std::string_view kFixedFontFamily = "webkit.webprefs.fonts.fixed";
inline constexpr std::string_view kSerifFontFamily = "webkit.webprefs.fonts.serif";
inline constexpr std::string_view kSansSerifFontFamily = "webkit.webprefs.fonts.sansserif";
inline constexpr std::string_view kCursiveFontFamily = "webkit.webprefs.fonts.cursive";

// Fills the five family maps of `preferences`.
void FontDefaultsApply(content::WebPreferences* preferences);

// Adds the defaults of `family` (one of the prefixes above, by identity) to `map`.
void FontFamilyMapFill(const std::string_view& family, content::ScriptFontFamilyMap* map);

}  // namespace brindlex

#endif  // SRC_BROWSER_FONT_DEFAULTS_H_
