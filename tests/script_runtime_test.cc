// Black-box tests of the plain script runtime: the built `brindlex`, started with
// BRINDLEX_RUN_AS_NODE, runs the small scripts of tests/scripts like a Node.js executable; the
// tests compare standard output and exit codes with Node's.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/content_switches.h"
#include "gtest/gtest.h"
#include "src/common/process_switches.h"
#include "src/startup/node_options.h"
#include "tests/blackbox_test.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::Environment;
using blackbox::kExecutable;
using blackbox::ProcessOptions;
using blackbox::ProcessResult;

// Path of the tool that sets fuses, given by the build. The fixture's CopyWithFuses passes it on,
// so a test names only the assignments it wants.
constexpr char kFusesTool[] = BRINDLEX_FUSES_TOOL;
constexpr char kScriptsDir[] = BRINDLEX_TEST_SCRIPTS_DIR;
// The version the build was given. The case "the versions" expects process.versions.brindlex to
// equal it, so the executable and this test must be built with the same value.
constexpr char kRuntimeVersion[] = BRINDLEX_VERSION;

// Joins `name` to the scripts folder. The cases that are about relative paths pass a bare name
// such as "hello.js" instead and rely on the working directory that RunScript sets.
std::string Script(std::string_view name) {
  return base::FilePath(kScriptsDir).Append(name).value();
}

// Runs the executable, or a copy with other fuses, in the script runtime role. The test with
// closed streams does not go through RunScript, because a shell has to close the descriptors
// first.
class ScriptRuntimeTest : public blackbox::BlackboxTest {
 protected:
  // Runs `executable` as "brindlex" on the script runtime role, in tests/scripts.
  ProcessResult RunScript(const std::vector<std::string>& arguments,
                          const Environment& environment = {},
                          std::optional<std::string> standard_input = std::nullopt,
                          const std::string& executable = kExecutable) {
    ProcessOptions options = OptionsInTempFolder(environment);
    // Bare names such as "hello.js" and "no-such-script.js" are looked up from here. Elsewhere the
    // first would not be found, and the second would fail for the wrong reason.
    options.working_directory = kScriptsDir;
    // The case with no arguments at all gets its program from this text; the case with "-" does
    // too, and hands "arg" to it.
    options.standard_input = std::move(standard_input);
    return RunScriptRuntime(arguments, std::move(options), executable);
  }

  // Takes assignments such as "2=off", a fuse's number and its new state, and returns the path of
  // the changed copy, to be passed to RunScript as `executable`.
  std::string CopyWithFuses(const std::vector<std::string>& assignments) {
    // The qualifier is needed: this method hides the base's method of the same name, so an
    // unqualified call would find only the version with one parameter and not compile.
    return BlackboxTest::CopyWithFuses(kFusesTool, assignments);
  }
};

// Each row is a process of its own, so nothing a script leaves behind in memory can reach the next
// row. Output is compared exactly, while errors are matched by a part, as stack traces carry paths
// and positions that vary.
TEST_F(ScriptRuntimeTest, ScriptsBehaveAsUnderNode) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> standard_input;
    int exit_code;
    // Standard output exactly, when given.
    std::optional<std::string> out;
    // A part of standard error, when given.
    const char* err_part;
  } cases[] = {
      {"a script file", {Script("hello.js")}, std::nullopt, 0, "hello from a script\n", nullptr},
      {"a script given by a relative path",
       {"hello.js"},
       std::nullopt,
       0,
       "hello from a script\n",
       nullptr},
      {"-e", {"-e", "console.log(6 * 7)"}, std::nullopt, 0, "42\n", nullptr},
      {"-p", {"-p", "[1, 2].map((n) => n * 2).join('+')"}, std::nullopt, 0, "2+4\n", nullptr},
      {"the script's own arguments, options included",
       {Script("argv.js"), "one", "two words", "--inspect", "-e"},
       std::nullopt,
       0,
       "[\"one\",\"two words\",\"--inspect\",\"-e\"]\n",
       nullptr},
      {"arguments after -e",
       {"-e", "console.log(process.argv.slice(1).join('|'))", "x", "y"},
       std::nullopt,
       0,
       "x|y\n",
       nullptr},
      {"the order of queued work",
       {Script("event_order.js")},
       std::nullopt,
       0,
       "tick, promise, immediate, timer 5ms, timer 30ms\n",
       nullptr},
      {"promises and await",
       {Script("promise.js")},
       std::nullopt,
       0,
       "before\nthen: resolved\n",
       nullptr},
      {"require of a relative and a built-in module",
       {Script("require_relative.js")},
       std::nullopt,
       0,
       "hello modules a/b\n",
       nullptr},
      {"process.exit(3)",
       {Script("exit_code.js")},
       std::nullopt,
       3,
       "exit event with 3\n",
       nullptr},
      {"process.exitCode", {Script("exit_code_property.js")}, std::nullopt, 5, "", nullptr},
      {"an uncaught exception",
       {Script("throws.js")},
       std::nullopt,
       1,
       "",
       "Error: thrown from a timer"},
      {"an unhandled rejection",
       {Script("rejects.js")},
       std::nullopt,
       1,
       "",
       "Error: nobody handles this"},
      {"a missing script", {"no-such-script.js"}, std::nullopt, 1, "", "Cannot find module"},
      {"a syntax check that fails",
       {"-c", Script("bad_syntax.js")},
       std::nullopt,
       1,
       "",
       "SyntaxError"},
      {"a script on standard input",
       {},
       "console.log('read from stdin')",
       0,
       "read from stdin\n",
       nullptr},
      {"standard input named by -",
       {"-", "arg"},
       "console.log(process.argv.slice(2).join())",
       0,
       "arg\n",
       nullptr},
      {"the versions",
       {"-p",
        "[process.versions.brindlex, typeof process.versions.node, "
        "typeof process.versions.v8].join()"},
       std::nullopt,
       0,
       std::string(kRuntimeVersion) + ",string,string\n",
       nullptr},
      {"the runtime's built-in binding modules",
       {"-p", "typeof process._linkedBinding('brindlex_script_util').getObjectHash"},
       std::nullopt,
       0,
       "function\n",
       nullptr},
      {"the common module that adds nothing",
       {"-p", "JSON.stringify(process._linkedBinding('brindlex_reserved'))"},
       std::nullopt,
       0,
       "{}\n",
       nullptr},
      {"a module that is not part of the build",
       {"-e", "process._linkedBinding('brindlex_application')"},
       std::nullopt,
       1,
       "",
       "No such binding"},
      {"a garbage collection asked for without --expose-gc",
       {"-e",
        "try { process._linkedBinding('brindlex_script_util')"
        ".requestGarbageCollectionForTesting() } catch (e) { console.log(e.message) }"},
       std::nullopt,
       0,
       "requestGarbageCollectionForTesting needs the engine flag --expose-gc\n",
       nullptr},
      {"a garbage collection asked for with --expose-gc",
       {"--expose-gc", "-p",
        "process._linkedBinding('brindlex_script_util').requestGarbageCollectionForTesting()"},
       std::nullopt,
       0,
       "undefined\n",
       nullptr},
      {"a longer process.title",
       {"-p", "process.title = 'a title much longer than the arguments it replaces'.repeat(4); 1"},
       std::nullopt,
       0,
       "1\n",
       nullptr},
      {"a title given by --title, longer than the arguments it replaces",
       {"--title=" + std::string(300, 't'), "-p", "process.title.length"},
       std::nullopt,
       0,
       "300\n",
       nullptr},
      {"Node's option errors",
       {"--no-such-option", "-e", "1"},
       std::nullopt,
       9,
       "",
       "bad option: --no-such-option"},
      {"a child process runs as the script runtime too",
       {Script("child_process.js")},
       std::nullopt,
       0,
       "child says 42\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunScript(c.arguments, {}, c.standard_input);
    // EXPECT rather than ASSERT, here and below, so that one failing row does not keep the later
    // rows from running.
    EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
    // An empty string is still a value: the row for process.exitCode gives "" and so demands that
    // nothing was printed. Only std::nullopt would leave the output unchecked.
    if (c.out) {
      EXPECT_EQ(result.out, *c.out) << Describe(result);
    }
    // A null part leaves standard error unchecked, so a warning there does not fail a row that is
    // about output.
    if (c.err_part) {
      EXPECT_TRUE(Contains(result.err, c.err_part)) << Describe(result);
    }
  }
}

// Options that Node answers itself, without a script: both must end with code 0 and write to
// standard output.
TEST_F(ScriptRuntimeTest, NodesOwnEarlyAnswers) {
  const ProcessResult version = RunScript({"--version"});
  EXPECT_EQ(version.exit_code, 0) << Describe(version);
  // Only the major version is fixed, so an update within Node 18 passes while a move to another
  // major version fails here.
  EXPECT_TRUE(version.out.starts_with("v18.")) << Describe(version);

  const ProcessResult help = RunScript({"--help"});
  EXPECT_EQ(help.exit_code, 0) << Describe(help);
  EXPECT_TRUE(Contains(help.out, "Usage:")) << Describe(help);
}

// The rows cover where an option may stand and how it may be spelled: before the script, after it,
// inside the variable, in quotes there, with underscores for dashes, and with a value after "=".
// An option after the script is refused too, although it would otherwise be the script's own
// argument.
TEST_F(ScriptRuntimeTest, ForbiddenOptionsEndTheProcessWithCodeNine) {
  struct Case {
    std::vector<std::string> arguments;
    // Node's options variable, when set.
    std::optional<std::string> variable;
    const char* refused;  // null: the option is not refused
  } cases[] = {
      {{"--force-fips", Script("hello.js")}, std::nullopt, "--force-fips"},
      {{"--openssl-config=/etc/ssl/other.cnf", Script("hello.js")},
       std::nullopt,
       "--openssl-config"},
      {{Script("hello.js"), "--use-openssl-ca"}, std::nullopt, "--use-openssl-ca"},
      {{Script("argv.js"), "--use-openssl-cax"}, std::nullopt, nullptr},
      {{"--force_fips", Script("hello.js")}, std::nullopt, "--force_fips"},
      // The variable is held to the same table as the command line.
      {{Script("hello.js")}, "--force-fips", "--force-fips"},
      {{Script("hello.js")}, "--trace-warnings \"--enable-fips\"", "--enable-fips"},
      {{Script("hello.js")}, "--openssl_config=/etc/ssl/other.cnf", "--openssl_config"},
      {{Script("hello.js")}, "--trace-warnings --conditions=--force-fips", nullptr},
  };
  for (const Case& c : cases) {
    // front() and back() need at least one argument in each row. A row with a single argument
    // shows it twice, and the variable then tells such rows apart.
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back() + " " + c.variable.value_or(""));
    Environment environment;
    // The variable is left out altogether when the row has none, which is not the same as setting
    // it to an empty text.
    if (c.variable)
      environment[std::string(kNodeOptionsVariable)] = *c.variable;
    const ProcessResult result = RunScript(c.arguments, environment);
    // These rows guard against matching too much: "--use-openssl-cax" only begins like a refused
    // option, and in "--conditions=--force-fips" the refused name is merely another option's
    // value.
    if (!c.refused) {
      EXPECT_EQ(result.exit_code, 0) << Describe(result);
      continue;
    }
    EXPECT_EQ(result.exit_code, kExitCodeForbiddenNodeOption) << Describe(result);
    // hello.js prints a line when it runs, so empty output shows that the refusal came before the
    // script.
    EXPECT_TRUE(result.out.empty()) << Describe(result);
    // The closing text must follow the name directly, so the message has to name the option
    // without its value: "--openssl-config=/etc/ssl/other.cnf" is reported as "--openssl-config".
    // The spelling stays as given, so "--force_fips" keeps its underscore.
    EXPECT_TRUE(Contains(result.err, std::string(kForbiddenOptionLeadIn) + c.refused +
                                         std::string(kForbiddenOptionClosing)))
        << Describe(result);
  }
}

// The same script and environment run twice, with the executable as built and with a copy whose
// fuse 2 is off, so a difference in the output can only come from the fuse.
TEST_F(ScriptRuntimeTest, NodeOptionsFollowFuseTwo) {
  // The preload gives the variable an effect the script can report, so the test sees whether the
  // option was applied as well as whether the variable is still there.
  const std::string options = "--require=" + Script("preload.js");
  const Environment with_options = {{std::string(kNodeOptionsVariable), options}};

  const ProcessResult honoured = RunScript({Script("node_options.js")}, with_options);
  EXPECT_EQ(honoured.exit_code, 0) << Describe(honoured);
  // The option text is pasted into the expected JSON as it is, so the path of the scripts folder
  // must hold no quote or backslash, which JSON would escape.
  EXPECT_EQ(honoured.out, "{\"preloaded\":true,\"variable\":\"" + options + "\"}\n")
      << Describe(honoured);

  const std::string fuse_off = CopyWithFuses({"2=off"});
  const ProcessResult removed =
      RunScript({Script("node_options.js")}, with_options, std::nullopt, fuse_off);
  EXPECT_EQ(removed.exit_code, 0) << Describe(removed);
  // Both halves matter: the preload did not run, and the script no longer finds the variable,
  // which it reports as null.
  EXPECT_EQ(removed.out, "{\"preloaded\":false,\"variable\":null}\n") << Describe(removed);
  // Children inherit the environment without it too.
  const ProcessResult child =
      RunScript({"-p",
                 "require('child_process').execFileSync(process.execPath, ['-p', "
                 "'String(process.env.NODE_OPTIONS)'], {encoding: 'utf8'}).trim()"},
                with_options, std::nullopt, fuse_off);
  // String(undefined) gives "undefined" in the child. trim() drops the newline the child's -p
  // printed, and the parent's own -p adds the one expected here.
  EXPECT_EQ(child.out, "undefined\n") << Describe(child);
}

// The heap is sized from the machine's memory the way Node sizes it, so a job that fits under the
// machine's Node fits here too; an explicit limit still wins.
TEST_F(ScriptRuntimeTest, TheHeapLimitIsNodes) {
  const std::vector<std::string> read_limit = {"-p",
                                               "require('v8').getHeapStatistics().heap_size_limit"};
  constexpr char kMachineNode[] = "/usr/bin/node";
  // Without a Node on the machine only this comparison is left out; the explicit limit below is
  // tested either way.
  if (base::PathExists(base::FilePath(kMachineNode))) {
    std::vector<std::string> argv = {"node"};
    argv.insert(argv.end(), read_limit.begin(), read_limit.end());
    const ProcessResult node = blackbox::RunProcess(kMachineNode, argv);
    const ProcessResult ours = RunScript(read_limit);
    // A reference run that failed leaves nothing to compare with, so the test stops here.
    ASSERT_EQ(node.exit_code, 0) << Describe(node);
    EXPECT_EQ(ours.exit_code, 0) << Describe(ours);
    EXPECT_EQ(ours.out, node.out) << Describe(ours);
  }
  std::vector<std::string> explicit_limit = {"--max-old-space-size=64"};
  explicit_limit.insert(explicit_limit.end(), read_limit.begin(), read_limit.end());
  const ProcessResult limited = RunScript(explicit_limit);
  EXPECT_EQ(limited.exit_code, 0) << Describe(limited);
  // 128ll << 20 is 134217728 bytes, twice the 64 MiB asked for. The slack is needed because
  // heap_size_limit covers more than the old space. std::stoll stops at the newline that -p
  // prints.
  EXPECT_LT(std::stoll(limited.out), 128ll << 20) << Describe(limited);
}

// Pools that a script does not use start no threads: the plain runtime runs on as few as Node.
TEST_F(ScriptRuntimeTest, StartsNoMoreThreadsThanNode) {
  constexpr char kMachineNode[] = "/usr/bin/node";
  // The whole test is a comparison, so without Node it is reported as skipped and not as passed.
  if (!base::PathExists(base::FilePath(kMachineNode)))
    GTEST_SKIP() << "no Node to compare with";
  // /proc/self/task holds one entry per thread of the process. The count is taken from a timer
  // after 50 ms, so that threads started along with the runtime are included.
  const std::vector<std::string> count_threads = {
      "-e",
      "setTimeout(() => console.log(require('fs').readdirSync('/proc/self/task').length), 50)"};
  std::vector<std::string> argv = {"node"};
  argv.insert(argv.end(), count_threads.begin(), count_threads.end());
  const ProcessResult node = blackbox::RunProcess(kMachineNode, argv);
  const ProcessResult ours = RunScript(count_threads);
  ASSERT_EQ(node.exit_code, 0) << Describe(node);
  // Both runs must have ended well before their output is parsed, since std::stoi throws on text
  // without a number.
  ASSERT_EQ(ours.exit_code, 0) << Describe(ours);
  // Fewer threads than Node are fine; only more of them fail.
  EXPECT_LE(std::stoi(ours.out), std::stoi(node.out)) << Describe(ours);
}

TEST_F(ScriptRuntimeTest, StartsWithItsStandardStreamsClosed) {
  // With all three streams closed the script cannot print its result, so it writes it to this
  // file.
  const std::string marker = TempPath("ran").value();
  // The role variable is set by hand because the process starts through a shell and not through
  // RunScript; the environment passes through the shell's exec.
  const ProcessOptions options = OptionsInTempFolder({{std::string(env_vars::kRunAsNode), "1"}});
  // After -c and its text, sh takes the next argument as $0 and the rest as "$@", so exec runs the
  // executable with "-e", the program and the marker path. exec replaces the shell, which makes
  // the exit code the runtime's own. Under -e the first extra argument is process.argv[1], here
  // the marker.
  const ProcessResult result = blackbox::RunProcess(
      "/bin/sh",
      {"sh", "-c", "exec \"$0\" \"$@\" <&- >&- 2>&-", kExecutable, "-e",
       "console.log('to nowhere'); console.error('to nowhere');"
       "require('fs').writeFileSync(process.argv[1], String(process.stdin.fd))",
       marker},
      options);
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  std::string written;
  // The file is written after both console calls, so its existence shows that writing to a closed
  // stream did not end the script.
  EXPECT_TRUE(base::ReadFileToString(base::FilePath(marker), &written));
  // Standard input must still report descriptor 0, although the process was started with that
  // descriptor closed.
  EXPECT_EQ(written, "0");
}

// RunScript asks for the script runtime as in the other tests; the copy with fuse 0 off must not
// follow the request.
TEST_F(ScriptRuntimeTest, WithFuseZeroOffTheVariableStartsNoScriptRuntime) {
  const std::string fuse_off = CopyWithFuses({"0=off"});
  const ProcessResult result =
      RunScript({"-e", "console.log('script runtime')"}, {}, std::nullopt, fuse_off);
  // The program's only effect is to print this text, so its absence shows that -e was not run. The
  // exit code below keeps a silent success from passing.
  EXPECT_FALSE(Contains(result.out, "script runtime")) << Describe(result);
  EXPECT_NE(result.exit_code, 0) << Describe(result);
}

}  // namespace
}  // namespace brindlex
