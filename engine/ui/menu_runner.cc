/*
 * Builds menu views from a model and runs them without showing anything. The adapter numbers each
 * visible item while filling the view tree and keeps a table from that number back to the model
 * and index, which its queries and commands go through. A runner enters a process-wide list when
 * it starts and leaves it when it closes or is destroyed; the test calls act on the newest entry.
 * Delegates hear WillShowMenu, WillHideMenu and OnMenuClosed in that order.
 */
#include "engine/ui/menu_runner.h"

#include <algorithm>

#include "engine/ui/testing/menu_runner_test_api.h"

namespace views {

namespace {

// Running menus, oldest first.
std::vector<MenuRunner*>& RunningMenus() {
  // Never freed, so a runner destroyed late in process exit can still remove itself.
  static auto* running = new std::vector<MenuRunner*>;
  return *running;
}

}  // namespace

MenuItemView* MenuItemView::AppendItem(int command_id,
                                       std::u16string label,
                                       ui::MenuModel::ItemType type) {
  Item item;
  item.command_id = command_id;
  item.label = std::move(label);
  item.type = type;
  // Only TYPE_SUBMENU gets a child view; for other types the returned pointer is null. The child
  // lives on the heap, so the pointer stays good when `items_` grows and moves its elements.
  if (type == ui::MenuModel::TYPE_SUBMENU)
    item.submenu = std::make_unique<MenuItemView>(delegate_);
  items_.push_back(std::move(item));
  return items_.back().submenu.get();
}

void MenuModelAdapter::BuildMenu(MenuItemView* root) {
  // Restarts the numbering at kFirstCommandId; ids from an earlier build must not be used
  // afterwards.
  entries_.clear();
  Fill(root, model_);
}

void MenuModelAdapter::Fill(MenuItemView* menu, ui::MenuModel* model) {
  if (!model)
    return;
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    if (!model->IsVisibleAt(i))
      continue;
    // The id is the entry's position plus 1000, so it must be taken before the push. For items A,
    // hidden B, submenu C holding D, then E, the ids are A 1000, C 1001, D 1002 and E 1003; E's
    // entry keeps its model index 3, since hidden items still count there.
    int command_id = kFirstCommandId + static_cast<int>(entries_.size());
    entries_.push_back({model, i});
    MenuItemView* submenu = menu->AppendItem(command_id, model->GetLabelAt(i), model->GetTypeAt(i));
    if (submenu)
      Fill(submenu, model->GetSubmenuModelAt(i));
  }
}

bool MenuModelAdapter::GetModelAndIndex(int command_id,
                                        ui::MenuModel** model,
                                        size_t* index) const {
  // Ids below 1000 give a negative position, which has to be rejected before the cast to size_t.
  int position = command_id - kFirstCommandId;
  if (position < 0 || static_cast<size_t>(position) >= entries_.size())
    return false;
  *model = entries_[static_cast<size_t>(position)].model;
  *index = entries_[static_cast<size_t>(position)].index;
  return true;
}

// The base class forwards the other way, from two arguments to one, so both overloads are
// overridden here; with this one alone the two would call each other forever.
void MenuModelAdapter::ExecuteCommand(int command_id) {
  ExecuteCommand(command_id, 0);
}

void MenuModelAdapter::ExecuteCommand(int command_id, int event_flags) {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  if (GetModelAndIndex(command_id, &model, &index))
    model->ActivatedAt(index, event_flags);
}

std::u16string MenuModelAdapter::GetLabel(int command_id) const {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  // Asks the model again instead of using the label copied into the view, so a label changed since
  // BuildMenu is seen.
  return GetModelAndIndex(command_id, &model, &index) ? model->GetLabelAt(index) : std::u16string();
}

bool MenuModelAdapter::GetAccelerator(int command_id, ui::Accelerator* accelerator) const {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  return GetModelAndIndex(command_id, &model, &index) &&
         model->GetAcceleratorAt(index, accelerator);
}

bool MenuModelAdapter::IsCommandEnabled(int command_id) const {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  return GetModelAndIndex(command_id, &model, &index) && model->IsEnabledAt(index);
}

bool MenuModelAdapter::IsCommandVisible(int command_id) const {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  return GetModelAndIndex(command_id, &model, &index) && model->IsVisibleAt(index);
}

bool MenuModelAdapter::IsItemChecked(int command_id) const {
  ui::MenuModel* model = nullptr;
  size_t index = 0;
  return GetModelAndIndex(command_id, &model, &index) && model->IsItemCheckedAt(index);
}

// The top-level model is told, whichever menu is passed.
void MenuModelAdapter::WillShowMenu(MenuItemView* menu) {
  if (model_)
    model_->MenuWillShow();
}

void MenuModelAdapter::WillHideMenu(MenuItemView* menu) {
  if (model_)
    model_->MenuWillClose();
}

MenuRunner::MenuRunner(MenuItemView* root, int run_types) : root_(root), run_types_(run_types) {}

MenuRunner::~MenuRunner() {
  std::erase(RunningMenus(), this);
}

void MenuRunner::RunMenuAt(Widget* parent,
                           View* button_controller,
                           const gfx::Rect& bounds,
                           Anchor anchor,
                           SourceType source_type) {
  // Stored before the running check: a second call during a run updates the placement but neither
  // lists the runner twice nor repeats WillShowMenu.
  parent_ = parent;
  bounds_ = bounds;
  anchor_ = anchor;
  source_type_ = source_type;
  if (running_)
    return;
  running_ = true;
  RunningMenus().push_back(this);
  if (root_ && root_->delegate())
    root_->delegate()->WillShowMenu(root_);
}

void MenuRunner::Cancel() {
  Close();
}

void MenuRunner::Close() {
  if (!running_)
    return;
  // Cleared before the delegate is called, so a Close() made from inside WillHideMenu returns at
  // once.
  running_ = false;
  std::erase(RunningMenus(), this);
  MenuDelegate* delegate = root_ ? root_->delegate() : nullptr;
  if (!delegate)
    return;
  delegate->WillHideMenu(root_);
  // May delete this runner.
  delegate->OnMenuClosed(root_);
}

MenuRunner* MenuRunnerTestApi::GetRunningMenu() {
  return RunningMenus().empty() ? nullptr : RunningMenus().back();
}

void MenuRunnerTestApi::ChooseCommand(int command_id, int event_flags) {
  MenuRunner* runner = GetRunningMenu();
  if (!runner || !runner->root() || !runner->root()->delegate())
    return;
  // The command may delete the runner, so it is closed afterwards only if it still exists. The
  // menu counts as running while the command executes.
  base::WeakPtr<MenuRunner> weak = runner->GetWeakPtr();
  runner->root()->delegate()->ExecuteCommand(command_id, event_flags);
  if (weak)
    weak->Close();
}

void MenuRunnerTestApi::MovePointerTo(const gfx::Point& screen_point) {
  MenuRunner* runner = GetRunningMenu();
  if (runner && runner->root() && runner->root()->delegate())
    runner->root()->delegate()->GetSiblingMenu(runner->root(), screen_point);
}

void MenuRunnerTestApi::CloseRunningMenu() {
  if (MenuRunner* runner = GetRunningMenu())
    runner->Close();
}

}  // namespace views
