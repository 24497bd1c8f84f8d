#include "src/archive/archive_path.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "src/archive/archive_writer.h"

namespace brindlex {
namespace {

class ArchivePathTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    root_ = temp_dir_.GetPath();
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("a.txt", "hello"));
    ASSERT_TRUE(writer.AddFile("dir/b.txt", "world"));
    ASSERT_TRUE(writer.AddFile("u.bin", "raw bytes", {.unpacked = true}));
    WriteArchive(writer, "app.vesk");
    WriteArchive(writer, "UPPER.VESK");
    WriteArchive(writer, "outer.vesk");
    // A folder named like an archive, holding an archive.
    ASSERT_TRUE(base::CreateDirectory(root_.Append("folder.vesk")));
    ASSERT_TRUE(base::WriteFile(root_.Append("folder.vesk/plain.txt"), "plain"));
    WriteArchive(writer, "folder.vesk/inner.vesk");
    ASSERT_TRUE(base::CreateDirectory(root_.Append("plain")));
    ASSERT_TRUE(base::WriteFile(root_.Append("plain/file.txt"), "on disk"));
  }

  void WriteArchive(const ArchiveWriter& writer, std::string_view name) {
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(root_.Append(name), &error)) << error;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath root_;
};

TEST_F(ArchivePathTest, SplitFindsTheArchiveNearestTheEnd) {
  struct SplitCase {
    const char* path;  // relative to the test folder
    bool allow_archive_itself;
    const char* archive;  // null: no split
    const char* inner = "";
  };
  const SplitCase cases[] = {
      {"app.vesk/a.txt", false, "app.vesk", "a.txt"},
      {"app.vesk/dir/b.txt", false, "app.vesk", "dir/b.txt"},
      // A backslash is no separator of this platform's paths; the archive's look-up reads it.
      {"app.vesk/dir\\b.txt", false, "app.vesk", "dir\\b.txt"},
      // The platform's path rules: runs of separators count as one.
      {"app.vesk//dir//b.txt", false, "app.vesk", "dir/b.txt"},
      {"app.vesk/a.txt/", false, "app.vesk", "a.txt"},
      {"app.vesk/./dir/../a.txt", false, "app.vesk", "./dir/../a.txt"},
      {"app.vesk", false, nullptr},
      {"app.vesk", true, "app.vesk", ""},
      {"UPPER.VESK/a.txt", false, "UPPER.VESK", "a.txt"},
      // A candidate that does not exist counts; its reader will fail to open.
      {"Missing.Vesk/a.txt", false, "Missing.Vesk", "a.txt"},
      {"folder.vesk/plain.txt", false, nullptr},
      {"folder.vesk", true, nullptr},
      {"folder.vesk/inner.vesk/a.txt", false, "folder.vesk/inner.vesk", "a.txt"},
      {"outer.vesk/x.vesk/a.txt", false, "outer.vesk/x.vesk", "a.txt"},
      {"plain/file.txt", false, nullptr},
      {"app.vesk.unpacked/u.bin", false, nullptr},
      {"app.vesky/a.txt", false, nullptr},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    base::FilePath archive_path;
    base::FilePath inner_path;
    ASSERT_EQ(
        SplitArchivePath(root_.Append(c.path), &archive_path, &inner_path, c.allow_archive_itself),
        c.archive != nullptr);
    if (!c.archive) {
      EXPECT_TRUE(archive_path.empty());
      continue;
    }
    EXPECT_EQ(archive_path, root_.Append(c.archive));
    EXPECT_EQ(inner_path.value(), c.inner);
  }
  base::FilePath archive_path;
  base::FilePath inner_path;
  EXPECT_FALSE(SplitArchivePath(base::FilePath("/"), &archive_path, &inner_path, true));
  EXPECT_FALSE(SplitArchivePath(base::FilePath(), &archive_path, &inner_path, true));
}

TEST_F(ArchivePathTest, ReadersAreSharedAndFailuresAreNotCached) {
  const base::FilePath archive = root_.Append("app.vesk");
  const std::shared_ptr<ArchiveReader> reader = ArchiveGetCached(archive);
  ASSERT_TRUE(reader);
  EXPECT_EQ(ArchiveGetCached(archive), reader);
  EXPECT_FALSE(ArchiveGetCached(root_.Append("missing.vesk")));

  const base::FilePath damaged = root_.Append("damaged.vesk");
  ASSERT_TRUE(base::WriteFile(damaged, "not an archive"));
  EXPECT_FALSE(ArchiveGetCached(damaged));
  ASSERT_TRUE(base::CopyFile(archive, damaged));
  const std::shared_ptr<ArchiveReader> repaired = ArchiveGetCached(damaged);
  ASSERT_TRUE(repaired);
  EXPECT_NE(repaired, reader);
}

// A broken archive is parsed, and logged, once per state of its file: not again on each of the
// many look-ups one require makes through it.
TEST_F(ArchivePathTest, AFailedArchiveIsRememberedUntilItsFileChanges) {
  static int logged = 0;
  logged = 0;
  base::logging::SetLogMessageHandler(
      [](base::logging::LogSeverity, const char*, int, size_t, const std::string&) {
        ++logged;
        return true;
      });
  // An archive's frames around an index that is no JSON: a broken archive, which is logged (a
  // file that does not even start like one is read silently as a plain file).
  const base::FilePath broken = root_.Append("broken.vesk");
  ASSERT_TRUE(base::WriteFile(broken, ArchiveHeaderBytes("{files")));
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(ArchiveGetCached(broken));
  EXPECT_EQ(logged, 1);
  // Rewritten, still broken (another size, so the change shows even within one clock tick).
  ASSERT_TRUE(base::WriteFile(broken, ArchiveHeaderBytes("{files: no JSON")));
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(ArchiveGetCached(broken));
  EXPECT_EQ(logged, 2);
  base::logging::SetLogMessageHandler(nullptr);
}

TEST_F(ArchivePathTest, ReadFileMaybeInArchive) {
  std::string archive_bytes;
  ASSERT_TRUE(base::ReadFileToString(root_.Append("app.vesk"), &archive_bytes));
  struct ReadCase {
    const char* path;
    std::optional<std::string> contents;  // none: the read fails
  };
  const ReadCase cases[] = {
      {"app.vesk/a.txt", "hello"},
      {"app.vesk/dir\\b.txt", "world"},
      {"UPPER.VESK/dir/b.txt", "world"},
      {"app.vesk/u.bin", "raw bytes"},
      {"folder.vesk/plain.txt", "plain"},
      {"plain/file.txt", "on disk"},
      {"app.vesk/missing", std::nullopt},
      {"app.vesk/dir", std::nullopt},
      {"app.vesk/../plain/file.txt", std::nullopt},
      {"missing.vesk/a.txt", std::nullopt},
      // The archive file itself reads as an ordinary file.
      {"app.vesk", archive_bytes},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::string contents;
    ASSERT_EQ(ReadFileMaybeInArchive(root_.Append(c.path), &contents), c.contents.has_value());
    if (c.contents) {
      EXPECT_EQ(contents, *c.contents);
    }
  }
}

// First requests from many threads at once open and parse the archive once.
TEST_F(ArchivePathTest, ConcurrentFirstRequestsShareOneReader) {
  const base::FilePath archive = root_.Append("outer.vesk");
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<ArchiveReader>> readers(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&readers, &archive, i] { readers[i] = ArchiveGetCached(archive); });
  for (std::thread& thread : threads)
    thread.join();
  ASSERT_TRUE(readers[0]);
  for (int i = 1; i < kThreads; ++i)
    EXPECT_EQ(readers[i], readers[0]);
}

// Offsets belong to the file that was parsed: a replaced archive must not be read with them.
TEST_F(ArchivePathTest, ReadsUseTheParsedFileAfterItIsReplaced) {
  const base::FilePath archive = root_.Append("app.vesk");
  std::string contents;
  ASSERT_TRUE(ReadFileMaybeInArchive(archive.Append("a.txt"), &contents));
  ArchiveWriter other;
  ASSERT_TRUE(other.AddFile("a.txt", "HELLO, REPLACED"));
  std::string error;
  ASSERT_TRUE(other.WriteToFile(archive, &error)) << error;
  ASSERT_TRUE(ReadFileMaybeInArchive(archive.Append("a.txt"), &contents));
  EXPECT_EQ(contents, "hello");
}

}  // namespace
}  // namespace brindlex
