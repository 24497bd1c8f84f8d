// Black-box tests of the archive-aware file system: the built `brindlex`, on the plain script
// runtime role, runs an application packed at test time with `brindlex-archive` from the apps of
// tests/apps/archive, and answers file-system calls on paths inside the archive as Node answers
// them for the same tree on disk.
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/string_split.h"
#include "engine/content/content_switches.h"
#include "gtest/gtest.h"
#include "src/common/process_switches.h"
#include "src/startup/node_options.h"
#include "tests/blackbox_test.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::ProcessOptions;
using blackbox::ProcessResult;
using blackbox::RunProcess;

constexpr char kArchiveTool[] = BRINDLEX_ARCHIVE_TOOL;
constexpr char kFixturesDir[] = BRINDLEX_ARCHIVE_FIXTURES_DIR;
constexpr char kAddon[] = BRINDLEX_ARCHIVE_TEST_ADDON;

// What the unpacked entry holds beside the archive once packed: not what was packed, so that a
// read shows where it came from.
constexpr char kUnpackedContents[] = "changed beside the archive\n";

class ArchiveScriptTest : public blackbox::BlackboxTest {
 protected:
  void SetUp() override {
    BlackboxTest::SetUp();
    const base::FilePath root = temp_path();
    tree_ = root.Append("tree");
    archive_ = root.Append("app.vesk");
    scratch_ = root.Append("scratch");
    temporary_ = root.Append("tmp");
    ASSERT_TRUE(base::CopyDirectory(base::FilePath(kFixturesDir).Append("app"), tree_));
    ASSERT_TRUE(base::CreateSymbolicLink(base::FilePath("lib"), tree_.Append("current")));
    ASSERT_TRUE(
        base::CreateSymbolicLink(base::FilePath("data/hello.txt"), tree_.Append("alias.txt")));
    ASSERT_TRUE(base::CreateDirectory(tree_.Append("native")));
    ASSERT_TRUE(base::CopyFile(base::FilePath(kAddon), tree_.Append("native/packed.node")));
    ASSERT_TRUE(base::CopyFile(base::FilePath(kAddon), tree_.Append("native/unpacked.node")));
    ASSERT_TRUE(base::CreateDirectory(scratch_));
    ASSERT_TRUE(base::CreateDirectory(temporary_));

    const ProcessResult pack =
        RunProcess(kArchiveTool, {"brindlex-archive", "pack", tree_.value(), archive_.value(),
                                  "--unpack", "unpacked.txt", "--unpack", "unpacked.node"});
    ASSERT_EQ(pack.exit_code, 0) << Describe(pack);
    ASSERT_TRUE(base::WriteFile(archive_.AddExtension("unpacked").Append("data/unpacked.txt"),
                                kUnpackedContents));
  }

  // Runs `brindlex` on the plain script runtime role with `arguments`, its temporary files in a
  // folder of the test.
  ProcessResult RunScript(const std::vector<std::string>& arguments,
                          std::optional<std::string> standard_input = std::nullopt) {
    ProcessOptions options = OptionsInTempFolder({{"TMPDIR", temporary_.value()}});
    options.standard_input = std::move(standard_input);
    return RunScriptRuntime(arguments, std::move(options));
  }

  base::FilePath tree_;
  base::FilePath archive_;
  base::FilePath scratch_;
  base::FilePath temporary_;
};

TEST_F(ArchiveScriptTest, AnApplicationRunsFromInsideTheArchive) {
  const ProcessResult result = RunScript({archive_.Append("main.js").value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.err, "");
  const std::string copy_prefix = "copy ";
  const size_t copy_line = result.out.find(copy_prefix);
  ASSERT_NE(copy_line, std::string::npos) << result.out;
  EXPECT_EQ(result.out.substr(0, copy_line),
            "main app.vesk/main.js\n"
            "argv main.js\n"
            "relative util with leaf\n"
            "package pkg entry\n"
            "json 42\n"
            "node_modules dep index\n"
            "through a link util with leaf\n"
            "read hello\n"
            "unpacked changed beside the archive\n"
            "native packed 42\n"
            "native unpacked 42\n");

  // The packed native module was loaded from a copy in the process's temporary folder, which
  // went with the process.
  std::string copy = result.out.substr(copy_line + copy_prefix.size());
  ASSERT_FALSE(copy.empty());
  copy.pop_back();
  EXPECT_TRUE(copy.starts_with(temporary_.value() + "/")) << copy;
  EXPECT_TRUE(copy.ends_with(".node")) << copy;
  EXPECT_FALSE(base::PathExists(base::FilePath(copy)));
  EXPECT_TRUE(base::IsDirectoryEmpty(temporary_));
}

// The ordinary ways of closing a desktop application end it by a signal: the copies still go,
// and the process still ends by that signal. A script that listens for the signal keeps it, and
// its own exit removes the copies.
TEST_F(ArchiveScriptTest, TemporaryCopiesGoWhenASignalEndsTheProcess) {
  struct Case {
    const char* signal;
    int number;
    const char* listen;  // where the script starts listening for the signal, if it does
    int exit_code;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM}, {"SIGINT", SIGINT, "", 128 + SIGINT},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},    {"SIGTERM", SIGTERM, "before", 0},
      {"SIGHUP", SIGHUP, "after", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " " + c.listen);
    const std::string listen =
        "process.on(process.argv[2], () => { console.log('heard'); process.exit(0); });";
    const std::string script =
        std::string(c.listen == std::string_view("before") ? listen : "") +
        "const { Archive } = process._linkedBinding('brindlex_archive');"
        "console.log(new Archive(process.argv[1]).copyFileOut('native/packed.node'));" +
        (c.listen == std::string_view("after") ? listen : "") +
        "process.kill(process.pid, process.argv[2]);"
        "setTimeout(() => console.log('not ended'), 10000);";
    const ProcessResult result = RunScript({"-e", script, archive_.value(), c.signal});
    EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
    EXPECT_TRUE(result.out.starts_with(temporary_.value() + "/")) << Describe(result);
    EXPECT_EQ(Contains(result.out, "heard"), c.exit_code == 0) << Describe(result);
    EXPECT_TRUE(base::IsDirectoryEmpty(temporary_)) << Describe(result);
  }
}

TEST_F(ArchiveScriptTest, TheArchiveItselfIsAnApplicationFolder) {
  // Its package.json names the main script, as a folder's would.
  const ProcessResult result = RunScript({archive_.value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_TRUE(result.out.starts_with("main app.vesk/main.js\n")) << result.out;
}

TEST_F(ArchiveScriptTest, AFileNamedLikeAnArchiveIsJustAFile) {
  const base::FilePath notes = scratch_.Append("notes.vesk");
  ASSERT_TRUE(base::WriteFile(notes, "not an archive\n"));
  const ProcessResult result = RunScript(
      {"-p",
       "const fs = require('fs');"
       "[fs.readFileSync(process.argv[1], 'utf8').trim(), fs.statSync(process.argv[1]).isFile(),"
       " fs.existsSync(process.argv[1] + '/inner')].join()",
       notes.value()});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "not an archive,true,false\n") << Describe(result);
  EXPECT_EQ(result.err, "") << "nothing is logged about an ordinary file";
}

// The archive-aware functions pass for Node's own: their source text, and the stacks of the
// errors they throw, which show no frame of the runtime's wrappers.
TEST_F(ArchiveScriptTest, TheFileSystemsFunctionsLookLikeNodes) {
  const ProcessResult result = RunScript(
      {"-e",
       "const fs = require('fs'); const A = process.argv[1];"
       "const own = (e) => e.stack.split('\\n').filter((l) => l.includes('brindlex/')).length;"
       "const frames = [];"
       "for (const call of [() => fs.statSync('/nonexistent/x'),"
       "    () => fs.readFileSync('/nonexistent/y'), () => fs.statSync(A + '/missing'),"
       "    () => fs.readdirSync(A + '/main.js')]) {"
       "  try { call(); } catch (e) { frames.push(own(e)); }"
       "}"
       "fs.promises.stat('/nonexistent/z').catch((e) => {"
       "  frames.push(own(e));"
       "  console.log([...frames, fs.statSync.toString().startsWith('function statSync('),"
       "      fs.readFileSync.toString().startsWith('function readFileSync(')].join());"
       "});",
       archive_.value()});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "0,0,0,0,0,true,true\n") << Describe(result);
}

TEST_F(ArchiveScriptTest, AModuleThatIsNotThereIsNotFound) {
  const ProcessResult result = RunScript({archive_.Append("missing.js").value()});
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_TRUE(blackbox::Contains(result.err, "Cannot find module")) << result.err;
}

// Calls on the archive; with kBoth also on the same tree on disk, whose answer must be the same
// (Node's own errors, down to errno, syscall and path).
enum class Where { kBoth, kArchiveOnly };

struct FileSystemCase {
  Where where;
  const char* expression;
  // The outcome in the archive, as tests/apps/archive/probe.js prints it.
  const char* expected;
};

constexpr FileSystemCase kReadCases[] = {
    // Reading files.
    {Where::kBoth, "fs.readFileSync(A + '/data/hello.txt', 'utf8')", R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.readFileSync(A + '/data/hello.txt')", R"({"value":{"buffer":"hello\n"}})"},
    {Where::kBoth, "fs.readFileSync(A + '/data/empty.txt', 'utf8')", R"({"value":""})"},
    {Where::kBoth, "fs.readFileSync(Buffer.from(A + '/data/hello.txt'), 'utf8')",
     R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.readFileSync(new URL('file://' + A + '/data/hello.txt'), 'utf8')",
     R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.readFileSync(path.relative(process.cwd(), A + '/data/hello.txt'), 'utf8')",
     R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.readFileSync(A + '/alias.txt', 'utf8')", R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.readFileSync(A + '/current/data.json', 'utf8')",
     R"({"value":"{ \"answer\": 42 }\n"})"},
    {Where::kBoth, "fs.readFileSync(A + '/data/missing.txt')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"open","path":"$A/data/missing.txt"}})"},
    {Where::kBoth, "fs.readFileSync(A + '/main.js/inner')",
     R"({"error":{"code":"ENOTDIR","errno":-20,"syscall":"open","path":"$A/main.js/inner"}})"},
    {Where::kBoth, "fs.readFileSync(A + '/data')",
     R"({"error":{"code":"EISDIR","errno":-21,"syscall":"read"}})"},
    {Where::kBoth, "call(fs.readFile, A + '/data/hello.txt', 'utf8')", R"({"value":"hello\n"})"},
    {Where::kBoth, "call(fs.readFile, A + '/data')",
     R"({"error":{"code":"EISDIR","errno":-21,"syscall":"read"}})"},
    {Where::kBoth, "call(fs.readFile, A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"open","path":"$A/missing"}})"},
    {Where::kBoth, "fs.promises.readFile(A + '/data/hello.txt', 'utf8')", R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.promises.readFile(A + '/missing/deeper')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"open","path":"$A/missing/deeper"}})"},
    {Where::kBoth, "fs.promises.readFile(A)",
     R"({"error":{"code":"EISDIR","errno":-21,"syscall":"read"}})"},
    {Where::kBoth, "fs.readFileSync(fs.openSync(A + '/data/hello.txt'), 'utf8')",
     R"({"value":"hello\n"})"},
    {Where::kBoth, "fs.openSync(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"open","path":"$A/missing"}})"},
    {Where::kBoth, "fs.promises.open(A + '/data/hello.txt').then((h) => h.readFile('utf8'))",
     R"({"value":"hello\n"})"},
    // Streams.
    {Where::kBoth, "stream(A + '/data/hello.txt', 'utf8')", R"({"value":"hello\n"})"},
    {Where::kBoth, "stream(A + '/data/hello.txt', {start: 1, end: 3, encoding: 'utf8'})",
     R"({"value":"ell"})"},
    {Where::kBoth, "stream(A + '/data/hello.txt', {start: 4, highWaterMark: 1})",
     R"({"value":"o\n"})"},
    {Where::kBoth, "stream(A + '/data/hello.txt', {start: 40})", R"({"value":""})"},
    {Where::kBoth, "stream(A + '/data/empty.txt')", R"({"value":""})"},
    {Where::kBoth, "stream(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"open","path":"$A/missing"}})"},
    {Where::kBoth, "stream(A + '/data')",
     R"({"error":{"code":"EISDIR","errno":-21,"syscall":"read"}})"},
    // Metadata.
    {Where::kBoth, "fs.statSync(A + '/data/hello.txt')", R"({"value":{"type":"file","size":6}})"},
    {Where::kBoth, "fs.statSync(A + '/data')", R"({"value":{"type":"dir"}})"},
    {Where::kBoth, "fs.statSync(A)", R"({"value":{"type":"dir"}})"},
    {Where::kBoth, "fs.statSync(A + '/current')", R"({"value":{"type":"dir"}})"},
    {Where::kBoth, "fs.statSync(A + '/alias.txt')", R"({"value":{"type":"file","size":6}})"},
    {Where::kBoth, "fs.lstatSync(A + '/alias.txt')", R"({"value":{"type":"link"}})"},
    {Where::kBoth, "fs.lstatSync(A + '/current/util.js')",
     R"({"value":{"type":"file","size":103}})"},
    {Where::kBoth, "fs.statSync(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"stat","path":"$A/missing"}})"},
    {Where::kBoth, "fs.statSync(A + '/main.js/inner')",
     R"({"error":{"code":"ENOTDIR","errno":-20,"syscall":"stat","path":"$A/main.js/inner"}})"},
    {Where::kBoth, "fs.statSync(A + '/missing', {throwIfNoEntry: false})",
     R"({"value":"undefined"})"},
    {Where::kBoth, "fs.lstatSync(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"lstat","path":"$A/missing"}})"},
    {Where::kBoth, "call(fs.stat, A + '/data/hello.txt')", R"({"value":{"type":"file","size":6}})"},
    {Where::kBoth, "fs.promises.lstat(A + '/current')", R"({"value":{"type":"link"}})"},
    {Where::kBoth, "fs.promises.stat(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"stat","path":"$A/missing"}})"},
    {Where::kBoth, "fs.statSync(A + '/data/hello.txt', {bigint: true}).size === 6n",
     R"({"value":true})"},
    {Where::kBoth, "fs.existsSync(A + '/data/hello.txt')", R"({"value":true})"},
    {Where::kBoth, "fs.existsSync(A + '/current/deep')", R"({"value":true})"},
    {Where::kBoth, "fs.existsSync(A + '/missing')", R"({"value":false})"},
    {Where::kBoth, "new Promise((resolve) => fs.exists(A + '/pkg', resolve))", R"({"value":true})"},
    {Where::kBoth, "fs.accessSync(A + '/data/hello.txt')", R"({"value":"undefined"})"},
    {Where::kBoth, "fs.accessSync(A + '/missing', fs.constants.R_OK)",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"access","path":"$A/missing"}})"},
    {Where::kBoth, "fs.promises.access(A + '/lib')", R"({"value":"undefined"})"},
    // Folders.
    {Where::kBoth, "fs.readdirSync(A).sort()",
     R"({"value":["alias.txt","current","data","lib","main.js","native","node_modules",)"
     R"("package.json","pkg"]})"},
    {Where::kBoth, "fs.readdirSync(A + '/current').sort()",
     R"({"value":["data.json","deep","util.js"]})"},
    {Where::kBoth, "fs.readdirSync(A, {withFileTypes: true}).filter((d) => !d.isFile()).sort()",
     R"({"value":["alias.txt:link","current:link","data:dir","lib:dir","native:dir",)"
     R"("node_modules:dir","pkg:dir"]})"},
    {Where::kBoth, "fs.readdirSync(A + '/lib', {recursive: true}).sort()",
     R"({"value":["data.json","deep","deep/leaf.js","util.js"]})"},
    {Where::kBoth, "fs.readdirSync(A + '/main.js')",
     R"({"error":{"code":"ENOTDIR","errno":-20,"syscall":"scandir","path":"$A/main.js"}})"},
    {Where::kBoth, "fs.readdirSync(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"scandir","path":"$A/missing"}})"},
    {Where::kBoth, "call(fs.readdir, A + '/data').then((names) => names.sort())",
     R"({"value":["empty.txt","hello.txt","unpacked.txt"]})"},
    {Where::kBoth, "fs.promises.readdir(A + '/main.js')",
     R"({"error":{"code":"ENOTDIR","errno":-20,"syscall":"scandir","path":"$A/main.js"}})"},
    // Real paths: links inside the archive resolve to their targets.
    {Where::kBoth, "fs.realpathSync(A + '/current/util.js')", R"({"value":"$A/lib/util.js"})"},
    {Where::kBoth, "fs.realpathSync(A + '/alias.txt')", R"({"value":"$A/data/hello.txt"})"},
    {Where::kBoth, "fs.realpathSync(A)", R"({"value":"$A"})"},
    {Where::kBoth, "fs.realpathSync(A + '/missing/deeper')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"lstat","path":"$A/missing"}})"},
    {Where::kBoth, "fs.realpathSync.native(A + '/current/deep')", R"({"value":"$A/lib/deep"})"},
    {Where::kBoth, "fs.realpathSync.native(A + '/missing')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"realpath","path":"$A/missing"}})"},
    {Where::kBoth, "fs.promises.realpath(A + '/alias.txt')", R"({"value":"$A/data/hello.txt"})"},
    {Where::kBoth, "call(fs.realpath, A + '/current')", R"({"value":"$A/lib"})"},
    {Where::kBoth, "fs.readlinkSync(A + '/main.js')",
     R"({"error":{"code":"EINVAL","errno":-22,"syscall":"readlink","path":"$A/main.js"}})"},
    // Modules, through Node's loader.
    {Where::kBoth, "require(A + '/pkg').name", R"({"value":"pkg entry"})"},
    {Where::kBoth, "require(A + '/current/data.json').answer", R"({"value":42})"},
    {Where::kBoth, "require.resolve(A + '/lib/util')", R"({"value":"$A/lib/util.js"})"},
    {Where::kBoth, "require(A + '/missing')", R"({"error":{"code":"MODULE_NOT_FOUND"}})"},
    {Where::kBoth, "require.resolve('withexports', {paths: [A]})",
     R"({"value":"$A/node_modules/withexports/lib/entry.js"})"},
    // Where the archive differs from a folder on disk.
    // A read stream's descriptor is its own: closing it, and opening another file that takes
    // its number, leaves the archive readable.
    {Where::kBoth,
     "new Promise((resolve) => { const s = fs.createReadStream(A + '/data/hello.txt'); "
     "s.on('error', () => {}); s.on('open', (fd) => { s.pause(); fs.closeSync(fd); "
     "fs.writeFileSync(OUT + '/decoy.txt', 'decoy decoy decoy'); fs.openSync(OUT + "
     "'/decoy.txt'); resolve(fs.readFileSync(A + '/data/hello.txt', 'utf8') + "
     "require(A + '/lib/util.js').describe()); }); })",
     R"({"value":"hello\nutil with leaf"})"},
    {Where::kArchiveOnly, "fs.readFileSync(A + '/data/unpacked.txt', 'utf8')",
     R"({"value":"changed beside the archive\n"})"},
    {Where::kArchiveOnly, "stream(A + '/data/unpacked.txt', 'utf8')",
     R"({"value":"changed beside the archive\n"})"},
    {Where::kArchiveOnly, "fs.readFileSync(A + '/data/hello.txt', {flag: 'a+'})",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/data/hello.txt"}})"},
    {Where::kArchiveOnly, "fs.accessSync(A + '/data/hello.txt', fs.constants.W_OK)",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"access","path":"$A/data/hello.txt"}})"},
    {Where::kArchiveOnly, "fs.accessSync(A + '/main.js', fs.constants.X_OK)",
     R"({"error":{"code":"EACCES","errno":-13,"syscall":"access","path":"$A/main.js"}})"},
    {Where::kArchiveOnly, "fs.readlinkSync(A + '/current')", R"({"value":"$A/lib"})"},
    // The archive's shared descriptor cannot be closed by a script.
    {Where::kArchiveOnly,
     "fs.closeSync(new (process._linkedBinding('brindlex_archive').Archive)(A)"
     ".getDescriptorForPositionalRead())",
     R"({"error":{"code":"EBADF","errno":-9,"syscall":"close"}})"},
    {Where::kArchiveOnly,
     "call(fs.close, new (process._linkedBinding('brindlex_archive').Archive)(A)"
     ".getDescriptorForPositionalRead())",
     R"({"error":{"code":"EBADF","errno":-9,"syscall":"close"}})"},
    {Where::kArchiveOnly, "fs.openSync(A + '/data')",
     R"({"error":{"code":"EISDIR","errno":-21,"syscall":"open","path":"$A/data"}})"},
    {Where::kArchiveOnly,
     "fs.copyFileSync(A + '/alias.txt', OUT + '/copy.txt'), fs.readFileSync(OUT + '/copy.txt', "
     "'utf8')",
     R"({"value":"hello\n"})"},
};

// Nothing inside the archive can be changed; the archive file itself stays an ordinary file for
// writing (an updater replaces it).
constexpr FileSystemCase kWriteCases[] = {
    {Where::kArchiveOnly, "fs.writeFileSync(A + '/new.txt', 'x')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/new.txt"}})"},
    {Where::kArchiveOnly, "fs.appendFileSync(A + '/data/hello.txt', 'x')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/data/hello.txt"}})"},
    {Where::kArchiveOnly, "call(fs.writeFile, A + '/data/hello.txt', 'x')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/data/hello.txt"}})"},
    {Where::kArchiveOnly, "fs.promises.writeFile(A + '/data/hello.txt', 'x')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/data/hello.txt"}})"},
    {Where::kArchiveOnly, "fs.mkdirSync(A + '/made', {recursive: true})",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"mkdir","path":"$A/made"}})"},
    {Where::kArchiveOnly, "fs.promises.mkdir(A + '/made')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"mkdir","path":"$A/made"}})"},
    {Where::kArchiveOnly, "fs.unlinkSync(A + '/main.js')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"unlink","path":"$A/main.js"}})"},
    {Where::kArchiveOnly, "fs.rmSync(A + '/data', {recursive: true, force: true})",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"rm","path":"$A/data"}})"},
    {Where::kArchiveOnly, "fs.renameSync(A + '/main.js', OUT + '/moved.js')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"rename")"
     R"(,"path":"$A/main.js","dest":"$OUT/moved.js"}})"},
    {Where::kArchiveOnly,
     "fs.writeFileSync(OUT + '/in.txt', 'x'), fs.renameSync(OUT + '/in.txt', A + '/in.txt')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"rename")"
     R"(,"path":"$OUT/in.txt","dest":"$A/in.txt"}})"},
    {Where::kArchiveOnly, "call(fs.rename, OUT + '/in.txt', A + '/data/in.txt')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"rename")"
     R"(,"path":"$OUT/in.txt","dest":"$A/data/in.txt"}})"},
    {Where::kArchiveOnly, "fs.copyFileSync(OUT + '/in.txt', A + '/in.txt')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"copyfile")"
     R"(,"path":"$OUT/in.txt","dest":"$A/in.txt"}})"},
    {Where::kArchiveOnly, "fs.symlinkSync('main.js', A + '/link.js')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"symlink")"
     R"(,"path":"main.js","dest":"$A/link.js"}})"},
    {Where::kArchiveOnly, "fs.openSync(A + '/data/hello.txt', 'r+')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/data/hello.txt"}})"},
    {Where::kArchiveOnly, "fs.promises.open(A + '/new.txt', 'w')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/new.txt"}})"},
    {Where::kArchiveOnly, "writeStream(A + '/new.txt')",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"open","path":"$A/new.txt"}})"},
    {Where::kArchiveOnly, "fs.chmodSync(A + '/main.js', 0o777)",
     R"({"error":{"code":"EROFS","errno":-30,"syscall":"chmod","path":"$A/main.js"}})"},
    // Nothing was written: the archive still reads as it was packed.
    {Where::kArchiveOnly, "fs.readdirSync(A).includes('new.txt') || fs.existsSync(A + '/made')",
     R"({"value":false})"},
    // The archive file itself is written as a file.
    {Where::kArchiveOnly,
     "fs.copyFileSync(A, OUT + '/copy.vesk'), fs.renameSync(OUT + '/copy.vesk', OUT + "
     "'/renamed.vesk'), fs.existsSync(OUT + '/renamed.vesk/main.js')",
     R"({"value":true})"},
};

class ArchiveFileSystemTest : public ArchiveScriptTest {
 protected:
  void Check(std::span<const FileSystemCase> cases) { CheckOn(archive_, cases); }

  void CheckOn(const base::FilePath& archive, std::span<const FileSystemCase> cases) {
    std::string input;
    for (const FileSystemCase& test : cases) {
      input += test.where == Where::kBoth ? "both\t" : "archive\t";
      input += test.expression;
      input += '\n';
    }
    const ProcessResult result = RunScript({base::FilePath(kFixturesDir).Append("probe.js").value(),
                                            archive.value(), tree_.value(), scratch_.value()},
                                           input);
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    const std::vector<std::string> lines =
        base::SplitString(result.out, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
    ASSERT_EQ(lines.size(), cases.size()) << result.out;
    for (size_t index = 0; index < cases.size(); index++) {
      const FileSystemCase& test = cases[index];
      SCOPED_TRACE(test.expression);
      const std::string& line = lines[index];
      // [archive outcome,disk outcome]: both are JSON objects, the second one or null.
      const std::string expected = std::string(test.expected);
      const std::string on_disk = test.where == Where::kBoth ? expected : "null";
      EXPECT_EQ(line, "[" + expected + "," + on_disk + "]");
    }
  }
};

TEST_F(ArchiveFileSystemTest, ReadsAnswerAsForTheSameTreeOnDisk) {
  Check(kReadCases);
}

TEST_F(ArchiveFileSystemTest, WritesInsideTheArchiveAreRefused) {
  Check(kWriteCases);
}

// A FIFO named like an archive is no archive: looking through it answers at once.
constexpr FileSystemCase kFifoCases[] = {
    {Where::kArchiveOnly, "fs.existsSync(OUT + '/fifo.vesk/x')", R"({"value":false})"},
    {Where::kArchiveOnly, "fs.statSync(OUT + '/fifo.vesk').isFIFO()", R"({"value":true})"},
    {Where::kArchiveOnly, "fs.readFileSync(OUT + '/fifo.vesk/package.json')",
     R"({"error":{"code":"ENOTDIR","errno":-20,"syscall":"open","path":"$OUT/fifo.vesk/package.json"}})"},
};

TEST_F(ArchiveFileSystemTest, AFifoNamedLikeAnArchiveIsNoArchive) {
  ASSERT_EQ(mkfifo(scratch_.Append("fifo.vesk").value().c_str(), 0600), 0);
  Check(kFifoCases);
}

// An archive file with `index` as its index and `contents` after the header, as the packer
// would lay it out but with whatever index a crafted archive carries.
std::string ArchiveBytes(std::string_view index, std::string_view contents) {
  auto little_endian = [](uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
  };
  std::string text(index);
  text.append((4 - text.size() % 4) % 4, '\0');
  const std::string payload = little_endian(static_cast<uint32_t>(index.size())) + text;
  const std::string frame = little_endian(static_cast<uint32_t>(payload.size())) + payload;
  return little_endian(4) + little_endian(static_cast<uint32_t>(frame.size())) + frame +
         std::string(contents);
}

constexpr char kFolderEntry[] = "module.exports = 'a/b';\n";
constexpr char kRootEntry[] = "module.exports = 'b';\n";

// Links that the packer never writes: every way of reading one must agree on where it leads.
constexpr FileSystemCase kCraftedLinkCases[] = {
    // An empty component starts again at the root: "a//b" is the root's "b".
    {Where::kArchiveOnly, "fs.readFileSync(A + '/entry', 'utf8')",
     R"({"value":"module.exports = 'b';\n"})"},
    {Where::kArchiveOnly, "require(A + '/entry')", R"({"value":"b"})"},
    {Where::kArchiveOnly, "fs.realpathSync(A + '/entry')", R"({"value":"$A/b"})"},
    {Where::kArchiveOnly, "fs.realpathSync.native(A + '/entry')", R"({"value":"$A/b"})"},
    {Where::kArchiveOnly, "fs.readlinkSync(A + '/entry')", R"({"value":"$A/b"})"},
    {Where::kArchiveOnly, "fs.statSync(A + '/entry').size", R"({"value":22})"},
    {Where::kArchiveOnly, "fs.realpathSync(A + '/through/b')", R"({"value":"$A/a/b"})"},
    {Where::kArchiveOnly, "require(A + '/through/b')", R"({"value":"a/b"})"},
    // A link that leaves the archive: Node's error, as for a path that leads nowhere.
    {Where::kArchiveOnly, "fs.readlinkSync(A + '/escape')",
     R"({"error":{"code":"ENOENT","errno":-2,"syscall":"readlink","path":"$A/escape"}})"},
    {Where::kArchiveOnly, "fs.existsSync(A + '/escape')", R"({"value":false})"},
    // Two links that lead to each other.
    {Where::kArchiveOnly, "fs.existsSync(A + '/cycle')", R"({"value":false})"},
    {Where::kArchiveOnly, "fs.statSync(A + '/cycle')",
     R"({"error":{"code":"ELOOP","errno":-40,"syscall":"stat","path":"$A/cycle"}})"},
    {Where::kArchiveOnly, "fs.realpathSync.native(A + '/cycle/x')",
     R"({"error":{"code":"ELOOP","errno":-40,"syscall":"realpath","path":"$A/cycle/x"}})"},
};

TEST_F(ArchiveFileSystemTest, CraftedLinksResolveOneWayForEveryReader) {
  const std::string contents = std::string(kFolderEntry) + kRootEntry;
  const std::string index = R"({"files": {"a": {"files": {"b": {"size": 24, "offset": "0"}}},)"
                            R"( "b": {"size": 22, "offset": "24"}, "entry": {"link": "a//b"},)"
                            R"( "through": {"link": "a"}, "escape": {"link": "a/../../x"},)"
                            R"( "cycle": {"link": "other"}, "other": {"link": "cycle"}}})";
  static_assert(sizeof(kFolderEntry) - 1 == 24 && sizeof(kRootEntry) - 1 == 22);
  const base::FilePath crafted = temp_path().Append("crafted.vesk");
  ASSERT_TRUE(base::WriteFile(crafted, ArchiveBytes(index, contents)));
  CheckOn(crafted, kCraftedLinkCases);
}

// Modules of an application whose loading Node starts itself (ES modules, preload modules):
// run from the archive, and from the same tree on disk, they must give the same answers.
class ArchiveModulesTest : public blackbox::BlackboxTest {
 protected:
  void SetUp() override {
    BlackboxTest::SetUp();
    tree_ = temp_path().Append("modules");
    archive_ = temp_path().Append("modules.vesk");
    ASSERT_TRUE(base::CopyDirectory(base::FilePath(kFixturesDir).Append("modules"), tree_));
    const ProcessResult pack =
        RunProcess(kArchiveTool, {"brindlex-archive", "pack", tree_.value(), archive_.value()});
    ASSERT_EQ(pack.exit_code, 0) << Describe(pack);
  }

  // The archive first, then the folder.
  std::vector<base::FilePath> Roots() const { return {archive_, tree_}; }

  ProcessResult RunScript(const std::vector<std::string>& arguments,
                          const blackbox::Environment& environment = {}) {
    return RunScriptRuntime(arguments, OptionsInTempFolder(environment));
  }

  base::FilePath tree_;
  base::FilePath archive_;
};

TEST_F(ArchiveModulesTest, EsModulesImportAsFromTheFolder) {
  constexpr char kExpected[] =
      "static from value.mjs\n"
      "package from esm-package\n"
      "commonjs from common.js\n"
      "dynamic from value.mjs\n"
      "meta main.mjs\n"
      "missing ERR_MODULE_NOT_FOUND\n"
      "folder ERR_UNSUPPORTED_DIR_IMPORT\n";
  for (const base::FilePath& root : Roots()) {
    SCOPED_TRACE(root.value());
    // The module itself, and the root, whose package.json names it as its main module.
    for (const base::FilePath& entry : {root.Append("main.mjs"), root}) {
      const ProcessResult result = RunScript({entry.value()});
      EXPECT_EQ(result.exit_code, 0) << Describe(result);
      EXPECT_EQ(result.out, kExpected) << Describe(result);
    }
    // Imported from a CommonJS script outside the root.
    const ProcessResult imported =
        RunScript({"-e", "import(process.argv[1]).then((m) => console.log(m.value))",
                   root.Append("lib/value.mjs").value()});
    EXPECT_EQ(imported.out, "from value.mjs\n") << Describe(imported);
    EXPECT_EQ(imported.exit_code, 0) << Describe(imported);
  }
}

// A worker whose script lies in the archive starts, reads and loads modules there as from the
// folder, from a CommonJS script and from an ES module, and starts workers of its own.
TEST_F(ArchiveModulesTest, WorkersStartAsFromTheFolder) {
  for (const base::FilePath& root : Roots()) {
    SCOPED_TRACE(root.value());
    const ProcessResult common = RunScript({root.Append("workers.js").value()});
    EXPECT_EQ(common.exit_code, 0) << Describe(common);
    EXPECT_EQ(common.out, "worker: data from common.js true true\nworker exit 0\n")
        << Describe(common);
    const ProcessResult esm = RunScript({root.Append("workers.mjs").value()});
    EXPECT_EQ(esm.exit_code, 0) << Describe(esm);
    EXPECT_EQ(esm.out, "worker: nested from common.js true true\n") << Describe(esm);
  }
}

TEST_F(ArchiveModulesTest, PreloadModulesLoadAsFromTheFolder) {
  const std::string show =
      "console.log(`main ${process.execArgv.filter((a) => /^(-r|--require)/.test(a)).length} "
      "${process.env.NODE_OPTIONS ?? ''}`)";
  for (const base::FilePath& root : Roots()) {
    SCOPED_TRACE(root.value());
    const std::string preload = root.Append("preload.js").value();
    // On the command line, in each spelling; the option stays in process.execArgv.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-r", preload}, {"--require=" + preload}}) {
      std::vector<std::string> arguments = options;
      arguments.insert(arguments.end(), {"-e", show});
      const ProcessResult result = RunScript(arguments);
      EXPECT_EQ(result.exit_code, 0) << Describe(result);
      EXPECT_EQ(result.out, "preload from common.js\nmain 1 \n") << Describe(result);
    }
    // In Node's options variable, which the script still sees as it was given.
    const std::string variable = "--require " + preload;
    const ProcessResult from_variable =
        RunScript({"-e", show}, {{std::string(kNodeOptionsVariable), variable}});
    EXPECT_EQ(from_variable.exit_code, 0) << Describe(from_variable);
    EXPECT_EQ(from_variable.out, "preload from common.js\nmain 0 " + variable + "\n")
        << Describe(from_variable);
    // A preload module on disk and one inside the archive, in the order given.
    const ProcessResult both =
        RunScript({"-r", base::FilePath(kFixturesDir).Append("modules/preload.js").value(), "-r",
                   preload, "-e", "console.log('main')"});
    EXPECT_EQ(both.out, "preload from common.js\npreload from common.js\nmain\n") << Describe(both);
    // A preload module that throws ends the run before the main script, with its error.
    const ProcessResult failing =
        RunScript({"-r", root.Append("failing_preload.js").value(), "-e", "console.log('main')"});
    EXPECT_EQ(failing.exit_code, 1) << Describe(failing);
    EXPECT_EQ(failing.out, "");
    EXPECT_TRUE(blackbox::Contains(failing.err, "the preload module failed")) << failing.err;
  }
}
}  // namespace
}  // namespace brindlex
