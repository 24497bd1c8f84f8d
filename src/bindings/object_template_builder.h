// ScriptObjectTemplateBuilder: puts the methods, accessors and values of one script-visible class
// on its object template (usually the prototype template of the class's function template).
//
//   void Window::BuildClassTemplate(v8::Isolate* isolate,
//                                   v8::Local<v8::FunctionTemplate> class_template) {
//     ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), "Window")
//         .SetMethod("close", &Window::Close)
//         .SetProperty("id", &Window::GetId)
//         .SetValue("kind", v8_helpers::StringToSymbol(isolate, "browser"));
//   }
//
// Every property is added under an internalised name with no attributes (writable, enumerable,
// configurable), as the script language's own class members are. Methods and getters are template
// methods (script_method.h): the receiver is their first parameter, they throw the engine's
// TypeError when called with `new`, and a wrong receiver throws the error that names the type.
//
// A builder lives for one template build, inside a handle scope. Build() hands the template out
// and leaves the builder empty; using an empty builder is a fatal check.
//
// Threading: on the isolate's thread.
#ifndef SRC_BINDINGS_OBJECT_TEMPLATE_BUILDER_H_
#define SRC_BINDINGS_OBJECT_TEMPLATE_BUILDER_H_

#include <v8.h>

#include <string_view>
#include <utility>

#include "engine/base/logging.h"
#include "src/bindings/script_method.h"

namespace brindlex {

class ScriptObjectTemplateBuilder {
 public:
  // A builder on a new object template.
  explicit ScriptObjectTemplateBuilder(v8::Isolate* isolate, const char* type_name = nullptr);
  // A builder on `object_template`. `type_name` (may be null) names the class in the errors of the
  // methods added through SetMethod() and SetProperty(); it must outlive the isolate (a literal).
  ScriptObjectTemplateBuilder(v8::Isolate* isolate,
                              v8::Local<v8::ObjectTemplate> object_template,
                              const char* type_name = nullptr);
  ScriptObjectTemplateBuilder(const ScriptObjectTemplateBuilder&) = delete;
  ScriptObjectTemplateBuilder& operator=(const ScriptObjectTemplateBuilder&) = delete;
  ScriptObjectTemplateBuilder(ScriptObjectTemplateBuilder&&) noexcept;
  ScriptObjectTemplateBuilder& operator=(ScriptObjectTemplateBuilder&&) noexcept;
  ~ScriptObjectTemplateBuilder();

  // Sets `value` (a function template, or any value a template may hold) under `name`.
  ScriptObjectTemplateBuilder& SetValue(std::string_view name, v8::Local<v8::Data> value);
  // Adds an accessor property; `setter` may be empty, which makes the property read-only.
  ScriptObjectTemplateBuilder& SetAccessor(std::string_view name,
                                           v8::Local<v8::FunctionTemplate> getter,
                                           v8::Local<v8::FunctionTemplate> setter = {});

  // A template method under `name` that runs `function` (a method pointer, a function whose first
  // parameter is the receiver, or a base::RepeatingCallback).
  template <typename Functor>
  ScriptObjectTemplateBuilder& SetMethod(std::string_view name, Functor&& function) {
    return SetValue(name, CreateTemplateMethod(isolate_, std::forward<Functor>(function),
                                               TemplateMethodOptions(type_name_)));
  }
  // A read-only accessor under `name` whose getter runs `getter`.
  template <typename Functor>
  ScriptObjectTemplateBuilder& SetProperty(std::string_view name, Functor&& getter) {
    return SetAccessor(name, CreateTemplateMethod(isolate_, std::forward<Functor>(getter),
                                                  TemplateMethodOptions(type_name_)));
  }
  // An accessor under `name` with both a getter and a setter.
  template <typename Getter, typename Setter>
  ScriptObjectTemplateBuilder& SetProperty(std::string_view name,
                                           Getter&& getter,
                                           Setter&& setter) {
    return SetAccessor(name,
                       CreateTemplateMethod(isolate_, std::forward<Getter>(getter),
                                            TemplateMethodOptions(type_name_)),
                       CreateTemplateMethod(isolate_, std::forward<Setter>(setter),
                                            TemplateMethodOptions(type_name_)));
  }

  // Hands out the template; the builder is empty afterwards.
  v8::Local<v8::ObjectTemplate> Build();

  v8::Isolate* isolate() const { return isolate_; }

 private:
  v8::Local<v8::String> MakeName(std::string_view name) const;

  v8::Isolate* isolate_;
  v8::Local<v8::ObjectTemplate> template_;
  const char* type_name_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_OBJECT_TEMPLATE_BUILDER_H_
