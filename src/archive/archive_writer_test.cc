/*
 * Checks ArchiveWriter through its public methods: that the order of the Add calls does not show
 * in the output, that bad or clashing paths are refused, that a source which changes size fails
 * the write, and that a second write replaces the unpacked folder. Results are compared as index
 * text and raw bytes, and once read back through ArchiveReader.
 */
#include "src/archive/archive_writer.h"

#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_reader.h"

namespace brindlex {
namespace {

// Gives each test a folder of its own, deleted with the fixture, so a test can count what is left
// in it.
class ArchiveWriterTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }

  std::string Bytes(const base::FilePath& path) {
    std::string bytes;
    // EXPECT, since ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(base::ReadFileToString(path, &bytes));
    return bytes;
  }

  base::ScopedTempDir temp_dir_;
};

// The two writers get the same entries in different orders. `first` leaves the folder "b" to be
// added on the way to "b/c", while `second` adds it explicitly.
TEST_F(ArchiveWriterTest, OutputDependsOnlyOnTheEntries) {
  ArchiveWriter first;
  ASSERT_TRUE(first.AddFile("b/c", "cc", {.executable = true}));
  ASSERT_TRUE(first.AddFile("u", "uuu", {.unpacked = true}));
  ASSERT_TRUE(first.AddLink("l", "b/c"));
  ASSERT_TRUE(first.AddFile("a", "a"));
  ArchiveWriter second;
  ASSERT_TRUE(second.AddFile("a", "a"));
  ASSERT_TRUE(second.AddLink("l", "b/c"));
  ASSERT_TRUE(second.AddDirectory("b"));
  ASSERT_TRUE(second.AddFile("u", "uuu", {.unpacked = true}));
  ASSERT_TRUE(second.AddFile("b/c", "cc", {.executable = true}));

  // Children in byte order, offsets as decimal texts in that order, no offset when unpacked.
  const std::string expected_index =
      R"({"files":{"a":{"offset":"0","size":1},)"
      R"("b":{"files":{"c":{"executable":true,"offset":"1","size":2}}},)"
      R"("l":{"link":"b/c"},"u":{"size":3,"unpacked":true}}})";
  EXPECT_EQ(first.IndexText(), expected_index);
  EXPECT_EQ(second.IndexText(), expected_index);

  const base::FilePath first_path = temp_dir_.GetPath().Append("first.vesk");
  const base::FilePath second_path = temp_dir_.GetPath().Append("second.vesk");
  std::string error;
  ASSERT_TRUE(first.WriteToFile(first_path, &error)) << error;
  ASSERT_TRUE(second.WriteToFile(second_path, &error)) << error;
  EXPECT_EQ(Bytes(first_path), Bytes(second_path));
  // "a" is at offset 0 and "cc" at 1, which makes "acc"; "uuu" must be missing here, as it goes to
  // the unpacked folder.
  EXPECT_EQ(Bytes(first_path), ArchiveHeaderBytes(expected_index) + "acc");
  EXPECT_EQ(Bytes(first_path.AddExtension(kArchiveUnpackedExtension).Append("u")), "uuu");
}

TEST_F(ArchiveWriterTest, RefusesEntriesTheReaderCouldNotReach) {
  ArchiveWriter writer;
  // "" names the root, which cannot be a file. The entry with NUL needs its length given, or it
  // would shrink to the valid name "a".
  const std::string_view paths[] = {
      "", "/a", "a/", "a//b", ".", "a/..", "a\\b", std::string_view("a\0b", 3), "\xff"};
  for (std::string_view path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(writer.AddFile(path, "x", {}, &error));
    EXPECT_FALSE(error.empty());
  }
  for (std::string_view target : {"/a", "../a", "a/../b", "a\\b", "C:/a", "c:"}) {
    SCOPED_TRACE(target);
    // Also covers the call without an `error` argument.
    EXPECT_FALSE(writer.AddLink("link", target));
  }
  EXPECT_TRUE(writer.AddLink("root-link", ""));
  // Only the one valid link is listed, so the refused calls above left nothing in the tree.
  EXPECT_EQ(writer.IndexText(), R"({"files":{"root-link":{"link":""}}})");
}

TEST_F(ArchiveWriterTest, RefusesClashingEntries) {
  ArchiveWriter writer;
  ASSERT_TRUE(writer.AddFile("dir/file", "x"));
  // "dir" already exists as the parent of "dir/file"; adding a folder again is no clash.
  EXPECT_TRUE(writer.AddDirectory("dir"));
  EXPECT_FALSE(writer.AddFile("dir/file", "y"));
  EXPECT_FALSE(writer.AddDirectory("dir/file"));
  // Here the clash is in the middle of the path: a file cannot be a parent.
  EXPECT_FALSE(writer.AddFile("dir/file/below", "y"));
  EXPECT_FALSE(writer.AddLink("dir", "elsewhere"));
}

TEST_F(ArchiveWriterTest, FilesThatChangeWhilePackedFailTheWrite) {
  const base::FilePath source = temp_dir_.GetPath().Append("source");
  const base::FilePath archive = temp_dir_.GetPath().Append("app.vesk");
  // "original" has 8 bytes. "short" runs out after 5, inside the copy loop; the longer text still
  // has a ninth byte when the copy is done.
  for (const char* changed : {"short", "much longer than before"}) {
    SCOPED_TRACE(changed);
    ASSERT_TRUE(base::WriteFile(source, "original"));
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFileFromDisk("f", source));
    ASSERT_TRUE(base::WriteFile(source, changed));
    std::string error;
    EXPECT_FALSE(writer.WriteToFile(archive, &error));
    EXPECT_NE(error.find(source.value()), std::string::npos) << error;
    EXPECT_FALSE(base::PathExists(archive));
  }
  std::vector<base::DirectoryEntry> left;
  ASSERT_TRUE(base::EnumerateDirectory(temp_dir_.GetPath(), &left));
  // The one entry is `source` itself.
  EXPECT_EQ(left.size(), 1u) << "a temporary file was left behind";
}

TEST_F(ArchiveWriterTest, RewritingReplacesTheUnpackedFolder) {
  const base::FilePath archive = temp_dir_.GetPath().Append("app.vesk");
  const base::FilePath unpacked = archive.AddExtension(kArchiveUnpackedExtension);
  ArchiveWriter with_unpacked;
  ASSERT_TRUE(with_unpacked.AddFile("tool", "#!", {.executable = true, .unpacked = true}));
  std::string error;
  ASSERT_TRUE(with_unpacked.WriteToFile(archive, &error)) << error;
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(unpacked.Append("tool"), &mode));
  // 0100 is the owner's execute bit, which comes from the `executable` option, as the contents
  // were given in memory.
  EXPECT_NE(mode & 0100, 0);

  ArchiveWriter without;
  ASSERT_TRUE(without.AddFile("tool", "#!"));
  ASSERT_TRUE(without.WriteToFile(archive, &error)) << error;
  // The second writer has no unpacked entry, so the folder of the first write must be gone and not
  // made again.
  EXPECT_FALSE(base::PathExists(unpacked));
  ArchiveReader reader(archive);
  ASSERT_TRUE(reader.ArchiveParseHeader());
  ArchiveFileEntry entry;
  ASSERT_TRUE(reader.ArchiveEntryInfo(base::FilePath("tool"), &entry));
  EXPECT_FALSE(entry.unpacked);
}

}  // namespace
}  // namespace brindlex
