/*
 * Checks LocateApplication against real files: SetUp builds a temporary tree of folders, archives,
 * scripts and special files for each test. Search() turns an argument into a search rooted in that
 * tree, and Path() turns the relative names of the tables into the absolute paths that the locator
 * has to return. Two tests are tables, one of arguments that must be found and one of arguments
 * that must be refused with a given reason. The third changes the resources folder step by step,
 * so its steps depend on their order.
 */
#include "src/browser/application_locator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "src/archive/archive_writer.h"

namespace brindlex {
namespace {

// A fixture tree:
//   folder/             package.json {"main": "lib/start.js"}
//   bare/               nothing
//   packed/app.vesk     package.json without "main"
//   both/               package.json and app.vesk
//   app.vesk            package.json {"main": "main.js"}
//   empty.vesk          an archive without package.json
//   broken.vesk         not an archive
//   bad-json/           package.json that is not JSON
//   bad-main/           package.json whose main is a number
//   tool.js, notes.txt
//   resources/app/      package.json (a folder candidate)
//   zero/, fifo-package/, fifo.vesk, fifo-app/, large/
//                       a package.json or archive that is a device, a FIFO or too large
class ApplicationLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    WriteFile("folder/package.json", R"({"name": "a", "main": "lib/start.js"})");
    ASSERT_TRUE(base::CreateDirectory(Path("bare")));
    WriteArchive("packed/app.vesk", R"({"name": "p"})");
    WriteFile("both/package.json", "{}");
    WriteArchive("both/app.vesk", "{}");
    WriteArchive("app.vesk", R"({"main": "main.js"})");
    WriteArchive("empty.vesk", "");
    WriteFile("broken.vesk", "not an archive");
    WriteFile("bad-json/package.json", "{\"main\": ");
    WriteFile("bad-main/package.json", R"({"main": 7})");
    WriteFile("tool.js", "");
    WriteFile("notes.txt", "");
    WriteFile("resources/app/package.json", "{}");
    // What an outside party can put where a package.json or an archive is looked for: none of it
    // may be read without end or wait for a writer.
    ASSERT_TRUE(base::CreateDirectory(Path("zero")));
    // /dev/zero never reports an end of file, so a reader that went on until it found one would
    // not return.
    ASSERT_TRUE(base::CreateSymbolicLink(base::FilePath("/dev/zero"), Path("zero/package.json")));
    ASSERT_TRUE(base::CreateDirectory(Path("fifo-package")));
    // Opening a FIFO for reading normally waits for a writer, and none comes here: a locator that
    // waited would hang the test instead of failing it. Mode 0600 lets the owner read, so a
    // refusal does not come from the permissions.
    ASSERT_EQ(mkfifo(Path("fifo-package/package.json").value().c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(Path("fifo.vesk").value().c_str(), 0600), 0);
    ASSERT_TRUE(base::CreateDirectory(Path("fifo-app")));
    ASSERT_EQ(mkfifo(Path("fifo-app/app.vesk").value().c_str(), 0600), 0);
    // The object takes 16 bytes and the padding 1,048,576, which is 16 bytes over
    // kMaxPackageFileSize. Spaces after an object are valid JSON, so the size alone can be the
    // reason for the refusal.
    WriteFile("large/package.json", "{\"main\": \"x.js\"}" + std::string(kMaxPackageFileSize, ' '));
  }

  base::FilePath Path(std::string_view relative) const {
    return temp_dir_.GetPath().Append(relative);
  }

  void WriteFile(std::string_view relative, std::string_view contents) {
    // Parents are made here so that a fixture can name a nested file directly. Several fixtures
    // share a folder (both/ is asked for twice), so a folder that exists already has to count as
    // success.
    ASSERT_TRUE(base::CreateDirectory(Path(relative).DirName()));
    ASSERT_TRUE(base::WriteFile(Path(relative), contents));
  }

  // An archive holding `package` as package.json, or nothing when `package` is empty.
  void WriteArchive(std::string_view relative, std::string_view package) {
    ArchiveWriter writer;
    // The readme.txt entry makes empty.vesk a proper archive that merely lacks a package.json;
    // broken.vesk covers the file that cannot be read as an archive at all.
    if (package.empty())
      ASSERT_TRUE(writer.AddFile("readme.txt", "x"));
    else
      ASSERT_TRUE(writer.AddFile("package.json", std::string(package)));
    ASSERT_TRUE(base::CreateDirectory(Path(relative).DirName()));
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(Path(relative), &error)) << error;
  }

  // An empty `argument` stands for a command line without one, which sends the search to
  // resources/ in the fixture tree.
  ApplicationSearch Search(std::string_view argument, bool archive_only = false) const {
    ApplicationSearch search;
    search.argument = base::FilePath(argument);
    search.current_directory = temp_dir_.GetPath();
    search.resources_directory = Path("resources");
    search.archive_only = archive_only;
    return search;
  }

  // googletest creates a new fixture object for every test, so a test may add or delete files in
  // its tree without affecting the others.
  base::ScopedTempDir temp_dir_;
};

TEST_F(ApplicationLocatorTest, AnArgumentNamesTheApplication) {
  // "both" appears twice to show what fuse 5 changes: off, its package.json wins and the folder is
  // the application; on, the app.vesk beside it is taken. An expected main script inside an
  // archive is written as if the archive were a folder, as in packed/app.vesk/index.js.
  struct Case {
    std::string_view argument;
    bool archive_only;
    ApplicationKind kind;
    std::string_view path;
    std::string_view main_script;
  } cases[] = {
      {"folder", false, ApplicationKind::kFolder, "folder", "folder/lib/start.js"},
      {"folder/", false, ApplicationKind::kFolder, "folder", "folder/lib/start.js"},
      {"packed", false, ApplicationKind::kArchive, "packed/app.vesk", "packed/app.vesk/index.js"},
      {"both", false, ApplicationKind::kFolder, "both", "both/index.js"},
      {"both", true, ApplicationKind::kArchive, "both/app.vesk", "both/app.vesk/index.js"},
      {"app.vesk", false, ApplicationKind::kArchive, "app.vesk", "app.vesk/main.js"},
      {"app.vesk", true, ApplicationKind::kArchive, "app.vesk", "app.vesk/main.js"},
      {"tool.js", false, ApplicationKind::kScript, "tool.js", "tool.js"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + (c.archive_only ? " (archive only)" : ""));
    ApplicationLocation location;
    std::string error;
    ASSERT_TRUE(LocateApplication(Search(c.argument, c.archive_only), &location, &error)) << error;
    EXPECT_EQ(location.kind, c.kind);
    EXPECT_EQ(location.path, Path(c.path));
    EXPECT_EQ(location.main_script, Path(c.main_script));
  }
  // An absolute argument is taken as it is.
  ApplicationLocation location;
  std::string error;
  // Joined to the current directory, this path would repeat the temporary folder inside itself and
  // not exist.
  EXPECT_TRUE(LocateApplication(Search(Path("folder").value()), &location, &error));
  EXPECT_EQ(location.path, Path("folder"));
}

TEST_F(ApplicationLocatorTest, WhatIsNoApplicationIsRefusedWithTheReason) {
  // Each reason is a fragment of the expected message, enough to tell which check refused the
  // argument.
  struct Case {
    std::string_view argument;
    bool archive_only;
    std::string_view reason;
  } cases[] = {
      {"missing", false, "does not exist"},
      {"bare", false, "holds neither a package.json nor an app.vesk"},
      {"empty.vesk", false, "holds no readable package.json"},
      {"broken.vesk", false, "is not an application archive that can be read"},
      {"bad-json", false, "is not a JSON object"},
      {"bad-main", false, "\"main\" must be a non-empty string"},
      {"zero", false, "holds no readable package.json"},
      {"fifo-package", false, "holds no readable package.json"},
      {"fifo.vesk", false, "is not an application archive that can be read"},
      {"fifo-app", false, "is not an application archive that can be read"},
      {"large", false, "package.json\" is too large"},
      {"notes.txt", false, "is neither an application folder, an archive nor a script"},
      {"folder", true, "runs applications only from their archive"},
      {"tool.js", true, "runs applications only from their archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ApplicationLocation location;
    // A marker value: still finding it after the call shows that a failed search did not write to
    // the path.
    location.path = base::FilePath("/untouched");
    std::string error;
    EXPECT_FALSE(LocateApplication(Search(c.argument, c.archive_only), &location, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(location.path, base::FilePath("/untouched"));
  }
}

TEST_F(ApplicationLocatorTest, WithoutAnArgumentTheResourcesAreSearchedInOrder) {
  ApplicationLocation location;
  std::string error;
  ASSERT_TRUE(LocateApplication(Search(""), &location, &error)) << error;
  EXPECT_EQ(location.path, Path("resources/app")) << "the folder, when there is no archive";

  // From here on both app.vesk and app/ are present, so the result shows which of them is
  // preferred.
  WriteArchive("resources/app.vesk", "{}");
  ASSERT_TRUE(LocateApplication(Search(""), &location, &error)) << error;
  EXPECT_EQ(location.path, Path("resources/app.vesk")) << "the archive comes first";

  // Only the folder is left now, and archive_only must turn it down.
  ASSERT_TRUE(base::DeleteFile(Path("resources/app.vesk")));
  EXPECT_FALSE(LocateApplication(Search("", /*archive_only=*/true), &location, &error))
      << "the folder does not count when only archives may be used";
  EXPECT_NE(error.find("nothing was named to run"), std::string::npos) << error;

  WriteArchive("resources/default_app.vesk", "{}");
  // The app folder would be found before default_app.vesk, so it has to go first.
  ASSERT_TRUE(base::DeletePathRecursively(Path("resources/app")));
  ASSERT_TRUE(LocateApplication(Search(""), &location, &error)) << error;
  EXPECT_EQ(location.path, Path("resources/default_app.vesk")) << "the last candidate";
}

}  // namespace
}  // namespace brindlex
