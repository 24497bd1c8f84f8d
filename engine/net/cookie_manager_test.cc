/*
 * Runs a manager with real pipes and checks what its listeners receive. Changes are recorded at
 * the receiving end, and since they arrive only as tasks run, each test runs the loop before it
 * looks at them. One test follows a cookie through insertion and deletion, the other closes every
 * pipe and expects silence.
 */
#include "engine/net/cookie_manager.h"

#include <vector>

#include "engine/ipc/receiver.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "engine/net/testing/cookie_manager_testing.h"
#include "gtest/gtest.h"

namespace net {
namespace {

class RecordingListener : public CookieChangeListener {
 public:
  void OnCookieChange(const CookieChangeInfo& change) override { changes.push_back(change); }
  std::vector<CookieChangeInfo> changes;
};

class CookieManagerTest : public ipc::test::IpcTest {
 protected:
  void Listen(ipc::Receiver<CookieChangeListener>* receiver) {
    manager_.AddGlobalChangeListener(receiver->BindNewPipeAndPassRemote());
  }

  // Uses the default clock and no persistence, so creation times are real and differ between runs.
  CookieManager manager_;
};

// Every field of the cookie and the cause cross the pipe as they were.
TEST_F(CookieManagerTest, ListenerGetsEachChangeWhole) {
  RecordingListener listener;
  ipc::Receiver<CookieChangeListener> receiver(&listener);
  Listen(&receiver);
  CanonicalCookie cookie;
  cookie.name = "id";
  // The semicolon would end the value in a Set-Cookie line; here the cookie is given whole and
  // must arrive uncut.
  cookie.value = "v=1; x";
  cookie.domain = ".example.com";
  cookie.path = "/app";
  cookie.expiry_time = base::Time::Now() + base::TimeDelta::FromSeconds(3600);
  cookie.secure = true;
  cookie.http_only = true;
  cookie.same_site = CookieSameSite::kStrictMode;
  ASSERT_TRUE(manager_.SetCanonicalCookie(cookie));
  ASSERT_TRUE(manager_.DeleteCanonicalCookie(cookie));
  ASSERT_TRUE(RunUntil([&] { return listener.changes.size() == 2; }));
  // Times cross as script times (milliseconds); the store gave the cookie its creation time.
  CanonicalCookie& sent = listener.changes[0].cookie;
  EXPECT_FALSE(sent.creation_time.is_null());
  EXPECT_EQ(sent.creation_time.ToJsTime(), listener.changes[1].cookie.creation_time.ToJsTime());
  EXPECT_EQ(sent.expiry_time.ToJsTime(), cookie.expiry_time.ToJsTime());
  // Both times were checked above to the millisecond. Finer digits may be lost on the way, so the
  // originals are put back to let the whole cookie be compared.
  sent.creation_time = cookie.creation_time;
  sent.expiry_time = cookie.expiry_time;
  EXPECT_EQ(sent, cookie);
  EXPECT_EQ(listener.changes[0].cause, CookieChangeCause::kInserted);
  EXPECT_EQ(listener.changes[1].cause, CookieChangeCause::kExplicit);
}

TEST_F(CookieManagerTest, RestartDisconnectsEveryListener) {
  RecordingListener listener;
  ipc::Receiver<CookieChangeListener> receiver(&listener);
  bool disconnected = false;
  Listen(&receiver);
  receiver.set_disconnect_handler(base::BindOnce([](bool* done) { *done = true; }, &disconnected));
  CookieManagerTesting::RestartNetworkService(&manager_);
  ASSERT_TRUE(RunUntil([&] { return disconnected; }));
  CanonicalCookie cookie;
  cookie.name = "a";
  cookie.domain = "example.com";
  manager_.SetCanonicalCookie(cookie);
  // Gives a change sent by mistake the chance to arrive; without it the list would be empty in any
  // case.
  RunBriefly();
  EXPECT_TRUE(listener.changes.empty());
  manager_.AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener>());  // dropped
}

}  // namespace
}  // namespace net
