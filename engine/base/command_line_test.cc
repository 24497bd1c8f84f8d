/*
 * Checks parsing against a table of argument vectors, then the accessors, the editing calls, the
 * log string and the process-wide instance. Several tests feed argv() back into a new CommandLine,
 * which shows that edited command lines keep their meaning when parsed again. Tests that touch the
 * process-wide instance share a fixture that resets it around each of them.
 */
#include "engine/base/command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

using StringVector = CommandLine::StringVector;
using SwitchMap = CommandLine::SwitchMap;

// One row of the parse table. `argv` is both the input and the expected output of argv(), and
// needs at least one entry because the test reads argv[0]; `switches` and `args` are the expected
// split.
struct ParseCase {
  const char* description;
  StringVector argv;
  SwitchMap switches;
  StringVector args;
};

class CommandLineParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParseTest, SplitsSwitchesFromArguments) {
  const ParseCase& test_case = GetParam();
  const CommandLine command_line(test_case.argv);
  EXPECT_EQ(command_line.GetSwitches(), test_case.switches);
  EXPECT_EQ(command_line.GetArgs(), test_case.args);
  // A relaunch must see exactly what was given.
  EXPECT_EQ(command_line.argv(), test_case.argv);
  EXPECT_EQ(command_line.GetProgram().value(), test_case.argv[0]);
}

// The rows cover the edges of ParseSwitch() and InitFromArgv(). "--flag" and "--empty=" both store
// an empty value, "--expr=a=b" keeps "a=b" as its value, and "--=x" has no name and so stays an
// argument.
INSTANTIATE_TEST_SUITE_P(
    Table,
    CommandLineParseTest,
    testing::Values(
        ParseCase{"program only", {"/bin/app"}, {}, {}},
        ParseCase{"bare and valued switches",
                  {"app", "--flag", "--name=value", "-short", "-k=v"},
                  {{"flag", ""}, {"name", "value"}, {"short", ""}, {"k", "v"}},
                  {}},
        ParseCase{"value split at the first equals sign",
                  {"app", "--expr=a=b", "--empty="},
                  {{"expr", "a=b"}, {"empty", ""}},
                  {}},
        ParseCase{"names keep their case",
                  {"app", "--Type=x", "--type=y"},
                  {{"Type", "x"}, {"type", "y"}},
                  {}},
        ParseCase{"later duplicate overrides", {"app", "--a=1", "--a=2"}, {{"a", "2"}}, {}},
        ParseCase{"arguments keep their order among switches",
                  {"app", "one", "--s", "two", "three"},
                  {{"s", ""}},
                  {"one", "two", "three"}},
        ParseCase{"separator ends switch parsing",
                  {"app", "--before", "--", "--after", "-x", "plain"},
                  {{"before", ""}},
                  {"--after", "-x", "plain"}},
        ParseCase{"only the first separator is special", {"app", "--", "--"}, {}, {"--"}},
        ParseCase{"lone dash and nameless switches are arguments",
                  {"app", "-", "--=x", "-=y"},
                  {},
                  {"-", "--=x", "-=y"}},
        ParseCase{"three dashes give a name with a dash", {"app", "---x"}, {{"-x", ""}}, {}},
        ParseCase{"program that looks like a switch is still the program",
                  {"--program", "--s"},
                  {{"s", ""}},
                  {}},
        ParseCase{"non-ASCII bytes pass through",
                  {"app", "--path=/tmp/\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"},
                  {{"path", "/tmp/\xc3\xa9t\xc3\xa9"}},
                  {"\xe2\x82\xac"}}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "program only"
      // becomes "program_only". Descriptions must still differ after this replacement. The cast is
      // needed because isalnum() is undefined for negative values.
      for (const char* c = info.param.description; *c; ++c)
        name.push_back(isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
      return name;
    });

TEST(CommandLineTest, ArgcArgvConstructorToleratesNullAndEmpty) {
  // The null sits in the middle to show that it keeps its place as "" and does not end parsing:
  // "--s=1" after it is still read.
  const char* const argv[] = {"app", nullptr, "--s=1"};
  const CommandLine command_line(3, argv);
  EXPECT_EQ(command_line.argv(), (StringVector{"app", "", "--s=1"}));
  EXPECT_EQ(command_line.GetSwitchValueASCII("s"), "1");

  EXPECT_TRUE(CommandLine(0, argv).GetProgram().empty());
  // A negative count must be caught before it is converted to size_t for reserve(), where it would
  // become huge.
  EXPECT_TRUE(CommandLine(-1, argv).GetProgram().empty());
  // The one entry is the empty program, which is present even when there is nothing to parse.
  EXPECT_TRUE(CommandLine(2, nullptr).argv().size() == 1);
}

TEST(CommandLineTest, AsciiAccessorHidesNonAsciiValues) {
  const CommandLine command_line(
      StringVector{"app", "--lang=fr", "--lang2=\xc3\xa9", "--raw=\xff\xfe", "--flag"});
  EXPECT_EQ(command_line.GetSwitchValueASCII("lang"), "fr");
  // An empty answer here does not mean that the switch is absent; the native accessor still
  // returns the two bytes.
  EXPECT_EQ(command_line.GetSwitchValueASCII("lang2"), "");
  EXPECT_EQ(command_line.GetSwitchValueNative("lang2"), "\xc3\xa9");
  EXPECT_EQ(command_line.GetSwitchValueASCII("raw"), "");
  EXPECT_EQ(command_line.GetSwitchValueNative("raw"), "\xff\xfe");
  EXPECT_EQ(command_line.GetSwitchValuePath("lang2").value(), "\xc3\xa9");
  EXPECT_TRUE(command_line.HasSwitch("flag"));
  // A bare switch and an absent one both read as "", so only HasSwitch() tells them apart.
  EXPECT_EQ(command_line.GetSwitchValueASCII("flag"), "");
  EXPECT_FALSE(command_line.HasSwitch("absent"));
  EXPECT_EQ(command_line.GetSwitchValueNative("absent"), "");
}

TEST(CommandLineTest, AppendedSwitchesStaySwitchesOnRelaunch) {
  // The separator starts at index 3. Each append inserts at its current index and moves it on, so
  // the three switches end up in call order after "x".
  CommandLine command_line(StringVector{"app", "--a", "x", "--", "--y"});
  command_line.AppendSwitchASCII("b", "2");
  command_line.AppendSwitchPath("p", FilePath("/tmp/d"));
  command_line.AppendSwitch("c");
  EXPECT_EQ(command_line.argv(),
            (StringVector{"app", "--a", "x", "--b=2", "--p=/tmp/d", "--c", "--", "--y"}));

  const CommandLine relaunched(command_line.argv());
  EXPECT_EQ(relaunched.GetSwitches(), command_line.GetSwitches());
  // "--y" is still an argument after the second parse because the separator stayed in front of it.
  EXPECT_EQ(relaunched.GetArgs(), (StringVector{"x", "--y"}));
}

TEST(CommandLineTest, AppendedArgumentsNeverTurnIntoSwitches) {
  CommandLine command_line(FilePath("/bin/app"));
  command_line.AppendArg("file.txt");
  EXPECT_EQ(command_line.argv(), (StringVector{"/bin/app", "file.txt"}));
  // This argument reads as a switch, so a separator goes in first, at index 2. "-n" then follows
  // without a second one, and "file.txt" stays where it was.
  command_line.AppendArg("--not-a-switch");
  command_line.AppendArg("-n");
  // Added last but placed at index 2, ahead of the separator; at the end it would be parsed as a
  // plain argument.
  command_line.AppendSwitch("real");
  EXPECT_EQ(command_line.argv(),
            (StringVector{"/bin/app", "file.txt", "--real", "--", "--not-a-switch", "-n"}));
  EXPECT_EQ(command_line.GetArgs(), (StringVector{"file.txt", "--not-a-switch", "-n"}));

  const CommandLine relaunched(command_line.argv());
  EXPECT_EQ(relaunched.GetSwitches(), (SwitchMap{{"real", ""}}));
  EXPECT_EQ(relaunched.GetArgs(), command_line.GetArgs());
}

TEST(CommandLineTest, AppendingTheSeparatorAsAnArgumentKeepsIt) {
  CommandLine command_line(CommandLine::NO_PROGRAM);
  // The vector becomes {"", "--", "--"}: the first dash pair is the separator and the second is
  // the argument, which is why the argument survives another parse.
  command_line.AppendArg("--");
  EXPECT_EQ(command_line.GetArgs(), (StringVector{"--"}));
  EXPECT_EQ(CommandLine(command_line.argv()).GetArgs(), (StringVector{"--"}));
}

TEST(CommandLineTest, InvalidSwitchNamesAreRefused) {
  CommandLine command_line(CommandLine::NO_PROGRAM);
  command_line.AppendSwitch("");
  command_line.AppendSwitchASCII("a=b", "c");
  // The explicit length keeps the NUL inside the name; built from the literal alone, the view
  // would end after "a".
  command_line.AppendSwitchNative(std::string_view("a\0b", 3), "c");
  // Refused names leave both the entries and the map untouched, so only the empty program remains.
  EXPECT_EQ(command_line.argv(), (StringVector{""}));
  EXPECT_TRUE(command_line.GetSwitches().empty());
  EXPECT_FALSE(CommandLine::IsValidSwitchName(""));
  EXPECT_TRUE(CommandLine::IsValidSwitchName("type"));
}

TEST(CommandLineTest, RemoveSwitchDropsEveryEntryThatSetIt) {
  // Both spellings before the separator go, while "--a=3" after it is an argument and stays. The
  // separator's index drops from 5 to 3.
  CommandLine command_line(StringVector{"app", "--a=1", "x", "-a=2", "--b", "--", "--a=3"});
  command_line.RemoveSwitch("a");
  EXPECT_FALSE(command_line.HasSwitch("a"));
  EXPECT_EQ(command_line.argv(), (StringVector{"app", "x", "--b", "--", "--a=3"}));
  // The separator moved with the removal, so later appends still land before it.
  command_line.AppendSwitch("c");
  EXPECT_EQ(command_line.argv(), (StringVector{"app", "x", "--b", "--c", "--", "--a=3"}));
  EXPECT_EQ(command_line.GetArgs(), (StringVector{"x", "--a=3"}));
}

TEST(CommandLineTest, CommandLineStringQuotesWhatAShellWouldSplit) {
  // Covers a space, an empty entry, quotes, a backslash and a newline, with unquoted entries at
  // both ends.
  const CommandLine command_line(
      StringVector{"/bin/app", "--title=a b", "", "say \"hi\"", "a\\b", "line\nbreak", "plain"});
  // The newline is written with exactly two hex digits, so the "b" that follows is the start of
  // "break" and not a third digit.
  EXPECT_EQ(command_line.GetCommandLineString(),
            "/bin/app \"--title=a b\" \"\" \"say \\\"hi\\\"\" \"a\\\\b\" \"line\\x0abreak\" plain");
}

// The instance is a global shared by every test in the binary. Resetting before and after keeps a
// test from inheriting an earlier one's state or leaving its own behind.
class CommandLineProcessTest : public testing::Test {
 protected:
  void SetUp() override { CommandLine::Reset(); }
  void TearDown() override { CommandLine::Reset(); }
};

TEST_F(CommandLineProcessTest, InitRunsOnce) {
  EXPECT_FALSE(CommandLine::InitializedForCurrentProcess());
  const char* const first[] = {"app", "--type=renderer"};
  const char* const second[] = {"app", "--type=gpu"};
  EXPECT_TRUE(CommandLine::Init(2, first));
  // The refused call must not replace the first arguments, so the type read below is still
  // "renderer".
  EXPECT_FALSE(CommandLine::Init(2, second));
  ASSERT_TRUE(CommandLine::InitializedForCurrentProcess());
  EXPECT_EQ(CommandLine::ForCurrentProcess()->GetSwitchValueASCII("type"), "renderer");

  // Reset() deletes the instance, so the pointer has to be fetched again after the next Init().
  CommandLine::Reset();
  EXPECT_FALSE(CommandLine::InitializedForCurrentProcess());
  EXPECT_TRUE(CommandLine::Init(2, second));
  EXPECT_EQ(CommandLine::ForCurrentProcess()->GetSwitchValueASCII("type"), "gpu");
}

TEST_F(CommandLineProcessTest, ForCurrentProcessBeforeInitEndsTheProcess) {
  // The statement runs in a child process, so the fatal check does not end the test run. "Init" is
  // matched against the message of the failed CHECK.
  EXPECT_DEATH(CommandLine::ForCurrentProcess(), "Init");
}

}  // namespace
}  // namespace base
