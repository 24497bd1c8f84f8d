// SessionContext: everything one session owns in the main process: its storage folder, its
// preferences, its HTTP cache settings and its user agent. It is the runtime's browser context
// (engine/content/browser_context.h): pages made for the session use it, and the script's
// session object wraps one.
//
// Sessions are known by a SessionRegistryKey: a partition name with an in-memory flag, or a
// storage path. The live-session registry hands out one context per key, made on first request
// (SessionContext::ForPartition, SessionContext::ForPath), and keeps it until the start-up stages
// destroy every session after the main loop (SessionContext::DestroyAll, the default session
// last).
//
// Storage folders:
//   - a path session: the given path;
//   - the default session (empty partition name) and every in-memory session: the session-data
//     folder (path key kPathKeySessionData, 11002), which nothing of an in-memory session reads or
//     writes;
//   - any other partition: <session data>/kPartitionsFolderName/<folder>, where <folder> is
//     content::PartitionFolderName(name). A lower-case name keeps the folder it always had (its
//     own text, with bytes other than letters, digits, '-', '_' and inner '.' escaped as %XX);
//     an upper-case letter is escaped too, so "Work" (%57ork) and "work" are different sessions
//     with different folders, also on file systems that ignore case.
//
// TLS: the session's configuration starts with the engine's defaults. Each network context made
// for the session gets a copy of it, and the session keeps the remote of that context's
// TLS-configuration client (the last one made), through which every later change reaches the
// context at once.
//
// Preferences: a JSON file, kSessionPreferencesFileName in the storage folder, read when the
// context is made and written atomically (temporary file beside it, flushed, renamed) on an
// ordered worker-pool runner after each change; a missing or unusable file reads as empty (see
// engine/prefs/json_pref_store.h). An in-memory session keeps its preferences in memory only; so
// does a session whose folder is unknown (logged).
//
// Ownership: the registry does not own the contexts; DestroyAll() destroys them, and a context
// that is destroyed leaves the registry. Threading: UI thread only; the registry is made once,
// thread-safely. The context needs the worker pool (for its preference writes) and a current
// default task runner (to schedule them).
#ifndef SRC_BROWSER_SESSION_CONTEXT_H_
#define SRC_BROWSER_SESSION_CONTEXT_H_

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/browser_context.h"
#include "engine/content/media_stream_request.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/remote.h"
#include "engine/net/tls_config.h"
#include "engine/net/tls_config_client.h"
#include "engine/prefs/in_memory_pref_store.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/granted_device_store.h"
#include "src/browser/scheme_handler_registry.h"

namespace brindlex {

class CookieChangeNotifier;
class SessionDownloadDelegate;

// The options dictionary's boolean that turns the HTTP cache on or off (5 characters).
inline constexpr std::string_view kCacheOptionKey = "cache";
// The main process's switches: no HTTP cache in any session, and the cache's size limit in bytes.
inline constexpr std::string_view kDisableHttpCacheSwitch = "disable-http-cache";
inline constexpr std::string_view kDiskCacheSizeSwitch = "disk-cache-size";

// The folder of the named partitions' folders (10 characters), and the preference file (11).
inline constexpr std::string_view kPartitionsFolderName = "partitions";
inline constexpr std::string_view kSessionPreferencesFileName = "preferences";

// The session's own preferences.
// The folder a file chooser last opened (25 characters); empty by default.
inline constexpr std::string_view kLastSelectedDirectoryPref = "selectfile.last_directory";
// Where downloads go (26 characters); the default download folder by default.
inline constexpr std::string_view kDownloadDirectoryPref = "download.default_directory";
// How a page is saved (26 characters): 0, the page's HTML only, by default.
inline constexpr std::string_view kSavePageTypePref = "savefile.default_page_type";
// The spell-check languages (23 characters); an empty list by default.
inline constexpr std::string_view kSpellCheckDictionariesPref = "spellcheck.dictionaries";

enum class SessionKeyKind : int32_t {
  kPartition = 0,
  kPath = 1,
};

struct SessionRegistryKey {
  static SessionRegistryKey ForPartition(std::string_view partition, bool in_memory);
  static SessionRegistryKey ForPath(const base::FilePath& path);

  // The persistent session with the empty partition name.
  bool IsDefaultSession() const {
    return kind == SessionKeyKind::kPartition && text.empty() && !in_memory;
  }

  // By kind, then text (byte-wise), then flag.
  friend auto operator<=>(const SessionRegistryKey&, const SessionRegistryKey&) = default;
  friend bool operator==(const SessionRegistryKey&, const SessionRegistryKey&) = default;

  SessionKeyKind kind = SessionKeyKind::kPartition;
  // The partition name, or the storage path as UTF-8.
  std::string text;
  // Always false for a path.
  bool in_memory = false;
};

class MediaDeviceSaltHolder;
class PermissionArbiter;
class SessionContext;

// A script's partition name that starts so names a session kept on disk, by the rest of the name.
inline constexpr std::string_view kPersistentPartitionPrefix = "persist:";

// Key -> live context; not owning.
using SessionRegistry = std::map<SessionRegistryKey, SessionContext*>;
SessionRegistry& SessionRegistryGet();

class SessionContext : public content::BrowserContext {
 public:
  // The live context of the key, made when there is none; `options` is used only when a context
  // is made. The storage path of ForPath() is used as given: the caller checks that it is
  // absolute.
  static SessionContext* ForPartition(std::string_view partition,
                                      bool in_memory,
                                      base::Value::Dict options);
  static SessionContext* ForPath(const base::FilePath& path, base::Value::Dict options);
  // The session a script's partition name gives: the empty name the default session; a name
  // with kPersistentPartitionPrefix (exactly, case and all) the session on disk of the rest of
  // the name (the prefix alone: the default session); any other name an in-memory session of
  // the whole name.
  static SessionContext* ForPartitionName(std::string_view name, base::Value::Dict options);

  // `context` when it is a live session context; null for any other browser context (a test's
  // own) and for null.
  static SessionContext* FromBrowserContext(content::BrowserContext* context);

  // Shuts down the download manager of every live context that has one, in the registry's order:
  // its downloads end and their observers hear it while the sessions and their scripts still
  // live. Makes no manager.
  static void ShutDownDownloadManagers();
  // Destroys every live context, the default session last, and leaves the registry empty.
  static void DestroyAll();

  // The storage folder that a key's session uses (see the file comment); empty when the
  // session-data folder is unknown.
  static base::FilePath StoragePathFor(const SessionRegistryKey& key);

  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;
  // Leaves the registry; pending preference writes are handed to the worker pool.
  ~SessionContext() override;

  // content::BrowserContext:
  base::FilePath GetPath() override;
  bool IsInMemory() override;
  content::PermissionControllerDelegate* GetPermissionControllerDelegate() override;

  // SessionPermissionArbiter: made on first call, lives as long as the context.
  PermissionArbiter* GetPermissionArbiter();
  // The listener of the default partition's cookie changes: made on first call (it needs the
  // process's IPC support, which not every user of a session has), lives as long as the context.
  CookieChangeNotifier* GetCookieChangeNotifier();
  // SessionMediaDeviceSalt: the salt of the media-device ids the session's pages see; its holder
  // is made on first call (writing a first salt into the preferences) and lives as long as the
  // context.
  std::string MediaDeviceSalt();
  // The schemes the session's script serves or took over; never null while the context lives.
  SchemeHandlerRegistry* GetSchemeHandlerRegistry() { return scheme_handler_registry_.get(); }
  // The devices granted to origins while no device-permission handler decides.
  GrantedDeviceStore& granted_devices() { return granted_devices_; }

  // The application's chooser of display-media sources (SessionSetDisplayMediaHandler); an
  // empty one removes it. The handler answers through the reply, now or later.
  using DisplayMediaHandler = base::RepeatingCallback<void(const content::MediaStreamRequest&,
                                                           content::MediaResponseCallback)>;
  void SetDisplayMediaHandler(DisplayMediaHandler handler) {
    display_media_handler_ = std::move(handler);
  }
  // DisplayMediaRequestDispatch: false, with `reply` released unrun, when no handler is set.
  bool DispatchDisplayMediaRequest(const content::MediaStreamRequest& request,
                                   content::MediaResponseCallback reply);

  const SessionRegistryKey& key() const { return key_; }
  const base::FilePath& storage_path() const { return storage_path_; }
  bool in_memory() const { return in_memory_; }
  bool http_cache_enabled() const { return http_cache_enabled_; }
  // 0: the engine's default size.
  int max_http_cache_size() const { return max_http_cache_size_; }

  // The override when one is set (an empty one counts), else the browser client's user agent.
  std::string UserAgent() const;
  // Pages loaded already keep the user agent they have. A text holding CR, LF or NUL, which no
  // request could send, is refused: false, and the override stays as it was.
  bool SetUserAgent(std::string user_agent);

  // SessionTlsConfigGet: a copy of the session's TLS configuration; none once it is gone.
  std::optional<net::TlsConfig> GetTlsConfig() const;
  // SessionTlsConfigSet: replaces the configuration; when a network context's client is held,
  // the context gets a copy at once.
  void SetTlsConfig(net::TlsConfig config);
  // SessionTlsClientSet: holds `client` (bound here, on the UI thread) in place of the one held
  // before, which is closed.
  void SetTlsConfigClient(ipc::PendingRemote<net::TlsConfigClient> client);

  // The session's preferences, from construction to destruction.
  prefs::PrefService* prefs() const { return prefs_.get(); }
  // The store of values that the runtime sets for the session without writing them to its file;
  // they win over the file's values.
  const std::shared_ptr<prefs::InMemoryPrefStore>& extra_prefs() const { return extra_prefs_; }

  base::WeakPtr<SessionContext> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  SessionContext(SessionRegistryKey key, base::Value::Dict options);

  static SessionContext* FindOrMake(SessionRegistryKey key, base::Value::Dict options);

  // (Re)makes the preference service from the preference file.
  void PrefsInit();

  const SessionRegistryKey key_;
  std::shared_ptr<prefs::InMemoryPrefStore> extra_prefs_;
  std::unique_ptr<prefs::PrefService> prefs_;
  // The answers to the session's download manager.
  std::unique_ptr<SessionDownloadDelegate> download_delegate_;
  std::optional<std::string> user_agent_override_;
  const base::FilePath storage_path_;
  const bool in_memory_;
  bool http_cache_enabled_ = true;
  int max_http_cache_size_ = 0;
  DisplayMediaHandler display_media_handler_;
  // Before the arbiter, which refers to it.
  GrantedDeviceStore granted_devices_;
  std::unique_ptr<PermissionArbiter> permission_arbiter_;
  std::unique_ptr<CookieChangeNotifier> cookie_change_notifier_;
  // After the preferences, which it reads.
  std::unique_ptr<MediaDeviceSaltHolder> media_device_salt_;
  std::unique_ptr<net::TlsConfig> tls_config_;
  std::unique_ptr<SchemeHandlerRegistry> scheme_handler_registry_;
  ipc::Remote<net::TlsConfigClient> tls_config_client_;
  base::WeakPtrFactory<SessionContext> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SESSION_CONTEXT_H_
