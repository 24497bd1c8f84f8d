// Points, sizes, rectangles and displays as scripts see them.
//
//   gfx::Rect bounds;
//   if (!ScriptToRect(isolate, value, &bounds))
//     return args->ThrowTypeError(...);          // not {x, y, width, height}
//   args->Return(DisplayToScript(isolate, screen->GetPrimaryDisplay()));
//
// Script forms (docs/api/geometry.md):
//   point      {x, y}                  integers; from script any numbers, rounded to the nearest
//                                      integer (halves away from zero), saturated to 32 bits
//   float point{x, y}                  numbers, read as 32-bit floats
//   size       {width, height}         32-bit integers; a negative one becomes 0
//   rectangle  {x, y, width, height}   32-bit integers; width and height saturate so that the
//                                      far edges stay within 32 bits, and are never negative
//   display    the keys of DisplayToScript, to script only
// Every key is required when reading; an integer key takes only integral numbers in range (the
// dictionary family's integer conversion). Reading never throws and writes the record only when
// every key converted; on false the destination is as it was. Writing sets the keys in the order
// above and ignores a failed store.
//
// Threading: on the isolate's thread, in a handle scope with a context entered. No state.
#ifndef SRC_BINDINGS_GEOMETRY_CONVERTER_H_
#define SRC_BINDINGS_GEOMETRY_CONVERTER_H_

#include <v8.h>

#include <cstdint>
#include <string_view>

#include "engine/ui/geometry.h"
#include "engine/ui/screen.h"
#include "engine/v8/converter.h"
#include "src/common/resize_edge.h"

namespace brindlex {

// The keys of sizes and rectangles (5 and 6 characters); points use "x" and "y".
inline constexpr std::string_view kWidthKey = "width";
inline constexpr std::string_view kHeightKey = "height";

v8::Local<v8::Object> PointToScript(v8::Isolate* isolate, const gfx::Point& point);
bool ScriptToPoint(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Point* out);

v8::Local<v8::Object> PointFToScript(v8::Isolate* isolate, const gfx::PointF& point);
bool ScriptToPointF(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::PointF* out);

v8::Local<v8::Object> SizeToScript(v8::Isolate* isolate, const gfx::Size& size);
bool ScriptToSize(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Size* out);

v8::Local<v8::Object> RectToScript(v8::Isolate* isolate, const gfx::Rect& rect);
bool ScriptToRect(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Rect* out);

v8::Local<v8::Object> DisplayToScript(v8::Isolate* isolate, const display::Display& display);

// "top", "bottom", …, "bottom-right"; "unknown" for a number that is no edge.
std::string_view ResizeEdgeToText(ResizeEdge edge);
v8::Local<v8::String> ResizeEdgeToScript(v8::Isolate* isolate, ResizeEdge edge);

}  // namespace brindlex

// So that bound native methods and ScriptDictionary take and give geometry like any other value.
template <>
struct v8_helpers::Converter<gfx::Point> {
  static constexpr std::string_view kExpected = "a point {x, y}";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::Point& value) {
    return brindlex::PointToScript(isolate, value);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Point* out) {
    return brindlex::ScriptToPoint(isolate, value, out);
  }
};

template <>
struct v8_helpers::Converter<gfx::PointF> {
  static constexpr std::string_view kExpected = "a point {x, y}";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::PointF& value) {
    return brindlex::PointFToScript(isolate, value);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::PointF* out) {
    return brindlex::ScriptToPointF(isolate, value, out);
  }
};

template <>
struct v8_helpers::Converter<gfx::Size> {
  static constexpr std::string_view kExpected = "a size {width, height}";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::Size& value) {
    return brindlex::SizeToScript(isolate, value);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Size* out) {
    return brindlex::ScriptToSize(isolate, value, out);
  }
};

template <>
struct v8_helpers::Converter<gfx::Rect> {
  static constexpr std::string_view kExpected = "a rectangle {x, y, width, height}";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::Rect& value) {
    return brindlex::RectToScript(isolate, value);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Rect* out) {
    return brindlex::ScriptToRect(isolate, value, out);
  }
};

template <>
struct v8_helpers::Converter<display::Display> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const display::Display& value) {
    return brindlex::DisplayToScript(isolate, value);
  }
};

#endif  // SRC_BINDINGS_GEOMETRY_CONVERTER_H_
