#include "src/browser/hid_access_delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/feature_list.h"
#include "engine/base/json_writer.h"
#include "engine/content/content_features.h"
#include "src/browser/permission_arbiter.h"
#include "src/common/scheme_list_switches.h"
#include "src/browser/testing/hid_test_environment.h"

namespace brindlex {
namespace {

using HidAccessDelegateTest = HidTestEnvironment;

// Without a session there is nobody to ask: every question answers no, nothing is found, and a
// revocation does nothing.
TEST_F(HidAccessDelegateTest, QuestionsWithoutASessionAnswerNo) {
  HidAccessDelegate delegate;
  // The next test shows this origin passing the check with a session, so a refusal here comes from
  // the null session and not from the origin.
  const url::Origin own = url::Url("file:///app/index.html").GetOrigin();
  // With the device plugged in, the null result of GetDeviceInfo below cannot be put down to an
  // absent device.
  manager().Plug(Device("a"));
  EXPECT_FALSE(delegate.CanRequestDevicePermission(nullptr, own));
  EXPECT_FALSE(delegate.HasDevicePermission(nullptr, own, Device("a")));
  EXPECT_EQ(delegate.GetDeviceInfo(nullptr, "a"), nullptr);
  EXPECT_FALSE(delegate.IsFidoAllowedForOrigin(nullptr, own));
  // Has no result to compare; the test passes if the call returns.
  delegate.RevokeDevicePermission(nullptr, own, Device("a"));
}

// May the origin ask at all: the session's check road for HID, with no frame and the origin in
// the details; without a check handler only the application's own pages may.
TEST_F(HidAccessDelegateTest, WhetherAnOriginMayAskFollowsTheChecks) {
  HidAccessDelegate delegate;
  const url::Origin own = url::Url("file:///app/index.html").GetOrigin();
  const url::Origin remote = url::Url("https://pads.example/").GetOrigin();
  EXPECT_TRUE(delegate.CanRequestDevicePermission(session(), own));
  EXPECT_FALSE(delegate.CanRequestDevicePermission(session(), remote));

  // `contents` starts out null, so the later expectation of null would hold even if the handler
  // never ran. The expectations on `kind` and `url` are what prove that it did.
  struct Seen {
    content::PageContents* contents = nullptr;
    content::PermissionType kind{};
    std::string url;
    std::string details;
  } seen;
  // The handler holds a plain pointer to the local `seen`, so it has to be taken off again before
  // the test ends.
  session()->GetPermissionArbiter()->SetCheckHandler(base::BindRepeating(
      [](Seen* seen, content::PageContents* contents, content::PermissionType kind,
         const url::Url& requesting_url, const base::Value& details) {
        *seen = {contents, kind, requesting_url.href(), *base::JSONWriter::WriteJson(details)};
        return true;
      },
      &seen));
  // The same origin was refused above; with a handler installed, the handler's true decides.
  EXPECT_TRUE(delegate.CanRequestDevicePermission(session(), remote));
  EXPECT_EQ(seen.contents, nullptr);
  EXPECT_EQ(seen.kind, content::PermissionType::kHid);
  EXPECT_EQ(seen.url, "https://pads.example/");
  // The delegate itself puts only securityOrigin in the details. isMainFrame is added further
  // along the check, and is false because there is no frame.
  EXPECT_EQ(seen.details, R"({"isMainFrame":false,"securityOrigin":"https://pads.example/"})");
  session()->GetPermissionArbiter()->SetCheckHandler({});
}

// Writes one line per notification, so that a single comparison checks the kind, the order and the
// number of the events.
class ServiceObserver : public content::HidServiceObserver {
 public:
  void OnDeviceAdded(const content::HidDeviceInfo& device) override {
    log.push_back("added " + device.guid);
  }
  void OnDeviceRemoved(const content::HidDeviceInfo& device) override {
    log.push_back("removed " + device.guid);
  }
  void OnDeviceChanged(const content::HidDeviceInfo& device) override {
    log.push_back("changed " + device.guid);
  }
  void OnHidManagerConnectionError() override { log.push_back("connection error"); }

  std::vector<std::string> log;
};

// The engine's observers of a session hear every change of its registry, each observer once,
// until removed; after the session's registry goes, nobody hears of the next session's devices.
TEST_F(HidAccessDelegateTest, ServiceObserversHearTheirSessionsDevices) {
  HidAccessDelegate delegate;
  ServiceObserver first;
  ServiceObserver second;
  // Registers nothing: `first` still logs each event once, through the registration on the next
  // line.
  delegate.AddObserver(nullptr, &first);
  delegate.AddObserver(session(), &first);
  delegate.AddObserver(session(), &second);
  // The listing is answered while nothing is plugged in, so "a" arrives as an added device and not
  // as part of the first list.
  manager().ReplyToListRequests();
  manager().Plug(Device("a"));
  // Keeps the guid "a" and alters only the name, which makes it a change of the known device.
  content::HidDeviceInfo renamed = Device("a");
  renamed.product_name = "Pad 2";
  manager().Change(renamed);
  // From here the logs part: `second` stops at two entries, while `first` goes on to four with the
  // unplugging and the lost connection.
  delegate.RemoveObserver(session(), &second);
  manager().Unplug("a");
  manager().DropConnection();
  EXPECT_EQ(first.log,
            (std::vector<std::string>{"added a", "changed a", "removed a", "connection error"}));
  EXPECT_EQ(second.log, (std::vector<std::string>{"added a", "changed a"}));

  // Ends the registration of `first` without a RemoveObserver call, because the session's registry
  // shuts down and its observation goes with it.
  SessionContext::DestroyAll();
  SessionContext* next = SessionContext::ForPartition("next", /*in_memory=*/true, {});
  delegate.AddObserver(next, &second);
  manager().ReplyToListRequests();
  manager().Plug(Device("b"));
  // Still the four entries from the first session: the plugging in of "b" reached `second` alone.
  EXPECT_EQ(first.log.size(), 4u);
  EXPECT_EQ(second.log.back(), "added b");
  // `second` is destroyed before `delegate`, being declared after it, so its registration has to
  // end first.
  delegate.RemoveObserver(next, &second);
}

TEST_F(HidAccessDelegateTest, OnlyAddOnServiceWorkersWhileTheFeatureIsOn) {
  HidAccessDelegate delegate;
  const url::Origin add_on(std::string(kExtensionScheme), "abcdefghijklmnop", -1);
  const url::Origin page = url::Url("https://pads.example/").GetOrigin();
  // The feature has not been turned on yet, so even the right scheme is refused.
  EXPECT_FALSE(delegate.IsServiceWorkerAllowedForOrigin(add_on));
  base::FeatureList::ClearInstanceForTesting();
  ASSERT_TRUE(base::FeatureList::InitializeInstance(features::kHidInAddOnServiceWorkers.name, ""));
  EXPECT_TRUE(delegate.IsServiceWorkerAllowedForOrigin(add_on));
  // The feature alone is not enough; an https origin stays refused while it is on.
  EXPECT_FALSE(delegate.IsServiceWorkerAllowedForOrigin(page));
  base::FeatureList::ClearInstanceForTesting();
}

}  // namespace
}  // namespace brindlex
