// WindowMenuBar: the row of top-level menu buttons of a framed window, one MenuBarButton per
// top-level item of the window's menu model. It is a focus pane: while one of its buttons has the
// focus the mnemonics are underlined, Escape (and Alt) give the focus back, and a button press
// opens the item's submenu (SubmenuController) or runs the item.
//
// Ownership: owned by the window's root view (client-owned view). Threading: UI thread.
#ifndef SRC_UI_WINDOW_MENU_BAR_H_
#define SRC_UI_WINDOW_MENU_BAR_H_

#include <cstdint>

#include "engine/ui/focus_manager.h"
#include "engine/ui/menu_model.h"
#include "engine/ui/view.h"
#include "src/ui/host_window_observer.h"
#include "src/ui/submenu_controller.h"

namespace brindlex {

class MenuBarButton;
class ToolkitHostWindow;
class WindowRootView;

class WindowMenuBar : public views::View,
                      public views::FocusChangeListener,
                      public HostWindowObserver,
                      public SubmenuControllerObserver {
 public:
  static constexpr char kClassName[] = "WindowMenuBar";
  static constexpr int kAccessibleRole = 123;
  static constexpr uint32_t kInitialBackgroundColor = 0xFFE9E9E9;

  // A submenu button under a screen point.
  struct ButtonAtPoint {
    ui::MenuModel* submenu = nullptr;
    MenuBarButton* button = nullptr;
  };

  WindowMenuBar(ToolkitHostWindow* window, WindowRootView* root_view);
  WindowMenuBar(const WindowMenuBar&) = delete;
  WindowMenuBar& operator=(const WindowMenuBar&) = delete;
  ~WindowMenuBar() override;

  void SetMenuBarModel(ui::MenuModel* model);
  ui::MenuModel* menu_model() const { return model_; }
  void UpdateColors();
  void SetAcceleratorVisibility(bool visible);
  bool HasAccelerator(char16_t key) const;
  void ActivateAccelerator(char16_t key);
  std::optional<ButtonAtPoint> GetButtonAtScreenPoint(const gfx::Point& screen_point);
  void ButtonPressed(size_t index, const ui::Event* event);
  // Focuses the first button; true when the pane took the focus.
  bool SetPaneFocusAndFocusDefault();
  bool HasPaneFocus() const;
  uint32_t background_color() const { return background_color_; }
  MenuBarButton* button_at(size_t index) const;

  // views::View:
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;
  bool CanHandleAccelerators() const override { return true; }
  void Layout() override;
  int GetAccessibleRole() const override { return kAccessibleRole; }
  const char* GetClassName() const override { return kClassName; }

  // views::FocusChangeListener:
  void OnDidChangeFocus(views::View* before, views::View* now) override;

  // HostWindowObserver:
  void OnFocusGained() override;
  void OnFocusLost() override;

  // SubmenuControllerObserver:
  void OnBeforeSubmenuCommand() override;
  void OnSubmenuClosed() override;

 protected:
  void OnThemeChanged() override;

 private:
  void RemovePaneFocus();

  uint32_t background_color_ = kInitialBackgroundColor;
  ToolkitHostWindow* window_;
  WindowRootView* root_view_;
  ui::MenuModel* model_ = nullptr;
  bool accelerator_installed_ = false;
  views::FocusManager* listening_focus_manager_ = nullptr;
  // The submenu run that is under way, if any; it outlives the bar when the window goes first.
  base::WeakPtr<SubmenuController> running_controller_;
};

}  // namespace brindlex

#endif  // SRC_UI_WINDOW_MENU_BAR_H_
