// The lossless bitmap record: a bitmap as bytes that another process reads back pixel for pixel
// (images inside messages).
//
//   width        4 bytes, little-endian
//   height       4 bytes, little-endian
//   alpha type   1 byte (0 opaque, 1 premultiplied, 2 unpremultiplied)
//   pixels       width × height × 4 bytes, rows from the top, no padding
//
// A bitmap without pixels is written as 0 × 0 with no pixel bytes. Records come from other
// processes: reading checks every field, the size against the bitmap library's limits, and that
// the length is exact, before anything is allocated.
//
// Threading: any thread.
#ifndef ENGINE_UI_BITMAP_RECORD_H_
#define ENGINE_UI_BITMAP_RECORD_H_

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/bitmap.h"

namespace gfx {

std::vector<uint8_t> EncodeBitmapRecord(const Bitmap& bitmap);

// True and `bitmap` set (the empty bitmap for a 0 × 0 record) for a well-formed record; false and
// `bitmap` untouched otherwise.
bool DecodeBitmapRecord(std::span<const uint8_t> record, Bitmap* bitmap);

}  // namespace gfx

#endif  // ENGINE_UI_BITMAP_RECORD_H_
