/*
 * Fills a page's font family maps with localised default names, one map per generic family.
 * FontDefaultsApply calls FontFamilyMapFill for each family, which walks all the scripts and takes
 * each name from a process-wide cache. On a cache miss the name comes from the preference table
 * and the resource bundle, and the answer is kept even when it is empty. The cache is keyed by the
 * addresses of the family and script texts, so callers have to pass the shared constants
 * themselves, not copies.
 */
#include "src/browser/font_defaults.h"

#include <array>
#include <string>
#include <unordered_map>

#include "engine/base/utf_string_conversions.h"
#include "engine/ui/resource_bundle.h"

namespace brindlex {

namespace {

// The writing systems the engine keeps font maps for (ISO 15924 codes, in the order of the
// Unicode script numbers).
constexpr auto kFontScripts = std::to_array<std::string_view>({
    "Zyyy", "Zinh", "Arab", "Armn", "Beng", "Bopo", "Cher", "Copt", "Cyrl", "Dsrt", "Deva", "Ethi",
    "Geor", "Goth", "Grek", "Gujr", "Guru", "Hani", "Hang", "Hebr", "Hira", "Knda", "Kana", "Khmr",
    "Laoo", "Latn", "Mlym", "Mong", "Mymr", "Ogam", "Ital", "Orya", "Runr", "Sinh", "Syrc", "Taml",
    "Telu", "Thaa", "Thai", "Tibt", "Cans", "Yiii", "Tglg", "Hano", "Buhd", "Tagb", "Brai", "Cprt",
    "Limb", "Linb", "Osma", "Shaw", "Tale", "Ugar", "Hrkt", "Bugi", "Glag", "Khar", "Sylo", "Talu",
    "Tfng", "Xpeo", "Bali", "Batk", "Blis", "Brah", "Cham", "Cirt", "Cyrs", "Egyd", "Egyh", "Egyp",
    "Geok", "Hans", "Hant", "Hmng", "Hung", "Inds", "Java", "Kali", "Latf", "Latg", "Lepc", "Lina",
    "Mand", "Maya", "Mero", "Nkoo", "Orkh", "Perm", "Phag", "Phnx", "Plrd", "Roro", "Sara", "Syre",
    "Syrj", "Syrn", "Teng", "Vaii", "Visp", "Xsux", "Zxxx", "Zzzz", "Cari", "Jpan", "Lana", "Lyci",
    "Lydi", "Olck", "Rjng", "Saur", "Sgnw", "Sund", "Moon", "Mtei", "Armi", "Avst", "Cakm", "Kore",
    "Kthi", "Mani", "Phli", "Phlp", "Phlv", "Prti", "Samr", "Tavt", "Zmth", "Zsym", "Bamu", "Lisu",
    "Nkgb", "Sarb", "Bass", "Dupl", "Elba", "Gran", "Kpel", "Loma", "Mend", "Merc", "Narb", "Nbat",
    "Palm", "Sind", "Wara", "Afak", "Jurc", "Mroo", "Nshu", "Shrd",
});
// An added or removed script stops the build until this number is changed with it.
static_assert(kFontScripts.size() == 152);

// The preference is the full name, family prefix, dot and script code, because the lookup compares
// it whole with the string it builds.
struct FontPreferenceResource {
  std::string_view preference;
  int message_id;
};

// The pairs that have a default, with the message of the localised resources that names it.
constexpr auto kFontPreferenceResources = std::to_array<FontPreferenceResource>({
    {"webkit.webprefs.fonts.standard.Zyyy", 18000},
    {"webkit.webprefs.fonts.fixed.Zyyy", 18001},
    {"webkit.webprefs.fonts.serif.Zyyy", 18002},
    {"webkit.webprefs.fonts.sansserif.Zyyy", 18003},
    {"webkit.webprefs.fonts.cursive.Zyyy", 18004},
    {"webkit.webprefs.fonts.standard.Arab", 18005},
    {"webkit.webprefs.fonts.fixed.Arab", 18006},
    {"webkit.webprefs.fonts.serif.Arab", 18007},
    {"webkit.webprefs.fonts.sansserif.Arab", 18008},
    {"webkit.webprefs.fonts.cursive.Arab", 18009},
    {"webkit.webprefs.fonts.standard.Cyrl", 18010},
    {"webkit.webprefs.fonts.fixed.Cyrl", 18011},
    {"webkit.webprefs.fonts.serif.Cyrl", 18012},
    {"webkit.webprefs.fonts.sansserif.Cyrl", 18013},
    {"webkit.webprefs.fonts.cursive.Cyrl", 18014},
    {"webkit.webprefs.fonts.standard.Jpan", 18015},
    {"webkit.webprefs.fonts.fixed.Jpan", 18016},
    {"webkit.webprefs.fonts.serif.Jpan", 18017},
    {"webkit.webprefs.fonts.sansserif.Jpan", 18018},
    {"webkit.webprefs.fonts.cursive.Jpan", 18019},
    {"webkit.webprefs.fonts.standard.Hang", 18020},
    {"webkit.webprefs.fonts.fixed.Hang", 18021},
    {"webkit.webprefs.fonts.serif.Hang", 18022},
    {"webkit.webprefs.fonts.sansserif.Hang", 18023},
    {"webkit.webprefs.fonts.cursive.Hang", 18024},
    {"webkit.webprefs.fonts.standard.Hans", 18025},
    {"webkit.webprefs.fonts.fixed.Hans", 18026},
    {"webkit.webprefs.fonts.serif.Hans", 18027},
    {"webkit.webprefs.fonts.sansserif.Hans", 18028},
    {"webkit.webprefs.fonts.cursive.Hans", 18029},
    {"webkit.webprefs.fonts.standard.Hant", 18030},
    {"webkit.webprefs.fonts.fixed.Hant", 18031},
    {"webkit.webprefs.fonts.serif.Hant", 18032},
    {"webkit.webprefs.fonts.sansserif.Hant", 18033},
    {"webkit.webprefs.fonts.cursive.Hant", 18034},
});
// Five families times seven scripts: Zyyy, Arab, Cyrl, Jpan, Hang, Hans and Hant.
static_assert(kFontPreferenceResources.size() == 35);

// Family prefix -> script code -> font name (possibly empty), both keyed by the address of the
// static texts above: every caller passes the same ones.
using ScriptFontCache = std::unordered_map<const std::string_view*, std::u16string>;
using FontDefaultsCache = std::unordered_map<const std::string_view*, ScriptFontCache>;

// Created on the first call and never deleted, so no destructor runs at process exit and the
// reference stays valid throughout.
FontDefaultsCache& Cache() {
  static FontDefaultsCache* cache = new FontDefaultsCache();
  return *cache;
}

// Joins the two parts and searches the table in order: the fixed prefix with "Jpan" gives
// "webkit.webprefs.fonts.fixed.Jpan", message 18016. A pair that is not in the table gives empty
// text.
std::u16string LocalisedFontName(std::string_view family, std::string_view script) {
  const std::string preference = std::string(family) + "." + std::string(script);
  for (const FontPreferenceResource& entry : kFontPreferenceResources) {
    if (entry.preference == preference) {
      // The caller caches this empty result as well, so the resource bundle has to exist before
      // the first fill; a bundle set up later does not change the pairs already asked for.
      if (!ui::ResourceBundle::HasSharedInstance())
        return std::u16string();
      return ui::ResourceBundle::GetSharedInstance().GetLocalizedString(entry.message_id);
    }
  }
  return std::u16string();
}

}  // namespace

// The prefix is taken by reference because its address is the key. A temporary would leave a key
// that points at a dead object, and a copy would start a second set of entries for the same
// family.
void FontFamilyMapFill(const std::string_view& family, content::ScriptFontFamilyMap* map) {
  ScriptFontCache& family_cache = Cache()[&family];
  // The reference matters here: a loop variable held by value could have the same address on each
  // round, and the scripts would then share one cache entry.
  for (const std::string_view& script : kFontScripts) {
    auto cached = family_cache.find(&script);
    if (cached == family_cache.end())
      cached = family_cache.emplace(&script, LocalisedFontName(family, script)).first;
    // An empty name leaves whatever the map already holds for the script; any other name replaces
    // it.
    if (!cached->second.empty())
      (*map)[std::string(script)] = cached->second;
  }
}

// Each call fills a different map, so the results do not depend on the order. At most seven
// scripts per map get a name, since the table covers no others.
void FontDefaultsApply(content::WebPreferences* preferences) {
  FontFamilyMapFill(kStandardFontFamily, &preferences->standard_font_family_map);
  FontFamilyMapFill(kFixedFontFamily, &preferences->fixed_font_family_map);
  FontFamilyMapFill(kSerifFontFamily, &preferences->serif_font_family_map);
  FontFamilyMapFill(kSansSerifFontFamily, &preferences->sans_serif_font_family_map);
  FontFamilyMapFill(kCursiveFontFamily, &preferences->cursive_font_family_map);
}

}  // namespace brindlex
