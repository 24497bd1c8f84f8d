// Black-box tests of a session's web-request listeners: the built `brindlex` runs the
// applications under apps/web_request, whose main scripts set listeners, load pages from a
// loopback server of their own and print what the listeners heard and the pages saw.
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_WEB_REQUEST_APPS_DIR;

class WebRequestTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A navigation and a page's fetches pass every stage: a cancel never reaches the server, a
// redirect answers with the listener's URL, a header the listener adds is what the server sees, a
// rewritten response header is what fetch and XMLHttpRequest read, and the notices come in the
// order of the stages with their details.
TEST_F(WebRequestTest, ListenersSeeAndChangeEveryStage) {
  const ProcessResult result = Run("stages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "one object: true WebRequest\n"
            "blocked: TypeError\n"
            "redirected: true true target\n"
            "echoed: x-added=by the listener\n"
            "rewritten: rewritten one, two hello\n"
            "xhr reads: rewritten\n"
            "server redirect: hello\n"
            "served: /page /target /echo /hello /hello /moved /hello\n"
            "before-request details: "
            "id,url,method,timestamp,resourceType,webContents,webContentsId,referrer\n"
            "  GET mainFrame id number contents true frame false referrer \"\"\n"
            "before-send-headers details: "
            "id,url,method,timestamp,resourceType,frame,webContents,webContentsId,referrer,"
            "uploadData,requestHeaders\n"
            "  POST xhr frame true referrer /page upload rawData:posted agent string\n"
            "completed details: "
            "id,url,method,timestamp,resourceType,ip,fromCache,statusLine,statusCode,"
            "responseHeaders,webContents,webContentsId,referrer,error\n"
            "  same id true ip 127.0.0.1 cache false line \"HTTP/1.1 200 OK\" type [\"text/html\"] "
            "time true\n"
            "sent GET /page mainFrame\n"
            "started GET /page mainFrame 200\n"
            "completed GET /page mainFrame 200 net::OK\n"
            "failed GET /blocked xhr net::ERR_BLOCKED_BY_CLIENT\n"
            "redirect GET /old xhr 307 -> /target\n"
            "sent GET /target xhr\n"
            "started GET /target xhr 200\n"
            "completed GET /target xhr 200 net::OK\n"
            "sent POST /echo xhr\n"
            "started POST /echo xhr 200\n"
            "completed POST /echo xhr 200 net::OK\n"
            "sent GET /hello xhr\n"
            "started GET /hello xhr 200\n"
            "completed GET /hello xhr 200 net::OK\n"
            "sent GET /hello xhr\n"
            "started GET /hello xhr 200\n"
            "completed GET /hello xhr 200 net::OK\n"
            "sent GET /moved xhr\n"
            "redirect GET /moved xhr 302 -> /hello\n"
            "sent GET /hello xhr\n"
            "started GET /hello xhr 200\n"
            "completed GET /hello xhr 200 net::OK\n");
}

}  // namespace
}  // namespace brindlex
