/*
 * Checks the accept-type conversion, the dialog filters and the folder listing separately. The
 * first two work on values in memory, while the listing runs on a real directory tree under a
 * temporary folder that goes away with the test.
 */
#include "src/browser/file_chooser_types.h"

#include <gtest/gtest.h>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"

namespace brindlex {
namespace {

// Each case compares the whole FileTypeInfo, so the extension order, the presence of a description
// and the all-files flag all count. An expected u"" means that a description was chosen but reads
// as empty here; an empty list means that none was chosen.
TEST(FileChooserAcceptTypesTest, Filters) {
  struct Case {
    std::vector<std::u16string> accept_types;
    ui::FileTypeInfo expected;
  };
  // Without a resource bundle every description reads as empty; one is there all the same.
  const Case kCases[] = {
      {{}, {}},
      {{u".txt", u".md"}, {{{"txt", "md"}}, {u""}, true}},
      {{u".csv"}, {{{"csv"}}, {}, true}},
      {{u"image/png"}, {{{"png"}}, {}, true}},
      {{u"image/jpeg"}, {{{"jpg", "jpeg", "jpe", "jfif"}}, {u""}, true}},
      {{u"video/*"}, {{{"mp4", "m4v", "ogv", "webm"}}, {u""}, true}},
      {{u"image/*", u".raw"},
       {{{"bmp", "gif", "jpg", "jpeg", "jpe", "jfif", "png", "svg", "svgz", "webp", "raw"}},
        {u""},
        true}},
      // Nothing gives an extension: no types at all.
      {{u"\u00e9/x", u"application/x-unknown"}, {}},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.accept_types.size());
    EXPECT_EQ(FileChooserAcceptTypes(test_case.accept_types), test_case.expected);
  }
}

TEST(FileChooserAcceptTypesTest, DialogFilters) {
  ui::FileTypeInfo types{{{"txt", "md"}}, {u"Notes"}, true};
  EXPECT_EQ(FileChooserDialogFilters(types),
            (std::vector<FileDialogFilter>{{"Notes", {"txt", "md"}}, {"All Files", {"*"}}}));
  // An empty description must give the same kind of name as a missing one, built from the
  // extensions.
  types.extension_description_overrides = {u""};
  types.include_all_files = false;
  EXPECT_EQ(FileChooserDialogFilters(types),
            (std::vector<FileDialogFilter>{{"*.txt, *.md", {"txt", "md"}}}));
  EXPECT_TRUE(FileChooserDialogFilters(ui::FileTypeInfo()).empty());
}

// The tree has files at three depths, so the recursion and the final sort both show in the
// expected list.
TEST(FileChooserListFolderTest, EveryFileBelowTheFolder) {
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  const base::FilePath folder = root.GetPath().Append("upload");
  const base::FilePath outside = root.GetPath().Append("outside");
  for (const base::FilePath& dir :
       {folder, folder.Append("b"), folder.Append("b").Append("deeper"), outside}) {
    ASSERT_TRUE(base::CreateDirectory(dir));
  }
  for (const base::FilePath& file :
       {folder.Append("a.txt"), folder.Append("b").Append("c.png"),
        folder.Append("b").Append("deeper").Append("d"), outside.Append("secret")}) {
    ASSERT_TRUE(base::WriteFile(file, "x"));
  }
  // The link leads to a sibling of the chosen folder; neither the link nor the "secret" file
  // behind it may appear.
  ASSERT_TRUE(base::CreateSymbolicLink(outside, folder.Append("link-to-outside")));

  std::vector<base::FilePath> files;
  ASSERT_TRUE(FileChooserListFolder(folder, &files));
  EXPECT_EQ(files,
            (std::vector<base::FilePath>{folder.Append("a.txt"), folder.Append("b").Append("c.png"),
                                         folder.Append("b").Append("deeper").Append("d")}));

  // The vector starts with an entry so that a failed listing which cleared or extended it would be
  // noticed.
  std::vector<base::FilePath> untouched = {base::FilePath("/kept")};
  EXPECT_FALSE(FileChooserListFolder(root.GetPath().Append("missing"), &untouched));
  EXPECT_EQ(untouched, std::vector<base::FilePath>{base::FilePath("/kept")});
}

}  // namespace
}  // namespace brindlex
