// ImageRepresentation: one bitmap of an image together with the scale factor it was made for
// (a 2 means two bitmap pixels per image unit in each direction).
//
// Threading: a value; see Bitmap for the shared pixels.
#ifndef ENGINE_UI_IMAGE_REPRESENTATION_H_
#define ENGINE_UI_IMAGE_REPRESENTATION_H_

#include <cstdint>
#include <utility>

#include "engine/ui/bitmap.h"

namespace gfx {

class ImageRepresentation {
 public:
  ImageRepresentation() = default;
  ImageRepresentation(Bitmap bitmap, float scale) : bitmap_(std::move(bitmap)), scale_(scale) {}

  const Bitmap& bitmap() const { return bitmap_; }
  // The stored scale, 0 read as 1: a representation without a scale is a 1x one.
  float scale() const { return scale_ == 0 ? 1.0f : scale_; }
  // The scale as stored, 0 included.
  float unscaled_scale() const { return scale_; }
  int32_t pixel_width() const { return bitmap_.width(); }
  int32_t pixel_height() const { return bitmap_.height(); }
  // The size in image units: the pixel size divided by the scale, truncated toward zero.
  int32_t GetWidth() const { return static_cast<int32_t>(pixel_width() / scale()); }
  int32_t GetHeight() const { return static_cast<int32_t>(pixel_height() / scale()); }
  bool IsEmpty() const { return bitmap_.IsEmpty(); }

 private:
  Bitmap bitmap_;
  float scale_ = 0;
};

}  // namespace gfx

#endif  // ENGINE_UI_IMAGE_REPRESENTATION_H_
