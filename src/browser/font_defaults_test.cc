#include "src/browser/font_defaults.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/ui/data_pack.h"
#include "engine/ui/resource_bundle.h"

namespace brindlex {
namespace {

// Message ids of the table in font_defaults.cc.
constexpr int kStandardCommon = 18000;
constexpr int kFixedCommon = 18001;
constexpr int kSansSerifCommon = 18003;
constexpr int kCursiveCommon = 18004;
constexpr int kStandardJapanese = 18015;

// One process-wide cache: the test fills it once, in one test, in the order it checks.
class FontDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets_.CreateUniqueTempDir());
    assets_override_.emplace(base::DIR_ASSETS, assets_.GetPath());
    ASSERT_TRUE(base::CreateDirectory(assets_.GetPath().Append(ui::kLocalesFolderName)));
  }
  void TearDown() override { ui::ResourceBundle::CleanupSharedInstance(); }

  void UseLocale(std::string_view locale, const std::map<int, std::string>& texts) {
    ASSERT_TRUE(ui::DataPack::WriteToDisk(
        texts,
        assets_.GetPath().Append(ui::kLocalesFolderName).Append(std::string(locale) + ".pack")));
    ui::ResourceBundle::InitSharedInstanceWithLocale(locale,
                                                     ui::ResourceBundle::LOAD_COMMON_RESOURCES);
  }

  base::ScopedTempDir assets_;
  std::optional<base::ScopedPathOverride> assets_override_;
};

TEST_F(FontDefaultsTest, DefaultsComeFromTheResourcesOncePerProcess) {
  UseLocale("en-US", {{kStandardCommon, "Times New Roman"},
                      {kFixedCommon, "Consolas"},
                      {kSansSerifCommon, ""},
                      {kCursiveCommon, "Comic Sans MS"},
                      {kStandardJapanese, "Meiryo"}});
  content::WebPreferences preferences;
  // A page's own setting for a script without a default stays.
  preferences.standard_font_family_map["Latn"] = u"Page Font";
  FontDefaultsApply(&preferences);
  EXPECT_EQ(preferences.standard_font_family_map,
            (content::ScriptFontFamilyMap{
                {"Jpan", u"Meiryo"}, {"Latn", u"Page Font"}, {"Zyyy", u"Times New Roman"}}));
  EXPECT_EQ(preferences.fixed_font_family_map,
            (content::ScriptFontFamilyMap{{"Zyyy", u"Consolas"}}));
  // An empty localised text is no default.
  EXPECT_TRUE(preferences.sans_serif_font_family_map.empty());
  EXPECT_TRUE(preferences.serif_font_family_map.empty());
  EXPECT_EQ(preferences.cursive_font_family_map,
            (content::ScriptFontFamilyMap{{"Zyyy", u"Comic Sans MS"}}));
  EXPECT_TRUE(preferences.fantasy_font_family_map.empty());

  // Applied again, after the resources changed: the same maps, from the cache.
  UseLocale("fr", {{kStandardCommon, "Autre"}, {kSansSerifCommon, "Arial"}});
  content::WebPreferences again;
  again.standard_font_family_map["Latn"] = u"Page Font";
  FontDefaultsApply(&again);
  EXPECT_EQ(again.standard_font_family_map, preferences.standard_font_family_map);
  EXPECT_TRUE(again.sans_serif_font_family_map.empty());

  // A default replaces what the map held for its script.
  content::ScriptFontFamilyMap map{{"Zyyy", u"Old"}};
  FontFamilyMapFill(kFixedFontFamily, &map);
  EXPECT_EQ(map, (content::ScriptFontFamilyMap{{"Zyyy", u"Consolas"}}));
}

}  // namespace
}  // namespace brindlex
