/*
 * Checks locale choice and the order of pack lookups against pack files written to a temporary
 * folder. The fixture points DIR_ASSETS at that folder, so the bundle's own path building finds
 * the locale packs written there. The bundle is shared by the process, so TearDown removes it and
 * no packs or cached images reach the next test.
 */
#include "engine/ui/resource_bundle.h"

#include <gtest/gtest.h>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"

namespace ui {
namespace {

class ResourceBundleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets_.CreateUniqueTempDir());
    // Emplaced here because the path exists only once the temporary folder has been made.
    assets_override_.emplace(base::DIR_ASSETS, assets_.GetPath());
    ASSERT_TRUE(base::CreateDirectory(assets_.GetPath().Append(kLocalesFolderName)));
  }
  void TearDown() override { ResourceBundle::CleanupSharedInstance(); }

  void WriteLocale(std::string_view locale, const std::map<int, std::string>& texts) {
    ASSERT_TRUE(DataPack::WriteToDisk(
        texts, assets_.GetPath().Append(kLocalesFolderName).Append(std::string(locale) + ".pack")));
  }
  // Writes beside the locales folder, so the bundle sees the pack only when a test adds the
  // returned path. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
  // value.
  base::FilePath WritePack(std::string_view name, const std::map<int, std::string>& resources) {
    const base::FilePath path = assets_.GetPath().Append(name);
    EXPECT_TRUE(DataPack::WriteToDisk(resources, path));
    return path;
  }

  // Declared before the override, so it is destroyed after it and the folder outlives the
  // redirection.
  base::ScopedTempDir assets_;
  std::optional<base::ScopedPathOverride> assets_override_;
};

TEST_F(ResourceBundleTest, ChoosesTheLocaleThatHasTexts) {
  WriteLocale("fr", {{10, "Bonjour"}});
  WriteLocale("en-US", {{10, "Hello"}});
  struct Case {
    std::string asked;
    std::string chosen;
    std::u16string text;
  } cases[] = {
      {"fr", "fr", u"Bonjour"},
      {"de", "en-US", u"Hello"},
      {"", "en-US", u"Hello"},
      // A locale name must not reach a file outside the locales folder.
      {"../fr", "en-US", u"Hello"},
      {"fr/../fr", "en-US", u"Hello"},
  };
  // There is no cleanup between cases, so passes after the first reload the locale of the same
  // bundle. Going from "fr" to "de" thus also shows that the French texts are replaced.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(ResourceBundle::InitSharedInstanceWithLocale(c.asked,
                                                           ResourceBundle::LOAD_COMMON_RESOURCES),
              c.chosen);
    EXPECT_EQ(ResourceBundle::GetSharedInstance().loaded_locale(), c.chosen);
    EXPECT_EQ(ResourceBundle::GetSharedInstance().GetLocalizedString(10), c.text);
    EXPECT_EQ(ResourceBundle::GetSharedInstance().GetLocalizedString(11), u"");
  }
}

TEST_F(ResourceBundleTest, WithoutLocalePacksTextsAreEmpty) {
  // The fallback's name is answered although it has no pack either.
  EXPECT_EQ(
      ResourceBundle::InitSharedInstanceWithLocale("fr", ResourceBundle::LOAD_COMMON_RESOURCES),
      kFallbackLocale);
  EXPECT_EQ(ResourceBundle::GetSharedInstance().GetLocalizedString(10), u"");
}

TEST_F(ResourceBundleTest, ResourcesComeFromTheMatchingScaleFirst) {
  ResourceBundle::InitSharedInstanceWithLocale("", ResourceBundle::DO_NOT_LOAD_COMMON_RESOURCES);
  ResourceBundle& bundle = ResourceBundle::GetSharedInstance();
  bundle.AddDataPackFromPath(WritePack("plain.pack", {{1, "plain"}, {2, "only plain"}}),
                             kScaleFactorNone);
  bundle.AddDataPackFromPath(WritePack("2x.pack", {{1, "double"}}), k200Percent);
  // Added twice: kept once.
  bundle.AddDataPackFromPath(assets_.GetPath().Append("plain.pack"), kScaleFactorNone);
  // The load fails and the pack is left out, without disturbing the lookups below.
  bundle.AddDataPackFromPath(assets_.GetPath().Append("missing.pack"), kScaleFactorNone);

  // Id 1 is in both packs, id 2 only in the unscaled one and id 3 in neither. There is no 100%
  // pack, so that request is answered by the unscaled one.
  EXPECT_EQ(bundle.GetRawDataResourceForScale(1, k200Percent), "double");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(1, k100Percent), "plain");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(2, k200Percent), "only plain");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(3, k100Percent), "");

  const std::shared_ptr<const std::vector<uint8_t>> bytes = bundle.LoadDataResourceBytes(1);
  ASSERT_NE(bytes, nullptr);
  // Unscaled packs are tried first here, so "plain" wins although a 2x version exists.
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "plain");
  EXPECT_EQ(bundle.LoadDataResourceBytes(3), nullptr);

  const gfx::MultiScaleImage& image = bundle.GetNativeImageNamed(1);
  // The unscaled pack fills the 1x slot and the 200% pack the 2x one. The resources are plain
  // words and not PNG data, so only the count and the scales are checked.
  ASSERT_EQ(image.png_representations().size(), 2u);
  EXPECT_EQ(image.png_representations()[0].scale, 1.0f);
  EXPECT_EQ(image.png_representations()[1].scale, 2.0f);
  // Equal addresses show that the second call returned the stored entry and did not build another.
  EXPECT_EQ(&bundle.GetNativeImageNamed(1), &image) << "cached";
  EXPECT_TRUE(bundle.GetNativeImageNamed(3).IsEmpty());
}

}  // namespace
}  // namespace ui
