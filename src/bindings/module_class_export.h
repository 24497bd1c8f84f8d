// Putting a script-visible class on a built-in module's exports.
//
// Most built-in modules export one class: they make its constructor from the class's function
// template in the module's context and put it under the class's name. The template is the
// runtime's own, so failing to make the constructor is a fault of the build, never of the script,
// and is a fatal check. The export is a data property (never Set), so that a setter a script put on
// Object.prototype for that key cannot run or veto it.
//
// Threading: on the isolate's thread, inside a handle scope, while the module initialises.
#ifndef SRC_BINDINGS_MODULE_CLASS_EXPORT_H_
#define SRC_BINDINGS_MODULE_CLASS_EXPORT_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// Makes the constructor of `class_template` in `context` and answers it, for callers that add
// statics or a prototype chain before exporting it.
v8::Local<v8::Function> MakeModuleClass(v8::Local<v8::Context> context,
                                        v8::Local<v8::FunctionTemplate> class_template,
                                        std::string_view class_name);

// Puts `constructor` on `exports` under `class_name`.
void ExportModuleClass(v8::Local<v8::Context> context,
                       v8::Local<v8::Object> exports,
                       std::string_view class_name,
                       v8::Local<v8::Function> constructor);

// Both of the above, for modules whose whole export is the class; answers the constructor.
v8::Local<v8::Function> ExportModuleClass(v8::Local<v8::Context> context,
                                          v8::Local<v8::Object> exports,
                                          std::string_view class_name,
                                          v8::Local<v8::FunctionTemplate> class_template);

}  // namespace brindlex

#endif  // SRC_BINDINGS_MODULE_CLASS_EXPORT_H_
