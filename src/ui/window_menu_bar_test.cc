/*
 * Drives the menu bar through a real host window and root view, feeding key events to the root
 * view and pointer moves to the menu runner's test interface. Results are read from the bar's
 * visibility, from the first item of the running menu, and from a log that records activated
 * labels. Each test builds its own window, while the menu model belongs to the fixture and
 * outlives it. Running menus and the simulated screen and window system are global state, so they
 * are cleaned up between tests.
 */
#include "src/ui/window_menu_bar.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/ui/focus_manager.h"
#include "engine/ui/testing/menu_runner_test_api.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/widget.h"
#include "gtest/gtest.h"
#include "src/ui/menu_bar_button.h"
#include "src/ui/testing/test_menu_model.h"
#include "src/ui/toolkit_host_window_win.h"
#include "src/ui/window_root_view.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

using testing::TestMenu;

ui::KeyEvent Press(ui::KeyboardCode key, int flags) {
  return ui::KeyEvent(ui::EventType::kKeyPressed, key, flags);
}
ui::KeyEvent Release(ui::KeyboardCode key, int flags) {
  return ui::KeyEvent(ui::EventType::kKeyReleased, key, flags);
}
// Letter key codes equal the upper-case character, which is also the form in which buttons keep
// their mnemonics.
constexpr auto kKeyF = static_cast<ui::KeyboardCode>('F');
constexpr auto kKeyE = static_cast<ui::KeyboardCode>('E');
constexpr auto kKeyX = static_cast<ui::KeyboardCode>('X');

class WindowMenuBarTest : public ::testing::Test {
 protected:
  // The four top-level items cover the cases the bar tells apart: submenus at 0 and 1, a direct
  // command with a mnemonic at 2, and a command without one at 3.
  WindowMenuBarTest() : menu_(&log_) {
    TestMenu* file = menu_.AddSubmenu(u"&File");
    file->AddCommand(u"&Open",
                     ui::Accelerator(static_cast<ui::KeyboardCode>('O'), ui::EF_CONTROL_DOWN));
    TestMenu* edit = menu_.AddSubmenu(u"&Edit");
    edit->AddCommand(u"Cu&t");
    menu_.AddCommand(u"&Help");
    menu_.AddCommand(u"Plain");
  }
  void TearDown() override {
    // A menu can still be running after its window is destroyed, so it is closed here before the
    // global state is reset.
    while (views::MenuRunnerTestApi::GetRunningMenu())
      views::MenuRunnerTestApi::CloseRunningMenu();
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }

  // The menu is set last, when the frame and auto-hide options are already in force, because the
  // root view uses them to decide whether to build a bar and whether to show it at once.
  std::unique_ptr<ToolkitHostWindow> Make(bool auto_hide, bool frame = true) {
    base::Value::Dict dict;
    dict.Set(kOptionShow, false);
    dict.Set(kOptionAutoHideMenuBar, auto_hide);
    dict.Set(kOptionFrame, frame);
    WindowOptions options(std::move(dict));
    auto window = std::make_unique<ToolkitHostWindow>(options, nullptr);
    HostWindowInitFromOptions(window.get(), options);
    window->ShowWindow();
    window->SetWindowMenu(&menu_);
    return window;
  }

  // The label of the first item of the menu that runs, or empty.
  std::u16string RunningMenuFirstItem() {
    // No running menu and a running menu without items both read as empty, so tests compare with a
    // known first label to prove that a menu is open.
    views::MenuRunner* runner = views::MenuRunnerTestApi::GetRunningMenu();
    if (!runner || runner->root()->items().empty())
      return u"";
    return runner->root()->items()[0].label;
  }

  base::SingleThreadTaskExecutor executor_;
  // Declared before menu_, whose constructor is given its address.
  std::vector<std::u16string> log_;
  TestMenu menu_;
};

TEST_F(WindowMenuBarTest, ButtonsCarryTheirMnemonics) {
  auto window = Make(false);
  WindowMenuBar* bar = window->root_view().menu_bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->children().size(), 4u);
  EXPECT_EQ(bar->button_at(0)->text(), u"File");
  EXPECT_EQ(bar->button_at(0)->accelerator(), u'F');
  EXPECT_EQ(bar->button_at(3)->accelerator(), 0);
  EXPECT_TRUE(window->IsMenuBarShown());
  EXPECT_EQ(bar->bounds().height(), WindowRootView::kMenuBarHeight);
  // The content starts where the bar ends, at 20, so the bar takes space from it rather than
  // covering it.
  EXPECT_EQ(window->content_view()->y(), WindowRootView::kMenuBarHeight);

  // Lower-case mnemonics are kept upper-cased, "&&" is an ampersand.
  MenuBarButton lower(MenuBarButton::PressedCallback(), u"s&ave && quit", 0xFFFFFFFF);
  EXPECT_EQ(lower.text(), u"save & quit");
  EXPECT_EQ(lower.accelerator(), u'A');
}

TEST_F(WindowMenuBarTest, UnderlineIsPaintedOnlyWhileVisible) {
  auto window = Make(false);
  MenuBarButton* file = window->root_view().menu_bar()->button_at(0);
  views::Canvas hidden;
  file->Paint(&hidden);
  EXPECT_TRUE(hidden.lines().empty());
  window->root_view().HandleAltKeyEvent(Press(ui::VKEY_MENU, ui::EF_ALT_DOWN));
  views::Canvas shown;
  file->Paint(&shown);
  ASSERT_EQ(shown.lines().size(), 1u);
  // The label "File" has four characters and is centred, so its left edge is half of the leftover
  // width. The mnemonic is the first character, which makes the expected underline start there and
  // run for one character width.
  int32_t offset = (file->width() - 4 * MenuBarButton::kCharacterWidth) / 2;
  // Half the sum of the two heights is the bottom edge of vertically centred text; the line lies 2
  // above it.
  int32_t y = (file->height() + MenuBarButton::kTextHeight) / 2 - 2;
  EXPECT_EQ(shown.lines()[0].from, gfx::Point(offset, y));
  EXPECT_EQ(shown.lines()[0].to, gfx::Point(offset + MenuBarButton::kCharacterWidth, y));
}

// Each row feeds its keys in order and then checks the bar and the menu. In the second row the
// first Alt release shows the bar and the second hides it. In the third, X matches no mnemonic and
// cancels the pending toggle. The last row starts with the bar already shown, because it does not
// auto-hide, and a lone Alt leaves it shown.
TEST_F(WindowMenuBarTest, AltKeySequences) {
  struct Case {
    const char* name;
    bool auto_hide;
    std::vector<ui::KeyEvent> keys;
    bool bar_visible;
    // Holds the raw label of the submenu's first item, ampersand included; empty means that no
    // menu should be running.
    std::u16string running_menu;
  } cases[] = {
      {"lone Alt shows an auto-hiding bar",
       true,
       {Press(ui::VKEY_MENU, ui::EF_ALT_DOWN), Release(ui::VKEY_MENU, 0)},
       true,
       u""},
      {"lone Alt twice hides it again",
       true,
       {Press(ui::VKEY_MENU, ui::EF_ALT_DOWN), Release(ui::VKEY_MENU, 0),
        Press(ui::VKEY_MENU, ui::EF_ALT_DOWN), Release(ui::VKEY_MENU, 0)},
       false,
       u""},
      {"Alt, another key, release: no toggle",
       true,
       {Press(ui::VKEY_MENU, ui::EF_ALT_DOWN), Press(kKeyX, ui::EF_ALT_DOWN),
        Release(ui::VKEY_MENU, 0)},
       false,
       u""},
      {"Alt+F opens File on a hidden bar",
       true,
       {Press(ui::VKEY_MENU, ui::EF_ALT_DOWN), Press(kKeyF, ui::EF_ALT_DOWN)},
       true,
       u"&Open"},
      {"Alt+right-side flag+E opens Edit",
       true,
       {Press(kKeyE, ui::EF_ALT_DOWN | ui::EF_IS_RIGHT_SIDE | ui::EF_CAPS_LOCK_ON)},
       true,
       u"Cu&t"},
      {"Ctrl+Alt+F does nothing special",
       true,
       {Press(kKeyF, ui::EF_ALT_DOWN | ui::EF_CONTROL_DOWN)},
       false,
       u""},
      {"lone Alt keeps a hidden bar that does not auto-hide hidden",
       false,
       {Press(ui::VKEY_MENU, ui::EF_ALT_DOWN), Release(ui::VKEY_MENU, 0)},
       true,
       u""},
  };
  for (Case& c : cases) {
    // A new window for each row keeps Alt state and bar visibility from leaking into the next one.
    auto window = Make(c.auto_hide);
    for (const ui::KeyEvent& key : c.keys)
      window->root_view().HandleAltKeyEvent(key);
    EXPECT_EQ(window->IsMenuBarShown(), c.bar_visible) << c.name;
    EXPECT_EQ(RunningMenuFirstItem(), c.running_menu) << c.name;
    // A menu left open would be reported by RunningMenuFirstItem in the next row.
    while (views::MenuRunnerTestApi::GetRunningMenu())
      views::MenuRunnerTestApi::CloseRunningMenu();
  }
}

TEST_F(WindowMenuBarTest, HiddenBarThatDoesNotAutoHideStaysHidden) {
  auto window = Make(false);
  // Hides the bar explicitly; with auto-hide off, the Alt release must leave its visibility alone.
  window->ShowMenuBar(false);
  window->root_view().HandleAltKeyEvent(Press(ui::VKEY_MENU, ui::EF_ALT_DOWN));
  window->root_view().HandleAltKeyEvent(Release(ui::VKEY_MENU, 0));
  EXPECT_FALSE(window->IsMenuBarShown());
}

TEST_F(WindowMenuBarTest, PointerOverAnotherButtonSwitchesMenusAfterTheFirstKeyboardQuery) {
  auto window = Make(false);
  WindowMenuBar* bar = window->root_view().menu_bar();
  window->root_view().HandleAltKeyEvent(Press(kKeyF, ui::EF_ALT_DOWN));
  ASSERT_EQ(RunningMenuFirstItem(), u"&Open");
  gfx::Point over_edit = bar->button_at(1)->GetBoundsInScreen().CenterPoint();

  // Opened from the keyboard: the first query is ignored.
  views::MenuRunnerTestApi::MovePointerTo(over_edit);
  // The loop is drained before the check, so an unchanged menu shows that no switch was waiting in
  // the queue.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(RunningMenuFirstItem(), u"&Open");

  views::MenuRunnerTestApi::MovePointerTo(over_edit);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(RunningMenuFirstItem(), u"Cu&t");
  // The replacement menu counts as opened by the mouse, although the first one came from the
  // keyboard.
  EXPECT_EQ(views::MenuRunnerTestApi::GetRunningMenu()->source_type(),
            views::MenuRunner::SourceType::kMouse);

  // A non-submenu button is no sibling.
  views::MenuRunnerTestApi::MovePointerTo(bar->button_at(2)->GetBoundsInScreen().CenterPoint());
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(RunningMenuFirstItem(), u"Cu&t");
}

// Destroying the window destroys the bar while the submenu controller lives on. The pointer move
// and the close then exercise the controller without a bar to ask for sibling buttons.
TEST_F(WindowMenuBarTest, WindowMayGoWhileItsSubmenuRuns) {
  auto window = Make(false);
  window->root_view().HandleAltKeyEvent(Press(kKeyF, ui::EF_ALT_DOWN));
  window.reset();
  ASSERT_NE(views::MenuRunnerTestApi::GetRunningMenu(), nullptr);
  views::MenuRunnerTestApi::MovePointerTo(gfx::Point(5, 5));
  views::MenuRunnerTestApi::CloseRunningMenu();
  EXPECT_EQ(views::MenuRunnerTestApi::GetRunningMenu(), nullptr);
}

TEST_F(WindowMenuBarTest, ChoosingASubmenuItemActivatesIt) {
  auto window = Make(false);
  window->root_view().HandleAltKeyEvent(Press(kKeyF, ui::EF_ALT_DOWN));
  views::MenuRunnerTestApi::ChooseCommand(views::MenuModelAdapter::kFirstCommandId);
  // The log must hold exactly one entry, so a second activation of the same item would fail as
  // well.
  EXPECT_EQ(log_, (std::vector<std::u16string>{u"&Open"}));
  EXPECT_EQ(views::MenuRunnerTestApi::GetRunningMenu(), nullptr);
}

// Help has no submenu, so ButtonPressed activates the item itself and starts no menu.
TEST_F(WindowMenuBarTest, TopLevelCommandRunsDirectly) {
  auto window = Make(false);
  window->root_view().HandleAltKeyEvent(Press(static_cast<ui::KeyboardCode>('H'), ui::EF_ALT_DOWN));
  EXPECT_EQ(log_, (std::vector<std::u16string>{u"&Help"}));
  EXPECT_EQ(views::MenuRunnerTestApi::GetRunningMenu(), nullptr);
}

// Accelerators are registered before the root view looks at the frame, so Ctrl+O reaches an item
// nested in File even with no bar. Setting a null menu must remove both the bar and the
// registration.
TEST_F(WindowMenuBarTest, AcceleratorsWorkWithoutABarAndLeaveWithTheMenu) {
  auto window = Make(false, /*frame=*/false);
  EXPECT_FALSE(window->root_view().HasMenu());
  ui::KeyEvent ctrl_o = Press(static_cast<ui::KeyboardCode>('O'), ui::EF_CONTROL_DOWN);
  window->RouteUnhandledKey(nullptr, ctrl_o);
  EXPECT_EQ(log_, (std::vector<std::u16string>{u"&Open"}));

  auto framed = Make(false);
  framed->SetWindowMenu(nullptr);
  EXPECT_FALSE(framed->root_view().HasMenu());
  EXPECT_FALSE(
      framed->widget()->GetFocusManager()->IsAcceleratorRegistered(ui::Accelerator(ctrl_o)));
}

}  // namespace
}  // namespace brindlex
