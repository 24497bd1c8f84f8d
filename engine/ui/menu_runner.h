// Menus of the toolkit: a MenuItemView tree filled from a menu model by a MenuModelAdapter, its
// MenuDelegate, and the MenuRunner that shows it.
//
// The model's runner shows nothing and runs no nested loop: RunMenuAt marks the menu as running
// and returns. Tests then choose an item, move the pointer over the screen or close the menu
// (engine/ui/testing/menu_runner_test_api.h). Closing, by a choice, by Cancel() or by a test,
// tells the delegate OnMenuClosed last; the delegate may delete the runner then.
//
// Threading: UI thread.
#ifndef ENGINE_UI_MENU_RUNNER_H_
#define ENGINE_UI_MENU_RUNNER_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ui/accelerator.h"
#include "engine/ui/geometry.h"
#include "engine/ui/menu_model.h"

namespace views {

class MenuItemView;
class View;
class Widget;

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;

  virtual void ExecuteCommand(int command_id) {}
  virtual void ExecuteCommand(int command_id, int event_flags) { ExecuteCommand(command_id); }
  virtual std::u16string GetLabel(int command_id) const { return std::u16string(); }
  virtual bool GetAccelerator(int command_id, ui::Accelerator* accelerator) const { return false; }
  virtual bool IsCommandEnabled(int command_id) const { return true; }
  virtual bool IsCommandVisible(int command_id) const { return true; }
  virtual bool IsItemChecked(int command_id) const { return false; }
  virtual void WillShowMenu(MenuItemView* menu) {}
  virtual void WillHideMenu(MenuItemView* menu) {}
  virtual void OnMenuClosed(MenuItemView* menu) {}
  // The pointer is over `screen_point` outside the menu: another menu to switch to, or null.
  virtual MenuItemView* GetSiblingMenu(MenuItemView* menu, const gfx::Point& screen_point) {
    return nullptr;
  }
};

class MenuItemView {
 public:
  struct Item {
    int command_id = 0;
    std::u16string label;
    ui::MenuModel::ItemType type = ui::MenuModel::TYPE_COMMAND;
    std::unique_ptr<MenuItemView> submenu;
  };

  explicit MenuItemView(MenuDelegate* delegate) : delegate_(delegate) {}
  MenuItemView(const MenuItemView&) = delete;
  MenuItemView& operator=(const MenuItemView&) = delete;

  MenuDelegate* delegate() const { return delegate_; }
  // The submenu of an appended submenu item, for the adapter to fill.
  MenuItemView* AppendItem(int command_id, std::u16string label, ui::MenuModel::ItemType type);
  const std::vector<Item>& items() const { return items_; }

 private:
  MenuDelegate* delegate_;
  std::vector<Item> items_;
};

// The delegate of a menu filled from a model: commands are numbered from kFirstCommandId in
// model order; ExecuteCommand activates the item, the other queries ask the model.
class MenuModelAdapter : public MenuDelegate {
 public:
  static constexpr int kFirstCommandId = 1000;

  explicit MenuModelAdapter(ui::MenuModel* model) : model_(model) {}

  ui::MenuModel* menu_model() const { return model_; }
  // Fills `root` with the model's visible items.
  void BuildMenu(MenuItemView* root);
  // The model and index of a command of this adapter's menu; false for an unknown id.
  bool GetModelAndIndex(int command_id, ui::MenuModel** model, size_t* index) const;

  // MenuDelegate:
  void ExecuteCommand(int command_id) override;
  void ExecuteCommand(int command_id, int event_flags) override;
  std::u16string GetLabel(int command_id) const override;
  bool GetAccelerator(int command_id, ui::Accelerator* accelerator) const override;
  bool IsCommandEnabled(int command_id) const override;
  bool IsCommandVisible(int command_id) const override;
  bool IsItemChecked(int command_id) const override;
  void WillShowMenu(MenuItemView* menu) override;
  void WillHideMenu(MenuItemView* menu) override;

 private:
  struct Entry {
    ui::MenuModel* model;
    size_t index;
  };
  void Fill(MenuItemView* menu, ui::MenuModel* model);

  ui::MenuModel* model_;
  std::vector<Entry> entries_;
};

class MenuRunner {
 public:
  enum RunTypes { CONTEXT_MENU = 1 << 0, HAS_MNEMONICS = 1 << 3 };
  enum class Anchor { kTopLeft = 0, kTopRight = 1, kBottomCenter = 2 };
  enum class SourceType { kNone = 0, kMouse = 1, kKeyboard = 2, kTouch = 3 };

  MenuRunner(MenuItemView* root, int run_types);
  MenuRunner(const MenuRunner&) = delete;
  MenuRunner& operator=(const MenuRunner&) = delete;
  // A running menu is cancelled without telling the delegate.
  ~MenuRunner();

  void RunMenuAt(Widget* parent,
                 View* button_controller,
                 const gfx::Rect& bounds,
                 Anchor anchor,
                 SourceType source_type);
  bool IsRunning() const { return running_; }
  // Closes a running menu; the delegate hears OnMenuClosed.
  void Cancel();

  MenuItemView* root() const { return root_; }
  int run_types() const { return run_types_; }
  Widget* parent() const { return parent_; }
  const gfx::Rect& bounds() const { return bounds_; }
  Anchor anchor() const { return anchor_; }
  SourceType source_type() const { return source_type_; }

  base::WeakPtr<MenuRunner> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  friend class MenuRunnerTestApi;
  // Ends the run; OnMenuClosed is the last thing done.
  void Close();

  MenuItemView* root_;
  int run_types_;
  bool running_ = false;
  Widget* parent_ = nullptr;
  gfx::Rect bounds_;
  Anchor anchor_ = Anchor::kTopLeft;
  SourceType source_type_ = SourceType::kNone;
  base::WeakPtrFactory<MenuRunner> weak_factory_{this};
};

}  // namespace views

#endif  // ENGINE_UI_MENU_RUNNER_H_
