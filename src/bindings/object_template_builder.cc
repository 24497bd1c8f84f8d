/*
 * Adds named properties to a V8 object template through chained calls and then hands the template
 * out. SetMethod() and SetProperty() in the header wrap native functions and pass them to
 * SetValue() and SetAccessor() here, which do the actual adding. An empty `template_` marks a
 * finished builder: Build() empties it, and each of these calls checks for that first.
 */
#include "src/bindings/object_template_builder.h"

#include "engine/v8/converter.h"

namespace brindlex {

ScriptObjectTemplateBuilder::ScriptObjectTemplateBuilder(v8::Isolate* isolate,
                                                         const char* type_name)
    : ScriptObjectTemplateBuilder(isolate, v8::ObjectTemplate::New(isolate), type_name) {}

ScriptObjectTemplateBuilder::ScriptObjectTemplateBuilder(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> object_template,
    const char* type_name)
    : isolate_(isolate), template_(object_template), type_name_(type_name) {
  CHECK(isolate_);
  CHECK(!template_.IsEmpty()) << "a template builder needs a template ";
}

ScriptObjectTemplateBuilder::ScriptObjectTemplateBuilder(ScriptObjectTemplateBuilder&&) noexcept =
    default;
ScriptObjectTemplateBuilder& ScriptObjectTemplateBuilder::operator=(
    ScriptObjectTemplateBuilder&&) noexcept = default;
ScriptObjectTemplateBuilder::~ScriptObjectTemplateBuilder() = default;

ScriptObjectTemplateBuilder& ScriptObjectTemplateBuilder::SetValue(std::string_view name,
                                                                   v8::Local<v8::Data> value) {
  CHECK(!template_.IsEmpty()) << "the template was already built ";
  CHECK(!value.IsEmpty()) << "no value for the template property " << name << " ";
  template_->Set(MakeName(name), value, v8::None);
  return *this;
}

ScriptObjectTemplateBuilder& ScriptObjectTemplateBuilder::SetAccessor(
    std::string_view name,
    v8::Local<v8::FunctionTemplate> getter,
    v8::Local<v8::FunctionTemplate> setter) {
  CHECK(!template_.IsEmpty()) << "the template was already built ";
  CHECK(!getter.IsEmpty()) << "no getter for the template accessor " << name << " ";
  // An empty setter is passed on as it is, and only the getter is required.
  template_->SetAccessorProperty(MakeName(name), getter, setter, v8::None);
  return *this;
}

v8::Local<v8::ObjectTemplate> ScriptObjectTemplateBuilder::Build() {
  CHECK(!template_.IsEmpty()) << "the template was already built ";
  // The exchange returns the handle and empties the member in one step, so any later SetValue(),
  // SetAccessor() or Build() stops at its check.
  return std::exchange(template_, v8::Local<v8::ObjectTemplate>());
}

// Both setters make their keys here, so a name that cannot become a string ends in a fatal check
// and never reaches the template as an empty handle.
v8::Local<v8::String> ScriptObjectTemplateBuilder::MakeName(std::string_view name) const {
  v8::Local<v8::String> key = v8_helpers::StringToSymbol(isolate_, name);
  CHECK(!key.IsEmpty()) << "cannot make the property name " << name << " ";
  return key;
}

}  // namespace brindlex
