// JpegCodec: the UI toolkit's JPEG codec, on libjpeg-turbo.
//
// Decoding gives an opaque 32-bit bitmap (grey, YCbCr and Adobe CMYK files alike). As with PNG,
// the declared size is checked before anything is allocated; data that ends before the picture
// does is a failure, not a picture padded with grey.
//
// Encoding writes a baseline YCbCr JPEG of the bitmap's colour bytes: alpha is not kept, so
// premultiplied pixels come out as if drawn over black.
//
// Threading: any thread; no shared state.
#ifndef ENGINE_UI_JPEG_CODEC_H_
#define ENGINE_UI_JPEG_CODEC_H_

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/bitmap.h"

namespace gfx {

class JpegCodec {
 public:
  JpegCodec() = delete;

  // True and `bitmap` set (AlphaType::kOpaque) on success; false and `bitmap` untouched
  // otherwise.
  static bool Decode(std::span<const uint8_t> input, Bitmap* bitmap);

  // Encodes `bitmap` at `quality`, which is clamped to 1..100. False, `output` untouched, for a
  // bitmap without pixels or when the library fails.
  static bool Encode(const Bitmap& bitmap, int quality, std::vector<uint8_t>* output);
};

}  // namespace gfx

#endif  // ENGINE_UI_JPEG_CODEC_H_
