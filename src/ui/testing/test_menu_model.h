// A menu model for tests: labelled items, each a command (with an optional accelerator, and
// enabled unless disabled) or a submenu; every activation is logged by its label, and its event
// flags are kept.
//
// Threading: UI thread.
#ifndef SRC_UI_TESTING_TEST_MENU_MODEL_H_
#define SRC_UI_TESTING_TEST_MENU_MODEL_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/accelerator.h"
#include "engine/ui/menu_model.h"

namespace brindlex::testing {

// Holds its items in a vector and answers the menu-model queries by index, without range checks,
// so an index must be below the item count. Submenus are owned by their item and write to the same
// log as their parent, which gives a test one sequence of activated labels for the whole tree. The
// log belongs to the caller and must outlive the menus.
class TestMenu : public ui::MenuModel {
 public:
  struct Item {
    std::u16string label;
    // Its presence alone decides the type: set means submenu, null means command.
    std::unique_ptr<TestMenu> submenu;
    std::optional<ui::Accelerator> accelerator;
    bool enabled = true;
  };

  explicit TestMenu(std::vector<std::u16string>* log) : log_(log) {}

  TestMenu* AddSubmenu(std::u16string label) {
    items_.push_back({std::move(label), std::make_unique<TestMenu>(log_), std::nullopt});
    // The returned pointer stays valid while more items are added, because the vector moves the
    // owning pointer and not the menu itself.
    return items_.back().submenu.get();
  }
  void AddCommand(std::u16string label,
                  std::optional<ui::Accelerator> accelerator = {},
                  bool enabled = true) {
    items_.push_back({std::move(label), nullptr, accelerator, enabled});
  }

  size_t GetItemCount() const override { return items_.size(); }
  ItemType GetTypeAt(size_t index) const override {
    return items_[index].submenu ? TYPE_SUBMENU : TYPE_COMMAND;
  }
  // The id is just the index, so ids are unique only within one menu: the first item of the root
  // and of a submenu both have id 0.
  int GetCommandIdAt(size_t index) const override { return static_cast<int>(index); }
  std::u16string GetLabelAt(size_t index) const override { return items_[index].label; }
  bool GetAcceleratorAt(size_t index, ui::Accelerator* accelerator) const override {
    // Without an accelerator the output is left untouched, so callers must check the result first.
    if (!items_[index].accelerator)
      return false;
    *accelerator = *items_[index].accelerator;
    return true;
  }
  ui::MenuModel* GetSubmenuModelAt(size_t index) const override {
    return items_[index].submenu.get();
  }
  bool IsEnabledAt(size_t index) const override { return items_[index].enabled; }
  void ActivatedAt(size_t index, int event_flags) override {
    log_->push_back(items_[index].label);
    // Kept per menu, unlike the log: activating a submenu's item leaves the parent's flags as they
    // were.
    last_event_flags_ = event_flags;
  }

  int last_event_flags() const { return last_event_flags_; }

 private:
  std::vector<std::u16string>* log_;
  std::vector<Item> items_;
  int last_event_flags_ = 0;
};

}  // namespace brindlex::testing

#endif  // SRC_UI_TESTING_TEST_MENU_MODEL_H_
