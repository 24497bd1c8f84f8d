/*
 * Keeps a map from accelerator to script callback and mirrors it in the toolkit's hot-key
 * listener, which reports presses back through OnKeyPressed. Both registering methods go through
 * RegisterCallback, which claims the key first and stores the function only if the claim succeeds.
 * Releasing drops the map entry and then the claim. The map is this object's own record of what it
 * holds: isRegistered answers from it, and UnregisterAccelerator and the destructor consult it
 * before they touch the listener.
 */
#include "src/api/global_shortcut_object.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/bindings/accelerator_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/shared_script_function.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

// static
v8::MaybeLocal<v8::Object> GlobalShortcutObject::Create(v8::Isolate* isolate) {
  auto* shortcuts = new GlobalShortcutObject();
  v8::Local<v8::Object> wrapper;
  // Until a wrapper exists nothing else owns the new object, so the failure path has to delete it
  // here. After success the wrapper owns it and this function must not.
  if (!shortcuts->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    delete shortcuts;
    return {};
  }
  return wrapper;
}

GlobalShortcutObject::GlobalShortcutObject() = default;

GlobalShortcutObject::~GlobalShortcutObject() {
  // Nothing can be held before the application is ready: the listener is then never made.
  if (!callbacks_.empty())
    ui::SystemHotkeyListener::GetInstance()->UnregisterAccelerators(this);
}

// static
v8::Local<v8::FunctionTemplate> GlobalShortcutObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate);
}

// static
void GlobalShortcutObject::BuildClassTemplate(v8::Isolate* isolate,
                                              v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kGlobalShortcutTypeName)
      .SetMethod(kRegisterAllMethod, &GlobalShortcutObject::RegisterAll)
      .SetMethod(kRegisterMethod, &GlobalShortcutObject::Register)
      .SetMethod(kIsRegisteredMethod, &GlobalShortcutObject::IsRegistered)
      .SetMethod(kUnregisterMethod, &GlobalShortcutObject::Unregister)
      .SetMethod(kUnregisterAllMethod, &GlobalShortcutObject::UnregisterAll);
}

// static
bool GlobalShortcutObject::CheckReady(v8::Isolate* isolate) {
  // A missing lifecycle controller counts as not ready, so a call made that early throws as well.
  LifecycleController* lifecycle = LifecycleControllerGet();
  if (lifecycle && lifecycle->is_ready())
    return true;
  ScriptErrorThrower(isolate).ThrowError(kGlobalShortcutBeforeReadyError);
  return false;
}

// All or nothing: either every key in the list is held afterwards or the ones claimed by this call
// are released again. An empty list skips the loop and answers true, once the readiness and
// function checks have passed.
bool GlobalShortcutObject::RegisterAll(v8::Isolate* isolate,
                                       const AcceleratorList& list,
                                       v8::Local<v8::Function> function) {
  const std::vector<ui::Accelerator>& accelerators = list.accelerators;
  if (!CheckReady(isolate))
    return false;
  // One callback is made for the whole list and copied into each entry, so every key runs the same
  // function. Making it before the loop means a failed conversion leaves no key claimed.
  base::RepeatingClosure callback;
  if (!FunctionToRepeatingCallback(isolate, function, &callback))
    return false;
  for (size_t index = 0; index < accelerators.size(); ++index) {
    if (!RegisterCallback(accelerators[index], callback)) {
      // Releases only the keys before the refused one. With three keys and the third refused,
      // index is 2, so entries 0 and 1 are undone; the refused key was never stored.
      for (size_t registered = 0; registered < index; ++registered)
        UnregisterAccelerator(accelerators[registered]);
      return false;
    }
  }
  return true;
}

bool GlobalShortcutObject::Register(v8::Isolate* isolate,
                                    const ui::Accelerator& accelerator,
                                    v8::Local<v8::Function> function) {
  if (!CheckReady(isolate))
    return false;
  base::RepeatingClosure callback;
  if (!FunctionToRepeatingCallback(isolate, function, &callback))
    return false;
  return RegisterCallback(accelerator, std::move(callback));
}

bool GlobalShortcutObject::RegisterCallback(const ui::Accelerator& accelerator,
                                            base::RepeatingClosure callback) {
  // The claim comes before the map write, so a refused key leaves the map as it was and
  // isRegistered does not report it.
  if (!ui::SystemHotkeyListener::GetInstance()->RegisterAccelerator(accelerator, this))
    return false;
  callbacks_[accelerator] = std::move(callback);
  return true;
}

bool GlobalShortcutObject::IsRegistered(const ui::Accelerator& accelerator) const {
  // Needs no readiness check, since it reads only the map, which is empty until a registration
  // succeeds. A key that another program holds answers false.
  return callbacks_.contains(accelerator);
}

void GlobalShortcutObject::Unregister(v8::Isolate* isolate, const ui::Accelerator& accelerator) {
  if (CheckReady(isolate))
    UnregisterAccelerator(accelerator);
}

void GlobalShortcutObject::UnregisterAccelerator(const ui::Accelerator& accelerator) {
  // erase returns 0 for a key this object does not hold, and the listener is then left alone, so
  // unregistering an unknown key does nothing.
  if (callbacks_.erase(accelerator) > 0)
    ui::SystemHotkeyListener::GetInstance()->UnregisterAccelerator(accelerator, this);
}

void GlobalShortcutObject::UnregisterAll(v8::Isolate* isolate) {
  if (!CheckReady(isolate))
    return;
  callbacks_.clear();
  ui::SystemHotkeyListener::GetInstance()->UnregisterAccelerators(this);
}

void GlobalShortcutObject::OnKeyPressed(const ui::Accelerator& accelerator) {
  // Looks up with find because operator[] would insert an empty callback for an unknown key, and
  // isRegistered would then answer true for it.
  auto found = callbacks_.find(accelerator);
  if (found == callbacks_.end()) {
    LOG(WARNING) << "A global shortcut was pressed that this object does not hold";
    return;
  }
  // A copy: the function may unregister its own shortcut.
  base::RepeatingClosure callback = found->second;
  callback.Run();
}

void InitializeGlobalShortcutModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  // When no wrapper can be made, the exports object is left without the property.
  if (!GlobalShortcutObject::Create(isolate).ToLocal(&wrapper))
    return;
  // A data property: a setter that script put on Object.prototype is not run.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kGlobalShortcutExportKey),
                           wrapper)
      .FromMaybe(false);
}

void RegisterGlobalShortcutModule() {
  ProvideBuiltinModule(kGlobalShortcutModuleName, &InitializeGlobalShortcutModule);
}

}  // namespace brindlex
