/*
 * Gives a test a temporary home and runs executables in it. RunInHome lays the caller's variables
 * over the home's own, so a test can replace or remove even HOME, and starts the child in that
 * folder.
 */
#include "tests/app_test.h"

namespace brindlex::blackbox {

void AppTest::SetUp() {
  ASSERT_TRUE(home_.CreateUniqueTempDir());
}

ProcessResult AppTest::RunInHome(
    const std::string& executable,
    const std::vector<std::string>& argv,
    const std::map<std::string, std::optional<std::string>>& environment) {
  ProcessOptions options;
  options.environment = {{"HOME", home()},
                         {"XDG_CONFIG_HOME", home() + "/config"},
                         {"XDG_CACHE_HOME", home() + "/cache"},
                         {"XDG_DATA_HOME", home() + "/data"}};
  for (const auto& [name, value] : environment)
    options.environment[name] = value;
  options.working_directory = home();
  return RunProcess(executable, argv, options);
}

}  // namespace brindlex::blackbox
