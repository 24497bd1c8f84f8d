/*
 * Implements file and folder operations on POSIX system calls: queries, whole-file reads and
 * writes, copies, moves, deletion, listing and temporary names. Failures come back as false or an
 * invalid File, and callers look to errno for the reason, so clean-up on an error path has to
 * preserve it. An atomic write fills a temporary file beside the target and renames it over the
 * target; a later sweep finds leftovers by name, owner, age and lock. Recursive deletion exists
 * twice, as an nftw() walk and as a walk on bare descriptors for signal handlers. Tree copies and
 * cross-device moves are built from the listing, link and single-file functions.
 */
#include "engine/base/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <utility>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/file_info_posix.h"
#include "engine/base/logging.h"

namespace base {

namespace {

// Names of the files and folders this module creates. The leading dot keeps a half-written
// state file out of directory listings that users see.
constexpr std::string_view kTempFileNamePattern = ".brindlex.XXXXXX";
constexpr std::string_view kAtomicWriteNamePrefix = ".brindlex-write.";
// mkostemp() replaces the six X's and requires them at the end of the string.
constexpr std::string_view kAtomicWriteNamePattern = ".brindlex-write.XXXXXX";
// IsAtomicWriteName() recognises leftovers by this prefix and the pattern's length, so a pattern
// that drifted from the prefix would create files the sweep never finds.
static_assert(kAtomicWriteNamePattern.starts_with(kAtomicWriteNamePrefix));
constexpr std::string_view kDefaultTempDirPrefix = "brindlex-";
constexpr std::string_view kUniqueSuffixPattern = "XXXXXX";
// Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100644 becomes
// 0644.
constexpr mode_t kPermissionMask = 07777;
// This much is taken from the caller's stack by ReadFileToStringWithMaxSize() and CopyFile().
constexpr size_t kReadChunkSize = 64 * 1024;

// Restores errno when it goes out of scope, so that clean-up calls do not hide why an operation
// failed.
class ScopedErrnoSaver {
 public:
  ScopedErrnoSaver() : saved_errno_(errno) {}
  ~ScopedErrnoSaver() { errno = saved_errno_; }

 private:
  const int saved_errno_;
};

// A descriptor that is closed when the scope ends.
class ScopedFd {
 public:
  // Takes ownership of `fd`. A negative result of a failed open is accepted and simply makes the
  // object invalid.
  explicit ScopedFd(int fd) : fd_(fd) {}
  // A copy would close the same number twice, and by the second time it may belong to another
  // file.
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (fd_ >= 0) {
      // close() may overwrite errno while the caller is returning false because of an earlier
      // error.
      ScopedErrnoSaver errno_saver;
      // On Linux an interrupted close() has already released the descriptor, so it is not retried:
      // the number may be in use by another thread.
      IGNORE_EINTR(close(fd_));
    }
  }
  int get() const { return fd_; }
  bool is_valid() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (a late write error shows up here).
  bool Close() {
    // The member is reset before closing, so the destructor does not close again even when this
    // close reports an error.
    const int fd = std::exchange(fd_, -1);
    return IGNORE_EINTR(close(fd)) == 0;
  }

 private:
  int fd_;
};

// Lets a unique_ptr own the stream, so each return path of EnumerateDirectory() closes it.
struct DirCloser {
  void operator()(DIR* stream) const { closedir(stream); }
};

// Follows links, so a link to a folder looks like a folder and a dangling link fails.
bool StatPath(const FilePath& path, struct stat* stat_info) {
  return !path.empty() && stat(path.value().c_str(), stat_info) == 0;
}

// Describes a link itself. Deleting, copying and moving rely on this to handle the link and not
// what it points to.
bool LstatPath(const FilePath& path, struct stat* stat_info) {
  return !path.empty() && lstat(path.value().c_str(), stat_info) == 0;
}

// write() may accept only part of the data, so the rest is offered again: of 100 bytes with 60
// accepted, the next call gets 40. A result of 0 counts as failure, which keeps the loop from
// spinning. Empty data succeeds without a call.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = HANDLE_EINTR(write(fd, data.data(), data.size()));
    if (written <= 0)
      return false;
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Owns `fd` from here on, even when it is -1. Close() comes last in the chain so that an error
// reported only at closing still makes the write fail; after an earlier failure the destructor
// closes and keeps errno.
bool WriteToNewDescriptor(int fd, std::string_view data) {
  ScopedFd file(fd);
  return file.is_valid() && WriteAll(file.get(), data) && file.Close();
}

// Makes `*pattern` a unique name by replacing its trailing "XXXXXX".
int MakeUniqueFile(std::string* pattern) {
  // The file is created exclusively with mode 0600 and the string is edited in place. O_CLOEXEC is
  // set at creation, leaving no moment in which a concurrently started program could inherit the
  // descriptor.
  return mkostemp(pattern->data(), O_CLOEXEC);
}

// A separator would let a prefix such as "../escape" leave the intended folder, and a NUL would
// cut the path short when it is passed as a C string.
bool IsValidNamePart(std::string_view text) {
  return text.find(FilePath::kSeparator) == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

// Called by nftw() for each entry. A nonzero result ends the walk and becomes the result of
// nftw(); an entry that someone else has already removed is no reason to stop.
int RemoveVisitedEntry(const char* path, const struct stat*, int, struct FTW*) {
  if (remove(path) == 0 || errno == ENOENT)
    return 0;
  return -1;
}

// Room for a few entries of the largest name per read of a folder in a signal handler: on the
// handler's stack, once per level.
constexpr size_t kSignalSafeListingBytes = 2048;

// The tests run left to right and stop at the terminator, so short names are not read past their
// end. "." and ".." match, "..." and ".x" do not.
bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Declared ahead because the two functions call each other, once per folder level.
bool EmptyFolderSignalSafe(int folder_fd, int depth);

// Removes the entry `name` of the folder open as `folder_fd`; `type` is its d_type.
bool RemoveEntrySignalSafe(int folder_fd, const char* name, unsigned char type, int depth) {
  // Whatever is not known to be a folder is unlinked by name. Links, FIFOs and sockets thus go
  // without being opened, and DT_UNKNOWN finds out here which kind it is.
  if (type != DT_DIR) {
    if (unlinkat(folder_fd, name, 0) == 0 || errno == ENOENT)
      return true;
    // A file system that does not report types says EISDIR for a folder.
    if (type != DT_UNKNOWN || errno != EISDIR)
      return false;
  }
  // Each level costs a listing buffer on the stack and an open descriptor, so the recursion is
  // bounded. A folder found at the limit is left in place, and so are its parents.
  if (depth >= kSignalSafeDeleteMaxDepth)
    return false;
  // Opening relative to `folder_fd` stays in the same folder even if a parent is renamed.
  // O_NOFOLLOW makes the open fail if the name has become a link, instead of leading outside the
  // tree.
  const int child_fd = openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (child_fd < 0)
    return errno == ENOENT;
  // The result can be ignored: if anything is left inside, removing the folder below fails and
  // reports it.
  EmptyFolderSignalSafe(child_fd, depth + 1);
  close(child_fd);
  return unlinkat(folder_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Removes what it can from the folder open as `folder_fd`. An entry removed while the folder is
// read may be listed again, which the ENOENT answers absorb.
bool EmptyFolderSignalSafe(int folder_fd, int depth) {
  // The kernel writes variable-length records here and they are read in place, hence the
  // alignment. opendir() is no alternative, since it allocates memory, which a signal handler must
  // not do.
  alignas(struct dirent64) char listing[kSignalSafeListingBytes];
  bool emptied = true;
  while (true) {
    // Fills the buffer with whole records and continues where the last call stopped; 0 means the
    // end of the folder.
    const ssize_t length = getdents64(folder_fd, listing, sizeof(listing));
    if (length == 0)
      return emptied;
    if (length < 0)
      return false;
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(listing + offset);
      // Steps by the record's own length. Two records of 24 and 32 bytes give a length of 56: the
      // offsets are 0 and 24, and 56 ends the loop.
      offset += entry->d_reclen;
      // The removal stands left of `&&`, so it runs even after an earlier failure; one stubborn
      // entry does not keep the others from being removed.
      if (!IsDotOrDotDot(entry->d_name))
        emptied = RemoveEntrySignalSafe(folder_fd, entry->d_name, entry->d_type, depth) && emptied;
    }
  }
}

// Whether `info` describes a temporary file of WriteFileAtomically() that its writer left: this
// user's regular file, unchanged for a while. The lock is checked by the caller.
bool LooksLikeAbandonedWrite(const struct stat& info, time_t now) {
  // Age counts from the last modification. A time ahead of `now` gives a negative age, so such a
  // file counts as fresh.
  return S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
         now - info.st_mtim.tv_sec >= kStaleAtomicWriteAgeSeconds;
}

bool IsAtomicWriteName(std::string_view name) {
  // The prefix has 16 characters and the pattern 22, so exactly six must follow:
  // ".brindlex-write.a1B2c3" matches, ".brindlex-write.short" with 21 does not. Which six they are
  // is not checked.
  return name.size() == kAtomicWriteNamePattern.size() && name.starts_with(kAtomicWriteNamePrefix);
}

// Deletes `path` when it is an abandoned temporary file of WriteFileAtomically().
bool DeleteIfAbandonedWrite(const FilePath& path, time_t now) {
  struct stat named;
  // Judged by name first, so folders, links and FIFOs are turned away without being opened.
  if (!LstatPath(path, &named) || !LooksLikeAbandonedWrite(named, now))
    return false;
  // Never waits on a FIFO swapped in meanwhile, and never follows a link.
  ScopedFd file(
      HANDLE_EINTR(open(path.value().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
  struct stat opened;
  // The name may have been given to another file between lstat() and open(). Equal device and
  // inode numbers prove that it is the same file, and the second age check notices a write made in
  // between.
  if (!file.is_valid() || fstat(file.get(), &opened) != 0 || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino || !LooksLikeAbandonedWrite(opened, now)) {
    return false;
  }
  // A live writer holds the lock until its file is renamed into place.
  if (HANDLE_EINTR(flock(file.get(), LOCK_EX | LOCK_NB)) != 0)
    return false;
  return unlink(path.value().c_str()) == 0;
}

// A failure is only logged: when this runs the rename has already happened, and reporting an error
// would suggest that the old contents are still there.
void FlushDirectory(const FilePath& dir) {
  ScopedFd directory(HANDLE_EINTR(open(dir.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!directory.is_valid() || HANDLE_EINTR(fsync(directory.get())) != 0)
    LOG(WARNING) << "Could not flush folder " << dir << ": " << strerror(errno);
}

// Works top down and stops at the first failure, leaving what was copied so far. mkdir() fails on
// an existing `to`, so trees are not merged.
bool CopyDirectoryContents(const FilePath& from, const FilePath& to, mode_t mode) {
  // The owner's bits are added because a read-only source folder would otherwise give a copy that
  // cannot be filled: 0555 becomes 0755, before the umask applies.
  if (mkdir(to.value().c_str(), (mode & kPermissionMask) | S_IRWXU) != 0)
    return false;
  std::vector<DirectoryEntry> entries;
  if (!EnumerateDirectory(from, &entries))
    return false;
  for (const DirectoryEntry& entry : entries) {
    const FilePath target = to.Append(entry.path.BaseName());
    struct stat stat_info;
    // The entry's two flags are not enough: a folder's mode is needed, and FIFOs, sockets and
    // devices must be told from regular files. Those match none of the branches below and are left
    // out of the copy.
    if (!LstatPath(entry.path, &stat_info))
      return false;
    if (S_ISDIR(stat_info.st_mode)) {
      if (!CopyDirectoryContents(entry.path, target, stat_info.st_mode))
        return false;
    } else if (S_ISLNK(stat_info.st_mode)) {
      // The link's text is copied unchanged, so a relative link inside the tree points into the
      // copy.
      FilePath link_target;
      if (!ReadSymbolicLink(entry.path, &link_target) || !CreateSymbolicLink(link_target, target))
        return false;
    } else if (S_ISREG(stat_info.st_mode)) {
      if (!CopyFile(entry.path, target))
        return false;
    }
  }
  return true;
}

}  // namespace

// access() follows links, so a dangling link does not exist by this test.
bool PathExists(const FilePath& path) {
  return !path.empty() && access(path.value().c_str(), F_OK) == 0;
}

bool DirectoryExists(const FilePath& path) {
  struct stat stat_info;
  return StatPath(path, &stat_info) && S_ISDIR(stat_info.st_mode);
}

// access() answers for the real user id, not the effective one, and only for this moment; a later
// open can still fail.
bool PathIsReadable(const FilePath& path) {
  return !path.empty() && access(path.value().c_str(), R_OK) == 0;
}

bool PathIsWritable(const FilePath& path) {
  return !path.empty() && access(path.value().c_str(), W_OK) == 0;
}

// `error` may be null. It is filled from errno, so nothing that could change errno may come
// between the two calls.
bool CreateDirectoryAndGetError(const FilePath& path, File::Error* error) {
  const bool created = CreateDirectory(path);
  if (error)
    *error = created ? File::FILE_OK : File::GetLastFileError();
  return created;
}

// Success means that the folder exists afterwards, whether or not this call made it.
bool CreateDirectory(const FilePath& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Walk up to the first folder that exists, then create the missing ones top down.
  std::vector<FilePath> missing;
  // For "/x/a/b" with only "/x" present this collects "/x/a/b" and then "/x/a"; the reverse loop
  // below creates "/x/a" first.
  for (FilePath current = path; !DirectoryExists(current); current = current.DirName()) {
    missing.push_back(current);
    // A path that is its own parent has nothing above it; without this test the walk would not
    // end.
    if (current.DirName() == current)
      break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // New folders are private to their owner. Folders that already existed are not in the list and
    // keep their mode.
    if (mkdir(it->value().c_str(), S_IRWXU) == 0)
      continue;
    // Saved because DirectoryExists() makes a system call of its own that may change errno.
    const int mkdir_errno = errno;
    // Another thread or process may have made it meanwhile.
    if (mkdir_errno == EEXIST && DirectoryExists(*it))
      continue;
    // EEXIST with no folder there means that something else has the name, which is reported as
    // ENOTDIR.
    errno = mkdir_errno == EEXIST ? ENOTDIR : mkdir_errno;
    return false;
  }
  return true;
}

// Removes one entry: a file, a link or an empty folder. A missing path counts as deleted, also
// when it vanishes between the two calls.
bool DeleteFile(const FilePath& path) {
  struct stat stat_info;
  if (!LstatPath(path, &stat_info))
    return errno == ENOENT;
  // unlink() refuses folders and rmdir() refuses everything else and folders that are not empty,
  // so the type picks the call.
  const int result =
      S_ISDIR(stat_info.st_mode) ? rmdir(path.value().c_str()) : unlink(path.value().c_str());
  return result == 0 || errno == ENOENT;
}

bool DeletePathRecursively(const FilePath& path) {
  struct stat stat_info;
  if (!LstatPath(path, &stat_info))
    return errno == ENOENT;
  // A link to a folder takes this branch too, so only the link is removed.
  if (!S_ISDIR(stat_info.st_mode))
    return DeleteFile(path);
  // Children first (FTW_DEPTH), and links are visited as links (FTW_PHYS).
  constexpr int kMaxOpenDescriptors = 64;
  // Without FTW_DEPTH a folder would be visited before its contents and could not be removed. The
  // descriptor limit does not limit the depth: in deeper trees nftw() closes folders and reopens
  // them.
  return nftw(path.value().c_str(), RemoveVisitedEntry, kMaxOpenDescriptors,
              FTW_DEPTH | FTW_PHYS) == 0;
}

// Takes a plain C string and uses only system calls and the stack, so it can run in a signal
// handler, where allocating or locking could deadlock.
bool DeletePathRecursivelySignalSafe(const char* path) {
  const int folder_fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0) {
    if (errno == ENOENT)
      return true;
    // Not a folder (a file, or a link, which is removed rather than followed).
    return (errno == ENOTDIR || errno == ELOOP) && (unlink(path) == 0 || errno == ENOENT);
  }
  // As for subfolders, rmdir() below decides the result, because it fails while anything is left.
  EmptyFolderSignalSafe(folder_fd, 0);
  close(folder_fd);
  return rmdir(path) == 0 || errno == ENOENT;
}

bool ReadFileToString(const FilePath& path, std::string* contents) {
  return ReadFileToStringWithMaxSize(path, contents, std::numeric_limits<size_t>::max());
}

// On failure `contents` holds what was read up to then, and never more than `max_size` bytes. A
// null `contents` only asks whether the file can be read.
bool ReadFileToStringWithMaxSize(const FilePath& path, std::string* contents, size_t max_size) {
  if (contents)
    contents->clear();
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  ScopedFd file(HANDLE_EINTR(open(path.value().c_str(), O_RDONLY | O_CLOEXEC)));
  if (!file.is_valid())
    return false;
  struct stat stat_info;
  if (fstat(file.get(), &stat_info) != 0)
    return false;
  // open() accepts a folder for reading, so this case is reported here before any read.
  if (S_ISDIR(stat_info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::string local_contents;
  std::string& buffer = contents ? *contents : local_contents;
  // The size is only a hint: files under /proc report 0, and the file may grow while being read.
  if (S_ISREG(stat_info.st_mode) && stat_info.st_size > 0)
    buffer.reserve(std::min(static_cast<size_t>(stat_info.st_size), max_size));
  char chunk[kReadChunkSize];
  while (true) {
    // At most `room` bytes are appended per turn, so the subtraction cannot wrap. With a limit of
    // 5, a 5-byte file fills the buffer and the one-byte probe then finds the end; with a limit of
    // 4 the probe returns a byte and the read fails.
    const size_t room = max_size - buffer.size();
    // One byte beyond the limit tells a file of exactly max_size bytes from a larger one.
    const size_t wanted = room == 0 ? 1 : std::min(room, sizeof(chunk));
    const ssize_t count = HANDLE_EINTR(read(file.get(), chunk, wanted));
    if (count < 0)
      return false;
    if (count == 0)
      return true;
    // The probe byte is not appended, so the caller still gets exactly the first `max_size` bytes.
    if (room == 0) {
      errno = EFBIG;
      return false;
    }
    buffer.append(chunk, static_cast<size_t>(count));
    if (!contents)
      buffer.clear();  // Only readability is asked; keep memory flat.
  }
}

// Truncates first and writes in place, so a failure can leave the file empty or partly written;
// WriteFileAtomically() avoids that. Mode 0666 is reduced by the umask and matters only for a new
// file.
bool WriteFile(const FilePath& path, std::string_view data) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  return WriteToNewDescriptor(
      HANDLE_EINTR(open(path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)),
      data);
}

// There is no O_CREAT, so a missing file is an error. O_APPEND moves each write to the current end
// of the file, even when others append too.
bool AppendToFile(const FilePath& path, std::string_view data) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  return WriteToNewDescriptor(
      HANDLE_EINTR(open(path.value().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)), data);
}

// A reader that opens `path` finds either the old contents or the complete new ones. On failure
// the old file stays as it was.
bool WriteFileAtomically(const FilePath& path, std::string_view data) {
  if (path.empty() || path.EndsWithSeparator()) {
    errno = EISDIR;
    return false;
  }
  // The temporary file has to be in the target's folder because rename() cannot cross file
  // systems.
  const FilePath dir = path.DirName();
  std::string temp_name = dir.Append(kAtomicWriteNamePattern).value();
  ScopedFd temp_file(MakeUniqueFile(&temp_name));
  if (!temp_file.is_valid())
    return false;
  // Held until the descriptor closes. Without lock support (some network file systems) the file
  // is still protected by its age for a while.
  HANDLE_EINTR(flock(temp_file.get(), LOCK_EX));

  // Removes the temporary file while keeping the errno of the step that failed, since unlink() may
  // set its own.
  auto fail = [&temp_name]() {
    ScopedErrnoSaver errno_saver;
    unlink(temp_name.c_str());
    return false;
  };

  struct stat existing;
  // mkostemp() creates files with mode 0600. An existing target passes its mode on, so 0640 stays
  // 0640, while a new file remains private.
  if (StatPath(path, &existing) && S_ISREG(existing.st_mode) &&
      fchmod(temp_file.get(), existing.st_mode & kPermissionMask) != 0) {
    return fail();
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an empty or partial file. Closing is checked as well, as it can report a late write error.
  if (!WriteAll(temp_file.get(), data) || HANDLE_EINTR(fsync(temp_file.get())) != 0 ||
      !temp_file.Close()) {
    return fail();
  }
  if (rename(temp_name.c_str(), path.value().c_str()) != 0)
    return fail();
  // The new contents are in place; flushing the folder makes the rename itself survive a crash.
  FlushDirectory(dir);
  return true;
}

// Looks at the folder itself and not below it. A folder that cannot be listed gives 0, and files
// that could not be deleted are not counted.
int DeleteStaleAtomicWriteFiles(const FilePath& dir) {
  std::vector<DirectoryEntry> entries;
  if (!EnumerateDirectory(dir, &entries))
    return 0;
  const time_t now = time(nullptr);
  int deleted = 0;
  for (const DirectoryEntry& entry : entries) {
    if (IsAtomicWriteName(entry.path.BaseName().value()) && DeleteIfAbandonedWrite(entry.path, now))
      ++deleted;
  }
  return deleted;
}

// Copies contents and permission bits. A failure after the truncation leaves a partial destination
// behind.
bool CopyFile(const FilePath& from, const FilePath& to) {
  if (from.empty() || to.empty()) {
    errno = ENOENT;
    return false;
  }
  ScopedFd source(HANDLE_EINTR(open(from.value().c_str(), O_RDONLY | O_CLOEXEC)));
  if (!source.is_valid())
    return false;
  struct stat source_info;
  if (fstat(source.get(), &source_info) != 0)
    return false;
  if (S_ISDIR(source_info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const mode_t mode = source_info.st_mode & kPermissionMask;
  // Not truncated at open: when both paths name the same file, truncating would destroy it.
  ScopedFd destination(
      HANDLE_EINTR(open(to.value().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode)));
  if (!destination.is_valid())
    return false;
  struct stat destination_info;
  if (fstat(destination.get(), &destination_info) != 0)
    return false;
  // Comparing device and inode also catches links and hard links, which a comparison of the paths
  // would miss. It has to come before the truncation.
  if (destination_info.st_dev == source_info.st_dev &&
      destination_info.st_ino == source_info.st_ino) {
    errno = EINVAL;
    return false;
  }
  // The mode given to open() is cut by the umask and ignored for an existing file, so it is set
  // explicitly here.
  if (HANDLE_EINTR(ftruncate(destination.get(), 0)) != 0 || fchmod(destination.get(), mode) != 0) {
    return false;
  }
  char chunk[kReadChunkSize];
  while (true) {
    const ssize_t count = HANDLE_EINTR(read(source.get(), chunk, sizeof(chunk)));
    if (count < 0)
      return false;
    if (count == 0)
      break;
    if (!WriteAll(destination.get(), std::string_view(chunk, static_cast<size_t>(count))))
      return false;
  }
  return destination.Close();
}

bool CopyDirectory(const FilePath& from, const FilePath& to) {
  struct stat stat_info;
  // A link to a folder is not followed and is refused as ENOTDIR.
  if (!LstatPath(from, &stat_info))
    return false;
  if (!S_ISDIR(stat_info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if (to.empty() || PathExists(to)) {
    errno = EEXIST;
    return false;
  }
  // Resolved paths are compared, so that links and ".." cannot hide that the target lies inside
  // the source. `to` does not exist yet, so its parent is resolved instead.
  const FilePath real_from = MakeAbsoluteFilePath(from);
  const FilePath real_to_parent = MakeAbsoluteFilePath(to.DirName());
  if (real_from.empty() || real_to_parent.empty())
    return false;
  // Copying "/s" to "/s/sub/inner" gives the parent "/s/sub", inside "/s", and is refused: the
  // copy would keep finding its own output.
  if (real_from == real_to_parent || real_from.IsParent(real_to_parent)) {
    errno = EINVAL;
    return false;
  }
  return CopyDirectoryContents(from, to, stat_info.st_mode);
}

bool Move(const FilePath& from, const FilePath& to) {
  if (from.empty() || to.empty()) {
    errno = ENOENT;
    return false;
  }
  if (rename(from.value().c_str(), to.value().c_str()) == 0)
    return true;
  // EXDEV means that the paths are on different file systems. Then the entry is copied and the
  // source deleted only once the copy is complete, so this way is not atomic.
  if (errno != EXDEV)
    return false;
  struct stat stat_info;
  if (!LstatPath(from, &stat_info))
    return false;
  if (S_ISDIR(stat_info.st_mode))
    return CopyDirectory(from, to) && DeletePathRecursively(from);
  // symlink() does not replace an existing name as rename() does, so `to` is deleted first;
  // DeleteFile() accepts that it may be missing.
  if (S_ISLNK(stat_info.st_mode)) {
    FilePath target;
    return ReadSymbolicLink(from, &target) && DeleteFile(to) && CreateSymbolicLink(target, to) &&
           DeleteFile(from);
  }
  return CopyFile(from, to) && DeleteFile(from);
}

// The output is written only on success, here and in the three queries that follow.
bool GetFileSize(const FilePath& path, int64_t* size) {
  struct stat stat_info;
  if (!StatPath(path, &stat_info))
    return false;
  *size = stat_info.st_size;
  return true;
}

bool GetFileInfo(const FilePath& path, File::Info* info) {
  struct stat stat_info;
  if (!StatPath(path, &stat_info))
    return false;
  *info = internal::FileInfoFromStat(stat_info);
  return true;
}

bool GetSymbolicLinkInfo(const FilePath& path, File::Info* info) {
  struct stat stat_info;
  if (!LstatPath(path, &stat_info))
    return false;
  *info = internal::FileInfoFromStat(stat_info);
  return true;
}

bool GetPosixFilePermissions(const FilePath& path, int* mode) {
  struct stat stat_info;
  if (!StatPath(path, &stat_info))
    return false;
  *mode = static_cast<int>(stat_info.st_mode & kPermissionMask);
  return true;
}

bool SetPosixFilePermissions(const FilePath& path, int mode) {
  // Negative values are refused too, because their sign bits lie outside the mask.
  if ((mode & ~static_cast<int>(kPermissionMask)) != 0) {
    errno = EINVAL;
    return false;
  }
  return !path.empty() && chmod(path.value().c_str(), static_cast<mode_t>(mode)) == 0;
}

// A relative $TMPDIR is ignored, as its meaning would change with the current folder. The chosen
// folder is not checked for existence.
bool GetTempDir(FilePath* path) {
  const char* tmpdir = getenv("TMPDIR");
  if (tmpdir && tmpdir[0] == FilePath::kSeparator)
    *path = FilePath(tmpdir);
  else
    *path = FilePath("/tmp");
  return true;
}

bool CreateTemporaryFile(FilePath* path) {
  FilePath temp_dir;
  return GetTempDir(&temp_dir) && CreateTemporaryFileInDir(temp_dir, path);
}

bool CreateTemporaryFileInDir(const FilePath& dir, FilePath* temp_file) {
  return CreateAndOpenTemporaryFileInDir(dir, temp_file).IsValid();
}

// The caller gets the open file and, if `temp_file` is not null, its name. The name is not written
// on failure.
File CreateAndOpenTemporaryFileInDir(const FilePath& dir, FilePath* temp_file) {
  if (dir.empty()) {
    errno = ENOENT;
    return File(File::FILE_ERROR_NOT_FOUND);
  }
  std::string name = dir.Append(kTempFileNamePattern).value();
  const int fd = MakeUniqueFile(&name);
  if (fd < 0)
    return File(File::GetLastFileError());
  if (temp_file)
    *temp_file = FilePath(name);
  return File(fd);
}

bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path) {
  FilePath temp_dir;
  return GetTempDir(&temp_dir) &&
         CreateTemporaryDirInDir(temp_dir, prefix.empty() ? kDefaultTempDirPrefix : prefix,
                                 new_temp_path);
}

// "pre-" becomes "pre-XXXXXX", and mkdtemp() fills in the X's and creates the folder with mode
// 0700.
bool CreateTemporaryDirInDir(const FilePath& base_dir, std::string_view prefix, FilePath* new_dir) {
  if (base_dir.empty() || !IsValidNamePart(prefix)) {
    errno = EINVAL;
    return false;
  }
  std::string name =
      base_dir.Append(std::string(prefix) + std::string(kUniqueSuffixPattern)).value();
  if (!mkdtemp(name.data()))
    return false;
  *new_dir = FilePath(name);
  return true;
}

FilePath MakeAbsoluteFilePath(const FilePath& input) {
  if (input.empty())
    return FilePath();
  // Given a null buffer, realpath() allocates the result with malloc(), so free() has to release
  // it. A path that does not exist gives an empty result.
  std::unique_ptr<char, decltype(&free)> resolved(realpath(input.value().c_str(), nullptr), &free);
  return resolved ? FilePath(resolved.get()) : FilePath();
}

bool GetCurrentDirectory(FilePath* path) {
  std::unique_ptr<char, decltype(&free)> current(getcwd(nullptr, 0), &free);
  if (!current)
    return false;
  *path = FilePath(current.get());
  return true;
}

// The current folder belongs to the process, so this changes the meaning of relative paths in all
// threads.
bool SetCurrentDirectory(const FilePath& path) {
  return !path.empty() && chdir(path.value().c_str()) == 0;
}

bool EnumerateDirectory(const FilePath& dir, std::vector<DirectoryEntry>* entries) {
  entries->clear();
  if (dir.empty()) {
    errno = ENOENT;
    return false;
  }
  std::unique_ptr<DIR, DirCloser> stream(opendir(dir.value().c_str()));
  if (!stream)
    return false;
  while (true) {
    // readdir() returns null both at the end and on an error, and only errno tells them apart. It
    // is cleared each turn because calls further down may have set it.
    errno = 0;
    const dirent* entry = readdir(stream.get());
    if (!entry) {
      if (errno != 0)
        return false;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == FilePath::kCurrentDirectory || name == FilePath::kParentDirectory)
      continue;
    DirectoryEntry result;
    result.path = dir.Append(name);
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      // Some file systems do not fill in the type.
      struct stat stat_info;
      if (LstatPath(result.path, &stat_info)) {
        // Only the two flags below are derived from the type, so FIFOs and the like may pass as
        // DT_REG. If lstat() fails, both flags stay false.
        type = S_ISDIR(stat_info.st_mode) ? DT_DIR : S_ISLNK(stat_info.st_mode) ? DT_LNK : DT_REG;
      }
    }
    result.is_directory = type == DT_DIR;
    result.is_symbolic_link = type == DT_LNK;
    entries->push_back(std::move(result));
  }
  // readdir() promises no order; sorting makes the result repeatable.
  std::sort(entries->begin(), entries->end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.path < b.path; });
  return true;
}

// A folder that is missing or cannot be listed is not empty by this test.
bool IsDirectoryEmpty(const FilePath& dir) {
  std::vector<DirectoryEntry> entries;
  return EnumerateDirectory(dir, &entries) && entries.empty();
}

// The target need not exist. The global qualifier is needed because the parameter `symlink` hides
// the function.
bool CreateSymbolicLink(const FilePath& target, const FilePath& symlink) {
  return !target.empty() && !symlink.empty() &&
         ::symlink(target.value().c_str(), symlink.value().c_str()) == 0;
}

bool ReadSymbolicLink(const FilePath& symlink, FilePath* target) {
  if (symlink.empty()) {
    errno = ENOENT;
    return false;
  }
  // A link's text is bounded by PATH_MAX on this platform; one byte more detects truncation.
  std::string buffer(PATH_MAX + 1, '\0');
  // readlink() cuts long text without an error and adds no terminator, so a completely filled
  // buffer is treated as truncated and the string is shortened to the returned length.
  const ssize_t length = readlink(symlink.value().c_str(), buffer.data(), buffer.size());
  if (length < 0)
    return false;
  if (static_cast<size_t>(length) >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  buffer.resize(static_cast<size_t>(length));
  *target = FilePath(buffer);
  return true;
}

}  // namespace base
