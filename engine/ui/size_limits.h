// SizeLimits: a window's minimum and maximum size. A maximum dimension of 0 or less means no
// maximum in that dimension; a default record has neither a minimum nor a maximum.
//
// Threading: a plain value.
#ifndef ENGINE_UI_SIZE_LIMITS_H_
#define ENGINE_UI_SIZE_LIMITS_H_

#include <cstdint>

#include "engine/ui/geometry.h"

namespace gfx {

class SizeLimits {
 public:
  SizeLimits() = default;
  SizeLimits(const Size& minimum, const Size& maximum)
      : minimum_width_(minimum.width()),
        minimum_height_(minimum.height()),
        maximum_width_(maximum.width()),
        maximum_height_(maximum.height()) {}

  Size GetMinimumSize() const { return Size(minimum_width_, minimum_height_); }
  Size GetMaximumSize() const { return Size(maximum_width_, maximum_height_); }
  void SetMinimumSize(const Size& size) {
    minimum_width_ = size.width();
    minimum_height_ = size.height();
  }
  void SetMaximumSize(const Size& size) {
    maximum_width_ = size.width();
    maximum_height_ = size.height();
  }
  bool HasMinimumSize() const { return minimum_width_ > 0 || minimum_height_ > 0; }
  bool HasMaximumSize() const { return maximum_width_ > 0 || maximum_height_ > 0; }

  bool operator==(const SizeLimits&) const = default;

 private:
  int32_t minimum_width_ = 0;
  int32_t minimum_height_ = 0;
  int32_t maximum_width_ = 0;
  int32_t maximum_height_ = 0;
};

}  // namespace gfx

#endif  // ENGINE_UI_SIZE_LIMITS_H_
