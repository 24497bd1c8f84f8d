// The network utilities module of the main process and of utility processes
// (kNetworkUtilitiesModuleName): helpers that need no session.
//
//   const net = process._linkedBinding('brindlex_net_utilities');
//   net.isOnline();                          // true unless the system says it has no connection
//   net.isValidHeaderName('X-Trace');        // true
//   net.isValidHeaderValue('a\r\nb');        // false
//   net.startURLRequest({ url: 'https://example.com/' });   // script_url_request.h
//   net.fileURLToFilePath('file:///tmp/a%20b.txt');   // '/tmp/a b.txt'
//   net.resolveHost('localhost');            // a promise of {endpoints: [{address, family}]}
//
// resolveHost() asks the system's resolver, with no session (session_network.h: a host that is
// no host name throws a TypeError, one without addresses rejects with net::ERR_NAME_NOT_RESOLVED;
// options are taken and change nothing).
//
// Header names are HTTP tokens; a header value may not hold CR, LF or NUL (the engine's rules,
// engine/net/http_headers.h). A URL that is not a local file URL (another scheme, a host other
// than "localhost", an encoded "/" or NUL in its path) throws kNotAFileUrlError. Arguments that
// are not strings throw the argument cursor's TypeError.
//
// Threading: the process's main thread.
#ifndef SRC_API_NETWORK_UTILITIES_MODULE_H_
#define SRC_API_NETWORK_UTILITIES_MODULE_H_

#include <v8.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"

namespace brindlex {

inline constexpr std::string_view kIsOnlineFunction = "isOnline";
inline constexpr std::string_view kIsValidHeaderNameFunction = "isValidHeaderName";
inline constexpr std::string_view kIsValidHeaderValueFunction = "isValidHeaderValue";
inline constexpr std::string_view kStartUrlRequestFunction = "startURLRequest";
inline constexpr std::string_view kFileUrlToPathFunction = "fileURLToFilePath";
inline constexpr std::string_view kResolveHostFunction = "resolveHost";
static_assert(kIsOnlineFunction.size() == 8 && kIsValidHeaderNameFunction.size() == 17 &&
              kIsValidHeaderValueFunction.size() == 18 && kStartUrlRequestFunction.size() == 15 &&
              kFileUrlToPathFunction.size() == 17 && kResolveHostFunction.size() == 11);

inline constexpr std::string_view kNotAFileUrlError = "The URL does not name a local file";
static_assert(kNotAFileUrlError.size() == 34);

// The script side: request(), ClientRequest and IncomingMessage (docs/api/net-request.md). It needs
// Node's stream module, which the process's main script leaves on the process object under
// kStreamModuleKey; without it the module has the native members alone.
inline constexpr std::string_view kClientRequestScriptId = "brindlex/common/net_request";
inline constexpr std::string_view kStreamModuleKey = "brindlex:stream-module";

// The path of a local file URL; nothing for any other text.
std::optional<base::FilePath> FilePathFromFileUrl(std::string_view url_text);

void InitializeNetworkUtilitiesModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv);
// Gives the built-in module table the initialiser. Once, before the modules are registered.
void RegisterNetworkUtilitiesModule();

}  // namespace brindlex

#endif  // SRC_API_NETWORK_UTILITIES_MODULE_H_
