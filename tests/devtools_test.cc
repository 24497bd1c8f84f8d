// Black-box tests of DevTools: the built `brindlex` runs the small applications under
// apps/devtools, which drive pages through the DevTools protocol (a contents object's debugger,
// the debugging endpoint) and print what they saw.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_DEVTOOLS_APPS_DIR;

class DevToolsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app, std::vector<std::string> switches = {}) {
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back(base::FilePath(kAppsDir).Append(app).value());
    return RunInHome(kExecutable, argv);
  }
};

// The debugger evaluates in the page, pauses at a debugger statement and at a breakpoint set by
// URL, reads the paused frame's locals and resumes; DOM answers from the page's document; a
// debugger used wrongly says why; a detach rejects the command that waits, then emits detach;
// ids go on after attaching again, and the page going detaches.
TEST_F(DevToolsTest, DebuggerDrivesThePage) {
  const ProcessResult result = Run("debugger");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "same object: true attached: false\n"
            "attached: true\n"
            "evaluate: number 42\n"
            "page state: inspected Hello\n"
            "exception: ReferenceError\n"
            "console: warning from the page 42\n"
            "debugger enabled: string\n"
            "after the debugger statement: 5\n"
            "breakpoint set: 1\n"
            "after the breakpoint: 40\n"
            "paused: other in add line 2: 5 (hit 0) session \"\"\n"
            "paused: other in scale line 7: 40 (hit 1) session \"\"\n"
            "document: #document html 2\n"
            "outer html: <p id=\"greeting\" class=\"hello\">Hello</p>\n"
            "unknown method: rejected: 'Nope.nothing' wasn't found\n"
            "not a string: rejected: Invalid method\n"
            "empty session: rejected: Empty session id is not allowed\n"
            "unknown session: rejected: Session with given id not found.\n"
            "bad params: rejected: Invalid parameters\n"
            "numeric session id ignored: x\n"
            "attach twice: TypeError Debugger is already attached to the target\n"
            "unknown version: TypeError Requested protocol version is not supported\n"
            "detach: target closed | waiting rejected: Debugger detached before it answered\n"
            "after detach: false rejected: No target available\n"
            "attached again: 2\n"
            "page gone: target closed false\n")
      << Describe(result);
}

// With --remote-debugging-port=0 the endpoint names its port in the session-data folder; the
// target list and the version answer over real HTTP; Host headers that are no IP literal or
// localhost, and WebSocket requests of a web origin, are refused; a WebSocket client of plain Node
// evaluates in the page, gets the protocol's errors for malformed messages, reads a local of a
// paused frame and resumes, reloads the page; the browser target lists targets, attaches a flat
// session and quits the application on Browser.close.
TEST_F(DevToolsTest, EndpointServesTheTargetsOnLoopback) {
  const ProcessResult result = Run("endpoint", {"--remote-debugging-port=0"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "port file: true true\n"
            "list: 200 application/json; charset=UTF-8 1 page true true\n"
            "version: 1.3 true string\n"
            "host evil.example: 500 Host header is specified and is not an IP address or "
            "localhost.\n"
            "host rebound.example:PORT: 500 Host header is specified and is not an IP address or "
            "localhost.\n"
            "host localhost:PORT: 200 \n"
            "host 127.0.0.1:PORT: 200 \n"
            "host [::1]:PORT: 200 \n"
            "unknown path: 404\n"
            "origin refused: HTTP/1.1 403 Forbidden\n"
            "unknown target: HTTP/1.1 404 Not Found\n"
            "evaluate over the socket: endpoint page\n"
            "malformed: -32700 Message must be a valid JSON\n"
            "no method: -32600 Message must have string 'method' property\n"
            "still alive: 2\n"
            "paused in inner local 7\n"
            "resumed: 42\n"
            "reloaded: number\n"
            "frame tree: true\n"
            "browser targets: true\n"
            "browser version: 1.3\n"
            "flat session: in the session true\n"
            "wrong session: Session with given id not found.\n"
            "will-quit\n")
      << Describe(result);
  EXPECT_NE(result.err.find("DevTools listening on ws://127.0.0.1:"), std::string::npos)
      << Describe(result);
}

// With --remote-debugging-pipe a child application speaks the protocol on descriptors 3 and 4
// (NUL-ended messages): the browser target lists its page, a flat session evaluates in it, and
// Browser.close, or the client closing its end, quits the child; a child without the descriptors
// runs on without a pipe.
TEST_F(DevToolsTest, PipeCarriesTheProtocolToAChildApplication) {
  const ProcessResult result = Run("pipe");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "target over the pipe: page piped page\n"
            "evaluated in the session: PIPED PAGE\n"
            "version: 1.3\n"
            "closed by Browser.close: 0 \"child ready\\nchild will-quit\\n\"\n"
            "closed with the pipe: 0 \"child ready\\nchild will-quit\\n\"\n"
            "without the descriptors: running \"child ready\\n\"\n")
      << Describe(result);
}

// Without the port switch no endpoint opens: nothing names a port, and nothing listens.
TEST_F(DevToolsTest, NoEndpointWithoutTheSwitch) {
  const ProcessResult result = Run("no_endpoint");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "port file: false\n") << Describe(result);
  EXPECT_EQ(result.err.find("DevTools listening"), std::string::npos) << Describe(result);
}

}  // namespace
}  // namespace brindlex
