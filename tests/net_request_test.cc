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

}  // namespace
}  // namespace brindlex
