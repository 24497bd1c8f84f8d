/*
 * Tests File against real files: how each disposition opens or refuses, how positional and
 * relative I/O interact, and who owns the descriptor. The fixture gives each of its tests a fresh
 * temporary folder, so fixed names like "f" can't clash between tests. The last test needs no
 * files and checks only error names and the errno mapping.
 */
#include "engine/base/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"

namespace base {
namespace {

class FileTest : public testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test body, so no test runs without its folder.
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }
  // `name` must be relative, since appending an absolute path ends the process.
  FilePath Path(std::string_view name) const { return temp_dir_.GetPath().Append(name); }

  ScopedTempDir temp_dir_;
};

TEST_F(FileTest, OpenDispositions) {
  const FilePath path = Path("f");
  // `error` also decides whether the file must be valid. The last three rows break the flag rules
  // and are refused before the disk is touched.
  const struct {
    const char* description;
    bool exists_before;
    uint32_t flags;
    File::Error error;
    bool created;
  } kCases[] = {
      {"open missing", false, File::FLAG_OPEN | File::FLAG_READ, File::FILE_ERROR_NOT_FOUND, false},
      {"open existing", true, File::FLAG_OPEN | File::FLAG_READ, File::FILE_OK, false},
      {"create new", false, File::FLAG_CREATE | File::FLAG_WRITE, File::FILE_OK, true},
      {"create existing", true, File::FLAG_CREATE | File::FLAG_WRITE, File::FILE_ERROR_EXISTS,
       false},
      {"open always, missing", false, File::FLAG_OPEN_ALWAYS | File::FLAG_WRITE, File::FILE_OK,
       true},
      {"open always, existing", true, File::FLAG_OPEN_ALWAYS | File::FLAG_WRITE, File::FILE_OK,
       false},
      {"create always, existing", true, File::FLAG_CREATE_ALWAYS | File::FLAG_WRITE, File::FILE_OK,
       true},
      {"open truncated, missing", false, File::FLAG_OPEN_TRUNCATED | File::FLAG_WRITE,
       File::FILE_ERROR_NOT_FOUND, false},
      {"two dispositions", true, File::FLAG_OPEN | File::FLAG_CREATE | File::FLAG_READ,
       File::FILE_ERROR_INVALID_OPERATION, false},
      {"no access", true, File::FLAG_OPEN, File::FILE_ERROR_INVALID_OPERATION, false},
      {"create for reading only", false, File::FLAG_CREATE | File::FLAG_READ,
       File::FILE_ERROR_INVALID_OPERATION, false},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.description);
    // Every row uses the same path, so the previous row's file goes first. DeleteFile() also
    // succeeds when there is none, as on the first round.
    ASSERT_TRUE(DeleteFile(path));
    if (test_case.exists_before) {
      ASSERT_TRUE(WriteFile(path, "old"));
    }
    File file(path, test_case.flags);
    EXPECT_EQ(file.error_details(), test_case.error) << File::ErrorToString(file.error_details());
    EXPECT_EQ(file.IsValid(), test_case.error == File::FILE_OK);
    EXPECT_EQ(file.created(), test_case.created);
  }
}

TEST_F(FileTest, ReadWriteAtOffsetsAndPositions) {
  File file(Path("f"), File::FLAG_CREATE | File::FLAG_READ | File::FLAG_WRITE);
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file.WriteAtCurrentPos("hello", 5), 5);
  // Writes bytes 10 to 14 while the position stays at 5. Bytes 5 to 9 were never written and form
  // a hole.
  EXPECT_EQ(file.Write(10, "world", 5), 5);
  EXPECT_EQ(file.GetLength(), 15);

  char buffer[16] = {};
  EXPECT_EQ(file.Read(10, buffer, 16), 5) << "short at the end of the file";
  EXPECT_EQ(std::string(buffer, 5), "world");
  // Starting beyond the end is not an error: the answer is 0, not -1.
  EXPECT_EQ(file.Read(100, buffer, 4), 0);
  // Positional calls leave the current position where the last relative call put it.
  EXPECT_EQ(file.Seek(File::FROM_CURRENT, 0), 5);
  EXPECT_EQ(file.Seek(File::FROM_BEGIN, 0), 0);
  EXPECT_EQ(file.ReadAtCurrentPos(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // Continues at position 5, so this reads bytes 5 to 7, inside the hole.
  EXPECT_EQ(file.ReadAtCurrentPos(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), std::string(3, '\0')) << "the hole reads as zeros";

  EXPECT_TRUE(file.SetLength(2));
  EXPECT_EQ(file.GetLength(), 2);
  EXPECT_TRUE(file.Flush());
  File::Info info;
  ASSERT_TRUE(file.GetInfo(&info));
  EXPECT_EQ(info.size, 2);

  // Negative offsets, sizes and lengths are refused even though the file is open and valid.
  EXPECT_EQ(file.Read(-1, buffer, 1), -1);
  EXPECT_EQ(file.Read(0, buffer, -1), -1);
  EXPECT_EQ(file.Write(-1, "x", 1), -1);
  EXPECT_FALSE(file.SetLength(-1));
}

TEST_F(FileTest, AppendIgnoresOffsets) {
  ASSERT_TRUE(WriteFile(Path("log"), "start;"));
  File file(Path("log"), File::FLAG_OPEN | File::FLAG_APPEND);
  ASSERT_TRUE(file.IsValid());
  // If the offset were honoured, "one;" would overwrite the first four bytes and leave "one;t;".
  EXPECT_EQ(file.Write(0, "one;", 4), 4);
  EXPECT_EQ(file.WriteAtCurrentPos("two;", 4), 4);
  file.Close();
  std::string contents;
  ASSERT_TRUE(ReadFileToString(Path("log"), &contents));
  EXPECT_EQ(contents, "start;one;two;");
}

TEST_F(FileTest, OwnershipOfTheDescriptor) {
  File file(Path("f"), File::FLAG_CREATE | File::FLAG_WRITE);
  ASSERT_TRUE(file.IsValid());
  const PlatformFile descriptor = file.GetPlatformFile();
  // F_GETFD reads the descriptor's own flags, where close-on-exec is kept.
  EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << "children must not inherit it";

  File moved(std::move(file));
  // The moved-from object is used on purpose: it must have become invalid, not share the
  // descriptor.
  EXPECT_FALSE(file.IsValid());
  EXPECT_EQ(moved.GetPlatformFile(), descriptor);
  const PlatformFile taken = moved.TakePlatformFile();
  EXPECT_EQ(taken, descriptor);
  EXPECT_FALSE(moved.IsValid());
  // Has nothing to close after TakePlatformFile(); the fcntl() below proves it by still
  // succeeding.
  moved.Close();
  EXPECT_NE(fcntl(taken, F_GETFD), -1) << "a taken descriptor stays open";
  File adopted(taken);
  EXPECT_TRUE(adopted.IsValid());
  adopted.Close();
  // fcntl() answers -1 for a closed number. This holds as long as nothing else in the process
  // opens a file in between, which could be given the same number.
  EXPECT_EQ(fcntl(taken, F_GETFD), -1);

  // On a File that was never opened, calls must fail cleanly instead of passing an invalid
  // descriptor on.
  File invalid;
  char byte;
  EXPECT_EQ(invalid.Read(0, &byte, 1), -1);
  EXPECT_EQ(invalid.GetLength(), -1);
  EXPECT_FALSE(invalid.Flush());
}

TEST(FileErrorTest, NamesAndErrnoMapping) {
  EXPECT_EQ(File::ErrorToString(File::FILE_ERROR_NOT_FOUND), "FILE_ERROR_NOT_FOUND");
  EXPECT_EQ(File::ErrorToString(File::FILE_OK), "FILE_OK");
  EXPECT_EQ(File::OSErrorToFileError(ENOENT), File::FILE_ERROR_NOT_FOUND);
  EXPECT_EQ(File::OSErrorToFileError(EACCES), File::FILE_ERROR_ACCESS_DENIED);
  EXPECT_EQ(File::OSErrorToFileError(ENOSPC), File::FILE_ERROR_NO_SPACE);
  // EXDEV has no entry in the table, so it stands for all errors that fall through to the default.
  EXPECT_EQ(File::OSErrorToFileError(EXDEV), File::FILE_ERROR_FAILED);
}

}  // namespace
}  // namespace base
