/*
 * Script reads pass straight through to the toolkit's UI theme and nothing is cached here, so a
 * getter gives the toolkit's answer at that moment. The one writable property goes through the
 * converter below and is then applied to the UI theme and the web theme in turn. Changes come back
 * through the observer registered in the constructor, which posts a task that emits the event on
 * the wrapper. Creation has to bind a wrapper before the object is handed out, since the wrapper
 * is what owns it.
 */
#include "src/api/native_theme_object.h"

#include <string>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_event.h"
#include "src/startup/builtin_modules.h"

v8::Local<v8::Value> v8_helpers::Converter<ui::ThemeSource>::ToV8(v8::Isolate* isolate,
                                                                  ui::ThemeSource source) {
  // There is no default case, so a compiler that checks switches can point out a new enumerator.
  // kSystem leaves the switch and shares the final return, which also covers a value outside the
  // enumeration.
  switch (source) {
    case ui::ThemeSource::kDark:
      return StringToV8(isolate, brindlex::kThemeSourceDark);
    case ui::ThemeSource::kLight:
      return StringToV8(isolate, brindlex::kThemeSourceLight);
    case ui::ThemeSource::kSystem:
      break;
  }
  return StringToV8(isolate, brindlex::kThemeSourceSystem);
}

bool v8_helpers::Converter<ui::ThemeSource>::FromV8(v8::Isolate* isolate,
                                                    v8::Local<v8::Value> value,
                                                    ui::ThemeSource* out) {
  // Tested before converting, so a String object such as new String('dark') is refused. On each
  // path that returns false, `out` is left unwritten.
  if (!value->IsString())
    return false;
  std::string text;
  if (!ConvertFromV8(isolate, value, &text))
    return false;
  // The comparison is exact: "Dark" or "dark " matches none of the three and is refused.
  if (text == brindlex::kThemeSourceSystem)
    *out = ui::ThemeSource::kSystem;
  else if (text == brindlex::kThemeSourceDark)
    *out = ui::ThemeSource::kDark;
  else if (text == brindlex::kThemeSourceLight)
    *out = ui::ThemeSource::kLight;
  else
    return false;
  return true;
}

namespace brindlex {
namespace {

// Stores the source and tells the theme's observers when that changed its answer.
void ApplyThemeSource(ui::NativeTheme* theme, ui::ThemeSource source) {
  // Read before the set, as the old answer cannot be had afterwards. With a dark system, going
  // from kSystem to kDark gives true both times and notifies no one; going on to kLight turns true
  // into false and notifies.
  const bool was_dark = theme->ShouldUseDarkColors();
  theme->set_theme_source(source);
  if (theme->ShouldUseDarkColors() != was_dark)
    theme->NotifyOnNativeThemeUpdated();
}

}  // namespace

// static
v8::MaybeLocal<v8::Object> NativeThemeObject::Create(v8::Isolate* isolate) {
  auto* theme = new NativeThemeObject();
  v8::Local<v8::Object> wrapper;
  // Until a wrapper is bound nothing owns the object, so a failure deletes it here, which also
  // takes it off the theme's observer list.
  if (!theme->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    delete theme;
    return {};
  }
  return wrapper;
}

NativeThemeObject::NativeThemeObject()
    : ui_theme_(ui::NativeTheme::GetInstanceForNativeUi()),
      web_theme_(ui::NativeTheme::GetInstanceForWeb()) {
  // Only the UI theme is observed. The web theme is held for SetThemeSource() to write to, and its
  // notifications do not arrive here.
  ui_theme_->AddObserver(this);
}

NativeThemeObject::~NativeThemeObject() {
  // Pairs with the constructor: the process-wide theme would otherwise keep a pointer to a
  // destroyed observer.
  ui_theme_->RemoveObserver(this);
}

// static
v8::Local<v8::FunctionTemplate> NativeThemeObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate, GetEmitterObjectTemplate(isolate));
}

// static
void NativeThemeObject::BuildClassTemplate(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template) {
  // Only the theme source is given a setter; the other properties are registered with a getter
  // alone.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kNativeThemeTypeName)
      .SetProperty(kShouldUseDarkColorsProperty, &NativeThemeObject::ShouldUseDarkColors)
      .SetProperty(kThemeSourceProperty, &NativeThemeObject::GetThemeSource,
                   &NativeThemeObject::SetThemeSource)
      .SetProperty(kShouldUseHighContrastColorsProperty,
                   &NativeThemeObject::ShouldUseHighContrastColors)
      .SetProperty(kShouldUseInvertedColorSchemeProperty,
                   &NativeThemeObject::ShouldUseInvertedColorScheme)
      .SetProperty(kPrefersReducedTransparencyProperty,
                   &NativeThemeObject::PrefersReducedTransparency);
}

bool NativeThemeObject::ShouldUseDarkColors() const {
  return ui_theme_->ShouldUseDarkColors();
}

ui::ThemeSource NativeThemeObject::GetThemeSource() const {
  return ui_theme_->theme_source();
}

void NativeThemeObject::SetThemeSource(ui::ThemeSource source) {
  // Each theme is compared with its own earlier answer. The UI theme may notify before the web
  // theme is set, but the event waits for a posted task, so script's listeners run when both
  // themes have the new source.
  ApplyThemeSource(ui_theme_, source);
  ApplyThemeSource(web_theme_, source);
}

bool NativeThemeObject::ShouldUseHighContrastColors() const {
  return ui_theme_->UserHasContrastPreference();
}

bool NativeThemeObject::ShouldUseInvertedColorScheme() const {
  return ui_theme_->InvertedColorScheme();
}

bool NativeThemeObject::PrefersReducedTransparency() const {
  return ui_theme_->PrefersReducedTransparency();
}

// Notifications are not merged: two that arrive before the first task runs post two tasks and so
// lead to two events.
void NativeThemeObject::OnNativeThemeUpdated(ui::NativeTheme* theme) {
  // The weak receiver drops the task once the object is gone.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&NativeThemeObject::EmitUpdated, weak_factory_.GetWeakPtr()));
}

void NativeThemeObject::EmitUpdated() {
  if (!isolate())
    return;
  // A posted task runs outside any call from script, so no handle scope or entered context can be
  // counted on. The scope is opened here and the context is taken from the wrapper itself.
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  const ScriptEvent event = CreateScriptEvent(isolate());
  if (!event.IsEmpty())
    EmitEventWithObject(isolate(), wrapper, kThemeUpdatedEvent, event.wrapper);
}

void InitializeNativeThemeModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  // When no object can be made, the exports are left without the key.
  if (!NativeThemeObject::Create(isolate).ToLocal(&wrapper))
    return;
  // A data property: a setter that script put on Object.prototype is not run.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kNativeThemeExportKey), wrapper)
      .FromMaybe(false);
}

void RegisterNativeThemeModule() {
  ProvideBuiltinModule(kNativeThemeModuleName, &InitializeNativeThemeModule);
}

}  // namespace brindlex
