// Black-box tests of schemes the application serves itself: the built `brindlex` runs the
// applications under apps/protocols, whose main scripts register and serve their schemes and
// print what their pages and the protocol object answered.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_PROTOCOL_APPS_DIR;

class ProtocolsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A privileged scheme served by handle(): its document runs a script of the same scheme, a
// redirect lands on the document, and a 10 MiB document streams to its page whole; an intercepted
// https scheme never reaches the network; a stream answer, a second answer that is ignored, and a
// header with a line break that fails its request; the legacy register forms answer and warn;
// privileges are refused in bad shapes and after the application is ready.
TEST_F(ProtocolsTest, PagesOfAScriptServedScheme) {
  const ProcessResult result = Run("served-pages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "standard schemes: app\n"
      "refused code cache alone: codeCache needs the standard privilege: a scheme that is not "
      "standard has no code cache\n"
      "refused a string: Schemes must be an array of {scheme} records\n"
      "refused a good entry, then a bad one: Schemes must be an array of {scheme} records\n"
      "refused a throwing getter: Schemes must be an array of {scheme} records\n"
      "after ready: registerSchemesAsPrivileged may only be called before the app gets ready.\n"
      "handled twice: The scheme \"app\" is handled already\n"
      "registered: true, intercepted: false\n"
      "handled: true true false\n"
      "legacy register: null\n"
      "legacy register again: Failed to register the scheme.\n"
      "unregister twice: true false\n"
      "TypeError: handler must be a function\n"
      "new Protocol: Protocol objects cannot be created\n"
      "page said: script ran at app://bundle/index.html\n"
      "loaded app://bundle/index.html: served\n"
      "page said: script ran at app://bundle/index.html\n"
      "loaded app://bundle/index.html: served\n"
      "page said: big text 10485737\n"
      "loaded app://bundle/big.html: app://bundle/big.html\n"
      "page said: intercepted example.invalid\n"
      "loaded https://example.invalid/: https://example.invalid/\n"
      "page said: streamed\n"
      "loaded streamed://s/: streamed://s/\n"
      "page said: first answer\n"
      "loaded twice://t/: twice://t/\n"
      "failed smuggled://x/: -320 ERR_INVALID_RESPONSE\n"
      "standard schemes: app\n"
      "warnings: "
      "DeprecatedIsProtocolHandledWarning,DeprecatedIsProtocolHandledWarning,"
      "DeprecatedIsProtocolHandledWarning,ProtocolCompletionWarning,ProtocolCompletionWarning\n");
}

}  // namespace
}  // namespace brindlex
