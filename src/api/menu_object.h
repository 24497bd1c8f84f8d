// MenuObject: the script's menu (class kMenuClassName of the menu module). It holds the items in
// a ScriptMenuModel and answers the model's questions by calling methods of its own wrapper,
// which the script-side menu library (src/lib/browser/menu.js) defines: whether an item is
// checked, enabled or visible, its accelerator, and running its command. It emits
// kMenuWillShowEvent and kMenuWillCloseEvent on its wrapper around each opening, and stays alive
// while open even when the script dropped it.
//
//   const { Menu } = require('brindlex');
//   const menu = Menu.buildFromTemplate([{ label: 'Copy', accelerator: 'Ctrl+C', click }]);
//   menu.popup({ window: win, x: 10, y: 20, callback: () => { ... } });
//
// The prototype's native methods (kMenuNativeMethods) are the library's: each maps onto one
// model operation. An index out of range throws a TypeError naming the argument, and nothing
// changes.
//
// The popup belongs to the platform: the menu module makes menus through the factory that the
// platform layer installs (SetMenuObjectFactory), whose class implements ShowPopupAt and
// ClosePopupAt. Without one no menu can be made.
//
// Ownership: the wrapper owns the object (wrapped_native_object.h); the object owns its model.
// Submenus are not owned: the library keeps them referenced while they are inserted.
// Threading: the main process's UI thread, where the script runs.
#ifndef SRC_API_MENU_OBJECT_H_
#define SRC_API_MENU_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/context_menu_params.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/script_menu_model.h"

namespace brindlex {

class WindowObject;

inline constexpr char kMenuModuleName[] = "brindlex_menu";
inline constexpr char kMenuClassName[] = "Menu";

inline constexpr std::string_view kMenuWillShowEvent = "menu-will-show";
inline constexpr std::string_view kMenuWillCloseEvent = "menu-will-close";
static_assert(kMenuWillShowEvent.size() == 14 && kMenuWillCloseEvent.size() == 15);

// The wrapper methods the library defines and the model's questions call, each with the command
// id (the accelerator query also with the use-default flag; the command with the event's
// modifier object first).
inline constexpr std::string_view kIsCheckedMethod = "_isItemCheckedForId";
inline constexpr std::string_view kIsEnabledMethod = "_isItemEnabledForId";
inline constexpr std::string_view kIsVisibleMethod = "_isItemVisibleForId";
inline constexpr std::string_view kShouldRegisterAcceleratorMethod =
    "_shouldRegisterTheAcceleratorOfCommand";
inline constexpr std::string_view kWorksWhenHiddenMethod = "_shouldCommandWorkWhenNotShown";
inline constexpr std::string_view kAcceleratorMethod = "_getTheAcceleratorOfCommand";
inline constexpr std::string_view kRunCommandMethod = "_runCommandById";
inline constexpr std::string_view kWillOpenMethod = "_willOpenMenu";
static_assert(kIsCheckedMethod.size() == 19 && kIsEnabledMethod.size() == 19 &&
              kIsVisibleMethod.size() == 19);
static_assert(kShouldRegisterAcceleratorMethod.size() == 38 && kWorksWhenHiddenMethod.size() == 30);
static_assert(kAcceleratorMethod.size() == 27 && kRunCommandMethod.size() == 15 &&
              kWillOpenMethod.size() == 13);

// Thrown for an item index that names no item (or, for an insertion, no place).
inline constexpr std::string_view kMenuIndexError = "Argument 1 is not the index of an item";

class MenuObject : public WrappedNativeObject,
                   public ScriptMenuDelegate,
                   public ScriptMenuModelObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kMenuClassName};

  // The class of the menu module, made once per isolate.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  MenuObject(const MenuObject&) = delete;
  MenuObject& operator=(const MenuObject&) = delete;
  ~MenuObject() override;

  ScriptMenuModel* model() { return &model_; }

  // The platform's popup: shows the menu over `window` at (x, y) of its content area (-1 for
  // either: at the cursor); `closed` runs once when the popup closes, unless the menu went first.
  virtual void ShowPopupAt(WindowObject* window,
                           int32_t x,
                           int32_t y,
                           int32_t positioning_item,
                           content::ContextMenuParams::SourceType source_type,
                           base::OnceClosure closed) = 0;
  // Closes the popup over the window of `window_id`; -1 closes every popup of this menu.
  virtual void ClosePopupAt(int32_t window_id) = 0;

  // A closure that keeps the wrapper alive until it ran or was destroyed, then runs `completion`
  // (when it runs). Without a wrapper, a closure that does nothing.
  base::OnceClosure HoldWrapperUntil(base::OnceClosure completion);

  // The accelerator text of the item at `index`, as menus show it.
  std::u16string GetAcceleratorTextAt(int32_t index, v8_helpers::Arguments* args);

  // ScriptMenuDelegate:
  bool IsCommandIdChecked(int command_id) const override;
  bool IsCommandIdEnabled(int command_id) const override;
  bool IsCommandIdVisible(int command_id) const override;
  bool GetAcceleratorForCommandIdWithParams(int command_id,
                                            bool use_default,
                                            ui::Accelerator* accelerator) const override;
  bool ShouldRegisterAcceleratorForCommandId(int command_id) const override;
  bool ShouldCommandIdWorkWhenHidden(int command_id) const override;
  void ExecuteCommand(int command_id, int event_flags) override;
  void WillOpenMenu() override;

  // ScriptMenuModelObserver:
  void OnMenuWillShow() override;
  void OnMenuWillClose() override;

 protected:
  MenuObject();

 private:
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template);
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info);

  bool CallBooleanMethod(std::string_view method, int command_id) const;
  void EmitMenuEvent(std::string_view name);
  bool CheckIndex(int32_t index, bool for_insertion, v8_helpers::Arguments* args) const;

  // The prototype's methods.
  void InsertItem(int32_t index, int32_t id, const std::u16string& label, v8_helpers::Arguments*);
  void InsertCheckItem(int32_t index,
                       int32_t id,
                       const std::u16string& label,
                       v8_helpers::Arguments*);
  void InsertRadioItem(int32_t index,
                       int32_t id,
                       const std::u16string& label,
                       int32_t group_id,
                       v8_helpers::Arguments*);
  void InsertSeparator(int32_t index, v8_helpers::Arguments* args);
  void InsertSubMenu(int32_t index,
                     int32_t id,
                     const std::u16string& label,
                     MenuObject* submenu,
                     v8_helpers::Arguments* args);
  void SetIcon(int32_t index, v8::Local<v8::Value> image, v8_helpers::Arguments* args);
  void SetCommandText(ScriptMenuModel::CommandText which,
                      int32_t index,
                      const std::u16string& text,
                      v8_helpers::Arguments* args);
  std::u16string GetCommandText(ScriptMenuModel::CommandText which,
                                int32_t index,
                                v8_helpers::Arguments* args);
  void Clear();
  int32_t GetIndexOfCommandId(int32_t id);
  int32_t GetItemCount();
  int32_t GetCommandIdAt(int32_t index, v8_helpers::Arguments* args);
  std::u16string GetLabelAt(int32_t index, v8_helpers::Arguments* args);
  bool IsItemCheckedAt(int32_t index, v8_helpers::Arguments* args);
  bool IsEnabledAt(int32_t index, v8_helpers::Arguments* args);
  bool WorksWhenHiddenAt(int32_t index, v8_helpers::Arguments* args);
  bool IsVisibleAt(int32_t index, v8_helpers::Arguments* args);
  void PopupAt(WindowObject* window,
               int32_t x,
               int32_t y,
               int32_t positioning_item,
               v8::Local<v8::Value> source_type,
               v8::Local<v8::Value> callback,
               v8_helpers::Arguments* args);

  ScriptMenuModel model_{this};
  // While the menu is open: a strong hold on the wrapper.
  v8::Global<v8::Object> pin_;
  base::WeakPtr<MenuObject> parent_;
  base::WeakPtrFactory<MenuObject> weak_factory_{this};
};

// The application menu (the class's statics setApplicationMenu and getApplicationMenu): every
// open window shows it when it is set, and every window opened later starts with it. Setting null
// takes the menu bar from every open window. Main thread.
inline constexpr std::string_view kSetApplicationMenuName = "setApplicationMenu";
inline constexpr std::string_view kGetApplicationMenuName = "getApplicationMenu";
inline constexpr std::string_view kApplicationMenuError =
    "setApplicationMenu() takes a menu object or null";
// The application menu's wrapper; empty when none is set.
v8::Local<v8::Value> GetApplicationMenuWrapper(v8::Isolate* isolate);

// The platform's menus: makes the concrete class. Installed once by the platform layer, before
// the built-in modules are registered.
using MenuObjectFactory = MenuObject* (*)();
void SetMenuObjectFactory(MenuObjectFactory factory);

void InitializeMenuModule(v8::Local<v8::Object> exports,
                          v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context,
                          void* priv);

// Gives the built-in module table the initialiser (with the factory). Main process.
void RegisterMenuModule(MenuObjectFactory factory);

}  // namespace brindlex

#endif  // SRC_API_MENU_OBJECT_H_
