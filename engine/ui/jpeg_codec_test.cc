/*
 * Checks the codec through its public calls: most pictures are made in memory, encoded, and then
 * decoded again or compared by their encoded bytes. Colours are compared with a tolerance because
 * JPEG is lossy, while failure cases check that the output arguments keep what they held before
 * the call.
 */
#include "engine/ui/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ui/testing/test_bitmaps.h"

namespace gfx {
namespace {

using testing::ColoursNear;
using testing::MakeBitmap;
using testing::PixelAt;
using testing::SolidBitmap;

// Smooth enough that the quality setting shows in the size.
Bitmap Gradient(int32_t size) {
  // Red grows with x and green with y: at size 64, x = 63 gives 63 * 255 / 64 = 251. Blue is x ^
  // y, which adds detail for a low quality to discard.
  return MakeBitmap(size, size, [size](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 255 / size) << 16 | uint32_t(y * 255 / size) << 8 |
           uint32_t((x ^ y) & 0xFF);
  });
}

TEST(JpegCodecTest, RoundTripIsCloseAndOpaque) {
  std::vector<uint8_t> encoded;
  ASSERT_TRUE(JpegCodec::Encode(SolidBitmap(16, 8, 0xFF3366CC), 95, &encoded));
  Bitmap decoded;
  ASSERT_TRUE(JpegCodec::Decode(encoded, &decoded));
  EXPECT_EQ(decoded.width(), 16);
  EXPECT_EQ(decoded.height(), 8);
  EXPECT_EQ(decoded.alpha_type(), AlphaType::kOpaque);
  EXPECT_TRUE(ColoursNear(PixelAt(decoded, 5, 5), 0xFF3366CC, 4))
      << std::hex << PixelAt(decoded, 5, 5);
}

TEST(JpegCodecTest, QualityIsClampedAndShowsInTheSize) {
  std::vector<uint8_t> low, high, below, above;
  ASSERT_TRUE(JpegCodec::Encode(Gradient(64), 10, &low));
  ASSERT_TRUE(JpegCodec::Encode(Gradient(64), 95, &high));
  EXPECT_LT(low.size(), high.size());
  // Out of range: the nearest quality in range.
  ASSERT_TRUE(JpegCodec::Encode(Gradient(64), -20, &below));
  ASSERT_TRUE(JpegCodec::Encode(Gradient(64), 500, &above));
  // Equal bytes, not just equal sizes, show the clamping: -20 must encode exactly as 1 does and
  // 500 exactly as 100 does.
  std::vector<uint8_t> lowest, highest;
  ASSERT_TRUE(JpegCodec::Encode(Gradient(64), 1, &lowest));
  ASSERT_TRUE(JpegCodec::Encode(Gradient(64), 100, &highest));
  EXPECT_EQ(below, lowest);
  EXPECT_EQ(above, highest);
}

TEST(JpegCodecTest, DamagedInputFailsWithoutABitmap) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(JpegCodec::Encode(Gradient(32), 80, &good));
  // Cut at two thirds, the data still starts as a proper JPEG, so the failure has to come from the
  // picture ending early.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() * 2 / 3);
  std::vector<uint8_t> header_only(good.begin(), good.begin() + 20);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a JPEG", std::vector<uint8_t>(100, 0x42)},
      {"truncated", truncated},
      {"header only", header_only},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // A marker pixel, so that a failed decode which still wrote to the bitmap would show.
    Bitmap untouched = SolidBitmap(1, 1, 0xFF123456u);
    EXPECT_FALSE(JpegCodec::Decode(test_case.bytes, &untouched));
    EXPECT_EQ(PixelAt(untouched, 0, 0), 0xFF123456u);
  }
}

TEST(JpegCodecTest, NothingIsEncodedWithoutPixels) {
  std::vector<uint8_t> encoded;
  EXPECT_FALSE(JpegCodec::Encode(Bitmap(), 90, &encoded));
  EXPECT_TRUE(encoded.empty());
}

}  // namespace
}  // namespace gfx
