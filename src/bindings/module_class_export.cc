/*
 * Makes a class's constructor from its function template and defines it as a property on a
 * module's exports. The overload that takes a template chains the two steps and hands back the
 * constructor; the one that takes a ready constructor does the second step alone.
 */
#include "src/bindings/module_class_export.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"

namespace brindlex {

v8::Local<v8::Function> MakeModuleClass(v8::Local<v8::Context> context,
                                        v8::Local<v8::FunctionTemplate> class_template,
                                        std::string_view class_name) {
  v8::Local<v8::Function> constructor;
  // GetFunction() gives one function per context, so a later call for the same template in this
  // context yields the same constructor, with whatever was added to it.
  CHECK(class_template->GetFunction(context).ToLocal(&constructor))
      << "cannot make the class " << class_name;
  return constructor;
}

void ExportModuleClass(v8::Local<v8::Context> context,
                       v8::Local<v8::Object> exports,
                       std::string_view class_name,
                       v8::Local<v8::Function> constructor) {
  v8::Isolate* isolate = context->GetIsolate();
  exports->CreateDataProperty(context, v8_helpers::StringToV8(isolate, class_name), constructor)
      .Check();
}

v8::Local<v8::Function> ExportModuleClass(v8::Local<v8::Context> context,
                                          v8::Local<v8::Object> exports,
                                          std::string_view class_name,
                                          v8::Local<v8::FunctionTemplate> class_template) {
  v8::Local<v8::Function> constructor = MakeModuleClass(context, class_template, class_name);
  ExportModuleClass(context, exports, class_name, constructor);
  return constructor;
}

}  // namespace brindlex
