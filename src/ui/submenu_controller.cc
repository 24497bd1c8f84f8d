/*
 * Runs one submenu for a menu-bar button and acts as the delegate of the menu it builds.
 * RunSubmenu comes first: it makes the model adapter, the item tree filled from it and the runner,
 * and the delegate queries go straight to that adapter. While the menu is open, GetSiblingMenu
 * notes the button under the pointer and posts a cancel; OnMenuClosed then tells the observers,
 * activates the noted button and deletes the controller. So the object must live on the heap, and
 * nobody may keep a plain pointer to it past the close.
 */
#include "src/ui/submenu_controller.h"

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/ui/widget.h"
#include "src/ui/menu_accelerators.h"
#include "src/ui/menu_bar_button.h"
#include "src/ui/window_menu_bar.h"

namespace brindlex {

// Turns the command id back into a model and an index, then asks the menu's own lookup with
// defaults allowed. An id that no model holds gives false, and the accelerator is not written
// here.
bool SubmenuModelAdapter::GetAccelerator(int command_id, ui::Accelerator* accelerator) const {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  if (!GetModelAndIndex(command_id, &model, &index))
    return false;
  return GetMenuItemAccelerator(model, index, /*use_default=*/true, accelerator);
}

SubmenuController::SubmenuController(WindowMenuBar* menu_bar) : menu_bar_(menu_bar) {}

// Members go in reverse order of declaration: the weak pointers end first, then the runner goes
// before the item tree it points to, and the tree before the adapter.
SubmenuController::~SubmenuController() = default;

void SubmenuController::RunSubmenu(ui::MenuModel* model,
                                   MenuBarButton* button,
                                   views::MenuRunner::SourceType source) {
  gfx::Rect screen = button->GetBoundsInScreen();
  // One pixel less than the button's height: a 60 by 24 button at (10, 20) gives an anchor of 60
  // by 23 at the same origin.
  gfx::Rect bounds(screen.x(), screen.y(), button->width(), button->height() - 1);
  if (source == views::MenuRunner::SourceType::kKeyboard)
    hold_first_switch_ = true;
  id_ = button->GetID();
  model_adapter_ = std::make_unique<SubmenuModelAdapter>(model);
  // The controller, not the adapter, is the tree's delegate, which is how it gets to see commands,
  // sibling queries and the close before or instead of the adapter.
  root_item_ = std::make_unique<views::MenuItemView>(this);
  model_adapter_->BuildMenu(root_item_.get());
  menu_runner_ = std::make_unique<views::MenuRunner>(
      root_item_.get(), views::MenuRunner::CONTEXT_MENU | views::MenuRunner::HAS_MNEMONICS);
  views::Widget* widget = button->GetWidget();
  menu_runner_->RunMenuAt(widget ? widget->GetTopLevelWidget() : nullptr, button, bounds,
                          views::MenuRunner::Anchor::kTopRight, source);
}

// Clears each pointer that leads back to the bar's side. Afterwards GetSiblingMenu finds no bar
// and OnMenuClosed has no observer to tell and no button to activate, while commands still reach
// the adapter.
void SubmenuController::DetachMenuBar() {
  menu_bar_ = nullptr;
  button_to_open_ = nullptr;
  observers_.clear();
}

void SubmenuController::ExecuteCommand(int command_id) {
  ExecuteCommand(command_id, 0);
}

void SubmenuController::ExecuteCommand(int command_id, int event_flags) {
  // Iterates over a copy, because an observer may change the list during the call, for example
  // through DetachMenuBar, which clears it.
  std::vector<SubmenuControllerObserver*> observers = observers_;
  for (SubmenuControllerObserver* observer : observers)
    observer->OnBeforeSubmenuCommand();
  model_adapter_->ExecuteCommand(command_id, event_flags);
}

std::u16string SubmenuController::GetLabel(int command_id) const {
  return model_adapter_->GetLabel(command_id);
}

bool SubmenuController::GetAccelerator(int command_id, ui::Accelerator* accelerator) const {
  return model_adapter_->GetAccelerator(command_id, accelerator);
}

bool SubmenuController::IsCommandEnabled(int command_id) const {
  return model_adapter_->IsCommandEnabled(command_id);
}

bool SubmenuController::IsCommandVisible(int command_id) const {
  return model_adapter_->IsCommandVisible(command_id);
}

bool SubmenuController::IsItemChecked(int command_id) const {
  return model_adapter_->IsItemChecked(command_id);
}

void SubmenuController::WillShowMenu(views::MenuItemView* menu) {
  model_adapter_->WillShowMenu(menu);
}

void SubmenuController::WillHideMenu(views::MenuItemView* menu) {
  model_adapter_->WillHideMenu(menu);
}

void SubmenuController::OnMenuClosed(views::MenuItemView* menu) {
  std::vector<SubmenuControllerObserver*> observers = observers_;
  for (SubmenuControllerObserver* observer : observers)
    observer->OnSubmenuClosed();
  // Comes after the observers, so they hear of this close before the next button is activated.
  // DetachMenuBar during the loop above resets the pointer, and then nothing opens.
  if (button_to_open_)
    button_to_open_->Activate(nullptr);
  // Must stay the last statement, as no member may be touched after it.
  delete this;
}

views::MenuItemView* SubmenuController::GetSiblingMenu(views::MenuItemView* menu,
                                                       const gfx::Point& screen_point) {
  // A menu opened from the keyboard sees one query for the point the pointer already rests on.
  if (hold_first_switch_) {
    hold_first_switch_ = false;
    return nullptr;
  }
  if (!menu_bar_)
    return nullptr;
  std::optional<WindowMenuBar::ButtonAtPoint> hit = menu_bar_->GetButtonAtScreenPoint(screen_point);
  if (!hit || hit->button->GetID() == id_)
    return nullptr;
  // Only the first hit posts a cancel; later hits just replace the target. Moving from the open
  // button over a second to a third before the menu closes posts one task, and the third button is
  // activated.
  bool switch_under_way = button_to_open_ != nullptr;
  button_to_open_ = hit->button;
  if (!switch_under_way && base::SingleThreadTaskRunner::HasCurrentDefault()) {
    // Posted rather than called, so that the menu is not cancelled from inside its own query. The
    // weak pointer drops the task if the menu has closed by then.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&SubmenuController::CancelMenu, weak_factory_.GetWeakPtr()));
  }
  return nullptr;
}

void SubmenuController::CancelMenu() {
  if (menu_runner_)
    menu_runner_->Cancel();
}

}  // namespace brindlex
