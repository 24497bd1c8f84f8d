// The storage pages reach as `localStorage` and `sessionStorage`: the items of one origin's area,
// a storage partition's local storage (LocalStorageContext) and a page's session storage
// (SessionStorageNamespace).
//
// Local storage is kept per origin in the partition: a partition on disk keeps it in an SQLite
// database, kLocalStorageFolderName/kLocalStorageFileName in the partition's folder (the rules of
// engine/net/sqlite_files.h: owner-only, never through a link, a damaged file moved aside to
// ".bad" and the pages start empty); an in-memory partition never writes. The database is read
// whole on first use; changes are written in one transaction shortly after they are made, at once
// on Flush(), and when the context goes, so that a crash leaves the old or the new items of an
// origin, never a part. A database that cannot be opened for another reason (another program
// holding it locked) is neither read nor replaced in that run: the pages' calls then fail.
//
// Session storage lives with its page (its user data), in memory only: the same origin's
// documents of one page share an area, other pages never see it.
//
// Keys and values are UTF-16 texts kept as given (lone surrogates too). An area holds at most
// kQuotaBytes of keys and values, two bytes a code unit; a set beyond it is refused.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_DOM_STORAGE_H_
#define ENGINE_CONTENT_DOM_STORAGE_H_

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/net/sqlite_files.h"

namespace content {

class PageContents;

inline constexpr std::string_view kLocalStorageFolderName = "Local Storage";
inline constexpr std::string_view kLocalStorageFileName = "localstorage.db";

class DomStorageArea {
 public:
  static constexpr size_t kQuotaBytes = 5 * 1024 * 1024;

  size_t length() const { return items_.size(); }
  // The key at `index` in the area's order (the keys' order); none past the end.
  std::optional<std::u16string> Key(size_t index) const;
  std::optional<std::u16string> GetItem(const std::u16string& key) const;
  // False, and nothing changes, when the area would go past kQuotaBytes.
  bool SetItem(const std::u16string& key, const std::u16string& value);
  // Whether the key was there.
  bool RemoveItem(const std::u16string& key);
  // Whether there was anything.
  bool Clear();

  const std::map<std::u16string, std::u16string>& items() const { return items_; }

 private:
  std::map<std::u16string, std::u16string> items_;
  size_t bytes_ = 0;
};

class LocalStorageContext {
 public:
  // `folder`: the partition's folder; empty for an in-memory partition.
  explicit LocalStorageContext(base::FilePath folder);
  LocalStorageContext(const LocalStorageContext&) = delete;
  LocalStorageContext& operator=(const LocalStorageContext&) = delete;
  // Writes what is pending.
  ~LocalStorageContext();

  // The area of `origin` (serialised; never an opaque one), made empty on first use; null when the
  // database cannot be opened this run. Call AreaChanged() after changing it.
  DomStorageArea* OpenArea(const std::string& origin);
  // Schedules the write of `origin`'s area.
  void AreaChanged(const std::string& origin);
  // Empties the area of `origin`, or every area when none is given.
  void Delete(const std::optional<std::string>& origin);
  // Writes every pending change now.
  void Flush();

  const base::FilePath& database_path() const { return database_path_; }

 private:
  // Reads the database on first use; false when it cannot be opened.
  bool EnsureLoaded();
  bool WriteOrigins(const std::set<std::string>& origins);
  void ScheduleFlush();

  const base::FilePath database_path_;
  bool loaded_ = false;
  bool unusable_ = false;
  net::SqliteDatabase db_;
  std::map<std::string, DomStorageArea> areas_;
  std::set<std::string> dirty_;
  bool flush_scheduled_ = false;
  base::WeakPtrFactory<LocalStorageContext> weak_factory_{this};
};

class SessionStorageNamespace : public base::SupportsUserData::Data {
 public:
  // `page`'s namespace, made on first use.
  static SessionStorageNamespace* ForPage(PageContents* page);

  DomStorageArea* OpenArea(const std::string& origin) { return &areas_[origin]; }

 private:
  std::map<std::string, DomStorageArea> areas_;
};

// Runs a page's call on `area`; `*changed` tells whether the items changed.
mojom::StorageAnswer RunStorageOperation(DomStorageArea* area,
                                         const mojom::StorageRequest& request,
                                         bool* changed);

}  // namespace content

#endif  // ENGINE_CONTENT_DOM_STORAGE_H_
