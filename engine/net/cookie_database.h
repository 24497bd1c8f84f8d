// CookieDatabase: the cookies of a network context kept on disk between runs, in an SQLite
// database readable and writable by its owner only.
//
// The file is only ever a regular file of this user's, opened without following a symbolic link:
// a link in its place (or anything else there) is neither read nor written, made nor given a mode,
// and counts as a database that cannot be opened (below). The mode is set on the file opened, never
// on a name that could lead elsewhere.
//
// The database holds one table, `cookies`, keyed by (name, domain, path, partition_key), with
// its layout's version in `PRAGMA user_version`. Times are microseconds since the Unix epoch as
// 64-bit integers, exact to the microsecond; a session cookie's expiry is NULL. The statements
// are constant texts given the cookie's fields as bound parameters, never SQL made from them.
//
// Save() replaces the cookies in one transaction, so the next run after a crash or a full disk
// finds the old set or the new one, never a part of either. Load() skips a row that has expired
// or that no store would take (that cookie alone is lost); a file that is not such a database is
// moved aside to "<name>.bad", with its journal, so that the next save does not lose it, logged
// without its contents, and reads as no cookies. A missing file reads as no cookies; Save()
// creates it. A database that cannot be opened for another reason (a lock, a failing disk) is
// left as it is and is not written this run, so that its cookies are not replaced unread.
//
// Values: a database made for encrypted cookies writes each value as a BLOB, the engine's
// encryption of it (engine/os_crypt), and deletes with overwriting, so that no value is left in
// the clear in the file; otherwise it writes the value as TEXT. Load() reads both kinds whatever
// the database was made for: a TEXT value as it stands (a file written before encryption was on
// moves to encrypted values at its next save), a BLOB through the encryption; a value that does
// not decrypt (another user's key, a changed byte) costs that cookie alone. A save that cannot
// encrypt (no key to be had) writes nothing, rather than values in the clear.
// TODO: partitioned cookies; until the store keeps a partition, its cookies all have the empty
// partition key, and rows of any other partition are neither read nor replaced.
//
// Threading: one sequence (the cookie store's); the calls block on the disk.
#ifndef ENGINE_NET_COOKIE_DATABASE_H_
#define ENGINE_NET_COOKIE_DATABASE_H_

#include <memory>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/time.h"
#include "engine/net/canonical_cookie.h"
#include "engine/net/sqlite_files.h"

namespace net {

class CookieDatabase {
 public:
  // The layout this build reads and writes; a database of any other is moved aside.
  static constexpr int kSchemaVersion = 1;

  // `encrypt_values`: see the file comment.
  explicit CookieDatabase(base::FilePath path, bool encrypt_values = false);
  CookieDatabase(const CookieDatabase&) = delete;
  CookieDatabase& operator=(const CookieDatabase&) = delete;
  // Closes the database; a save in progress has already committed or rolled back.
  ~CookieDatabase();

  const base::FilePath& path() const { return path_; }

  // The cookies the database holds that have not expired at `now` (see the file comment).
  std::vector<CanonicalCookie> Load(base::Time now);
  // Makes the database hold `cookies`, creating it and its folder; false (logged) when it cannot,
  // and then the database keeps the cookies it held.
  bool Save(const std::vector<CanonicalCookie>& cookies);

 private:
  using OpenResult = SqliteOpenResult;

  // Opens the file at `path_`, creating it (and its folder) when `create`, and checks its layout.
  OpenResult Open(bool create);
  // Gives an empty database its layout and checks that any other has it.
  OpenResult EnsureSchema();
  // `*result` becomes kDamaged or kFailed when the rows cannot be read.
  std::vector<CanonicalCookie> ReadAll(base::Time now, OpenResult* result);
  void MoveDamagedAside();
  bool ReplaceAll(const std::vector<CanonicalCookie>& cookies);

  const base::FilePath path_;
  const bool encrypt_values_;
  SqliteDatabase db_;
  // Load() could not read a database that may hold cookies.
  bool unusable_ = false;
};

}  // namespace net

#endif  // ENGINE_NET_COOKIE_DATABASE_H_
