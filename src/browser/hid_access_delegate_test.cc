#include "src/browser/hid_access_delegate.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/json_writer.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/testing/hid_test_environment.h"

namespace brindlex {
namespace {

using HidAccessDelegateTest = HidTestEnvironment;

// Without a session there is nobody to ask: every question answers no, nothing is found, and a
// revocation does nothing.
TEST_F(HidAccessDelegateTest, QuestionsWithoutASessionAnswerNo) {
  HidAccessDelegate delegate;
  const url::Origin own = url::Url("file:///app/index.html").GetOrigin();
  manager().Plug(Device("a"));
  EXPECT_FALSE(delegate.CanRequestDevicePermission(nullptr, own));
  EXPECT_FALSE(delegate.HasDevicePermission(nullptr, own, Device("a")));
  EXPECT_EQ(delegate.GetDeviceInfo(nullptr, "a"), nullptr);
  EXPECT_FALSE(delegate.IsFidoAllowedForOrigin(nullptr, own));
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

  struct Seen {
    content::PageContents* contents = nullptr;
    content::PermissionType kind{};
    std::string url;
    std::string details;
  } seen;
  session()->GetPermissionArbiter()->SetCheckHandler(base::BindRepeating(
      [](Seen* seen, content::PageContents* contents, content::PermissionType kind,
         const url::Url& requesting_url, const base::Value& details) {
        *seen = {contents, kind, requesting_url.href(), *base::JSONWriter::WriteJson(details)};
        return true;
      },
      &seen));
  EXPECT_TRUE(delegate.CanRequestDevicePermission(session(), remote));
  EXPECT_EQ(seen.contents, nullptr);
  EXPECT_EQ(seen.kind, content::PermissionType::kHid);
  EXPECT_EQ(seen.url, "https://pads.example/");
  EXPECT_EQ(seen.details, R"({"isMainFrame":false,"securityOrigin":"https://pads.example/"})");
  session()->GetPermissionArbiter()->SetCheckHandler({});
}

}  // namespace
}  // namespace brindlex
