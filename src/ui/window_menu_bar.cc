/*
 * Turns the top level of a menu model into a row of buttons and routes presses, mnemonics and
 * focus changes between them and the window. A press comes back with the index bound to its
 * button, and either runs that item or starts a submenu controller. Focus work is shared with the
 * root view: it remembers which view had the focus, while the bar takes the focus and later asks
 * for it to be restored. A running submenu can outlive the bar, so the bar holds it weakly and
 * detaches itself on destruction.
 */
#include "src/ui/window_menu_bar.h"

#include "engine/ui/native_theme.h"
#include "engine/ui/widget.h"
#include "src/ui/menu_bar_button.h"
#include "src/ui/submenu_controller.h"
#include "src/ui/toolkit_host_window_win.h"
#include "src/ui/window_root_view.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

// The window must outlive the bar, since the destructor calls back into it to remove the observer
// added here.
WindowMenuBar::WindowMenuBar(ToolkitHostWindow* window, WindowRootView* root_view)
    : window_(window), root_view_(root_view) {
  SetThemedBackground(ui::kColorMenuBarBackground);
  background_color_ = GetBackgroundColor().value_or(kInitialBackgroundColor);
  UpdateColors();
  SetFocusBehavior(FocusBehavior::kAlways);
  window_->AddObserver(this);
}

WindowMenuBar::~WindowMenuBar() {
  // The weak pointer is null once the controller is gone. One that still runs is told first, so
  // that it stops relying on this bar.
  if (SubmenuController* controller = running_controller_.get())
    controller->DetachMenuBar();
  window_->RemoveObserver(this);
  if (listening_focus_manager_)
    listening_focus_manager_->RemoveFocusChangeListener(this);
}

// A null model leaves the bar empty. The model is not owned and is read again on later presses, so
// it must stay valid until it is replaced.
void WindowMenuBar::SetMenuBarModel(ui::MenuModel* model) {
  model_ = model;
  RemoveAllChildViews();
  for (size_t i = 0; model_ && i < model_->GetItemCount(); ++i) {
    auto* button = new MenuBarButton(
        base::BindRepeating([](WindowMenuBar* bar, size_t index,
                               const ui::Event* event) { bar->ButtonPressed(index, event); },
                            this, i),
        model_->GetLabelAt(i), background_color_);
    // The ID equals the model index, which lets ButtonPressed find the button that anchors the
    // submenu.
    button->SetID(static_cast<int>(i));
    AddChildView(button);
  }
  UpdateColors();
  Layout();
}

// An index past the last button gives null. The cast relies on SetMenuBarModel filling the bar
// with MenuBarButton children.
MenuBarButton* WindowMenuBar::button_at(size_t index) const {
  return index < children().size() ? static_cast<MenuBarButton*>(children()[index]) : nullptr;
}

void WindowMenuBar::UpdateColors() {
  if (!model_)
    return;
  uint32_t color = winsys::ColorRefToArgb(winsys::GetSysColor(winsys::COLOR_MENUTEXT));
  for (views::View* child : children())
    static_cast<MenuBarButton*>(child)->SetUnderlineColor(color);
}

void WindowMenuBar::SetAcceleratorVisibility(bool visible) {
  for (views::View* child : children())
    static_cast<MenuBarButton*>(child)->SetUnderlineVisible(visible);
}

bool WindowMenuBar::HasAccelerator(char16_t key) const {
  // A button without a mnemonic reports 0, so a zero key would otherwise match it.
  if (key == 0)
    return false;
  for (views::View* child : children()) {
    if (static_cast<MenuBarButton*>(child)->accelerator() == key)
      return true;
  }
  return false;
}

void WindowMenuBar::ActivateAccelerator(char16_t key) {
  for (views::View* child : children()) {
    auto* button = static_cast<MenuBarButton*>(child);
    if (button->accelerator() == key) {
      // The press is presented as a key event because ButtonPressed picks the keyboard or mouse
      // menu source from the event's kind. If two buttons share a mnemonic, the leftmost one wins.
      ui::KeyEvent event(ui::EventType::kKeyPressed, static_cast<ui::KeyboardCode>(key),
                         ui::EF_ALT_DOWN);
      button->Activate(&event);
      return;
    }
  }
}

std::optional<WindowMenuBar::ButtonAtPoint> WindowMenuBar::GetButtonAtScreenPoint(
    const gfx::Point& screen_point) {
  if (!GetBoundsInScreen().Contains(screen_point))
    return std::nullopt;
  for (size_t i = 0; i < children().size(); ++i) {
    views::View* child = children()[i];
    if (!child->GetBoundsInScreen().Contains(screen_point))
      continue;
    // The first button under the point settles the answer: one that runs a command directly yields
    // no result, just like a point outside the bar.
    if (model_ && i < model_->GetItemCount() && model_->GetTypeAt(i) == ui::MenuModel::TYPE_SUBMENU)
      return ButtonAtPoint{model_->GetSubmenuModelAt(i), static_cast<MenuBarButton*>(child)};
    return std::nullopt;
  }
  return std::nullopt;
}

void WindowMenuBar::ButtonPressed(size_t index, const ui::Event* event) {
  SetAcceleratorVisibility(HasPaneFocus());
  if (!model_ || index >= model_->GetItemCount())
    return;
  if (!root_view_->HasFocus())
    root_view_->RequestFocus();
  if (model_->GetTypeAt(index) != ui::MenuModel::TYPE_SUBMENU) {
    model_->ActivatedAt(index, 0);
    return;
  }
  MenuBarButton* source = nullptr;
  for (views::View* child : children()) {
    if (child->GetID() >= 0 && static_cast<size_t>(child->GetID()) == index)
      source = static_cast<MenuBarButton*>(child);
  }
  if (!source)
    return;
  bool from_keys = event && event->IsKeyEvent();
  // Deletes itself when its menu closes.
  auto* controller = new SubmenuController(this);
  // The observer and the weak pointer are in place before the run starts, so the controller is not
  // touched after RunSubmenu, by which time it may have deleted itself.
  controller->AddObserver(this);
  running_controller_ = controller->GetWeakPtr();
  controller->RunSubmenu(
      model_->GetSubmenuModelAt(index), source,
      from_keys ? views::MenuRunner::SourceType::kKeyboard : views::MenuRunner::SourceType::kMouse);
}

bool WindowMenuBar::HasPaneFocus() const {
  views::FocusManager* focus_manager = GetFocusManager();
  views::View* focused = focus_manager ? focus_manager->GetFocusedView() : nullptr;
  return focused && Contains(focused);
}

bool WindowMenuBar::SetPaneFocusAndFocusDefault() {
  views::FocusManager* focus_manager = GetFocusManager();
  if (!focus_manager)
    return false;
  // The listener follows the view to a new focus manager. It is added before the focus moves, so
  // OnDidChangeFocus also hears of this change and underlines the mnemonics.
  if (listening_focus_manager_ != focus_manager) {
    if (listening_focus_manager_)
      listening_focus_manager_->RemoveFocusChangeListener(this);
    focus_manager->AddFocusChangeListener(this);
    listening_focus_manager_ = focus_manager;
  }
  views::View* first = children().empty() ? static_cast<views::View*>(this) : children().front();
  focus_manager->SetFocusedView(first);
  if (!HasPaneFocus())
    return false;
  // The flag keeps repeated visits to the pane from registering Alt again.
  if (!accelerator_installed_) {
    accelerator_installed_ = true;
    focus_manager->RegisterAccelerator(ui::Accelerator(ui::VKEY_MENU, ui::EF_ALT_DOWN),
                                       views::FocusManager::AcceleratorPriority::kNormal, this);
  }
  return true;
}

void WindowMenuBar::RemovePaneFocus() {
  if (views::FocusManager* focus_manager = GetFocusManager())
    if (HasPaneFocus())
      focus_manager->ClearFocus();
}

bool WindowMenuBar::AcceleratorPressed(const ui::Accelerator& accelerator) {
  // Alt leaves the pane as Escape does.
  ui::Accelerator key = accelerator;
  if (key.key_code() == ui::VKEY_MENU) {
    key = ui::Accelerator(ui::VKEY_ESCAPE, accelerator.modifiers(), accelerator.key_state(),
                          accelerator.time_stamp());
  }
  bool handled = false;
  if (key.key_code() == ui::VKEY_ESCAPE && HasPaneFocus()) {
    RemovePaneFocus();
    handled = true;
  }
  // Focus is handed back only once it has really left the pane. Without pane focus the key is
  // reported as unhandled.
  if (handled && !HasPaneFocus())
    root_view_->RestoreFocus();
  return handled;
}

void WindowMenuBar::Layout() {
  int32_t x = 0;
  for (views::View* child : children()) {
    gfx::Size preferred = child->GetPreferredSize();
    // Buttons are packed from the left at their preferred widths and take the bar's full height:
    // widths 40 and 50 start at 0 and 40, and a third button starts at 90.
    child->SetBounds(x, 0, preferred.width(), height());
    x += preferred.width();
  }
  views::View::Layout();
}

void WindowMenuBar::OnDidChangeFocus(views::View* before, views::View* now) {
  bool has_focus = HasPaneFocus();
  SetAcceleratorVisibility(has_focus);
  // Moving from one button to another keeps the pane focus and restores nothing; only a move from
  // inside the bar to outside it does.
  if (!has_focus && before && Contains(before))
    root_view_->RestoreFocus();
}

void WindowMenuBar::OnFocusGained() {
  UpdateColors();
  SetAcceleratorVisibility(HasPaneFocus());
}

void WindowMenuBar::OnFocusLost() {
  UpdateColors();
  SetAcceleratorVisibility(HasPaneFocus());
}

void WindowMenuBar::OnBeforeSubmenuCommand() {
  // The pane gives up the focus before the root view restores the earlier view, which also hides
  // an auto-hiding bar.
  RemovePaneFocus();
  root_view_->RestoreFocus();
}

void WindowMenuBar::OnSubmenuClosed() {
  SetAcceleratorVisibility(HasPaneFocus());
}

void WindowMenuBar::OnThemeChanged() {
  // A theme that supplies no colour leaves the previous one in force.
  background_color_ = GetBackgroundColor().value_or(background_color_);
  UpdateColors();
}

}  // namespace brindlex
