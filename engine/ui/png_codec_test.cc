#include "engine/ui/png_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "engine/ui/testing/test_bitmaps.h"

namespace gfx {
namespace {

using testing::AllPixels;
using testing::ColoursNear;
using testing::MakeBitmap;
using testing::PixelAt;

// Writes a PNG of raw rows straight through libpng, so that the decoder meets the formats other
// encoders make (palette, grey, 16-bit channels, interlacing).
struct RawPng {
  uint32_t width;
  uint32_t height;
  int color_type;
  int bit_depth;
  int interlace = PNG_INTERLACE_NONE;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_color> palette = {};
  std::vector<uint8_t> transparency = {};
};

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> WritePng(const RawPng& raw) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, &AppendBytes, nullptr);
  png_set_IHDR(png, info, raw.width, raw.height, raw.bit_depth, raw.color_type, raw.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!raw.palette.empty())
    png_set_PLTE(png, info, raw.palette.data(), static_cast<int>(raw.palette.size()));
  if (!raw.transparency.empty()) {
    png_set_tRNS(png, info, raw.transparency.data(), static_cast<int>(raw.transparency.size()),
                 nullptr);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const std::vector<uint8_t>& row : raw.rows)
    rows.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Rewrites the size in the header chunk (and its checksum) of an encoded PNG.
void SetDeclaredSize(std::vector<uint8_t>* png, uint32_t width, uint32_t height) {
  auto put = [png](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      (*png)[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  // Signature (8), length (4), "IHDR" (4), then width and height; the checksum covers the type
  // and the 13 bytes of data.
  put(16, width);
  put(20, height);
  put(29, static_cast<uint32_t>(crc32(0, png->data() + 12, 17)));
}

TEST(PngCodecTest, RoundTripKeepsPremultipliedPixels) {
  const Bitmap original = MakeBitmap(3, 2, [](int32_t x, int32_t y) {
    const uint32_t colours[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                                0x80400000, 0x00000000, 0xC0102030};
    return colours[y * 3 + x];
  });
  std::vector<uint8_t> encoded;
  ASSERT_TRUE(PngCodec::Encode(original, /*discard_transparency=*/false, &encoded));
  Bitmap decoded;
  ASSERT_TRUE(PngCodec::Decode(encoded, &decoded));
  EXPECT_EQ(decoded.width(), 3);
  EXPECT_EQ(decoded.height(), 2);
  EXPECT_EQ(decoded.alpha_type(), AlphaType::kPremultiplied);
  const std::vector<uint32_t> want = AllPixels(original);
  const std::vector<uint32_t> got = AllPixels(decoded);
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(ColoursNear(got[i], want[i], 1)) << i << ": " << std::hex << got[i];
}

TEST(PngCodecTest, DiscardingTransparencyWritesAnOpaqueFile) {
  std::vector<uint8_t> encoded;
  ASSERT_TRUE(PngCodec::Encode(MakeBitmap(1, 1, [](int32_t, int32_t) { return 0x80402010u; }),
                               /*discard_transparency=*/true, &encoded));
  Bitmap decoded;
  ASSERT_TRUE(PngCodec::Decode(encoded, &decoded));
  EXPECT_EQ(decoded.alpha_type(), AlphaType::kOpaque);
  EXPECT_EQ(PixelAt(decoded, 0, 0), 0xFF402010u);
}

TEST(PngCodecTest, DecodesTheFormatsOfOtherEncoders) {
  struct FormatCase {
    const char* name;
    RawPng png;
    uint32_t first_pixel;
    AlphaType alpha_type;
  };
  const FormatCase cases[] = {
      {"8-bit RGB",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, {{10, 20, 30, 40, 50, 60}}},
       0xFF0A141E,
       AlphaType::kOpaque},
      {"grey",
       {2, 1, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, {{0x7F, 0}}},
       0xFF7F7F7F,
       AlphaType::kOpaque},
      {"1-bit grey",
       {8, 1, PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE, {{0x80}}},
       0xFFFFFFFF,
       AlphaType::kOpaque},
      {"16-bit RGBA",
       {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE, {{0xFF, 0, 0, 0, 0, 0, 0xFF, 0}}},
       0xFFFF0000,
       AlphaType::kPremultiplied},
      {"palette with transparency",
       {2,
        1,
        PNG_COLOR_TYPE_PALETTE,
        8,
        PNG_INTERLACE_NONE,
        {{1, 0}},
        {{0, 0, 0}, {0xFF, 0xFF, 0}},
        {0xFF, 0x00}},
       0x00000000,
       AlphaType::kPremultiplied},
      {"interlaced",
       {3,
        3,
        PNG_COLOR_TYPE_RGB,
        8,
        PNG_INTERLACE_ADAM7,
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
       0xFF010203,
       AlphaType::kOpaque},
  };
  for (const FormatCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Bitmap decoded;
    ASSERT_TRUE(PngCodec::Decode(WritePng(test_case.png), &decoded));
    EXPECT_EQ(decoded.width(), int32_t(test_case.png.width));
    EXPECT_EQ(PixelAt(decoded, 0, 0), test_case.first_pixel);
    EXPECT_EQ(decoded.alpha_type(), test_case.alpha_type);
  }
}

TEST(PngCodecTest, DamagedInputFailsWithoutABitmap) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(PngCodec::Encode(MakeBitmap(16, 16,
                                          [](int32_t x, int32_t y) {
                                            return 0xFF000000u | uint32_t(x * 16 + y) * 0x010101u;
                                          }),
                               false, &good));
  std::vector<uint8_t> corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0xFF;
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> huge = good;
  // A tiny body that claims 65535 × 65535: refused before any pixel memory is asked for.
  SetDeclaredSize(&huge, 65535, 65535);
  std::vector<uint8_t> large_but_allowed = good;
  SetDeclaredSize(&large_but_allowed, 8000, 8000);

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a PNG", std::vector<uint8_t>(64, 'x')},
      {"corrupt body", corrupt},
      {"truncated", truncated},
      {"declared 65535 x 65535", huge},
      {"declared larger than the body", large_but_allowed},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Bitmap untouched = MakeBitmap(1, 1, [](int32_t, int32_t) { return 0xFF123456u; });
    EXPECT_FALSE(PngCodec::Decode(test_case.bytes, &untouched));
    EXPECT_EQ(PixelAt(untouched, 0, 0), 0xFF123456u);
  }
}

TEST(PngCodecTest, NothingIsEncodedWithoutPixels) {
  std::vector<uint8_t> encoded = {1, 2, 3};
  EXPECT_FALSE(PngCodec::Encode(Bitmap(), false, &encoded));
  EXPECT_EQ(encoded, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace gfx
