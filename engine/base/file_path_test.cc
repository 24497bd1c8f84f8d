/*
 * Table-driven tests that fix how FilePath splits, joins and compares paths purely as text. Most
 * rows build a path from a literal, call one or two methods and compare value() with the exact
 * bytes expected, so a changed rule shows up as a changed string. Tests share no state, and the
 * paths need not exist on disk.
 */
#include "engine/base/file_path.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

TEST(FilePathTest, DirNameAndBaseName) {
  // Trailing and doubled separators don't count: "a//b//" splits like "a/b" into "a" and "b". A
  // path without a folder part answers ".", and the root is its own folder and its own name. ".."
  // is split off as an ordinary name, never resolved, and a backslash is just a character of the
  // name.
  const struct {
    const char* path;
    const char* dir_name;
    const char* base_name;
  } kCases[] = {
      {"", ".", ""},         {"a", ".", "a"},         {"a/", ".", "a"},
      {"a/b", "a", "b"},     {"a/b/", "a", "b"},      {"a//b//", "a", "b"},
      {"/", "/", "/"},       {"//", "/", "/"},        {"/a", "/", "a"},
      {"//a", "/", "a"},     {"/a/b/c", "/a/b", "c"}, {"/a/./..", "/a/.", ".."},
      {"a\\b", ".", "a\\b"},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.path);
    const FilePath path(test_case.path);
    EXPECT_EQ(path.DirName().value(), test_case.dir_name);
    EXPECT_EQ(path.BaseName().value(), test_case.base_name);
  }
}

TEST(FilePathTest, Append) {
  // A base of "" or "." vanishes once something is appended, so "." plus "a" is "a". Trailing
  // separators of the base go even when the component is empty: "/a/" plus "" gives "/a".
  const struct {
    const char* path;
    const char* component;
    const char* result;
  } kCases[] = {
      {"", "a", "a"},        {".", "a", "a"},         {".", "", "."},
      {"/", "a", "/a"},      {"/a", "b/c", "/a/b/c"}, {"/a/", "b", "/a/b"},
      {"/a//", "b", "/a/b"}, {"/a/", "", "/a"},       {"a", "..", "a/.."},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.path) + " + " + test_case.component);
    EXPECT_EQ(FilePath(test_case.path).Append(test_case.component).value(), test_case.result);
    // Both overloads, text and FilePath, must agree on every row.
    EXPECT_EQ(FilePath(test_case.path).Append(FilePath(test_case.component)).value(),
              test_case.result);
  }
}

TEST(FilePathTest, NulEndsThePath) {
  // The kernel would stop at the NUL; the path must not claim more than the kernel sees.
  EXPECT_EQ(FilePath(std::string_view("/safe\0/../../etc", 16)).value(), "/safe");
  // The explicit length 7 takes in the NUL and what follows it. A plain literal would end at the
  // NUL and the test would prove nothing.
  EXPECT_EQ(FilePath("/a").Append(std::string_view("b\0/../x", 7)).value(), "/a/b");
}

TEST(FilePathTest, AppendingAnAbsolutePathEndsTheProcess) {
  // EXPECT_DEATH runs the statement in a child process, so the test itself survives; the child's
  // error output must contain "absolute".
  EXPECT_DEATH((void)FilePath("/home/user").Append("/etc/passwd"), "absolute");
}

TEST(FilePathTest, Extensions) {
  // In each row but the last, the shortened path followed by its extension gives the path back:
  // "a." plus ".gz" is "a..gz". In the last row the trailing separator is lost. A leading dot
  // starts a name, not an extension, and dots in folder names don't count.
  const struct {
    const char* path;
    const char* extension;
    // Differs from `extension` only in the ".tar.gz" rows, where the double ending counts as one
    // extension but ".gz" is the final one.
    const char* final_extension;
    const char* without_extension;
    const char* without_final_extension;
  } kCases[] = {
      {"", "", "", "", ""},
      {"a", "", "", "a", "a"},
      {"a.txt", ".txt", ".txt", "a", "a"},
      {"/dir.d/a", "", "", "/dir.d/a", "/dir.d/a"},
      {"/dir/a.b.c", ".c", ".c", "/dir/a.b", "/dir/a.b"},
      {"a.tar.gz", ".tar.gz", ".gz", "a", "a.tar"},
      {"a.TAR.GZ", ".TAR.GZ", ".GZ", "a", "a.TAR"},
      {"a.longer.gz", ".gz", ".gz", "a.longer", "a.longer"},
      {"a..gz", ".gz", ".gz", "a.", "a."},
      {"a.", ".", ".", "a", "a"},
      {".bashrc", "", "", ".bashrc", ".bashrc"},
      {".config.json", ".json", ".json", ".config", ".config"},
      {".tar.gz", ".gz", ".gz", ".tar", ".tar"},
      {".", "", "", ".", "."},
      {"..", "", "", "..", ".."},
      {"/a.txt/", ".txt", ".txt", "/a", "/a"},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.path);
    const FilePath path(test_case.path);
    EXPECT_EQ(path.Extension(), test_case.extension);
    EXPECT_EQ(path.FinalExtension(), test_case.final_extension);
    EXPECT_EQ(path.RemoveExtension().value(), test_case.without_extension);
    EXPECT_EQ(path.RemoveFinalExtension().value(), test_case.without_final_extension);
  }
}

TEST(FilePathTest, AddAndReplaceExtension) {
  // The dot in the given extension is optional, and "a." doesn't end up with two. An empty
  // extension or "." adds nothing, but replacing with it strips the old one. Paths without a real
  // file name, such as ".." or "/", give an empty path.
  const struct {
    const char* path;
    const char* extension;
    const char* added;
    const char* replaced;
  } kCases[] = {
      {"a", "txt", "a.txt", "a.txt"},
      {"a", ".txt", "a.txt", "a.txt"},
      {"a.", "txt", "a.txt", "a.txt"},
      {"a.old", "txt", "a.old.txt", "a.txt"},
      {"a.tar.gz", "zip", "a.tar.gz.zip", "a.zip"},
      {"/dir/a/", "txt", "/dir/a.txt", "/dir/a.txt"},
      {"a.old", "", "a.old", "a"},
      {"a.old", ".", "a.old", "a"},
      {"", "txt", "", ""},
      {".", "txt", "", ""},
      {"..", "txt", "", ""},
      {"/", "txt", "", ""},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.path) + " with " + test_case.extension);
    const FilePath path(test_case.path);
    EXPECT_EQ(path.AddExtension(test_case.extension).value(), test_case.added);
    EXPECT_EQ(path.ReplaceExtension(test_case.extension).value(), test_case.replaced);
  }
  // Matching ignores case but needs the leading dot, unlike adding an extension.
  EXPECT_TRUE(FilePath("/a/B.JSON").MatchesExtension(".json"));
  EXPECT_FALSE(FilePath("/a/b.json").MatchesExtension("json"));
  // The text goes in front of the whole double extension, not between ".tar" and ".gz".
  EXPECT_EQ(FilePath("/a/b.tar.gz").InsertBeforeExtension("-1").value(), "/a/b-1.tar.gz");
  EXPECT_EQ(FilePath("/a/b").InsertBeforeExtension("-1").value(), "/a/b-1");
}

TEST(FilePathTest, ComponentsAndParents) {
  // The root is a component of its own, which keeps "/a" and "a" apart; empty components are
  // dropped.
  EXPECT_EQ(FilePath("/a//b/").GetComponents(), (std::vector<std::string>{"/", "a", "b"}));
  EXPECT_EQ(FilePath("a/./b").GetComponents(), (std::vector<std::string>{"a", ".", "b"}));
  EXPECT_EQ(FilePath("").GetComponents(), std::vector<std::string>{});
  EXPECT_EQ(FilePath("//").GetComponents(), std::vector<std::string>{"/"});

  // Parenthood goes by whole components, not by leading characters, so "/a" is no parent of "/ab".
  // A path is not its own parent, and an absolute path never matches a relative one.
  const struct {
    const char* parent;
    const char* child;
    bool is_parent;
    const char* relative;
  } kCases[] = {
      {"/a", "/a/b", true, "b"}, {"/a/", "/a//b/c", true, "b/c"}, {"/", "/a", true, "a"},
      {"a", "a/b", true, "b"},   {"/a", "/a", false, ""},         {"/a", "/ab", false, ""},
      {"/a/b", "/a", false, ""}, {"a", "/a/b", false, ""},        {"", "a", false, ""},
      {"/a", "/b/a", false, ""},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.parent) + " over " + test_case.child);
    const FilePath parent(test_case.parent);
    const FilePath child(test_case.child);
    EXPECT_EQ(parent.IsParent(child), test_case.is_parent);
    // Declared inside the loop because AppendRelativePath() adds to what the path already holds.
    // It must still be empty after a false answer.
    FilePath relative;
    EXPECT_EQ(parent.AppendRelativePath(child, &relative), test_case.is_parent);
    EXPECT_EQ(relative.value(), test_case.relative);
  }
  FilePath base("/base");
  EXPECT_TRUE(FilePath("/x").AppendRelativePath(FilePath("/x/y/z"), &base));
  EXPECT_EQ(base.value(), "/base/y/z");
}

TEST(FilePathTest, ReferencesParentAndIsAbsolute) {
  EXPECT_TRUE(FilePath("..").ReferencesParent());
  EXPECT_TRUE(FilePath("a/../b").ReferencesParent());
  EXPECT_TRUE(FilePath("a/..").ReferencesParent());
  // Only a component that is exactly ".." counts; names that merely contain dots, like "..b" or
  // "...", don't.
  EXPECT_FALSE(FilePath("a/..b/c..").ReferencesParent());
  EXPECT_FALSE(FilePath("a/.../b").ReferencesParent());
  EXPECT_TRUE(FilePath("/a").IsAbsolute());
  EXPECT_FALSE(FilePath("a/b").IsAbsolute());
  EXPECT_FALSE(FilePath("").IsAbsolute());
}

TEST(FilePathTest, SeparatorsAndConversions) {
  EXPECT_EQ(FilePath("a\\b/c").NormalizePathSeparators().value(), "a/b/c");
  EXPECT_EQ(FilePath("a\\b/c").NormalizePathSeparatorsTo('\\').value(), "a\\b\\c");
  EXPECT_EQ(FilePath("/a").AsEndingWithSeparator().value(), "/a/");
  EXPECT_EQ(FilePath("/a/").AsEndingWithSeparator().value(), "/a/");
  // An empty path stays empty, since adding a separator would turn it into the root.
  EXPECT_EQ(FilePath("").AsEndingWithSeparator().value(), "");
  EXPECT_EQ(FilePath("/a///").StripTrailingSeparators().value(), "/a");
  EXPECT_EQ(FilePath::FromUTF8Unsafe("/t\xc3\xa9st").AsUTF8Unsafe(), "/t\xc3\xa9st");
  // The two bytes c3 a9 are one UTF-8 letter outside ASCII, so the answer is empty rather than a
  // mangled name.
  EXPECT_EQ(FilePath("/t\xc3\xa9st").MaybeAsASCII(), "");
}

TEST(FilePathTest, ComparesByteByByte) {
  EXPECT_EQ(FilePath("/a"), FilePath("/a"));
  EXPECT_NE(FilePath("/a"), FilePath("/a/"));
  EXPECT_NE(FilePath("/A"), FilePath("/a"));
  EXPECT_LT(FilePath("/a"), FilePath("/b"));
  // 'Z' is 0x5a and 'a' is 0x61, so upper case sorts first; an order that ignored case would
  // reverse this.
  EXPECT_LT(FilePath("/Z"), FilePath("/a"));
}

}  // namespace
}  // namespace base
