/*
 * Pins down the size arithmetic, allocation limits, alpha conversion, bounds checks and clipping
 * of bitmaps. Expected values are worked out by hand from four bytes per pixel, and pixels are
 * compared as 0xAARRGGBB numbers although memory holds blue first.
 */
#include "engine/ui/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ui/testing/test_bitmaps.h"

namespace gfx {
namespace {

using testing::MakeBitmap;
using testing::PixelAt;

// ComputeByteSize() answers SIZE_MAX for a refused description, which keeps it apart from the
// valid size 0.
constexpr size_t kRefused = std::numeric_limits<size_t>::max();

TEST(BitmapTest, ByteSizesOfDescriptions) {
  struct SizeCase {
    const char* name;
    int32_t width;
    int32_t height;
    size_t expected;
  };
  // 0x20000000 pixels take 0x80000000 bytes, one more than 31 bits hold. 0x4000 × 4 × 0x7FFF is
  // 2147418112, which is 65535 below the limit.
  const SizeCase cases[] = {
      {"packed rows", 3, 2, 24},
      {"no rows", 7, 0, 0},
      {"no columns", 0, 5, 0},
      {"negative width", -2, 2, kRefused},
      {"negative height", 2, -2, kRefused},
      {"a row that does not fit in 31 bits", 0x20000000, 1, kRefused},
      {"just below the limit", 0x4000, 0x7FFF, size_t{0x4000} * 4 * 0x7FFF},
      {"65535 squared", 65535, 65535, kRefused},
  };
  for (const SizeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const ImageInfo info{test_case.width, test_case.height};
    EXPECT_EQ(info.ComputeByteSize(info.MinRowBytes()), test_case.expected);
  }
  // A stride longer than the row counts in all rows but the last.
  EXPECT_EQ((ImageInfo{2, 3}).ComputeByteSize(12), 12u * 2 + 8);
  // A row of two pixels needs 8 bytes, so a stride of 7 would make rows overlap.
  EXPECT_EQ((ImageInfo{2, 3}).ComputeByteSize(7), kRefused);
}

TEST(BitmapTest, AllocationRefusesWhatTheLibraryDoesNotMake) {
  Bitmap bitmap;
  EXPECT_FALSE(bitmap.AllocatePixels(ImageInfo{65535, 65535}));
  // The byte size of 0 × 4 is a valid 0, yet allocation fails because the description is empty.
  EXPECT_FALSE(bitmap.AllocatePixels(ImageInfo{0, 4}));
  EXPECT_FALSE(bitmap.AllocatePixels(ImageInfo{-1, 4}));
  EXPECT_FALSE(bitmap.HasPixels());
  ASSERT_TRUE(bitmap.AllocatePixels(ImageInfo{3, 2}));
  EXPECT_EQ(bitmap.row_bytes(), 12u);
  EXPECT_EQ(bitmap.ComputeByteSize(), 24u);
  EXPECT_EQ(bitmap.storage()->size(), 24u);
}

TEST(BitmapTest, WritesAndReadsConvertTheAlphaType) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.AllocatePixels(ImageInfo{2, 1, AlphaType::kPremultiplied}));
  // Blue, green, red, alpha: half-transparent orange, then fully transparent white.
  const std::vector<uint8_t> unpremultiplied = {0x00, 0x80, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x00};
  const ImageInfo source{2, 1, AlphaType::kUnpremultiplied};
  ASSERT_TRUE(bitmap.WritePixels(source, unpremultiplied, 8, 0, 0));
  // Red is 0xFF × 0x80 / 255 = 0x80 and green 0x80 × 0x80 / 255 ≈ 64, or 0x40.
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x80804000u);
  EXPECT_EQ(PixelAt(bitmap, 1, 0), 0x00000000u);

  std::vector<uint8_t> read(8);
  ASSERT_TRUE(bitmap.ReadPixels(source, read, 8, 0, 0));
  // Green comes back as 64 × 255 / 128 = 127.5, rounded up to 0x80. The white of the second pixel
  // is lost for good, since multiplying by alpha 0 left only zeros.
  EXPECT_EQ(read, (std::vector<uint8_t>{0x00, 0x80, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00}));
}

TEST(BitmapTest, RegionsOutsideAndShortBuffersAreRefused) {
  Bitmap bitmap = MakeBitmap(2, 2, [](int32_t, int32_t) { return 0xFF112233u; });
  const std::vector<uint8_t> bytes(16, 0xAB);
  const ImageInfo two_by_two{2, 2};
  // The 16 bytes are exactly enough for 2 × 2 at stride 8, so only the position can fail here:
  // columns 1 and 2 of a bitmap that ends at column 1.
  EXPECT_FALSE(bitmap.WritePixels(two_by_two, bytes, 8, 1, 0));
  EXPECT_FALSE(bitmap.WritePixels(two_by_two, bytes, 8, -1, 0));
  EXPECT_FALSE(bitmap.WritePixels(two_by_two, std::span(bytes).first(15), 8, 0, 0));
  EXPECT_FALSE(bitmap.WritePixels(ImageInfo{-2, 2}, bytes, 8, 0, 0));
  // None of the refused writes may leave a 0xAB byte behind.
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF112233u);

  std::vector<uint8_t> small(4);
  EXPECT_FALSE(bitmap.ReadPixels(two_by_two, small, 8, 0, 0));
  // Four bytes would do for one pixel; the refusal comes from the bitmap having none.
  EXPECT_FALSE(Bitmap().ReadPixels(ImageInfo{1, 1}, small, 4, 0, 0));
}

TEST(BitmapTest, SubsetsAreClippedCopies) {
  const Bitmap bitmap =
      MakeBitmap(4, 4, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 4 + x); });
  // Columns 2 to 6 are clipped to 2 and 3, which leaves 2 × 2. Its first pixel is the source's (2,
  // 1), 1 × 4 + 2 = 6, and its last is (3, 2), 2 × 4 + 3 = 11.
  const Bitmap subset = bitmap.CopySubset(2, 1, 5, 2);
  ASSERT_EQ(subset.width(), 2);
  ASSERT_EQ(subset.height(), 2);
  EXPECT_EQ(PixelAt(subset, 0, 0), 0xFF000006u);
  EXPECT_EQ(PixelAt(subset, 1, 1), 0xFF00000Bu);
  EXPECT_NE(subset.storage(), bitmap.storage());
  // Column 4 is the first one past the right edge; the region from -3 ends before column 0.
  EXPECT_TRUE(bitmap.CopySubset(4, 0, 2, 2).IsEmpty());
  EXPECT_TRUE(bitmap.CopySubset(-3, -3, 2, 2).IsEmpty());
}

}  // namespace
}  // namespace gfx
