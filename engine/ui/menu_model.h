// MenuModel: the items of a menu as the toolkit's menus and menu bars read them. The embedder
// implements it (a script's menu, for example); the toolkit never changes it.
//
// Threading: UI thread.
#ifndef ENGINE_UI_MENU_MODEL_H_
#define ENGINE_UI_MENU_MODEL_H_

#include <cstddef>
#include <string>

#include "engine/ui/accelerator.h"

namespace ui {

class MenuModel {
 public:
  // The numbering is the toolkit's: a submenu is 5.
  enum ItemType {
    TYPE_COMMAND = 0,
    TYPE_CHECK = 1,
    TYPE_RADIO = 2,
    TYPE_SEPARATOR = 3,
    TYPE_BUTTON_ITEM = 4,
    TYPE_SUBMENU = 5,
    TYPE_ACTIONABLE_SUBMENU = 6,
    TYPE_HIGHLIGHTED = 7,
    TYPE_TITLE = 8,
  };

  virtual ~MenuModel() = default;

  virtual size_t GetItemCount() const = 0;
  virtual ItemType GetTypeAt(size_t index) const = 0;
  virtual int GetCommandIdAt(size_t index) const = 0;
  // The label with its mnemonic markers ('&' before the character, "&&" for an ampersand).
  virtual std::u16string GetLabelAt(size_t index) const = 0;
  virtual bool IsEnabledAt(size_t index) const { return true; }
  virtual bool IsVisibleAt(size_t index) const { return true; }
  virtual bool IsItemCheckedAt(size_t index) const { return false; }
  // False when the item has no accelerator.
  virtual bool GetAcceleratorAt(size_t index, Accelerator* accelerator) const { return false; }
  // Null for an item that is not a submenu.
  virtual MenuModel* GetSubmenuModelAt(size_t index) const = 0;
  virtual void ActivatedAt(size_t index, int event_flags) = 0;
  virtual void MenuWillShow() {}
  virtual void MenuWillClose() {}

  // Finds the item with `command_id` in `*model` or its submenus; on success `*model` and
  // `*index` name it.
  static bool GetModelAndIndexForCommandId(int command_id, MenuModel** model, size_t* index);
};

}  // namespace ui

#endif  // ENGINE_UI_MENU_MODEL_H_
