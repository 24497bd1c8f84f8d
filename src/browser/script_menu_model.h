// ScriptMenuModel: the items of a script's menu (commands, check and radio items, separators,
// submenus), as the toolkit's popups, window menu bars and notification-area icons read them. It
// keeps three texts per command beside the items, asks its delegate (the script menu object)
// whether an item is checked, enabled or visible and what its accelerator is each time the
// toolkit asks, and tells its observers when the menu opens and closes.
//
//   ScriptMenuModel model(&delegate);
//   model.InsertCommandAt(0, 1, u"&Open");
//   model.InsertSubmenuAt(1, 2, u"Recent", &recent_model);  // not owned; must outlive its item
//
// Indices: insertions take 0 to the item count, every other index must name an item (the menu
// object checks them before it calls). Radio items of one group id check through the delegate;
// the model keeps no check state of its own.
//
// A window registers the accelerators of its menu through src/ui/menu_accelerators.h, which
// reads them with GetAcceleratorAt().
//
// Ownership: the menu object owns its model; the delegate and submenu models are not owned.
// Threading: UI thread (the main thread of the main process).
#ifndef SRC_BROWSER_SCRIPT_MENU_MODEL_H_
#define SRC_BROWSER_SCRIPT_MENU_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ui/accelerator.h"
#include "engine/ui/image.h"
#include "engine/ui/menu_model.h"

namespace brindlex {

// What the model asks of its menu, by command id. UI thread.
class ScriptMenuDelegate {
 public:
  virtual ~ScriptMenuDelegate() = default;

  virtual bool IsCommandIdChecked(int command_id) const = 0;
  virtual bool IsCommandIdEnabled(int command_id) const = 0;
  virtual bool IsCommandIdVisible(int command_id) const = 0;
  // The command's accelerator; `use_default` asks for the one its role gives when it sets none.
  virtual bool GetAcceleratorForCommandIdWithParams(int command_id,
                                                    bool use_default,
                                                    ui::Accelerator* accelerator) const = 0;
  virtual bool ShouldRegisterAcceleratorForCommandId(int command_id) const = 0;
  virtual bool ShouldCommandIdWorkWhenHidden(int command_id) const = 0;
  virtual void ExecuteCommand(int command_id, int event_flags) = 0;
  // The menu is about to open, before the observers hear it.
  virtual void WillOpenMenu() = 0;
};

class ScriptMenuModelObserver {
 public:
  virtual ~ScriptMenuModelObserver() = default;
  virtual void OnMenuWillShow() = 0;
  virtual void OnMenuWillClose() = 0;
};

class ScriptMenuModel : public ui::MenuModel {
 public:
  // The three per-command texts.
  enum class CommandText { kFirst, kSecond, kThird };

  explicit ScriptMenuModel(ScriptMenuDelegate* delegate);
  ScriptMenuModel(const ScriptMenuModel&) = delete;
  ScriptMenuModel& operator=(const ScriptMenuModel&) = delete;
  ~ScriptMenuModel() override;

  void InsertCommandAt(size_t index, int command_id, std::u16string label);
  void InsertCheckAt(size_t index, int command_id, std::u16string label);
  void InsertRadioAt(size_t index, int command_id, std::u16string label, int group_id);
  void InsertSeparatorAt(size_t index);
  void InsertSubmenuAt(size_t index,
                       int command_id,
                       std::u16string label,
                       ScriptMenuModel* submenu);
  void SetIconAt(size_t index, gfx::MultiScaleImage icon);
  void Clear();
  std::optional<size_t> GetIndexOfCommandId(int command_id) const;

  void SetCommandTextAt(CommandText which, size_t index, std::u16string text);
  // Empty when the item's command has none.
  std::u16string GetCommandTextAt(CommandText which, size_t index) const;

  bool WorksWhenHiddenAt(size_t index) const;
  // The accelerator of the item, asking for its role's default when it sets none.
  bool GetAcceleratorWithDefaultAt(size_t index, ui::Accelerator* accelerator) const;
  bool ShouldRegisterAcceleratorAt(size_t index) const;
  int GetGroupIdAt(size_t index) const;
  const gfx::MultiScaleImage& GetIconAt(size_t index) const;

  void AddObserver(ScriptMenuModelObserver* observer);
  void RemoveObserver(ScriptMenuModelObserver* observer);

  base::WeakPtr<ScriptMenuModel> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // ui::MenuModel:
  size_t GetItemCount() const override;
  ItemType GetTypeAt(size_t index) const override;
  int GetCommandIdAt(size_t index) const override;
  std::u16string GetLabelAt(size_t index) const override;
  bool IsEnabledAt(size_t index) const override;
  bool IsVisibleAt(size_t index) const override;
  bool IsItemCheckedAt(size_t index) const override;
  bool GetAcceleratorAt(size_t index, ui::Accelerator* accelerator) const override;
  ScriptMenuModel* GetSubmenuModelAt(size_t index) const override;
  void ActivatedAt(size_t index, int event_flags) override;
  void MenuWillShow() override;
  void MenuWillClose() override;

 private:
  struct Item {
    ItemType type = TYPE_COMMAND;
    int command_id = 0;
    std::u16string label;
    int group_id = -1;
    gfx::MultiScaleImage icon;
    ScriptMenuModel* submenu = nullptr;
  };

  void InsertItemAt(size_t index, Item item);
  std::map<int, std::u16string>& TextsOf(CommandText which);
  const std::map<int, std::u16string>& TextsOf(CommandText which) const;

  ScriptMenuDelegate* delegate_;
  std::vector<Item> items_;
  std::map<int, std::u16string> command_texts_1_;
  std::map<int, std::u16string> command_texts_2_;
  std::map<int, std::u16string> command_texts_3_;
  std::vector<ScriptMenuModelObserver*> observers_;
  base::WeakPtrFactory<ScriptMenuModel> weak_factory_{this};
};

// The text a menu shows for an accelerator ("Ctrl+Shift+Z"); empty for an accelerator without a
// key.
std::u16string AcceleratorDisplayText(const ui::Accelerator& accelerator);

}  // namespace brindlex

#endif  // SRC_BROWSER_SCRIPT_MENU_MODEL_H_
