// Black-box tests of notifications: the built `brindlex`, started with the toast testing switch,
// runs the applications under apps/notifications, whose notifications become toasts of the
// platform's model; the model's user clicks, replies, presses buttons and dismisses from a thread
// of the system, and the applications print what their objects heard and what each toast held.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_NOTIFICATIONS_APPS_DIR;
// src/platform_win/testing/injected_toasts.h.
constexpr char kInjectedToasts[] = "--injected-toasts-for-testing";

class NotificationsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable,
                     {"brindlex", kInjectedToasts, base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A notification of the main script is a toast whose document holds its texts as text (a title
// with <, & and " adds no element); the system's activation is a click whatever it carries (no
// reply or action reaches the script on this platform), a dismissal a close that leaves the toast
// in the history until close() removes it, close() of a shown toast hides it without an event,
// showing again replaces the toast; a toastXml that is not XML and a failure of the system end the
// toast with the failed event; options and properties keep what they were given, ill-typed ones
// leave the defaults.
TEST_F(NotificationsTest, MainProcessNotificationsAreToasts) {
  const ProcessResult result = Run("main_process");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "before ready: Error: Cannot create Notification before app is ready\n"
      "supported without toasts: false\n"
      "supported: true true\n"
      "copied show function\n"
      "toast shown group Notifications tag is a UUID true app com.brindlex.brindlex\n"
      "xml <toast scenario=\"reminder\"><visual><binding template=\"ToastText02\"><text "
      "id=\"1\">Copied</text><text id=\"2\">All files are there</text></binding></visual>"
      "<actions><action activationType=\"system\" arguments=\"dismiss\" "
      "content=\"Dismiss\"/></actions><audio silent=\"true\"/></toast>\n"
      "click answered true\n"
      "copied click function\n"
      "after the click: activated; again false; close does undefined\n"
      "escaped <toast><visual><binding template=\"ToastText02\"><text id=\"1\">a &lt; b &amp; "
      "\"c\"</text><text id=\"2\">&lt;/text&gt;&lt;text&gt;injected&lt;/text&gt;</text>"
      "</binding></visual></toast>\n"
      "text elements 2\n"
      "asking show function\n"
      "asking click function\n"
      "choosing show function\n"
      "choosing click function\n"
      "dismissed show function\n"
      "one text <toast><visual><binding template=\"ToastText01\"><text id=\"1\">Only a "
      "body</text></binding></visual></toast>\n"
      "dismissed close function\n"
      "closed after the dismissal: dismissed in history false\n"
      "closed show function\n"
      "closed show function\n"
      "shown again: hidden then shown, tags differ true\n"
      "closed by the app: hidden in history true\n"
      "broken failed Invalid toastXml, error -1072896636 function\n"
      "broken shows nothing: true\n"
      "own xml <toast launch=\"x\"><visual><binding template=\"ToastGeneric\"><text>Own &amp; "
      "only</text></binding></visual></toast>\n"
      "own failed The system failed the toast: 0x80070490 function\n"
      "defaults [\"\",\"\",\"\",false,false,\"\",\"\",\"\",\"\",[],\"\",\"\"]\n"
      "placeholder <toast><visual><binding template=\"ToastText01\"><text id=\"1\">New "
      "notification</text></binding></visual></toast>\n"
      "set Set later critical [{\"text\":\"Open\",\"type\":\"button\"},{\"text\":\"\","
      "\"type\":\"text\"}]\n"
      "actions without a type: TypeError: Argument 1 has the wrong type: expected an array of "
      "actions, each with a type, got an array\n"
      "title of a number: TypeError: Argument 1 has the wrong type: expected a string, got a "
      "number\n"
      "kept [{\"text\":\"Open\",\"type\":\"button\"},{\"text\":\"\",\"type\":\"text\"}] \"\"\n"
      "ill-typed options [\"\",[],true]\n"
      "show of another object: TypeError: This method must be called on an object of type "
      "Notification\n");
}

// A page's Notification asks the session's handlers: granted, it becomes a toast whose texts are
// escaped, hears the user's click and dismissal, its own close() and its replacement by a
// notification of the same tag; refused by the request handler it shows nothing and hears
// nothing; denied by the check it fires error and requestPermission answers "denied".
TEST_F(NotificationsTest, PageNotificationsGoThroughThePermissionHandlers) {
  const ProcessResult result = Run("page");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "page ready\n"
      "page permission granted\n"
      "page callback granted\n"
      "page requested granted\n"
      "page hello Hello <b> & \"you\" from the page greeting true true null\n"
      "page hello show\n"
      "toast <toast scenario=\"reminder\"><visual><binding template=\"ToastImageAndText02\"><image "
      "id=\"1\" src=\"\u2026\"/><text id=\"1\">Hello &lt;b&gt; &amp; \"you\"</text><text "
      "id=\"2\">from the page</text></binding></visual><actions><action activationType=\"system\" "
      "arguments=\"dismiss\" content=\"Dismiss\"/></actions></toast>\n"
      "page hello click\n"
      "page dismissible show\n"
      "silent true\n"
      "page dismissible close\n"
      "page closing show\n"
      "page closing close\n"
      "closed by the page: hidden\n"
      "page first show\n"
      "page first close\n"
      "page second show\n"
      "replaced: hidden then shown\n"
      "page refused step done\n"
      "toasts after the refusal: none new\n"
      "page permission denied\n"
      "page denied error\n"
      "page requested denied\n"
      "page no title: TypeError\n"
      "page bad dir: TypeError\n"
      "page denied step done\n"
      "toasts after the denial: none new\n"
      "asked 8 times: notifications main frame true\n");
}

// The push notifications module is one silent emitter per process.
TEST_F(NotificationsTest, PushNotificationsAreOneSilentEmitter) {
  const ProcessResult result = Run("push");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "same object: true\n"
            "class PushNotifications, an emitter true\n"
            "own members: [] []\n"
            "made by a script: TypeError: Objects of this class cannot be made from script\n"
            "heard 0; a script's own emit reaches its listener: true\n");
}

}  // namespace
}  // namespace brindlex
