#include "src/ui/menu_accelerators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/events.h"
#include "src/ui/testing/test_menu_model.h"

namespace brindlex {
namespace {

ui::Accelerator Key(char key, int modifiers) {
  return ui::Accelerator(static_cast<ui::KeyboardCode>(key), modifiers);
}

// A menu whose items share and hide their accelerators: "Open" in the menu and "Reopen" in its
// submenu both use Ctrl+O; "Print" is disabled.
class MenuAcceleratorsTest : public ::testing::Test {
 protected:
  MenuAcceleratorsTest() : menu_(&log_) {
    menu_.AddCommand(u"Open", Key('O', ui::EF_CONTROL_DOWN));
    menu_.AddCommand(u"Print", Key('P', ui::EF_CONTROL_DOWN), /*enabled=*/false);
    testing::TestMenu* recent = menu_.AddSubmenu(u"Recent");
    recent->AddCommand(u"Reopen", Key('O', ui::EF_CONTROL_DOWN));
    recent->AddCommand(u"Save as", Key('S', ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN));
    recent_ = recent;
    BuildAcceleratorTable(&table_, &menu_);
  }

  std::vector<std::u16string> log_;
  testing::TestMenu menu_;
  testing::TestMenu* recent_ = nullptr;
  AcceleratorTable table_;
};

TEST_F(MenuAcceleratorsTest, RunsTheLastItemOfAnAcceleratorWithItsModifiers) {
  struct Case {
    ui::Accelerator pressed;
    bool handled;
    std::vector<std::u16string> ran;
  };
  const Case cases[] = {
      // The item met last in the depth-first walk wins.
      {Key('O', ui::EF_CONTROL_DOWN), true, {u"Reopen"}},
      // A disabled item neither runs nor counts as handled.
      {Key('P', ui::EF_CONTROL_DOWN), false, {}},
      {Key('S', ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN), true, {u"Save as"}},
      // The modifiers are part of the accelerator.
      {Key('S', ui::EF_CONTROL_DOWN), false, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    EXPECT_EQ(RunAcceleratorFromTable(table_, c.pressed), c.handled) << c.pressed.key_code();
    EXPECT_EQ(log_, c.ran) << c.pressed.key_code();
  }
  RunAcceleratorFromTable(table_, Key('S', ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN));
  EXPECT_EQ(recent_->last_event_flags(), ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN);
}

}  // namespace
}  // namespace brindlex
