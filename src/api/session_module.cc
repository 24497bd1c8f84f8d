#include "src/api/session_module.h"

#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/values.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/script_session_impl.h"
#include "src/api/session_names.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/script_method.h"
#include "src/bindings/value_converter.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/session_context.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {
namespace {

// Sessions need the browser process running; false, with the TypeError thrown, before that.
bool ApplicationIsReady(v8_helpers::Arguments* arguments) {
  LifecycleController* controller = LifecycleControllerGet();
  if (controller && controller->is_ready())
    return true;
  arguments->ThrowTypeError(std::string(kSessionNotReadyError));
  return false;
}

// The optional options after the name or path; a value that is no object counts as none.
base::Value::Dict OptionsArgument(v8_helpers::Arguments* arguments) {
  base::Value::Dict options;
  v8::Local<v8::Value> value = arguments->PeekNext();
  if (!value.IsEmpty())
    ScriptToNativeDictionary(arguments->isolate(), value, &options);
  return options;
}

// A name that could reach another folder is refused outright, whatever the folder naming would
// make of it: nothing that names a session should read as a path.
bool IsAcceptablePartitionName(std::string_view name) {
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

v8::Local<v8::Value> SessionValue(v8::Isolate* isolate, SessionContext* context) {
  return v8_helpers::ConvertToV8(isolate, ScriptSessionImpl::ForContext(context));
}

// ScriptSessionForPartition: `persist:` names are kept on disk, other names in memory, the empty
// name is the default session.
v8::Local<v8::Value> FromPartition(v8_helpers::Arguments* arguments, const std::string& partition) {
  v8::Isolate* isolate = arguments->isolate();
  if (!ApplicationIsReady(arguments))
    return v8::Null(isolate);
  if (!IsAcceptablePartitionName(partition)) {
    arguments->ThrowTypeError(std::string(kPartitionNameError));
    return v8::Null(isolate);
  }
  return SessionValue(isolate,
                      SessionContext::ForPartitionName(partition, OptionsArgument(arguments)));
}

// ScriptSessionForPath: an absolute folder of the session's own.
v8::Local<v8::Value> FromPath(v8_helpers::Arguments* arguments, const base::FilePath& path) {
  v8::Isolate* isolate = arguments->isolate();
  if (!ApplicationIsReady(arguments))
    return v8::Null(isolate);
  if (path.empty() || !path.IsAbsolute()) {
    LOG(ERROR) << (path.empty() ? kEmptySessionPathError : kRelativeSessionPathError);
    return v8::Null(isolate);
  }
  return SessionValue(isolate, SessionContext::ForPath(path, OptionsArgument(arguments)));
}

void GetDefaultSession(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      SessionValue(info.GetIsolate(), SessionContext::ForPartition("", /*in_memory=*/false, {})));
}

}  // namespace

void InitializeSessionModule(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context,
                             void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8_helpers::Dictionary dictionary(isolate, exports);
  dictionary.Set(kSessionTypeName, ScriptSessionImpl::GetConstructor(isolate));
  SetScriptMethod(dictionary, kFromPartitionFunction, &FromPartition);
  SetScriptMethod(dictionary, kFromPathFunction, &FromPath);
  // Made on first read: the default session is not made before a script asks for it.
  exports
      ->SetAccessor(context, v8_helpers::StringToSymbol(isolate, kDefaultSessionExport),
                    &GetDefaultSession, nullptr, v8::Local<v8::Value>(), v8::DEFAULT, v8::ReadOnly)
      .Check();
}

void RegisterSessionModule() {
  ProvideBuiltinModule(kSessionModuleName, &InitializeSessionModule);
}

}  // namespace brindlex
