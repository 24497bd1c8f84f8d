/*
 * Implements File on POSIX descriptors. Initialize() checks the flags, turns them into open()
 * flags and stores either a descriptor or an error; the I/O methods then work on file_ and refuse
 * when it is invalid. A File owns its descriptor: moving hands it over, Close() and the destructor
 * release it, and TakePlatformFile() gives it up. Failures to open or duplicate go through the
 * errno table at the end, while reads, writes and seeks answer -1.
 */
#include "engine/base/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/file_info_posix.h"

namespace base {

namespace {

constexpr uint32_t kDispositionFlags = File::FLAG_OPEN | File::FLAG_CREATE |
                                       File::FLAG_OPEN_ALWAYS | File::FLAG_CREATE_ALWAYS |
                                       File::FLAG_OPEN_TRUNCATED;
constexpr uint32_t kAccessFlags = File::FLAG_READ | File::FLAG_WRITE | File::FLAG_APPEND;

// Subtracting one flips the lowest set bit and those below it, so the AND clears that bit: 0110 &
// 0101 leaves 0100, meaning two bits were set, while 0100 & 0011 leaves 0.
bool HasExactlyOneBit(uint32_t bits) {
  return bits != 0 && (bits & (bits - 1)) == 0;
}

Time TimeFromTimespec(const timespec& value) {
  // The cast comes before the multiplication so that it is done in 64 bits. Nanoseconds are cut to
  // whole microseconds: 2 s and 1500 ns become 2000001.
  return Time::UnixEpoch() +
         Microseconds(static_cast<int64_t>(value.tv_sec) * 1000000 + value.tv_nsec / 1000);
}

}  // namespace

namespace internal {

File::Info FileInfoFromStat(const struct stat& stat_info) {
  File::Info info;
  info.size = stat_info.st_size;
  info.is_directory = S_ISDIR(stat_info.st_mode);
  // True only for a stat taken of the link itself, as lstat() does; a stat that follows links
  // describes the target.
  info.is_symbolic_link = S_ISLNK(stat_info.st_mode);
  info.last_modified = TimeFromTimespec(stat_info.st_mtim);
  info.last_accessed = TimeFromTimespec(stat_info.st_atim);
  info.creation_time = TimeFromTimespec(stat_info.st_ctim);
  return info;
}

}  // namespace internal

File::File() = default;

File::File(const FilePath& path, uint32_t flags) {
  Initialize(path, flags);
}

// Takes ownership of the descriptor, which this object will close. Only the invalid value is
// detected here; the kernel isn't asked whether the number is open.
File::File(PlatformFile platform_file)
    : file_(platform_file),
      error_details_(platform_file == kInvalidPlatformFile ? FILE_ERROR_FAILED : FILE_OK) {}

File::File(Error error_details) : error_details_(error_details) {}

// The source is left without a descriptor, so its destructor closes nothing.
File::File(File&& other) noexcept
    : file_(std::exchange(other.file_, kInvalidPlatformFile)),
      error_details_(other.error_details_),
      created_(other.created_),
      append_(other.append_) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor and leave the object invalid.
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, kInvalidPlatformFile);
    error_details_ = other.error_details_;
    created_ = other.created_;
    append_ = other.append_;
  }
  return *this;
}

File::~File() {
  Close();
}

// Each early return leaves file_ invalid, because the descriptor is stored only after the last
// check; error_details_ then holds the reason.
void File::Initialize(const FilePath& path, uint32_t flags) {
  Close();
  created_ = false;
  append_ = false;
  const uint32_t disposition = flags & kDispositionFlags;
  const uint32_t access = flags & kAccessFlags;
  // Appending counts as writing, so FLAG_APPEND alone is enough to create a file.
  const bool writes = flags & (FLAG_WRITE | FLAG_APPEND);
  if (!HasExactlyOneBit(disposition) || access == 0 ||
      (flags & ~(kDispositionFlags | kAccessFlags | FLAG_REGULAR_FILE_ONLY)) ||
      (disposition != FLAG_OPEN && !writes)) {
    // Creating or truncating a file that is opened for reading only is a contradiction.
    error_details_ = FILE_ERROR_INVALID_OPERATION;
    return;
  }
  if (path.empty()) {
    error_details_ = FILE_ERROR_NOT_FOUND;
    return;
  }

  // Set in open() itself, so that no other thread can fork and exec before the descriptor is
  // marked.
  int open_flags = O_CLOEXEC;
  if (flags & FLAG_READ)
    open_flags |= writes ? O_RDWR : O_RDONLY;
  else
    open_flags |= O_WRONLY;
  if (flags & FLAG_APPEND)
    open_flags |= O_APPEND;
  const bool regular_only = flags & FLAG_REGULAR_FILE_ONLY;
  // Opening a pipe for reading would otherwise wait until a writer appears. KeepIfRegularFile()
  // clears the flag again.
  if (regular_only)
    open_flags |= O_NONBLOCK;
  switch (disposition) {
    case FLAG_CREATE:
      // With O_EXCL an existing file fails with EEXIST, reported as FILE_ERROR_EXISTS, and its
      // contents stay untouched.
      open_flags |= O_CREAT | O_EXCL;
      break;
    case FLAG_CREATE_ALWAYS:
      open_flags |= O_CREAT | O_TRUNC;
      break;
    case FLAG_OPEN_TRUNCATED:
      // Without O_CREAT a missing file is an error here, unlike with FLAG_CREATE_ALWAYS.
      open_flags |= O_TRUNC;
      break;
    case FLAG_OPEN_ALWAYS:
      // Try without O_CREAT first so that created() can tell the two cases apart.
      break;
    // Only FLAG_OPEN gets here, as the check above lets exactly one disposition through.
    default:
      break;
  }

  constexpr mode_t kMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // umask
  int descriptor = HANDLE_EINTR(open(path.value().c_str(), open_flags, kMode));
  if (disposition == FLAG_OPEN_ALWAYS && descriptor < 0 && errno == ENOENT) {
    // O_EXCL ensures that success means this call made the file, so created_ can't claim one that
    // another process made in between.
    descriptor = HANDLE_EINTR(open(path.value().c_str(), open_flags | O_CREAT | O_EXCL, kMode));
    if (descriptor >= 0)
      created_ = true;
  }
  if (descriptor < 0) {
    error_details_ = GetLastFileError();
    return;
  }
  if (regular_only && !KeepIfRegularFile(descriptor)) {
    created_ = false;
    return;
  }
  // FLAG_CREATE_ALWAYS reports created even when it emptied an existing file.
  if (disposition == FLAG_CREATE || disposition == FLAG_CREATE_ALWAYS)
    created_ = true;
  file_ = descriptor;
  append_ = flags & FLAG_APPEND;
  error_details_ = FILE_OK;
}

// Closes the descriptor when it refuses, so the caller must not use it after false. A failing
// fstat() is reported as not a file too.
bool File::KeepIfRegularFile(PlatformFile descriptor) {
  struct stat stat_info;
  if (fstat(descriptor, &stat_info) != 0 || !S_ISREG(stat_info.st_mode)) {
    error_details_ = FILE_ERROR_NOT_A_FILE;
    IGNORE_EINTR(close(descriptor));
    return false;
  }
  // Only the open was not to wait; reads of a regular file never do anyway.
  const int status = fcntl(descriptor, F_GETFL);
  // F_SETFL replaces the status flags as a set, so the current ones are read first; otherwise
  // O_APPEND would be lost.
  if (status != -1)
    fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK);
  return true;
}

File File::Duplicate() const {
  if (!IsValid())
    return File(error_details_);
  // The copy gets the lowest free number and is closed on exec, which plain dup() would not
  // arrange. Both descriptors share one file position.
  const int copy = HANDLE_EINTR(fcntl(file_, F_DUPFD_CLOEXEC, 0));
  if (copy < 0)
    return File(GetLastFileError());
  return File(copy);
}

// The caller must close the result; Close() and the destructor do nothing afterwards.
PlatformFile File::TakePlatformFile() {
  return std::exchange(file_, kInvalidPlatformFile);
}

void File::Close() {
  if (!IsValid())
    return;
  // Never retried: on this platform the descriptor is gone even when close() reports EINTR, and
  // a retry could close a descriptor another thread has just been given.
  IGNORE_EINTR(close(std::exchange(file_, kInvalidPlatformFile)));
}

int64_t File::Seek(Whence whence, int64_t offset) {
  if (!IsValid())
    return -1;
  // A narrower off_t would cut large offsets in the casts below.
  static_assert(sizeof(off_t) == sizeof(int64_t), "large-file support is required");
  const int native_whence = whence == FROM_BEGIN     ? SEEK_SET
                            : whence == FROM_CURRENT ? SEEK_CUR
                                                     : SEEK_END;
  // Answers the new position from the start of the file, so Seek(FROM_CURRENT, 0) just asks for
  // it.
  return lseek(file_, static_cast<off_t>(offset), native_whence);
}

int File::Read(int64_t offset, char* data, int size) {
  if (!IsValid() || offset < 0 || size < 0 || (size > 0 && !data))
    return -1;
  int total = 0;
  // pread() may deliver less than asked, so only the end of the file ends the loop early. With 15
  // bytes in the file, reading 16 at offset 10 gets 5, then 0, and answers 5.
  while (total < size) {
    const ssize_t count = HANDLE_EINTR(pread(file_, data + total, static_cast<size_t>(size - total),
                                             static_cast<off_t>(offset + total)));
    if (count < 0)
      return -1;
    if (count == 0)
      break;
    total += static_cast<int>(count);
  }
  return total;
}

int File::ReadAtCurrentPos(char* data, int size) {
  if (!IsValid() || size < 0 || (size > 0 && !data))
    return -1;
  int total = 0;
  while (total < size) {
    const ssize_t count =
        HANDLE_EINTR(read(file_, data + total, static_cast<size_t>(size - total)));
    // An error part way answers -1, although the position has already moved past the bytes read
    // before it.
    if (count < 0)
      return -1;
    if (count == 0)
      break;
    total += static_cast<int>(count);
  }
  return total;
}

int File::Write(int64_t offset, const char* data, int size) {
  // pwrite() on a file opened with O_APPEND appends on this platform anyway; writing at the
  // current position says so plainly.
  if (append_)
    return WriteAtCurrentPos(data, size);
  if (!IsValid() || offset < 0 || size < 0 || (size > 0 && !data))
    return -1;
  int total = 0;
  while (total < size) {
    const ssize_t count =
        HANDLE_EINTR(pwrite(file_, data + total, static_cast<size_t>(size - total),
                            static_cast<off_t>(offset + total)));
    // Zero counts as failure here, since a write that makes no progress would repeat forever.
    if (count <= 0)
      return -1;
    total += static_cast<int>(count);
  }
  return total;
}

int File::WriteAtCurrentPos(const char* data, int size) {
  if (!IsValid() || size < 0 || (size > 0 && !data))
    return -1;
  int total = 0;
  while (total < size) {
    const ssize_t count =
        HANDLE_EINTR(write(file_, data + total, static_cast<size_t>(size - total)));
    if (count <= 0)
      return -1;
    total += static_cast<int>(count);
  }
  return total;
}

// Asks fstat() rather than seeking to the end, which would move the current position.
int64_t File::GetLength() const {
  struct stat stat_info;
  if (!IsValid() || fstat(file_, &stat_info) != 0)
    return -1;
  return stat_info.st_size;
}

bool File::SetLength(int64_t length) {
  if (!IsValid() || length < 0)
    return false;
  // Growing the file fills the new part with zeros; the current position stays put in either case.
  return HANDLE_EINTR(ftruncate(file_, static_cast<off_t>(length))) == 0;
}

bool File::Flush() {
  return IsValid() && HANDLE_EINTR(fsync(file_)) == 0;
}

bool File::GetInfo(Info* info) const {
  struct stat stat_info;
  if (!IsValid() || fstat(file_, &stat_info) != 0)
    return false;
  *info = internal::FileInfoFromStat(stat_info);
  return true;
}

// static
File::Error File::OSErrorToFileError(int saved_errno) {
  // Errors that callers would handle alike share one value, and whatever isn't listed, such as
  // EXDEV, becomes FILE_ERROR_FAILED.
  switch (saved_errno) {
    case 0:
      return FILE_OK;
    case EACCES:
    case EISDIR:
    case EROFS:
    case EPERM:
      return FILE_ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
      return FILE_ERROR_IN_USE;
    case EEXIST:
      return FILE_ERROR_EXISTS;
    case EIO:
      return FILE_ERROR_IO;
    case ENOENT:
      return FILE_ERROR_NOT_FOUND;
    case ENFILE:
    case EMFILE:
      return FILE_ERROR_TOO_MANY_OPENED;
    case ENOMEM:
      return FILE_ERROR_NO_MEMORY;
    case ENOSPC:
    // An exhausted quota or a file over the size limit is reported like a full disk.
    case EDQUOT:
    case EFBIG:
      return FILE_ERROR_NO_SPACE;
    case ENOTDIR:
      return FILE_ERROR_NOT_A_DIRECTORY;
    case ENOTEMPTY:
      return FILE_ERROR_NOT_EMPTY;
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
    case EBADF:
      return FILE_ERROR_INVALID_OPERATION;
    default:
      return FILE_ERROR_FAILED;
  }
}

// static
File::Error File::GetLastFileError() {
  // Call this straight after the failing call, before anything else can overwrite errno.
  return OSErrorToFileError(errno);
}

}  // namespace base
