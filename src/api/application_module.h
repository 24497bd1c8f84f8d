// The application module (kApplicationModuleName): hands the main script the application object
// under kApplicationExportsKey, and the class template behind it.
//
//   const { app } = process._linkedBinding('brindlex_application');
//
// The template inherits the event-emitter template and carries the methods in a fixed order;
// each is bound either to the lifecycle controller (captured when the template is built: such a
// method acts on the controller whatever it is called on) or to the application object (called on
// anything else it throws the wrong-receiver TypeError naming kApplicationTypeName).
// docs/api/app.md lists them.
//
// Threading: UI thread, with a context entered.
#ifndef SRC_API_APPLICATION_MODULE_H_
#define SRC_API_APPLICATION_MODULE_H_

#include <node.h>
#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kApplicationExportsKey = "app";
static_assert(kApplicationExportsKey.size() == 3);

// The class template of the application object in `isolate`, made and cached on the first call.
// Needs the event-emitter prototype and the lifecycle controller.
v8::Local<v8::FunctionTemplate> ApplicationClassTemplate(v8::Isolate* isolate);

// The module's initialiser.
void InitializeApplicationModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);

// Gives the built-in module table the initialiser; before the built-in modules are registered.
void RegisterApplicationModule();

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_MODULE_H_
