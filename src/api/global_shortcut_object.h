// GlobalShortcutObject: the main script's system-wide keyboard shortcuts, which run a function
// even when no window of the application has the focus.
//
//   const { globalShortcut, app } = require('brindlex');
//   app.whenReady().then(() => {
//     globalShortcut.register('CommandOrControl+Shift+K', () => console.log('pressed'));
//   });
//
// The object keeps the script's functions by accelerator and leaves claiming the keys to the
// toolkit's process-wide hot-key listener (engine/ui/system_hotkey_listener.h), whose observer it
// is. A key the listener refuses (another program or another part of the application holds it)
// answers false; registerAll rolls back what it registered when one of its keys is refused. A
// press runs the function on the main thread, with no arguments. Every method but isRegistered
// throws kGlobalShortcutBeforeReadyError before the application is ready.
//
// Ownership: owned by its wrapper, which the exports object keeps; its going releases every key
// it holds. Threading: the main thread.
#ifndef SRC_API_GLOBAL_SHORTCUT_OBJECT_H_
#define SRC_API_GLOBAL_SHORTCUT_OBJECT_H_

#include <v8.h>

#include <map>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ui/accelerator.h"
#include "engine/ui/system_hotkey_listener.h"
#include "engine/v8/converter.h"
#include "src/bindings/accelerator_converter.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kGlobalShortcutModuleName[] = "brindlex_global_shortcut";
inline constexpr char kGlobalShortcutTypeName[] = "GlobalShortcut";
inline constexpr std::string_view kGlobalShortcutExportKey = "globalShortcut";
inline constexpr std::string_view kRegisterAllMethod = "registerAll";
inline constexpr std::string_view kRegisterMethod = "register";
inline constexpr std::string_view kIsRegisteredMethod = "isRegistered";
inline constexpr std::string_view kUnregisterMethod = "unregister";
inline constexpr std::string_view kUnregisterAllMethod = "unregisterAll";
inline constexpr std::string_view kGlobalShortcutBeforeReadyError =
    "globalShortcut cannot be used before the app is ready";
static_assert(kGlobalShortcutBeforeReadyError.size() == 53);

// registerAll's list: every element an accelerator text, or the whole argument fails.
struct AcceleratorList {
  std::vector<ui::Accelerator> accelerators;
};

class GlobalShortcutObject final : public WrappedNativeObject,
                                   private ui::SystemHotkeyListener::Observer {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kGlobalShortcutTypeName};

  // The module's object, bound to its new wrapper; empty when no wrapper can be made.
  static v8::MaybeLocal<v8::Object> Create(v8::Isolate* isolate);

  ~GlobalShortcutObject() override;

 private:
  GlobalShortcutObject();

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // Script members.
  bool RegisterAll(v8::Isolate* isolate,
                   const AcceleratorList& list,
                   v8::Local<v8::Function> function);
  bool Register(v8::Isolate* isolate,
                const ui::Accelerator& accelerator,
                v8::Local<v8::Function> function);
  bool IsRegistered(const ui::Accelerator& accelerator) const;
  void Unregister(v8::Isolate* isolate, const ui::Accelerator& accelerator);
  void UnregisterAll(v8::Isolate* isolate);

  // False, with the error thrown, before the application is ready.
  static bool CheckReady(v8::Isolate* isolate);
  bool RegisterCallback(const ui::Accelerator& accelerator, base::RepeatingClosure callback);
  void UnregisterAccelerator(const ui::Accelerator& accelerator);

  // ui::SystemHotkeyListener::Observer:
  void OnKeyPressed(const ui::Accelerator& accelerator) override;

  std::map<ui::Accelerator, base::RepeatingClosure> callbacks_;
};

// The module's initialiser: the one object under kGlobalShortcutExportKey.
void InitializeGlobalShortcutModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterGlobalShortcutModule();

}  // namespace brindlex

template <>
struct v8_helpers::Converter<brindlex::AcceleratorList> {
  static constexpr std::string_view kExpected = "an array of accelerator strings";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::AcceleratorList* out) {
    return ConvertFromV8(isolate, value, &out->accelerators);
  }
};

#endif  // SRC_API_GLOBAL_SHORTCUT_OBJECT_H_
