// Black-box tests of the image module: the built `brindlex`, on the plain script runtime, runs the
// node:test suites of tests/scripts/image, which make their own fixtures in a temporary folder.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "src/common/process_switches.h"
#include "tests/process_runner.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessOptions;
using blackbox::ProcessResult;
using blackbox::RunProcess;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kScriptsDir[] = BRINDLEX_IMAGE_SCRIPTS_DIR;

ProcessResult RunSuite(const std::string& name) {
  ProcessOptions options;
  options.environment.emplace(std::string(env_vars::kRunAsNode), "1");
  options.working_directory = kScriptsDir;
  return RunProcess(kExecutable, {"brindlex", base::FilePath(kScriptsDir).Append(name).value()},
                    options);
}

TEST(ImageScriptTest, TheModuleAndClassBehaveAsDocumented) {
  const ProcessResult result = RunSuite("image_module.test.js");
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_NE(result.out.find("# fail 0"), std::string::npos) << Describe(result);
}

}  // namespace
}  // namespace brindlex
