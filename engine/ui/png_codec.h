// PngCodec: the UI toolkit's PNG codec, on libpng.
//
// Decoding gives a premultiplied 32-bit bitmap whatever the file's own format (palette, grey,
// 16-bit channels and interlacing are all converted). The declared size is checked against the
// bitmap library's limits before anything is allocated, so a file that claims to be huge is
// refused at once, and a file that ends early or is damaged anywhere fails without a bitmap.
//
// Threading: any thread; no shared state.
#ifndef ENGINE_UI_PNG_CODEC_H_
#define ENGINE_UI_PNG_CODEC_H_

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/bitmap.h"

namespace gfx {

class PngCodec {
 public:
  // zlib's level for everything the codec writes: its own default trade of size for time.
  static constexpr int kCompressionLevel = 6;

  PngCodec() = delete;

  // True and `bitmap` set to the picture on success; false and `bitmap` untouched otherwise.
  static bool Decode(std::span<const uint8_t> input, Bitmap* bitmap);

  // Encodes `bitmap` as an 8-bit RGBA PNG (RGB with `discard_transparency`). False, `output`
  // untouched, for a bitmap without pixels or when libpng fails.
  static bool Encode(const Bitmap& bitmap, bool discard_transparency, std::vector<uint8_t>* output);
};

}  // namespace gfx

#endif  // ENGINE_UI_PNG_CODEC_H_
