/*
 * Turns script functions into the native callbacks that a PermissionArbiter runs for permission
 * requests, checks, device checks, protected USB classes and pairing prompts. Each factory at the
 * end binds the isolate and a held function to a runner, which enters the function's own context,
 * converts the arguments and calls it through CallHandler(). Checks, device checks and USB classes
 * are answered by the return value at once; requests and pairing are answered through a callback
 * that the script may call later. Failure leads to the strict side throughout: a handler that is
 * gone or throws gives a denial, a refusal or classes that stay protected.
 */
#include "src/api/session_permission_handlers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/contents_converter.h"
#include "src/api/frame_object.h"
#include "src/bindings/permission_converter.h"
#include "src/bindings/script_function.h"
#include "src/bindings/shared_script_function.h"
#include "src/bindings/value_converter.h"

namespace brindlex {
namespace {

using content::PermissionStatus;
using content::PermissionType;

// Runs `handler` with `argv`; false when it threw (the exception is logged, not rethrown: no
// script waits for it).
bool CallHandler(v8::Isolate* isolate,
                 v8::Local<v8::Function> handler,
                 std::vector<v8::Local<v8::Value>> argv,
                 v8::Local<v8::Value>* result) {
  // Must stand before the call, so that the exception ends here and does not stay pending in the
  // native code that asked.
  v8::TryCatch try_catch(isolate);
  // The callers have to enter the handler's context first, since this takes whichever context is
  // current.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // `result` is set only when the call succeeds, so callers read it only after true. Its handle
  // lives in the caller's handle scope, as none is opened here, and so outlasts this function.
  if (!handler->Call(context, v8::Undefined(isolate), static_cast<int>(argv.size()), argv.data())
           .ToLocal(result)) {
    std::string message = "(no message)";
    if (try_catch.HasCaught()) {
      v8::String::Utf8Value text(isolate, try_catch.Exception());
      // The text is null when the exception cannot be made a string, as with an object whose
      // toString() throws. A std::string must not be assigned a null pointer, so the placeholder
      // stays.
      if (*text)
        message = *text;
    }
    LOG(ERROR) << "a permission handler threw, and the permission is denied: " << message;
    return false;
  }
  return true;
}

// Denies its kind when the application lets the callback go unanswered (collected): the page's
// request never waits for a call that cannot come. An answer given before stands (the arbiter
// counts one answer per kind).
class DenyWhenDropped {
 public:
  explicit DenyWhenDropped(PermissionArbiter::ResponseCallback response)
      : response_(std::move(response)) {}
  // A copy would send a denial of its own when it died, even with the script's callback still
  // waiting. The object is shared through a shared_ptr instead, and denies when the last reference
  // goes.
  DenyWhenDropped(const DenyWhenDropped&) = delete;
  DenyWhenDropped& operator=(const DenyWhenDropped&) = delete;
  // Runs after a proper answer too: a grant is followed by this denial once the callback is
  // collected, and it is the arbiter's count that makes the later one void.
  ~DenyWhenDropped() { response_.Run(PermissionStatus::kDenied); }

 private:
  // A callback that can run repeatedly: RunRequestHandler() gives one copy to this object, binds
  // another to OnVerdict() and keeps its own for a throwing handler.
  PermissionArbiter::ResponseCallback response_;
};

// What the script's callback does when called. The unnamed parameter is not read; being bound to
// the callback, it keeps the DenyWhenDropped alive exactly as long as the callback itself.
void OnVerdict(PermissionArbiter::ResponseCallback response,
               const std::shared_ptr<DenyWhenDropped>&,
               v8_helpers::Arguments* args) {
  v8::Local<v8::Value> verdict = args->PeekNext();
  PermissionStatus status = PermissionStatus::kDenied;
  if (!ScriptToPermissionStatus(args->isolate(), verdict, &status)) {
    // The page is answered all the same: a request is never left waiting on a bad call.
    response.Run(PermissionStatus::kDenied);
    // Thrown after the answer, to the script that called. If that call was made inside the handler
    // and nothing catches it, the handler throws as well and RunRequestHandler() denies a second
    // time, which does not count.
    args->ThrowTypeError(kPermissionVerdictError);
    return;
  }
  response.Run(status);
}

// Starts a request and returns without its outcome: the handler's return value is ignored, and the
// verdict comes through the callback, during the call or long after it.
void RunRequestHandler(v8::Isolate* isolate,
                       const SharedScriptFunction& held,
                       content::PageContents* contents,
                       PermissionType kind,
                       PermissionArbiter::ResponseCallback response,
                       const base::Value& details) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = held.Get(isolate);
  if (handler.IsEmpty()) {
    response.Run(PermissionStatus::kDenied);
    return;
  }
  // Needed before the callback and the arguments are made, because native code may arrive with no
  // context entered, and CallHandler() uses the current one.
  v8::Context::Scope context_scope(handler->GetCreationContextChecked());
  // The bound callback holds the only reference to the DenyWhenDropped. A handler that returns
  // without calling or keeping the callback therefore gets its denial when the function is
  // collected.
  v8::Local<v8::Function> callback = CreateScriptFunctionFromCallback(
      isolate,
      base::BindRepeating(&OnVerdict, response, std::make_shared<DenyWhenDropped>(response)),
      /*one_time=*/false);
  v8::Local<v8::Value> result;
  if (!CallHandler(isolate, handler,
                   {PageContentsToScript(isolate, contents), PermissionKindToScript(isolate, kind),
                    callback, NativeValueToScript(isolate, details)},
                   &result)) {
    // Denies now and does not wait for the collector. If the handler had already granted before it
    // threw, the grant came first and stands.
    response.Run(PermissionStatus::kDenied);
  }
}

bool RunCheckHandler(v8::Isolate* isolate,
                     const SharedScriptFunction& held,
                     content::PageContents* contents,
                     PermissionType kind,
                     const url::Url& requesting_url,
                     const base::Value& details) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = held.Get(isolate);
  if (handler.IsEmpty())
    return false;
  v8::Context::Scope context_scope(handler->GetCreationContextChecked());
  v8::Local<v8::Value> result;
  if (!CallHandler(isolate, handler,
                   {PageContentsToScript(isolate, contents), PermissionKindToScript(isolate, kind),
                    v8_helpers::StringToV8(isolate, requesting_url.GetOrigin().Serialize()),
                    NativeValueToScript(isolate, details)},
                   &result)) {
    return false;
  }
  // Only the boolean true allows. Values that are merely truthy, such as 1 or "yes", deny, and so
  // does the promise an async handler returns.
  return result->IsTrue();
}

// Like RunCheckHandler(), but the script gets a single object with the kind, the origin and the
// device in it, and no page contents.
bool RunDeviceCheckHandler(v8::Isolate* isolate,
                           const SharedScriptFunction& held,
                           PermissionType kind,
                           const url::Origin& origin,
                           const base::Value::Dict& device) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = held.Get(isolate);
  if (handler.IsEmpty())
    return false;
  v8::Local<v8::Context> context = handler->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  // V8 wants the outcome of Set() looked at, hence IsNothing() and the cast; a write that failed
  // is not acted on.
  const auto set = [&](std::string_view key, v8::Local<v8::Value> value) {
    static_cast<void>(
        details->Set(context, v8_helpers::StringToSymbol(isolate, key), value).IsNothing());
  };
  set(kDevicePermissionKindKey, PermissionKindToScript(isolate, kind));
  set(kDevicePermissionOriginKey, v8_helpers::StringToV8(isolate, origin.Serialize()));
  set(kDevicePermissionDeviceKey, NativeValueToScript(isolate, base::Value(device.Clone())));
  v8::Local<v8::Value> result;
  // The order matters: `result` is empty if the call failed, and && keeps it from being read then.
  return CallHandler(isolate, handler, {details}, &result) && result->IsTrue();
}

// Names that are no known class are skipped without an error, while order and repeats are kept:
// three names with one unknown give two codes.
std::vector<uint8_t> ClassCodes(const std::vector<std::string>& names) {
  std::vector<uint8_t> codes;
  for (const std::string& name : names) {
    uint8_t code = 0;
    if (ProtectedUsbClassFromScript(name, &code))
      codes.push_back(code);
  }
  return codes;
}

// Returns the codes of the classes that stay protected: those the handler lists, or the full given
// set when it gives no usable list.
std::vector<uint8_t> RunUsbClassHandler(v8::Isolate* isolate,
                                        const SharedScriptFunction& held,
                                        const std::vector<std::string>& class_names) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = held.Get(isolate);
  // Whatever goes wrong, the classes stay protected.
  if (handler.IsEmpty())
    return ClassCodes(class_names);
  v8::Local<v8::Context> context = handler->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  static_cast<void>(details
                        ->Set(context, v8_helpers::StringToSymbol(isolate, kProtectedUsbClassesKey),
                              v8_helpers::ConvertToV8(isolate, class_names))
                        .IsNothing());
  v8::Local<v8::Value> result;
  std::vector<std::string> kept;
  // Each test relies on the one before it, as `result` is unset after a throw. An empty array is a
  // real answer and leaves no class protected, whereas undefined or another non-array keeps them
  // all.
  if (!CallHandler(isolate, handler, {details}, &result) || !result->IsArray() ||
      !v8_helpers::ConvertFromV8(isolate, result, &kept)) {
    return ClassCodes(class_names);
  }
  return ClassCodes(kept);
}

// The pairing prompt's answer, given once: by the script's callback, or refused when the handler
// threw.
class PairingAnswer {
 public:
  explicit PairingAnswer(PermissionArbiter::PairingResponse response)
      : response_(std::move(response)) {}
  PairingAnswer(const PairingAnswer&) = delete;
  PairingAnswer& operator=(const PairingAnswer&) = delete;
  // A callback let go unanswered (collected) refuses: the prompt never waits for it.
  ~PairingAnswer() { Refuse(); }
  // Running the moved callback leaves response_ empty, so the first answer wins and a later Run(),
  // Refuse() or the destructor does nothing. A script that confirms and then throws has still
  // confirmed.
  void Run(base::Value::Dict answer) {
    if (response_)
      std::move(response_).Run(std::move(answer));
  }
  void Refuse() {
    base::Value::Dict refused;
    refused.Set(kPairingConfirmedKey, false);
    Run(std::move(refused));
  }

 private:
  PermissionArbiter::PairingResponse response_;
};

// The callback handed to the pairing script. The emptiness test comes first because calling
// IsObject() on an empty handle would crash.
void OnPairingResponse(const std::shared_ptr<PairingAnswer>& answer, v8_helpers::Arguments* args) {
  v8::Local<v8::Value> value = args->PeekNext();
  base::Value::Dict response;
  if (value.IsEmpty() || !value->IsObject() ||
      !ScriptToNativeDictionary(args->isolate(), value, &response)) {
    // Uses up the one answer, so a second call with a proper object cannot confirm any more.
    answer->Refuse();
    args->ThrowTypeError(std::string(kPairingResponseError));
    return;
  }
  answer->Run(std::move(response));
}

void RunPairingHandler(v8::Isolate* isolate,
                       const SharedScriptFunction& held,
                       base::Value::Dict details,
                       content::GlobalFrameId frame,
                       PermissionArbiter::PairingResponse response) {
  // Made before anything can fail, so that every way out has an answer to refuse with. After a
  // normal return the script's callback holds the remaining reference.
  auto answer = std::make_shared<PairingAnswer>(std::move(response));
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = held.Get(isolate);
  if (handler.IsEmpty())
    return answer->Refuse();
  v8::Context::Scope context_scope(handler->GetCreationContextChecked());
  v8::Local<v8::Function> callback = CreateScriptFunctionFromCallback(
      isolate, base::BindRepeating(&OnPairingResponse, answer), /*one_time=*/false);
  v8::Local<v8::Value> script_details =
      NativeValueToScript(isolate, base::Value(std::move(details)));
  if (script_details->IsObject()) {
    // Added after the conversion because base::Value holds plain data and cannot carry a script
    // object. The check before it is needed, as the cast to v8::Object is valid only for an
    // object.
    DefineLazyFrameProperty(isolate, script_details.As<v8::Object>(), kFrameKey, frame,
                            /*enumerable=*/true);
  }
  v8::Local<v8::Value> result;
  if (!CallHandler(isolate, handler, {script_details, callback}, &result)) {
    // Refuses at once, without waiting for the callback to be collected; it changes nothing if the
    // script answered before it threw.
    answer->Refuse();
  }
}

}  // namespace

// The arbiter supplies the remaining arguments on each run. The isolate is bound as a bare
// pointer, so it must outlive the handler that is returned; the same holds for the other four
// factories.
PermissionArbiter::RequestHandler RequestHandlerFromScript(v8::Isolate* isolate,
                                                           v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunRequestHandler, isolate, SharedScriptFunction(isolate, handler));
}

PermissionArbiter::CheckHandler CheckHandlerFromScript(v8::Isolate* isolate,
                                                       v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunCheckHandler, isolate, SharedScriptFunction(isolate, handler));
}

PermissionArbiter::DeviceCheckHandler DeviceCheckHandlerFromScript(
    v8::Isolate* isolate,
    v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunDeviceCheckHandler, isolate,
                             SharedScriptFunction(isolate, handler));
}

PermissionArbiter::UsbClassHandler UsbClassHandlerFromScript(v8::Isolate* isolate,
                                                             v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunUsbClassHandler, isolate, SharedScriptFunction(isolate, handler));
}

// The handler can run for many prompts, although each prompt's response is used once: it arrives
// as an argument of the run and is not bound here.
PermissionArbiter::PairingHandler PairingHandlerFromScript(v8::Isolate* isolate,
                                                           v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunPairingHandler, isolate, SharedScriptFunction(isolate, handler));
}

}  // namespace brindlex
