// Black-box tests of the screen module: the built `brindlex` runs the applications under
// apps/screen with displays the test sets through the display testing module.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_SCREEN_APPS_DIR;
constexpr char kDisplayChanges[] = "--display-changes-for-testing";

class ScreenModuleTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable,
                     {"brindlex", kDisplayChanges, base::FilePath(kAppsDir).Append(app).value()});
  }
};

// The readings and conversions over two displays (the second at scale 2), then a change that
// rotates the first, moves its work area and replaces the second: each screen object hears it
// display by display, only after the change has returned.
TEST_F(ScreenModuleTest, DisplaysAreReadConvertedAndTheirChangesHeard) {
  const ProcessResult result = Run("displays");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "before ready: Error: The screen module cannot be used before the app is ready.\n"
            "two objects: true\n"
            "primary: 1 0,0 1000x800 work 0,0 1000x760 scale 1 rotation 0\n"
            "all: 1 2\n"
            "cursor: {\"x\":1200,\"y\":50}\n"
            "nearest 1500,10: 2\n"
            "matching: 2\n"
            "dip of pixel 1400,200: {\"x\":1200,\"y\":100}\n"
            "pixel of dip 1100,50: {\"x\":1200,\"y\":100}\n"
            "rect to pixels: 1200,100 20x40\n"
            "rect on its own display: 100,20 30x40\n"
            "rect through a window: -800,40 60x80\n"
            "rect back: 1100,50 10x20\n"
            "undefined window: TypeError: Argument 1 has the wrong type: expected a native "
            "object of the right class, got undefined\n"
            "not a point: TypeError: Argument 1 has the wrong type: expected a point {x, y}, "
            "got a string\n"
            "wrong receiver: TypeError: This method must be called on an object of type "
            "Screen\n"
            "during the change: 0 events\n"
            "first removed 2\n"
            "first added 3\n"
            "second added 3\n"
            "first metrics 1 workArea,rotation\n");
}

}  // namespace
}  // namespace brindlex
