// Black-box tests of pages' dedicated workers: the built `brindlex` runs the applications under
// apps/page_workers, whose main scripts serve a page and its worker scripts on loopback servers
// and print the lines of the page's table of cases.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_PAGE_WORKERS_APPS_DIR;

class PageWorkersTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A worker echoes a structured clone with its name; one that never yields is terminated while the
// page goes on; an uncaught error reaches the worker's own listeners and then the Worker object as
// a cancelable ErrorEvent with its place; importScripts() runs scripts in order and throws a
// NetworkError for one that is missing; a script of another origin, or none at all, fires a plain
// error event; bad arguments throw the standard's exceptions.
TEST_F(PageWorkersTest, Basics) {
  const ProcessResult result = Run("basics");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "echo: first true [[\"a\",1]]\n"
            "a looping worker terminated: looping, terminated, heard after: false\n"
            "uncaught error: ErrorEvent \"Uncaught RangeError: top-level trouble\" throws.js:3 "
            "cancelable=true; worker saw: Uncaught RangeError: top-level trouble at line 3\n"
            "importScripts: 2 NetworkError function\n"
            "another origin refused: Event error\n"
            "a script that is missing: Event error\n"
            "bad arguments: TypeError SyntaxError TypeError TypeError TypeError TypeError\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
