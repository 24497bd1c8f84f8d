/*
 * Builds the network context for the process's own loads and turns stored preferences and feature
 * flags into network settings. A proxy dictionary goes through ProxyConfigFromPrefs on both of its
 * ways in: at construction a bad one gives way to the system's settings, while SetProxyPrefs
 * refuses it and keeps the current route. One global pointer publishes the manager, so Delete must
 * come between two calls of Create. ConfigureNetworkService does not touch the proxy settings and
 * can be repeated.
 */
#include "src/browser/process_network_manager.h"

#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/feature_list.h"
#include "engine/base/logging.h"
#include "engine/content/content_features.h"
#include "engine/content/network_service_instance.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/os_crypt/os_crypt.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/session_network_service.h"
#include "src/startup/fuses.h"

namespace brindlex {

namespace {

// Owns the manager: set by Create, deleted and cleared by Delete, null outside that span.
ProcessNetworkManager* g_process_network_manager = nullptr;

}  // namespace

bool ProxyConfigFromPrefs(const base::Value::Dict& settings,
                          net::ProxyConfig* config,
                          std::string* error) {
  const std::string* mode = settings.FindString(kProxyModeKey);
  if (!mode) {
    // Only a wholly empty dictionary means that nothing was stored. One that holds just a server,
    // such as "p:1", is an error and is not taken for fixed servers.
    if (!settings.empty()) {
      *error = "Proxy settings without a mode";
      return false;
    }
    *config = net::ProxyConfig::System();
    return true;
  }
  // A missing key reads as an empty string, so a missing PAC URL is no error here and a missing
  // server is left to ParseFixedServers to judge.
  auto text_of = [&settings](std::string_view key) {
    const std::string* value = settings.FindString(key);
    return value ? *value : std::string();
  };
  if (*mode == kProxyModeDirect) {
    *config = net::ProxyConfig::Direct();
  } else if (*mode == kProxyModeSystem) {
    *config = net::ProxyConfig::System();
  } else if (*mode == kProxyModeAutoDetect) {
    *config = net::ProxyConfig::AutoDetect();
  } else if (*mode == kProxyModePacScript) {
    *config = net::ProxyConfig::PacScript(text_of(kProxyPacUrlKey));
  } else if (*mode == kProxyModeFixedServers) {
    // The one known mode that can still fail, since its rules are parsed here: a server of
    // "p:99999" gives false.
    return net::ProxyConfig::ParseFixedServers(text_of(kProxyServerKey),
                                               text_of(kProxyBypassListKey), config, error);
  } else {
    *error = "Unknown proxy mode: " + *mode;
    return false;
  }
  return true;
}

net::StubResolverConfig StubResolverConfigFromFeatures() {
  net::StubResolverConfig config;
  config.insecure_stub_resolver_enabled = base::FeatureList::IsEnabled(features::kAsyncDns);
  std::string templates;
  if (base::FeatureList::IsEnabled(features::kDnsOverHttps)) {
    config.secure_dns_mode = features::kDnsOverHttpsFallbackParam.Get()
                                 ? net::SecureDnsMode::kAutomatic
                                 : net::SecureDnsMode::kSecure;
    templates = features::kDnsOverHttpsTemplatesParam.Get();
  }
  // Templates are parsed only when secure DNS is on and some were given. A failed parse is logged
  // by length alone and leaves the mode chosen above as it is.
  if (config.secure_dns_mode != net::SecureDnsMode::kOff && !templates.empty() &&
      !net::ParseDnsOverHttpsServerList(templates, &config.dns_over_https_servers)) {
    LOG(WARNING) << "the DNS-over-HTTPS server templates of the feature list do not parse ("
                 << templates.size() << " bytes): secure DNS has no servers";
  }
  config.additional_dns_types_enabled = true;
  return config;
}

net::ProxyConfig ProcessProxyConfig(const prefs::PrefService* local_state) {
  net::ProxyConfig config;
  // Without a local state, or with a stored value that is not a dictionary, the default-made
  // config is the answer.
  if (!local_state)
    return config;
  const base::Value& settings = local_state->GetValue(kProxyPrefName);
  std::string error;
  if (settings.is_dict() && !ProxyConfigFromPrefs(settings.GetDict(), &config, &error)) {
    LOG(WARNING) << "the stored proxy settings are not used: " << error;
    // A fresh config is returned, so nothing that a failed parse may have written to the local one
    // gets out.
    return net::ProxyConfig::System();
  }
  return config;
}

ProcessNetworkManager::ProcessNetworkManager(prefs::PrefService* local_state)
    : local_state_(local_state) {
  net::NetworkContextParams params;
  params.enable_brotli = true;
  params.enable_referrers = true;
  // The process's own loads keep nothing between them; the user agent is the browser client's.
  params.http_cache_enabled = false;
  params.proxy_config = ProcessProxyConfig(local_state_);
  params.initial_tls_config.version_min = net::kLowestTlsVersion;
  // Shared ownership lets a load started through SharedURLLoaderFactory keep the context after the
  // manager is deleted.
  system_context_ = std::make_shared<content::NetworkURLLoaderFactory>(
      nullptr, content::NetworkURLLoaderFactory::CreateSystemCertVerifier(), std::move(params));
}

ProcessNetworkManager::~ProcessNetworkManager() = default;

// static
ProcessNetworkManager* ProcessNetworkManager::Create(prefs::PrefService* local_state) {
  // A second Create would overwrite the only pointer to the first manager and leak it.
  CHECK(!g_process_network_manager) << "one process network manager per process";
  g_process_network_manager = new ProcessNetworkManager(local_state);
  return g_process_network_manager;
}

// static
ProcessNetworkManager* ProcessNetworkManager::Get() {
  return g_process_network_manager;
}

// static
void ProcessNetworkManager::Delete() {
  // The pointer is cleared before the destructor runs, so Get gives null during destruction.
  // Deleting null does nothing, which lets Delete be called with no manager.
  delete std::exchange(g_process_network_manager, nullptr);
}

void ProcessNetworkManager::ConfigureNetworkService(net::NetworkService* network_service) {
  network_service->SetHttpAuthDynamicParams(
      HttpAuthParamsBuild(*base::CommandLine::ForCurrentProcess()));
  // The resolver is configured for the process and not through the service passed in, so this
  // replaces whatever was set before.
  net::ConfigureStubHostResolver(StubResolverConfigFromFeatures());
  // Both conditions are tested before the key is asked for, because asking can create one.
  if (content::IsOutOfProcessNetworkService() && FuseCheck1()) {
    // Empty when the key can be neither read nor made (logged): the service then stores nothing
    // encrypted, rather than anything in the clear.
    std::string key = os_crypt::OSCrypt::GetRawEncryptionKey();
    if (!key.empty())
      network_service->SetEncryptionKey(std::move(key));
  }
}

std::shared_ptr<content::URLLoaderFactory> ProcessNetworkManager::SharedURLLoaderFactory() {
  return system_context_;
}

const net::ProxyConfig& ProcessNetworkManager::proxy_config() const {
  return system_context_->proxy_config();
}

bool ProcessNetworkManager::SetProxyPrefs(base::Value::Dict settings, std::string* error) {
  net::ProxyConfig config;
  // Parsing comes first: it reads the settings before they are moved into the local state, and a
  // failure returns with neither the stored value nor the context changed.
  if (!ProxyConfigFromPrefs(settings, &config, error))
    return false;
  // Without a local state the new route still applies, but it is not stored.
  if (local_state_)
    local_state_->SetValue(kProxyPrefName, base::Value(std::move(settings)));
  system_context_->SetProxyConfig(std::move(config));
  return true;
}

}  // namespace brindlex
