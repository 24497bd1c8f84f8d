/*
 * Lets the main script set or clear the default session's handlers through functions on the
 * module's exports. A setter first checks its argument, then converts the function into a native
 * handler and hands it to the session's permission arbiter, or to the session context itself for
 * display media. A rejected argument leaves the earlier handler in place, with a TypeError
 * pending. Nothing is stored here: the session is looked up on each use, and handlers belong to
 * the object they are set on.
 */
#include "src/api/session_permissions_module.h"

#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/display_media_result.h"
#include "src/api/script_session_impl.h"
#include "src/api/session_permission_handlers.h"
#include "src/bindings/script_method.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {
namespace {

// Looks the session up on each call, so no pointer is held between calls. The display-media setter
// and GetDefaultSession use the same lookup arguments, which keeps them all on one session.
PermissionArbiter* DefaultSessionArbiter() {
  return SessionContext::ForPartition("", /*in_memory=*/false, {})->GetPermissionArbiter();
}

// The handler argument: a function, or null, undefined or nothing (no handler: scripts clear a
// handler with any of them). False, with the TypeError thrown, for anything else.
bool HandlerArgument(v8_helpers::Arguments* args, v8::Local<v8::Function>* handler) {
  // An empty handle means that no argument was passed. It has to be tested before
  // IsNullOrUndefined(), which needs a real value to look at.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || value->IsNullOrUndefined())
    return true;
  if (value->IsFunction()) {
    *handler = value.As<v8::Function>();
    // In the two cases that succeed, only this one fills *handler; a caller tells "clear" from
    // "set" by whether its handle is still empty.
    return true;
  }
  args->ThrowTypeError(kPermissionHandlerArgumentError);
  // An exception is pending from here, so callers return at once without touching the session.
  return false;
}

// The pattern the setters share: a handle left empty becomes a default-constructed handler, which
// removes the current one, and a function is wrapped by its converter.
void SetPermissionRequestHandler(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  v8::Local<v8::Function> handler;
  if (!HandlerArgument(args, &handler))
    return;
  DefaultSessionArbiter()->SetRequestHandler(handler.IsEmpty()
                                                 ? PermissionArbiter::RequestHandler()
                                                 : RequestHandlerFromScript(isolate, handler));
}

// Replaces the handler that decides synchronous checks; the one for requests is separate and stays
// as it is.
void SetPermissionCheckHandler(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  v8::Local<v8::Function> handler;
  if (!HandlerArgument(args, &handler))
    return;
  DefaultSessionArbiter()->SetCheckHandler(handler.IsEmpty()
                                               ? PermissionArbiter::CheckHandler()
                                               : CheckHandlerFromScript(isolate, handler));
}

// Clearing passes an empty DeviceCheckHandler, not a handler that refuses, so the arbiter can tell
// that none is set.
void SetDevicePermissionHandler(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  v8::Local<v8::Function> handler;
  if (!HandlerArgument(args, &handler))
    return;
  DefaultSessionArbiter()->SetDeviceCheckHandler(
      handler.IsEmpty() ? PermissionArbiter::DeviceCheckHandler()
                        : DeviceCheckHandlerFromScript(isolate, handler));
}

// Null here removes the script's say over the classes, which differs from a handler that returns
// an empty array and so protects none.
void SetUsbProtectedClassesHandler(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  v8::Local<v8::Function> handler;
  if (!HandlerArgument(args, &handler))
    return;
  DefaultSessionArbiter()->SetUsbClassHandler(handler.IsEmpty()
                                                  ? PermissionArbiter::UsbClassHandler()
                                                  : UsbClassHandlerFromScript(isolate, handler));
}

// The new handler takes over for later prompts; converting the function does not call it.
void SetBluetoothPairingHandler(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  v8::Local<v8::Function> handler;
  if (!HandlerArgument(args, &handler))
    return;
  DefaultSessionArbiter()->SetPairingHandler(handler.IsEmpty()
                                                 ? PermissionArbiter::PairingHandler()
                                                 : PairingHandlerFromScript(isolate, handler));
}

// Unlike the other setters, this one stores its handler on the session context and not on the
// arbiter.
void SetDisplayMediaRequestHandler(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  v8::Local<v8::Function> handler;
  if (!HandlerArgument(args, &handler))
    return;
  SessionContext::ForPartition("", /*in_memory=*/false, {})
      ->SetDisplayMediaHandler(handler.IsEmpty() ? SessionContext::DisplayMediaHandler()
                                                 : DisplayMediaHandlerFromScript(isolate, handler));
}

void GetDefaultSession(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> wrapper =
      ScriptSessionImpl::ForContext(SessionContext::ForPartition("", /*in_memory=*/false, {}))
          ->GetOrCreateWrapper(info.GetIsolate());
  // Without a wrapper the return value stays unset, so script reads undefined unless an exception
  // is pending.
  if (!wrapper.IsEmpty())
    info.GetReturnValue().Set(wrapper);
}

}  // namespace

// Fills the exports when the module is loaded. The module and priv arguments are not used. The
// Check() on the accessor ends the process if the property cannot be defined.
void InitializeSessionPermissionsModule(v8::Local<v8::Object> exports,
                                        v8::Local<v8::Value> module,
                                        v8::Local<v8::Context> context,
                                        void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8_helpers::Dictionary dictionary(isolate, exports);
  SetScriptMethod(dictionary, kSetPermissionRequestHandlerFunction, &SetPermissionRequestHandler);
  SetScriptMethod(dictionary, kSetPermissionCheckHandlerFunction, &SetPermissionCheckHandler);
  SetScriptMethod(dictionary, kSetDevicePermissionHandlerFunction, &SetDevicePermissionHandler);
  SetScriptMethod(dictionary, kSetUsbProtectedClassesHandlerFunction,
                  &SetUsbProtectedClassesHandler);
  SetScriptMethod(dictionary, kSetBluetoothPairingHandlerFunction, &SetBluetoothPairingHandler);
  SetScriptMethod(dictionary, kSetDisplayMediaRequestHandlerFunction,
                  &SetDisplayMediaRequestHandler);
  // Made on first read: the default session is not made before a script asks for it.
  exports
      ->SetAccessor(context, v8_helpers::StringToSymbol(isolate, kDefaultSessionProperty),
                    &GetDefaultSession)
      .Check();
}

// Hands over the function pointer only; exports are filled when the initialiser is called with a
// context.
void RegisterSessionPermissionsModule() {
  ProvideBuiltinModule(kSessionPermissionsModuleName, &InitializeSessionPermissionsModule);
}

}  // namespace brindlex
