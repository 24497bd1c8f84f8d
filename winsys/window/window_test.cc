/*
 * Exercises the window manager model through its public calls, with test-only hooks for what those
 * calls cannot show or trigger. A test creates windows whose procedure records each message and
 * then passes it to DefWindowProc, so a check can compare both the resulting state and what was
 * sent. The record is reached through one global pointer, which the fixture sets before a test
 * body and clears after it. Several tests build on the state left by their earlier lines, so the
 * order of the statements matters.
 */
#include "winsys/window/window.h"

#include <vector>

#include "gtest/gtest.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/dwm.h"
#include "winsys/window/system_metrics.h"
#include "winsys/window/taskbar_list.h"

namespace winsys {
namespace {

// The second message parameter is not kept, so tests on this record can check kinds and order but
// not packed sizes or points.
struct Message {
  UINT message;
  WPARAM wparam;
};

// A window procedure is a plain function pointer and cannot carry the fixture, so the record is
// reached through this global. It is null outside a running test.
std::vector<Message>* g_messages = nullptr;

// Records before forwarding, so a message sent while DefWindowProc handles this one lands after it
// in the list.
LRESULT RecordingProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_messages)
    g_messages->push_back({message, wparam});
  return DefWindowProc(hwnd, message, wparam, lparam);
}

class WindowModelTest : public ::testing::Test {
 protected:
  void SetUp() override { g_messages = &messages_; }
  void TearDown() override {
    // Cleared before the reset, so a message sent during the reset is not recorded.
    g_messages = nullptr;
    testing::ResetWindowSystemForTesting();
  }
  // The fixed bounds give a window rectangle of 10, 20, 310, 220, which later tests expect as
  // literal numbers.
  HWND Create(DWORD style, DWORD ex_style = 0, HWND owner = nullptr) {
    return CreateWindowEx(ex_style, u"TestWindow", u"title", style, 10, 20, 300, 200, owner,
                          &RecordingProcedure, nullptr);
  }
  std::vector<Message> messages_;
};

// With a thick frame the client area is 300 - 16 = 284 by 200 - 16 - 23 = 161; with a caption
// alone it is 294 by 171. Growing it back must give 300 by 200 in each case.
TEST_F(WindowModelTest, ClientRectFollowsTheStyleAndAgreesWithAdjust) {
  struct Case {
    DWORD style;
    int32_t client_width;
    int32_t client_height;
  } cases[] = {
      {WS_POPUP, 300, 200},
      {WS_OVERLAPPEDWINDOW, 300 - 2 * kSizingBorderThickness,
       200 - 2 * kSizingBorderThickness - kCaptionHeight},
      {WS_CAPTION, 300 - 2 * kFixedBorderThickness,
       200 - 2 * kFixedBorderThickness - kCaptionHeight},
  };
  for (const Case& c : cases) {
    HWND hwnd = Create(c.style);
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client, (RECT{0, 0, c.client_width, c.client_height})) << c.style;
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, c.style, false, 0);
    // Sizes are compared, not edges, because growing a rectangle at the origin moves its left and
    // top below zero.
    EXPECT_EQ(adjusted.right - adjusted.left, 300);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
  }
}

TEST_F(WindowModelTest, SetWindowPosIsRecordedAndHonoursItsFlags) {
  HWND below = Create(WS_OVERLAPPEDWINDOW);
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  // Taking the calls also empties the record, so the count of two below covers just the next two
  // calls.
  testing::TakeSetWindowPosCalls(hwnd);
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER));
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // The zero size of the first call and the zero position of the second are ignored by flag: 50 +
  // 400 = 450 and 60 + 100 = 160.
  EXPECT_EQ(rect, (RECT{50, 60, 450, 160}));
  auto calls = testing::TakeSetWindowPosCalls(hwnd);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].flags, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(testing::TakeSetWindowPosCalls(hwnd).empty());

  // Z-order: the newest window is on top; placing it after `below` puts it under.
  EXPECT_EQ(GetWindow(below, GW_HWNDPREV), hwnd);
  SetWindowPos(hwnd, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(hwnd, GW_HWNDPREV), below);
  // A topmost window stays above plain ones that are raised later.
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // HWND_TOP raises the plain window only to just under the topmost one, so the order does not
  // change.
  EXPECT_EQ(GetWindow(below, GW_HWNDPREV), hwnd);
  EXPECT_TRUE(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowModelTest, ShowCommandsKeepPlacementAndActivation) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  // The answer is the earlier visibility, not success: the window was created without WS_VISIBLE,
  // hence false.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNOACTIVATE));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_EQ(GetActiveWindow(), hwnd);
  // New bounds given while maximized must leave the normal rectangle alone, since restoring
  // depends on it.
  SetWindowPos(hwnd, nullptr, 0, 0, 1920, 1040, SWP_NOZORDER);
  WINDOWPLACEMENT placement;
  ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(placement.rcNormalPosition, (RECT{10, 20, 310, 220}));
  ShowWindow(hwnd, SW_RESTORE);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect, (RECT{10, 20, 310, 220}));
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowModelTest, OwnerEnableSystemMenuAndFlash) {
  HWND owner = Create(WS_OVERLAPPEDWINDOW);
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, owner);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner);
  SetWindowLongPtr(hwnd, GWLP_HWNDPARENT, 0);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
  // The owner is set again so that destroying it has a link to clear.
  SetWindowLongPtr(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  DestroyWindow(owner);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);

  // The answer tells whether the window was disabled before, so disabling an enabled window gives
  // false and enabling it again gives true.
  EXPECT_FALSE(EnableWindow(hwnd, false));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, true));

  HMENU menu = GetSystemMenu(hwnd, false);
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_DISABLED | MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 0x1234, MF_BYCOMMAND), kMenuItemNotFound);

  FLASHWINFO flash{sizeof(FLASHWINFO), hwnd, FLASHW_ALL, 0, 0};
  EXPECT_FALSE(FlashWindowEx(&flash));
  EXPECT_TRUE(testing::IsFlashing(hwnd));
  flash.dwFlags = FLASHW_STOP;
  EXPECT_TRUE(FlashWindowEx(&flash));
  EXPECT_FALSE(testing::IsFlashing(hwnd));
}

TEST_F(WindowModelTest, LayeredAttributesNeedTheLayeredStyle) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA));
  SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  EXPECT_TRUE(SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA));
  uint8_t alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, LWA_ALPHA);
  EXPECT_TRUE(SetWindowDisplayAffinity(hwnd, WDA_EXCLUDEFROMCAPTURE));
  // 0x42 is none of the WDA_ values. The refused call must also leave the earlier affinity in
  // place, as the read below shows.
  EXPECT_FALSE(SetWindowDisplayAffinity(hwnd, 0x42));
  DWORD affinity = 0;
  GetWindowDisplayAffinity(hwnd, &affinity);
  EXPECT_EQ(affinity, WDA_EXCLUDEFROMCAPTURE);
}

TEST_F(WindowModelTest, BackdropNeedsWindows11Build22621) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  DWORD backdrop = DWMSBT_MAINWINDOW;
  EXPECT_EQ(DwmSetWindowAttribute(hwnd, DWMWA_SYSTEMBACKDROP_TYPE, &backdrop, 4), S_OK);
  testing::SetSystemBuildNumberForTesting(22000);
  EXPECT_EQ(DwmSetWindowAttribute(hwnd, DWMWA_SYSTEMBACKDROP_TYPE, &backdrop, 4), E_INVALIDARG);
  // The same build accepts the caption colour, so the refusal above belongs to the backdrop
  // attribute alone. The variable is reused merely as four readable bytes.
  EXPECT_EQ(DwmSetWindowAttribute(hwnd, DWMWA_CAPTION_COLOR, &backdrop, 4), S_OK);
  EXPECT_EQ(DwmSetWindowAttribute(hwnd, DWMWA_CAPTION_COLOR, &backdrop, 2), E_INVALIDARG);
  EXPECT_EQ(DwmSetWindowAttribute(nullptr, DWMWA_CAPTION_COLOR, &backdrop, 4), E_HANDLE);
  testing::SetDwmFailsForTesting(true);
  EXPECT_EQ(DwmSetWindowAttribute(hwnd, DWMWA_CAPTION_COLOR, &backdrop, 4), E_FAIL);
}

TEST_F(WindowModelTest, IconsBrushesAndDestruction) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  HICON icon = CreateIcon(16, 16);
  HICON copy = CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, icon);
  // The message goes through the recording procedure to DefWindowProc, which answers the previous
  // icon; there was none, so 0.
  EXPECT_EQ(SendMessage(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(copy)), 0);
  EXPECT_EQ(testing::GetWindowIcon(hwnd, ICON_SMALL), copy);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));

  HBRUSH brush = CreateSolidBrush(0x00112233);
  EXPECT_EQ(SetClassLongPtr(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<uintptr_t>(brush)), 0u);
  EXPECT_EQ(GetClassLongPtr(hwnd, GCLP_HBRBACKGROUND), reinterpret_cast<uintptr_t>(brush));

  // Drops what creation and WM_SETICON recorded, leaving the two destruction messages to be
  // counted.
  messages_.clear();
  EXPECT_TRUE(DestroyWindow(hwnd));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].message, WM_DESTROY);
  EXPECT_EQ(messages_[1].message, WM_NCDESTROY);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(SendMessage(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(WindowModelTest, RegisteredMessagesAreOnePerName) {
  UINT first = RegisterWindowMessage(u"TaskbarCreated");
  EXPECT_GE(first, kFirstRegisteredMessage);
  EXPECT_EQ(RegisterWindowMessage(u"TaskbarCreated"), first);
  EXPECT_NE(RegisterWindowMessage(u"Other"), first);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST_F(WindowModelTest, TaskbarTabsAndTheUnavailableShell) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  HWND tool = Create(WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW);
  EXPECT_TRUE(testing::HasTaskbarTab(hwnd));
  EXPECT_FALSE(testing::HasTaskbarTab(tool));
  std::unique_ptr<TaskbarList> taskbar;
  ASSERT_EQ(CreateTaskbarList(&taskbar), S_OK);
  EXPECT_EQ(taskbar->DeleteTab(hwnd), E_FAIL);  // before HrInit
  ASSERT_EQ(taskbar->HrInit(), S_OK);
  EXPECT_EQ(taskbar->DeleteTab(hwnd), S_OK);
  EXPECT_FALSE(testing::HasTaskbarTab(hwnd));
  // Eight buttons are one more than a thumbnail toolbar can hold.
  EXPECT_EQ(taskbar->ThumbBarAddButtons(hwnd, std::vector<THUMBBUTTON>(8)), E_INVALIDARG);

  testing::SetTaskbarListAvailableForTesting(false);
  std::unique_ptr<TaskbarList> missing;
  EXPECT_EQ(CreateTaskbarList(&missing), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(WindowModelTest, ChangesSendSizeAndMoveMessages) {
  HWND hwnd = Create(WS_POPUP | WS_VISIBLE);
  // The cases run in order on one window, each starting from the state the last one left. "same
  // bounds" repeats the 1, 2, 50, 60 set by the two before it, and the restore returns to
  // maximized because the window was maximized when it was minimized.
  struct Case {
    const char* name;
    void (*change)(HWND);
    std::vector<UINT> messages;
    WPARAM size_kind;
  } cases[] = {
      {"move",
       [](HWND h) { SetWindowPos(h, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {WM_MOVE},
       0},
      {"resize",
       [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER); },
       {WM_SIZE},
       SIZE_RESTORED},
      {"same bounds", [](HWND h) { SetWindowPos(h, nullptr, 1, 2, 50, 60, SWP_NOZORDER); }, {}, 0},
      {"maximize", [](HWND h) { ShowWindow(h, SW_SHOWMAXIMIZED); }, {WM_SIZE}, SIZE_MAXIMIZED},
      {"minimize", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }, {WM_SIZE}, SIZE_MINIMIZED},
      {"restore to maximized",
       [](HWND h) { ShowWindow(h, SW_RESTORE); },
       {WM_SIZE},
       SIZE_MAXIMIZED},
      {"hide", [](HWND h) { ShowWindow(h, SW_HIDE); }, {}, 0},
  };
  for (const Case& c : cases) {
    messages_.clear();
    c.change(hwnd);
    std::vector<UINT> sent;
    for (const Message& m : messages_) {
      sent.push_back(m.message);
      // The kind is compared only for WM_SIZE, so the 0 in rows that expect no such message is a
      // filler.
      if (m.message == WM_SIZE) {
        EXPECT_EQ(m.wparam, c.size_kind) << c.name;
      }
    }
    EXPECT_EQ(sent, c.messages) << c.name;
  }
}

TEST_F(WindowModelTest, InjectedMessagesReachTheProcedureWithTheirPacking) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  messages_.clear();
  testing::InjectContextMenu(hwnd, -5, 7);
  testing::InjectSize(hwnd, SIZE_MAXIMIZED, 100, 50);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].message, WM_CONTEXTMENU);
  EXPECT_EQ(messages_[1].message, WM_SIZE);
  // The injected size changes the window's state too, not just the messages it receives.
  EXPECT_TRUE(IsZoomed(hwnd));
  // -5 is packed as the low word 0xFFFB, giving 0x0007FFFB; reading that word as a signed 16-bit
  // number restores the sign.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
  EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
  EXPECT_EQ(GET_APPCOMMAND_LPARAM(MAKELPARAM(0, 46)), 46);
}

}  // namespace
}  // namespace winsys
