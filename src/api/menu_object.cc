/*
 * Connects a native menu model to a script-side menu object in both directions. Script calls
 * arrive through the prototype built here, have their index checked and then change or read the
 * model. Questions and commands from the model go the other way, as calls to methods on the
 * object's own wrapper, whose answers are converted back. Module setup builds the class, adds the
 * application menu statics, runs the script library over the class and then exports it. The
 * factory and the application menu are process-wide state, and the factory must be set before a
 * script constructs a menu.
 */
#include "src/api/menu_object.h"

#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "engine/v8/try_catch.h"
#include "src/api/image_converter.h"
#include "src/api/window_object.h"
#include "src/bindings/accelerator_converter.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/shared_script_function.h"
#include "src/bindings/wrapper_binding.h"
#include "src/browser/modifier_flags_event.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/builtin_scripts.h"

namespace brindlex {

namespace {

// The script-side menu library: it gets the class and adds what scripts call.
constexpr std::string_view kMenuLibraryScriptId = "brindlex/browser/menu";

// Null until SetMenuObjectFactory stores a function; Construct tests for that and throws instead
// of calling through null.
MenuObjectFactory& Factory() {
  static MenuObjectFactory factory = nullptr;
  return factory;
}

// The handle is allocated once and never deleted, so no static destructor touches V8 at process
// exit, when the isolate may already be gone. While set, it is a strong reference that keeps the
// menu alive even if the script drops it.
v8::Global<v8::Value>& ApplicationMenu() {
  static auto* menu = new v8::Global<v8::Value>;
  return *menu;
}

// Accepts null or a menu wrapper. The check comes before any change, so a refused value leaves
// both the stored menu and the open windows as they were.
void SetApplicationMenu(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!value->IsNull() && !WrappedNativeObjectFromWrapper<MenuObject>(isolate, value)) {
    ScriptErrorThrower(isolate).ThrowTypeError(kApplicationMenuError);
    return;
  }
  // The stored value is updated before the windows are told, so code that asks for the application
  // menu during the loop already gets the new one.
  if (value->IsNull())
    ApplicationMenu().Reset();
  else
    ApplicationMenu().Reset(isolate, value);
  // Null is passed on to the windows as well, which is how clearing reaches them. A wrapper that
  // yields no native window is skipped.
  for (v8::Local<v8::Value> wrapper : WindowObject::ListAllWrappers()) {
    if (WindowObject* window = WrappedNativeObjectFromWrapper<WindowObject>(isolate, wrapper))
      window->SetMenu(isolate, value);
  }
}

// Turns the empty handle that native callers get for "no menu" into null, since an empty handle is
// not a value a script can receive.
v8::Local<v8::Value> GetApplicationMenu(v8::Isolate* isolate) {
  v8::Local<v8::Value> menu = GetApplicationMenuWrapper(isolate);
  return menu.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : menu;
}

}  // namespace

v8::Local<v8::Value> GetApplicationMenuWrapper(v8::Isolate* isolate) {
  if (ApplicationMenu().IsEmpty())
    return v8::Local<v8::Value>();
  return ApplicationMenu().Get(isolate);
}

// Registers for the model's show and close notices, which drive the pin and the two events. The
// delegate role is separate: it is set where model_ is initialised with this object.
MenuObject::MenuObject() {
  model_.AddObserver(this);
}

// The observer is removed in the destructor body, while model_ still exists; members are destroyed
// only after the body ends.
MenuObject::~MenuObject() {
  model_.RemoveObserver(this);
  pin_.Reset();
}

v8::Local<v8::FunctionTemplate> MenuObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &BuildPrototype,
                                  GetEmitterObjectTemplate(isolate));
}

// Runs for a script's construction of the class. The concrete type comes from the installed
// factory, because ShowPopupAt and ClosePopupAt are pure virtual and this class cannot be
// instantiated itself.
void MenuObject::Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  if (!Factory()) {
    args.ThrowError(kNotConstructibleError);
    return;
  }
  // Binding runs the library's after-bind hook on the new wrapper.
  ArgumentToCallback(Factory()(), &args);
}

void MenuObject::BuildPrototype(v8::Isolate* isolate,
                                v8::Local<v8::FunctionTemplate> class_template) {
  using Text = ScriptMenuModel::CommandText;
  // The small lambdas bind a fixed text slot to each script name, so one setter and one getter
  // serve them all. Setter and getter must agree on the slot: tool tips use kThird on both sides
  // and roles use kFirst, while sublabels are written to kSecond.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kMenuClassName)
      .SetMethod("insertItem", &MenuObject::InsertItem)
      .SetMethod("insertCheckItem", &MenuObject::InsertCheckItem)
      .SetMethod("insertRadioItem", &MenuObject::InsertRadioItem)
      .SetMethod("insertSeparator", &MenuObject::InsertSeparator)
      .SetMethod("insertSubMenu", &MenuObject::InsertSubMenu)
      .SetMethod("setIcon", &MenuObject::SetIcon)
      .SetMethod("setToolTip",
                 [](MenuObject* menu, int32_t index, const std::u16string& text,
                    v8_helpers::Arguments* args) {
                   menu->SetCommandText(Text::kThird, index, text, args);
                 })
      .SetMethod("setRole",
                 [](MenuObject* menu, int32_t index, const std::u16string& text,
                    v8_helpers::Arguments* args) {
                   menu->SetCommandText(Text::kFirst, index, text, args);
                 })
      .SetMethod("setSublabel",
                 [](MenuObject* menu, int32_t index, const std::u16string& text,
                    v8_helpers::Arguments* args) {
                   menu->SetCommandText(Text::kSecond, index, text, args);
                 })
      .SetMethod("clear", &MenuObject::Clear)
      .SetMethod("getIndexOfCommandId", &MenuObject::GetIndexOfCommandId)
      .SetMethod("getItemCount", &MenuObject::GetItemCount)
      .SetMethod("getCommandIdAt", &MenuObject::GetCommandIdAt)
      .SetMethod("getLabelAt", &MenuObject::GetLabelAt)
      .SetMethod("getToolTipAt",
                 [](MenuObject* menu, int32_t index, v8_helpers::Arguments* args) {
                   return menu->GetCommandText(Text::kThird, index, args);
                 })
      .SetMethod("getRoleAt",
                 [](MenuObject* menu, int32_t index, v8_helpers::Arguments* args) {
                   return menu->GetCommandText(Text::kFirst, index, args);
                 })
      .SetMethod("isItemCheckedAt", &MenuObject::IsItemCheckedAt)
      .SetMethod("isEnabledAt", &MenuObject::IsEnabledAt)
      .SetMethod("worksWhenHiddenAt", &MenuObject::WorksWhenHiddenAt)
      .SetMethod("isVisibleAt", &MenuObject::IsVisibleAt)
      .SetMethod("popupAt", &MenuObject::PopupAt)
      .SetMethod("closePopupAt", &MenuObject::ClosePopupAt)
      .SetMethod("getAcceleratorTextAt", &MenuObject::GetAcceleratorTextAt);
}

// Guards the methods that take an index. An insertion may also name the place just after the last
// item: with 3 items it accepts 0 to 3, while other uses accept 0 to 2. In an empty menu only an
// insertion at 0 passes. On failure a TypeError is already pending, so callers just return.
bool MenuObject::CheckIndex(int32_t index, bool for_insertion, v8_helpers::Arguments* args) const {
  const int32_t count = static_cast<int32_t>(model_.GetItemCount());
  if (index >= 0 && (for_insertion ? index <= count : index < count))
    return true;
  args->ThrowTypeError(kMenuIndexError);
  return false;
}

void MenuObject::InsertItem(int32_t index,
                            int32_t id,
                            const std::u16string& label,
                            v8_helpers::Arguments* args) {
  // The cast to size_t is made only after the check, since a negative index would otherwise turn
  // into a huge position. The other indexed methods follow the same order.
  if (CheckIndex(index, true, args))
    model_.InsertCommandAt(static_cast<size_t>(index), id, label);
}

void MenuObject::InsertCheckItem(int32_t index,
                                 int32_t id,
                                 const std::u16string& label,
                                 v8_helpers::Arguments* args) {
  if (CheckIndex(index, true, args))
    model_.InsertCheckAt(static_cast<size_t>(index), id, label);
}

void MenuObject::InsertRadioItem(int32_t index,
                                 int32_t id,
                                 const std::u16string& label,
                                 int32_t group_id,
                                 v8_helpers::Arguments* args) {
  if (CheckIndex(index, true, args))
    model_.InsertRadioAt(static_cast<size_t>(index), id, label, group_id);
}

void MenuObject::InsertSeparator(int32_t index, v8_helpers::Arguments* args) {
  if (CheckIndex(index, true, args))
    model_.InsertSeparatorAt(static_cast<size_t>(index));
}

void MenuObject::InsertSubMenu(int32_t index,
                               int32_t id,
                               const std::u16string& label,
                               MenuObject* submenu,
                               v8_helpers::Arguments* args) {
  if (!CheckIndex(index, true, args))
    return;
  submenu->parent_ = weak_factory_.GetWeakPtr();
  // The parent's model receives a pointer to the model inside the child object, not a copy, so the
  // child has to stay alive as long as its entry is in use.
  model_.InsertSubmenuAt(static_cast<size_t>(index), id, label, submenu->model());
}

// The image is converted in full before the model is touched, so a value that cannot be used
// leaves the current icon in place.
void MenuObject::SetIcon(int32_t index, v8::Local<v8::Value> image, v8_helpers::Arguments* args) {
  if (!CheckIndex(index, false, args))
    return;
  // Stays empty when the script passed null, and setting that empty image is what clears the icon.
  // Undefined is refused before the converter is asked, so a forgotten argument does not count as
  // a request to clear.
  gfx::MultiScaleImage icon;
  // Null clears the icon; anything else must be an image or the path of a file that loads.
  if (!image->IsNull() && (image->IsUndefined() || !ScriptToImage(args->isolate(), image, &icon))) {
    args->ThrowTypeError(v8_helpers::ArgumentConversionErrorMessage(
        2, v8_helpers::Converter<gfx::MultiScaleImage>::kExpected,
        v8_helpers::DescribeValueType(image)));
    return;
  }
  model_.SetIconAt(static_cast<size_t>(index), std::move(icon));
}

void MenuObject::SetCommandText(ScriptMenuModel::CommandText which,
                                int32_t index,
                                const std::u16string& text,
                                v8_helpers::Arguments* args) {
  if (CheckIndex(index, false, args))
    model_.SetCommandTextAt(which, static_cast<size_t>(index), text);
}

// With a bad index the empty string is only a filler, as the script sees the pending TypeError.
// The same holds for the 0, false and empty results of the other getters.
std::u16string MenuObject::GetCommandText(ScriptMenuModel::CommandText which,
                                          int32_t index,
                                          v8_helpers::Arguments* args) {
  if (!CheckIndex(index, false, args))
    return std::u16string();
  return model_.GetCommandTextAt(which, static_cast<size_t>(index));
}

void MenuObject::Clear() {
  model_.Clear();
}

// An unknown id is an ordinary answer here, given as -1 without throwing. The result can therefore
// not be passed unchecked to the indexed methods, which reject -1.
int32_t MenuObject::GetIndexOfCommandId(int32_t id) {
  std::optional<size_t> index = model_.GetIndexOfCommandId(id);
  return index ? static_cast<int32_t>(*index) : -1;
}

int32_t MenuObject::GetItemCount() {
  return static_cast<int32_t>(model_.GetItemCount());
}

int32_t MenuObject::GetCommandIdAt(int32_t index, v8_helpers::Arguments* args) {
  return CheckIndex(index, false, args) ? model_.GetCommandIdAt(static_cast<size_t>(index)) : 0;
}

std::u16string MenuObject::GetLabelAt(int32_t index, v8_helpers::Arguments* args) {
  return CheckIndex(index, false, args) ? model_.GetLabelAt(static_cast<size_t>(index))
                                        : std::u16string();
}

// The check stands on the left of &&, so the model is not asked about an index that does not
// exist.
bool MenuObject::IsItemCheckedAt(int32_t index, v8_helpers::Arguments* args) {
  return CheckIndex(index, false, args) && model_.IsItemCheckedAt(static_cast<size_t>(index));
}

bool MenuObject::IsEnabledAt(int32_t index, v8_helpers::Arguments* args) {
  return CheckIndex(index, false, args) && model_.IsEnabledAt(static_cast<size_t>(index));
}

bool MenuObject::WorksWhenHiddenAt(int32_t index, v8_helpers::Arguments* args) {
  return CheckIndex(index, false, args) && model_.WorksWhenHiddenAt(static_cast<size_t>(index));
}

bool MenuObject::IsVisibleAt(int32_t index, v8_helpers::Arguments* args) {
  return CheckIndex(index, false, args) && model_.IsVisibleAt(static_cast<size_t>(index));
}

// Yields an empty string in two cases: the index is bad, with an error pending, or the item has no
// accelerator, with no error.
std::u16string MenuObject::GetAcceleratorTextAt(int32_t index, v8_helpers::Arguments* args) {
  if (!CheckIndex(index, false, args))
    return std::u16string();
  ui::Accelerator accelerator;
  if (!model_.GetAcceleratorWithDefaultAt(static_cast<size_t>(index), &accelerator))
    return std::u16string();
  return AcceleratorDisplayText(accelerator);
}

// Converts the two loosely typed arguments by hand and leaves the popup to the platform class.
// Both conversions come before ShowPopupAt, so a bad value throws without a menu appearing. The
// numbers 5 and 6 in the messages are the script's argument positions, counted from 1 with the
// window first.
void MenuObject::PopupAt(WindowObject* window,
                         int32_t x,
                         int32_t y,
                         int32_t positioning_item,
                         v8::Local<v8::Value> source_type_value,
                         v8::Local<v8::Value> callback_value,
                         v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  content::ContextMenuParams::SourceType source_type;
  if (!ScriptToMenuSourceType(isolate, source_type_value, &source_type)) {
    args->ThrowTypeError(v8_helpers::ArgumentConversionErrorMessage(
        5, "a menu source type", v8_helpers::DescribeValueType(source_type_value)));
    return;
  }
  base::RepeatingClosure callback;
  if (!FunctionToRepeatingCallback(isolate, callback_value, &callback)) {
    args->ThrowTypeError(v8_helpers::ArgumentConversionErrorMessage(
        6, "a function", v8_helpers::DescribeValueType(callback_value)));
    return;
  }
  // The platform side takes a closure that runs at most once, while the converted script function
  // is a repeating one, so it is wrapped in a once closure.
  ShowPopupAt(window, x, y, positioning_item, source_type,
              base::BindOnce([](base::RepeatingClosure callback) { callback.Run(); }, callback));
}

// With no isolate or no wrapper, `completion` is dropped without running, so callers cannot count
// on it in that case.
base::OnceClosure MenuObject::HoldWrapperUntil(base::OnceClosure completion) {
  v8::Isolate* isolate = this->isolate();
  if (!isolate)
    return base::BindOnce([] {});
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty())
    return base::BindOnce([] {});
  // The strong handle belongs to the returned closure. If the closure is destroyed without
  // running, the unique_ptr frees the handle and the hold ends with it.
  auto hold = std::make_unique<v8::Global<v8::Object>>(isolate, wrapper);
  return base::BindOnce(
      [](std::unique_ptr<v8::Global<v8::Object>> hold, base::OnceClosure completion) {
        // Runs before the handle is reset, so the wrapper is still held while the completion does
        // its work.
        std::move(completion).Run();
        hold->Reset();
      },
      std::move(hold), std::move(completion));
}

// Asks the wrapper a yes or no question on behalf of the delegate methods below. The answer starts
// as false and stays so when the call gives no result.
bool MenuObject::CallBooleanMethod(std::string_view method, int command_id) const {
  bool answer = false;
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    v8::Local<v8::Value> result =
        CallScriptMethod(isolate, wrapper, method, {v8::Integer::New(isolate, command_id)});
    // Only the boolean true counts. A truthy value such as 1 or a non-empty string is read as
    // false, so the library's methods must return real booleans.
    answer = !result.IsEmpty() && result->IsTrue();
  });
  return answer;
}

bool MenuObject::IsCommandIdChecked(int command_id) const {
  return CallBooleanMethod(kIsCheckedMethod, command_id);
}

bool MenuObject::IsCommandIdEnabled(int command_id) const {
  return CallBooleanMethod(kIsEnabledMethod, command_id);
}

bool MenuObject::IsCommandIdVisible(int command_id) const {
  return CallBooleanMethod(kIsVisibleMethod, command_id);
}

bool MenuObject::ShouldRegisterAcceleratorForCommandId(int command_id) const {
  return CallBooleanMethod(kShouldRegisterAcceleratorMethod, command_id);
}

bool MenuObject::ShouldCommandIdWorkWhenHidden(int command_id) const {
  return CallBooleanMethod(kWorksWhenHiddenMethod, command_id);
}

// Reports false both when the script call gives nothing and when its answer does not convert to an
// accelerator; callers should use `accelerator` only after true.
bool MenuObject::GetAcceleratorForCommandIdWithParams(int command_id,
                                                      bool use_default,
                                                      ui::Accelerator* accelerator) const {
  bool found = false;
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    v8::Local<v8::Value> answer = CallScriptMethod(
        isolate, wrapper, kAcceleratorMethod,
        {v8::Integer::New(isolate, command_id), v8::Boolean::New(isolate, use_default)});
    found = !answer.IsEmpty() && ScriptToAccelerator(isolate, answer, accelerator);
  });
  return found;
}

// The modifier object goes first and the id second, unlike the queries, which start with the id.
// The method's return value is ignored.
void MenuObject::ExecuteCommand(int command_id, int event_flags) {
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    CallScriptMethod(
        isolate, wrapper, kRunCommandMethod,
        {ModifierFlagsToEventDict(isolate, event_flags), v8::Integer::New(isolate, command_id)});
  });
}

void MenuObject::WillOpenMenu() {
  RunWithWrapper([](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    CallScriptMethod(isolate, wrapper, kWillOpenMethod, {});
  });
}

void MenuObject::EmitMenuEvent(std::string_view name) {
  RunWithWrapper([name](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    EmitPreventableEvent(isolate, wrapper, name, &EmitEventWithObject);
  });
}

// The wrapper is pinned before the event is emitted, so a listener that drops the last script
// reference does not leave the open menu open to collection. Without an isolate or wrapper there
// is nothing to pin.
void MenuObject::OnMenuWillShow() {
  if (v8::Isolate* isolate = this->isolate()) {
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Object> wrapper = GetWrapper();
    if (!wrapper.IsEmpty())
      pin_.Reset(isolate, wrapper);
  }
  EmitMenuEvent(kMenuWillShowEvent);
}

void MenuObject::OnMenuWillClose() {
  pin_.Reset();
  EmitMenuEvent(kMenuWillCloseEvent);
}

void SetMenuObjectFactory(MenuObjectFactory factory) {
  Factory() = factory;
}

// Builds the class in steps that depend on each other: the constructor first, then its statics,
// then the library that extends it, and the export last.
void InitializeMenuModule(v8::Local<v8::Object> exports,
                          v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context,
                          void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // Failing to make the class ends the process, whereas a library failure further down is only
  // logged.
  CHECK(MenuObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the menu class ";
  v8_helpers::Dictionary statics(isolate, constructor);
  SetScriptMethod(statics, kSetApplicationMenuName, &SetApplicationMenu);
  SetScriptMethod(statics, kGetApplicationMenuName, &GetApplicationMenu);
  // Must be in place before the library is compiled, so that an exception from compiling or
  // running it is caught here and can be logged with its stack.
  v8_helpers::TryCatch try_catch(isolate);
  // The library is compiled as a function with one parameter, Menu, and receives the constructor
  // through it. Names and arguments pair up by position, so a further parameter needs an entry in
  // both arrays and a higher count in the call.
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate, "Menu")};
  v8::Local<v8::Value> arguments[] = {constructor};
  v8::Local<v8::Function> library;
  // A script that does not compile is never called, as || stops at the first failure. The message
  // "not built in" is used when the step failed without an exception.
  if (!CompileBuiltinScript(context, kMenuLibraryScriptId, parameters).ToLocal(&library) ||
      library->Call(context, v8::Undefined(isolate), 1, arguments).IsEmpty()) {
    LOG(ERROR) << "the menu library could not be installed: "
               << (try_catch.HasCaught() ? try_catch.GetStackTrace() : "not built in");
  }
  // The class is exported even after a library failure; it then has the native methods and
  // statics, but may lack what the library adds.
  exports->Set(context, v8_helpers::StringToV8(isolate, kMenuClassName), constructor).Check();
}

// The factory is stored before the module is offered, so it is in place by the time a script can
// load the module and construct a menu.
void RegisterMenuModule(MenuObjectFactory factory) {
  SetMenuObjectFactory(factory);
  ProvideBuiltinModule(kMenuModuleName, &InitializeMenuModule);
}

}  // namespace brindlex
