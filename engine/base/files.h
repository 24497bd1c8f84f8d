// Operations on files and folders of the local file system, by path.
//
// Every function blocks on the disk: call them where blocking is allowed (the thread pool's
// blocking tasks, start-up, tests), never on the UI or IO thread. Functions that answer false
// leave errno set by the failing call, so File::GetLastFileError() tells why.
//
// None of them follows a symbolic link where that would act on something outside the path named:
// DeleteFile() and DeletePathRecursively() remove links, not what they point to, and directory
// enumeration does not descend into linked folders.
//
// Threading: any thread; the functions keep no state. Concurrent changes to the same paths by
// other threads or processes are the file system's business.
#ifndef ENGINE_BASE_FILES_H_
#define ENGINE_BASE_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_path.h"

namespace base {

// Existence follows symbolic links: a dangling link does not exist.
bool PathExists(const FilePath& path);
bool DirectoryExists(const FilePath& path);
bool PathIsReadable(const FilePath& path);
bool PathIsWritable(const FilePath& path);

// Creates `path` and any missing parents, each readable, writable and searchable by its owner
// only (0700), as the platform's own does: the folders the runtime makes hold the user's data.
// True also when it already exists as a directory (its mode is left as it is); false when it, or
// a parent, exists as something else.
bool CreateDirectory(const FilePath& path);
bool CreateDirectoryAndGetError(const FilePath& path, File::Error* error);

// Deletes a file, a symbolic link or an empty directory. True also when nothing was there.
bool DeleteFile(const FilePath& path);
// Deletes `path` and, for a directory, everything below it. True also when nothing was there.
bool DeletePathRecursively(const FilePath& path);
// DeletePathRecursively() for a signal handler: async-signal-safe calls only, no allocation and no
// lock. `path` is zero-terminated. Folders nested more than kSignalSafeDeleteMaxDepth levels below
// it stay, and with them their parents. True when nothing is left.
inline constexpr int kSignalSafeDeleteMaxDepth = 16;
bool DeletePathRecursivelySignalSafe(const char* path);

// Reads the whole file into `*contents` (which may be null to only test readability). With a
// `max_size`, reads at most that many bytes and answers false when the file is larger; whatever
// was read stays in `*contents`. Pass a limit for files that outside parties can grow.
bool ReadFileToString(const FilePath& path, std::string* contents);
bool ReadFileToStringWithMaxSize(const FilePath& path, std::string* contents, size_t max_size);

// Creates or truncates the file and writes `data`. Not atomic: a crash can leave a partial file.
bool WriteFile(const FilePath& path, std::string_view data);
bool AppendToFile(const FilePath& path, std::string_view data);
// Replaces the file's contents so that, whatever happens, a reader finds either the old contents
// or the new, never a mix: writes a temporary file in the same folder, flushes it to the device,
// renames it over `path` and flushes the folder. An existing file's permission bits carry over; a
// new file is readable and writable by its owner only. On failure the old file is untouched and
// no temporary file is left behind. Every state file of the runtime is written this way. The
// temporary file is locked (flock) while it is written, so that a clean-up can tell it from one
// that a killed writer left.
bool WriteFileAtomically(const FilePath& path, std::string_view data);
// Deletes from `dir` (not below it) the temporary files that WriteFileAtomically() left when its
// process was killed mid-write: files with its temporary name that are regular files of this
// user, that no writer holds locked and that nobody changed for kStaleAtomicWriteAge (so that a
// writer between creating its file and locking it keeps it). Anything else is left alone. Answers
// how many were deleted.
inline constexpr int64_t kStaleAtomicWriteAgeSeconds = 60;
int DeleteStaleAtomicWriteFiles(const FilePath& dir);

// Copies a file's contents and permission bits. Refuses (false) when `from` is a directory or when
// both paths name the same file, which truncating would destroy.
bool CopyFile(const FilePath& from, const FilePath& to);
// Copies a directory tree; symbolic links are copied as links. `to` must not exist yet.
// Sockets, pipes and device nodes are skipped. Refuses to copy a directory into itself.
bool CopyDirectory(const FilePath& from, const FilePath& to);
// Renames `from` to `to`, replacing a file at `to`; across file systems, copies and then deletes.
bool Move(const FilePath& from, const FilePath& to);

bool GetFileSize(const FilePath& path, int64_t* size);
// Follows symbolic links (so `info->is_symbolic_link` stays false).
bool GetFileInfo(const FilePath& path, File::Info* info);
// Like GetFileInfo(), for the link itself when `path` is a symbolic link.
bool GetSymbolicLinkInfo(const FilePath& path, File::Info* info);
bool GetPosixFilePermissions(const FilePath& path, int* mode);
bool SetPosixFilePermissions(const FilePath& path, int mode);

// The system temporary folder: $TMPDIR when it is an absolute path, else "/tmp".
bool GetTempDir(FilePath* path);
// Creates a new, empty file readable and writable by its owner only, with a unique name, in the
// temporary folder or in `dir`, and stores its path.
bool CreateTemporaryFile(FilePath* path);
bool CreateTemporaryFileInDir(const FilePath& dir, FilePath* temp_file);
// Same, and hands back the open file (invalid on failure).
File CreateAndOpenTemporaryFileInDir(const FilePath& dir, FilePath* temp_file);
// Creates a new directory (mode 0700) with a unique name that starts with `prefix`, in the
// temporary folder or in `base_dir`. A prefix that holds a separator is refused.
bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path);
bool CreateTemporaryDirInDir(const FilePath& base_dir, std::string_view prefix, FilePath* new_dir);

// The absolute, canonical form of an existing path (symbolic links, "." and ".." resolved), or
// an empty path when it does not exist.
FilePath MakeAbsoluteFilePath(const FilePath& input);

bool GetCurrentDirectory(FilePath* path);
bool SetCurrentDirectory(const FilePath& path);

// One entry of a directory listing.
struct DirectoryEntry {
  FilePath path;              // The directory's path joined with the entry's name.
  bool is_directory = false;  // Of the entry itself: a link to a folder is not a directory.
  bool is_symbolic_link = false;
};
// Lists the entries of `dir` (never "." or ".."), sorted by name in byte order so that results
// are the same on every run. False when `dir` cannot be read.
bool EnumerateDirectory(const FilePath& dir, std::vector<DirectoryEntry>* entries);
bool IsDirectoryEmpty(const FilePath& dir);

bool CreateSymbolicLink(const FilePath& target, const FilePath& symlink);
bool ReadSymbolicLink(const FilePath& symlink, FilePath* target);

}  // namespace base

#endif  // ENGINE_BASE_FILES_H_
