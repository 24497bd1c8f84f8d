// The keyboard accelerators of a window's menu: the table from accelerator to the menu item it
// runs, built from a menu model and its submenus.
//
// Threading: UI thread.
#ifndef SRC_UI_MENU_ACCELERATORS_H_
#define SRC_UI_MENU_ACCELERATORS_H_

#include <cstddef>
#include <map>
#include <utility>

#include "engine/ui/accelerator.h"
#include "engine/ui/menu_model.h"

namespace brindlex {

using AcceleratorTable = std::map<ui::Accelerator, std::pair<ui::MenuModel*, size_t>>;

// The item's accelerator into `*accelerator`; false when the item has none. `use_default` is
// kept for the menu's delegate, which may answer a default accelerator.
bool GetMenuItemAccelerator(ui::MenuModel* model,
                            size_t index,
                            bool use_default,
                            ui::Accelerator* accelerator);

// Records every item of `model` and its submenus that has an accelerator; of items that share an
// accelerator, the one met last in the depth-first walk keeps it.
void BuildAcceleratorTable(AcceleratorTable* table, ui::MenuModel* model);

// Activates the item that `accelerator` names, with the accelerator's modifiers as the event
// flags; false when it names none, or a disabled item (which does not run).
bool RunAcceleratorFromTable(const AcceleratorTable& table, const ui::Accelerator& accelerator);

}  // namespace brindlex

#endif  // SRC_UI_MENU_ACCELERATORS_H_
