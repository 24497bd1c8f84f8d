#include "engine/net/sqlite_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"

namespace net {
namespace {

// The files SQLite may keep beside a database; they go with it when it is moved aside.
constexpr std::string_view kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};
constexpr int kOwnerOnly = 0600;

// Makes sure `path` is a regular file of this user's, readable by its owner only, never going
// through a link: a link there (another program's, or planted) would have the database read,
// written or made, and its mode changed, wherever it points. A missing file is made empty; a file
// there already gets its mode through the descriptor opened here, so no other file is touched.
// SQLite gives the journals it creates beside a database the database's own mode, so they are
// owner-only too.
bool PrepareOwnerOnlyFile(const base::FilePath& path, bool create) {
  int fd = HANDLE_EINTR(open(path.value().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (fd < 0 && errno == ENOENT && create) {
    fd = HANDLE_EINTR(
        open(path.value().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
  }
  if (fd < 0)
    return false;
  struct stat info = {};
  const bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      ((info.st_mode & 0777) == kOwnerOnly || fchmod(fd, kOwnerOnly) == 0);
  close(fd);
  return usable;
}

}  // namespace

void SqliteStatementDeleter::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

void SqliteDatabaseDeleter::operator()(sqlite3* db) const {
  sqlite3_close(db);
}

SqliteStatement SqlitePrepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* statement = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  return SqliteStatement(*rc == SQLITE_OK ? statement : nullptr);
}

bool SqliteIsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

SqliteOpenResult SqliteOpenOwnerOnly(const base::FilePath& path, bool create, SqliteDatabase* db) {
  db->reset();
  if (create && !base::CreateDirectory(path.DirName()))
    return SqliteOpenResult::kFailed;
  // A file left by an earlier run or another program may be readable by others.
  if (!PrepareOwnerOnlyFile(path, create)) {
    LOG(ERROR) << "the database " << path.value()
               << " is not a file of this user's that can be opened";
    return SqliteOpenResult::kFailed;
  }
  sqlite3* opened = nullptr;
  // Nor does SQLite follow a link that replaced the file since.
  const int rc = sqlite3_open_v2(path.value().c_str(), &opened,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // SQLite hands out a connection even when it fails, to be closed all the same.
  db->reset(opened);
  if (rc != SQLITE_OK)
    return SqliteIsDamage(rc) ? SqliteOpenResult::kDamaged : SqliteOpenResult::kFailed;
  sqlite3_extended_result_codes(opened, 1);
  return SqliteOpenResult::kOpened;
}

void MoveDamagedDatabaseAside(const base::FilePath& path, std::string_view what) {
  const base::FilePath damaged(path.value() + std::string(kDamagedDatabaseSuffix));
  LOG(ERROR) << "the " << what << " database " << path.value() << " cannot be read; kept as "
             << damaged.value() << ", starting empty";
  base::Move(path, damaged);
  // A journal left beside the file belongs to it: beside the new database SQLite would apply it
  // there.
  for (std::string_view suffix : kCompanionSuffixes) {
    const base::FilePath companion(path.value() + std::string(suffix));
    if (base::PathExists(companion))
      base::Move(companion, base::FilePath(damaged.value() + std::string(suffix)));
  }
}

}  // namespace net
