// What every SQLite database that a session keeps on disk (its cookies, its pages' local storage)
// has in common: the file is only ever a regular file of this user's, readable by its owner only
// and never reached through a symbolic link, and a file that is not such a database is moved aside
// to "<name>.bad" (with the journals SQLite keeps beside it) rather than lost or overwritten.
//
// Statements are constant texts with bound parameters, never SQL made from what they store.
//
// Threading: plain functions; the calls block on the disk.
#ifndef ENGINE_NET_SQLITE_FILES_H_
#define ENGINE_NET_SQLITE_FILES_H_

#include <memory>
#include <string_view>

#include "engine/base/file_path.h"

struct sqlite3;
struct sqlite3_stmt;

namespace net {

inline constexpr std::string_view kDamagedDatabaseSuffix = ".bad";

struct SqliteStatementDeleter {
  void operator()(sqlite3_stmt* statement) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter>;

struct SqliteDatabaseDeleter {
  void operator()(sqlite3* db) const;
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteDatabaseDeleter>;

// None (and `*rc` tells why) when `sql` does not compile against the database.
SqliteStatement SqlitePrepare(sqlite3* db, const char* sql, int* rc);

// Whether a result code says the file is no database, or a damaged one.
bool SqliteIsDamage(int rc);

enum class SqliteOpenResult { kOpened, kDamaged, kFailed };

// Opens the database at `path` read-write, making it (and its folder) when `create`: the file is
// made owner-only, or given that mode through the descriptor opened (no other file's mode is ever
// changed), and neither that check nor SQLite follows a link. kFailed for a link, another user's
// file, a lock or a failing disk; kDamaged for a file SQLite cannot read as a database.
SqliteOpenResult SqliteOpenOwnerOnly(const base::FilePath& path, bool create, SqliteDatabase* db);

// Moves the file at `path` and its journals aside to "<path>.bad" (logged with `what`, never the
// contents), so that the next database made there does not lose what it held.
void MoveDamagedDatabaseAside(const base::FilePath& path, std::string_view what);

}  // namespace net

#endif  // ENGINE_NET_SQLITE_FILES_H_
