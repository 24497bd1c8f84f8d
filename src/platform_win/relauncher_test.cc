/*
 * Checks the quoting on its own first, then the whole handover with real processes. The process
 * tests start a helper parent or the application executable and let a small shell script play the
 * new instance. What happened is read from files in a temporary directory, since the new instance
 * is no child the test could wait for.
 */
#include "src/platform_win/relauncher.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/kernel/process.h"
#include "winsys/kernel/wait.h"

namespace brindlex {
namespace {

std::u16string W(std::string_view text) {
  return base::UTF8ToUTF16(text);
}

TEST(RelauncherTest, QuotedCommandLinesParseBackUnchanged) {
  struct Case {
    std::u16string argument;
    std::u16string quoted;
  } const cases[] = {
      {u"plain", u"plain"},
      {u"two words", u"\"two words\""},
      {u"tab\there", u"\"tab\there\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"C:\\dir with space\\", u"\"C:\\dir with space\\\\\""},
      {u"a\\b c", u"\"a\\b c\""},
      {u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},
      {u"no\\quotes\\", u"no\\quotes\\"},
      {u"", u"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::UTF16ToUTF8(c.argument));
    // The case comes second because the first element of a command line, the program name, is
    // parsed by different rules.
    EXPECT_EQ(BuildQuotedCommandLine({u"prog", c.argument}), u"prog " + c.quoted);
    EXPECT_EQ(winsys::CommandLineToArgvW(BuildQuotedCommandLine({u"prog", c.argument})),
              (std::vector<std::u16string>{u"prog", c.argument}));
  }
  EXPECT_EQ(RelauncherTypeSwitch(), u"--type=relauncher");
  EXPECT_EQ(RelauncherWaitEventName(1234), u"Local\\BrindlexRelaunchEvent_1234");
  // The largest id shows the signed form of the number in the name.
  EXPECT_EQ(RelauncherWaitEventName(0xFFFFFFFF), u"Local\\BrindlexRelaunchEvent_-1");
  EXPECT_EQ(kRelauncherWaitEventPrefix.size(), 27u);
}

class RelauncherProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }

  std::string Path(std::string_view name) { return dir_.GetPath().Append(name).value(); }

  // A new instance that writes its arguments, one a line, and then the time it started.
  std::vector<std::string> RecordingInstance(std::vector<std::string> arguments) {
    // The "sh" after the script becomes $0, so the recorded arguments start at $1. The output is
    // written to out.tmp and then renamed, so a reader that finds "out" finds it complete.
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "printf '%s\\n' \"$@\" > '" + Path("out.tmp") +
                                         "'; date +%s%N >> '" + Path("out.tmp") + "'; mv '" +
                                         Path("out.tmp") + "' '" + Path("out") + "'",
                                     "sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  // Waits (at most ten seconds) for `name` to appear.
  bool WaitForFile(std::string_view name, std::string* contents) {
    // A steady clock keeps the deadline right if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // The first successful read is taken as final, which is sound only because the script
      // renames its finished file into place.
      if (base::ReadFileToString(base::FilePath(Path(name)), contents))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Runs `argv` and answers its exit code.
  winsys::DWORD Run(const std::vector<std::string>& argv) {
    std::vector<std::u16string> wide;
    for (const std::string& argument : argv)
      wide.push_back(W(argument));
    winsys::PROCESS_INFORMATION started;
    // EXPECT and not ASSERT, as this function returns a value and gtest's ASSERT macros need a
    // void one.
    EXPECT_TRUE(winsys::CreateProcessW(BuildQuotedCommandLine(wide), &started));
    EXPECT_EQ(winsys::WaitForSingleObject(started.process, 20000), winsys::WAIT_OBJECT_0);
    winsys::DWORD code = 0;
    winsys::GetExitCodeProcess(started.process, &code);
    winsys::CloseHandle(started.process);
    return code;
  }

  base::ScopedTempDir dir_;
};

TEST_F(RelauncherProcessTest, TheNewInstanceStartsAfterTheOldOneEndedWithItsArguments) {
  // Covers a space, a quote, an empty argument and a trailing backslash. The "--" in the middle
  // must arrive as an argument, not be taken for a second separator.
  const std::vector<std::string> arguments = {
      "two words", "quo\"te", "", "back\\slash\\", "--", "https://example.com/?a=1&b", "---"};
  // The helper parent gets the executable to use as relauncher, the file for its end time, and
  // after "--" the new instance's command.
  std::vector<std::string> parent = {RELAUNCHER_TEST_PARENT, BRINDLEX_EXECUTABLE, Path("ended"),
                                     "--"};
  for (const std::string& argument : RecordingInstance(arguments))
    parent.push_back(argument);
  ASSERT_EQ(Run(parent), 0u);

  std::string ended, out;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(Path("ended")), &ended));
  // The parent's file is there once Run returns, but the new instance starts only after that, so
  // its file has to be waited for.
  ASSERT_TRUE(WaitForFile("out", &out));
  std::vector<std::string> lines =
      base::SplitString(out, "\n", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  // Seven arguments make nine lines. The empty argument is an empty line, so the split must keep
  // empty pieces.
  ASSERT_EQ(lines.size(), arguments.size() + 2) << out;  // the time, and the final empty line
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + arguments.size()), arguments);
  int64_t started_ns = 0, ended_ns = 0;
  ASSERT_TRUE(base::StringToInt64(lines[arguments.size()], &started_ns));
  ASSERT_TRUE(base::StringToInt64(base::TrimWhitespaceASCII(ended, base::TRIM_ALL), &ended_ns));
  EXPECT_GE(started_ns, ended_ns) << "the new instance started before the old one ended";
}

TEST_F(RelauncherProcessTest, ARelauncherWithoutItsCommandLineOrItsParentStartsNothing) {
  // Three elements are too few, so the relauncher stops before it looks for its parent. If it
  // waited instead, this would run into the timeout in Run, as its parent is this test.
  EXPECT_EQ(Run({BRINDLEX_EXECUTABLE, "--type=relauncher", "--no-sandbox"}), 1u);

  // A parent that is gone: the relauncher cannot tell when the old instance ended, so it stops.
  const pid_t gone = fork();
  if (gone == 0)
    _exit(0);
  // Once the child has been waited for, its id names no process any more, not even an ended one.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  // The variable gives the relauncher the dead child's id as its parent. The command line itself
  // is complete, so only the missing parent can stop it.
  const std::string line = "WINSYS_CREATOR_PROCESS_ID=" + std::to_string(gone) + " '" +
                           BRINDLEX_EXECUTABLE + "' --type=relauncher --no-sandbox -- /bin/sh -c " +
                           "'touch " + Path("started") + "'";
  const int status = std::system(line.c_str());
  // std::system returns a wait status, from which the exit code has to be extracted.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Gives an instance started by mistake time to create its file before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(base::PathExists(base::FilePath(Path("started"))));
}

}  // namespace
}  // namespace brindlex
