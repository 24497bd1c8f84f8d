// WebPreferences: the engine's per-page preferences that the embedder fills before a page's
// renderer gets them. Only the font family maps are modelled.
//
// Threading: a value; UI thread.
#ifndef ENGINE_CONTENT_WEB_PREFERENCES_H_
#define ENGINE_CONTENT_WEB_PREFERENCES_H_

#include <map>
#include <string>

namespace content {

// Writing-system code (ISO 15924, "Zyyy" for the common script) to font family name.
using ScriptFontFamilyMap = std::map<std::string, std::u16string>;

struct WebPreferences {
  ScriptFontFamilyMap standard_font_family_map;
  ScriptFontFamilyMap fixed_font_family_map;
  ScriptFontFamilyMap serif_font_family_map;
  ScriptFontFamilyMap sans_serif_font_family_map;
  ScriptFontFamilyMap cursive_font_family_map;
  ScriptFontFamilyMap fantasy_font_family_map;
  ScriptFontFamilyMap math_font_family_map;
};

}  // namespace content

#endif  // ENGINE_CONTENT_WEB_PREFERENCES_H_
