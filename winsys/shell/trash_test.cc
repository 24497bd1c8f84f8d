/*
 * Runs MoveToTrash against real files in a temporary folder, with the data home redirected there
 * so that the user's own trash is not touched. The tests check both halves of a move, the item
 * under files/ and its record under info/, then clashing names, symbolic links and the error texts
 * of failed moves. The record encoding and the recent folder's path are checked separately,
 * without moving anything.
 */
#include "winsys/shell/trash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/xdg_util.h"
#include "winsys/shell/known_folders.h"

namespace winsys {
namespace {

// Gives each test a fresh data home and a separate folder of items to trash. Both lie in one
// temporary folder, because MoveToTrash renames and cannot cross file systems.
class TrashTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    data_home_ = temp_dir_.GetPath().Append("data");
    items_ = temp_dir_.GetPath().Append("items");
    // Only the items folder is made here. The data home is left missing, so a successful move also
    // shows that the trash folders are created on demand.
    ASSERT_TRUE(base::CreateDirectory(items_));
    data_home_override_.emplace(base::kXdgDataHomeVariable, data_home_.value());
    ASSERT_TRUE(data_home_override_->IsOverridden());
  }

  base::FilePath Trash() const { return data_home_.Append("Trash"); }
  base::FilePath TrashedFile(std::string_view name) const {
    return Trash().Append("files").Append(name);
  }
  std::string Record(std::string_view name) const {
    std::string text;
    // EXPECT rather than ASSERT, since this helper returns a value; an unreadable record is
    // reported as a failure and the test goes on.
    EXPECT_TRUE(base::ReadFileToString(
        Trash().Append("info").Append(std::string(name) + ".trashinfo"), &text));
    return text;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath data_home_;
  base::FilePath items_;
  // Optional because the path is known only in SetUp. Declared after temp_dir_, it is destroyed
  // first, so the variable stops pointing at the folder before that is deleted.
  std::optional<base::ScopedEnvironmentVariableOverride> data_home_override_;
};

TEST_F(TrashTest, FilesAndFoldersMoveWithTheirRecords) {
  const base::FilePath file = items_.Append("notes.txt");
  const base::FilePath folder = items_.Append("project");
  ASSERT_TRUE(base::WriteFile(file, "text"));
  ASSERT_TRUE(base::CreateDirectory(folder.Append("inner")));
  ASSERT_TRUE(base::WriteFile(folder.Append("inner").Append("a"), "a"));

  // A marker text that shows a successful move leaves the error string alone.
  std::string error = "untouched";
  ASSERT_TRUE(MoveToTrash(file, &error)) << error;
  ASSERT_TRUE(MoveToTrash(folder, &error)) << error;
  EXPECT_EQ(error, "untouched");

  EXPECT_FALSE(base::PathExists(file));
  EXPECT_FALSE(base::PathExists(folder));
  std::string contents;
  EXPECT_TRUE(base::ReadFileToString(TrashedFile("notes.txt"), &contents));
  EXPECT_EQ(contents, "text");
  EXPECT_TRUE(base::PathExists(TrashedFile("project").Append("inner").Append("a")));

  for (const base::FilePath& original : {file, folder}) {
    const std::string record = Record(original.BaseName().value());
    // rfind from position 0 can match only at the start, so this is a prefix test. It compares the
    // raw path, which holds as long as the temporary path has no links to resolve and no bytes to
    // encode.
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + original.value() + "\nDeletionDate=", 0), 0u)
        << record;
    // "YYYY-MM-DDThh:mm:ss\n" after the key.
    const size_t date = record.find("DeletionDate=") + 13;
    // 13 is the length of "DeletionDate="; the 19 characters of the date and the newline make 20.
    ASSERT_EQ(record.size() - date, 20u) << record;
    EXPECT_EQ(record[date + 10], 'T');
  }
}

TEST_F(TrashTest, SameNamesGetNumberedAndLinksAreTrashedThemselves) {
  // Each move frees the path for the next round, and the digit written tells later which round's
  // file got which name.
  for (int i = 0; i < 3; ++i) {
    const base::FilePath file = items_.Append("report.txt");
    ASSERT_TRUE(base::WriteFile(file, std::to_string(i)));
    std::string error;
    ASSERT_TRUE(MoveToTrash(file, &error)) << error;
  }
  for (const auto& [name, contents] : {std::pair{"report.txt", "0"}, std::pair{"report.2.txt", "1"},
                                       std::pair{"report.3.txt", "2"}}) {
    std::string read;
    EXPECT_TRUE(base::ReadFileToString(TrashedFile(name), &read)) << name;
    EXPECT_EQ(read, contents) << name;
    // The renamed items still record the original name; the newline in the pattern ensures the
    // path ends there.
    EXPECT_NE(Record(name).find("Path=" + items_.Append("report.txt").value() + "\n"),
              std::string::npos);
  }

  const base::FilePath target = items_.Append("target");
  const base::FilePath link = items_.Append("link");
  ASSERT_TRUE(base::WriteFile(target, "kept"));
  ASSERT_TRUE(base::CreateSymbolicLink(target, link));
  std::string error;
  ASSERT_TRUE(MoveToTrash(link, &error)) << error;
  // Had the link been followed, the target would be gone from here.
  EXPECT_TRUE(base::PathExists(target));
  base::FilePath pointed_at;
  EXPECT_TRUE(base::ReadSymbolicLink(TrashedFile("link"), &pointed_at));
  EXPECT_EQ(pointed_at, target);
}

TEST_F(TrashTest, FailuresSayWhyAndChangeNothing) {
  std::string error;
  EXPECT_FALSE(MoveToTrash(items_.Append("missing"), &error));
  EXPECT_EQ(error, kTrashPathMissingError);
  EXPECT_FALSE(MoveToTrash(base::FilePath(), &error));
  EXPECT_EQ(error, kTrashPathMissingError);

  // A data home that cannot hold the trash (it is a file).
  const base::FilePath file = items_.Append("stays.txt");
  ASSERT_TRUE(base::WriteFile(file, "x"));
  // This works because the two failed moves above return before any folder is made, so the data
  // home's path is still free for a file.
  ASSERT_TRUE(base::WriteFile(data_home_, "not a folder"));
  EXPECT_FALSE(MoveToTrash(file, &error));
  EXPECT_EQ(error, kTrashNoFolderError);
  EXPECT_TRUE(base::PathExists(file));
}

TEST_F(TrashTest, RecordsEncodeThePathAsAUriPath) {
  // The space becomes %20, the percent sign %25 and the two UTF-8 bytes of ü %C3%BC, while slashes
  // and dots stay as they are.
  EXPECT_EQ(TrashInfoText("/home/me/a b%/ü.txt", "2024-01-02T03:04:05"),
            "[Trash Info]\nPath=/home/me/a%20b%25/%C3%BC.txt\nDeletionDate=2024-01-02T03:04:05\n");
}

TEST(KnownFoldersTest, RecentFolderIsUnderTheUserDataFolder) {
  base::ScopedTempDir user_data;
  ASSERT_TRUE(user_data.CreateUniqueTempDir());
  {
    // The inner block ends the override, so the last check sees the key without it.
    base::ScopedPathOverride override(kUserDataPathKey, user_data.GetPath());
    EXPECT_EQ(RecentFolderPath(), user_data.GetPath().Append("Recent"));
  }
  // Nothing answers the key without the runtime's provider.
  EXPECT_TRUE(RecentFolderPath().empty());
}

}  // namespace
}  // namespace winsys
