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
// rewritten response header is what fetch and XMLHttpRequest read, another origin's preflight is
// seen, a server's redirect keeps the request's id, a Content-Disposition reads decoded, and the
// notices come in the order of the stages with their details.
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
            "a disposition as listeners see it: [\"attachment; filename=\\\"résumé.txt\\\"\"]\n"
            "cross-origin: cors sent; the listener saw OPTIONS /cors xhr, GET /cors xhr\n"
            "served: /page /target /echo /hello /hello /moved /hello /report /cors /cors\n"
            "a server redirect keeps its id: true\n"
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
            "completed GET /hello xhr 200 net::OK\n"
            "sent GET /report xhr\n"
            "started GET /report xhr 200\n"
            "completed GET /report xhr 200 net::OK\n");
}

// What listeners may not do and what their answers do at the edges: the setters' errors, answers
// that cannot be applied (they throw, the request goes on unchanged), a kept answer that holds
// only its own request until the page aborts it, an answer function used without an answer or
// twice, the response-headers stage's cancel, redirect and status, filters by resource type, and
// a navigation and a download cancelled.
TEST_F(WebRequestTest, AnswersAtTheEdgesAndErrors) {
  const ProcessResult result = Run("answers");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "no arguments: TypeError: Expected a listener or null.\n"
      "a string: TypeError: Expected a listener or null.\n"
      "undefined: TypeError: Expected a listener or null.\n"
      "a filter alone: TypeError: Expected a listener or null.\n"
      "urls not a list: TypeError: The filter's urls must be an array of strings\n"
      "urls holding a number: TypeError: The filter's urls must be an array of strings\n"
      "no urls: TypeError: The filter's urls must be an array of strings\n"
      "a pattern that does not parse: TypeError: Invalid url pattern nonsense: Missing scheme "
      "separator.\n"
      "two that do not parse: TypeError: Invalid url pattern http://a: Empty path.\n"
      "an unknown type: TypeError: Unknown type other\n"
      "a filter, then null: TypeError: Invalid url pattern bad: Missing scheme separator.\n"
      "a throwing urls getter: TypeError: The filter's urls must be an array of strings\n"
      "types not a list: no error\n"
      "null alone, twice: no error\n"
      "on another object: TypeError: This method must be called on an object of type WebRequest\n"
      "construct: Error: Objects of this class cannot be made from script\n"
      "/bad-redirect: 200 kept body of /bad-redirect\n"
      "/bad-url: 200 kept body of /bad-url\n"
      "/bad-name: 200 kept body of /bad-name\n"
      "/bad-value: 200 kept body of /bad-value\n"
      "answer errors:\n"
      "  TypeError: A redirect must go to an http: or https: URL: file:///etc/passwd\n"
      "  TypeError: A redirect must go to an http: or https: URL: not a url\n"
      "  TypeError: requestHeaders must map header names (tokens) to values without CR, LF or NUL\n"
      "  TypeError: requestHeaders must map header names (tokens) to values without CR, LF or NUL\n"
      "held: started; meanwhile 200 none body of /other\n"
      "held, aborted: AbortError\n"
      "late answer: no error; again: TypeError: A one-shot callback may only be called once\n"
      "/no-answer: TypeError (TypeError: Not enough arguments were given)\n"
      "/twice: 200 none body of /twice (TypeError: A one-shot callback may only be called once)\n"
      "/cancel-response: TypeError\n"
      "/relocate: 200 none body of /relocated\n"
      "/teapot: 418 listener body of /teapot\n"
      "/status-only: 200 none body of /status-only\n"
      "/to-file: TypeError\n"
      "/slow: 200 null first second\n"
      "types: xhr /typed, mainFrame /page\n"
      "blocked navigation: -20 ERR_BLOCKED_BY_CLIENT, ERR_BLOCKED_BY_CLIENT\n"
      "downloads: completed interrupted\n"
      "heard: mainFrame /nav-blocked cancelled, other /download, other /download-blocked "
      "cancelled\n"
      "failures: /held net::ERR_ABORTED, /no-answer net::ERR_BLOCKED_BY_CLIENT, /cancel-response "
      "net::ERR_BLOCKED_BY_CLIENT, /to-file net::ERR_UNSAFE_REDIRECT, /nav-blocked "
      "net::ERR_BLOCKED_BY_CLIENT, /download-blocked net::ERR_BLOCKED_BY_CLIENT\n"
      "removed, a fetch goes straight: 200 none body of /straight\n"
      "served: /page /bad-redirect /bad-url /bad-name /bad-value /other /twice /cancel-response "
      "/relocate /relocated /teapot /status-only /to-file /slow /typed /page /download "
      "/straight\n");
}

// A page's web-socket handshake passes the stages under one id: a header a listener adds reaches
// the server, a cancel before or after the server's answer fails the socket, a redirect answer
// is ignored; pages and fetches of a script-served scheme pass the listeners too.
TEST_F(WebRequestTest, WebSocketHandshakesAndScriptServedLoads) {
  const ProcessResult result = Run("sockets");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "socket: open, message hello, close 1000\n"
            "one id for the handshake: 1\n"
            "refused: error, close 1006\n"
            "redirect answer: open, message hello, close 1000\n"
            "refused once accepted: error, close 1006\n"
            "server heard: /chat x-token=from the listener; /elsewhere x-token=from the listener; "
            "/late-refusal x-token=from the listener\n"
            "served page: bundle\n"
            "served fetch: served app://bundle/data\n"
            "blocked fetch: TypeError\n"
            "sent /page mainFrame\n"
            "started /page mainFrame 200\n"
            "completed /page mainFrame 200 net::OK\n"
            "sent ws:/chat webSocket\n"
            "started ws:/chat webSocket 101\n"
            "completed ws:/chat webSocket 101 net::ERR_WS_UPGRADE\n"
            "failed ws:/refused webSocket net::ERR_BLOCKED_BY_CLIENT\n"
            "sent ws:/elsewhere webSocket\n"
            "started ws:/elsewhere webSocket 101\n"
            "completed ws:/elsewhere webSocket 101 net::ERR_WS_UPGRADE\n"
            "sent ws:/late-refusal webSocket\n"
            "failed ws:/late-refusal webSocket 101 net::ERR_BLOCKED_BY_CLIENT\n"
            "sent app://bundle/index.html mainFrame\n"
            "started app://bundle/index.html mainFrame 200\n"
            "completed app://bundle/index.html mainFrame 200 net::OK\n"
            "sent app://bundle/data xhr\n"
            "started app://bundle/data xhr 200\n"
            "completed app://bundle/data xhr 200 net::OK\n"
            "failed app://bundle/blocked xhr net::ERR_BLOCKED_BY_CLIENT\n");
}

}  // namespace
}  // namespace brindlex
