// BlackboxTest: the fixture of the black-box tests, which run the built executables as child
// processes (process_runner.h).
//
// Each test gets a temporary folder of its own. It stands in for the user's home and for the
// folders the platform would give the user (configuration, caches, data), and runs start in it,
// so that a run writes nothing outside it; it is removed when the test ends.
//
// Threading: the test's thread.
#ifndef TESTS_BLACKBOX_TEST_H_
#define TESTS_BLACKBOX_TEST_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/process_runner.h"

namespace brindlex::blackbox {

// Variables to set (a value) or to remove (nullopt) in a child's environment.
using Environment = std::map<std::string, std::optional<std::string>>;

// The built `brindlex` (every black-box binary is given its path).
inline constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;

class BlackboxTest : public ::testing::Test {
 protected:
  void SetUp() override;

  const base::FilePath& temp_path() const { return temp_dir_.GetPath(); }
  base::FilePath TempPath(std::string_view name) const { return temp_path().Append(name); }
  // Where the user's configuration goes ($XDG_CONFIG_HOME of every run).
  base::FilePath ConfigHome() const { return TempPath("config"); }

  // What a run is started with: the user's folders in the temporary folder, the temporary folder
  // as the working directory, and `environment` over that.
  ProcessOptions OptionsInTempFolder(const Environment& environment = {}) const;

  // Runs `executable` as "brindlex" with `arguments`.
  ProcessResult RunBrindlex(const std::vector<std::string>& arguments,
                            const ProcessOptions& options,
                            const std::string& executable = kExecutable) const;
  // The same on the plain script runtime role: the run-as-node variable is set.
  ProcessResult RunScriptRuntime(const std::vector<std::string>& arguments,
                                 ProcessOptions options,
                                 const std::string& executable = kExecutable) const;

  // A copy of the built executable with the fuse edits `assignments` ("N=on", "N=0x32" …), made
  // with `fuses_tool`, in a folder of its own under the temporary folder.
  std::string CopyWithFuses(const std::string& fuses_tool,
                            const std::vector<std::string>& assignments);

 private:
  base::ScopedTempDir temp_dir_;
  int copies_ = 0;
};

}  // namespace brindlex::blackbox

#endif  // TESTS_BLACKBOX_TEST_H_
