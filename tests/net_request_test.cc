// Black-box tests of the requests an application's scripts make themselves: the built `brindlex`
// runs the applications under apps/net_request, whose main scripts serve what they request from
// servers of their own on the loopback address and print what the requests saw.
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
constexpr char kAppsDir[] = BRINDLEX_NET_REQUEST_APPS_DIR;

class NetRequestTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A GET carries the headers the script set and reads the answer as it streams: its first part
// arrives while the server still holds the rest back. A request aborted mid-body ends with abort
// and close, and no data comes after the abort.
TEST_F(NetRequestTest, GetStreamsTheAnswerAndAbortStopsTheBody) {
  const ProcessResult result = Run("get");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "getHeader: abc\n"
            "request finish\n"
            "status: 200 OK HTTP/1.1\n"
            "headers: text/plain abc\n"
            "raw headers name the server's: true\n"
            "the first part came before the server ended\n"
            "body: first part;second part\n"
            "request close\n"
            "response aborted\n"
            "request abort\n"
            "server: the aborted request closed\n"
            "request close; data after abort: 0\n");
}

// 20 MiB written in chunks with chunked encoding stream to a server that echoes them, the writes
// waiting for drain, and the echo hashes as what was written; a short body goes with its length;
// a body stream that fails fails the request with its own error.
TEST_F(NetRequestTest, UploadsStreamInChunksWithBackPressure) {
  const ProcessResult result = Run("upload");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "echo: 200 transfer-encoding chunked\n"
            "echoed 20971520 bytes; same hash: true\n"
            "the writes waited for drain: true\n"
            "short body: hello, server (length 13, transfer-encoding none)\n"
            "failing stream: request error: the disk went away\n");
}

// Each redirect mode, a POST that a 303 turns into a GET, and login questions answered, answered
// wrongly and then declined, declined, and unheard (declined too), a 404 that is a response and a
// refused connection that is an error.
TEST_F(NetRequestTest, RedirectModesAndLoginQuestions) {
  const ProcessResult result = Run("redirects_and_login");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "follow: redirect 302 GET /final; response 200 \"GET final\"\n"
            "post 303 follow: redirect 303 GET /final; response 200 \"GET final\"\n"
            "error mode: error Redirect was refused\n"
            "manual, not followed: redirect 302 GET /final; error Redirect was refused\n"
            "manual, followed: redirect 302 GET /final; response 200 \"GET final\"\n"
            "login answered: login basic \"Staff\" server; response 200 \"welcome ada\"\n"
            "login wrong then declined: login basic \"Staff\" server; login basic \"Staff\" "
            "server; response 401 \"who are you?\"\n"
            "login declined: login basic \"Staff\" server; response 401 \"who are you?\"\n"
            "login without listener: response 401 \"who are you?\"\n"
            "not found: response 404 \"missing\"\n"
            "refused: error net::ERR_CONNECTION_REFUSED\n");
}

// What requests and the native request's upload source refuse, each with its own error, and the
// one-time resume function of a data event.
TEST_F(NetRequestTest, BadInputIsRefusedWithClearErrors) {
  const ProcessResult result = Run("bad_input");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "no options: TypeError: The options must be an object or a URL\n"
            "a number: TypeError: The options must be an object or a URL\n"
            "a text that is no URL: TypeError: Invalid URL: not a url\n"
            "a scheme nothing serves: TypeError: The URL's scheme cannot be requested: gopher:\n"
            "a method that is no token: TypeError: Invalid method: \"GE T\"\n"
            "a redirect mode not in the list: TypeError: The redirect mode must be one of "
            "follow, error, manual\n"
            "a header value with CR LF: TypeError: Invalid value of the header \"X-Bad\"\n"
            "a header name with a space: TypeError: Invalid header name: \"Bad Name\"\n"
            "a header the runtime sets: TypeError: The header \"Content-Length\" is set by the "
            "runtime\n"
            "a header without a value: TypeError: The value of the header \"X-Empty\" is "
            "undefined\n"
            "options headers with LF: TypeError: Invalid value of the header \"X-Bad\"\n"
            "a write after end: Error: write after end\n"
            "a header after the start: Error: The request has started: its headers can no longer "
            "change\n"
            "followRedirect outside a redirect: Error: followRedirect() may only be called during "
            "a manual redirect event\n"
            "native: options that are no object: TypeError: Not an options object\n"
            "native: no URL: TypeError: Invalid URL\n"
            "native: an extra header name with a space: TypeError: Invalid header name or value\n"
            "native: an extra header value with CR: TypeError: Invalid header name or value\n"
            "native: a partition that names a folder: TypeError: A partition name may not hold a "
            "path separator\n"
            "a number as a header: got no header\n"
            "resume again: TypeError: A one-shot callback may only be called once\n"
            "source: a text: A chunk must be a byte view\n"
            "source: while one waits: Only one write may be pending at a time\n"
            "source: the first: written\n"
            "source: after done: The upload body was already done\n");
}

// A chunked upload to a scheme the script registered reaches its handler as an upload body
// reader that reads it piece by piece; a file: URL is read; bypassing the session's schemes
// leaves the scheme unserved.
TEST_F(NetRequestTest, SessionSchemesAndFilesAnswerScriptRequests) {
  const ProcessResult result = Run("schemes");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "handler: POST vault://store/item, body element stream\n"
            "scheme answer: 200, 2621440 bytes, same hash true, read in several pieces true\n"
            "file: 200 \"kept on disk\"\n"
            "bypassed: TypeError: The URL's scheme cannot be requested: vault:\n");
}

// The network utilities in the main process and in a utility process: requests and host
// resolution in both, and a utility process's requests reach the network alone.
TEST_F(NetRequestTest, NetworkUtilitiesInMainAndUtilityProcesses) {
  const ProcessResult result = Run("utility");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "main resolves localhost: resolved, true\n"
            "main resolves with options that are no object: resolved, true\n"
            "main resolves a name that does not exist: rejected net::ERR_NAME_NOT_RESOLVED\n"
            "main resolves a text that is no host: TypeError\n"
            "child has request: function, online true\n"
            "child got: 200 \"hello the utility\"\n"
            "child requests a scheme of no session: TypeError\n"
            "child resolves localhost: true\n"
            "child exit 3\n");
}

}  // namespace
}  // namespace brindlex
