/*
 * Drives the archive module from scripts: SetUp packs a small archive into a temporary folder,
 * registers the module on a plain object and publishes it, with the archive's path, as script
 * globals. The tests evaluate script expressions and compare their JSON or string form, so key
 * order and path text count as well as values. Expected offsets are not spelled out but checked by
 * reading the archive file at the reported position. The last test counts references to the cached
 * reader.
 */
#include "src/archive/archive_bindings.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "src/archive/archive_path.h"
#include "src/archive/archive_writer.h"
#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

constexpr char kMainScript[] = "console.log('main');\n";
constexpr char kUtilScript[] = "exports.name = 'util';\n";
// 26 bytes without the terminator, the size getFileInfo and stat must report for
// native/addon.node.
constexpr char kAddon[] = "not really a shared object";

class ArchiveBindingsTest : public testing::ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    root_ = temp_dir_.GetPath().value();
    archive_ = root_ + "/app.vesk";
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("empty.txt", ""));
    ASSERT_TRUE(writer.AddFile("lib/util.js", kUtilScript));
    ASSERT_TRUE(writer.AddFile("main.js", kMainScript));
    // Stored beside the archive under app.vesk.unpacked/, so its offset reads 0 and copyFileOut
    // answers with that path instead of a temporary copy.
    ASSERT_TRUE(writer.AddFile("native/addon.node", kAddon, {.unpacked = true}));
    ASSERT_TRUE(writer.AddLink("current", "lib"));
    // A link to itself: following it uses up the link budget of a walk, so resolve('loop') ends
    // with 3 and getFileInfo('loop') with false.
    ASSERT_TRUE(writer.AddLink("loop", "loop"));
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(base::FilePath(archive_), &error)) << error;
    ASSERT_TRUE(base::WriteFile(base::FilePath(root_ + "/damaged.vesk"), "not an archive"));
    ASSERT_TRUE(base::CreateDirectory(base::FilePath(root_ + "/plain")));

    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeArchiveModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("binding", exports);
    RunScript(
        "globalThis.Archive = binding.Archive;"
        "globalThis.show = (value) => JSON.stringify(value);");
    RunScript("globalThis.ROOT = " + Quoted(root_) + "; globalThis.A = ROOT + '/app.vesk';");
  }

  // Adds quotes without escaping, so the text must hold no quote, backslash or line break.
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

  // `text` with the test folder written as ROOT, so that expectations do not depend on it.
  std::string WithRoot(std::string text) const {
    // Searches from the start again after each replacement; this ends because ROOT, having no
    // slash, cannot contain the absolute folder path.
    for (size_t at = text.find(root_); at != std::string::npos; at = text.find(root_))
      text.replace(at, root_.size(), "ROOT");
    return text;
  }

  std::string Show(const std::string& expression) {
    return WithRoot(RunScriptToString("show(" + expression + ")"));
  }

  // The bytes of the archive file at [offset, offset + size).
  std::string ArchiveBytes(uint64_t offset, size_t size) const {
    std::string contents;
    EXPECT_TRUE(base::ReadFileToString(base::FilePath(archive_), &contents));
    // substr would throw for a start past the end and shorten a range that runs over it; the
    // marker text makes such an offset fail the comparison instead.
    return offset + size <= contents.size() ? contents.substr(offset, size) : "<outside>";
  }

  base::ScopedTempDir temp_dir_;
  std::string root_;
  std::string archive_;
};

TEST_F(ArchiveBindingsTest, ExportsTheClassAndTheSplitFunction) {
  EXPECT_EQ(RunScriptToString("Object.keys(binding).join()"), "Archive,splitPath");
  EXPECT_EQ(RunScriptToString("Archive.name"), "Archive");
  EXPECT_EQ(RunScriptToString("Object.getOwnPropertyNames(Archive.prototype).join()"),
            "getFileInfo,stat,readdir,realpath,copyFileOut,getDescriptorForPositionalRead,"
            "resolve,duplicateDescriptor,constructor");
  EXPECT_EQ(RunScriptToString("new Archive(A) instanceof Archive"), "true");
}

TEST_F(ArchiveBindingsTest, SplitPathAcceptsTheArchiveItself) {
  // Each argument is script source, not a value: the doubled backslash in the last case leaves the
  // escape \0 to the script, which makes a string with a NUL character inside, refused as a path
  // just as 42 is.
  struct Case {
    const char* argument;
    const char* expected;
  } cases[] = {
      {"A + '/lib/util.js'",
       R"({"inside":true,"archPath":"ROOT/app.vesk","filePath":"lib/util.js"})"},
      {"A", R"({"inside":true,"archPath":"ROOT/app.vesk","filePath":""})"},
      {"ROOT + '/plain/file.txt'", R"({"inside":false})"},
      // A candidate that does not exist counts as an archive; opening it fails later.
      {"ROOT + '/missing.vesk/a'",
       R"({"inside":true,"archPath":"ROOT/missing.vesk","filePath":"a"})"},
      {"42", "false"},
      {"undefined", "false"},
      {"'a\\0b.vesk/c'", "false"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.argument);
    EXPECT_EQ(Show(std::string("binding.splitPath(") + test.argument + ")"), test.expected);
  }
  EXPECT_EQ(Show("binding.splitPath()"), "false");
}

TEST_F(ArchiveBindingsTest, ConstructorThrowsForWhatItCannotOpen) {
  struct Case {
    const char* expression;
    std::string error;
  } cases[] = {
      {"new Archive(42)", "Error: " + std::string(kArchiveNotAPathMessage)},
      {"new Archive()", "Error: " + std::string(kArchiveNotAPathMessage)},
      {"new Archive(ROOT + '/missing.vesk')", "Error: " + std::string(kArchiveUnreadableMessage)},
      {"new Archive(ROOT + '/damaged.vesk')", "Error: " + std::string(kArchiveUnreadableMessage)},
      {"new Archive(ROOT + '/plain')", "Error: " + std::string(kArchiveUnreadableMessage)},
      {"Archive(A)", "TypeError: " + std::string(kArchiveNeedsNewMessage)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.expression);
    EXPECT_EQ(RunScriptExpectingException(test.expression), test.error);
  }
}

TEST_F(ArchiveBindingsTest, MethodsAnswerLookUpsOrFalse) {
  RunScript("globalThis.archive = new Archive(A);");
  // Links tell the methods apart. For current, stat reports the link itself (type 3), resolve the
  // folder it leads to (type 2) and realpath the target. In current/util.js the link is in the
  // middle, so realpath returns the path unchanged while resolve gives lib/util.js. main.js/x
  // resolves to 2 because main.js has no children, whereas the non-path 7 gives false, not a
  // number.
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"getFileInfo('native/addon.node')", R"({"size":26,"unpacked":true,"offset":0})"},
      {"getFileInfo('lib')", "false"},
      {"getFileInfo('missing.js')", "false"},
      {"getFileInfo('loop')", "false"},
      {"getFileInfo(7)", "false"},
      {"getFileInfo()", "false"},
      {"stat('lib')", R"({"size":0,"offset":0,"type":2})"},
      {"stat('')", R"({"size":0,"offset":0,"type":2})"},
      {"stat('current')", R"({"size":0,"offset":0,"type":3})"},
      {"stat('native/addon.node')", R"({"size":26,"offset":0,"type":1})"},
      {"stat('missing.js')", "false"},
      {"readdir('')", R"(["current","empty.txt","lib","loop","main.js","native"])"},
      {"readdir('current')", R"(["util.js"])"},
      {"readdir('main.js')", "false"},
      {"readdir('missing')", "false"},
      {"realpath('current')", R"("lib")"},
      {"realpath('current/util.js')", R"("current/util.js")"},
      {"realpath('missing')", "false"},
      {"copyFileOut('native/addon.node')", R"("ROOT/app.vesk.unpacked/native/addon.node")"},
      {"copyFileOut('lib')", "false"},
      {"copyFileOut(null)", "false"},
      {"resolve('current/util.js').location", R"("lib/util.js")"},
      {"resolve('current/util.js').offset === archive.getFileInfo('lib/util.js').offset", "true"},
      {"resolve('current')", R"({"size":0,"offset":0,"type":2,"location":"lib"})"},
      {"resolve('')", R"({"size":0,"offset":0,"type":2,"location":""})"},
      {"resolve('missing.js')", "1"},
      {"resolve('main.js/x')", "2"},
      {"resolve('loop')", "3"},
      {"resolve(7)", "false"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.call);
    EXPECT_EQ(Show(std::string("archive.") + test.call), test.expected);
  }
  EXPECT_EQ(RunScriptToString("archive.getDescriptorForPositionalRead() >= 0"), "true");
  // A duplicate is a descriptor of its own, on the same file.
  const int shared = std::stoi(RunScriptToString("archive.getDescriptorForPositionalRead()"));
  const int duplicate = std::stoi(RunScriptToString("archive.duplicateDescriptor()"));
  ASSERT_GE(duplicate, 0);
  EXPECT_NE(duplicate, shared);
  char first[4];
  // A positional read leaves the file position alone, which a descriptor made with dup shares with
  // its original.
  EXPECT_EQ(pread(duplicate, first, sizeof(first), 0), 4);
  // The archive starts with the size frame, whose first field is its payload length: 4 as a
  // little-endian uint32. The explicit length keeps the zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(std::string_view(first, 4), std::string_view("\x04\0\0\0", 4));
  EXPECT_EQ(close(duplicate), 0);
}

TEST_F(ArchiveBindingsTest, OffsetsAreAbsolutePositionsInTheArchiveFile) {
  RunScript("globalThis.archive = new Archive(A);");
  struct Case {
    const char* inner;
    std::string contents;
  } cases[] = {
      {"main.js", kMainScript},
      {"lib/util.js", kUtilScript},
      // Through the link, the target's record.
      {"current/util.js", kUtilScript},
      {"empty.txt", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.inner);
    const std::string info = "archive.getFileInfo('" + std::string(test.inner) + "')";
    EXPECT_EQ(RunScriptToString("Object.keys(" + info + ").join()"), "size,unpacked,offset");
    EXPECT_EQ(RunScriptToString(info + ".unpacked"), "false");
    const size_t size = std::stoul(RunScriptToString(info + ".size"));
    const uint64_t offset = std::stoull(RunScriptToString(info + ".offset"));
    // The header frames come first, so even a recorded offset of 0 becomes a positive position.
    EXPECT_GT(offset, 0u);
    EXPECT_EQ(ArchiveBytes(offset, size), test.contents);
    // stat reports only a final link as a link; current/util.js passes through one and ends at a
    // file, so both methods must give the same offset.
    EXPECT_EQ(RunScriptToString("archive.stat('" + std::string(test.inner) + "').offset"),
              std::to_string(offset));
  }
}

TEST_F(ArchiveBindingsTest, CopyFileOutMakesOneCopyPerPathKeepingTheExtension) {
  RunScript("globalThis.archive = new Archive(A);");
  const std::string copy = RunScriptToString("archive.copyFileOut('main.js')");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(base::FilePath(copy).Extension(), ".js");
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(copy), &contents));
  EXPECT_EQ(contents, kMainScript);
  EXPECT_EQ(RunScriptToString("archive.copyFileOut('main.js')"), copy);
  // Another archive object of the same archive shares the reader and its copies.
  EXPECT_EQ(RunScriptToString("new Archive(A).copyFileOut('main.js')"), copy);
}

TEST_F(ArchiveBindingsTest, MethodsRejectReceiversThatAreNotArchives) {
  // The second receiver has the right prototype and would pass instanceof, but the constructor
  // never ran on it; the methods must refuse it with a TypeError rather than answer false.
  for (const char* receiver : {"{}", "Object.create(Archive.prototype)", "binding"}) {
    SCOPED_TRACE(receiver);
    for (const char* method : {"getFileInfo", "stat", "readdir", "realpath", "copyFileOut",
                               "getDescriptorForPositionalRead"}) {
      SCOPED_TRACE(method);
      EXPECT_EQ(RunScriptExpectingException(std::string("Archive.prototype.") + method + ".call(" +
                                            receiver + ", 'main.js')"),
                "TypeError: Illegal invocation");
    }
  }
}

// new Sub(A) reaches the constructor through the implicit super call, and the object made there
// must still be accepted as a receiver.
TEST_F(ArchiveBindingsTest, ObjectsOfASubclassWork) {
  EXPECT_EQ(RunScriptToString("class Sub extends Archive {}; new Sub(A).stat('main.js').type"),
            "1");
}

TEST_F(ArchiveBindingsTest, CollectedObjectsLetGoOfTheirReader) {
  {
    // Handles made while the script runs would keep its objects alive; closing the scope drops
    // them, leaving only kept to hold two of the three.
    v8::HandleScope scope(isolate());
    RunScript("globalThis.kept = [new Archive(A), new Archive(A)]; new Archive(A);");
  }
  // The cache, this test and the three objects.
  EXPECT_EQ(ArchiveGetCached(base::FilePath(archive_)).use_count(), 5);
  {
    v8::HandleScope scope(isolate());
    // Ends in undefined so that the script's result is not the popped object.
    RunScript("kept.pop(); undefined");
  }
  CollectAllGarbage();
  // The popped object and the one never kept are gone: 5 - 2 = 3, for the cache, the pointer
  // returned by this call and kept[0].
  EXPECT_EQ(ArchiveGetCached(base::FilePath(archive_)).use_count(), 3);
  // The reader stays in the cache: the object that is left still reads it.
  EXPECT_EQ(RunScriptToString("kept[0].readdir('lib').join()"), "util.js");
}

}  // namespace
}  // namespace brindlex
