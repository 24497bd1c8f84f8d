/*
 * Connects a window's menu to its keyboard handling and divides the client area between menu bar
 * and content. Setting a menu fills the accelerator table and, in a framed window, creates or
 * refills the bar. Alt key events then show, focus or hide that bar, with the previously focused
 * view recorded so that RestoreFocus can return to it. Visibility changes go through one method,
 * which keeps the flag, the child list and the layout in step.
 */
#include "src/ui/window_root_view.h"

#include "engine/ui/focus_manager.h"
#include "src/ui/menu_bar_button.h"
#include "src/ui/toolkit_host_window_win.h"
#include "src/ui/window_menu_bar.h"

namespace brindlex {

namespace {

// Alt alone, or with the flag that tells which Alt key it was; caps and num lock do not count.
bool IsAltOnly(int flags) {
  // Lock and synthesized flags are dropped first: right Alt with caps lock on still passes, while
  // Ctrl+Alt keeps the control bit and fails.
  int modifiers = flags & ~(ui::EF_CAPS_LOCK_ON | ui::EF_NUM_LOCK_ON | ui::EF_IS_SYNTHESIZED);
  return modifiers == ui::EF_ALT_DOWN || modifiers == (ui::EF_ALT_DOWN | ui::EF_IS_LEFT_SIDE) ||
         modifiers == (ui::EF_ALT_DOWN | ui::EF_IS_RIGHT_SIDE);
}

}  // namespace

WindowRootView::WindowRootView(ToolkitHostWindow* window) : window_(window) {
  set_owned_by_client();
}

WindowRootView::~WindowRootView() {
  UnregisterAccelerators();
  // The bar leaves the view tree before its unique_ptr frees it, so no parent keeps a dangling
  // child.
  if (menu_bar_ && menu_bar_->parent())
    menu_bar_->parent()->RemoveChildView(menu_bar_.get());
}

void WindowRootView::RegisterAccelerators(ui::MenuModel* model) {
  // Clearing first keeps accelerators of the previous menu from surviving. Without a focus manager
  // the table is still filled, but no keys are registered.
  UnregisterAccelerators();
  BuildAcceleratorTable(&accelerator_table_, model);
  views::FocusManager* focus_manager = GetFocusManager();
  if (!focus_manager)
    return;
  for (const auto& [accelerator, item] : accelerator_table_)
    focus_manager->RegisterAccelerator(accelerator,
                                       views::FocusManager::AcceleratorPriority::kNormal, this);
}

void WindowRootView::UnregisterAccelerators() {
  accelerator_table_.clear();
  if (views::FocusManager* focus_manager = GetFocusManager())
    focus_manager->UnregisterAccelerators(this);
}

void WindowRootView::SetRootViewMenu(ui::MenuModel* model) {
  if (!model) {
    UnregisterAccelerators();
    // Must come before the reset, because SetMenuBarVisibility does nothing without a bar.
    SetMenuBarVisibility(false);
    menu_bar_.reset();
    return;
  }
  RegisterAccelerators(model);
  // A frameless window shows no menu bar; its accelerators still work.
  if (!window_->has_frame())
    return;
  // The bar is created once and refilled for later menus, which keeps its current visibility.
  if (!menu_bar_) {
    menu_bar_ = std::make_unique<WindowMenuBar>(window_, this);
    menu_bar_->set_owned_by_client();
    if (!auto_hide_ && window_->content_view())
      SetMenuBarVisibility(true);
  }
  menu_bar_->SetMenuBarModel(model);
  Layout();
}

void WindowRootView::SetMenuBarVisibility(bool visible) {
  // Without a content view the request is dropped and the flag stays as it was.
  if (!window_->content_view() || !menu_bar_ || visible == menu_bar_visible_)
    return;
  menu_bar_visible_ = visible;
  if (visible)
    AddChildView(menu_bar_.get());
  else
    RemoveChildView(menu_bar_.get());
  Layout();
}

void WindowRootView::HandleAltKeyEvent(const ui::KeyEvent& event) {
  if (!menu_bar_)
    return;
  bool is_alt = event.key_code() == ui::VKEY_MENU;
  if (menu_bar_visible_ && is_alt)
    menu_bar_->SetAcceleratorVisibility(event.IsRawKeyDown());
  bool is_letter = event.key_code() >= ui::VKEY_A && event.key_code() <= ui::VKEY_Z;
  if (event.IsRawKeyDown() && is_letter && IsAltOnly(event.flags())) {
    auto key = static_cast<char16_t>(event.key_code());
    if (menu_bar_->HasAccelerator(key)) {
      if (!menu_bar_visible_) {
        SetMenuBarVisibility(true);
        views::FocusManager* focus_manager = GetFocusManager();
        // The focused view is recorded before the bar takes the focus; afterwards it would be one
        // of the bar's own buttons.
        last_focused_view_.SetView(focus_manager ? focus_manager->GetFocusedView() : nullptr);
        menu_bar_->SetPaneFocusAndFocusDefault();
      }
      menu_bar_->ActivateAccelerator(key);
      return;
    }
  }
  if (event.IsRawKeyDown() && is_alt) {
    alt_pressed_ = true;
    return;
  }
  // Only a release that follows a recorded Alt press counts as a lone Alt.
  if (event.type() == ui::EventType::kKeyReleased && is_alt && alt_pressed_) {
    alt_pressed_ = false;
    if (auto_hide_)
      SetMenuBarVisibility(!menu_bar_visible_);
    views::FocusManager* focus_manager = GetFocusManager();
    last_focused_view_.SetView(focus_manager ? focus_manager->GetFocusedView() : nullptr);
    if (menu_bar_visible_) {
      // Runs after any toggle, so a bar that was just hidden does not take the focus.
      menu_bar_->SetPaneFocusAndFocusDefault();
      menu_bar_->SetAcceleratorVisibility(true);
    }
    return;
  }
  // An unmatched key lands here and cancels the pending toggle: Alt, X, release changes nothing.
  alt_pressed_ = false;
}

// With no recorded view the focus stays where it is, but an auto-hiding bar is hidden all the
// same.
void WindowRootView::RestoreFocus() {
  views::View* last = last_focused_view_.view();
  if (views::FocusManager* focus_manager = GetFocusManager()) {
    if (last)
      focus_manager->SetFocusedView(last, views::FocusManager::FocusChangeReason::kFocusRestore);
  }
  if (auto_hide_)
    SetMenuBarVisibility(false);
}

void WindowRootView::Layout() {
  views::View* content = window_->content_view();
  if (!content) {
    views::View::Layout();
    return;
  }
  int32_t width = std::max(0, this->width());
  if (menu_bar_)
    menu_bar_->SetBoundsRect(menu_bar_visible_ ? gfx::Rect(0, 0, width, kMenuBarHeight)
                                               : gfx::Rect());
  int32_t top = menu_bar_visible_ ? kMenuBarHeight : 0;
  // At a height of 600 with the bar shown, the content gets top 20 and height 580; a view shorter
  // than the bar gives it height 0 rather than a negative one.
  content->SetBoundsRect(gfx::Rect(0, top, width, std::max(0, height() - top)));
  views::View::Layout();
}

gfx::Size WindowRootView::GetMinimumSize() const {
  return window_->GetMinWindowSize();
}

gfx::Size WindowRootView::GetMaximumSize() const {
  return window_->GetMaxWindowSize();
}

bool WindowRootView::AcceleratorPressed(const ui::Accelerator& accelerator) {
  return RunAcceleratorFromTable(accelerator_table_, accelerator);
}

}  // namespace brindlex
