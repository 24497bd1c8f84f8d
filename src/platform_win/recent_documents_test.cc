/*
 * Adds documents and clears the list inside a temporary home, then looks at the shortcuts in the
 * recent folder, which are symbolic links here.
 */
#include "src/platform_win/recent_documents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "winsys/shell/known_folders.h"
#include "winsys/shell/recent_documents.h"

namespace brindlex {
namespace {

// readlink writes no terminating NUL, so the string is built from the returned length. A missing
// link gives an empty string, which equals no document's path.
std::string LinkTarget(const base::FilePath& link) {
  char target[4096];
  const ssize_t size = readlink(link.value().c_str(), target, sizeof(target));
  return size < 0 ? std::string() : std::string(target, static_cast<size_t>(size));
}

TEST(RecentDocumentsTest, DocumentsGetShortcutsInTheRecentFolderUntilTheListIsCleared) {
  base::ScopedTempDir home;
  ASSERT_TRUE(home.CreateUniqueTempDir());
  // Set before the recent folder is looked up, so that the shortcuts land below the temporary
  // home. Being declared after home, the override also ends before the directory is deleted.
  base::ScopedPathOverride user_data(winsys::kUserDataPathKey, home.GetPath().Append("user"));
  const base::FilePath recent = winsys::RecentFolderPath();
  const base::FilePath a = home.GetPath().Append("a.txt");
  const base::FilePath b = home.GetPath().Append("b");
  ASSERT_TRUE(base::WriteFile(a, "a"));
  ASSERT_TRUE(base::CreateDirectory(b));

  AddToRecentDocuments(a);
  AddToRecentDocuments(b);
  AddToRecentDocuments(a);
  // Missing and relative paths add nothing.
  AddToRecentDocuments(home.GetPath().Append("missing.txt"));
  AddToRecentDocuments(base::FilePath("relative.txt"));
  EXPECT_EQ(LinkTarget(recent.Append("a.txt.lnk")), a.value());
  EXPECT_EQ(LinkTarget(recent.Append("b.lnk")), b.value());
  EXPECT_FALSE(base::PathExists(recent.Append("missing.txt.lnk")));
  EXPECT_FALSE(base::PathExists(recent.Append("relative.txt.lnk")));

  // Clearing removes the shortcuts and keeps what else the user keeps there.
  ASSERT_TRUE(base::WriteFile(recent.Append("mine.lnk"), "a file of the user's"));
  ClearRecentDocumentList();
  EXPECT_FALSE(base::PathExists(recent.Append("a.txt.lnk")));
  EXPECT_FALSE(base::PathExists(recent.Append("b.lnk")));
  EXPECT_TRUE(base::PathExists(recent.Append("mine.lnk")));
  // Only the shortcut goes; the document it pointed to stays.
  EXPECT_TRUE(base::PathExists(a));
}

}  // namespace
}  // namespace brindlex
