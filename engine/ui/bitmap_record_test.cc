/*
 * Checks the bitmap record both ways: pictures survive encoding and decoding unchanged, and
 * damaged records are refused without touching the output bitmap.
 */
#include "engine/ui/bitmap_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/testing/test_bitmaps.h"

namespace gfx {
namespace {

using testing::AllPixels;
using testing::MakeBitmap;

TEST(BitmapRecordTest, RoundTripKeepsEveryPixelAndTheAlphaType) {
  // The six pixels run from 0x80000000 to 0x80000005, all different, so a swapped row or column
  // would show.
  const Bitmap original =
      MakeBitmap(3, 2, [](int32_t x, int32_t y) { return 0x80000000u | uint32_t(y * 3 + x); });
  Bitmap read;
  ASSERT_TRUE(DecodeBitmapRecord(EncodeBitmapRecord(original), &read));
  EXPECT_EQ(AllPixels(read), AllPixels(original));
  EXPECT_EQ(read.alpha_type(), AlphaType::kPremultiplied);

  // The target still holds the 3 × 2 picture here, so this also shows that an empty record
  // replaces old pixels.
  ASSERT_TRUE(DecodeBitmapRecord(EncodeBitmapRecord(Bitmap()), &read));
  EXPECT_FALSE(read.HasPixels());
}

TEST(BitmapRecordTest, MalformedRecordsAreRefused) {
  const std::vector<uint8_t> good =
      EncodeBitmapRecord(MakeBitmap(2, 2, [](int32_t, int32_t) { return 0xFF000000u; }));
  // The good record has 9 + 16 = 25 bytes; 24 and 26 must both fail.
  std::vector<uint8_t> short_pixels(good.begin(), good.end() - 1);
  std::vector<uint8_t> long_pixels = good;
  long_pixels.push_back(0);
  std::vector<uint8_t> bad_alpha = good;
  bad_alpha[8] = 7;
  // 65535 × 65535 with no pixels behind it: refused before any allocation.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 1};
  // The width reads as 0xFFFFFFFF, above the int32_t maximum.
  std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0, 0};
  std::vector<uint8_t> zero_with_pixels = {0, 0, 0, 0, 0, 0, 0, 0, 1, 9};
  const std::vector<uint8_t>* const cases[] = {&short_pixels, &long_pixels, &bad_alpha,
                                               &huge,         &negative,    &zero_with_pixels};
  for (const std::vector<uint8_t>* record : cases) {
    Bitmap untouched = MakeBitmap(1, 1, [](int32_t, int32_t) { return 0xFF010203u; });
    EXPECT_FALSE(DecodeBitmapRecord(*record, &untouched));
    EXPECT_EQ(testing::PixelAt(untouched, 0, 0), 0xFF010203u);
  }
  Bitmap read;
  // Five bytes end inside the nine-byte header.
  EXPECT_FALSE(DecodeBitmapRecord(std::vector<uint8_t>(5), &read));
}

}  // namespace
}  // namespace gfx
