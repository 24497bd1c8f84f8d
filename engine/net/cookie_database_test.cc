#include "engine/net/cookie_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/os_crypt/os_crypt.h"
#include "gtest/gtest.h"

namespace net {
namespace {

using namespace std::string_literals;

constexpr base::Time kNow = base::Time::UnixEpoch() + base::Seconds(1000);

CanonicalCookie Cookie(std::string name, base::Time expiry) {
  CanonicalCookie cookie;
  cookie.name = std::move(name);
  cookie.value = "1";
  cookie.domain = "example.com";
  cookie.creation_time = kNow;
  cookie.expiry_time = expiry;
  return cookie;
}

std::vector<std::string> Names(const std::vector<CanonicalCookie>& cookies) {
  std::vector<std::string> names;
  for (const CanonicalCookie& cookie : cookies)
    names.push_back(cookie.name);
  return names;
}

std::vector<std::string> NamesAndValues(const std::vector<CanonicalCookie>& cookies) {
  std::vector<std::string> entries;
  for (const CanonicalCookie& cookie : cookies)
    entries.push_back(cookie.name + "=" + cookie.value);
  return entries;
}

CanonicalCookie CookieWithValue(std::string name, std::string value) {
  CanonicalCookie cookie = Cookie(std::move(name), base::Time());
  cookie.value = std::move(value);
  return cookie;
}

// A connection of the test's own, as another program would open the file.
class RawDatabase {
 public:
  explicit RawDatabase(const base::FilePath& path) {
    EXPECT_EQ(sqlite3_open(path.value().c_str(), &db_), SQLITE_OK);
  }
  ~RawDatabase() { sqlite3_close(db_); }

  int Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  int64_t Integer(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const int64_t value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

class CookieDatabaseTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    path_ = temp_dir_.GetPath().Append("Network").Append("Cookies");
    damaged_ = base::FilePath(path_.value() + ".bad");
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath path_;
  base::FilePath damaged_;
};

TEST_F(CookieDatabaseTest, KeepsEveryFieldAndTheFullTimes) {
  CanonicalCookie full = Cookie("full", base::Time::UnixEpoch() + base::Seconds(253402300799));
  full.value = "a value; with \"quotes\", \xE2\x82\xAC and a\0nul"s;
  full.domain = ".example.com";
  full.path = "/docs";
  // Before the epoch, to the microsecond.
  full.creation_time = base::Time::UnixEpoch() + base::Microseconds(-1234567);
  full.secure = true;
  full.http_only = true;
  full.same_site = CookieSameSite::kStrictMode;
  std::vector<CanonicalCookie> cookies = {full, Cookie("session", base::Time()),
                                          Cookie("expired", kNow),
                                          Cookie("lax", kNow + base::Microseconds(1))};
  // The file keeps no access times: a cookie read back was last used when it was made.
  for (CanonicalCookie& cookie : cookies)
    cookie.last_access_time = cookie.creation_time;
  ASSERT_TRUE(CookieDatabase(path_).Save(cookies));

  EXPECT_EQ(CookieDatabase(path_).Load(kNow),
            (std::vector<CanonicalCookie>{cookies[0], cookies[1], cookies[3]}));
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(path_, &mode));
  EXPECT_EQ(mode & 0777, 0600);
  EXPECT_EQ(RawDatabase(path_).Integer("PRAGMA user_version"), CookieDatabase::kSchemaVersion);
}

// Each save replaces the set the last one wrote; a save that cannot be made leaves that set.
TEST_F(CookieDatabaseTest, ASaveReplacesTheWholeSetOrNothing) {
  CookieDatabase database(path_);
  ASSERT_TRUE(database.Save({Cookie("a", base::Time()), Cookie("b", base::Time())}));
  ASSERT_TRUE(database.Save({Cookie("b", base::Time()), Cookie("c", base::Time())}));
  EXPECT_EQ(Names(CookieDatabase(path_).Load(kNow)), (std::vector<std::string>{"b", "c"}));

  RawDatabase other(path_);
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  EXPECT_FALSE(database.Save({Cookie("d", base::Time())}));
  ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(Names(CookieDatabase(path_).Load(kNow)), (std::vector<std::string>{"b", "c"}));
}

TEST_F(CookieDatabaseTest, ADamagedDatabaseIsKeptAsideAndReadsAsNoCookies) {
  const struct {
    const char* what;
    // SQL that makes the file something other than this layout; none writes plain text.
    const char* sql;
    const char* text;
  } kCases[] = {
      {"not a database", nullptr, "name=value; not a database, though long enough to look"},
      {"a later layout", "PRAGMA user_version = 2", nullptr},
      {"the version without the table", "PRAGMA user_version = 1", nullptr},
      {"a missing column",
       "CREATE TABLE cookies(name TEXT, value TEXT, domain TEXT, path TEXT);"
       "PRAGMA user_version = 1",
       nullptr},
      {"another program's tables", "CREATE TABLE notes(text TEXT)", nullptr},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.what);
    ASSERT_TRUE(base::CreateDirectory(path_.DirName()));
    if (test.text) {
      ASSERT_TRUE(base::WriteFile(path_, test.text));
    } else {
      base::DeleteFile(path_);
      ASSERT_EQ(RawDatabase(path_).Exec(test.sql), SQLITE_OK);
    }
    std::string before;
    ASSERT_TRUE(base::ReadFileToString(path_, &before));

    CookieDatabase database(path_);
    EXPECT_TRUE(database.Load(kNow).empty());
    std::string kept;
    ASSERT_TRUE(base::ReadFileToString(damaged_, &kept));
    EXPECT_EQ(kept, before);
    // The session goes on with a new database in the old one's place.
    ASSERT_TRUE(database.Save({Cookie("new", base::Time())}));
    EXPECT_EQ(Names(CookieDatabase(path_).Load(kNow)), std::vector<std::string>{"new"});
  }
}

// Rows no store would take cost their cookies alone; rows of another partition are neither read
// nor replaced.
TEST_F(CookieDatabaseTest, ABadRowLosesOnlyItsCookie) {
  ASSERT_TRUE(CookieDatabase(path_).Save({Cookie("good", base::Time())}));
  const std::string columns =
      "INSERT INTO cookies(name, value, domain, path, partition_key, creation_utc, expires_utc, "
      "is_secure, is_httponly, samesite) VALUES";
  const char* kBadRows[] = {
      "('same-site', '1', 'example.com', '/', '', 1, NULL, 0, 0, 9)",
      "('expiry', '1', 'example.com', '/', '', 1, 'soon', 0, 0, 0)",
      "('secure', '1', 'example.com', '/', '', 1, NULL, 2, 0, 0)",
      "(X'6E616D65', '1', 'example.com', '/', '', 1, NULL, 0, 0, 0)",
      "('null-time', '1', 'example.com', '/', '', -1, NULL, 0, 0, 0)",
      "('overflow', '1', 'example.com', '/', '', 1, 9223372036854775807, 0, 0, 0)",
      "('no-domain', '1', '', '/', '', 1, NULL, 0, 0, 0)",
      "('partitioned', '1', 'example.com', '/', 'https://site.example', 1, NULL, 0, 0, 0)",
  };
  {
    RawDatabase raw(path_);
    for (const char* row : kBadRows)
      ASSERT_EQ(raw.Exec(columns + row), SQLITE_OK) << row;
  }
  CookieDatabase database(path_);
  EXPECT_EQ(Names(database.Load(kNow)), std::vector<std::string>{"good"});
  EXPECT_FALSE(base::PathExists(damaged_));

  ASSERT_TRUE(database.Save({}));
  EXPECT_EQ(RawDatabase(path_).Integer("SELECT count(*) FROM cookies"), 1);
}

// A database that is there but cannot be read now may hold cookies: this run leaves it alone.
TEST_F(CookieDatabaseTest, ADatabaseThatCannotBeOpenedIsNotReplaced) {
  ASSERT_TRUE(CookieDatabase(path_).Save({Cookie("kept", base::Time())}));
  {
    RawDatabase other(path_);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    CookieDatabase database(path_);
    EXPECT_TRUE(database.Load(kNow).empty());
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    EXPECT_FALSE(database.Save({Cookie("new", base::Time())}));
  }
  EXPECT_FALSE(base::PathExists(damaged_));
  EXPECT_EQ(Names(CookieDatabase(path_).Load(kNow)), std::vector<std::string>{"kept"});
}

// A link in the database's place is never followed: the file it names is neither made, read,
// written nor given another mode. A file of the database's own with a wider mode is narrowed.
TEST_F(CookieDatabaseTest, ALinkInItsPlaceIsNeverFollowed) {
  ASSERT_TRUE(base::CreateDirectory(path_.DirName()));
  const base::FilePath elsewhere = temp_dir_.GetPath().Append("elsewhere");
  ASSERT_EQ(symlink(elsewhere.value().c_str(), path_.value().c_str()), 0);
  EXPECT_FALSE(CookieDatabase(path_).Save({Cookie("planted", base::Time())}));
  EXPECT_FALSE(base::PathExists(elsewhere));

  const base::FilePath other = temp_dir_.GetPath().Append("other");
  ASSERT_TRUE(CookieDatabase(other).Save({Cookie("other", base::Time())}));
  ASSERT_TRUE(base::SetPosixFilePermissions(other, 0644));
  ASSERT_EQ(unlink(path_.value().c_str()), 0);
  ASSERT_EQ(symlink(other.value().c_str(), path_.value().c_str()), 0);
  {
    CookieDatabase database(path_);
    EXPECT_TRUE(database.Load(kNow).empty());
    EXPECT_FALSE(database.Save({Cookie("new", base::Time())}));
  }
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(other, &mode));
  EXPECT_EQ(mode & 0777, 0644);

  // The database's own file, left readable by others, is narrowed when it is opened.
  EXPECT_EQ(Names(CookieDatabase(other).Load(kNow)), std::vector<std::string>{"other"});
  ASSERT_TRUE(base::GetPosixFilePermissions(other, &mode));
  EXPECT_EQ(mode & 0777, 0600);
}

class EncryptedCookieDatabaseTest : public CookieDatabaseTest {
 protected:
  void SetUp() override {
    CookieDatabaseTest::SetUp();
    os_crypt::OSCrypt::Init(temp_dir_.GetPath().Append("key"));
  }
  void TearDown() override { os_crypt::OSCrypt::Init(base::FilePath()); }

  std::string FileBytes() {
    std::string bytes;
    EXPECT_TRUE(base::ReadFileToString(path_, &bytes));
    return bytes;
  }
};

// A file written in the clear reads as it stands; the first encrypted save leaves no value of
// either run anywhere in the file, and both kinds of database read the values back.
TEST_F(EncryptedCookieDatabaseTest, NoValueStaysInTheClear) {
  ASSERT_TRUE(CookieDatabase(path_).Save({CookieWithValue("old", "plain-secret-one")}));
  ASSERT_NE(FileBytes().find("plain-secret-one"), std::string::npos);

  CookieDatabase database(path_, /*encrypt_values=*/true);
  std::vector<CanonicalCookie> cookies = database.Load(kNow);
  ASSERT_EQ(NamesAndValues(cookies), std::vector<std::string>{"old=plain-secret-one"});
  cookies.push_back(CookieWithValue("new", "fresh-secret-two"));
  cookies.push_back(CookieWithValue("empty", ""));
  ASSERT_TRUE(database.Save(cookies));

  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.find("plain-secret-one"), std::string::npos);
  EXPECT_EQ(bytes.find("fresh-secret-two"), std::string::npos);
  EXPECT_EQ(
      RawDatabase(path_).Integer("SELECT count(*) FROM cookies WHERE typeof(value) != 'blob'"), 0);
  const std::vector<std::string> expected = {"old=plain-secret-one", "new=fresh-secret-two",
                                             "empty="};
  EXPECT_EQ(NamesAndValues(CookieDatabase(path_, /*encrypt_values=*/true).Load(kNow)), expected);
  EXPECT_EQ(NamesAndValues(CookieDatabase(path_).Load(kNow)), expected);
}

// A value that does not decrypt costs its cookie alone: a changed byte, another user's key; with
// no key at all nothing is written, not even in the clear.
TEST_F(EncryptedCookieDatabaseTest, AValueThatDoesNotDecryptLosesOnlyItsCookie) {
  ASSERT_TRUE(CookieDatabase(path_, /*encrypt_values=*/true)
                  .Save({CookieWithValue("a", "value-a"), CookieWithValue("b", "value-b")}));
  {
    RawDatabase raw(path_);
    ASSERT_EQ(raw.Exec("UPDATE cookies SET value = CAST(value || X'00' AS BLOB) WHERE name = 'b'"),
              SQLITE_OK);
    ASSERT_EQ(raw.Exec("INSERT INTO cookies(name, value, domain, path, partition_key, "
                       "creation_utc, expires_utc, is_secure, is_httponly, samesite) "
                       "VALUES('plain', 'as-it-stands', 'example.com', '/', '', 1, NULL, 0, 0, 0)"),
              SQLITE_OK);
  }
  EXPECT_EQ(NamesAndValues(CookieDatabase(path_, /*encrypt_values=*/true).Load(kNow)),
            (std::vector<std::string>{"a=value-a", "plain=as-it-stands"}));

  os_crypt::OSCrypt::Init(temp_dir_.GetPath().Append("another-users-key"));
  EXPECT_EQ(NamesAndValues(CookieDatabase(path_, /*encrypt_values=*/true).Load(kNow)),
            std::vector<std::string>{"plain=as-it-stands"});
  EXPECT_FALSE(base::PathExists(damaged_));

  os_crypt::OSCrypt::Init(base::FilePath());
  CookieDatabase without_key(path_, /*encrypt_values=*/true);
  EXPECT_FALSE(without_key.Save({CookieWithValue("c", "never-in-the-clear")}));
  EXPECT_EQ(FileBytes().find("never-in-the-clear"), std::string::npos);
  EXPECT_EQ(RawDatabase(path_).Integer("SELECT count(*) FROM cookies"), 3);
}

}  // namespace
}  // namespace net
