/*
 * Searches a menu model depth first for a command id, writing the outputs only on success.
 */
#include "engine/ui/menu_model.h"

namespace ui {

bool MenuModel::GetModelAndIndexForCommandId(int command_id, MenuModel** model, size_t* index) {
  if (!model || !*model)
    return false;
  MenuModel* current = *model;
  for (size_t i = 0; i < current->GetItemCount(); ++i) {
    // A submenu's contents are searched before its own item's id is compared, so a match inside
    // wins.
    if (current->GetTypeAt(i) == TYPE_SUBMENU) {
      MenuModel* submenu = current->GetSubmenuModelAt(i);
      if (submenu && GetModelAndIndexForCommandId(command_id, &submenu, index)) {
        *model = submenu;
        return true;
      }
    }
    if (current->GetCommandIdAt(i) == command_id) {
      *index = i;
      return true;
    }
  }
  return false;
}

}  // namespace ui
