// The network settings of the runtime: what the browser client tells the engine's network service
// when it starts (NetworkServiceConfigure) and what each session's network context is made with
// (NetworkContextParamsConfigure).
//
//   - The service: the HTTP authentication settings read from the main process's command line
//     (HttpAuthParamsBuild): the allow-lists of kAuthServerAllowlistSwitch and
//     kAuthDelegateAllowlistSwitch, the Negotiate port when kAuthNegotiatePortSwitch is present,
//     NTLMv2 unless kAuthNoNtlmV2Switch is, and the schemes kAllowedAuthSchemes; sent by the
//     process network manager (process_network_manager.h).
//   - A session's context (SessionNetworkSettingsFill): compressed content and referrers on, a
//     copy of the session's TLS configuration and the receiving end of a new TLS-configuration
//     client pipe whose remote the session now holds, the session's cross-origin access list, the
//     session's user agent, Accept-Language from the application locale, the session's HTTP
//     cache switch; a session on disk also gets its cache size limit, its data and cache folders
//     under its storage path, its cookie file (kCookieFileName) in the data folder, where only
//     cookies with an expiry time are kept, and encrypted cookies exactly when fuse 1 is on. An
//     in-memory session keeps nothing on disk. Every session's loads follow the process's proxy
//     settings (ProcessProxyConfig).
//
// Threading: UI thread.
#ifndef SRC_BROWSER_SESSION_NETWORK_SERVICE_H_
#define SRC_BROWSER_SESSION_NETWORK_SERVICE_H_

#include <array>
#include <string>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/net/network_service.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace brindlex {

class SessionContext;

inline constexpr std::string_view kAuthServerAllowlistSwitch = "auth-server-hosts";
inline constexpr std::string_view kAuthDelegateAllowlistSwitch = "auth-delegate-hosts";
inline constexpr std::string_view kAuthNegotiatePortSwitch = "auth-negotiate-port";
inline constexpr std::string_view kAuthNoNtlmV2Switch = "auth-no-ntlm-v2";
inline constexpr std::array<std::string_view, 4> kAllowedAuthSchemes = {"basic", "digest", "ntlm",
                                                                        "negotiate"};

// The folders of a session on disk, under its storage path.
inline constexpr std::string_view kNetworkDataFolderName = "Network";
inline constexpr std::string_view kHttpCacheFolderName = "Cache";
// Inside the network data folder.
inline constexpr std::string_view kCookieFileName = "Cookies";

// The authentication settings `command_line` asks for (see the file comment).
net::HttpAuthDynamicParams HttpAuthParamsBuild(const base::CommandLine& command_line);

// "en-US,fr,de" -> "en-US,fr;q=0.9,de;q=0.8": the first language plain, each further one a tenth
// lower, never below 0.1. Empty names are skipped.
std::string AcceptLanguageFromLocales(std::string_view locales);

// The started network service gets the authentication settings of the main process's command
// line from the process network manager; before the browser process services make it nothing is
// sent.
void NetworkServiceConfigure(net::NetworkService* network_service);

// The network context of `browser_context` gets its session's settings; a context that is not a
// live session keeps the service's defaults.
void NetworkContextParamsConfigure(content::BrowserContext* browser_context,
                                   net::NetworkContextParams* params,
                                   net::CertVerifierCreationParams* cert_verifier_params);

// Fills `params` for `session` (see the file comment); `cert_verifier_params` is left as it is.
void SessionNetworkSettingsFill(SessionContext* session,
                                net::NetworkContextParams* params,
                                net::CertVerifierCreationParams* cert_verifier_params);

}  // namespace brindlex

#endif  // SRC_BROWSER_SESSION_NETWORK_SERVICE_H_
