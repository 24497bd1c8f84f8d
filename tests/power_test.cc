// Black-box tests of power-save blocking: the built `brindlex` runs the applications under
// apps/power, whose blockers reach the device service's wake lock.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_POWER_APPS_DIR;

class PowerSaveBlockerTest : public blackbox::AppTest {};

// Blockers fold into one lock: it is made and requested with the first, changes type when a
// display blocker comes or goes, is cancelled with the last; ids are never reused; bad input
// throws and takes no id.
TEST_F(PowerSaveBlockerTest, BlockersFoldIntoOneWakeLock) {
  const ProcessResult result =
      RunInHome(kExecutable, {"brindlex", "--wake-lock-log-for-testing",
                              base::FilePath(kAppsDir).Append("blockers").value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "loaded: nothing\n"
            "start 0: request; held true false\n"
            "start 1: change-type 1; held false true\n"
            "stop 1: true, change-type 0\n"
            "stop 1 again: false, nothing\n"
            "started: true false\n"
            "stop 0: true, cancel; held false\n"
            "stop 99: false, nothing\n"
            "bad type: TypeError: Argument 1 has the wrong type: expected "
            "\"prevent-app-suspension\" or \"prevent-display-sleep\", got a string\n"
            "no type: TypeError: Not enough arguments were given\n"
            "bad id: TypeError: Argument 1 has the wrong type: expected a 32-bit integer, got a "
            "string\n"
            "wrong receiver: TypeError: This method must be called on an object of type "
            "PowerSaveBlocker\n"
            "start 2: change-type 1, request\n"
            "stop 2: cancel\n"
            "start 3: change-type 0, request\n");
}

}  // namespace
}  // namespace brindlex
