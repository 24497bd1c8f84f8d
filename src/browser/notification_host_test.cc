/*
 * Checks how the host tracks notifications from creation to deletion, using recording classes on
 * both sides. The recording host makes notifications that write the requests made of them into the
 * host's log, while the recording delegate writes the reports that come back into a vector of the
 * test's own. The two logs, together with live_count, show which way a call went and whether the
 * set still holds the notification.
 */
#include "src/browser/notification_host.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

// A platform notification that writes down what it was asked to do.
class RecordingNotification : public PlatformNotification {
 public:
  RecordingNotification(NotificationDelegate* delegate,
                        NotificationHost* host,
                        std::vector<std::string>* log)
      : PlatformNotification(delegate, host), log_(log) {}

  void Show(const NotificationOptions&) override { log_->push_back("show " + notification_id()); }
  void Dismiss() override { log_->push_back("dismiss " + notification_id()); }
  void Remove() override { log_->push_back("remove " + notification_id()); }

 private:
  std::vector<std::string>* log_;
};

class RecordingHost : public NotificationHost {
 public:
  // As a member of the derived class it is destroyed before ~NotificationHost deletes the
  // remaining notifications, so RecordingNotification must not log from its destructor.
  std::vector<std::string> log;

 protected:
  std::unique_ptr<PlatformNotification> MakePlatformNotification(
      NotificationDelegate* delegate) override {
    return std::make_unique<RecordingNotification>(delegate, this, &log);
  }
};

class RecordingDelegate : public NotificationDelegate {
 public:
  explicit RecordingDelegate(std::vector<std::string>* log) : log_(log) {}
  void OnNotificationGone() override { log_->push_back("gone"); }
  void OnNotificationFailed(const std::string& error) override {
    log_->push_back("failed " + error);
  }
  void OnNotificationClicked() override { log_->push_back("clicked"); }
  void OnNotificationClosed() override { log_->push_back("closed"); }

 private:
  std::vector<std::string>* log_;
};

// Each case creates one notification, sends it one report and compares what the delegate heard. A
// dismissal reported with false gives only "closed" and leaves the notification listed; with true,
// "gone" follows and the count falls to 0.
TEST(NotificationHostTest, ReportsReachTheDelegateAndEndTheNotification) {
  struct Case {
    const char* name;
    void (*report)(PlatformNotification*);
    bool detach_first;
    std::vector<std::string> expected;
    bool alive_after;
  };
  const Case cases[] = {
      {"click",
       [](PlatformNotification* n) { n->NotificationReportClicked(); },
       false,
       {"clicked", "gone"},
       false},
      {"click without a delegate",
       [](PlatformNotification* n) { n->NotificationReportClicked(); },
       true,
       {},
       false},
      {"failure",
       [](PlatformNotification* n) { n->NotificationReportFailed("no"); },
       false,
       {"failed no", "gone"},
       false},
      {"dismissal that keeps it",
       [](PlatformNotification* n) { n->NotificationReportDismissed(false); },
       false,
       {"closed"},
       true},
      {"dismissal that ends it",
       [](PlatformNotification* n) { n->NotificationReportDismissed(true); },
       false,
       {"closed", "gone"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector and the delegate come before the host so that they outlive it: a notification
    // that survives its report is deleted by the host's destructor, which still calls the
    // delegate.
    std::vector<std::string> heard;
    RecordingDelegate delegate(&heard);
    RecordingHost host;
    base::WeakPtr<PlatformNotification> notification =
        host.CreatePlatformNotification(&delegate, "id");
    ASSERT_TRUE(notification);
    // With the delegate detached nobody hears the click, yet the notification must still end.
    if (c.detach_first)
      notification->DetachDelegate();
    c.report(notification.get());
    EXPECT_EQ(heard, c.expected);
    EXPECT_EQ(static_cast<bool>(notification), c.alive_after);
    EXPECT_EQ(host.live_count(), c.alive_after ? 1u : 0u);
    if (c.alive_after) {
      EXPECT_TRUE(notification->is_dismissed());
    }
  }
}

TEST(NotificationHostTest, CloseByIdDismissesTheFirstMatchAndDropsIt) {
  std::vector<std::string> heard;
  RecordingDelegate delegate(&heard);
  RecordingHost host;
  base::WeakPtr<PlatformNotification> first = host.CreatePlatformNotification(&delegate, "same");
  base::WeakPtr<PlatformNotification> second = host.CreatePlatformNotification(&delegate, "same");
  host.CloseNotificationWithId("other");
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(host.live_count(), 2u);

  // Both ids match, so the set's order decides, and that goes by address, not by creation. The
  // comparison below picks the lower address in the same way to learn which of the two left the
  // set.
  host.CloseNotificationWithId("same");
  ASSERT_EQ(host.log, std::vector<std::string>{"dismiss same"});
  EXPECT_EQ(host.live_count(), 1u);
  // The one dropped is not deleted, and its platform may still end it.
  PlatformNotification* dropped =
      first && second ? (std::less<>()(first.get(), second.get()) ? first.get() : second.get())
                      : nullptr;
  ASSERT_NE(dropped, nullptr);
  dropped->NotificationEnd();
  EXPECT_EQ(heard, std::vector<std::string>{"gone"});
  // Still 1: the ended notification had already left the set, so the entry counted is the other
  // one.
  EXPECT_EQ(host.live_count(), 1u);
}

TEST(NotificationHostTest, DestroyingTheHostDeletesEveryLiveNotification) {
  std::vector<std::string> heard;
  RecordingDelegate delegate(&heard);
  base::WeakPtr<PlatformNotification> one;
  base::WeakPtr<PlatformNotification> two;
  {
    // The inner block runs the host's destructor before the checks, while the delegate and the
    // weak pointers still exist.
    RecordingHost host;
    one = host.CreatePlatformNotification(&delegate, "1");
    two = host.CreatePlatformNotification(&delegate, "2");
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"gone", "gone"}));
  EXPECT_FALSE(one);
  EXPECT_FALSE(two);
}

}  // namespace
}  // namespace brindlex
