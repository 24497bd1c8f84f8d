/*
 * Checks thumbnails of real files in a temporary folder: a generated 40x20 picture, a text file, a
 * missing name and the folder itself. One test takes sizes and errors through the direct call, the
 * other goes through the provider that the image module uses. In both, a result has either an
 * image or an error text.
 */
#include "src/platform_win/file_thumbnail.h"

#include <gtest/gtest.h>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/png_codec.h"

namespace brindlex {
namespace {

class FileThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    gfx::Bitmap picture;
    ASSERT_TRUE(picture.AllocatePixels({40, 20, gfx::AlphaType::kPremultiplied}));
    // Every byte 0xFF makes opaque white, which is a valid premultiplied colour.
    std::fill(picture.pixels(), picture.pixels() + picture.ComputeByteSize(), 0xFF);
    std::vector<uint8_t> png;
    ASSERT_TRUE(gfx::PngCodec::Encode(picture, false, &png));
    picture_ = dir_.GetPath().Append("picture.png");
    ASSERT_TRUE(base::WriteFile(picture_, std::string(png.begin(), png.end())));
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("notes.txt"), "text"));
  }

  base::ScopedTempDir dir_;
  base::FilePath picture_;
};

TEST_F(FileThumbnailTest, ThumbnailsAtTheRequestedWidthOrTheirError) {
  struct Case {
    base::FilePath path;
    int32_t width;
    int32_t height;
    std::string_view error;
    int32_t image_width;
    // Follows from the width alone: 256 * 20 / 40 = 128 although 64 was asked for, and 20 * 20 /
    // 40 = 10 although 500 was.
    int32_t image_height;
  } const cases[] = {
      {picture_, 0, 100, kThumbnailEmptySizeError, 0, 0},
      {picture_, 100, 0, kThumbnailEmptySizeError, 0, 0},
      {dir_.GetPath().Append("missing.png"), 64, 64, kThumbnailNoItemError, 0, 0},
      {dir_.GetPath().Append("notes.txt"), 64, 64, kThumbnailNoPictureError, 0, 0},
      {dir_.GetPath(), 64, 64, kThumbnailNoPictureError, 0, 0},
      // The width decides; the picture keeps its proportions, scaled up or down.
      {picture_, 256, 64, "", 256, 128},
      {picture_, 20, 500, "", 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value() + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const ThumbnailResult result = CreateThumbnailImage(c.path, c.width, c.height);
    EXPECT_EQ(result.error, c.error);
    // The image must be empty exactly when an error is expected; its size is read only in the
    // other rows.
    EXPECT_EQ(result.image.IsEmpty(), !c.error.empty());
    if (c.error.empty()) {
      const gfx::Bitmap bitmap = result.image.AsBitmap();
      EXPECT_EQ(bitmap.width(), c.image_width);
      EXPECT_EQ(bitmap.height(), c.image_height);
    }
  }
}

TEST_F(FileThumbnailTest, TheImageModulesProviderGivesTheImageOrWhyThereIsNone) {
  // Starts with a text of its own, so the check after the first call shows that success clears the
  // error and does not just leave it alone.
  std::string_view error = "unset";
  EXPECT_EQ(FileThumbnailForImageModule(picture_, gfx::Size(80, 80), &error).AsBitmap().width(),
            80);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(
      FileThumbnailForImageModule(dir_.GetPath().Append("notes.txt"), gfx::Size(64, 64), &error)
          .IsEmpty());
  EXPECT_EQ(error, kThumbnailNoPictureError);
}

}  // namespace
}  // namespace brindlex
