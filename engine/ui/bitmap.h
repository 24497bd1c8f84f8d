// Bitmap: the bitmap library's picture in memory, a grid of 32-bit pixels with a description of
// how they are laid out (ImageInfo) and the storage that holds them.
//
// One pixel format exists here, the platform's native one: four bytes per pixel in the byte order
// blue, green, red, alpha (kBGRA8888). What the alpha byte means is the alpha type: opaque (every
// pixel has 255), premultiplied (the colour bytes are already multiplied by alpha, as everything
// that draws expects) or unpremultiplied (as image files store them).
//
// Storage: a bitmap that has pixels shares one immutable-size block with its copies (copies are
// cheap; writing through one copy is seen by all). Rows run from the top, each row_bytes() long.
// Sizes come from outside (files, scripts, messages), so every allocation is checked first with
// ComputeByteSize() and fails, answering false, instead of growing without bound.
//
// Threading: a Bitmap is a value with no thread affinity; writers must not race with readers of
// the same storage.
#ifndef ENGINE_UI_BITMAP_H_
#define ENGINE_UI_BITMAP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/base/callback.h"

namespace gfx {

enum class AlphaType { kOpaque, kPremultiplied, kUnpremultiplied };

// Bytes per pixel of the one colour type.
inline constexpr size_t kBytesPerPixel = 4;
// The largest pixel block the library makes: larger descriptions are refused before anything is
// allocated.
inline constexpr size_t kMaxBitmapByteSize = 0x7FFFFFFF;

struct ImageInfo {
  int32_t width = 0;
  int32_t height = 0;
  AlphaType alpha_type = AlphaType::kPremultiplied;

  // The row bytes of a tightly packed row: 4 × width, or 0 when that is negative or does not fit
  // in 31 bits (which makes ComputeByteSize() refuse the description).
  size_t MinRowBytes() const;
  // The bytes that `height` rows of `row_bytes` take, the last row counting only its pixels:
  // 0 for a height of 0; SIZE_MAX when a dimension is negative, `row_bytes` is shorter than a
  // row, or the result overflows or exceeds kMaxBitmapByteSize.
  size_t ComputeByteSize(size_t row_bytes) const;
  bool IsEmpty() const { return width <= 0 || height <= 0; }

  friend bool operator==(const ImageInfo&, const ImageInfo&) = default;
};

// The pixel block shared by a bitmap and its copies.
class PixelStorage {
 public:
  // Null when `size` bytes cannot be had; the bytes are left as they were allocated (callers
  // write every pixel).
  static std::shared_ptr<PixelStorage> Allocate(size_t size);
  // The `size` bytes at `data`, which someone else owns: `release` runs when the last bitmap
  // that shows them goes.
  static std::shared_ptr<PixelStorage> Wrap(uint8_t* data, size_t size, base::OnceClosure release);
  PixelStorage(const PixelStorage&) = delete;
  PixelStorage& operator=(const PixelStorage&) = delete;
  // Runs the release of wrapped bytes.
  ~PixelStorage();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  PixelStorage(std::unique_ptr<uint8_t[]> owned,
               uint8_t* data,
               size_t size,
               base::OnceClosure release);

  const std::unique_ptr<uint8_t[]> owned_;
  uint8_t* const data_;
  const size_t size_;
  base::OnceClosure release_;
};

class Bitmap {
 public:
  // The empty bitmap: no pixels, a 0 × 0 description.
  Bitmap();
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&);
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;
  ~Bitmap();

  // Gives the bitmap `info` with tightly packed rows and fresh storage (contents unspecified).
  // False, leaving the bitmap empty, when the description is refused by ComputeByteSize(), is
  // empty, or the memory cannot be had.
  bool AllocatePixels(const ImageInfo& info);
  // Shows the `byte_size` bytes at `pixels` (rows of `row_bytes`) as this bitmap's pixels,
  // without a copy; `release` runs when the last copy of the bitmap lets them go. False, leaving
  // the bitmap empty and running `release` at once, when the description is refused or needs
  // more bytes than `byte_size`.
  bool InstallPixels(const ImageInfo& info,
                     uint8_t* pixels,
                     size_t row_bytes,
                     size_t byte_size,
                     base::OnceClosure release);

  // Copies `height` rows of pixels described by `source_info` (same width and height as this
  // bitmap's region at (x, y)) from `source` with stride `source_row_bytes` into this bitmap,
  // converting the alpha type to this bitmap's. False, writing nothing, when there are no pixels,
  // the region does not lie inside the bitmap or `source` is shorter than
  // source_info.ComputeByteSize(source_row_bytes).
  bool WritePixels(const ImageInfo& source_info,
                   std::span<const uint8_t> source,
                   size_t source_row_bytes,
                   int32_t x,
                   int32_t y);
  // The other way: copies the region of `destination_info`'s size at (x, y) into `destination`,
  // converting to its alpha type. The same failures.
  bool ReadPixels(const ImageInfo& destination_info,
                  std::span<uint8_t> destination,
                  size_t destination_row_bytes,
                  int32_t x,
                  int32_t y) const;

  // Says what the alpha bytes mean without touching them (a decoder that knows the picture is
  // opaque marks it so).
  void SetAlphaType(AlphaType alpha_type) { info_.alpha_type = alpha_type; }

  // A new bitmap with its own storage holding the pixels of `subset` (clipped to this bitmap);
  // empty when nothing of it lies inside or the memory cannot be had.
  Bitmap CopySubset(int32_t x, int32_t y, int32_t width, int32_t height) const;
  // A deep copy with its own storage; empty when the memory cannot be had.
  Bitmap DeepCopy() const;

  const ImageInfo& info() const { return info_; }
  int32_t width() const { return info_.width; }
  int32_t height() const { return info_.height; }
  AlphaType alpha_type() const { return info_.alpha_type; }
  size_t row_bytes() const { return row_bytes_; }
  // ComputeByteSize of the description and row bytes; 0 for the empty bitmap.
  size_t ComputeByteSize() const;
  bool HasPixels() const { return storage_ != nullptr; }
  bool IsEmpty() const { return !storage_ || info_.IsEmpty(); }

  // The first byte of the pixels and of row `y`; null without pixels.
  uint8_t* pixels() const;
  uint8_t* row(int32_t y) const;
  // The whole storage, from its first byte.
  const PixelStorage* storage() const { return storage_.get(); }

 private:
  ImageInfo info_;
  size_t row_bytes_ = 0;
  std::shared_ptr<PixelStorage> storage_;
};

// A bitmap of `width` × `height` pixels all of one colour (`argb`, unpremultiplied), stored
// premultiplied; empty when the size is refused.
Bitmap BitmapOfColor(int32_t width, int32_t height, uint32_t argb);

// Alpha conversions of one row of `count` pixels, in place.
void PremultiplyRow(uint8_t* pixels, size_t count);
void UnpremultiplyRow(uint8_t* pixels, size_t count);

}  // namespace gfx

#endif  // ENGINE_UI_BITMAP_H_
