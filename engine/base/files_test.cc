/*
 * Exercises the file functions on a real file system, each fixture test in a temporary folder of
 * its own. The tests build small trees, run an operation and check both its result and what is
 * left on disk, including hidden temporary files. Error codes are read from errno straight after
 * the failing call. A parameterised fixture runs the same trees through both recursive deletions,
 * and the last test covers the temporary folder class that the fixture itself depends on.
 */
#include "engine/base/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/base/environment.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"

namespace base {
namespace {

class FilesTest : public testing::Test {
 protected:
  // Without the folder the paths of a test would be meaningless, so a failure here is fatal.
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }

  FilePath Path(std::string_view name) const { return temp_dir_.GetPath().Append(name); }

  // A failed read is recorded but does not end the test; the caller then compares whatever was
  // read.
  std::string Read(const FilePath& path) const {
    std::string contents;
    EXPECT_TRUE(ReadFileToString(path, &contents)) << path;
    return contents;
  }

  // Sorted, because EnumerateDirectory() sorts. Names with a leading dot are included, so a
  // forgotten temporary file shows up here.
  std::vector<std::string> Names() const {
    std::vector<DirectoryEntry> entries;
    EXPECT_TRUE(EnumerateDirectory(temp_dir_.GetPath(), &entries));
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries)
      names.push_back(entry.path.BaseName().value());
    return names;
  }

  ScopedTempDir temp_dir_;
};

TEST_F(FilesTest, WriteReadAppend) {
  const FilePath file = Path("data.bin");
  // The explicit length keeps the embedded NUL and what follows: 4 + 1 + 6 + 1 = 12 bytes. Without
  // it the string would end after "line".
  const std::string data("line\0binary\xff", 12);
  ASSERT_TRUE(WriteFile(file, data));
  EXPECT_EQ(Read(file), data);
  ASSERT_TRUE(AppendToFile(file, "+more"));
  EXPECT_EQ(Read(file), data + "+more");
  // Shorter than the old contents, so a missing truncation would leave an old tail.
  ASSERT_TRUE(WriteFile(file, "short"));
  EXPECT_EQ(Read(file), "short");

  int64_t size = 0;
  ASSERT_TRUE(GetFileSize(file, &size));
  EXPECT_EQ(size, 5);
  // Appending does not create the file.
  EXPECT_FALSE(AppendToFile(Path("missing"), "x"));
}

TEST_F(FilesTest, ReadWithMaxSize) {
  const FilePath file = Path("five");
  ASSERT_TRUE(WriteFile(file, "12345"));
  std::string contents;
  // The limit equals the size: after five bytes the one-byte probe finds the end, so this is not
  // too large.
  EXPECT_TRUE(ReadFileToStringWithMaxSize(file, &contents, 5));
  EXPECT_EQ(contents, "12345");
  // One byte too many fails the call, yet the first four bytes remain available.
  EXPECT_FALSE(ReadFileToStringWithMaxSize(file, &contents, 4));
  EXPECT_EQ(contents, "1234");
  EXPECT_FALSE(ReadFileToStringWithMaxSize(file, &contents, 0));
  EXPECT_EQ(contents, "");
  // A null target only checks that the file can be read to its end.
  EXPECT_TRUE(ReadFileToString(file, nullptr));

  EXPECT_FALSE(ReadFileToString(Path("missing"), &contents));
  // Reads errno as the failed call left it, so this has to follow directly.
  EXPECT_EQ(File::GetLastFileError(), File::FILE_ERROR_NOT_FOUND);
  EXPECT_FALSE(ReadFileToString(temp_dir_.GetPath(), &contents));
  EXPECT_FALSE(ReadFileToString(FilePath(), &contents));
}

TEST_F(FilesTest, ReadsFilesThatReportNoSize) {
  // /proc files report size 0; the contents must still come through.
  std::string contents;
  // With a reported size of 0 nothing is reserved up front, and only the read loop finds the end.
  ASSERT_TRUE(ReadFileToString(FilePath("/proc/self/status"), &contents));
  EXPECT_NE(contents.find("Pid:"), std::string::npos);
}

TEST_F(FilesTest, AtomicWriteReplacesContentsAndKeepsPermissions) {
  const FilePath file = Path("state.json");
  ASSERT_TRUE(WriteFileAtomically(file, "{\"v\":1}"));
  EXPECT_EQ(Read(file), "{\"v\":1}");
  int mode = 0;
  ASSERT_TRUE(GetPosixFilePermissions(file, &mode));
  // This is the mode that mkostemp() gives the temporary file; with no older file there is nothing
  // to copy a mode from.
  EXPECT_EQ(mode, 0600) << "a new state file is private";

  ASSERT_TRUE(SetPosixFilePermissions(file, 0640));
  ASSERT_TRUE(WriteFileAtomically(file, "{\"v\":2}"));
  EXPECT_EQ(Read(file), "{\"v\":2}");
  ASSERT_TRUE(GetPosixFilePermissions(file, &mode));
  // The old file's mode was put on the temporary file before the rename.
  EXPECT_EQ(mode, 0640);
  EXPECT_EQ(Names(), std::vector<std::string>{"state.json"}) << "no temporary file is left";
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTheOldContents) {
  const FilePath file = Path("state.json");
  ASSERT_TRUE(WriteFileAtomically(file, "old"));

  // A full disk, simulated with a file-size limit: the write of the temporary file fails part way.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct sigaction ignore = {};
  // The default action of SIGXFSZ ends the process. Ignored, it lets write() fail with EFBIG
  // instead.
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_action;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old_action), 0);
  struct rlimit small_limit = old_limit;
  // Of the 64 bytes, the first write() can store 8 and the next one fails, so the failure comes in
  // the middle of the file. Only the soft limit is lowered, which allows raising it again without
  // privileges.
  small_limit.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
  // The result is kept and checked later, so that the limit and the signal action are restored
  // before an expectation can print or end the test.
  const bool written = WriteFileAtomically(file, std::string(64, 'n'));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  ASSERT_EQ(sigaction(SIGXFSZ, &old_action, nullptr), 0);

  EXPECT_FALSE(written);
  // Also shows that removing the temporary file did not overwrite the errno of the failed write.
  EXPECT_EQ(File::GetLastFileError(), File::FILE_ERROR_NO_SPACE);
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"state.json"});

  // A rename that cannot happen (the target is a folder) also leaves nothing behind.
  const FilePath folder = Path("folder");
  ASSERT_TRUE(CreateDirectory(folder));
  ASSERT_TRUE(WriteFile(folder.Append("inside"), "keep"));
  // The temporary file is written completely here, and only the rename of a file over a folder
  // fails.
  EXPECT_FALSE(WriteFileAtomically(folder, "new"));
  EXPECT_EQ(Read(folder.Append("inside")), "keep");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "state.json"}));

  // The temporary file cannot be created, because its folder does not exist.
  EXPECT_FALSE(WriteFileAtomically(Path("no-such-folder").Append("f"), "x"));
}

// What a writer killed mid-write leaves goes at the next start; a writer alive now keeps its file.
TEST_F(FilesTest, StaleAtomicWritesAreDeletedAndNothingElse) {
  const time_t now = time(nullptr);
  // One second beyond the limit, so the outcome does not depend on the exact boundary.
  const time_t old = now - kStaleAtomicWriteAgeSeconds - 1;
  auto age = [](const FilePath& path, time_t when) {
    // Sets access and modification time alike. AT_SYMLINK_NOFOLLOW changes the link itself, not
    // its target.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.value().c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  };
  // One entry in the folder: its name, its kind, its modification time and whether the sweep
  // should remove it.
  struct Case {
    const char* name;
    enum Kind { kFile, kFolder, kLink, kFifo } kind;
    time_t modified;
    bool deleted;
  };
  // Only the first row meets all conditions. The rows for the young file, the folder, the link and
  // the FIFO have names of the right length, so the name check lets them through and the file
  // checks have to refuse them.
  const Case cases[] = {
      {".brindlex-write.a1B2c3", Case::kFile, old, true},
      {".brindlex-write.young1", Case::kFile, now, false},
      {".brindlex-write.folder", Case::kFolder, old, false},
      {".brindlex-write.linked", Case::kLink, old, false},
      {".brindlex-write.fifo00", Case::kFifo, old, false},
      {".brindlex-write.longer-than-ours", Case::kFile, old, false},
      {".brindlex-write.short", Case::kFile, old, false},
      {"brindlex-write.a1B2c3", Case::kFile, old, false},
      {"state.json", Case::kFile, old, false},
  };
  ASSERT_TRUE(WriteFile(Path("target"), "x"));
  for (const Case& c : cases) {
    const FilePath path = Path(c.name);
    switch (c.kind) {
      case Case::kFile:
        ASSERT_TRUE(WriteFile(path, "half a state"));
        break;
      case Case::kFolder:
        ASSERT_TRUE(CreateDirectory(path));
        break;
      case Case::kLink:
        ASSERT_TRUE(CreateSymbolicLink(Path("target"), path));
        break;
      case Case::kFifo:
        // Nobody opens the other end, so a blocking open of this FIFO for reading would hang the
        // test.
        ASSERT_EQ(mkfifo(path.value().c_str(), 0600), 0);
        break;
    }
    // Comes after the creation, because writing the file sets its modification time to the
    // present.
    age(path, c.modified);
  }
  // The link's target is made old as well: if the sweep followed the link, it would find a regular
  // file that looks abandoned.
  age(Path("target"), old);
  // A writer that is still alive holds its file locked, however long it takes.
  const FilePath held = Path(".brindlex-write.held00");
  ASSERT_TRUE(WriteFile(held, "being written"));
  age(held, old);
  File writer(held, File::FLAG_OPEN | File::FLAG_WRITE);
  ASSERT_TRUE(writer.IsValid());
  // A flock() lock belongs to the open file, not to the process, so the sweep's own descriptor is
  // refused even though both are in this process.
  ASSERT_EQ(flock(writer.GetPlatformFile(), LOCK_EX), 0);
  // Another user's file is not ours to delete (only root can make one here).
  const FilePath foreign = Path(".brindlex-write.foreig");
  if (geteuid() == 0) {
    ASSERT_TRUE(WriteFile(foreign, "x"));
    // A group of -1 leaves the group unchanged, so only the owner differs.
    ASSERT_EQ(chown(foreign.value().c_str(), 4242, static_cast<gid_t>(-1)), 0);
    age(foreign, old);
  }

  // Exactly the first row; the held file and the other user's file are not counted either.
  EXPECT_EQ(DeleteStaleAtomicWriteFiles(temp_dir_.GetPath()), 1);
  for (const Case& c : cases) {
    struct stat info;
    // lstat() judges the entry itself, so the link counts as present whatever its target.
    EXPECT_EQ(lstat(Path(c.name).value().c_str(), &info) != 0, c.deleted) << c.name;
  }
  EXPECT_TRUE(PathExists(held));
  EXPECT_TRUE(PathExists(Path("target")));
  if (geteuid() == 0) {
    EXPECT_TRUE(PathExists(foreign));
  }
  // A folder that cannot be listed counts as nothing deleted, not as an error.
  EXPECT_EQ(DeleteStaleAtomicWriteFiles(Path("missing")), 0);
}

TEST_F(FilesTest, CreateDirectoryWithParents) {
  const FilePath deep = Path("a/b/c");
  EXPECT_TRUE(CreateDirectory(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(CreateDirectory(deep)) << "existing directory is success";
  // The parents created on the way get the same private mode as the last folder.
  for (const char* level : {"a", "a/b", "a/b/c"}) {
    int mode = 0;
    ASSERT_TRUE(GetPosixFilePermissions(Path(level), &mode));
    EXPECT_EQ(mode, 0700) << level << " is private to its owner";
  }
  ASSERT_TRUE(SetPosixFilePermissions(Path("a"), 0755));
  EXPECT_TRUE(CreateDirectory(Path("a/other")));
  int mode = 0;
  ASSERT_TRUE(GetPosixFilePermissions(Path("a"), &mode));
  EXPECT_EQ(mode, 0755) << "an existing folder keeps its mode";

  const FilePath file = Path("file");
  ASSERT_TRUE(WriteFile(file, ""));
  File::Error error = File::FILE_OK;
  EXPECT_FALSE(CreateDirectoryAndGetError(file, &error));
  // mkdir() says EEXIST for the file in the way, and CreateDirectory() turns that into ENOTDIR.
  EXPECT_EQ(error, File::FILE_ERROR_NOT_A_DIRECTORY);
  // Here the file stands in the place of a parent.
  EXPECT_FALSE(CreateDirectory(file.Append("below")));
  EXPECT_FALSE(CreateDirectory(FilePath()));
}

// Both recursive deletions, the ordinary one and the one for signal handlers, on the same trees.
class RecursiveDeleteTest : public FilesTest, public testing::WithParamInterface<bool> {
 protected:
  // True selects the deletion for signal handlers, false the ordinary one.
  bool Delete(const FilePath& path) {
    return GetParam() ? DeletePathRecursivelySignalSafe(path.value().c_str())
                      : DeletePathRecursively(path);
  }
};

INSTANTIATE_TEST_SUITE_P(Deleters,
                         RecursiveDeleteTest,
                         testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           // The text becomes the end of the test name, where gtest accepts only
                           // letters, digits and underscores.
                           return std::string(info.param ? "SignalSafe" : "Ordinary");
                         });

TEST_P(RecursiveDeleteTest, DeleteDoesNotFollowLinks) {
  const FilePath outside = Path("outside");
  ASSERT_TRUE(CreateDirectory(outside));
  ASSERT_TRUE(WriteFile(outside.Append("precious"), "x"));
  const FilePath tree = Path("tree");
  ASSERT_TRUE(CreateDirectory(tree.Append("sub/deeper")));
  ASSERT_TRUE(WriteFile(tree.Append("sub/deeper/f"), "x"));
  // One link to a folder and one to a file, at different levels. Following either could reach
  // "precious", which is checked after the deletion.
  ASSERT_TRUE(CreateSymbolicLink(outside, tree.Append("link-to-outside")));
  ASSERT_TRUE(CreateSymbolicLink(outside.Append("precious"), tree.Append("sub/link-to-file")));
  // Has to be removed without being opened, since opening it could block.
  ASSERT_EQ(mkfifo(tree.Append("sub/fifo").value().c_str(), 0600), 0);

  EXPECT_FALSE(DeleteFile(tree)) << "a non-empty folder is not deleted by DeleteFile";
  EXPECT_TRUE(Delete(tree));
  EXPECT_FALSE(PathExists(tree));
  EXPECT_TRUE(PathExists(outside.Append("precious")));

  const FilePath link = Path("link");
  ASSERT_TRUE(CreateSymbolicLink(outside, link));
  // Now the link is the path passed in. The ordinary deletion sees it through lstat(); the other
  // fails to open it as a folder and then unlinks it.
  EXPECT_TRUE(Delete(link));
  EXPECT_FALSE(PathExists(link));
  EXPECT_TRUE(PathExists(outside.Append("precious")));

  const FilePath file = Path("file");
  ASSERT_TRUE(WriteFile(file, "x"));
  EXPECT_TRUE(Delete(file));
  EXPECT_FALSE(PathExists(file));

  EXPECT_TRUE(DeleteFile(Path("missing")));
  // Both deletions treat a path that does not exist as deleted.
  EXPECT_TRUE(Delete(Path("missing")));
}

// More entries, with longer names, than one read of a folder in a signal handler holds.
TEST_P(RecursiveDeleteTest, DeletesFoldersOfManyEntries) {
  const FilePath tree = Path("tree");
  ASSERT_TRUE(CreateDirectory(tree.Append("sub")));
  // Each name has 101 to 103 characters, which makes a record of 128 bytes on Linux, so the
  // 2048-byte buffer holds at most 16 of the 300. The walk must go on reading while it removes
  // entries.
  for (int i = 0; i < 300; ++i) {
    const std::string name = std::string(100, 'n') + std::to_string(i);
    ASSERT_TRUE(WriteFile(tree.Append(name), "x"));
    ASSERT_TRUE(WriteFile(tree.Append("sub").Append(name), "x"));
  }
  EXPECT_TRUE(Delete(tree));
  EXPECT_FALSE(PathExists(tree));
}

TEST_F(FilesTest, SignalSafeDeleteStopsAtItsDepth) {
  FilePath deepest = Path("tree");
  // Runs once more than the limit, so the innermost folder is the first that is refused. With a
  // limit of 2 the tree would be "tree/d/d/d", and the third "d" would stay.
  for (int level = 0; level <= kSignalSafeDeleteMaxDepth; ++level)
    deepest = deepest.Append("d");
  ASSERT_TRUE(CreateDirectory(deepest));
  // Has to go whether it is listed before or after "d", which shows that a failure does not end
  // the loop over the entries.
  ASSERT_TRUE(WriteFile(Path("tree/beside"), "x"));
  EXPECT_FALSE(DeletePathRecursivelySignalSafe(Path("tree").value().c_str()));
  EXPECT_TRUE(DirectoryExists(deepest)) << "the folder too deep stays, and its parents";
  EXPECT_FALSE(PathExists(Path("tree/beside"))) << "what could go went";
}

TEST_F(FilesTest, CopyFileRefusesToCopyOntoItself) {
  const FilePath file = Path("f");
  ASSERT_TRUE(WriteFile(file, "contents"));
  ASSERT_TRUE(SetPosixFilePermissions(file, 0750));
  EXPECT_FALSE(CopyFile(file, file));
  ASSERT_TRUE(CreateSymbolicLink(file, Path("alias")));
  // The paths differ but lead to the same inode. Truncating before noticing that would empty the
  // source.
  EXPECT_FALSE(CopyFile(file, Path("alias")));
  EXPECT_EQ(Read(file), "contents");

  // Longer than the new contents, so that a missing truncation would show.
  ASSERT_TRUE(WriteFile(Path("g"), "a much longer old text"));
  ASSERT_TRUE(CopyFile(file, Path("g")));
  EXPECT_EQ(Read(Path("g")), "contents");
  int mode = 0;
  ASSERT_TRUE(GetPosixFilePermissions(Path("g"), &mode));
  // "g" existed with another mode, so this mode comes from the explicit fchmod().
  EXPECT_EQ(mode, 0750);
  EXPECT_FALSE(CopyFile(temp_dir_.GetPath(), Path("h")));
}

TEST_F(FilesTest, CopyDirectoryAndMove) {
  const FilePath source = Path("source");
  ASSERT_TRUE(CreateDirectory(source.Append("sub")));
  ASSERT_TRUE(WriteFile(source.Append("sub/f"), "f"));
  // Relative to the folder the link is in, so it resolves in any copy of the tree.
  ASSERT_TRUE(CreateSymbolicLink(FilePath("sub/f"), source.Append("link")));

  ASSERT_TRUE(CopyDirectory(source, Path("copy")));
  EXPECT_EQ(Read(Path("copy/sub/f")), "f");
  FilePath target;
  ASSERT_TRUE(ReadSymbolicLink(Path("copy/link"), &target));
  // The text is unchanged, so the copied link leads to the file in the copy.
  EXPECT_EQ(target.value(), "sub/f");
  EXPECT_FALSE(CopyDirectory(source, Path("copy"))) << "target exists";
  // The target's parent "source/sub" lies inside the source, so the call is refused before
  // anything is created.
  EXPECT_FALSE(CopyDirectory(source, source.Append("sub/inner"))) << "into itself";

  // Both names are in one folder, so a plain rename() is enough.
  ASSERT_TRUE(Move(Path("copy"), Path("moved")));
  EXPECT_FALSE(PathExists(Path("copy")));
  EXPECT_EQ(Read(Path("moved/sub/f")), "f");
  ASSERT_TRUE(WriteFile(Path("a"), "a"));
  ASSERT_TRUE(WriteFile(Path("b"), "b"));
  // An existing file at the destination is replaced.
  ASSERT_TRUE(Move(Path("a"), Path("b")));
  EXPECT_EQ(Read(Path("b")), "a");
  EXPECT_FALSE(Move(Path("missing"), Path("c")));
}

TEST_F(FilesTest, EnumerateIsSortedAndTyped) {
  ASSERT_TRUE(WriteFile(Path("b"), ""));
  ASSERT_TRUE(CreateDirectory(Path("a")));
  ASSERT_TRUE(WriteFile(Path("C"), ""));
  ASSERT_TRUE(CreateSymbolicLink(Path("a"), Path("d")));
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(EnumerateDirectory(temp_dir_.GetPath(), &entries));
  ASSERT_EQ(entries.size(), 4u);
  // Upper case comes before lower case in byte order, so "C" precedes "a".
  EXPECT_EQ(entries[0].path, Path("C"));
  EXPECT_EQ(entries[1].path, Path("a"));
  EXPECT_TRUE(entries[1].is_directory);
  EXPECT_EQ(entries[2].path, Path("b"));
  EXPECT_FALSE(entries[2].is_directory);
  EXPECT_EQ(entries[3].path, Path("d"));
  EXPECT_TRUE(entries[3].is_symbolic_link);
  // The link points to a folder but is reported as a link only.
  EXPECT_FALSE(entries[3].is_directory);

  EXPECT_FALSE(EnumerateDirectory(Path("missing"), &entries));
  EXPECT_FALSE(IsDirectoryEmpty(temp_dir_.GetPath()));
  ASSERT_TRUE(CreateDirectory(Path("empty")));
  EXPECT_TRUE(IsDirectoryEmpty(Path("empty")));
}

TEST_F(FilesTest, FileInfoAndLinks) {
  const FilePath file = Path("f");
  ASSERT_TRUE(WriteFile(file, "abc"));
  File::Info info;
  ASSERT_TRUE(GetFileInfo(file, &info));
  EXPECT_EQ(info.size, 3);
  EXPECT_FALSE(info.is_directory);
  EXPECT_FALSE(info.last_modified.is_null());
  // The second of slack allows for small differences between the file's timestamp and the clock
  // read here.
  EXPECT_LE(info.last_modified, Time::Now() + Seconds(1));

  ASSERT_TRUE(GetFileInfo(temp_dir_.GetPath(), &info));
  EXPECT_TRUE(info.is_directory);

  ASSERT_TRUE(CreateSymbolicLink(FilePath("nowhere"), Path("dangling")));
  // The existence test follows the link and finds nothing, while GetSymbolicLinkInfo() below
  // describes the link itself.
  EXPECT_FALSE(PathExists(Path("dangling")));
  EXPECT_FALSE(GetFileInfo(Path("dangling"), &info));
  ASSERT_TRUE(GetSymbolicLinkInfo(Path("dangling"), &info));
  EXPECT_TRUE(info.is_symbolic_link);
  FilePath target;
  ASSERT_TRUE(ReadSymbolicLink(Path("dangling"), &target));
  EXPECT_EQ(target.value(), "nowhere");
  // readlink() fails on anything that is not a link.
  EXPECT_FALSE(ReadSymbolicLink(file, &target));
}

TEST_F(FilesTest, TemporaryFilesAndDirectories) {
  FilePath file;
  ASSERT_TRUE(CreateTemporaryFileInDir(temp_dir_.GetPath(), &file));
  EXPECT_EQ(file.DirName(), temp_dir_.GetPath());
  int mode = 0;
  ASSERT_TRUE(GetPosixFilePermissions(file, &mode));
  EXPECT_EQ(mode, 0600);

  FilePath dir;
  ASSERT_TRUE(CreateTemporaryDirInDir(temp_dir_.GetPath(), "pre-", &dir));
  EXPECT_TRUE(dir.BaseName().value().starts_with("pre-"));
  ASSERT_TRUE(GetPosixFilePermissions(dir, &mode));
  EXPECT_EQ(mode, 0700);
  // The separator in the prefix is refused before a folder is created.
  EXPECT_FALSE(CreateTemporaryDirInDir(temp_dir_.GetPath(), "../escape", &dir));

  // GetTempDir honours an absolute $TMPDIR only.
  {
    ScopedEnvironmentVariableOverride tmpdir("TMPDIR", temp_dir_.GetPath().value());
    FilePath temp;
    ASSERT_TRUE(GetTempDir(&temp));
    EXPECT_EQ(temp, temp_dir_.GetPath());
    // Asks GetTempDir() for its folder, so the override applies here as well.
    ASSERT_TRUE(CreateTemporaryFile(&file));
    EXPECT_EQ(file.DirName(), temp_dir_.GetPath());
  }
  {
    ScopedEnvironmentVariableOverride tmpdir("TMPDIR", "relative/dir");
    FilePath temp;
    ASSERT_TRUE(GetTempDir(&temp));
    EXPECT_EQ(temp.value(), "/tmp");
  }
}

TEST_F(FilesTest, MakeAbsoluteFilePathResolves) {
  ASSERT_TRUE(CreateDirectory(Path("a/b")));
  ASSERT_TRUE(CreateSymbolicLink(Path("a"), Path("link")));
  // The temporary folder may itself be reached through a link, so the expected path is built from
  // its resolved form.
  const FilePath real = MakeAbsoluteFilePath(temp_dir_.GetPath());
  // "link" resolves to "a", and "b/../b" shrinks to "b".
  EXPECT_EQ(MakeAbsoluteFilePath(Path("link/b/../b")), real.Append("a/b"));
  EXPECT_TRUE(MakeAbsoluteFilePath(Path("missing")).empty());
}

TEST(ScopedTempDirTest, DeletesTakesAndSets) {
  FilePath kept;
  FilePath deleted;
  {
    ScopedTempDir dir;
    EXPECT_FALSE(dir.IsValid());
    ASSERT_TRUE(dir.CreateUniqueTempDir());
    // A second folder would make the object lose track of the first.
    EXPECT_FALSE(dir.CreateUniqueTempDir()) << "already holds one";
    deleted = dir.GetPath();
    // A folder with contents shows that the deletion at the end of the scope is recursive.
    ASSERT_TRUE(WriteFile(deleted.Append("f"), "x"));
  }
  EXPECT_FALSE(PathExists(deleted));
  {
    ScopedTempDir dir;
    ASSERT_TRUE(dir.CreateUniqueTempDir());
    // The path is handed over, so the end of the scope no longer deletes the folder.
    kept = dir.Take();
    EXPECT_FALSE(dir.IsValid());
  }
  EXPECT_TRUE(DirectoryExists(kept));
  {
    ScopedTempDir dir;
    // Set() creates the folder if it is missing and takes charge of it.
    ASSERT_TRUE(dir.Set(kept.Append("made")));
    EXPECT_TRUE(DirectoryExists(kept.Append("made")));
    ASSERT_TRUE(dir.Delete());
    EXPECT_FALSE(PathExists(kept.Append("made")));
  }
  // No object owns this folder after Take(), so the test removes it itself.
  EXPECT_TRUE(DeletePathRecursively(kept));
}

}  // namespace
}  // namespace base
