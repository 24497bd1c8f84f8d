/*
 * Fills the exports of the protocol module and carries out the registration of privileged schemes.
 * Initialisation puts the class and the native functions in place, then runs a built-in script
 * over them to finish the module. A registration call goes through argument, readiness and shape
 * checks, converts each array entry into a record, and hands the scheme store a list only when all
 * of it could be read, together with the process's command line.
 */
#include "src/api/protocol_module.h"

#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/protocol_object.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/scheme_list_store.h"
#include "src/browser/session_context.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {

namespace {

bool IsApplicationReady() {
  // With no lifecycle controller the application counts as not ready, so registration is still
  // allowed that early.
  LifecycleController* lifecycle = LifecycleControllerGet();
  return lifecycle && lifecycle->is_ready();
}

// The truth value of `privileges[key]`; false when the read fails.
bool Privilege(v8::Isolate* isolate, v8::Local<v8::Object> privileges, std::string_view key) {
  v8::Local<v8::Value> value;
  // The empty handle is tested first because Get() must not be called on it.
  if (privileges.IsEmpty() ||
      !privileges->Get(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, key))
           .ToLocal(&value)) {
    return false;
  }
  // Truthiness decides, not type: 1 and the non-empty string "false" both grant the privilege,
  // while 0 and undefined do not.
  return value->BooleanValue(isolate);
}

// One entry of the array; false when it is no object with a string scheme (or a read threw).
bool ReadPrivilegedScheme(v8::Isolate* isolate,
                          v8::Local<v8::Value> element,
                          PrivilegedScheme* out) {
  if (element.IsEmpty() || !element->IsObject())
    return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> entry = element.As<v8::Object>();
  v8::Local<v8::Value> scheme;
  // A missing scheme reads as undefined and fails IsString(), so an entry such as {privileges: {}}
  // is refused.
  if (!entry->Get(context, v8_helpers::StringToV8(isolate, kPrivilegedSchemeKey))
           .ToLocal(&scheme) ||
      !scheme->IsString() || !v8_helpers::ConvertFromV8(isolate, scheme, &out->scheme)) {
    return false;
  }
  v8::Local<v8::Value> value;
  if (!entry->Get(context, v8_helpers::StringToV8(isolate, kPrivilegesKey)).ToLocal(&value))
    return false;
  // Stays empty when privileges is missing or not an object; the entry is still accepted, with
  // every flag false.
  v8::Local<v8::Object> privileges;
  if (value->IsObject())
    privileges = value.As<v8::Object>();
  SchemePrivileges& flags = out->privileges;
  flags.standard = Privilege(isolate, privileges, kStandardPrivilegeKey);
  flags.secure = Privilege(isolate, privileges, kSecurePrivilegeKey);
  flags.bypass_csp = Privilege(isolate, privileges, kBypassCspPrivilegeKey);
  flags.service_workers = Privilege(isolate, privileges, kServiceWorkersPrivilegeKey);
  flags.fetch = Privilege(isolate, privileges, kFetchPrivilegeKey);
  flags.cors = Privilege(isolate, privileges, kCorsPrivilegeKey);
  flags.stream = Privilege(isolate, privileges, kStreamPrivilegeKey);
  flags.code_cache = Privilege(isolate, privileges, kCodeCachePrivilegeKey);
  return true;
}

// Nothing is registered until the whole list has been read: if the second of two entries is
// malformed, the first is not registered either.
void RegisterSchemesAsPrivileged(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  ScriptErrorThrower thrower(isolate);
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value))
    return args->ThrowError();
  // Readiness is tested before shape, so a late call gets the after-ready error whatever value it
  // passed.
  if (IsApplicationReady())
    return thrower.ThrowError(kPrivilegedSchemesAfterReadyError);
  if (!value->IsArray())
    return thrower.ThrowError(kPrivilegedSchemesShapeError);
  v8::Local<v8::Array> list = value.As<v8::Array>();
  std::vector<PrivilegedScheme> schemes;
  // Length() is read again on each pass, so a getter that grows or shortens the array during the
  // loop is taken into account.
  for (uint32_t i = 0; i < list->Length(); ++i) {
    bool read = false;
    {
      // A getter that throws counts as an entry that cannot be read; its exception goes no
      // further than this.
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Value> element;
      PrivilegedScheme scheme;
      read = list->Get(isolate->GetCurrentContext(), i).ToLocal(&element) &&
             ReadPrivilegedScheme(isolate, element, &scheme);
      if (read)
        schemes.push_back(std::move(scheme));
    }
    // Thrown only once the TryCatch above has gone out of scope; inside it the error would be
    // caught there and script would see no exception.
    if (!read)
      return thrower.ThrowError(kPrivilegedSchemesShapeError);
  }
  if (PrivilegedSchemesRegister(schemes, base::CommandLine::ForCurrentProcess()) ==
      PrivilegedSchemesResult::kCodeCacheWithoutStandard) {
    thrower.ThrowError(kCodeCacheWithoutStandardError);
  }
}

std::vector<std::string> GetStandardSchemes() {
  return SchemeListStoreGet().standard;
}

// ForSession() hands back the session's existing protocol object if there is one, so repeated
// calls for one session give the wrapper of the same object.
v8::Local<v8::Value> DefaultProtocol(v8::Isolate* isolate) {
  SessionContext* session = SessionContext::ForPartition("", /*in_memory=*/false, {});
  return ProtocolObject::ForSession(session)->GetOrCreateWrapper(isolate);
}

}  // namespace

void InitializeProtocolModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> protocol_class;
  // On failure the exports are left untouched and the script below does not run.
  if (!ProtocolObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&protocol_class))
    return;
  exports->Set(context, v8_helpers::StringToV8(isolate, kProtocolTypeName), protocol_class).Check();
  v8_helpers::Dictionary dictionary(isolate, exports);
  SetScriptMethod(dictionary, kRegisterSchemesAsPrivilegedFunction, &RegisterSchemesAsPrivileged);
  SetScriptMethod(dictionary, kGetStandardSchemesFunction, &GetStandardSchemes);
  // A scratch object that is not put on the exports: it serves to turn DefaultProtocol into a
  // script function, which is read back below.
  v8::Local<v8::Object> helpers = v8::Object::New(isolate);
  SetScriptMethod(isolate, helpers, "defaultProtocol", &DefaultProtocol);
  v8::Local<v8::Value> default_protocol;
  if (!helpers->Get(context, v8_helpers::StringToV8(isolate, "defaultProtocol"))
           .ToLocal(&default_protocol)) {
    return;
  }
  // Names and values pair up by position, so both lists must keep the same order and length. This
  // comes last because the script receives exports with the class and the native functions already
  // in place.
  CompileAndCallBuiltin(
      context, kProtocolScriptId,
      {v8_helpers::StringToV8(isolate, "Protocol"), v8_helpers::StringToV8(isolate, "exports"),
       v8_helpers::StringToV8(isolate, "defaultProtocol")},
      {protocol_class, exports, default_protocol}, node::GetCurrentEnvironment(context));
}

void RegisterProtocolModule() {
  ProvideBuiltinModule(kProtocolModuleName, &InitializeProtocolModule);
}

}  // namespace brindlex
