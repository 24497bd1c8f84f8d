/*
 * Makes, finds and destroys browser sessions through a registry that maps a key (partition name
 * with an in-memory flag, or a path) to one live context. The static makers build a key and meet
 * in FindOrMake, which constructs a context only on a miss. Construction settles the folder and
 * cache settings, then the preferences, and then the download delegate that uses them. TLS changes
 * are stored first and then pushed to the bound client. The destructor tears down in a fixed order
 * and removes its own registry entry, on which DestroyAll relies.
 */
#include "src/browser/session_context.h"

#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/thread_pool.h"
#include "engine/content/download_manager.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/storage_partition.h"
#include "engine/net/http_headers.h"
#include "engine/prefs/json_pref_store.h"
#include "engine/prefs/pref_registry.h"
#include "src/browser/cookie_change_notifier.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/media_device_salt.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_download_delegate.h"
#include "src/startup/application_info.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

namespace {

// Ties each text to the length the header states, so an edit that changes a length stops the
// build. An edit of equal length still passes.
static_assert(kCacheOptionKey.size() == 5);
static_assert(kPartitionsFolderName.size() == 10);
static_assert(kSessionPreferencesFileName.size() == 11);
static_assert(kLastSelectedDirectoryPref.size() == 25);
static_assert(kDownloadDirectoryPref.size() == 26);
static_assert(kSavePageTypePref.size() == 26);
static_assert(kSpellCheckDictionariesPref.size() == 23);

bool HttpCacheEnabled(const base::Value::Dict& options) {
  // Tests whether the option is present, not whether it is true: {"cache": false} enters the
  // branch and returns false, while a missing option falls through to the switch.
  if (std::optional<bool> wanted = options.FindBool(kCacheOptionKey))
    return *wanted;
  return !base::CommandLine::ForCurrentProcess()->HasSwitch(kDisableHttpCacheSwitch);
}

int MaxHttpCacheSize() {
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (!command_line.HasSwitch(kDiskCacheSizeSwitch))
    return 0;
  int size = 0;
  // The sign is tested only after a successful parse. "-5" parses and is refused by the second
  // test, "lots" by the first; both give 0.
  if (!base::StringToInt(command_line.GetSwitchValueASCII(kDiskCacheSizeSwitch), &size) ||
      size < 0) {
    LOG(WARNING) << "--" << kDiskCacheSizeSwitch
                 << " is not a byte count; the engine's default size is used";
    return 0;
  }
  return size;
}

base::FilePath DefaultDownloadDirectory() {
  base::FilePath path;
  // The result is not looked at: if the lookup writes nothing, the empty path becomes the
  // registered default.
  base::PathService::Get(content::DIR_DEFAULT_DOWNLOADS, &path);
  return path;
}

// Supplies the values that reads return while the file has none. PrefsInit must call it before it
// creates the service, which takes the registry over.
void RegisterSessionPrefs(prefs::PrefRegistry* registry) {
  registry->RegisterStringPref(kLastSelectedDirectoryPref, "");
  registry->RegisterStringPref(kDownloadDirectoryPref, DefaultDownloadDirectory().value());
  registry->RegisterPref(kSavePageTypePref, base::Value(0));
  registry->RegisterPref(kSpellCheckDictionariesPref, base::Value(base::Value::List()));
  RegisterMediaDeviceSaltPref(registry);
  // The DevTools, zoom-level, extension and keyed-service preferences join here with the areas
  // that own them.
}

}  // namespace

// static
SessionRegistryKey SessionRegistryKey::ForPartition(std::string_view partition, bool in_memory) {
  return SessionRegistryKey{SessionKeyKind::kPartition, std::string(partition), in_memory};
}

// static
SessionRegistryKey SessionRegistryKey::ForPath(const base::FilePath& path) {
  return SessionRegistryKey{SessionKeyKind::kPath, path.value(), false};
}

// The map is allocated once and never freed, so a context destroyed late in the process's exit can
// still look itself up. The language makes the first call thread-safe.
SessionRegistry& SessionRegistryGet() {
  static SessionRegistry* const registry = new SessionRegistry;
  return *registry;
}

// static
SessionContext* SessionContext::ForPartition(std::string_view partition,
                                             bool in_memory,
                                             base::Value::Dict options) {
  return FindOrMake(SessionRegistryKey::ForPartition(partition, in_memory), std::move(options));
}

// static
SessionContext* SessionContext::ForPartitionName(std::string_view name, base::Value::Dict options) {
  if (name.starts_with(kPersistentPartitionPrefix)) {
    // The prefix comes off once: "persist:persist:x" becomes the on-disk partition "persist:x",
    // and "persist:" alone leaves the empty name.
    name.remove_prefix(kPersistentPartitionPrefix.size());
    return ForPartition(name, /*in_memory=*/false, std::move(options));
  }
  // "work" gives in_memory = true; the empty name gives false, which makes it the default session.
  return ForPartition(name, /*in_memory=*/!name.empty(), std::move(options));
}

// static
SessionContext* SessionContext::ForPath(const base::FilePath& path, base::Value::Dict options) {
  return FindOrMake(SessionRegistryKey::ForPath(path), std::move(options));
}

// static
SessionContext* SessionContext::FindOrMake(SessionRegistryKey key, base::Value::Dict options) {
  SessionRegistry& registry = SessionRegistryGet();
  // On a hit the new options are dropped, so a live session keeps the cache setting it was made
  // with.
  if (const auto it = registry.find(key); it != registry.end())
    return it->second;
  // The key is copied, not moved, because the second lookup and the emplace still need it. The
  // unique_ptr destroys the new context if that lookup finds another one.
  auto context = std::unique_ptr<SessionContext>(new SessionContext(key, std::move(options)));
  // Nothing that construction calls can ask for a session today; should that change, the context
  // handed out first stays, since others may hold it already.
  if (const auto it = registry.find(key); it != registry.end())
    return it->second;
  // From here the raw pointer in the registry is what keeps the context reachable; DestroyAll
  // deletes it.
  SessionContext* made = context.release();
  registry.emplace(std::move(key), made);
  return made;
}

// static
void SessionContext::ShutDownDownloadManagers() {
  for (const auto& [key, context] : SessionRegistryGet()) {
    if (content::DownloadManager* manager = content::DownloadManager::FromContextIfMade(context))
      manager->Shutdown();
  }
}

// static
void SessionContext::DestroyAll() {
  SessionRegistry& registry = SessionRegistryGet();
  // The pointers are collected first because each destructor erases its own map entry, which would
  // invalidate the iterator of a loop over the registry.
  std::vector<SessionContext*> contexts;
  SessionContext* default_session = nullptr;
  for (const auto& [key, context] : registry) {
    if (key.IsDefaultSession())
      default_session = context;
    else
      contexts.push_back(context);
  }
  if (default_session)
    contexts.push_back(default_session);
  for (SessionContext* context : contexts)
    delete context;
  // Contexts made while others were destroyed are not left behind either.
  while (!registry.empty())
    delete registry.begin()->second;
}

// static
base::FilePath SessionContext::StoragePathFor(const SessionRegistryKey& key) {
  // No folder lookup is needed for a path key, so a path session works even when the session-data
  // folder is unknown.
  if (key.kind == SessionKeyKind::kPath)
    return base::FilePath(key.text);
  base::FilePath session_data;
  if (!base::PathService::Get(kPathKeySessionData, &session_data)) {
    LOG(WARNING) << "the session-data folder is unknown: sessions keep their data in memory";
    return base::FilePath();
  }
  if (key.in_memory || key.text.empty())
    return session_data;
  return session_data.Append(kPartitionsFolderName).Append(content::PartitionFolderName(key.text));
}

// static
SessionContext* SessionContext::FromBrowserContext(content::BrowserContext* context) {
  if (!context)
    return nullptr;
  // Compares addresses with the live sessions instead of casting, so a context of another class is
  // recognised as foreign without being read as a session. The cost grows with the number of
  // sessions.
  for (const auto& [key, session] : SessionRegistryGet()) {
    if (session == context)
      return session;
  }
  return nullptr;
}

// Members are initialised in declaration order, and key_ is declared first. The later initialisers
// read key_ because the parameter has been moved from by then.
SessionContext::SessionContext(SessionRegistryKey key, base::Value::Dict options)
    : key_(std::move(key)),
      extra_prefs_(std::make_shared<prefs::InMemoryPrefStore>()),
      storage_path_(StoragePathFor(key_)),
      in_memory_(key_.in_memory),
      tls_config_(std::make_unique<net::TlsConfig>()),
      scheme_handler_registry_(std::make_unique<SchemeHandlerRegistry>()) {
  // Both cache settings are read from the command line once, here; a later change of the switches
  // does not reach a live session.
  http_cache_enabled_ = HttpCacheEnabled(options);
  max_http_cache_size_ = MaxHttpCacheSize();
  // A failure is only logged: the context is still made and registered, with its preferences
  // working from memory.
  if (!in_memory_ && !storage_path_.empty() && !base::CreateDirectory(storage_path_)) {
    LOG(ERROR) << "cannot create the session folder " << storage_path_.value()
               << "; its preferences will not be saved";
  }
  // Must come before the download delegate, which is given the raw pointer to the service made
  // here.
  PrefsInit();
  download_delegate_ = std::make_unique<SessionDownloadDelegate>(
      content::DownloadManager::ForContext(this), prefs_.get());
  // The cookie change notifier and, for persistent sessions, the extension system's start-up
  // join here with the areas that own them.
}

SessionContext::~SessionContext() {
  // Downloads end first, while what they use exists; their items go with the manager's shutdown.
  content::DownloadManager::ForContext(this)->Shutdown();
  // The delegate goes after the manager's shutdown, because the manager may still ask it while
  // downloads end.
  download_delegate_.reset();
  // Stops listening before the partition's cookie manager goes, so that no re-registration runs.
  cookie_change_notifier_.reset();
  // The engine's own shutdown first, while the session's state still exists.
  ShutdownStoragePartitions();
  // From here holders of weak pointers see null instead of a session that is partly torn down.
  weak_factory_.InvalidateWeakPtrs();
  // The engine's factories of the session's loads, which hold views of it, are gone by now.
  scheme_handler_registry_.reset();
  // The arbiter holds a pointer to granted_devices_, a member that outlives this destructor body.
  permission_arbiter_.reset();
  display_media_handler_ = DisplayMediaHandler();
  tls_config_client_.reset();
  tls_config_.reset();
  SessionRegistry& registry = SessionRegistryGet();
  // Checks the pointer as well as the key: a context that FindOrMake discards in favour of another
  // with the same key must not erase that other one's entry.
  if (const auto it = registry.find(key_); it != registry.end() && it->second == this)
    registry.erase(it);
  prefs_.reset();
  extra_prefs_.reset();
}

base::FilePath SessionContext::GetPath() {
  return storage_path_;
}

bool SessionContext::IsInMemory() {
  return in_memory_;
}

content::PermissionControllerDelegate* SessionContext::GetPermissionControllerDelegate() {
  return GetPermissionArbiter();
}

std::optional<net::TlsConfig> SessionContext::GetTlsConfig() const {
  if (!tls_config_)
    return std::nullopt;
  // Returns a copy, so changing the result has no effect until it is passed to SetTlsConfig.
  return *tls_config_;
}

void SessionContext::SetTlsConfig(net::TlsConfig config) {
  tls_config_ = std::make_unique<net::TlsConfig>(std::move(config));
  // Before the first SetTlsConfigClient nobody listens; the stored configuration is then handed
  // over when a network context is made.
  if (tls_config_client_.is_bound())
    tls_config_client_->OnTlsConfigUpdated(*tls_config_);
}

void SessionContext::SetTlsConfigClient(ipc::PendingRemote<net::TlsConfigClient> client) {
  // Closes the pipe to the previous network context, so later changes go to the newest one alone.
  tls_config_client_.reset();
  tls_config_client_.Bind(std::move(client));
}

PermissionArbiter* SessionContext::GetPermissionArbiter() {
  if (!permission_arbiter_)
    permission_arbiter_ = std::make_unique<PermissionArbiter>(&granted_devices_);
  return permission_arbiter_.get();
}

std::string SessionContext::MediaDeviceSalt() {
  if (!media_device_salt_)
    media_device_salt_ = std::make_unique<MediaDeviceSaltHolder>(prefs_.get());
  return media_device_salt_->GetSalt();
}

CookieChangeNotifier* SessionContext::GetCookieChangeNotifier() {
  if (!cookie_change_notifier_)
    cookie_change_notifier_ = std::make_unique<CookieChangeNotifier>(this);
  return cookie_change_notifier_.get();
}

bool SessionContext::DispatchDisplayMediaRequest(const content::MediaStreamRequest& request,
                                                 content::MediaResponseCallback reply) {
  if (!display_media_handler_)
    return false;
  // A copy: the handler may replace itself while it runs.
  DisplayMediaHandler handler = display_media_handler_;
  handler.Run(request, std::move(reply));
  // True says that the handler was run, not that it has already answered.
  return true;
}

std::string SessionContext::UserAgent() const {
  if (user_agent_override_)
    return *user_agent_override_;
  if (EmbedderBrowserClient* client = EmbedderBrowserClient::Get())
    return client->UserAgentGet();
  return ApplicationUserAgent();
}

bool SessionContext::SetUserAgent(std::string user_agent) {
  // Checked before the move, so a refused text leaves the earlier override in place.
  if (!net::IsValidHeaderValue(user_agent))
    return false;
  user_agent_override_ = std::move(user_agent);
  return true;
}

void SessionContext::PrefsInit() {
  // An in-memory session must not touch the file of the session whose folder it borrows.
  base::FilePath preference_file;
  // Otherwise the path stays empty, and the store then works without a file.
  if (!in_memory_ && !storage_path_.empty())
    preference_file = storage_path_.Append(kSessionPreferencesFileName);
  auto user_prefs = std::make_unique<prefs::JsonPrefStore>(
      std::move(preference_file), base::ThreadPool::CreateSequencedTaskRunner());
  // The file is read before the service is created, so the first reader of prefs_ already gets the
  // saved values.
  user_prefs->ReadPrefs();

  prefs::PrefServiceFactory factory;
  factory.set_command_line_prefs(extra_prefs_);
  factory.set_user_prefs(std::move(user_prefs));
  auto registry = std::make_unique<prefs::PrefRegistry>();
  RegisterSessionPrefs(registry.get());
  prefs_ = factory.Create(std::move(registry));
  // The spell-check default (the locale's dictionary when kSpellCheckDictionariesPref is empty)
  // joins here with the spell-check support.
}

}  // namespace brindlex
