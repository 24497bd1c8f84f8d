// The session-permissions module of the main process (kSessionPermissionsModuleName): a
// provisional way for the main script to give the default session its permission handlers until
// the sessions module arrives, which takes its place.
//
//   const permissions = process._linkedBinding('brindlex_session_permissions');
//   permissions.setPermissionRequestHandler((contents, permission, callback, details) => ...);
//   permissions.setPermissionCheckHandler(null);
//   permissions.defaultSession.on('select-hid-device', (event, details, callback) => ...);
//
// Each setter takes a function (session_permission_handlers.h, display_media_result.h) or null,
// which removes the handler; anything else throws a TypeError naming the argument.
//
// Threading: the main thread, with a context entered.
#ifndef SRC_API_SESSION_PERMISSIONS_MODULE_H_
#define SRC_API_SESSION_PERMISSIONS_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kSetPermissionRequestHandlerFunction =
    "setPermissionRequestHandler";
inline constexpr std::string_view kSetPermissionCheckHandlerFunction = "setPermissionCheckHandler";
inline constexpr std::string_view kSetDevicePermissionHandlerFunction =
    "setDevicePermissionHandler";
inline constexpr std::string_view kSetUsbProtectedClassesHandlerFunction =
    "setUSBProtectedClassesHandler";
inline constexpr std::string_view kSetBluetoothPairingHandlerFunction =
    "setBluetoothPairingHandler";
// display_media_result.h.
inline constexpr std::string_view kSetDisplayMediaRequestHandlerFunction =
    "setDisplayMediaRequestHandler";
inline constexpr std::string_view kPermissionHandlerArgumentError =
    "handler must be a function or null";
// The default session's script object (script_session_impl.h), the same object on every read.
inline constexpr std::string_view kDefaultSessionProperty = "defaultSession";

void InitializeSessionPermissionsModule(v8::Local<v8::Object> exports,
                                        v8::Local<v8::Value> module,
                                        v8::Local<v8::Context> context,
                                        void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterSessionPermissionsModule();

}  // namespace brindlex

#endif  // SRC_API_SESSION_PERMISSIONS_MODULE_H_
