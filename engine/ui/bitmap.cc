/*
 * Holds four-byte pixels in reference-counted storage that is either allocated here or wrapped
 * around a caller's buffer. ImageInfo works out sizes and refuses bad ones, and both ways of
 * filling a Bitmap go through those checks before they attach storage. Reads and writes then check
 * their region and buffer once and go row by row, converting the alpha type where the two sides
 * differ. Copies of a Bitmap share storage, so a write through one shows in the others until
 * DeepCopy() separates them.
 */
#include "engine/ui/bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace gfx {

namespace {

// (a × b + 127) / 255 rounded, for bytes.
inline uint8_t MultiplyAlpha(uint8_t value, uint8_t alpha) {
  // Divides by 255 with shifts alone, rounding to nearest: 200 at alpha 128 gives 25728, then
  // (25728 + 100) >> 8 = 100, where the exact quotient is 100.39.
  const uint32_t product = uint32_t{value} * alpha + 128;
  return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

enum class RowConversion { kCopy, kPremultiply, kUnpremultiply };

RowConversion ConversionBetween(AlphaType from, AlphaType to) {
  if (from == AlphaType::kUnpremultiplied && to == AlphaType::kPremultiplied)
    return RowConversion::kPremultiply;
  if (from == AlphaType::kPremultiplied && to == AlphaType::kUnpremultiplied)
    return RowConversion::kUnpremultiply;
  // Opaque pixels read the same under every alpha type.
  return RowConversion::kCopy;
}

// Copies first and converts in place afterwards, so the source stays untouched. The two rows must
// not overlap, as memcpy requires.
void CopyRow(const uint8_t* from, uint8_t* to, size_t count, RowConversion conversion) {
  std::memcpy(to, from, count * kBytesPerPixel);
  if (conversion == RowConversion::kPremultiply)
    PremultiplyRow(to, count);
  else if (conversion == RowConversion::kUnpremultiply)
    UnpremultiplyRow(to, count);
}

// True when the region of `region`'s size at (x, y) lies inside `bounds`.
bool RegionInside(const ImageInfo& region, int32_t x, int32_t y, const ImageInfo& bounds) {
  if (region.IsEmpty() || x < 0 || y < 0)
    return false;
  // Summed in 64 bits: an x near the int32_t maximum plus a width would overflow and could pass as
  // inside.
  return int64_t{x} + region.width <= bounds.width && int64_t{y} + region.height <= bounds.height;
}

}  // namespace

size_t ImageInfo::MinRowBytes() const {
  const int64_t bytes = int64_t{width} * int64_t{kBytesPerPixel};
  // Zero stands for a width that is negative or whose row exceeds int32_t: 536870911 pixels still
  // fit, 536870912 do not. A width of 0 also gives 0, so callers test for emptiness separately.
  if (bytes < 0 || bytes > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<size_t>(bytes);
}

// The last row counts only its pixels, not its padding: 10 × 3 pixels with rows 64 bytes apart
// need 2 × 64 + 40 = 168 bytes. Refusal is the largest size_t, which callers must test for before
// using the result.
size_t ImageInfo::ComputeByteSize(size_t row_bytes) const {
  constexpr size_t kRefused = std::numeric_limits<size_t>::max();
  if (height == 0)
    return 0;
  if (width < 0 || height < 0)
    return kRefused;
  const size_t row_pixel_bytes = size_t{static_cast<uint32_t>(width)} * kBytesPerPixel;
  if (row_bytes < row_pixel_bytes || row_bytes > kMaxBitmapByteSize)
    return kRefused;
  // Both factors are below 2^31, so the product fits in 64 bits.
  const uint64_t size = uint64_t{static_cast<uint32_t>(height) - 1u} * row_bytes + row_pixel_bytes;
  return size > kMaxBitmapByteSize ? kRefused : static_cast<size_t>(size);
}

// static
std::shared_ptr<PixelStorage> PixelStorage::Allocate(size_t size) {
  if (size == 0 || size > kMaxBitmapByteSize)
    return nullptr;
  // Uninitialised on purpose: decoders and copies write every byte, and a declared size that the
  // data does not back then costs address space, not memory.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size]);
  if (!data)
    return nullptr;
  // Taken before the move below: arguments are evaluated in no fixed order, so get() beside
  // std::move(data) could see a null pointer.
  uint8_t* bytes = data.get();
  return std::shared_ptr<PixelStorage>(
      new PixelStorage(std::move(data), bytes, size, base::OnceClosure()));
}

// static
std::shared_ptr<PixelStorage> PixelStorage::Wrap(uint8_t* data,
                                                 size_t size,
                                                 base::OnceClosure release) {
  // With no owned array, the bytes are not deleted here; the release closure is the only thing
  // that gives them back.
  return std::shared_ptr<PixelStorage>(new PixelStorage(nullptr, data, size, std::move(release)));
}

PixelStorage::PixelStorage(std::unique_ptr<uint8_t[]> owned,
                           uint8_t* data,
                           size_t size,
                           base::OnceClosure release)
    : owned_(std::move(owned)), data_(data), size_(size), release_(std::move(release)) {}

// Runs when the last shared owner lets go, so a wrapped buffer must stay valid until its closure
// is called. Storage from Allocate() has an empty closure and frees its array through owned_.
PixelStorage::~PixelStorage() {
  if (release_)
    std::move(release_).Run();
}

Bitmap::Bitmap() = default;
Bitmap::Bitmap(const Bitmap&) = default;
Bitmap& Bitmap::operator=(const Bitmap&) = default;
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;
Bitmap::~Bitmap() = default;

// Drops the old pixels first, so a failure leaves the bitmap empty rather than with its former
// content. The fields are set only once the storage exists.
bool Bitmap::AllocatePixels(const ImageInfo& info) {
  *this = Bitmap();
  if (info.IsEmpty())
    return false;
  const size_t row_bytes = info.MinRowBytes();
  const size_t size = info.ComputeByteSize(row_bytes);
  if (row_bytes == 0 || size == std::numeric_limits<size_t>::max())
    return false;
  std::shared_ptr<PixelStorage> storage = PixelStorage::Allocate(size);
  if (!storage)
    return false;
  info_ = info;
  row_bytes_ = row_bytes;
  storage_ = std::move(storage);
  return true;
}

Bitmap BitmapOfColor(int32_t width, int32_t height, uint32_t argb) {
  Bitmap bitmap;
  if (!bitmap.AllocatePixels({width, height, AlphaType::kPremultiplied}))
    return bitmap;
  const uint32_t alpha = argb >> 24;
  auto premultiplied = [alpha](uint32_t channel) {
    return static_cast<uint8_t>((channel * alpha + 127) / 255);
  };
  // Blue comes first in memory and alpha last. For 0x80FF0000 alpha is 128 and red becomes (255 ×
  // 128 + 127) / 255 = 128, so the bytes are 0, 0, 128, 128.
  const uint8_t pixel[kBytesPerPixel] = {
      premultiplied(argb & 0xFF), premultiplied((argb >> 8) & 0xFF),
      premultiplied((argb >> 16) & 0xFF), static_cast<uint8_t>(alpha)};
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap.row(y);
    for (int32_t x = 0; x < width; ++x)
      std::copy(pixel, pixel + kBytesPerPixel, row + static_cast<size_t>(x) * kBytesPerPixel);
  }
  return bitmap;
}

bool Bitmap::InstallPixels(const ImageInfo& info,
                           uint8_t* pixels,
                           size_t row_bytes,
                           size_t byte_size,
                           base::OnceClosure release) {
  *this = Bitmap();
  const size_t needed = info.ComputeByteSize(row_bytes);
  if (!pixels || info.IsEmpty() || needed == std::numeric_limits<size_t>::max() ||
      needed > byte_size) {
    // A refused buffer is released at once, so the caller hands over its duty to release whether
    // or not this succeeds.
    std::move(release).Run();
    return false;
  }
  info_ = info;
  row_bytes_ = row_bytes;
  storage_ = PixelStorage::Wrap(pixels, byte_size, std::move(release));
  return true;
}

bool Bitmap::WritePixels(const ImageInfo& source_info,
                         std::span<const uint8_t> source,
                         size_t source_row_bytes,
                         int32_t x,
                         int32_t y) {
  // All checks come before the first row is copied, so a refused write changes nothing. A region
  // that is empty or partly outside is refused, not clipped.
  if (!storage_ || !RegionInside(source_info, x, y, info_))
    return false;
  const size_t needed = source_info.ComputeByteSize(source_row_bytes);
  if (needed == std::numeric_limits<size_t>::max() || source.size() < needed)
    return false;
  const RowConversion conversion = ConversionBetween(source_info.alpha_type, info_.alpha_type);
  for (int32_t line = 0; line < source_info.height; ++line) {
    CopyRow(source.data() + size_t(line) * source_row_bytes,
            row(y + line) + size_t(x) * kBytesPerPixel, size_t(source_info.width), conversion);
  }
  return true;
}

bool Bitmap::ReadPixels(const ImageInfo& destination_info,
                        std::span<uint8_t> destination,
                        size_t destination_row_bytes,
                        int32_t x,
                        int32_t y) const {
  if (!storage_ || !RegionInside(destination_info, x, y, info_))
    return false;
  const size_t needed = destination_info.ComputeByteSize(destination_row_bytes);
  if (needed == std::numeric_limits<size_t>::max() || destination.size() < needed)
    return false;
  // The mirror of WritePixels(): the conversion runs from this bitmap's alpha type to the
  // destination's, and only on the copied bytes.
  const RowConversion conversion = ConversionBetween(info_.alpha_type, destination_info.alpha_type);
  for (int32_t line = 0; line < destination_info.height; ++line) {
    CopyRow(row(y + line) + size_t(x) * kBytesPerPixel,
            destination.data() + size_t(line) * destination_row_bytes,
            size_t(destination_info.width), conversion);
  }
  return true;
}

Bitmap Bitmap::CopySubset(int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (IsEmpty())
    return Bitmap();
  // Clips to the bitmap instead of refusing: x = -5 with width 20 on a 10-pixel-wide bitmap gives
  // columns 0 to 10. A negative size counts as 0 and yields an empty bitmap.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + std::max(width, 0), info_.width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + std::max(height, 0), info_.height);
  if (right <= left || bottom <= top)
    return Bitmap();
  Bitmap subset;
  const ImageInfo subset_info{static_cast<int32_t>(right - left),
                              static_cast<int32_t>(bottom - top), info_.alpha_type};
  if (!subset.AllocatePixels(subset_info))
    return Bitmap();
  for (int32_t line = 0; line < subset_info.height; ++line) {
    std::memcpy(subset.row(line),
                row(static_cast<int32_t>(top) + line) + size_t(left) * kBytesPerPixel,
                size_t(subset_info.width) * kBytesPerPixel);
  }
  return subset;
}

Bitmap Bitmap::DeepCopy() const {
  // Rows are packed anew, so padding in the original is not carried over and row offsets may
  // differ.
  return CopySubset(0, 0, info_.width, info_.height);
}

size_t Bitmap::ComputeByteSize() const {
  return storage_ ? info_.ComputeByteSize(row_bytes_) : 0;
}

uint8_t* Bitmap::pixels() const {
  return storage_ ? storage_->data() : nullptr;
}

uint8_t* Bitmap::row(int32_t y) const {
  // Does not check y: a caller must keep it from 0 to height - 1.
  return storage_ ? storage_->data() + size_t(y) * row_bytes_ : nullptr;
}

void PremultiplyRow(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += kBytesPerPixel) {
    const uint8_t alpha = pixels[3];
    if (alpha == 255)
      continue;
    pixels[0] = MultiplyAlpha(pixels[0], alpha);
    pixels[1] = MultiplyAlpha(pixels[1], alpha);
    pixels[2] = MultiplyAlpha(pixels[2], alpha);
  }
}

// Cannot restore what premultiplying rounded away: 100 at alpha 3 is stored as 1 and comes back as
// 85.
void UnpremultiplyRow(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += kBytesPerPixel) {
    const uint32_t alpha = pixels[3];
    if (alpha == 255)
      continue;
    // Avoids a division by zero; a fully transparent pixel has no colour left to recover.
    if (alpha == 0) {
      pixels[0] = pixels[1] = pixels[2] = 0;
      continue;
    }
    for (int channel = 0; channel < 3; ++channel) {
      // Adding half of alpha rounds to nearest: 64 at alpha 128 gives 128. A channel above its
      // alpha, such as 200 at alpha 100, gives 510 and is capped at 255 rather than wrapping.
      const uint32_t value = (uint32_t{pixels[channel]} * 255 + alpha / 2) / alpha;
      pixels[channel] = static_cast<uint8_t>(std::min<uint32_t>(value, 255));
    }
  }
}

}  // namespace gfx
