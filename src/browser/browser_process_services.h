// BrowserProcessServices: the main process's answers to the engine's process-wide questions: the
// local-state preferences, the application and system locales and the process's own network
// manager (TODO: the platform services). The start-up stages make and own it and call its stage
// operations at fixed points:
//
//   construction            nothing is made yet; the process-wide pointer is published
//   LocalStateCreate        post-early initialisation: the local-state preferences, read from
//                           kLocalStateFileName in the session-data folder (path key 11002);
//                           the engine's encryption of stored secrets keeps its key in
//                           kEncryptionKeyFileName there (engine/os_crypt, owner-only)
//   ServicesBeforeThreads   pre-threads: the process network manager over the local state
//                           (process_network_manager.h), unless one exists
//   ServicesBeforeMainLoop  pre-main-loop
//   ServicesAfterMainLoop   post-main-loop: the local state commits its pending writes; the
//                           process network manager is destroyed
//   destruction             the pointer is cleared first
//
// The local state is a JSON file, written atomically on an ordered background runner of the
// worker pool; a missing or unusable file reads as empty, with the reason logged (a damaged file
// is kept aside, see engine/prefs/json_pref_store.h). Without a session-data folder the local
// state lives in memory only (logged).
//
// Ownership: owned by the start-up stages; one per main process. Threading: UI thread.
#ifndef SRC_BROWSER_BROWSER_PROCESS_SERVICES_H_
#define SRC_BROWSER_BROWSER_PROCESS_SERVICES_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/prefs/in_memory_pref_store.h"
#include "engine/prefs/pref_service.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

class ProcessNetworkManager;

// The local-state file in that folder.
inline constexpr std::string_view kLocalStateFileName = "local-state";
// The key of the encrypted stores, in the same folder.
inline constexpr std::string_view kEncryptionKeyFileName = "encryption-key";

// The proxy switches, tested in this order: the first present one decides.
inline constexpr std::string_view kNoProxyServerSwitch = "no-proxy-server";
inline constexpr std::string_view kProxyPacUrlSwitch = "proxy-pac-url";
inline constexpr std::string_view kProxyAutoDetectSwitch = "proxy-auto-detect";
inline constexpr std::string_view kProxyServerSwitch = "proxy-server";
// The bypass rules of a fixed proxy server.
inline constexpr std::string_view kProxyBypassListSwitch = "proxy-bypass-list";

// The proxy preference: a dictionary with kProxyModeKey and the keys its mode uses.
inline constexpr std::string_view kProxyPrefName = "proxy";
inline constexpr std::string_view kProxyModeKey = "mode";
inline constexpr std::string_view kProxyPacUrlKey = "pac_url";
inline constexpr std::string_view kProxyPacMandatoryKey = "pac_mandatory";
inline constexpr std::string_view kProxyServerKey = "server";
inline constexpr std::string_view kProxyBypassListKey = "bypass_list";
inline constexpr std::string_view kProxyModeDirect = "direct";
inline constexpr std::string_view kProxyModePacScript = "pac_script";
inline constexpr std::string_view kProxyModeAutoDetect = "auto_detect";
inline constexpr std::string_view kProxyModeFixedServers = "fixed_servers";
inline constexpr std::string_view kProxyModeSystem = "system";

// The operating system's data encryption: its encrypted key and whether it is on.
inline constexpr std::string_view kOsCryptEncryptedKeyPref = "os_crypt.encrypted_key";
inline constexpr std::string_view kOsCryptEnabledPref = "os_crypt.enabled";

class BrowserProcessServices {
 public:
  BrowserProcessServices();
  BrowserProcessServices(const BrowserProcessServices&) = delete;
  BrowserProcessServices& operator=(const BrowserProcessServices&) = delete;
  ~BrowserProcessServices();

  // The process's services while they live, else null.
  static BrowserProcessServices* Get();

  // The stage operations (see the file comment).
  void LocalStateCreate();
  void ServicesBeforeThreads();
  void ServicesBeforeMainLoop();
  void ServicesAfterMainLoop();

  // The process network manager from ServicesBeforeThreads to ServicesAfterMainLoop, else null.
  static ProcessNetworkManager* SystemNetworkManagerGet();

  // The local state from LocalStateCreate on, else null.
  prefs::PrefService* LocalStateGet() const { return local_state_.get(); }

  const std::string& ApplicationLocaleGetRef() const { return application_locale_; }
  void ApplicationLocaleStore(std::string locale) { application_locale_ = std::move(locale); }
  const std::string& system_locale() const { return system_locale_; }
  void SystemLocaleStore(std::string locale) { system_locale_ = std::move(locale); }

 private:
  std::unique_ptr<prefs::PrefService> local_state_;
  std::string application_locale_;
  std::string system_locale_;
  std::shared_ptr<prefs::InMemoryPrefStore> command_line_prefs_;
};

// Stores the proxy preference that the command line asks for, if any (see the switches above);
// with none of the four deciding switches nothing is stored. A null store is ignored.
void CommandLineProxyPrefsApply(const base::CommandLine& command_line,
                                prefs::InMemoryPrefStore* store);

}  // namespace brindlex

#endif  // SRC_BROWSER_BROWSER_PROCESS_SERVICES_H_
