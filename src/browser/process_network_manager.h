// ProcessNetworkManager: the browser process's own network context (the system network
// context), for loads that belong to no session, and the settings the network service gets
// from the process:
//
//   - at each start of the network service (ConfigureNetworkService): the HTTP authentication
//     settings of the main process's command line, the stub resolver's settings that the
//     engine's DNS features ask for (StubResolverConfigFromFeatures), and, when the service runs
//     in a process of its own and fuse 1 is on, the key under which it encrypts what it stores
//     (a service in the main process reads the encryption component itself);
//   - the system context's proxy settings, from the local state's kProxyPrefName preference (the
//     command line's proxy switches rule over what was stored, see CommandLineProxyPrefsApply);
//     SetProxyPrefs stores new ones and the context follows them at once.
//
// Made by the browser process services before the browser threads start and destroyed after the
// main loop; one per main process. Threading: UI thread.
#ifndef SRC_BROWSER_PROCESS_NETWORK_MANAGER_H_
#define SRC_BROWSER_PROCESS_NETWORK_MANAGER_H_

#include <memory>
#include <string>

#include "engine/base/values.h"
#include "engine/net/network_service.h"
#include "engine/net/proxy_config.h"
#include "engine/net/stub_resolver_config.h"

namespace content {
class NetworkURLLoaderFactory;
class URLLoaderFactory;
}  // namespace content

namespace prefs {
class PrefService;
}  // namespace prefs

namespace brindlex {

class ProcessNetworkManager {
 public:
  ProcessNetworkManager(const ProcessNetworkManager&) = delete;
  ProcessNetworkManager& operator=(const ProcessNetworkManager&) = delete;

  // Makes the manager over `local_state` (may be null: no stored settings; it must outlive the
  // manager) and publishes it; there must be none yet.
  static ProcessNetworkManager* Create(prefs::PrefService* local_state);
  static ProcessNetworkManager* Get();
  // Destroys the published manager, if any, and clears the pointer.
  static void Delete();

  // Sends `network_service` its settings (see the file comment); again at every start.
  void ConfigureNetworkService(net::NetworkService* network_service);

  // The system network context's loader factory; it lives as long as the manager.
  content::NetworkURLLoaderFactory* SystemNetworkContext() { return system_context_.get(); }
  // A new reference to the system context's factory, for users that may outlive the manager
  // (their loads then still run to their end).
  std::shared_ptr<content::URLLoaderFactory> SharedURLLoaderFactory();

  const net::ProxyConfig& proxy_config() const;
  // Stores `settings` (a kProxyPrefName dictionary) in the local state and routes the system
  // context's next loads by them. Unreadable settings change nothing: false and `error` then.
  bool SetProxyPrefs(base::Value::Dict settings, std::string* error);

 private:
  explicit ProcessNetworkManager(prefs::PrefService* local_state);
  ~ProcessNetworkManager();

  prefs::PrefService* const local_state_;
  std::shared_ptr<content::NetworkURLLoaderFactory> system_context_;
};

// What the engine's features ask of the stub resolver: the service's own resolver when
// features::kAsyncDns is on; with features::kDnsOverHttps on, automatic secure DNS (secure only
// when its fallback parameter is false) through the servers of its templates parameter (none when
// a template does not parse, logged), else no secure DNS; the additional query types always.
net::StubResolverConfig StubResolverConfigFromFeatures();

// The proxy settings a kProxyPrefName dictionary names; an empty one names the system's. False
// and `error` for an unknown mode or unreadable rules.
bool ProxyConfigFromPrefs(const base::Value::Dict& settings,
                          net::ProxyConfig* config,
                          std::string* error);

// The proxy settings of the process's local state (the command line's rule), the system's without
// one. Unreadable stored settings are logged and read as the system's.
net::ProxyConfig ProcessProxyConfig(const prefs::PrefService* local_state);

}  // namespace brindlex

#endif  // SRC_BROWSER_PROCESS_NETWORK_MANAGER_H_
