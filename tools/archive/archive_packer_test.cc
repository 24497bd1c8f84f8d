/*
 * Packs a small application folder and checks the archive in two ways: through the text listing
 * and through the runtime's own reader. Each fixture test starts from the tree that SetUp builds
 * under app_, and the helpers add files or links to it, pack it expecting success, or pack it
 * expecting a refusal and return the message. The helpers look at app_ when they are called, so a
 * test can point it at another folder and go on using them. Escaping in the listing is tested on
 * archive bytes put together by hand, and unpack patterns are tested as plain strings without any
 * files.
 */
#include "tools/archive/archive_packer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_reader.h"

namespace brindlex::archive_tool {
namespace {

// GoogleTest makes a new fixture object for each test, so a test may change app_ or its tree
// without affecting the next one.
class ArchivePackerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // The folder sits one level below the temporary root, which leaves room beside it for the
    // archives: PackFolder refuses an archive path inside the folder it packs.
    app_ = temp_dir_.GetPath().Append("app");
    Write("main.js", "main");
    Write("lib/util.js", "util");
    Write("native/addon.node", "binary");
    // The owner-executable bit can be set only once the file exists, and it is what makes the
    // listing add ", executable".
    ASSERT_TRUE(base::SetPosixFilePermissions(app_.Append("native/addon.node"), 0755));
    // No file path implies an empty folder, so it needs its own entry to survive packing.
    ASSERT_TRUE(base::CreateDirectory(app_.Append("empty")));
    Link("lib", "current");
    Link("lib/util.js", "alias.js");
    // A link to a link: chain.js leads to alias.js, which leads to lib/util.js.
    Link("alias.js", "chain.js");
    // This link resolves to the app folder itself and so forms a cycle; a walk that followed links
    // would never finish.
    Link(".", "lib/root");
  }

  // A failed ASSERT leaves only this helper, not the test that called it; the test runs on with
  // the failure recorded.
  void Write(std::string_view inner_path, std::string_view contents) {
    const base::FilePath path = app_.Append(inner_path);
    ASSERT_TRUE(base::CreateDirectory(path.DirName()));
    ASSERT_TRUE(base::WriteFile(path, contents));
  }

  // A link at `inner_path` whose text is `target` relative to the app folder, as a user would
  // make it there.
  void Link(std::string_view target, std::string_view inner_path) {
    const base::FilePath link = app_.Append(inner_path);
    base::FilePath relative_target(target);
    // A relative link is resolved from the folder that holds it, so each "/" in inner_path costs
    // one "..". For "lib/root" there is one, and the target "." becomes "../.".
    for (size_t depth = std::count(inner_path.begin(), inner_path.end(), '/'); depth > 0; --depth)
      relative_target = base::FilePath("..").Append(relative_target);
    ASSERT_TRUE(base::CreateSymbolicLink(relative_target, link)) << link;
  }

  // EXPECT is used because ASSERT cannot stand in a function that returns a value. The path is
  // returned even when packing failed.
  base::FilePath Pack(std::string_view name, const std::vector<std::string>& patterns = {}) {
    const base::FilePath archive = temp_dir_.GetPath().Append(name);
    std::string error;
    EXPECT_TRUE(PackFolder(app_, archive, patterns, &error)) << error;
    return archive;
  }

  // Checks both halves of a refusal, the false result and a non-empty message, then returns the
  // message for closer checks.
  std::string PackError(const base::FilePath& archive) {
    std::string error;
    EXPECT_FALSE(PackFolder(app_, archive, {}, &error));
    EXPECT_FALSE(error.empty());
    return error;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath app_;
};

TEST_F(ArchivePackerTest, PacksFilesFoldersAndLinks) {
  // The pattern has no "/", so it is tried against each file's own name and picks out
  // native/addon.node.
  const base::FilePath archive = Pack("app.vesk", {"*.node"});
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ListArchive(archive, &lines, &error)) << error;
  // Names are in byte order and a folder's contents follow it directly, so "lib/util.js" comes
  // before "main.js".
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "alias.js -> lib/util.js",
                       // Chains collapse to their final target.
                       "chain.js -> lib/util.js",
                       "current -> lib",
                       "empty/",
                       "lib/",
                       "lib/root -> .",
                       "lib/util.js  4 bytes",
                       "main.js  4 bytes",
                       "native/",
                       "native/addon.node  6 bytes, unpacked, executable",
                   }));

  // What the runtime's reader makes of it.
  ArchiveReader reader(archive);
  ASSERT_TRUE(reader.ArchiveParseHeader());
  ArchiveFileEntry entry;
  ASSERT_TRUE(reader.ArchiveEntryInfo(base::FilePath("current/util.js"), &entry));
  std::string contents;
  ASSERT_TRUE(reader.ArchiveReadPackedEntry(entry, &contents));
  EXPECT_EQ(contents, "util");
  // Here the link leads back to the root, so the lookup must end at main.js. Only the lookup is
  // checked, not the contents.
  ASSERT_TRUE(reader.ArchiveEntryInfo(base::FilePath("lib/root/main.js"), &entry));
  base::FilePath unpacked;
  // For an unpacked file the expected result is the path in the sibling folder itself, not a copy
  // somewhere else.
  ASSERT_TRUE(reader.ArchiveCopyFileOut(base::FilePath("native/addon.node"), &unpacked));
  EXPECT_EQ(unpacked, archive.AddExtension(kArchiveUnpackedExtension).Append("native/addon.node"));
  ASSERT_TRUE(base::ReadFileToString(unpacked, &contents));
  EXPECT_EQ(contents, "binary");
}

TEST_F(ArchivePackerTest, OutputIsDeterministic) {
  std::string first;
  std::string second;
  // The two archives have different names, so equal bytes also show that the archive's own name is
  // not recorded in it.
  ASSERT_TRUE(base::ReadFileToString(Pack("first.vesk"), &first));
  // Touching a file's time or making it anew changes nothing.
  ASSERT_TRUE(base::DeleteFile(app_.Append("main.js")));
  Write("main.js", "main");
  ASSERT_TRUE(base::ReadFileToString(Pack("second.vesk"), &second));
  EXPECT_EQ(first, second);
}

TEST_F(ArchivePackerTest, RefusesLinksThatLeaveTheFolder) {
  const base::FilePath archive = temp_dir_.GetPath().Append("app.vesk");
  // The file really exists, so "../secret" has to be refused for leaving the folder and not for
  // dangling.
  ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("secret"), "outside"));
  struct LinkCase {
    const char* target;
    const char* name;
  };
  // Targets are link texts resolved from app_. "../app/missing" points back inside the folder but
  // names nothing, while "../app" steps out and returns to the root, which is allowed.
  const LinkCase cases[] = {
      {"../secret", "escape"},
      {"/etc", "absolute"},
      {"../app/missing", "dangling"},
      {"../app", "folder-itself"},  // fine: the root
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const base::FilePath link = app_.Append(c.name);
    ASSERT_TRUE(base::CreateSymbolicLink(base::FilePath(c.target), link));
    std::string error;
    const bool packed = PackFolder(app_, archive, {}, &error);
    EXPECT_EQ(packed, std::string_view(c.name) == "folder-itself") << error;
    if (!packed) {
      // The message must hold the path of the link itself, and no archive may be left behind.
      EXPECT_NE(error.find(link.value()), std::string::npos) << error;
      EXPECT_FALSE(base::PathExists(archive));
    }
    ASSERT_TRUE(base::DeleteFile(link));
    // This runs after refusals too, when there is no archive, so the test relies on DeleteFile
    // succeeding for a missing path.
    ASSERT_TRUE(base::DeleteFile(archive));
  }
}

TEST_F(ArchivePackerTest, RefusesWhatTheArchiveCannotHold) {
  EXPECT_NE(PackError(temp_dir_.GetPath().Append("app.zip")).find(".vesk"), std::string::npos);
  PackError(app_.Append("inside.vesk"));
  // The parent folder does not exist, so the archive cannot be created there.
  PackError(temp_dir_.GetPath().Append("no-such-folder/app.vesk"));
  // Packing the sibling folder would delete the sources before they are read.
  app_ = temp_dir_.GetPath().Append("out.vesk.unpacked");
  Write("x", "x");
  PackError(temp_dir_.GetPath().Append("out.vesk"));
  EXPECT_TRUE(base::PathExists(app_.Append("x")));

  app_ = temp_dir_.GetPath().Append("odd");
  // On POSIX systems a backslash is an ordinary character in a file name, so the file can be made,
  // but the packer must refuse it.
  Write("back\\slash", "x");
  const std::string error = PackError(temp_dir_.GetPath().Append("odd.vesk"));
  EXPECT_NE(error.find("back\\slash"), std::string::npos) << error;
}

// An archive file with `index` as its index and no contents.
std::string ArchiveBytes(std::string_view index) {
  // Lowest byte first: 260, which is 0x0104, becomes the bytes 04 01 00 00.
  auto little_endian = [](uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
  };
  std::string text(index);
  // Pads to a multiple of four. Five bytes get three zeros; the outer remainder keeps eight bytes
  // from getting four more.
  text.append((4 - text.size() % 4) % 4, '\0');
  // The inner length leaves out the padding, but the lengths around it count it. An index of 5
  // bytes gives a text of 8, a payload of 12 and a frame of 16.
  const std::string payload = little_endian(static_cast<uint32_t>(index.size())) + text;
  const std::string frame = little_endian(static_cast<uint32_t>(payload.size())) + payload;
  return little_endian(4) + little_endian(static_cast<uint32_t>(frame.size())) + frame;
}

// A crafted archive's names can hold anything JSON can: the listing must neither forge lines nor
// pass escape sequences to the terminal.
TEST_F(ArchivePackerTest, ListingEscapesWhatIsNotPrintable) {
  const base::FilePath archive = temp_dir_.GetPath().Append("crafted.vesk");
  ASSERT_TRUE(base::WriteFile(archive,
                              ArchiveBytes(R"({"files": {)"
                                           R"("a\nmain.js  4 bytes": {"size": 0, "offset": "0"},)"
                                           R"("\u001b]0;owned\u0007x": {"size": 0, "offset": "0"},)"
                                           R"("c1\u009b31m": {"size": 0, "offset": "0"},)"
                                           R"("tab\tcr\r": {"size": 0, "offset": "0"},)"
                                           R"("caf\u00e9 \u2603": {"size": 0, "offset": "0"},)"
                                           R"("to": {"link": "a\nmain.js  4 bytes"}}})")));
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ListArchive(archive, &lines, &error)) << error;
  // U+009B is two bytes in UTF-8, so it shows as two escapes, while the printable accented letter
  // and the snowman stay as they are. The forged "main.js" text stays inside one line that ends
  // with its real size.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "\\x1b]0;owned\\x07x  0 bytes",
                       "a\\nmain.js  4 bytes  0 bytes",
                       "c1\\xc2\\x9b31m  0 bytes",
                       "caf\u00e9 \u2603  0 bytes",
                       "tab\\tcr\\r  0 bytes",
                       "to -> a\\nmain.js  4 bytes",
                   }));
}

TEST(ArchiveUnpackPatternTest, MatchesPathFolderOrName) {
  struct PatternCase {
    const char* pattern;
    const char* path;
    bool matches;
  };
  // "build/addon.node" contains "/", so it is not tried against the file's own name, and it is
  // neither the whole path nor a folder above the file. "nat" fails because a folder's name must
  // match in full.
  const PatternCase cases[] = {
      {"*.node", "addon.node", true},
      {"*.node", "native/build/addon.node", true},
      {"*.node", "addon.node.js", false},
      {"addon.node", "native/addon.node", true},
      {"native", "native/build/addon.node", true},
      {"native/*", "native/build/addon.node", true},
      {"native/build", "native/build/addon.node", true},
      {"build/addon.node", "native/build/addon.node", false},
      {"nat", "native/addon.node", false},
      {"lib/[ab].js", "lib/a.js", true},
      {"lib/?.js", "lib/ab.js", false},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
    EXPECT_EQ(MatchesUnpackPattern(c.pattern, c.path), c.matches);
  }
}

}  // namespace
}  // namespace brindlex::archive_tool
