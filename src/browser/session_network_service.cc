/*
 * Translates command line switches, session state and process settings into the parameter structs
 * of the engine's network service. Service settings go through the process network manager, while
 * context settings are filled in only after the browser context has been found in the session
 * registry. Filling has a side effect on the session: it is handed the sending end of a new TLS
 * configuration pipe, replacing the one it had, so it should run once for each context that is
 * really made.
 */
#include "src/browser/session_network_service.h"

#include "engine/base/string_split.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/pending_endpoints.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/process_network_manager.h"
#include "src/browser/session_context.h"
#include "src/startup/fuses.h"

namespace brindlex {

// A switch that is absent leaves its list empty. The NTLMv2 switch is a negative one, so its
// presence turns the flag off, whereas the Negotiate port switch turns its flag on.
net::HttpAuthDynamicParams HttpAuthParamsBuild(const base::CommandLine& command_line) {
  net::HttpAuthDynamicParams params;
  for (std::string_view scheme : kAllowedAuthSchemes)
    params.allowed_schemes.emplace_back(scheme);
  params.server_allowlist = command_line.GetSwitchValueASCII(kAuthServerAllowlistSwitch);
  params.delegate_allowlist = command_line.GetSwitchValueASCII(kAuthDelegateAllowlistSwitch);
  params.enable_negotiate_port = command_line.HasSwitch(kAuthNegotiatePortSwitch);
  params.ntlm_v2_enabled = !command_line.HasSwitch(kAuthNoNtlmV2Switch);
  return params;
}

void NetworkServiceConfigure(net::NetworkService* network_service) {
  if (!BrowserProcessServices::Get())
    return;
  // The manager can be missing even when the services exist, so it has its own check.
  if (ProcessNetworkManager* manager = BrowserProcessServices::SystemNetworkManagerGet())
    manager->ConfigureNetworkService(network_service);
}

void NetworkContextParamsConfigure(content::BrowserContext* browser_context,
                                   net::NetworkContextParams* params,
                                   net::CertVerifierCreationParams* cert_verifier_params) {
  // Only a registered session is known to be one: a context the engine made for itself keeps the
  // defaults.
  for (const auto& [key, session] : SessionRegistryGet()) {
    // Comparing addresses finds the session without casting the browser context, which might not
    // be a SessionContext at all.
    if (session == browser_context)
      return SessionNetworkSettingsFill(session, params, cert_verifier_params);
  }
}

std::string AcceptLanguageFromLocales(std::string_view locales) {
  std::string header;
  // Counts in tenths, so no floating-point formatting is needed. " fr ,, de" gives "fr" at 10,
  // written plain, then "de" at 9, written ";q=0.9". The empty entry is dropped by the split and
  // uses up no step.
  int quality = 10;
  for (const std::string& language :
       base::SplitString(locales, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (!header.empty())
      header += ",";
    header += language;
    if (quality < 10)
      header += ";q=0." + std::to_string(quality);
    // Stops at 1, so the tenth language and all later ones get 0.1. Going on to 0 would tell a
    // server that the language is not acceptable.
    if (quality > 1)
      --quality;
  }
  return header;
}

void SessionNetworkSettingsFill(SessionContext* session,
                                net::NetworkContextParams* params,
                                net::CertVerifierCreationParams* cert_verifier_params) {
  const bool in_memory = session->in_memory();
  const base::FilePath& storage_path = session->storage_path();
  params->enable_brotli = true;
  params->enable_referrers = true;
  // A new client pipe each time: the session's remote follows the newest of its contexts.
  ipc::MessagePipe tls_client_pipe;
  // One end travels with the parameters and the other stays with the session, so later TLS changes
  // can reach the context after it has started. The configuration it starts with is copied
  // separately below.
  params->tls_config_client_receiver = net::NetworkContextPipeEnd<net::TlsConfigClient>(
      ipc::PendingReceiver<net::TlsConfigClient>(std::move(tls_client_pipe.handle1)));
  session->SetTlsConfigClient(
      ipc::PendingRemote<net::TlsConfigClient>(std::move(tls_client_pipe.handle0), 0));
  // A session without a TLS configuration of its own starts with the default one.
  params->initial_tls_config = session->GetTlsConfig().value_or(net::TlsConfig());
  params->user_agent = session->UserAgent();
  params->cors_origin_access_list =
      session->GetSharedCorsOriginAccessList().CreateCorsOriginAccessPatternsList();
  params->accept_language =
      AcceptLanguageFromLocales(EmbedderBrowserClient::ApplicationLocaleGet());
  params->http_cache_enabled = session->http_cache_enabled();
  // Everything that names a place on disk is set inside this branch, so an in-memory session's
  // parameters carry no data folder, cookie file or cache folder.
  if (!in_memory) {
    params->http_cache_max_size = session->max_http_cache_size();
    params->data_directory = storage_path.Append(kNetworkDataFolderName);
    // A bare name, not a full path: the file lies inside data_directory.
    params->cookie_file_name = base::FilePath(kCookieFileName);
    params->http_cache_directory = storage_path.Append(kHttpCacheFolderName);
    // With both off, cookies without an expiry time are neither written to disk nor read back at
    // the next start.
    params->restore_old_session_cookies = false;
    params->persist_session_cookies = false;
    params->enable_encrypted_cookies = FuseCheck1();
  }
  // TODO: a session's own proxy settings and their updates; until then it follows the process's.
  if (BrowserProcessServices* services = BrowserProcessServices::Get())
    params->proxy_config = ProcessProxyConfig(services->LocalStateGet());
}

}  // namespace brindlex
