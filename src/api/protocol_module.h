// The protocol module of the main process (brindlex_protocol): the Protocol class
// (protocol_object.h), the privileged-schemes entry and the standard-scheme list, and the default
// session's protocol methods (handle, registerStringProtocol, ...) as functions of the module, so
// that `require('brindlex').protocol` serves the default session.
//
//   const { protocol } = require('brindlex');
//   protocol.registerSchemesAsPrivileged([{scheme: 'app', privileges: {standard: true}}]);
//   app.whenReady().then(() => protocol.handle('app', (request) => new Response('<p>hi</p>')));
//
// registerSchemesAsPrivileged() works only before the application is ready (renderers started
// later learn the schemes from their command line, scheme_list_store.h); each entry's privileges
// are read by truth value under the keys below.
//
// Threading: the main thread.
#ifndef SRC_API_PROTOCOL_MODULE_H_
#define SRC_API_PROTOCOL_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kProtocolModuleName[] = "brindlex_protocol";

inline constexpr std::string_view kRegisterSchemesAsPrivilegedFunction =
    "registerSchemesAsPrivileged";
inline constexpr std::string_view kGetStandardSchemesFunction = "getStandardSchemes";
static_assert(kRegisterSchemesAsPrivilegedFunction.size() == 27 &&
              kGetStandardSchemesFunction.size() == 18);

// An entry's keys.
inline constexpr std::string_view kPrivilegedSchemeKey = "scheme";
inline constexpr std::string_view kPrivilegesKey = "privileges";
inline constexpr std::string_view kStandardPrivilegeKey = "standard";
inline constexpr std::string_view kSecurePrivilegeKey = "secure";
inline constexpr std::string_view kBypassCspPrivilegeKey = "bypassCSP";
inline constexpr std::string_view kServiceWorkersPrivilegeKey = "allowServiceWorkers";
inline constexpr std::string_view kFetchPrivilegeKey = "supportFetchAPI";
inline constexpr std::string_view kCorsPrivilegeKey = "corsEnabled";
inline constexpr std::string_view kStreamPrivilegeKey = "stream";
inline constexpr std::string_view kCodeCachePrivilegeKey = "codeCache";
static_assert(kSecurePrivilegeKey.size() == 6 && kServiceWorkersPrivilegeKey.size() == 19);

inline constexpr std::string_view kPrivilegedSchemesAfterReadyError =
    "registerSchemesAsPrivileged may only be called before the app gets ready.";
inline constexpr std::string_view kPrivilegedSchemesShapeError =
    "Schemes must be an array of {scheme} records";
inline constexpr std::string_view kCodeCacheWithoutStandardError =
    "codeCache needs the standard privilege: a scheme that is not standard has no code cache";
static_assert(kPrivilegedSchemesAfterReadyError.size() == 73 &&
              kPrivilegedSchemesShapeError.size() == 44 &&
              kCodeCacheWithoutStandardError.size() == 87);

// The script that adds handle() and unhandle() to the class and the default session's methods to
// the module (src/lib/browser/protocol.js).
inline constexpr std::string_view kProtocolScriptId = "brindlex/browser/protocol";

void InitializeProtocolModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterProtocolModule();

}  // namespace brindlex

#endif  // SRC_API_PROTOCOL_MODULE_H_
