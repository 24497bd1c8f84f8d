/*
 * Walks the shared error mode through one set and one reset, checking each answer.
 */
#include "winsys/process/error_mode.h"

#include "gtest/gtest.h"

namespace winsys {
namespace {

TEST(ErrorModeTest, StartsWithEveryBoxShownAndAnswersTheModeItReplaces) {
  EXPECT_EQ(GetProcessErrorMode(), 0u);
  EXPECT_EQ(SetProcessErrorMode(kFailCriticalErrors | kNoGpFaultErrorBox), 0u);
  EXPECT_EQ(GetProcessErrorMode(), kFailCriticalErrors | kNoGpFaultErrorBox);
  // Leaves the process-wide mode at 0 again for whatever runs next.
  EXPECT_EQ(SetProcessErrorMode(0), kFailCriticalErrors | kNoGpFaultErrorBox);
  EXPECT_EQ(GetProcessErrorMode(), 0u);
}

}  // namespace
}  // namespace winsys
