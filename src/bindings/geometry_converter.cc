/*
 * Copies geometry records into fresh script objects and reads such objects back. Readers collect
 * the keys in locals and build the record only after the last one converts. Pairs go through
 * ReadPair, whose number type sets how strict the reading is. A display nests other records:
 * setting a rectangle, size or point in its dictionary goes through the header's converters and so
 * returns to the writers here.
 */
#include "src/bindings/geometry_converter.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "src/bindings/script_dictionary.h"

namespace brindlex {

namespace {

constexpr std::string_view kXKey = "x";
constexpr std::string_view kYKey = "y";

// The nearest integer (halves away from zero), saturated to 32 bits; NaN gives 0.
int32_t ToRoundedInt(double value) {
  // Needed first: NaN compares false with both limits, so it would slip past them to the cast,
  // where its conversion is undefined.
  if (std::isnan(value))
    return 0;
  // Rounds before the limits are tested, so 2.5 gives 3, -2.5 gives -3, and 2147483647.4 becomes
  // exactly the maximum.
  double rounded = std::round(value);
  // Converting a double outside the target's range is undefined, so both ends are cut off before
  // the cast. Infinities end here as well.
  if (rounded <= std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// The script text of a touch or accelerometer state.
std::string_view SupportStateText(display::SupportState state) {
  switch (state) {
    case display::SupportState::kAvailable:
      return "available";
    case display::SupportState::kUnavailable:
      return "unavailable";
    // Takes in the remaining states and any number outside the enum, so the key always has a text.
    default:
      return "unknown";
  }
}

// Reads a {x, y} or {width, height} pair of `T` from `value`; false unless both keys are there.
template <typename T>
bool ReadPair(v8::Isolate* isolate,
              v8::Local<v8::Value> value,
              std::string_view first_key,
              std::string_view second_key,
              T* first,
              T* second) {
  // T is deduced from both destinations, which must therefore have the same type.
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  // Stops at the first key that fails, leaving the second unread. `first` may already be written
  // when the second key fails, which is why callers pass locals and not parts of their result.
  return dictionary.Get(first_key, first) && dictionary.Get(second_key, second);
}

}  // namespace

v8::Local<v8::Object> PointToScript(v8::Isolate* isolate, const gfx::Point& point) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kXKey, point.x());
  dictionary.Set(kYKey, point.y());
  return dictionary.GetHandle();
}

bool ScriptToPoint(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Point* out) {
  // Read as doubles so that fractions are accepted and rounded here: {x: 1.5, y: -1.5} gives (2,
  // -2). Reading integers directly would refuse both.
  double x = 0;
  double y = 0;
  if (!ReadPair(isolate, value, kXKey, kYKey, &x, &y))
    return false;
  *out = gfx::Point(ToRoundedInt(x), ToRoundedInt(y));
  return true;
}

v8::Local<v8::Object> PointFToScript(v8::Isolate* isolate, const gfx::PointF& point) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kXKey, point.x());
  dictionary.Set(kYKey, point.y());
  return dictionary.GetHandle();
}

bool ScriptToPointF(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::PointF* out) {
  // Taken as floats and handed on without the rounding and saturation that integer points get.
  float x = 0;
  float y = 0;
  if (!ReadPair(isolate, value, kXKey, kYKey, &x, &y))
    return false;
  *out = gfx::PointF(x, y);
  return true;
}

v8::Local<v8::Object> SizeToScript(v8::Isolate* isolate, const gfx::Size& size) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kWidthKey, size.width());
  dictionary.Set(kHeightKey, size.height());
  return dictionary.GetHandle();
}

bool ScriptToSize(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Size* out) {
  // Integers from the start, so unlike a point's coordinates a fraction such as 10.5 fails the
  // whole size. {width: -5, height: 10} is accepted and becomes 0 by 10.
  int32_t width = 0;
  int32_t height = 0;
  if (!ReadPair(isolate, value, kWidthKey, kHeightKey, &width, &height))
    return false;
  *out = gfx::Size(width, height);  // Negative lengths become 0.
  return true;
}

v8::Local<v8::Object> RectToScript(v8::Isolate* isolate, const gfx::Rect& rect) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kXKey, rect.x());
  dictionary.Set(kYKey, rect.y());
  dictionary.Set(kWidthKey, rect.width());
  dictionary.Set(kHeightKey, rect.height());
  return dictionary.GetHandle();
}

bool ScriptToRect(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Rect* out) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  // Hold the keys until all four have converted, as a missing height must not leave a half-changed
  // rectangle. The record then limits the lengths: with x at 2147483600 and a width of 100 the far
  // edge would pass 2147483647, so the width is cut to 47.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  if (!dictionary.Get(kXKey, &x) || !dictionary.Get(kYKey, &y) ||
      !dictionary.Get(kWidthKey, &width) || !dictionary.Get(kHeightKey, &height)) {
    return false;
  }
  *out = gfx::Rect(x, y, width, height);  // Saturates the far edges, clamps at 0.
  return true;
}

v8::Local<v8::Object> DisplayToScript(v8::Isolate* isolate, const display::Display& display) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  // Both support states go out as words, so scripts do not depend on the enum's numbers.
  dictionary.Set("accelerometerSupport", SupportStateText(display.accelerometer_support()));
  dictionary.Set("bounds", display.bounds());
  dictionary.Set("colorDepth", display.color_depth());
  dictionary.Set("colorSpace", display.color_space().ToString());
  dictionary.Set("depthPerComponent", display.depth_per_component());
  dictionary.Set("detected", display.detected());
  dictionary.Set("displayFrequency", display.display_frequency());
  dictionary.Set("id", display.id());
  dictionary.Set("internal", display.IsInternal());
  dictionary.Set("label", display.label());
  dictionary.Set("maximumCursorSize", display.maximum_cursor_size());
  dictionary.Set("monochrome", display.is_monochrome());
  // Only the corner of the pixel bounds is given; the other rectangles and sizes come from
  // bounds() and work_area().
  dictionary.Set("nativeOrigin", display.GetPixelBounds().origin());
  dictionary.Set("rotation", display.RotationAsDegree());
  dictionary.Set("scaleFactor", display.device_scale_factor());
  // Repeats the size inside "bounds", as "workAreaSize" does for "workArea"; each comes from the
  // same accessor as its rectangle.
  dictionary.Set("size", display.bounds().size());
  dictionary.Set("workArea", display.work_area());
  dictionary.Set("workAreaSize", display.work_area().size());
  dictionary.Set("touchSupport", SupportStateText(display.touch_support()));
  return dictionary.GetHandle();
}

std::string_view ResizeEdgeToText(ResizeEdge edge) {
  // The position in this list is the edge's number, so the order must match ResizeEdge, and a new
  // edge needs its text at the same place. The array is local, yet the returned views stay valid
  // because they point to string literals, which last for the whole program.
  constexpr auto kEdgeTexts = std::to_array<std::string_view>(
      {"top", "bottom", "left", "right", "top-left", "top-right", "bottom-left", "bottom-right"});
  // The unsigned cast lets one comparison catch both ends, since a negative number would turn into
  // a very large one. 7 gives "bottom-right" and 8 gives "unknown".
  const auto index = static_cast<uint32_t>(edge);
  return index < kEdgeTexts.size() ? kEdgeTexts[index] : "unknown";
}

v8::Local<v8::String> ResizeEdgeToScript(v8::Isolate* isolate, ResizeEdge edge) {
  return v8_helpers::StringToV8(isolate, ResizeEdgeToText(edge));
}

}  // namespace brindlex
