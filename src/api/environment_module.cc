/*
 * Binds four thin functions to names on the module's exports object. No state is kept between
 * calls: each makes its own Environment object, reads or changes the process's environment through
 * it and drops it. The empty-name test comes first in each, so such a call ends before the
 * environment is touched.
 */
#include "src/api/environment_module.h"

#include <memory>
#include <string>

#include "engine/base/environment.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

v8::Local<v8::Value> GetVar(v8::Isolate* isolate, const std::string& name) {
  std::string value;
  // Null follows from the lookup's result, not from the text, so a variable found with an empty
  // value comes back as an empty string.
  if (name.empty() || !base::Environment::Create()->GetVar(name, &value))
    return v8::Null(isolate);
  return v8_helpers::StringToV8(isolate, value);
}

bool HasVar(const std::string& name) {
  return !name.empty() && base::Environment::Create()->HasVar(name);
}

bool SetVar(const std::string& name, const std::string& value) {
  return !name.empty() && base::Environment::Create()->SetVar(name, value);
}

bool UnsetVar(const std::string& name) {
  return !name.empty() && base::Environment::Create()->UnSetVar(name);
}

}  // namespace

void InitializeEnvironmentModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  SetScriptMethod(target, kGetVarFunction, &GetVar);
  SetScriptMethod(target, kHasVarFunction, &HasVar);
  SetScriptMethod(target, kSetVarFunction, &SetVar);
  SetScriptMethod(target, kUnsetVarFunction, &UnsetVar);
}

void RegisterEnvironmentModule() {
  ProvideBuiltinModule(kEnvironmentModuleName, &InitializeEnvironmentModule);
}

}  // namespace brindlex
