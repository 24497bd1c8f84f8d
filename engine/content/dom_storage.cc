/*
 * Keeps string items per origin in memory and, for a partition on disk, mirrors them into SQLite.
 * The first use of a LocalStorageContext reads the whole database into its areas; from then on
 * reads come from memory, and the file is only written. A change goes through an area, then
 * AreaChanged() marks the origin dirty and starts a delayed flush, which rewrites the items of the
 * dirty origins in one transaction. The area does not know its context, so a change that is not
 * reported stays in memory. Session storage uses the same areas without any of the disk steps.
 */
#include "engine/content/dom_storage.h"

#include <sqlite3.h>

#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/page_contents.h"

namespace content {
namespace {

// How long changes wait before they are written: a page setting many items costs one write.
constexpr base::TimeDelta kFlushDelay = base::TimeDelta::FromSeconds(1);
// Has to equal the user_version that the schema text sets, or a database made here would be taken
// for damaged at its next opening.
constexpr int64_t kSchemaVersion = 1;

// Keys and values are blobs so that their UTF-16 units come back exactly, unpaired surrogates
// included, with no text conversion.
constexpr char kCreateSchemaSql[] =
    "CREATE TABLE items("
    "origin TEXT NOT NULL,"
    "key BLOB NOT NULL,"
    "value BLOB NOT NULL,"
    "PRIMARY KEY(origin, key));"
    "PRAGMA user_version = 1;";
// Also serves as the layout check in EnsureSchema(), since it names each column.
constexpr char kSelectSql[] = "SELECT origin, key, value FROM items";
constexpr char kDeleteSql[] = "DELETE FROM items WHERE origin = ?1";
constexpr char kInsertSql[] = "INSERT INTO items(origin, key, value) VALUES(?1, ?2, ?3)";

// Only the address matters, as a key for the page's user data that no other code can hit upon; the
// value is not read.
const char kSessionStorageKey = 0;

// Counts code units, not characters: "key" with "value" is (3 + 5) * 2 = 16 bytes.
size_t ItemBytes(const std::u16string& key, const std::u16string& value) {
  return (key.size() + value.size()) * sizeof(char16_t);
}

// SQLite returns a null pointer for an empty blob, which becomes an empty string. An odd byte
// count is rounded down: 5 bytes give 2 code units.
std::u16string TextOfColumn(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const char16_t*>(sqlite3_column_blob(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return bytes ? std::u16string(bytes, static_cast<size_t>(size) / sizeof(char16_t))
               : std::u16string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the text need not outlive the call. An empty
// string still has a non-null data(), so it is bound as an empty blob and not as NULL, which the
// columns refuse.
bool BindText16(sqlite3_stmt* statement, int index, const std::u16string& text) {
  return sqlite3_bind_blob64(statement, index, text.data(), text.size() * sizeof(char16_t),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

// The origin is parameter 1 in both the delete and the insert statement.
bool BindOrigin(sqlite3_stmt* statement, const std::string& origin) {
  return sqlite3_bind_text64(statement, 1, origin.data(), origin.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

// Gives an empty database its layout and checks that any other has it.
net::SqliteOpenResult EnsureSchema(sqlite3* db) {
  // Each later step stores its code here, and the lambda sorts the latest one into damage, which
  // lets the file be moved aside, or a plain failure, which leaves it alone.
  int rc = SQLITE_OK;
  const auto failure = [&rc] {
    return net::SqliteIsDamage(rc) ? net::SqliteOpenResult::kDamaged
                                   : net::SqliteOpenResult::kFailed;
  };
  // The first read of the file: a file that is no database fails here.
  net::SqliteStatement version = net::SqlitePrepare(db, "PRAGMA user_version", &rc);
  if (!version || (rc = sqlite3_step(version.get())) != SQLITE_ROW)
    return failure();
  const int64_t schema_version = sqlite3_column_int64(version.get(), 0);
  // Ends the read before the schema is created on the same connection.
  version.reset();
  if (schema_version == 0) {
    // An empty file is a new database; anything else is not ours.
    net::SqliteStatement tables = net::SqlitePrepare(db, "SELECT count(*) FROM sqlite_master", &rc);
    if (!tables || (rc = sqlite3_step(tables.get())) != SQLITE_ROW)
      return failure();
    if (sqlite3_column_int64(tables.get(), 0) != 0)
      return net::SqliteOpenResult::kDamaged;
    tables.reset();
    rc = sqlite3_exec(db, kCreateSchemaSql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? net::SqliteOpenResult::kOpened : failure();
  }
  if (schema_version != kSchemaVersion)
    return net::SqliteOpenResult::kDamaged;
  // Preparing is enough to test the layout: a missing table or column fails here without a row
  // being read.
  net::SqliteStatement select = net::SqlitePrepare(db, kSelectSql, &rc);
  // The low byte is the primary code, so an extended one such as 513 (SQLITE_ERROR_RETRY) still
  // counts as SQLITE_ERROR (1).
  if (!select)
    return (rc & 0xff) == SQLITE_ERROR ? net::SqliteOpenResult::kDamaged : failure();
  return net::SqliteOpenResult::kOpened;
}

}  // namespace

std::optional<std::u16string> DomStorageArea::Key(size_t index) const {
  if (index >= items_.size())
    return std::nullopt;
  // Walks the map from its start, so the cost grows with the index, and adding or removing a key
  // can shift the index of others.
  return std::next(items_.begin(), static_cast<std::ptrdiff_t>(index))->first;
}

std::optional<std::u16string> DomStorageArea::GetItem(const std::u16string& key) const {
  const auto found = items_.find(key);
  if (found == items_.end())
    return std::nullopt;
  return found->second;
}

bool DomStorageArea::SetItem(const std::u16string& key, const std::u16string& value) {
  const auto found = items_.find(key);
  const size_t old_bytes = found == items_.end() ? 0 : ItemBytes(key, found->second);
  // The old pair is already part of bytes_, so the subtraction cannot wrap. With only
  // "key"="value" stored (16 bytes), setting "key" to "hi" gives 16 - 16 + 10 = 10. Landing
  // exactly on the quota is allowed.
  const size_t new_bytes = bytes_ - old_bytes + ItemBytes(key, value);
  if (new_bytes > kQuotaBytes)
    return false;
  items_[key] = value;
  bytes_ = new_bytes;
  return true;
}

bool DomStorageArea::RemoveItem(const std::u16string& key) {
  const auto found = items_.find(key);
  if (found == items_.end())
    return false;
  bytes_ -= ItemBytes(key, found->second);
  items_.erase(found);
  return true;
}

bool DomStorageArea::Clear() {
  const bool had_items = !items_.empty();
  items_.clear();
  bytes_ = 0;
  return had_items;
}

// An empty path is how the other methods recognise an in-memory partition.
LocalStorageContext::LocalStorageContext(base::FilePath folder)
    : database_path_(folder.empty()
                         ? base::FilePath()
                         : folder.Append(kLocalStorageFolderName).Append(kLocalStorageFileName)) {}

LocalStorageContext::~LocalStorageContext() {
  Flush();
}

DomStorageArea* LocalStorageContext::OpenArea(const std::string& origin) {
  if (!EnsureLoaded())
    return nullptr;
  // Map nodes do not move, so the pointer stays good while other origins are added. Loading, which
  // replaces the whole map, has happened by now.
  return &areas_[origin];
}

void LocalStorageContext::AreaChanged(const std::string& origin) {
  if (database_path_.empty() || unusable_)
    return;
  // A set, so many changes to one origin before the flush cost one rewrite.
  dirty_.insert(origin);
  ScheduleFlush();
}

void LocalStorageContext::Delete(const std::optional<std::string>& origin) {
  // Loading first lets a deletion reach origins that are on disk but have not been opened in this
  // run.
  if (!EnsureLoaded())
    return;
  for (auto& [area_origin, area] : areas_) {
    if (origin && *origin != area_origin)
      continue;
    // Areas are emptied, not erased, so pointers from OpenArea() stay valid, and an area that was
    // already empty causes no write.
    if (area.Clear())
      AreaChanged(area_origin);
  }
}

void LocalStorageContext::Flush() {
  if (dirty_.empty())
    return;
  std::set<std::string> origins = std::move(dirty_);
  // A moved-from set has no guaranteed content, so it is emptied explicitly.
  dirty_.clear();
  WriteOrigins(origins);
}

bool LocalStorageContext::EnsureLoaded() {
  // Tested before loaded_, which is also true after a failed load.
  if (unusable_)
    return false;
  if (loaded_ || database_path_.empty()) {
    loaded_ = true;
    return true;
  }
  // Set before the attempt, so the file is read at most once per context, whatever the outcome.
  loaded_ = true;
  // With no file there is nothing to read, and db_ stays null until the first write creates the
  // database.
  if (!base::PathExists(database_path_))
    return true;
  net::SqliteOpenResult result = net::SqliteOpenOwnerOnly(database_path_, /*create=*/false, &db_);
  if (result == net::SqliteOpenResult::kOpened)
    result = EnsureSchema(db_.get());
  // Rows gather in a local map, so a read that breaks off halfway leaves no partial items in
  // areas_.
  std::map<std::string, DomStorageArea> areas;
  if (result == net::SqliteOpenResult::kOpened) {
    int rc = SQLITE_OK;
    net::SqliteStatement select = net::SqlitePrepare(db_.get(), kSelectSql, &rc);
    while (select && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* origin = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
      if (origin) {
        // Going through SetItem() keeps the area's byte count in step with its items.
        areas[origin].SetItem(TextOfColumn(select.get(), 1), TextOfColumn(select.get(), 2));
      }
    }
    // A complete read ends in SQLITE_DONE; a failed prepare or a broken step leaves its own code
    // here.
    if (rc != SQLITE_DONE) {
      result = net::SqliteIsDamage(rc) ? net::SqliteOpenResult::kDamaged
                                       : net::SqliteOpenResult::kFailed;
    }
  }
  switch (result) {
    case net::SqliteOpenResult::kOpened:
      areas_ = std::move(areas);
      return true;
    case net::SqliteOpenResult::kDamaged:
      // The connection is closed before its file is moved. The areas then start empty, and the
      // next write creates a new database.
      db_.reset();
      net::MoveDamagedDatabaseAside(database_path_, "local storage");
      return true;
    case net::SqliteOpenResult::kFailed:
      // Its items are still on the disk; writing this run's would replace them unread.
      LOG(ERROR) << "the local storage database " << database_path_.value()
                 << " cannot be opened; this run neither reads nor writes it";
      db_.reset();
      unusable_ = true;
      return false;
  }
  return false;
}

bool LocalStorageContext::WriteOrigins(const std::set<std::string>& origins) {
  // Null here when loading found no file or moved a damaged one aside.
  if (!db_) {
    net::SqliteOpenResult result = net::SqliteOpenOwnerOnly(database_path_, /*create=*/true, &db_);
    if (result == net::SqliteOpenResult::kOpened)
      result = EnsureSchema(db_.get());
    if (result != net::SqliteOpenResult::kOpened) {
      db_.reset();
      LOG(ERROR) << "cannot write the local storage database " << database_path_.value();
      return false;
    }
  }
  sqlite3* db = db_.get();
  // IMMEDIATE takes the write lock at once, so another writer is met here, before any row has
  // changed.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  int rc = SQLITE_OK;
  net::SqliteStatement remove = net::SqlitePrepare(db, kDeleteSql, &rc);
  net::SqliteStatement insert = remove ? net::SqlitePrepare(db, kInsertSql, &rc) : nullptr;
  bool written = remove && insert;
  for (auto origin = origins.begin(); written && origin != origins.end(); ++origin) {
    // Each origin's rows are deleted and its current items inserted anew, which also removes keys
    // the page dropped. The reset readies the statement for the next origin.
    written = BindOrigin(remove.get(), *origin) && sqlite3_step(remove.get()) == SQLITE_DONE &&
              sqlite3_reset(remove.get()) == SQLITE_OK;
    const auto area = areas_.find(*origin);
    if (!written || area == areas_.end())
      continue;
    // A cleared area has no items, so for it the delete above is the whole change.
    for (auto item = area->second.items().begin(); written && item != area->second.items().end();
         ++item) {
      written = BindOrigin(insert.get(), *origin) && BindText16(insert.get(), 2, item->first) &&
                BindText16(insert.get(), 3, item->second) &&
                sqlite3_step(insert.get()) == SQLITE_DONE &&
                sqlite3_reset(insert.get()) == SQLITE_OK;
    }
  }
  // Both statements are finalised first so that neither is still active when the transaction ends.
  remove.reset();
  insert.reset();
  if (written && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  // The message is read before the rollback, which would replace it.
  LOG(ERROR) << "cannot write the local storage database " << database_path_.value() << ": "
             << sqlite3_errmsg(db);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

void LocalStorageContext::ScheduleFlush() {
  // The delay runs from the first change, not the latest: with changes at 0 and 0.9 seconds, both
  // are written at about 1 second.
  if (flush_scheduled_)
    return;
  flush_scheduled_ = true;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      // Dropped unrun once the context is gone (it wrote what was pending then).
      base::BindOnce(
          [](LocalStorageContext* context) {
            // Cleared before the flush so that a later change can schedule the next one. If
            // Flush() was called directly in between, this run finds only what changed since.
            context->flush_scheduled_ = false;
            context->Flush();
          },
          weak_factory_.GetWeakPtr()),
      kFlushDelay);
}

mojom::StorageAnswer RunStorageOperation(DomStorageArea* area,
                                         const mojom::StorageRequest& request,
                                         bool* changed) {
  // Works on either kind of area and writes nothing to disk; for local storage the caller passes a
  // true *changed on to AreaChanged().
  mojom::StorageAnswer answer;
  answer.status = mojom::StorageStatus::kOk;
  *changed = false;
  // Keeps a missing item (kNone) apart from one that holds an empty text (kOk).
  const auto text_or_none = [&answer](std::optional<std::u16string> text) {
    if (text)
      answer.text = std::move(*text);
    else
      answer.status = mojom::StorageStatus::kNone;
  };
  switch (request.operation) {
    case mojom::StorageOperation::kLength:
      answer.number = static_cast<int32_t>(area->length());
      break;
    case mojom::StorageOperation::kKey:
      // A negative index is answered as none before the cast, which would turn -1 into a huge
      // unsigned number.
      text_or_none(request.index < 0 ? std::nullopt
                                     : area->Key(static_cast<size_t>(request.index)));
      break;
    case mojom::StorageOperation::kGetItem:
      text_or_none(area->GetItem(request.key));
      break;
    case mojom::StorageOperation::kSetItem:
      // Setting the value already held succeeds without counting as a change, so it costs no
      // write. A missing key yields no value and so differs even from an empty text.
      if (area->GetItem(request.key) == request.value)
        break;
      if (!area->SetItem(request.key, request.value))
        answer.status = mojom::StorageStatus::kQuotaExceeded;
      else
        *changed = true;
      break;
    // Removing a missing key still answers kOk; only *changed shows that nothing happened.
    case mojom::StorageOperation::kRemoveItem:
      *changed = area->RemoveItem(request.key);
      break;
    case mojom::StorageOperation::kClear:
      *changed = area->Clear();
      break;
  }
  return answer;
}

// static
SessionStorageNamespace* SessionStorageNamespace::ForPage(PageContents* page) {
  // The cast holds because only this function stores data under this key.
  auto* existing = static_cast<SessionStorageNamespace*>(page->GetUserData(&kSessionStorageKey));
  if (existing)
    return existing;
  auto made = std::make_unique<SessionStorageNamespace>();
  // The raw pointer is taken before ownership moves to the page, which then keeps the namespace
  // alive.
  SessionStorageNamespace* result = made.get();
  page->SetUserData(&kSessionStorageKey, std::move(made));
  return result;
}

}  // namespace content
