// The session's permission handlers as the application's script gives them: script functions
// turned into the permission arbiter's handlers (src/browser/permission_arbiter.h).
//
// Request handler: handler(contents, permission, callback, details). `contents` is the page's
// contents object (null without one), `permission` the kind's name (PermissionKindToScript),
// `details` a plain object. The handler answers, now or later, with callback(true) or
// callback(false); a later answer does nothing. An answer that is not a boolean denies the
// request and throws a TypeError (kPermissionVerdictError). A handler that throws denies, and so
// does a callback let go unanswered (collected).
//
// Check handler: handler(contents, permission, requestingOrigin, details) returns true to grant;
// any other return value, or a throw, denies.
//
// Device-permission handler: handler({deviceType, origin, device}) returns true to grant; any
// other value, or a throw, denies.
//
// Protected-USB-class handler: handler({protectedClasses: [names]}) returns the names of the
// classes that stay protected; names it does not know are left out. Anything but an array, or a
// throw, keeps every class protected.
//
// Pairing handler: handler(details, callback) answers, now or later, with callback(response),
// response an object ({confirmed: true} pairs, {confirmed: true, pin} for a PIN prompt). An
// answer that is not an object refuses the pairing and throws a TypeError
// (kPairingResponseError); a handler that throws refuses it, and so does a callback let go
// unanswered (collected). The first answer counts.
//
// The handlers hold their functions until they are replaced. Threading: made on the main thread
// in an entered context; they run on the main thread.
#ifndef SRC_API_SESSION_PERMISSION_HANDLERS_H_
#define SRC_API_SESSION_PERMISSION_HANDLERS_H_

#include <v8.h>

#include <string_view>

#include "engine/content/permission_controller_delegate.h"
#include "src/browser/permission_arbiter.h"

namespace brindlex {

inline constexpr std::string_view kPermissionVerdictError =
    "The permission callback takes a boolean: true grants, false denies";

inline constexpr std::string_view kPairingResponseError =
    "The pairing callback takes an object such as {confirmed: true}";

PermissionArbiter::RequestHandler RequestHandlerFromScript(v8::Isolate* isolate,
                                                           v8::Local<v8::Function> handler);
PermissionArbiter::CheckHandler CheckHandlerFromScript(v8::Isolate* isolate,
                                                       v8::Local<v8::Function> handler);
PermissionArbiter::DeviceCheckHandler DeviceCheckHandlerFromScript(v8::Isolate* isolate,
                                                                   v8::Local<v8::Function> handler);
PermissionArbiter::UsbClassHandler UsbClassHandlerFromScript(v8::Isolate* isolate,
                                                             v8::Local<v8::Function> handler);
PermissionArbiter::PairingHandler PairingHandlerFromScript(v8::Isolate* isolate,
                                                           v8::Local<v8::Function> handler);

}  // namespace brindlex

#endif  // SRC_API_SESSION_PERMISSION_HANDLERS_H_
