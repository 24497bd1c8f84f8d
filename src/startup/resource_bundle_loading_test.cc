/*
 * Runs LoadResourceBundle against a temporary data-file folder, writing small packs there and
 * reading them back through the shared bundle. The bundle belongs to the process, so it has to be
 * cleaned up between loads that must start afresh.
 */
#include "src/startup/resource_bundle_loading.h"

#include <gtest/gtest.h>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/ui/data_pack.h"
#include "engine/ui/resource_bundle.h"

namespace brindlex {
namespace {

class LoadResourceBundleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets_.CreateUniqueTempDir());
    assets_override_.emplace(base::DIR_ASSETS, assets_.GetPath());
    ASSERT_TRUE(base::CreateDirectory(assets_.GetPath().Append(ui::kLocalesFolderName)));
  }
  void TearDown() override { ui::ResourceBundle::CleanupSharedInstance(); }

  base::ScopedTempDir assets_;
  // Declared after assets_, so it is destroyed first and the override ends before the folder goes.
  std::optional<base::ScopedPathOverride> assets_override_;
};

TEST_F(LoadResourceBundleTest, LoadsTheLocaleAndTheRuntimesPack) {
  ASSERT_TRUE(ui::DataPack::WriteToDisk(
      {{5, "Hallo"}}, assets_.GetPath().Append(ui::kLocalesFolderName).Append("de.pack")));
  ASSERT_TRUE(
      ui::DataPack::WriteToDisk({{9, "data"}}, assets_.GetPath().Append(kResourcesPackFileName)));
  EXPECT_EQ(LoadResourceBundle("de"), "de");
  ui::ResourceBundle& bundle = ui::ResourceBundle::GetSharedInstance();
  EXPECT_EQ(bundle.GetLocalizedString(5), u"Hallo");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(9, ui::k100Percent), "data");

  // A second load chooses the locale again and keeps the pack.
  EXPECT_EQ(LoadResourceBundle("xx"), ui::kFallbackLocale);
  // `bundle` was taken before the second load and still answers, so the load reuses the instance;
  // the text is gone because the fallback locale has no pack in this folder.
  EXPECT_EQ(bundle.GetLocalizedString(5), u"");
  EXPECT_EQ(bundle.GetRawDataResourceForScale(9, ui::k100Percent), "data");
}

TEST_F(LoadResourceBundleTest, MissingOrMalformedPackLeavesAnEmptyBundle) {
  // The missing case must run first: the file written for the malformed one stays in the folder.
  for (const char* contents : {static_cast<const char*>(nullptr), "not a pack"}) {
    SCOPED_TRACE(contents ? contents : "missing");
    if (contents) {
      ASSERT_TRUE(base::WriteFile(assets_.GetPath().Append(kResourcesPackFileName), contents));
    }
    EXPECT_EQ(LoadResourceBundle(""), ui::kFallbackLocale);
    ASSERT_TRUE(ui::ResourceBundle::HasSharedInstance());
    EXPECT_EQ(
        ui::ResourceBundle::GetSharedInstance().GetRawDataResourceForScale(9, ui::k100Percent), "");
    // Without this the second pass would reuse the first one's bundle.
    ui::ResourceBundle::CleanupSharedInstance();
  }
}

}  // namespace
}  // namespace brindlex
