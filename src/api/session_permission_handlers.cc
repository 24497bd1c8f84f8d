#include "src/api/session_permission_handlers.h"

#include <array>
#include <utility>

#include "engine/base/logging.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/bindings/script_function.h"
#include "src/bindings/shared_script_function.h"
#include "src/bindings/value_converter.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

using content::PermissionStatus;
using content::PermissionType;

struct PermissionName {
  PermissionType kind;
  std::string_view name;
};

constexpr std::array<PermissionName, 31> kPermissionNames = {{
    {PermissionType::kMidiSysEx, "midiSysex"},
    {PermissionType::kNotifications, "notifications"},
    {PermissionType::kGeolocation, "geolocation"},
    {PermissionType::kProtectedMediaIdentifier, "mediaKeySystem"},
    {PermissionType::kMidi, "midi"},
    {PermissionType::kDurableStorage, "persistent-storage"},
    {PermissionType::kAudioCapture, "media"},
    {PermissionType::kVideoCapture, "media"},
    {PermissionType::kBackgroundSync, "background-sync"},
    {PermissionType::kSensors, "sensors"},
    {PermissionType::kClipboardReadWrite, "clipboard-read"},
    {PermissionType::kClipboardSanitizedWrite, "clipboard-sanitized-write"},
    {PermissionType::kPaymentHandler, "payment-handler"},
    {PermissionType::kBackgroundFetch, "background-fetch"},
    {PermissionType::kIdleDetection, "idle-detection"},
    {PermissionType::kPeriodicBackgroundSync, "periodic-background-sync"},
    {PermissionType::kWakeLockScreen, "screen-wake-lock"},
    {PermissionType::kWakeLockSystem, "system-wake-lock"},
    {PermissionType::kNfc, "nfc"},
    {PermissionType::kStorageAccessGrant, "storage-access"},
    {PermissionType::kWindowManagement, "window-management"},
    {PermissionType::kLocalFonts, "local-fonts"},
    {PermissionType::kDisplayCapture, "display-capture"},
    {PermissionType::kTopLevelStorageAccess, "top-level-storage-access"},
    {PermissionType::kPointerLock, "pointerLock"},
    {PermissionType::kFullscreen, "fullscreen"},
    {PermissionType::kOpenExternal, "openExternal"},
    {PermissionType::kSerial, "serial"},
    {PermissionType::kHid, "hid"},
    {PermissionType::kUsb, "usb"},
    {PermissionType::kKeyboardLock, "keyboardLock"},
}};

v8::Local<v8::Value> ContentsToScript(v8::Isolate* isolate, content::PageContents* contents) {
  if (ContentsObject* object = ContentsObjectFromPage(contents)) {
    v8::Local<v8::Object> script_object = object->GetScriptObject(isolate);
    if (!script_object.IsEmpty())
      return script_object;
  }
  return v8::Null(isolate);
}

// Runs `handler` with `argv`; false when it threw (the exception is logged, not rethrown: no
// script waits for it).
bool CallHandler(v8::Isolate* isolate,
                 v8::Local<v8::Function> handler,
                 std::vector<v8::Local<v8::Value>> argv,
                 v8::Local<v8::Value>* result) {
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!handler->Call(context, v8::Undefined(isolate), static_cast<int>(argv.size()), argv.data())
           .ToLocal(result)) {
    std::string message = "(no message)";
    if (try_catch.HasCaught()) {
      v8::String::Utf8Value text(isolate, try_catch.Exception());
      if (*text)
        message = *text;
    }
    LOG(ERROR) << "a permission handler threw, and the permission is denied: " << message;
    return false;
  }
  return true;
}

void OnVerdict(PermissionArbiter::ResponseCallback response, v8_helpers::Arguments* args) {
  v8::Local<v8::Value> verdict = args->PeekNext();
  if (verdict.IsEmpty() || !verdict->IsBoolean()) {
    // The page is answered all the same: a request is never left waiting on a bad call.
    response.Run(PermissionStatus::kDenied);
    args->ThrowTypeError(kPermissionVerdictError);
    return;
  }
  response.Run(verdict->IsTrue() ? PermissionStatus::kGranted : PermissionStatus::kDenied);
}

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
  v8::Context::Scope context_scope(handler->GetCreationContextChecked());
  v8::Local<v8::Function> callback = CreateScriptFunctionFromCallback(
      isolate, base::BindRepeating(&OnVerdict, response), /*one_time=*/false);
  v8::Local<v8::Value> result;
  if (!CallHandler(isolate, handler,
                   {ContentsToScript(isolate, contents),
                    v8_helpers::StringToV8(isolate, PermissionKindToScript(kind)), callback,
                    NativeValueToScript(isolate, details)},
                   &result)) {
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
                   {ContentsToScript(isolate, contents),
                    v8_helpers::StringToV8(isolate, PermissionKindToScript(kind)),
                    v8_helpers::StringToV8(isolate, requesting_url.GetOrigin().Serialize()),
                    NativeValueToScript(isolate, details)},
                   &result)) {
    return false;
  }
  return result->IsTrue();
}

}  // namespace

std::string_view PermissionKindToScript(PermissionType kind) {
  for (const PermissionName& entry : kPermissionNames) {
    if (entry.kind == kind)
      return entry.name;
  }
  return kUnknownPermissionName;
}

PermissionArbiter::RequestHandler RequestHandlerFromScript(v8::Isolate* isolate,
                                                           v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunRequestHandler, isolate, SharedScriptFunction(isolate, handler));
}

PermissionArbiter::CheckHandler CheckHandlerFromScript(v8::Isolate* isolate,
                                                       v8::Local<v8::Function> handler) {
  return base::BindRepeating(&RunCheckHandler, isolate, SharedScriptFunction(isolate, handler));
}

}  // namespace brindlex
