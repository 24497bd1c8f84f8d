/*
 * Checks the build from which the panel counts as available, then the exact key strokes that open
 * it, using the test state of the system's keyboard input.
 */
#include "src/platform_win/emoji_panel.h"

#include <gtest/gtest.h>

#include "winsys/testing/input_testing.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {
namespace {

TEST(EmojiPanelTest, OpensWithTheWindowsAndPeriodKeysWhereTheSystemHasIt) {
  // Kept so that the build number can be put back for the tests that run later.
  const uint32_t build = winsys::GetSystemBuildNumber();
  // Builds 17133 and 17134 lie on either side of the limit, so a comparison that is off by one
  // fails here.
  winsys::testing::SetSystemBuildNumberForTesting(kFirstEmojiPanelBuild - 1);
  EXPECT_FALSE(EmojiPanelAvailable());
  winsys::testing::SetSystemBuildNumberForTesting(kFirstEmojiPanelBuild);
  EXPECT_TRUE(EmojiPanelAvailable());
  winsys::testing::SetSystemBuildNumberForTesting(build);

  winsys::testing::ResetKeyboardInput();
  OpenEmojiPanel();
  EXPECT_TRUE(winsys::testing::IsEmojiPanelOpen());
  const std::vector<winsys::KEYBDINPUT> strokes = winsys::testing::SentKeyStrokes();
  // Asserted, because the loop below indexes keys[], which has four entries.
  ASSERT_EQ(strokes.size(), 4u);
  const uint16_t keys[] = {winsys::VK_LWIN, winsys::VK_OEM_PERIOD, winsys::VK_LWIN,
                           winsys::VK_OEM_PERIOD};
  for (size_t i = 0; i < strokes.size(); ++i) {
    EXPECT_EQ(strokes[i].wVk, keys[i]) << i;
    EXPECT_EQ(strokes[i].dwFlags, i < 2 ? 0u : winsys::KEYEVENTF_KEYUP) << i;
  }
  // The period alone opens nothing.
  winsys::testing::ResetKeyboardInput();
  winsys::INPUT period;
  period.ki.wVk = winsys::VK_OEM_PERIOD;
  EXPECT_EQ(winsys::SendInput(1, &period, sizeof(period)), 1u);
  EXPECT_FALSE(winsys::testing::IsEmojiPanelOpen());
  // SendInput() takes nothing and returns 0 when the size is not that of INPUT.
  EXPECT_EQ(winsys::SendInput(1, &period, sizeof(period) - 1), 0u);
}

}  // namespace
}  // namespace brindlex
