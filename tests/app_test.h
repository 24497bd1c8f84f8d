// AppTest: a black-box test whose runs of the built executable each get a home of their own: HOME
// and the XDG configuration and cache folders point into a temporary folder made for the test,
// which is also the child's working directory, so that nothing of the developer's profile is read
// or written and no two tests share a user-data folder.
//
// Threading: the test's thread.
#ifndef TESTS_APP_TEST_H_
#define TESTS_APP_TEST_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/process_runner.h"

namespace brindlex::blackbox {

class AppTest : public testing::Test {
 protected:
  void SetUp() override;

  // Runs `executable` with `argv` (argv[0] included) in the test's home, with `environment`
  // (values to set, or nullopt to remove) over the home's variables.
  ProcessResult RunInHome(
      const std::string& executable,
      const std::vector<std::string>& argv,
      const std::map<std::string, std::optional<std::string>>& environment = {});

  std::string home() const { return home_.GetPath().value(); }

 private:
  base::ScopedTempDir home_;
};

}  // namespace brindlex::blackbox

#endif  // TESTS_APP_TEST_H_
