// The module that applications require, `brindlex`: its members are the exports of the
// runtime's built-in modules of the process (ApplicationModuleNames() in builtin_modules.h),
// handed on as they are; src/lib/common/application_module.js installs it in Node's module loader
// (docs/api/brindlex-module.md).
//
// Threading: the environment's thread, while the environment starts (before its main script).
#ifndef SRC_STARTUP_APPLICATION_MODULE_LOADER_H_
#define SRC_STARTUP_APPLICATION_MODULE_LOADER_H_

#include <v8.h>

#include <span>
#include <string>
#include <string_view>

namespace brindlex {

inline constexpr std::string_view kApplicationModuleScriptId = "brindlex/common/application_module";

// Makes `require('brindlex')` answer the module in the environment of `process` and `require`
// (Node's internal require). A failure is logged, and the environment starts without the module.
void InstallApplicationModule(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              v8::Local<v8::Function> require);
// The same with the members of `module_names` only (a process whose environment is not Node's,
// such as a page's, links no other modules).
void InstallApplicationModule(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              v8::Local<v8::Function> require,
                              std::span<const std::string> module_names);

}  // namespace brindlex

#endif  // SRC_STARTUP_APPLICATION_MODULE_LOADER_H_
