/*
 * Checks the loaders on pictures encoded on the spot, on files in a temporary folder, on an
 * archive and on system icons. Most cases compare the list of scales in the set, which shows both
 * what was loaded and in which order, and the size at scale 1, which shows that pixels were
 * divided by the scale. Failing inputs are also checked for leaving the set without an addition.
 */
#include "src/api/image_loading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/ui/jpeg_codec.h"
#include "engine/ui/png_codec.h"
#include "engine/ui/testing/test_bitmaps.h"
#include "src/api/image_loading_win.h"
#include "src/archive/archive_writer.h"

namespace brindlex {
namespace {

using gfx::testing::PixelAt;
using gfx::testing::SolidBitmap;

// The size is chosen by the caller so that a test can tell from the dimensions which picture was
// loaded.
std::vector<uint8_t> PngBytes(int32_t width, int32_t height, uint32_t colour = 0xFF336699) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(gfx::PngCodec::Encode(SolidBitmap(width, height, colour), false, &bytes));
  return bytes;
}

std::vector<uint8_t> JpegBytes(int32_t width, int32_t height) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(gfx::JpegCodec::Encode(SolidBitmap(width, height, 0xFF808080), 90, &bytes));
  return bytes;
}

// Keeps the set's own order, so a comparison also checks the order of loading.
std::vector<float> ScalesOf(const gfx::ScaledBitmapSet& set) {
  std::vector<float> scales;
  for (const gfx::ImageRepresentation& representation : set.image_reps())
    scales.push_back(representation.scale());
  return scales;
}

TEST(ImageLoadingTest, ScaleFactorsComeFromTheNameSuffix) {
  const struct {
    const char* path;
    float scale;
  } cases[] = {
      {"/icons/tray@2x.png", 2.0f},
      {"/icons/tray@2X.PNG", 2.0f},
      {"tray@1.5x.jpg", 1.5f},
      {"tray@1.25x.png", 1.25f},
      {"tray@2x", 2.0f},
      {"tray.png", 1.0f},
      {"/icons@2x/tray.png", 1.0f},
      {"tray@7x.png", 1.0f},
      {"tray@2x.backup.png", 1.0f},
      {"tray@5x.png", 5.0f},
  };
  for (const auto& test_case : cases)
    EXPECT_EQ(ScaleFactorFromFileName(base::FilePath(test_case.path)), test_case.scale)
        << test_case.path;
}

TEST(ImageLoadingTest, BuffersArePngThenJpegThenRawPixels) {
  // A PNG stays a PNG even with a raw size given.
  gfx::ScaledBitmapSet set;
  // The picture is 3 wide while the raw size says 2, so a width of 3 proves that the PNG decoder
  // was used.
  ASSERT_TRUE(AddImageRepFromBuffer(&set, PngBytes(3, 2), 2, 2, 1.0));
  EXPECT_EQ(set.image_reps()[0].pixel_width(), 3);
  // A JPEG reports itself opaque.
  ASSERT_TRUE(AddImageRepFromBuffer(&set, JpegBytes(4, 4), 0, 0, 2.0));
  EXPECT_EQ(set.image_reps()[1].bitmap().alpha_type(), gfx::AlphaType::kOpaque);
  EXPECT_EQ(ScalesOf(set), (std::vector<float>{1.0f, 2.0f}));

  // A 2 × 2 picture needs 2 × 2 × 4 = 16 bytes, which the first rows approach from both sides. The
  // last row has 0x40000000 × 4 = 2^32 bytes, too many for 31 bits although its width fits an
  // int32_t.
  const struct {
    const char* name;
    size_t length;
    int32_t width;
    int32_t height;
    bool added;
  } cases[] = {
      {"exactly 4 x width x height", 16, 2, 2, true},
      {"one byte short", 15, 2, 2, false},
      {"extra bytes are ignored", 17, 2, 2, true},
      {"no width", 16, 0, 2, false},
      {"no height", 16, 2, 0, false},
      {"negative width", 16, -2, 2, false},
      {"negative height", 16, 2, -2, false},
      {"huge dimensions", 16, 65535, 65535, false},
      {"a row beyond 31 bits", 16, 0x40000000, 1, false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    gfx::ScaledBitmapSet raw;
    // The repeated 0x80 byte is neither a PNG nor a JPEG, so both decoders fail and the raw path
    // decides.
    std::vector<uint8_t> bytes(test_case.length, 0x80);
    EXPECT_EQ(AddImageRepFromBuffer(&raw, bytes, test_case.width, test_case.height, 1.5),
              test_case.added);
    EXPECT_EQ(raw.image_reps().size(), test_case.added ? 1u : 0u);
    if (test_case.added) {
      EXPECT_EQ(raw.image_reps()[0].scale(), 1.5f);
      // Pixel (1, 1) is the last of the four, so it is right only if the second row was copied
      // too.
      EXPECT_EQ(PixelAt(raw.image_reps()[0].bitmap(), 1, 1), 0x80808080u);
    }
  }
}

// Gives each test its own temporary folder, with helpers to write a file there or just to name
// one, which may not exist.
class ImageFileLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.CreateUniqueTempDir()); }

  base::FilePath Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const base::FilePath path = folder_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    return path;
  }
  base::FilePath Path(const std::string& name) const { return folder_.GetPath().Append(name); }

  base::ScopedTempDir folder_;
};

TEST_F(ImageFileLoadingTest, APlainNameGathersItsSiblings) {
  Write("icon.png", PngBytes(4, 4));
  Write("icon@2x.png", PngBytes(8, 8));
  // Holds JPEG bytes under a .png name: the decoder is chosen by content, not by extension.
  Write("icon@1.5x.png", JpegBytes(6, 6));
  // Not in the table, and not decodable: both left out.
  Write("icon@7x.png", PngBytes(28, 28));
  // The suffix is in the table, so this file is tried, and its failure must not undo the others.
  Write("icon@3x.png", std::vector<uint8_t>(40, 'x'));
  gfx::ScaledBitmapSet set;
  ASSERT_TRUE(ImageLoadAllScales(&set, Path("icon.png")));
  // Table order, after the plain file.
  EXPECT_EQ(ScalesOf(set), (std::vector<float>{1.0f, 1.5f, 2.0f}));
  EXPECT_EQ(set.size(), gfx::Size(4, 4));
}

TEST_F(ImageFileLoadingTest, ASiblingAloneIsEnough) {
  Write("logo@2x.png", PngBytes(8, 8));
  gfx::ScaledBitmapSet set;
  EXPECT_TRUE(ImageLoadAllScales(&set, Path("logo.png")));
  EXPECT_EQ(ScalesOf(set), (std::vector<float>{2.0f}));
  // The 8 × 8 file at scale 2 counts as 8 / 2 = 4 on each side.
  EXPECT_EQ(set.size(), gfx::Size(4, 4));

  gfx::ScaledBitmapSet nothing;
  EXPECT_FALSE(ImageLoadAllScales(&nothing, Path("missing.png")));
  EXPECT_TRUE(nothing.IsNull());
}

TEST_F(ImageFileLoadingTest, ANameWithASuffixIsLoadedAloneAtItsScale) {
  Write("badge.png", PngBytes(4, 4));
  Write("badge@2x.png", PngBytes(8, 8));
  Write("BADGE@3X.PNG", PngBytes(12, 12));
  // The plain badge.png also exists, yet one scale is expected each time. Both pictures come to 4
  // × 4 at scale 1: 8 / 2 and 12 / 3.
  for (const auto& [name, scale] :
       {std::pair{"badge@2x.png", 2.0f}, std::pair{"BADGE@3X.PNG", 3.0f}}) {
    SCOPED_TRACE(name);
    gfx::ScaledBitmapSet set;
    ASSERT_TRUE(ImageLoadAllScales(&set, Path(name)));
    EXPECT_EQ(ScalesOf(set), (std::vector<float>{scale}));
    EXPECT_EQ(set.size(), gfx::Size(4, 4));
  }
}

TEST_F(ImageFileLoadingTest, FilesAreNeverTakenForRawPixels) {
  // 64 bytes would be exactly 4 × 4 raw pixels, but a file has no given size, so it is refused.
  Write("raw.png", std::vector<uint8_t>(64, 0xFF));
  gfx::ScaledBitmapSet set;
  EXPECT_FALSE(AddImageRepFromFile(&set, Path("raw.png"), 1.0));
  EXPECT_TRUE(set.image_reps().empty());
}

TEST_F(ImageFileLoadingTest, FilesInsideTheArchiveAreReadFromIt) {
  ArchiveWriter writer;
  const std::vector<uint8_t> one_x = PngBytes(2, 2), two_x = PngBytes(4, 4);
  ASSERT_TRUE(writer.AddFile("images/tray.png", std::string(one_x.begin(), one_x.end())));
  // Only the 2x file is marked unpacked, so the one load covers both settings.
  ASSERT_TRUE(writer.AddFile("images/tray@2x.png", std::string(two_x.begin(), two_x.end()),
                             ArchiveWriterFileOptions{.unpacked = true}));
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(Path("app.vesk"), &error)) << error;
  gfx::ScaledBitmapSet set;
  // The archive is named like a folder in the path, and the sibling search works on that path
  // unchanged.
  ASSERT_TRUE(ImageLoadAllScales(&set, Path("app.vesk").Append("images/tray.png")));
  EXPECT_EQ(ScalesOf(set), (std::vector<float>{1.0f, 2.0f}));
}

TEST(ImageIconLoadingTest, IconsGiveTheirPictureAtScaleOne) {
  winsys::HICON icon =
      winsys::CreateIconFromPixels(winsys::IconPixels{1, 1, {0x10, 0x20, 0x30, 0xFF}});
  gfx::ScaledBitmapSet set;
  ASSERT_TRUE(AddImageRepFromIcon(&set, icon));
  // The icon's bytes run blue, green, red, alpha, so 10 20 30 FF reads back as 0xFF302010.
  EXPECT_EQ(PixelAt(set.image_reps()[0].bitmap(), 0, 0), 0xFF302010u);
  EXPECT_TRUE(winsys::DestroyIcon(icon));
  EXPECT_FALSE(AddImageRepFromIcon(&set, nullptr));
  // An icon the system made without a picture.
  winsys::HICON blank = winsys::CreateIcon(4, 4);
  EXPECT_FALSE(AddImageRepFromIcon(&set, blank));
  EXPECT_TRUE(winsys::DestroyIcon(blank));
  // Still the one picture from the first icon: neither the null handle nor the blank icon added
  // anything.
  EXPECT_EQ(set.image_reps().size(), 1u);
}

}  // namespace
}  // namespace brindlex
