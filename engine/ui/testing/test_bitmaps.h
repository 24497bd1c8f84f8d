// Bitmaps made at test time, and pixel reads, for the tests of the image code and of the script
// API above it.
//
// A pixel is written as 0xAARRGGBB (premultiplied), the way colours are usually spelled; in
// memory that is the bytes blue, green, red, alpha.
#ifndef ENGINE_UI_TESTING_TEST_BITMAPS_H_
#define ENGINE_UI_TESTING_TEST_BITMAPS_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/logging.h"
#include "engine/ui/bitmap.h"

namespace gfx::testing {

inline void SetPixel(const Bitmap& bitmap, int32_t x, int32_t y, uint32_t argb) {
  uint8_t* pixel = bitmap.row(y) + size_t(x) * kBytesPerPixel;
  pixel[0] = static_cast<uint8_t>(argb);
  pixel[1] = static_cast<uint8_t>(argb >> 8);
  pixel[2] = static_cast<uint8_t>(argb >> 16);
  pixel[3] = static_cast<uint8_t>(argb >> 24);
}

inline uint32_t PixelAt(const Bitmap& bitmap, int32_t x, int32_t y) {
  const uint8_t* pixel = bitmap.row(y) + size_t(x) * kBytesPerPixel;
  return uint32_t{pixel[0]} | uint32_t{pixel[1]} << 8 | uint32_t{pixel[2]} << 16 |
         uint32_t{pixel[3]} << 24;
}

// A width × height bitmap whose pixel (x, y) is colour(x, y).
inline Bitmap MakeBitmap(int32_t width,
                         int32_t height,
                         const std::function<uint32_t(int32_t x, int32_t y)>& colour,
                         AlphaType alpha_type = AlphaType::kPremultiplied) {
  Bitmap bitmap;
  CHECK(bitmap.AllocatePixels(ImageInfo{width, height, alpha_type}));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      SetPixel(bitmap, x, y, colour(x, y));
  }
  return bitmap;
}

inline Bitmap SolidBitmap(int32_t width, int32_t height, uint32_t argb) {
  return MakeBitmap(
      width, height, [argb](int32_t, int32_t) { return argb; },
      argb >> 24 == 0xFF ? AlphaType::kOpaque : AlphaType::kPremultiplied);
}

// Every pixel, row by row.
inline std::vector<uint32_t> AllPixels(const Bitmap& bitmap) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    for (int32_t x = 0; x < bitmap.width(); ++x)
      pixels.push_back(PixelAt(bitmap, x, y));
  }
  return pixels;
}

// True when every channel of the two colours differs by at most `tolerance`.
inline bool ColoursNear(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance)
      return false;
  }
  return true;
}

}  // namespace gfx::testing

#endif  // ENGINE_UI_TESTING_TEST_BITMAPS_H_
