/*
 * Builds the options and argument vector of a child run and hands them to RunProcess.
 * RunScriptRuntime goes through RunBrindlex, and CopyWithFuses yields a path to pass as
 * `executable`. The folder paths derive from temp_dir_, so SetUp comes first.
 */
#include "tests/blackbox_test.h"

#include <utility>

#include "src/common/process_switches.h"

namespace brindlex::blackbox {

void BlackboxTest::SetUp() {
  // A fatal failure here makes GoogleTest skip the test body.
  ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
}

ProcessOptions BlackboxTest::OptionsInTempFolder(const Environment& environment) const {
  ProcessOptions options;
  options.environment = {{"HOME", temp_path().value()},
                         {"XDG_CONFIG_HOME", ConfigHome().value()},
                         {"XDG_CACHE_HOME", TempPath("cache").value()},
                         {"XDG_DATA_HOME", TempPath("data").value()}};
  // Assignment lets the caller replace a default such as HOME; a nullopt is stored as the entry,
  // not dropped.
  for (const auto& [name, value] : environment)
    options.environment[name] = value;
  options.working_directory = temp_path().value();
  return options;
}

ProcessResult BlackboxTest::RunBrindlex(const std::vector<std::string>& arguments,
                                        const ProcessOptions& options,
                                        const std::string& executable) const {
  std::vector<std::string> argv = {"brindlex"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProcess(executable, argv, options);
}

ProcessResult BlackboxTest::RunScriptRuntime(const std::vector<std::string>& arguments,
                                             ProcessOptions options,
                                             const std::string& executable) const {
  // emplace keeps an entry the caller already made for this variable.
  options.environment.emplace(std::string(env_vars::kRunAsNode), "1");
  return RunBrindlex(arguments, options, executable);
}

std::string BlackboxTest::CopyWithFuses(const std::string& fuses_tool,
                                        const std::vector<std::string>& assignments) {
  std::string copy;
  // The counter gives each call its own folder: copy-0, then copy-1.
  const ProcessResult edit = CopyExecutableWithFuses(
      kExecutable, fuses_tool, TempPath("copy-" + std::to_string(copies_++)).value(), assignments,
      &copy);
  // Non-fatal, as ASSERT_EQ cannot be used in a function that returns a value; the caller still
  // gets `copy` after a failed edit.
  EXPECT_EQ(edit.exit_code, 0) << Describe(edit);
  return copy;
}

}  // namespace brindlex::blackbox
