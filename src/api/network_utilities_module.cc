#include "src/api/network_utilities_module.h"

#include "engine/net/http_headers.h"
#include "engine/url/url.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/script_url_request.h"
#include "src/api/session_network.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {

namespace {

constexpr std::string_view kFileScheme = "file";
constexpr std::string_view kLocalHost = "localhost";

// The engine has no watcher of the system's connections here: nothing says the system is
// offline.
bool IsOnline() {
  return true;
}

bool IsValidHeaderName(const std::string& name) {
  return net::IsValidHeaderName(name);
}

bool IsValidHeaderValue(const std::string& value) {
  return net::IsValidHeaderValue(value);
}

// The system's resolver, as a session's resolveHost() has it: no session is involved. Options are
// taken and, as the resolver has none to follow, change nothing.
v8::Local<v8::Value> ResolveHost(v8_helpers::Arguments* arguments, const std::string& host) {
  return SessionResolveHost(arguments, host);
}

// The script side's question whether a request's options name a URL it could request.
bool CanRequest(v8_helpers::Arguments* arguments, v8::Local<v8::Object> options) {
  return ScriptUrlRequest::CanRequest(arguments, options);
}

void FileUrlToPath(v8_helpers::Arguments* arguments) {
  std::string text;
  if (!arguments->GetNext(&text)) {
    arguments->ThrowError();
    return;
  }
  const std::optional<base::FilePath> path = FilePathFromFileUrl(text);
  if (!path) {
    ScriptErrorThrower(arguments->isolate()).ThrowError(kNotAFileUrlError);
    return;
  }
  arguments->Return(path->value());
}

// request() and its classes, on the native request (src/lib/common/net_request.js).
void InstallClientRequest(v8::Local<v8::Context> context, v8::Local<v8::Object> exports) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> start;
  v8::Local<v8::Object> process = ProcessObjectOf(context);
  if (process.IsEmpty() ||
      !exports->Get(context, v8_helpers::StringToV8(isolate, kStartUrlRequestFunction))
           .ToLocal(&start)) {
    return;
  }
  v8::Local<v8::Object> helpers = v8::Object::New(isolate);
  SetScriptMethod(isolate, helpers, "canRequest", &CanRequest);
  v8::Local<v8::Value> can_request;
  if (!helpers->Get(context, v8_helpers::StringToV8(isolate, "canRequest")).ToLocal(&can_request))
    return;
  CompileAndCallBuiltin(
      context, kClientRequestScriptId,
      {v8_helpers::StringToV8(isolate, "exports"),
       v8_helpers::StringToV8(isolate, "startURLRequest"),
       v8_helpers::StringToV8(isolate, "canRequest"), v8_helpers::StringToV8(isolate, "process")},
      {exports, start, can_request, process}, node::GetCurrentEnvironment(context));
}

}  // namespace

std::optional<base::FilePath> FilePathFromFileUrl(std::string_view url_text) {
  const url::Url url(url_text);
  if (!url.is_valid() || url.scheme() != kFileScheme)
    return std::nullopt;
  if (!url.host().empty() && url.host() != kLocalHost)
    return std::nullopt;
  const std::string path = url.path();
  // An encoded separator or NUL would name another file than the URL's text shows.
  for (std::string_view refused : {"%2f", "%2F", "%00"}) {
    if (path.find(refused) != std::string::npos)
      return std::nullopt;
  }
  const std::string decoded = url::PercentDecode(path);
  if (decoded.empty() || decoded.front() != '/')
    return std::nullopt;
  return base::FilePath(decoded);
}

void InitializeNetworkUtilitiesModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  SetScriptMethod(target, kIsOnlineFunction, &IsOnline);
  SetScriptMethod(target, kIsValidHeaderNameFunction, &IsValidHeaderName);
  SetScriptMethod(target, kIsValidHeaderValueFunction, &IsValidHeaderValue);
  SetScriptMethod(target, kStartUrlRequestFunction, &ScriptUrlRequest::Create);
  SetScriptMethod(target, kFileUrlToPathFunction, &FileUrlToPath);
  SetScriptMethod(target, kResolveHostFunction, &ResolveHost);
  InstallClientRequest(context, exports);
}

void RegisterNetworkUtilitiesModule() {
  ProvideBuiltinModule(kNetworkUtilitiesModuleName, &InitializeNetworkUtilitiesModule);
}

}  // namespace brindlex
