/*
 * Converts between cookies in memory and rows of an SQLite table, through one connection that is
 * opened on first use and kept for later calls. Load() opens the file, checks its layout, turns
 * rows into cookies and decides what becomes of a damaged or unreadable file. Save() opens the
 * file if need be and swaps the whole set inside a transaction. The two share db_, which between
 * calls holds only a connection whose layout was checked, and unusable_, through which a failed
 * Load() blocks later saves. Load() has to run before the first Save() if cookies already on the
 * disk are to survive it.
 */
#include "engine/net/cookie_database.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/os_crypt/os_crypt.h"

namespace net {
namespace {

// The store has no partitions yet: its cookies are the unpartitioned ones.
constexpr std::string_view kUnpartitioned = "";

// One sqlite3_exec() call runs both statements inside EnsureSchema()'s transaction, so the table
// and its version appear together or not at all. The TEXT affinity of `value` leaves a BLOB as it
// is, which lets encrypted and clear values share the column.
constexpr char kCreateSchemaSql[] =
    "CREATE TABLE cookies("
    "name TEXT NOT NULL,"
    "value TEXT NOT NULL,"
    "domain TEXT NOT NULL,"
    "path TEXT NOT NULL,"
    "partition_key TEXT NOT NULL,"
    "creation_utc INTEGER NOT NULL,"
    "expires_utc INTEGER,"
    "is_secure INTEGER NOT NULL,"
    "is_httponly INTEGER NOT NULL,"
    "samesite INTEGER NOT NULL,"
    "PRIMARY KEY(name, domain, path, partition_key));"
    "PRAGMA user_version = 1;";
static_assert(CookieDatabase::kSchemaVersion == 1, "kCreateSchemaSql writes the version");

// The order of the result columns must match SelectColumn. EnsureSchema() also compiles this text
// to test the layout. No order of rows is asked for, so callers must not rely on one.
constexpr char kSelectSql[] =
    "SELECT name, value, domain, path, creation_utc, expires_utc, is_secure, is_httponly, "
    "samesite FROM cookies WHERE partition_key = ?1";
// Result columns count from 0, unlike the bound parameters of kInsertSql, which count from 1.
enum SelectColumn {
  kName,
  kValue,
  kDomain,
  kPath,
  kCreation,
  kExpiry,
  kSecure,
  kHttpOnly,
  kSameSite,
};

constexpr char kDeleteSql[] = "DELETE FROM cookies WHERE partition_key = ?1";
// The numbers are the indexes BindCookie() binds. A plain INSERT: two cookies with the same name,
// domain and path break the primary key, and ReplaceAll() then undoes the whole save.
constexpr char kInsertSql[] =
    "INSERT INTO cookies(name, value, domain, path, partition_key, creation_utc, expires_utc, "
    "is_secure, is_httponly, samesite) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

using Statement = SqliteStatement;

// SQLITE_STATIC makes SQLite borrow the text, so it must stay unchanged until the statement has
// run. The cookie fields in the caller's vector and kUnpartitioned do; a local string would not.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8) == SQLITE_OK;
}

// Negative for a time before 1970; TimeFromMicroseconds() is the way back.
int64_t MicrosecondsSinceUnixEpoch(base::Time time) {
  return (time - base::Time::UnixEpoch()).InMicroseconds();
}

// None for a number no time of a cookie can have: one that would be the null time or overflow.
std::optional<base::Time> TimeFromMicroseconds(int64_t microseconds) {
  if (microseconds == -1 || microseconds == std::numeric_limits<int64_t>::max())
    return std::nullopt;
  return base::Time::UnixEpoch() + base::Microseconds(microseconds);
}

std::optional<std::string> TextColumn(sqlite3_stmt* row, int column) {
  // The type is checked before the value is fetched, since sqlite3_column_text() would convert a
  // number or a BLOB to text rather than refuse it.
  if (sqlite3_column_type(row, column) != SQLITE_TEXT)
    return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  // The length comes from SQLite, not from a terminator, so a value with a NUL inside is read
  // whole. It is asked for after the text, when it counts the bytes of the UTF-8 form.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, column)));
}

// Refuses other types because sqlite3_column_int64() would turn them into a number: the text
// 'soon' would read as 0.
std::optional<int64_t> IntegerColumn(sqlite3_stmt* row, int column) {
  if (sqlite3_column_type(row, column) != SQLITE_INTEGER)
    return std::nullopt;
  return sqlite3_column_int64(row, column);
}

std::optional<bool> BoolColumn(sqlite3_stmt* row, int column) {
  const std::optional<int64_t> value = IntegerColumn(row, column);
  // A stored 2 is refused, not taken as true.
  if (!value || (*value != 0 && *value != 1))
    return std::nullopt;
  return *value == 1;
}

// A TEXT value as it stands, a BLOB one decrypted; none for any other, or one that does not
// decrypt.
std::optional<std::string> ValueColumn(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, kValue) != SQLITE_BLOB)
    return TextColumn(row, kValue);
  // The view borrows SQLite's memory, which is good only until the statement moves on, so it is
  // decrypted at once into a string of its own.
  const std::string_view sealed(static_cast<const char*>(sqlite3_column_blob(row, kValue)),
                                static_cast<size_t>(sqlite3_column_bytes(row, kValue)));
  std::string value;
  if (!os_crypt::OSCrypt::DecryptString(sealed, &value))
    return std::nullopt;
  return value;
}

std::optional<CanonicalCookie> CookieFromRow(sqlite3_stmt* row) {
  std::optional<std::string> name = TextColumn(row, kName);
  std::optional<std::string> value = ValueColumn(row);
  std::optional<std::string> domain = TextColumn(row, kDomain);
  std::optional<std::string> path = TextColumn(row, kPath);
  const std::optional<int64_t> creation = IntegerColumn(row, kCreation);
  const std::optional<bool> secure = BoolColumn(row, kSecure);
  const std::optional<bool> http_only = BoolColumn(row, kHttpOnly);
  const std::optional<int64_t> same_site = IntegerColumn(row, kSameSite);
  // The range is checked before the cast below, so a stored 9 never becomes an enum value. An
  // enumerator added above kStrictMode needs this bound raised, or its rows are dropped.
  if (!name || !value || !domain || !path || !creation || !secure || !http_only || !same_site ||
      *same_site < static_cast<int>(CookieSameSite::kUnspecified) ||
      *same_site > static_cast<int>(CookieSameSite::kStrictMode)) {
    return std::nullopt;
  }
  CanonicalCookie cookie;
  const std::optional<base::Time> creation_time = TimeFromMicroseconds(*creation);
  if (!creation_time)
    return std::nullopt;
  cookie.creation_time = *creation_time;
  // The file keeps no access times: a cookie read back counts as used when it was made.
  cookie.last_access_time = *creation_time;
  // NULL: a session cookie.
  if (sqlite3_column_type(row, kExpiry) != SQLITE_NULL) {
    const std::optional<int64_t> expiry = IntegerColumn(row, kExpiry);
    // An expiry of the wrong type ends as none here and costs the row; it must not pass for a
    // session cookie.
    const std::optional<base::Time> expiry_time =
        expiry ? TimeFromMicroseconds(*expiry) : std::nullopt;
    if (!expiry_time)
      return std::nullopt;
    cookie.expiry_time = *expiry_time;
  }
  cookie.name = std::move(*name);
  cookie.value = std::move(*value);
  cookie.domain = std::move(*domain);
  cookie.path = std::move(*path);
  cookie.secure = *secure;
  cookie.http_only = *http_only;
  cookie.same_site = static_cast<CookieSameSite>(*same_site);
  return cookie;
}

bool BindValue(sqlite3_stmt* insert, int index, std::string_view value, bool encrypt) {
  if (!encrypt)
    return BindText(insert, index, value);
  std::string sealed;
  if (!os_crypt::OSCrypt::EncryptString(value, &sealed))
    return false;
  // `sealed` dies when this function returns, before the statement is stepped, so SQLite has to
  // take its own copy, unlike in BindText().
  return sqlite3_bind_blob64(insert, index, sealed.data(), sealed.size(), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

// Binds all ten parameters for each cookie, because the statement is reused and sqlite3_reset()
// keeps the old bindings.
bool BindCookie(sqlite3_stmt* insert, const CanonicalCookie& cookie, bool encrypt) {
  bool bound =
      BindText(insert, 1, cookie.name) && BindValue(insert, 2, cookie.value, encrypt) &&
      BindText(insert, 3, cookie.domain) && BindText(insert, 4, cookie.path) &&
      BindText(insert, 5, kUnpartitioned) &&
      sqlite3_bind_int64(insert, 6, MicrosecondsSinceUnixEpoch(cookie.creation_time)) == SQLITE_OK;
  if (cookie.IsPersistent()) {
    bound = bound && sqlite3_bind_int64(
                         insert, 7, MicrosecondsSinceUnixEpoch(cookie.expiry_time)) == SQLITE_OK;
  } else {
    // An explicit NULL is needed: without it a session cookie that follows a persistent one would
    // be written with that one's expiry.
    bound = bound && sqlite3_bind_null(insert, 7) == SQLITE_OK;
  }
  return bound && sqlite3_bind_int(insert, 8, cookie.secure) == SQLITE_OK &&
         sqlite3_bind_int(insert, 9, cookie.http_only) == SQLITE_OK &&
         sqlite3_bind_int(insert, 10, static_cast<int>(cookie.same_site)) == SQLITE_OK;
}

}  // namespace

// Touches no disk; the first Load() or Save() that needs the file opens it, and failures show
// there.
CookieDatabase::CookieDatabase(base::FilePath path, bool encrypt_values)
    : path_(std::move(path)), encrypt_values_(encrypt_values) {}

CookieDatabase::~CookieDatabase() = default;

std::vector<CanonicalCookie> CookieDatabase::Load(base::Time now) {
  if (!base::PathExists(path_))
    return {};
  // A connection left by an earlier call is reused without another check of the layout. ReadAll()
  // may still change `result`, so the switch below handles failures of opening and of reading
  // alike.
  OpenResult result = db_ ? OpenResult::kOpened : Open(/*create=*/false);
  std::vector<CanonicalCookie> cookies;
  if (result == OpenResult::kOpened)
    cookies = ReadAll(now, &result);
  switch (result) {
    case OpenResult::kOpened:
      return cookies;
    case OpenResult::kDamaged:
      // This leaves db_ empty and unusable_ false, so the next Save() starts a new database at the
      // same path.
      MoveDamagedAside();
      return {};
    case OpenResult::kFailed:
      // The cookies are still on the disk; a save now would replace them with this run's.
      LOG(ERROR) << "the cookie database " << path_.value()
                 << " cannot be opened; this run neither reads nor writes it";
      db_.reset();
      // Nothing sets this back: Save() refuses for the rest of this object's life, even if the
      // lock or disk error passes.
      unusable_ = true;
      return {};
  }
  return {};
}

bool CookieDatabase::Save(const std::vector<CanonicalCookie>& cookies) {
  if (unusable_)
    return false;
  if (!db_ && Open(/*create=*/true) != OpenResult::kOpened) {
    // Open() can fail after it has filled db_. If that connection stayed, the next Save() would
    // skip Open() and write to a database whose layout was not accepted.
    db_.reset();
    LOG(ERROR) << "cannot create the cookie database " << path_.value();
    return false;
  }
  return ReplaceAll(cookies);
}

CookieDatabase::OpenResult CookieDatabase::Open(bool create) {
  const OpenResult opened = SqliteOpenOwnerOnly(path_, create, &db_);
  if (opened != OpenResult::kOpened)
    return opened;
  // db_ is already set when the steps below fail, so both callers drop it on any result but
  // kOpened.
  sqlite3* db = db_.get();
  // Deleted rows are overwritten: a value written in the clear before encryption was on must not
  // stay in the file's free pages.
  if (encrypt_values_ &&
      sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return OpenResult::kFailed;
  }
  return EnsureSchema();
}

// Sorts the file by its version: 0 with no tables gets the layout, 0 with tables or an unknown
// number is kDamaged, and kSchemaVersion must still prove itself by compiling the statements this
// class runs.
CookieDatabase::OpenResult CookieDatabase::EnsureSchema() {
  sqlite3* db = db_.get();
  int rc = SQLITE_OK;
  // Holds `rc` by reference, so it judges the code of whichever call failed last before it is
  // called.
  const auto failure = [&rc] {
    return SqliteIsDamage(rc) ? OpenResult::kDamaged : OpenResult::kFailed;
  };
  // Reading the version is the first read of the file: a file that is no database fails here.
  Statement version = SqlitePrepare(db, "PRAGMA user_version", &rc);
  if (!version || (rc = sqlite3_step(version.get())) != SQLITE_ROW)
    return failure();
  const int64_t schema_version = sqlite3_column_int64(version.get(), 0);
  // Ends the read before the write transaction below begins.
  version.reset();

  if (schema_version == 0) {
    // An empty file (the one Open() creates) is a new database; anything else is not ours.
    Statement tables = SqlitePrepare(db, "SELECT count(*) FROM sqlite_master", &rc);
    if (!tables || (rc = sqlite3_step(tables.get())) != SQLITE_ROW)
      return failure();
    if (sqlite3_column_int64(tables.get(), 0) != 0)
      return OpenResult::kDamaged;
    tables.reset();
    // IMMEDIATE takes the write lock at once, so a competing writer makes this step fail, before
    // anything is changed.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(db, kCreateSchemaSql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // Its result is dropped so that `rc` keeps the first error for failure(). If BEGIN itself
      // failed there is nothing to roll back, and this does no harm.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return failure();
    }
    return OpenResult::kOpened;
  }
  if (schema_version != kSchemaVersion)
    return OpenResult::kDamaged;
  // The version is ours; the table must be too. A missing table or column does not compile.
  Statement select = SqlitePrepare(db, kSelectSql, &rc);
  // Compiled but not run: the statement names all ten columns, so a missing one shows here rather
  // than in the middle of a save.
  Statement insert = select ? SqlitePrepare(db, kInsertSql, &rc) : nullptr;
  if (!insert)
    return (rc & 0xff) == SQLITE_ERROR ? OpenResult::kDamaged : failure();
  return OpenResult::kOpened;
}

std::vector<CanonicalCookie> CookieDatabase::ReadAll(base::Time now, OpenResult* result) {
  int rc = SQLITE_OK;
  Statement select = SqlitePrepare(db_.get(), kSelectSql, &rc);
  // Without a statement the loop does not run and `rc` is not SQLITE_DONE, so a failed bind ends
  // as an error below, not as an empty set.
  if (select && !BindText(select.get(), 1, kUnpartitioned))
    select.reset();
  std::vector<CanonicalCookie> cookies;
  while (select && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    // A row no store would take costs that cookie alone.
    std::optional<CanonicalCookie> cookie = CookieFromRow(select.get());
    // Skipped rows stay in the file until the next save deletes them.
    if (!cookie || cookie->IsExpired(now) || cookie->domain.empty() ||
        (cookie->name.empty() && cookie->value.empty())) {
      continue;
    }
    cookies.push_back(std::move(*cookie));
  }
  // Only SQLITE_DONE means that every row was seen. After an error the cookies gathered so far are
  // dropped, since a later save of that part would lose the others.
  if (rc != SQLITE_DONE) {
    *result = SqliteIsDamage(rc) ? OpenResult::kDamaged : OpenResult::kFailed;
    return {};
  }
  return cookies;
}

void CookieDatabase::MoveDamagedAside() {
  // Closed first, so that no connection of this object still has the file open when it is moved.
  db_.reset();
  MoveDamagedDatabaseAside(path_, "cookie");
}

bool CookieDatabase::ReplaceAll(const std::vector<CanonicalCookie>& cookies) {
  sqlite3* db = db_.get();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  int rc = SQLITE_OK;
  Statement remove = SqlitePrepare(db, kDeleteSql, &rc);
  bool written = remove && BindText(remove.get(), 1, kUnpartitioned) &&
                 sqlite3_step(remove.get()) == SQLITE_DONE;
  Statement insert = written ? SqlitePrepare(db, kInsertSql, &rc) : nullptr;
  written = written && insert;
  for (auto it = cookies.begin(); written && it != cookies.end(); ++it) {
    // The reset readies the statement for the next cookie; SQLite refuses to bind to one that has
    // been stepped and not reset.
    written = BindCookie(insert.get(), *it, encrypt_values_) &&
              sqlite3_step(insert.get()) == SQLITE_DONE && sqlite3_reset(insert.get()) == SQLITE_OK;
  }
  remove.reset();
  insert.reset();
  if (written && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  // What this save wrote is undone; the database keeps the set it held. Only a value that could
  // not be encrypted stops a save without an error of SQLite's.
  std::string error =
      sqlite3_errcode(db) == SQLITE_OK ? "a value cannot be encrypted" : sqlite3_errmsg(db);
  // Comes after `error` is copied, because this call replaces the connection's message. It is also
  // needed when COMMIT failed, which can leave the transaction open.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  LOG(ERROR) << "cannot write the cookie database " << path_.value() << ": " << error;
  return false;
}

}  // namespace net
