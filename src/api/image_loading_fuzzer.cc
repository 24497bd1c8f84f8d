// Fuzz target of the buffer factory's decoding: encoded or raw bytes from a script buffer into an
// image's representations (AddImageRepFromBuffer: PNG, then JPEG, then raw pixels).
//
// The first four bytes give the raw width and height (two little-endian 16-bit values, so sizes
// stay small enough to fill); the rest is the buffer. Whatever it adds must have pixels of the
// size its description says.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/base/logging.h"
#include "engine/ui/scaled_bitmap_set.h"
#include "src/api/image_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4)
    return 0;
  const int32_t width = int16_t(data[0] | data[1] << 8);
  const int32_t height = int16_t(data[2] | data[3] << 8);
  gfx::ScaledBitmapSet set;
  if (brindlex::AddImageRepFromBuffer(&set, std::span(data + 4, size - 4), width, height, 1.0)) {
    const gfx::Bitmap& bitmap = set.image_reps().back().bitmap();
    CHECK(bitmap.HasPixels());
    CHECK_LE(bitmap.ComputeByteSize(), bitmap.storage()->size());
  }
  return 0;
}
