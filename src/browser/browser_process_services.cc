/*
 * Builds, publishes and tears down the main process's preferences and network manager.
 * LocalStateCreate() joins the proxy settings from the command line and the JSON file into one
 * preference service, which ServicesBeforeThreads() hands to the network manager, so the stages
 * must run in that order. Teardown goes the other way: the manager is deleted while the service it
 * was given still exists.
 */
#include "src/browser/browser_process_services.h"

#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/thread_pool.h"
#include "engine/base/values.h"
#include "engine/os_crypt/os_crypt.h"
#include "engine/prefs/json_pref_store.h"
#include "engine/prefs/pref_registry.h"
#include "src/browser/process_network_manager.h"

namespace brindlex {

namespace {

// Pins the length of the name, so a change to another length stops the build. A renamed file would
// also leave existing settings unread.
static_assert(kLocalStateFileName.size() == 11);

// Not an owner: the constructor sets it and the destructor clears it.
BrowserProcessServices* g_browser_process_services = nullptr;

// Runs before the factory takes the registry, because LocalStateCreate() gives the registry away
// in its last step.
void RegisterLocalStatePrefs(prefs::PrefRegistry* registry) {
  registry->RegisterDictionaryPref(kProxyPrefName);
  registry->RegisterStringPref(kOsCryptEncryptedKeyPref, "");
  registry->RegisterBooleanPref(kOsCryptEnabledPref, false);
}

// An empty path means that there is no folder; the caller then skips the key set-up and the store
// gets no file.
base::FilePath LocalStatePath() {
  base::FilePath session_data;
  if (!base::PathService::Get(kPathKeySessionData, &session_data)) {
    LOG(WARNING) << "the session-data folder is unknown: the local state is kept in memory only";
    return base::FilePath();
  }
  return session_data.Append(kLocalStateFileName);
}

}  // namespace

BrowserProcessServices::BrowserProcessServices() {
  // A second instance would replace the pointer, and its destructor would clear it while the first
  // still lived, so this ends the process instead.
  CHECK(!g_browser_process_services) << "one set of browser process services per process ";
  g_browser_process_services = this;
}

BrowserProcessServices::~BrowserProcessServices() {
  g_browser_process_services = nullptr;
  // A start-up that ended early never reached the after-main-loop stage.
  ProcessNetworkManager::Delete();
  command_line_prefs_.reset();
  // Released only after the network manager, which was created with a raw pointer to this service.
  local_state_.reset();
}

// static
BrowserProcessServices* BrowserProcessServices::Get() {
  return g_browser_process_services;
}

void BrowserProcessServices::LocalStateCreate() {
  auto registry = std::make_unique<prefs::PrefRegistry>();
  RegisterLocalStatePrefs(registry.get());

  command_line_prefs_ = std::make_shared<prefs::InMemoryPrefStore>();
  // Filled before the service is created, so a proxy given on the command line is there from the
  // first read.
  CommandLineProxyPrefsApply(*base::CommandLine::ForCurrentProcess(), command_line_prefs_.get());

  const base::FilePath local_state_path = LocalStatePath();
  // The key of the engine's encrypted stores lies beside the local state, with the user's data;
  // it is made only when something is first encrypted.
  if (!local_state_path.empty())
    os_crypt::OSCrypt::Init(local_state_path.DirName().Append(kEncryptionKeyFileName));
  auto user_prefs = std::make_unique<prefs::JsonPrefStore>(
      local_state_path, base::ThreadPool::CreateSequencedTaskRunner());
  // Read while this function still owns the store; the move below leaves user_prefs null.
  user_prefs->ReadPrefs();

  prefs::PrefServiceFactory factory;
  factory.set_command_line_prefs(command_line_prefs_);
  factory.set_user_prefs(std::move(user_prefs));
  local_state_ = factory.Create(std::move(registry));
}

void BrowserProcessServices::ServicesBeforeThreads() {
  // TODO: the extension scheme's registration with the process security policy.
  if (!ProcessNetworkManager::Get())
    ProcessNetworkManager::Create(local_state_.get());
}

// static
ProcessNetworkManager* BrowserProcessServices::SystemNetworkManagerGet() {
  return ProcessNetworkManager::Get();
}

void BrowserProcessServices::ServicesBeforeMainLoop() {
  // The platform services started before the main loop join here with the areas that use them.
}

void BrowserProcessServices::ServicesAfterMainLoop() {
  // Fire and forget: the worker pool drains the write before the process ends.
  if (local_state_)
    local_state_->CommitPendingWrite();
  // The destructor calls Delete() again, so it has to accept that no manager is left. The
  // preference service itself stays until then.
  ProcessNetworkManager::Delete();
}

void CommandLineProxyPrefsApply(const base::CommandLine& command_line,
                                prefs::InMemoryPrefStore* store) {
  if (!store)
    return;
  // The chain makes the switches exclusive: with both no-proxy-server and proxy-server given, only
  // the direct mode is stored and the server value is never read.
  base::Value::Dict settings;
  if (command_line.HasSwitch(kNoProxyServerSwitch)) {
    settings.Set(kProxyModeKey, kProxyModeDirect);
  } else if (command_line.HasSwitch(kProxyPacUrlSwitch)) {
    settings.Set(kProxyModeKey, kProxyModePacScript);
    settings.Set(kProxyPacUrlKey, command_line.GetSwitchValueASCII(kProxyPacUrlSwitch));
    settings.Set(kProxyPacMandatoryKey, false);
  } else if (command_line.HasSwitch(kProxyAutoDetectSwitch)) {
    settings.Set(kProxyModeKey, kProxyModeAutoDetect);
  } else if (command_line.HasSwitch(kProxyServerSwitch)) {
    settings.Set(kProxyModeKey, kProxyModeFixedServers);
    settings.Set(kProxyServerKey, command_line.GetSwitchValueASCII(kProxyServerSwitch));
    // Looked up only in this branch, so a bypass list given without proxy-server has no effect.
    settings.Set(kProxyBypassListKey, command_line.GetSwitchValueASCII(kProxyBypassListSwitch));
  } else {
    // Leaves before SetValue(), because storing an empty dictionary would count as a proxy
    // setting.
    return;
  }
  store->SetValue(kProxyPrefName, base::Value(std::move(settings)), prefs::kDefaultPrefWriteFlags);
}

}  // namespace brindlex
