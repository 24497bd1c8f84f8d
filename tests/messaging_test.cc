// Black-box tests of messaging: the built `brindlex` runs the small applications under
// apps/messaging, which print what their ports and pages heard.
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/process_runner.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessOptions;
using blackbox::ProcessResult;
using blackbox::RunProcess;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_MESSAGING_APPS_DIR;

class MessagingTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.CreateUniqueTempDir()); }

  ProcessResult Run(std::string_view app) {
    const std::string home = home_.GetPath().value();
    std::vector<std::string> argv = {"brindlex", base::FilePath(kAppsDir).Append(app).value()};
    ProcessOptions options;
    options.environment = {
        {"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_CACHE_HOME", home + "/cache"}};
    options.working_directory = home;
    return RunProcess(kExecutable, argv, options);
  }

  base::ScopedTempDir home_;
};

TEST_F(MessagingTest, MainProcessPortsQueueTransferAndClose) {
  const ProcessResult result = Run("main_ports");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "refused: Port at index 1 is a duplicate.\n"
            "a2 heard 1 with 0 port(s)\n"
            "a2 heard {\"two\":[2]} with 0 port(s)\n"
            "a2 heard \"take this\" with 1 port(s)\n"
            "b2 heard \"through the moved port\"\n"
            "b2 closed\n");
}

}  // namespace
}  // namespace brindlex
