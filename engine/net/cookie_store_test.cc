#include "engine/net/cookie_store.h"

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace net {
namespace {

constexpr base::Time kStart = base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(1000);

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

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const CanonicalCookie& cookie : store_.GetAllCookies())
      names.push_back(cookie.name + "=" + cookie.value);
    return names;
  }

  base::Time now_ = kStart;
  CookieStore store_{[this] { return now_; }};
  std::vector<std::string> changes_;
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
    EXPECT_EQ(Names(), step.stored);
    EXPECT_EQ(changes_, step.changes);
  }
}

TEST_F(CookieStoreTest, RefusesWhatIsNoCookie) {
  CanonicalCookie no_domain = Cookie("a", "1");
  no_domain.domain.clear();
  EXPECT_FALSE(store_.SetCanonicalCookie(no_domain));
  EXPECT_FALSE(store_.SetCanonicalCookie(Cookie("", "")));
  EXPECT_FALSE(store_.DeleteCanonicalCookie(Cookie("missing", "")));
  EXPECT_TRUE(changes_.empty());
}

// Same name, other domain or path: another cookie.
TEST_F(CookieStoreTest, EquivalenceIsNameDomainAndPath) {
  CanonicalCookie host = Cookie("a", "1");
  CanonicalCookie other_domain = Cookie("a", "2");
  other_domain.domain = ".example.com";
  CanonicalCookie other_path = Cookie("a", "3");
  other_path.path = "/docs";
  store_.SetCanonicalCookie(host);
  store_.SetCanonicalCookie(other_domain);
  store_.SetCanonicalCookie(other_path);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a=1", "a=2", "a=3"}));
  EXPECT_EQ(store_.GetAllCookies()[0].creation_time, kStart);
}

}  // namespace
}  // namespace net
