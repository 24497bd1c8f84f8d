/*
 * Checks the geometry converters in both directions by running small script literals through a
 * real isolate. For points, sizes and rectangles, a table of sources goes through the converter
 * into a record preloaded with a sentinel, so one row checks the result, the value written and
 * that a failed conversion leaves the record alone. The opposite direction is compared as JSON
 * text, or for displays and resize edges as strings read back from script. Values reach script as
 * globals, and a global set in one step stays readable by later scripts of the same test.
 */
#include "src/bindings/geometry_converter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

// The upper end of the int32 range, where converted coordinates and far edges are expected to
// saturate.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class GeometryConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Script can reach a C++ value only by name, so it is parked in the global "value" first.
  // JSON.stringify writes string keys in the order they were created, so the comparisons pin key
  // order as well as the numbers.
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("value", value);
    return RunScriptToString("JSON.stringify(value)");
  }
};

TEST_F(GeometryConverterTest, PointsRoundAndRequireBothCoordinates) {
  struct Case {
    const char* source;
    bool converts;
    gfx::Point expected;
  };
  // Halves round away from zero: 1.5 gives 2 and -2.5 gives -3, while 0.49 and -0.49 both give 0.
  // Numbers outside the int32 range stop at its ends instead of failing. Numeric strings, arrays
  // and plain text are refused.
  const Case kCases[] = {
      {"({x: 1, y: 2})", true, {1, 2}},
      {"({x: 1.5, y: -2.5})", true, {2, -3}},
      {"({x: 0.49, y: -0.49})", true, {0, 0}},
      {"({x: 1e12, y: -1e12})", true, {kMax, std::numeric_limits<int32_t>::min()}},
      {"({x: 1})", false},
      {"({x: '1', y: 2})", false},
      {"({y: 2})", false},
      {"[1, 2]", false},
      {"'1,2'", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.source);
    // The sentinel (7, 7) matches no expected point, so a write made by a failing conversion would
    // show. Rows that do not convert leave out the expected value, as it is never compared.
    gfx::Point point(7, 7);
    EXPECT_EQ(ScriptToPoint(isolate(), RunScript(test_case.source), &point), test_case.converts);
    EXPECT_EQ(point, test_case.converts ? test_case.expected : gfx::Point(7, 7));
  }
  EXPECT_EQ(Json(PointToScript(isolate(), gfx::Point(-3, 4))), R"({"x":-3,"y":4})");
}

TEST_F(GeometryConverterTest, FloatPoints) {
  gfx::PointF point;
  // The chosen fractions are exact in binary floating point, so comparing for equality is reliable
  // here.
  ASSERT_TRUE(ScriptToPointF(isolate(), RunScript("({x: 1.25, y: -0.5})"), &point));
  EXPECT_EQ(point, gfx::PointF(1.25f, -0.5f));
  EXPECT_FALSE(ScriptToPointF(isolate(), RunScript("({x: 1.25})"), &point));
  EXPECT_EQ(Json(PointFToScript(isolate(), gfx::PointF(0.5f, 2))), R"({"x":0.5,"y":2})");
}

TEST_F(GeometryConverterTest, SizesClampNegativeLengths) {
  struct Case {
    const char* source;
    bool converts;
    gfx::Size expected;
  };
  // A negative length becomes 0 and still converts. 2 ** 31 is 2147483648, one above the int32
  // maximum, and is refused rather than saturated as a point's coordinate would be.
  const Case kCases[] = {
      {"({width: 800, height: 600})", true, {800, 600}},
      {"({width: -5, height: 3})", true, {0, 3}},
      {"({width: 5})", false},
      {"({width: 1.5, height: 3})", false},  // Integer keys take integral numbers only.
      {"({width: 2 ** 31, height: 3})", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.source);
    gfx::Size size(9, 9);
    EXPECT_EQ(ScriptToSize(isolate(), RunScript(test_case.source), &size), test_case.converts);
    EXPECT_EQ(size, test_case.converts ? test_case.expected : gfx::Size(9, 9));
  }
  EXPECT_EQ(Json(SizeToScript(isolate(), gfx::Size(3, 4))), R"({"width":3,"height":4})");
}

TEST_F(GeometryConverterTest, RectanglesSaturateTheirFarEdges) {
  struct Case {
    const char* source;
    bool converts;
    gfx::Rect expected;
  };
  // The origin is kept and the length gives way: 2147483640 + 100 would overflow, so the width
  // shrinks to 2147483647 - 2147483640 = 7. With y already at the maximum the height 9 becomes 0,
  // and the negative width -4 becomes 0 too.
  const Case kCases[] = {
      {"({x: 10, y: 20, width: 30, height: 40})", true, {10, 20, 30, 40}},
      {"({x: 2147483640, y: 0, width: 100, height: 1})", true, {2147483640, 0, 7, 1}},
      {"({x: -10, y: 2147483647, width: -4, height: 9})", true, {-10, kMax, 0, 0}},
      {"({x: 0, y: 0, width: 1})", false},
      {"({x: 0, y: 0, width: 1, height: null})", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.source);
    gfx::Rect rect(1, 1, 1, 1);
    EXPECT_EQ(ScriptToRect(isolate(), RunScript(test_case.source), &rect), test_case.converts);
    EXPECT_EQ(rect, test_case.converts ? test_case.expected : gfx::Rect(1, 1, 1, 1));
  }
  EXPECT_EQ(Json(RectToScript(isolate(), gfx::Rect(1, 2, 3, 4))),
            R"({"x":1,"y":2,"width":3,"height":4})");
}

// One screen of 1920x1080 physical pixels, described at each scale the toolkit reports.
display::Display MakeDisplay(float scale) {
  // The scales used here divide 1920 and 1080 exactly, so the cast loses nothing. At 1.25 the
  // screen is 1536x864, and the work area, 40 scaled units shorter, is 1536x824.
  const int width = static_cast<int>(1920 / scale);
  const int height = static_cast<int>(1080 / scale);
  display::Display display(2528732444, gfx::Rect(0, 0, width, height),
                           gfx::Rect(0, 0, width, height - 40), scale);
  display.set_rotation(display::Rotation::kRotate90);
  display.set_touch_support(display::SupportState::kUnavailable);
  display.set_accelerometer_support(display::SupportState::kAvailable);
  display.set_label("Built-in Screen");
  display.set_built_in(true);
  return display;
}

TEST_F(GeometryConverterTest, DisplaysAtEachScale) {
  struct Case {
    float scale;
    const char* scale_text;
    const char* size;
    const char* work_area;
  };
  const Case kCases[] = {
      {1.0f, "1", R"({"width":1920,"height":1080})", R"({"x":0,"y":0,"width":1920,"height":1040})"},
      {1.25f, "1.25", R"({"width":1536,"height":864})",
       R"({"x":0,"y":0,"width":1536,"height":824})"},
      {2.0f, "2", R"({"width":960,"height":540})", R"({"x":0,"y":0,"width":960,"height":500})"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.scale);
    SetGlobal("display", DisplayToScript(isolate(), MakeDisplay(test_case.scale)));
    EXPECT_EQ(RunScriptToString("display.scaleFactor"), test_case.scale_text);
    EXPECT_EQ(RunScriptToString("JSON.stringify(display.size)"), test_case.size);
    EXPECT_EQ(RunScriptToString("JSON.stringify(display.workArea)"), test_case.work_area);
  }
  // The global still holds the display of the last row, at scale 2, which is why the work area
  // size expected below is 960x500.
  EXPECT_EQ(RunScriptToString("Object.keys(display).join()"),
            "accelerometerSupport,bounds,colorDepth,colorSpace,depthPerComponent,detected,"
            "displayFrequency,id,internal,label,maximumCursorSize,monochrome,nativeOrigin,"
            "rotation,scaleFactor,size,workArea,workAreaSize,touchSupport");
  EXPECT_EQ(
      RunScriptToString("[display.id, display.internal, display.rotation, "
                        "display.touchSupport, display.accelerometerSupport, "
                        "display.colorSpace, JSON.stringify(display.workAreaSize)].join('|')"),
      "2528732444|true|90|unavailable|available|{primaries:srgb, transfer:srgb}|"
      R"({"width":960,"height":500})");
}

TEST_F(GeometryConverterTest, TheInvalidDisplayIsNeverBuiltIn) {
  display::Display built_in = MakeDisplay(1.0f);
  // Borrows only the bounds and work area of the built-in screen. The built-in flag is set on
  // purpose, to show that the invalid id overrides it.
  display::Display display(display::kInvalidDisplayId, built_in.bounds(), built_in.work_area(), 1);
  display.set_built_in(true);
  SetGlobal("display", DisplayToScript(isolate(), display));
  EXPECT_EQ(RunScriptToString("[display.id, display.internal, display.touchSupport].join()"),
            "-1,false,unavailable");
}

TEST_F(GeometryConverterTest, ResizeEdges) {
  std::string texts;
  // Values 0 to 7 each have a name, and 8 must come back as "unknown".
  for (int32_t edge = 0; edge <= 8; ++edge) {
    v8::String::Utf8Value text(isolate(),
                               ResizeEdgeToScript(isolate(), static_cast<ResizeEdge>(edge)));
    texts += std::string(*text) + ",";
  }
  EXPECT_EQ(texts, "top,bottom,left,right,top-left,top-right,bottom-left,bottom-right,unknown,");
}

}  // namespace
}  // namespace brindlex
