// Black-box tests of tracing: the built `brindlex` runs the applications under apps/tracing,
// which record a trace through the tracing module and read the file it wrote.
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_TRACING_APPS_DIR;

class TracingTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// The trace of a page load opens as trace-event JSON and holds the main loop's tasks and the
// page's channel messages, the synchronous one included; then the module's refusals.
TEST_F(TracingTest, APageLoadTraceListsTheLoopAndMessageEvents) {
  const ProcessResult result = Run("page_load");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "usage percentage value true\n"
            "page said answered 2\n"
            "categories sorted true has toplevel true\n"
            "written true\n"
            "events true loop true message X:answered sync true\n"
            "complete events have durations true\n"
            "TypeError: categoryFilter \"a,,b\" or traceOptions does not parse: an empty "
            "category pattern\n"
            "TypeError: categoryFilter \"*\" or traceOptions does not parse: the trace option "
            "\"record-sometimes\"\n"
            "TypeError: The trace configuration must be an object\n"
            "stop idle: Failed to stop tracing: no trace in progress.\n"
            "stop blocked: true\n"
            "temporary true\n");
}

}  // namespace
}  // namespace brindlex
