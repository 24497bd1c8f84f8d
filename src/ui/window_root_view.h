// WindowRootView: the view that fills a toolkit window's client area. It stacks the menu bar
// (when shown) over the content view, registers the menu's keyboard accelerators with the
// window's focus manager, and carries the Alt-key behaviour: mnemonic underlines while Alt is
// held, Alt+letter opens a top-level menu, and a lone Alt toggles an auto-hiding menu bar.
//
// Ownership: embedded in its window; a client-owned view of the widget's tree. Threading: UI
// thread.
#ifndef SRC_UI_WINDOW_ROOT_VIEW_H_
#define SRC_UI_WINDOW_ROOT_VIEW_H_

#include <memory>

#include "engine/ui/events.h"
#include "engine/ui/menu_model.h"
#include "engine/ui/view.h"
#include "src/ui/menu_accelerators.h"

namespace brindlex {

class ToolkitHostWindow;
class WindowMenuBar;

class WindowRootView : public views::View {
 public:
  static constexpr char kClassName[] = "WindowRootView";
  static constexpr int32_t kMenuBarHeight = 20;

  explicit WindowRootView(ToolkitHostWindow* window);
  WindowRootView(const WindowRootView&) = delete;
  WindowRootView& operator=(const WindowRootView&) = delete;
  ~WindowRootView() override;

  void SetRootViewMenu(ui::MenuModel* model);
  bool HasMenu() const { return menu_bar_ != nullptr; }
  int32_t GetMenuBarHeight() const { return kMenuBarHeight; }
  void SetAutoHideMenuBar(bool auto_hide) { auto_hide_ = auto_hide; }
  bool IsMenuBarAutoHide() const { return auto_hide_; }
  void SetMenuBarVisibility(bool visible);
  bool IsMenuBarVisible() const { return menu_bar_visible_; }
  void HandleAltKeyEvent(const ui::KeyEvent& event);
  // Gives the focus back to the view that had it before the menu bar took it.
  void RestoreFocus();
  void ResetAltState() { alt_pressed_ = false; }
  bool alt_pressed() const { return alt_pressed_; }
  WindowMenuBar* menu_bar() const { return menu_bar_.get(); }

  // views::View:
  void Layout() override;
  gfx::Size GetMinimumSize() const override;
  gfx::Size GetMaximumSize() const override;
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;
  bool CanHandleAccelerators() const override { return true; }
  const char* GetClassName() const override { return kClassName; }

 private:
  void RegisterAccelerators(ui::MenuModel* model);
  void UnregisterAccelerators();

  ToolkitHostWindow* window_;
  std::unique_ptr<WindowMenuBar> menu_bar_;
  bool auto_hide_ = false;
  bool menu_bar_visible_ = false;
  bool alt_pressed_ = false;
  AcceleratorTable accelerator_table_;
  views::ViewTracker last_focused_view_;
};

}  // namespace brindlex

#endif  // SRC_UI_WINDOW_ROOT_VIEW_H_
