// Black-box tests of power-save blocking: the built `brindlex` runs the applications under
// apps/power, whose blockers reach the device service's wake lock, and of the power events
// module, whose monitors hear the changes the power testing module makes.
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

class PowerEventsTest : public blackbox::AppTest {};

// The power monitor's events from the platform's power monitor (synchronously, inside the change)
// and from the session window (on a later task); a suspend both report is heard twice; another
// session's lock, other codes and bad input emit nothing; the queries read the system's state.
TEST_F(PowerEventsTest, MonitorsHearPowerAndSessionChanges) {
  const ProcessResult result =
      RunInHome(kExecutable, {"brindlex", "--injected-power-events-for-testing",
                              base::FilePath(kAppsDir).Append("events").value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "queries: false unknown 0 active\n"
            "idle state 0: TypeError: The idle threshold must be a positive number of seconds\n"
            "idle state -5: TypeError: The idle threshold must be a positive number of seconds\n"
            "idle state \"soon\": TypeError: Argument 1 has the wrong type: expected a 32-bit "
            "integer, got a string\n"
            "idle 120s: 120 idle active\n"
            "two monitors: true function\n"
            "battery: 2 during\n"
            "  first on-battery (event)\n"
            "  second on-battery (event)\n"
            "on battery now: true\n"
            "mains: 2 during\n"
            "  first on-ac (event)\n"
            "  second on-ac (event)\n"
            "thermal: 4 during\n"
            "  first thermal-state-change ({\"state\":\"serious\"})\n"
            "  second thermal-state-change ({\"state\":\"serious\"})\n"
            "  first speed-limit-change ({\"limit\":70})\n"
            "  second speed-limit-change ({\"limit\":70})\n"
            "thermal now: serious\n"
            "bad thermal: TypeError: A thermal state is 0 to 4\n"
            "broadcast suspend reached 2 windows\n"
            "suspend: 2 during\n"
            "  first suspend (event)\n"
            "  second suspend (event)\n"
            "  first suspend (event)\n"
            "  second suspend (event)\n"
            "resume and another code: 0 during\n"
            "  first resume (event)\n"
            "  second resume (event)\n"
            "lock reached 2 windows\n"
            "lock: 0 during\n"
            "  first lock-screen (event)\n"
            "  second lock-screen (event)\n"
            "idle state when locked: locked\n"
            "unlock: 0 during\n"
            "  first unlock-screen (event)\n"
            "  second unlock-screen (event)\n"
            "another session and another code: 0 during\n"
            "unknown own session: 0 during\n"
            "  first lock-screen (event)\n"
            "  second lock-screen (event)\n");
}

}  // namespace
}  // namespace brindlex
