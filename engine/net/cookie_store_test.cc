/*
 * Checks the store in two fixtures, both with a clock that the test moves by hand. The first has a
 * store in memory and a callback that turns each change into a text such as "a=1 0", so a test can
 * compare causes and their order with a list. The second opens stores on one file in a temporary
 * directory, each standing for a run, and reads back what the one before it left. Except in the
 * last test no task runner is set up, so those stores write during the change itself.
 */
#include "engine/net/cookie_store.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/net/cookie_database.h"
#include "gtest/gtest.h"

namespace net {
namespace {

constexpr base::Time kStart = base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(1000);

// The null default expiry makes a session cookie. Creation and access times stay unset, for the
// store to fill in.
CanonicalCookie Cookie(std::string name, std::string value, base::Time expiry = base::Time()) {
  CanonicalCookie cookie;
  cookie.name = std::move(name);
  cookie.value = std::move(value);
  cookie.domain = "example.com";
  cookie.expiry_time = expiry;
  return cookie;
}

class CookieStoreTest : public testing::Test {
 protected:
  CookieStoreTest() {
    subscription_ = store_.AddChangeCallback(base::BindRepeating(
        [](std::vector<std::string>* changes, const CookieChangeInfo& change) {
          changes->push_back(change.cookie.name + "=" + change.cookie.value + " " +
                             std::to_string(static_cast<int>(change.cause)));
        },
        &changes_));
  }

  // Reading drops expired cookies, so a call can itself add to changes_.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const CanonicalCookie& cookie : store_.GetAllCookies())
      names.push_back(cookie.name + "=" + cookie.value);
    return names;
  }

  // Declared before the store, whose clock reads it.
  base::Time now_ = kStart;
  CookieStore store_{[this] { return now_; }};
  std::vector<std::string> changes_;
  // Declared last and so destroyed first: the callback holds a pointer to changes_ and must not
  // outlive it.
  base::CallbackListSubscription subscription_;
};

// Each step's changes, with the causes in the engine's numbering (0 inserted, 1 explicit,
// 3 overwrite, 4 expired, 6 expired overwrite).
TEST_F(CookieStoreTest, ChangesCarryTheirCauses) {
  const base::Time later = kStart + base::TimeDelta::FromSeconds(60);
  const base::Time past = kStart + base::TimeDelta::FromSeconds(-1);
  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> changes;
    std::vector<std::string> stored;
  } steps[] = {
      {"set", [&] { store_.SetCanonicalCookie(Cookie("a", "1", later)); }, {"a=1 0"}, {"a=1"}},
      {"replace",
       [&] { store_.SetCanonicalCookie(Cookie("a", "2", later)); },
       {"a=1 3", "a=2 0"},
       {"a=2"}},
      {"session cookie",
       [&] { store_.SetCanonicalCookie(Cookie("s", "x")); },
       {"s=x 0"},
       {"a=2", "s=x"}},
      {"set expired over it",
       [&] { store_.SetCanonicalCookie(Cookie("s", "y", past)); },
       {"s=x 6"},
       {"a=2"}},
      {"set expired, nothing there",
       [&] { store_.SetCanonicalCookie(Cookie("t", "y", past)); },
       {},
       {"a=2"}},
      {"time passes", [&] { now_ = later; }, {"a=2 4"}, {}},
      {"delete",
       [&] {
         store_.SetCanonicalCookie(Cookie("d", "1"));
         // The value differs from the stored one, yet the cookie is found: it plays no part in
         // equivalence.
         store_.DeleteCanonicalCookie(Cookie("d", "other value"));
       },
       {"d=1 0", "d=1 1"},
       {}},
      {"delete all",
       [&] {
         store_.SetCanonicalCookie(Cookie("e", "1"));
         store_.SetCanonicalCookie(Cookie("f", "1"));
         EXPECT_EQ(store_.DeleteAll(), 2);
       },
       {"e=1 0", "f=1 0", "e=1 1", "f=1 1"},
       {}},
  };
  for (Step& step : steps) {
    SCOPED_TRACE(step.what);
    changes_.clear();
    step.run();
    // Must come before the comparison of changes_: in the "time passes" step only this read makes
    // the store notice the expiry and report "a=2 4".
    EXPECT_EQ(Names(), step.stored);
    EXPECT_EQ(changes_, step.changes);
  }
}

TEST_F(CookieStoreTest, RefusesWhatIsNoCookie) {
  CanonicalCookie no_domain = Cookie("a", "1");
  no_domain.domain.clear();
  EXPECT_FALSE(store_.SetCanonicalCookie(no_domain));
  // Only both empty is refused; a name alone or a value alone passes the store's check.
  EXPECT_FALSE(store_.SetCanonicalCookie(Cookie("", "")));
  EXPECT_FALSE(store_.DeleteCanonicalCookie(Cookie("missing", "")));
  EXPECT_TRUE(changes_.empty());
}

// Same name, other domain or path: another cookie.
TEST_F(CookieStoreTest, EquivalenceIsNameDomainAndPath) {
  CanonicalCookie host = Cookie("a", "1");
  CanonicalCookie other_domain = Cookie("a", "2");
  // The leading dot alone makes another cookie, although the per-domain limit counts both under
  // one domain.
  other_domain.domain = ".example.com";
  CanonicalCookie other_path = Cookie("a", "3");
  other_path.path = "/docs";
  store_.SetCanonicalCookie(host);
  store_.SetCanonicalCookie(other_domain);
  store_.SetCanonicalCookie(other_path);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a=1", "a=2", "a=3"}));
  EXPECT_EQ(store_.GetAllCookies()[0].creation_time, kStart);
}

// Past a limit, a batch of the others goes: those that are not Secure before any that is, each
// kind least recently used first (a request's use counts), never the cookie just set.
TEST_F(CookieStoreTest, LimitsEvictTheLeastRecentlyUsedInsecureCookiesFirst) {
  // The default path keeps a cookie out of the request to "/" further down, so that request
  // touches only the cookie given the path "/".
  const auto set = [this](std::string name, std::string domain, bool secure,
                          std::string path = "/elsewhere") {
    CanonicalCookie cookie = Cookie(std::move(name), "1");
    cookie.domain = std::move(domain);
    cookie.secure = secure;
    cookie.path = std::move(path);
    // A second per cookie gives each its own last-access time and makes the eviction order exact.
    now_ = now_ + base::Seconds(1);
    ASSERT_TRUE(store_.SetCanonicalCookie(cookie));
  };
  const auto count = [this](std::string_view suffix) {
    size_t found = 0;
    for (const CanonicalCookie& cookie : store_.GetAllCookies())
      found += std::string_view(cookie.domain).ends_with(suffix);
    return found;
  };
  set("secure-old", "a.example", true);
  set("insecure-0", ".a.example", false, "/");
  for (size_t i = 1; i < 100; ++i)
    set("insecure-" + std::to_string(i), ".a.example", false);
  // A request uses the first insecure one again; the sub-domain's cookies count with the site's.
  now_ = now_ + base::Seconds(1);
  EXPECT_EQ(
      store_.GetCookieLineForRequest(url::Url("http://www.a.example/"), SameSiteContext::kStrict),
      "insecure-0=1");
  // One secure, 100 insecure and these 79 secure cookies make 180: at the limit, not past it.
  for (size_t i = 100; i < CookieStore::kMaxCookiesPerDomain - 1; ++i)
    set("secure-" + std::to_string(i), "www.a.example", true);
  EXPECT_EQ(count("a.example"), CookieStore::kMaxCookiesPerDomain);
  EXPECT_TRUE(std::find(changes_.begin(), changes_.end(), "insecure-1=1 5") == changes_.end());

  changes_.clear();
  set("newest", "a.example", false);
  // 181 cookies less 31 leave 150.
  EXPECT_EQ(count("a.example"),
            CookieStore::kMaxCookiesPerDomain + 1 - (CookieStore::kDomainPurgeCookies + 1));
  std::vector<std::string> expected;
  // Starts at 1: the request renewed insecure-0, which would otherwise go first. secure-old is
  // older still and stays, being Secure.
  for (size_t i = 1; i <= CookieStore::kDomainPurgeCookies + 1; ++i)
    expected.push_back("insecure-" + std::to_string(i) + "=1 5");
  expected.insert(expected.begin(), "newest=1 0");
  EXPECT_EQ(changes_, expected);

  // Another site's cookies are not this domain's to lose; the total limit takes from all.
  changes_.clear();
  // 2850 cookies over 100 domains are at most 29 each, so only the total limit comes into play.
  for (size_t i = 0; store_.GetAllCookies().size() < CookieStore::kMaxCookies; ++i)
    set("b" + std::to_string(i), "b" + std::to_string(i % 100) + ".example", false);
  EXPECT_EQ(changes_.size(), CookieStore::kMaxCookies - 150);
  changes_.clear();
  set("last", "c.example", true);
  EXPECT_EQ(store_.GetAllCookies().size(), CookieStore::kMaxCookies - CookieStore::kPurgeCookies);
  // All 70 insecure cookies of a.example were the least recently used: its 80 secure ones stay.
  EXPECT_EQ(count("a.example"), 80u);
  // One insertion and 3001 - 2700 = 301 evictions: the 70 of a.example and the 231 oldest of the
  // other sites.
  EXPECT_EQ(changes_.size(), 1 + CookieStore::kPurgeCookies + 1);
}

// A store with a database: what a run leaves there is what the next run starts with.
class PersistentCookieStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    file_ = temp_dir_.GetPath().Append("Network").Append("Cookies");
  }

  // Each call starts a new run on the same file, with values unencrypted by default. The previous
  // store should be gone first, since a store reads the file only when it is constructed.
  std::unique_ptr<CookieStore> Open(bool keep_session_cookies = false) {
    return std::make_unique<CookieStore>([this] { return now_; },
                                         CookieStore::Persistence{file_, keep_session_cookies});
  }

  static std::vector<std::string> Names(CookieStore& store) {
    std::vector<std::string> names;
    for (const CanonicalCookie& cookie : store.GetAllCookies())
      names.push_back(cookie.name + "=" + cookie.value);
    return names;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath file_;
  base::Time now_ = kStart;
};

TEST_F(PersistentCookieStoreTest, PersistentCookiesOutliveTheRunSessionCookiesDoNot) {
  const base::Time later = kStart + base::Seconds(60);
  {
    std::unique_ptr<CookieStore> store = Open();
    CanonicalCookie kept = Cookie("kept", "1", later);
    kept.domain = ".example.com";
    kept.path = "/docs";
    kept.secure = true;
    kept.http_only = true;
    kept.same_site = CookieSameSite::kStrictMode;
    store->SetCanonicalCookie(kept);
    store->SetCanonicalCookie(Cookie("session", "1"));
    store->SetCanonicalCookie(Cookie("deleted", "1", later));
    store->DeleteCanonicalCookie(Cookie("deleted", ""));
  }
  std::unique_ptr<CookieStore> store = Open();
  ASSERT_EQ(Names(*store), std::vector<std::string>{"kept=1"});
  const CanonicalCookie loaded = store->GetAllCookies()[0];
  EXPECT_EQ(loaded.domain, ".example.com");
  EXPECT_EQ(loaded.path, "/docs");
  EXPECT_EQ(loaded.creation_time, kStart);
  EXPECT_EQ(loaded.expiry_time, later);
  EXPECT_TRUE(loaded.secure);
  EXPECT_TRUE(loaded.http_only);
  EXPECT_EQ(loaded.same_site, CookieSameSite::kStrictMode);

  // Searches the raw file, because a reopened store drops session cookies on loading and would
  // hide one that had been written.
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(file_, &text));
  EXPECT_EQ(text.find("session"), std::string::npos);

  // A cookie that expired while nothing ran is not read back.
  store.reset();
  // Exactly the expiry time, which already counts as expired.
  now_ = later;
  EXPECT_TRUE(Names(*Open()).empty());
}

// Kept and restored by a context that asks for it.
TEST_F(PersistentCookieStoreTest, SessionCookiesStayWhenTheContextKeepsThem) {
  // The temporary store is destroyed at the end of the statement, which flushes it before the next
  // one loads.
  Open(/*keep_session_cookies=*/true)->SetCanonicalCookie(Cookie("session", "1"));
  EXPECT_EQ(Names(*Open(true)), std::vector<std::string>{"session=1"});
  // The file still holds the cookie; it is the loading store that leaves it out.
  EXPECT_TRUE(Names(*Open(false)).empty());
}

// With a task runner the changes of one task are written once, after it; the file on disk is
// never behind a flush.
TEST_F(PersistentCookieStoreTest, ChangesAreWrittenAfterTheirTask) {
  // Gives the sequence a task runner, and outlives the store because it is declared first.
  base::SingleThreadTaskExecutor executor;
  std::unique_ptr<CookieStore> store = Open();
  store->SetCanonicalCookie(Cookie("a", "1", kStart + base::Seconds(60)));
  store->SetCanonicalCookie(Cookie("b", "1", kStart + base::Seconds(60)));
  // Both changes wait in one posted task, which has not run yet.
  EXPECT_FALSE(base::PathExists(file_));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(CookieDatabase(file_).Load(kStart).size(), 2u);

  store->DeleteCanonicalCookie(Cookie("a", ""));
  // Writes without the loop running; the task posted by the deletion is still queued.
  store->Flush();
  EXPECT_EQ(CookieDatabase(file_).Load(kStart).size(), 1u);
}

}  // namespace
}  // namespace net
