/*
 * Runs the notifier against the cookie manager of an in-memory context and checks what its
 * callbacks write into a shared log. Changes arrive over a pipe, so a test waits for an expected
 * log with RunUntil(), and gives unwanted entries a chance to show up with RunBriefly() before it
 * checks that there are none.
 */
#include "src/browser/cookie_change_notifier.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/content/browser_context.h"
#include "engine/content/storage_partition.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "engine/net/cookie_manager.h"
#include "engine/net/testing/cookie_manager_testing.h"
#include "gtest/gtest.h"

namespace brindlex {
namespace {

class InMemoryContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

net::CanonicalCookie Cookie(std::string name) {
  net::CanonicalCookie cookie;
  cookie.name = std::move(name);
  cookie.value = "1";
  cookie.domain = "example.com";
  return cookie;
}

// Each test makes its notifier as a local, so it is gone before the context and the log that it
// and its callbacks point to.
class CookieChangeNotifierTest : public ipc::test::IpcTest {
 protected:
  net::CookieManager* manager() {
    return context_.GetDefaultStoragePartition()->GetCookieManagerForBrowserProcess();
  }
  // A callback that logs "<tag>:<cookie name>".
  CookieChangeNotifier::ChangeCallback Logger(std::string tag) {
    // Binds the log by pointer and the tag by value: Logger("cb") writes "cb:a" for a cookie named
    // "a".
    return base::BindRepeating(
        [](std::vector<std::string>* log, const std::string& tag,
           const net::CookieChangeInfo& change) { log->push_back(tag + ":" + change.cookie.name); },
        &log_, tag);
  }

  InMemoryContext context_;
  std::vector<std::string> log_;
};

// The second callback ends its own subscription on its first change: the third still gets that
// change, and only the first and third get the later one.
TEST_F(CookieChangeNotifierTest, FansOutInOrderAndSkipsWhoLeftMeanwhile) {
  CookieChangeNotifier notifier(&context_);
  base::CallbackListSubscription first = notifier.CookieChangeListenerAdd(Logger("first"));
  std::optional<base::CallbackListSubscription> second;
  // The optional exists before the callback is added, so that its address can be bound into the
  // callback whose subscription it will hold.
  second = notifier.CookieChangeListenerAdd(base::BindRepeating(
      [](std::vector<std::string>* log, std::optional<base::CallbackListSubscription>* self,
         const net::CookieChangeInfo& change) {
        log->push_back("second:" + change.cookie.name);
        // Destroys the subscription while the list is still handing out this change.
        self->reset();
      },
      &log_, &second));
  base::CallbackListSubscription third = notifier.CookieChangeListenerAdd(Logger("third"));
  manager()->SetCanonicalCookie(Cookie("a"));
  // Waits until all three callbacks have logged "a" before the next cookie is set; "b" then adds
  // two entries, which makes five.
  ASSERT_TRUE(RunUntil([&] { return log_.size() == 3; }));
  manager()->SetCanonicalCookie(Cookie("b"));
  ASSERT_TRUE(RunUntil([&] { return log_.size() == 5; }));
  EXPECT_EQ(log_,
            (std::vector<std::string>{"first:a", "second:a", "third:a", "first:b", "third:b"}));
}

TEST_F(CookieChangeNotifierTest, ListensAgainAfterTheNetworkServiceRestarts) {
  CookieChangeNotifier notifier(&context_);
  base::CallbackListSubscription subscription = notifier.CookieChangeListenerAdd(Logger("cb"));
  // Two rounds follow a restart: "after first" shows that the notifier registers again, "after
  // second" that the renewed registration also recovers from a disconnect.
  for (const char* name : {"before", "after first", "after second"}) {
    manager()->SetCanonicalCookie(Cookie(name));
    ASSERT_TRUE(RunUntil([&] { return !log_.empty() && log_.back() == std::string("cb:") + name; }))
        << name;
    net::CookieManagerTesting::RestartNetworkService(manager());
    // Gives the notifier time to see the disconnect and register again; a cookie set before that
    // could go unheard.
    RunBriefly();
  }
  // One entry for each of the three names: a change handed out twice would raise the count.
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(CookieChangeNotifierTest, WithoutACookieManagerNeverNotifies) {
  // Without a session there is no partition to ask, so the notifier never registers; the cookie
  // below is set in the fixture's own context.
  CookieChangeNotifier notifier(nullptr);
  base::CallbackListSubscription subscription = notifier.CookieChangeListenerAdd(Logger("cb"));
  manager()->SetCanonicalCookie(Cookie("a"));
  RunBriefly();
  EXPECT_TRUE(log_.empty());
}

// A subscription kept past its notifier does no harm when it goes.
TEST_F(CookieChangeNotifierTest, SubscriptionMayOutliveTheNotifier) {
  // Declared outside the block, so it is destroyed at the end of the test, after the notifier and
  // its callback list.
  base::CallbackListSubscription subscription;
  {
    CookieChangeNotifier notifier(&context_);
    subscription = notifier.CookieChangeListenerAdd(Logger("cb"));
  }
  manager()->SetCanonicalCookie(Cookie("a"));
  RunBriefly();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace brindlex
