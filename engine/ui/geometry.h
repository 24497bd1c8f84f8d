// Geometry of the UI toolkit: integer points, sizes, insets and rectangles (Point, Size, Insets,
// Rect) and float points and rectangles in fractional pixels (PointF, RectF).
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

namespace internal {

// Saturates to the 32-bit range.
constexpr int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace internal

class Point {
 public:
  constexpr Point() = default;
  constexpr Point(int32_t x, int32_t y) : x_(x), y_(y) {}

  constexpr int32_t x() const { return x_; }
  constexpr int32_t y() const { return y_; }
  constexpr void set_x(int32_t x) { x_ = x; }
  constexpr void set_y(int32_t y) { y_ = y; }
  // Saturates instead of overflowing.
  constexpr void Offset(int32_t dx, int32_t dy) {
    x_ = internal::ClampToInt32(int64_t{x_} + dx);
    y_ = internal::ClampToInt32(int64_t{y_} + dy);
  }

  constexpr bool operator==(const Point&) const = default;

 private:
  int32_t x_ = 0;
  int32_t y_ = 0;
};

// How far `a` lies from `b`: a - b, each coordinate saturating.
constexpr Point PointDifference(const Point& a, const Point& b) {
  return Point(internal::ClampToInt32(int64_t{a.x()} - b.x()),
               internal::ClampToInt32(int64_t{a.y()} - b.y()));
}

// Width and height, never negative (a negative one becomes 0).
class Size {
 public:
  constexpr Size() = default;
  constexpr Size(int32_t width, int32_t height)
      : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

  constexpr int32_t width() const { return width_; }
  constexpr int32_t height() const { return height_; }
  constexpr void set_width(int32_t width) { width_ = std::max(width, 0); }
  constexpr void set_height(int32_t height) { height_ = std::max(height, 0); }
  constexpr bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  constexpr void SetToMax(const Size& other) {
    width_ = std::max(width_, other.width_);
    height_ = std::max(height_, other.height_);
  }

  constexpr bool operator==(const Size&) const = default;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Distances in from each edge of a rectangle.
class Insets {
 public:
  constexpr Insets() = default;
  constexpr explicit Insets(int32_t all) : top_(all), left_(all), bottom_(all), right_(all) {}
  constexpr Insets(int32_t top, int32_t left, int32_t bottom, int32_t right)
      : top_(top), left_(left), bottom_(bottom), right_(right) {}

  constexpr int32_t top() const { return top_; }
  constexpr int32_t left() const { return left_; }
  constexpr int32_t bottom() const { return bottom_; }
  constexpr int32_t right() const { return right_; }
  constexpr bool IsEmpty() const { return top_ == 0 && left_ == 0 && bottom_ == 0 && right_ == 0; }

  constexpr bool operator==(const Insets&) const = default;

 private:
  int32_t top_ = 0;
  int32_t left_ = 0;
  int32_t bottom_ = 0;
  int32_t right_ = 0;
};

class Rect {
 public:
  constexpr Rect() = default;
  constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height)
      : x_(x), y_(y), width_(ClampedLength(x, width)), height_(ClampedLength(y, height)) {}
  constexpr explicit Rect(const Size& size) : Rect(0, 0, size.width(), size.height()) {}
  constexpr Rect(const Point& origin, const Size& size)
      : Rect(origin.x(), origin.y(), size.width(), size.height()) {}

  constexpr int32_t x() const { return x_; }
  constexpr int32_t y() const { return y_; }
  constexpr int32_t width() const { return width_; }
  constexpr int32_t height() const { return height_; }
  constexpr int32_t right() const { return x_ + width_; }
  constexpr int32_t bottom() const { return y_ + height_; }
  constexpr bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  constexpr Point origin() const { return Point(x_, y_); }
  constexpr Size size() const { return Size(width_, height_); }

  // Each setter keeps the size rules above.
  constexpr void set_origin(const Point& origin) { *this = Rect(origin, size()); }
  constexpr void set_size(const Size& size) { *this = Rect(origin(), size); }
  constexpr void set_x(int32_t x) { *this = Rect(x, y_, width_, height_); }
  constexpr void set_y(int32_t y) { *this = Rect(x_, y, width_, height_); }
  constexpr void set_width(int32_t width) { *this = Rect(x_, y_, width, height_); }
  constexpr void set_height(int32_t height) { *this = Rect(x_, y_, width_, height); }
  // Moves the origin by (dx, dy), saturating.
  constexpr void Offset(int32_t dx, int32_t dy) {
    Point moved = origin();
    moved.Offset(dx, dy);
    set_origin(moved);
  }
  // Shrinks by `insets` (grows for negative ones); never below an empty rectangle.
  constexpr void Inset(const Insets& insets) {
    *this = Rect(internal::ClampToInt32(int64_t{x_} + insets.left()),
                 internal::ClampToInt32(int64_t{y_} + insets.top()),
                 internal::ClampToInt32(int64_t{width_} - insets.left() - insets.right()),
                 internal::ClampToInt32(int64_t{height_} - insets.top() - insets.bottom()));
  }
  // Right and bottom edges are outside.
  constexpr bool Contains(const Point& point) const {
    return point.x() >= x_ && point.x() < right() && point.y() >= y_ && point.y() < bottom();
  }
  constexpr bool Contains(const Rect& other) const {
    return other.x_ >= x_ && other.right() <= right() && other.y_ >= y_ &&
           other.bottom() <= bottom();
  }
  constexpr Point CenterPoint() const { return Point(x_ + width_ / 2, y_ + height_ / 2); }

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

// The smallest rectangle that holds both; an empty one adds nothing.
constexpr Rect UnionRects(const Rect& a, const Rect& b) {
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  const int32_t x = std::min(a.x(), b.x());
  const int32_t y = std::min(a.y(), b.y());
  return Rect(x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y);
}

// What both cover; empty (at the origin) when they do not overlap.
constexpr Rect IntersectRects(const Rect& a, const Rect& b) {
  const int32_t x = std::max(a.x(), b.x());
  const int32_t y = std::max(a.y(), b.y());
  const int32_t right = std::min(a.right(), b.right());
  const int32_t bottom = std::min(a.bottom(), b.bottom());
  if (right <= x || bottom <= y)
    return Rect();
  return Rect(x, y, right - x, bottom - y);
}

class PointF {
 public:
  constexpr PointF() = default;
  constexpr PointF(float x, float y) : x_(x), y_(y) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }

  constexpr bool operator==(const PointF&) const = default;

 private:
  float x_ = 0;
  float y_ = 0;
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
