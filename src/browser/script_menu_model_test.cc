/*
 * Drives the menu model with a delegate and observers that can write into one shared log, so that
 * the order of calls is compared as a list of strings. The delegate answers from public vectors
 * and fixed ids, and a test changes the vectors between reads to show that the model caches no
 * state. The tests cover item placement with per-command texts, the order of opening and closing,
 * and the wording of accelerators.
 */
#include "src/browser/script_menu_model.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

// Answers by command id from its sets, and records what the model asked it to do.
class RecordingDelegate : public ScriptMenuDelegate {
 public:
  std::vector<int> checked;
  std::vector<int> disabled;
  std::vector<std::string> log;

  bool IsCommandIdChecked(int id) const override { return Has(checked, id); }
  bool IsCommandIdEnabled(int id) const override { return !Has(disabled, id); }
  bool IsCommandIdVisible(int id) const override { return id != kHiddenId; }
  bool GetAcceleratorForCommandIdWithParams(int id,
                                            bool use_default,
                                            ui::Accelerator* accelerator) const override {
    // Answers only when the default is asked for, which tells the model's two accelerator getters
    // apart. On false, `accelerator` stays untouched.
    if (id != kAcceleratedId || !use_default)
      return false;
    *accelerator = ui::Accelerator(ui::VKEY_Z, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN);
    return true;
  }
  bool ShouldRegisterAcceleratorForCommandId(int id) const override { return true; }
  bool ShouldCommandIdWorkWhenHidden(int id) const override { return false; }
  void ExecuteCommand(int id, int event_flags) override {
    log.push_back("run " + std::to_string(id) + " flags " + std::to_string(event_flags));
  }
  void WillOpenMenu() override { log.push_back("delegate opens"); }

  static constexpr int kHiddenId = 9;
  static constexpr int kAcceleratedId = 3;

 private:
  static bool Has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

// Appends to a log it does not own, so the log must outlive it; handing it the delegate's log puts
// both kinds of call in one sequence.
class RecordingObserver : public ScriptMenuModelObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* log) : log_(log) {}
  void OnMenuWillShow() override { log_->push_back("observer shows"); }
  void OnMenuWillClose() override { log_->push_back("observer closes"); }

 private:
  std::vector<std::string>* log_;
};

// Items keep their kinds and places; the states come from the delegate each time they are read;
// per-command texts are shared by items of one command id.
TEST(ScriptMenuModelTest, ItemsAskTheDelegateForTheirStates) {
  RecordingDelegate delegate;
  ScriptMenuModel submenu(&delegate);
  ScriptMenuModel model(&delegate);
  model.InsertCommandAt(0, 1, u"One");
  model.InsertCheckAt(1, 2, u"Two");
  // Inserting at 1 pushes "Two" to 2, the radio item then goes in at the end, and the submenu at 0
  // moves all of them up by one. The command ids end up as 4, 1, -1, 2, 3, 1.
  model.InsertSeparatorAt(1);
  model.InsertRadioAt(3, 3, u"Three", 7);
  model.InsertSubmenuAt(0, 4, u"More", &submenu);
  model.InsertCommandAt(5, 1, u"One again");

  ASSERT_EQ(model.GetItemCount(), 6u);
  const std::vector<ui::MenuModel::ItemType> types = {
      ui::MenuModel::TYPE_SUBMENU, ui::MenuModel::TYPE_COMMAND, ui::MenuModel::TYPE_SEPARATOR,
      ui::MenuModel::TYPE_CHECK,   ui::MenuModel::TYPE_RADIO,   ui::MenuModel::TYPE_COMMAND};
  for (size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(model.GetTypeAt(i), types[i]) << i;
  EXPECT_EQ(model.GetSubmenuModelAt(0), &submenu);
  EXPECT_EQ(model.GetGroupIdAt(4), 7);
  EXPECT_EQ(model.GetIndexOfCommandId(3), 4u);
  EXPECT_EQ(model.GetIndexOfCommandId(42), std::nullopt);

  // Index 3 holds command 2. It is read before and after the delegate's sets change, with no call
  // to the model in between.
  EXPECT_FALSE(model.IsItemCheckedAt(3));
  delegate.checked = {2};
  delegate.disabled = {1};
  EXPECT_TRUE(model.IsItemCheckedAt(3));
  EXPECT_FALSE(model.IsEnabledAt(1));
  EXPECT_TRUE(model.IsEnabledAt(3));

  model.SetCommandTextAt(ScriptMenuModel::CommandText::kFirst, 1, u"role");
  // Written through index 1 and read through index 5, as both hold command 1. The third map and
  // command 2 at index 3 stay without a text.
  EXPECT_EQ(model.GetCommandTextAt(ScriptMenuModel::CommandText::kFirst, 5), u"role");
  EXPECT_EQ(model.GetCommandTextAt(ScriptMenuModel::CommandText::kThird, 1), u"");
  EXPECT_EQ(model.GetCommandTextAt(ScriptMenuModel::CommandText::kFirst, 3), u"");

  ui::Accelerator accelerator;
  // Index 4 holds command 3, the accelerated id, but this getter does not ask for the default, so
  // the delegate refuses.
  EXPECT_FALSE(model.GetAcceleratorAt(4, &accelerator));
  ASSERT_TRUE(model.GetAcceleratorWithDefaultAt(4, &accelerator));
  EXPECT_EQ(AcceleratorDisplayText(accelerator), u"Ctrl+Shift+Z");

  model.ActivatedAt(3, ui::EF_ALT_DOWN);
  // Index 3 became command id 2, and the 8 is EF_ALT_DOWN passed on unchanged.
  EXPECT_EQ(delegate.log, std::vector<std::string>{"run 2 flags 8"});
  model.Clear();
  EXPECT_EQ(model.GetItemCount(), 0u);
}

// Opening tells the delegate first, then every observer; an observer that left is not told.
TEST(ScriptMenuModelTest, OpeningAndClosingReachTheDelegateThenTheObservers) {
  RecordingDelegate delegate;
  ScriptMenuModel model(&delegate);
  RecordingObserver first(&delegate.log);
  RecordingObserver second(&delegate.log);
  model.AddObserver(&first);
  model.AddObserver(&second);
  model.MenuWillShow();
  model.RemoveObserver(&first);
  model.MenuWillClose();
  // Opening logs the delegate and both observers. Closing adds a single entry, because the removed
  // observer's slot is null and the delegate is not told.
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"delegate opens", "observer shows",
                                                    "observer shows", "observer closes"}));
}

TEST(ScriptMenuModelTest, AcceleratorTextsNameModifiersThenTheKey) {
  struct Case {
    ui::Accelerator accelerator;
    std::u16string text;
  };
  ui::Accelerator shifted(ui::VKEY_OEM_2, ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN);
  // With a shifted character set, the text shows '?' and drops Shift although the modifier is
  // present.
  shifted.set_shifted_char(u'?');
  // Besides a plain letter, the cases take a two-digit function key (F1 + 10 is F11), a named key
  // with two modifiers, a shifted character, and an unknown key, whose text is empty despite Ctrl.
  const Case cases[] = {
      {ui::Accelerator(ui::VKEY_A, ui::EF_CONTROL_DOWN), u"Ctrl+A"},
      {ui::Accelerator(static_cast<ui::KeyboardCode>(ui::VKEY_F1 + 10), 0), u"F11"},
      {ui::Accelerator(ui::VKEY_DELETE, ui::EF_ALT_DOWN | ui::EF_COMMAND_DOWN), u"Alt+Win+Del"},
      {shifted, u"Ctrl+?"},
      {ui::Accelerator(ui::VKEY_UNKNOWN, ui::EF_CONTROL_DOWN), u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AcceleratorDisplayText(c.accelerator), c.text);
}

}  // namespace
}  // namespace brindlex
