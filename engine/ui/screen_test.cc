/*
 * Tests what observers hear when the displays change, and how rectangles convert through a chosen
 * display. The fixture puts two adjoining 800 × 600 displays into the shared Screen and restores
 * the defaults afterwards, because that object outlives each test. The recording observer turns
 * callbacks into text lines, so order and content are compared together.
 */
#include "engine/ui/screen.h"

#include <string>
#include <vector>

#include "engine/ui/testing/screen_test_api.h"
#include "gtest/gtest.h"

namespace display {
namespace {

// Writes down every notification as one line.
class RecordingObserver : public DisplayObserver {
 public:
  // Recording starts at construction, so the starting displays must be set before the observer is
  // made.
  RecordingObserver() { Screen::GetScreen()->AddObserver(this); }
  ~RecordingObserver() override { Screen::GetScreen()->RemoveObserver(this); }

  void OnDisplayRemoved(const Display& display) override {
    lines.push_back("removed " + std::to_string(display.id()));
  }
  void OnDisplayAdded(const Display& display) override {
    lines.push_back("added " + std::to_string(display.id()));
  }
  void OnDisplayMetricsChanged(const Display& display, uint32_t changed) override {
    lines.push_back("metrics " + std::to_string(display.id()) + " " + std::to_string(changed));
  }
  void OnDisplaysChanged() override { lines.push_back("changed"); }

  std::vector<std::string> lines;
};

// The work area leaves out a strip of 40 at the bottom, and it moves along with x.
Display MakeDisplay(int64_t id, int x, float scale = 1.0f, Rotation rotation = Rotation::kRotate0) {
  Display display(id, gfx::Rect(x, 0, 800, 600), gfx::Rect(x, 0, 800, 560), scale);
  display.set_rotation(rotation);
  return display;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ScreenTestApi::SetDisplays({MakeDisplay(1, 0), MakeDisplay(2, 800)}); }
  void TearDown() override { ScreenTestApi::Reset(); }
};

// Displays are matched by id across a change: removals come first, then additions, then metric
// changes with the bits of what changed, and the whole change last.
TEST_F(ScreenTest, AChangeIsToldDisplayByDisplay) {
  struct Case {
    const char* name;
    std::vector<Display> displays;
    std::vector<std::string> lines;
  };
  Display moved_work_area = MakeDisplay(2, 800);
  // The work area keeps its size but starts 40 lower, as if the strip were at the top, so only the
  // work area bit should be set.
  moved_work_area = Display(2, moved_work_area.bounds(), gfx::Rect(800, 40, 800, 560), 1.0f);
  // The masks add up from the metric bits: scale and rotation are 4 | 8 = 12, and moving display 1
  // to x 100 shifts its bounds and work area together, 1 | 2 = 3. Display 3 takes the place of
  // display 2 exactly, yet counts as new because its id differs.
  const Case cases[] = {
      {"the same displays", {MakeDisplay(1, 0), MakeDisplay(2, 800)}, {"changed"}},
      {"one unplugged, one plugged in",
       {MakeDisplay(1, 0), MakeDisplay(3, 800)},
       {"removed 2", "added 3", "changed"}},
      {"scale and rotation",
       {MakeDisplay(1, 0), MakeDisplay(2, 800, 2.0f, Rotation::kRotate90)},
       {"metrics 2 " + std::to_string(kDisplayMetricDeviceScaleFactor | kDisplayMetricRotation),
        "changed"}},
      {"moved and its work area",
       {MakeDisplay(1, 100), moved_work_area},
       {"metrics 1 " + std::to_string(kDisplayMetricBounds | kDisplayMetricWorkArea),
        "metrics 2 " + std::to_string(kDisplayMetricWorkArea), "changed"}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // GoogleTest calls this once per test, so each case restores the starting displays itself,
    // before its observer exists to record that.
    SetUp();
    RecordingObserver observer;
    ScreenTestApi::SetDisplays(test_case.displays);
    EXPECT_EQ(observer.lines, test_case.lines);
  }
}

// A window's display converts a rectangle even where the rectangle lies on another display.
TEST_F(ScreenTest, ARectangleConvertsThroughAGivenDisplay) {
  // This display is not in the Screen's list; the static conversions use only what they are given.
  // From origin 1000, x 1010 becomes 1000 + 10 × 2 = 1020, and 30 × 40 becomes 60 × 80.
  const Display scaled(7, gfx::Rect(1000, 0, 500, 500), gfx::Rect(1000, 0, 500, 460), 2.0f);
  EXPECT_EQ(Screen::DIPToScreenRectIn(scaled, gfx::Rect(1010, 20, 30, 40)),
            gfx::Rect(1020, 40, 60, 80));
  EXPECT_EQ(Screen::ScreenToDIPRectIn(scaled, gfx::Rect(1020, 40, 60, 80)),
            gfx::Rect(1010, 20, 30, 40));
  // Through the display the rectangle lies on, at scale 1.
  EXPECT_EQ(Screen::GetScreen()->DIPToScreenRect(gfx::Rect(10, 20, 30, 40)),
            gfx::Rect(10, 20, 30, 40));
}

}  // namespace
}  // namespace display
