// Rectangles of the UI toolkit: integer ones in pixels (Rect) and float ones in fractional
// pixels (RectF).
//
// Both keep the toolkit's size rules, so that every producer of a rectangle (a window, a message
// read from another process) gets the same shape from the same four numbers:
// - a negative width or height becomes 0;
// - Rect: the right and bottom edges saturate at the 32-bit limits, and width and height are
//   what is left between the origin and those edges (an origin near the limit gives a small or
//   empty rectangle rather than an overflow);
// - RectF: a width or height not above kTrivialFloatSize (a rounding error's worth, NaN
//   included) becomes 0.
//
// Threading: plain values.
#ifndef ENGINE_UI_GEOMETRY_H_
#define ENGINE_UI_GEOMETRY_H_

#include <algorithm>
#include <cstdint>
#include <limits>

namespace gfx {

class Rect {
 public:
  constexpr Rect() = default;
  constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height)
      : x_(x), y_(y), width_(ClampedLength(x, width)), height_(ClampedLength(y, height)) {}

  constexpr int32_t x() const { return x_; }
  constexpr int32_t y() const { return y_; }
  constexpr int32_t width() const { return width_; }
  constexpr int32_t height() const { return height_; }
  constexpr int32_t right() const { return x_ + width_; }
  constexpr int32_t bottom() const { return y_ + height_; }
  constexpr bool IsEmpty() const { return width_ == 0 || height_ == 0; }

  constexpr bool operator==(const Rect&) const = default;

 private:
  // The length from `origin` to the saturated far edge, never below 0.
  static constexpr int32_t ClampedLength(int32_t origin, int32_t length) {
    if (length <= 0)
      return 0;
    int64_t far_edge =
        std::min<int64_t>(int64_t{origin} + length, std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(far_edge - origin);
  }

  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Below this a float width or height is taken for a rounding error.
inline constexpr float kTrivialFloatSize = 8.0f * std::numeric_limits<float>::epsilon();

class RectF {
 public:
  constexpr RectF() = default;
  constexpr RectF(float x, float y, float width, float height)
      : x_(x), y_(y), width_(ClampedLength(width)), height_(ClampedLength(height)) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }
  constexpr float width() const { return width_; }
  constexpr float height() const { return height_; }
  constexpr float right() const { return x_ + width_; }
  constexpr float bottom() const { return y_ + height_; }
  constexpr bool IsEmpty() const { return width_ == 0 || height_ == 0; }

  constexpr bool operator==(const RectF&) const = default;

 private:
  // Written so that NaN, which compares false, becomes 0 as well.
  static constexpr float ClampedLength(float length) {
    return length > kTrivialFloatSize ? length : 0.0f;
  }

  float x_ = 0;
  float y_ = 0;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace gfx

#endif  // ENGINE_UI_GEOMETRY_H_
