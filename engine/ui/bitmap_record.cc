/*
 * Turns a bitmap into a self-contained byte record and back. Encoding writes a nine-byte header
 * and then the rows without stride padding; decoding checks the header and the exact length first,
 * then builds the picture in a local bitmap that reaches the caller only on success.
 */
#include "engine/ui/bitmap_record.h"

#include <cstring>
#include <limits>
#include <utility>

namespace gfx {

namespace {

constexpr size_t kHeaderSize = 9;

void PutUint32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t ReadUint32(std::span<const uint8_t> bytes) {
  // Each byte is widened before its shift: promoted to int, a top byte of 0x80 or more would shift
  // into the sign bit.
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

}  // namespace

std::vector<uint8_t> EncodeBitmapRecord(const Bitmap& bitmap) {
  std::vector<uint8_t> record;
  const bool has_pixels = !bitmap.IsEmpty();
  const ImageInfo info = has_pixels ? bitmap.info() : ImageInfo{0, 0, bitmap.alpha_type()};
  const size_t row_size = size_t(info.width) * kBytesPerPixel;
  record.reserve(kHeaderSize + row_size * size_t(info.height));
  PutUint32(&record, static_cast<uint32_t>(info.width));
  PutUint32(&record, static_cast<uint32_t>(info.height));
  record.push_back(static_cast<uint8_t>(info.alpha_type));
  for (int32_t y = 0; y < info.height; ++y)
    record.insert(record.end(), bitmap.row(y), bitmap.row(y) + row_size);
  return record;
}

bool DecodeBitmapRecord(std::span<const uint8_t> record, Bitmap* bitmap) {
  if (record.size() < kHeaderSize)
    return false;
  const uint32_t width = ReadUint32(record.subspan(0, 4));
  const uint32_t height = ReadUint32(record.subspan(4, 4));
  const uint8_t alpha = record[8];
  // Both casts below rely on this: a width of 0xFFFFFFFF would otherwise turn into -1.
  if (alpha > static_cast<uint8_t>(AlphaType::kUnpremultiplied) ||
      width > uint32_t{std::numeric_limits<int32_t>::max()} ||
      height > uint32_t{std::numeric_limits<int32_t>::max()}) {
    return false;
  }
  const std::span<const uint8_t> pixels = record.subspan(kHeaderSize);
  const ImageInfo info{static_cast<int32_t>(width), static_cast<int32_t>(height),
                       static_cast<AlphaType>(alpha)};
  if (width == 0 || height == 0) {
    // Only 0 × 0 stands for the empty bitmap, so 0 × 5 is refused.
    if (!pixels.empty() || width != height)
      return false;
    *bitmap = Bitmap();
    return true;
  }
  const size_t row_bytes = info.MinRowBytes();
  // A refused size is SIZE_MAX, which no span length equals. A 2 × 2 record needs 2 × 8 = 16 pixel
  // bytes.
  if (row_bytes == 0 || info.ComputeByteSize(row_bytes) != pixels.size())
    return false;
  Bitmap decoded;
  if (!decoded.AllocatePixels(info) || !decoded.WritePixels(info, pixels, row_bytes, 0, 0))
    return false;
  *bitmap = std::move(decoded);
  return true;
}

}  // namespace gfx
