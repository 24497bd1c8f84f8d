// SubmenuController: one run of a top-level menu item's submenu, from a menu-bar button. When the
// pointer moves over another top-level button while the menu runs, the menu is cancelled and the
// other button opens its own (a new controller) once this one closed. The controller deletes
// itself when its menu closes.
//
// Threading: UI thread. The cancel of a switch is posted; it does nothing once the controller is
// gone.
#ifndef SRC_UI_SUBMENU_CONTROLLER_H_
#define SRC_UI_SUBMENU_CONTROLLER_H_

#include <memory>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ui/menu_runner.h"

namespace brindlex {

class MenuBarButton;
class WindowMenuBar;

class SubmenuControllerObserver {
 public:
  // A command of the submenu is about to run.
  virtual void OnBeforeSubmenuCommand() {}
  virtual void OnSubmenuClosed() {}

 protected:
  virtual ~SubmenuControllerObserver() = default;
};

// The adapter of a submenu: the model adapter, except that accelerators come from the menu's
// own accelerator lookup (with its default accelerators).
class SubmenuModelAdapter : public views::MenuModelAdapter {
 public:
  using views::MenuModelAdapter::MenuModelAdapter;
  bool GetAccelerator(int command_id, ui::Accelerator* accelerator) const override;
};

class SubmenuController : public views::MenuDelegate {
 public:
  explicit SubmenuController(WindowMenuBar* menu_bar);
  SubmenuController(const SubmenuController&) = delete;
  SubmenuController& operator=(const SubmenuController&) = delete;
  ~SubmenuController() override;

  void AddObserver(SubmenuControllerObserver* observer) { observers_.push_back(observer); }
  void RunSubmenu(ui::MenuModel* model,
                  MenuBarButton* button,
                  views::MenuRunner::SourceType source);
  int id() const { return id_; }
  // The menu bar is going away: the menu still runs until it closes, without it.
  void DetachMenuBar();
  base::WeakPtr<SubmenuController> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }
  views::MenuRunner* menu_runner() const { return menu_runner_.get(); }

  // views::MenuDelegate:
  void ExecuteCommand(int command_id) override;
  void ExecuteCommand(int command_id, int event_flags) override;
  std::u16string GetLabel(int command_id) const override;
  bool GetAccelerator(int command_id, ui::Accelerator* accelerator) const override;
  bool IsCommandEnabled(int command_id) const override;
  bool IsCommandVisible(int command_id) const override;
  bool IsItemChecked(int command_id) const override;
  void WillShowMenu(views::MenuItemView* menu) override;
  void WillHideMenu(views::MenuItemView* menu) override;
  void OnMenuClosed(views::MenuItemView* menu) override;
  views::MenuItemView* GetSiblingMenu(views::MenuItemView* menu,
                                      const gfx::Point& screen_point) override;

 private:
  void CancelMenu();

  WindowMenuBar* menu_bar_;
  int id_ = -1;
  std::unique_ptr<SubmenuModelAdapter> model_adapter_;
  std::unique_ptr<views::MenuItemView> root_item_;
  std::unique_ptr<views::MenuRunner> menu_runner_;
  MenuBarButton* button_to_open_ = nullptr;
  bool hold_first_switch_ = false;
  std::vector<SubmenuControllerObserver*> observers_;
  base::WeakPtrFactory<SubmenuController> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_UI_SUBMENU_CONTROLLER_H_
