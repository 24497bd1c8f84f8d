// The environment-variable module of every process with a script runtime
// (kEnvironmentModuleName): the script reads, tests, sets and removes variables of its own
// process's environment. Changes reach everything in the process that reads the environment later,
// and child processes started later inherit them unless their launch gives them an environment of
// their own.
//
//   const environment = process._linkedBinding('brindlex_environment');
//   environment.setVar('LEVEL', '2');   // true
//   environment.getVar('LEVEL');        // '2'; null for a variable that is not set
//
// An empty name is never set (getVar answers null, hasVar false). A failed set or removal answers
// false. Arguments that are not strings throw the argument cursor's TypeError and change nothing.
//
// Threading: the process's main thread.
#ifndef SRC_API_ENVIRONMENT_MODULE_H_
#define SRC_API_ENVIRONMENT_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kGetVarFunction = "getVar";
inline constexpr std::string_view kHasVarFunction = "hasVar";
inline constexpr std::string_view kSetVarFunction = "setVar";
inline constexpr std::string_view kUnsetVarFunction = "unsetVar";
static_assert(kGetVarFunction.size() == 6 && kHasVarFunction.size() == 6 &&
              kSetVarFunction.size() == 6 && kUnsetVarFunction.size() == 8);

void InitializeEnvironmentModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);
// Gives the built-in module table the initialiser. Once, before the modules are registered.
void RegisterEnvironmentModule();

}  // namespace brindlex

#endif  // SRC_API_ENVIRONMENT_MODULE_H_
