#include "tests/app_test.h"

namespace brindlex::blackbox {

void AppTest::SetUp() {
  ASSERT_TRUE(home_.CreateUniqueTempDir());
}

ProcessResult AppTest::RunInHome(const std::string& executable,
                                 const std::vector<std::string>& argv) {
  ProcessOptions options;
  options.environment = {{"HOME", home()},
                         {"XDG_CONFIG_HOME", home() + "/config"},
                         {"XDG_CACHE_HOME", home() + "/cache"},
                         {"XDG_DATA_HOME", home() + "/data"}};
  options.working_directory = home();
  return RunProcess(executable, argv, options);
}

}  // namespace brindlex::blackbox
