// File: an open file of the local file system, owning its descriptor.
//
// A File is created valid (open) or invalid; an invalid File carries the reason in
// error_details(). Reads and writes are blocking calls: use them on threads that may block (the
// thread pool's blocking tasks, the IO thread never). Descriptors are opened close-on-exec, so a
// child process receives only what is handed to it explicitly.
//
// Threading: thread-compatible. One File may be used from any one thread at a time; move it to
// hand it over. The positional calls (Read, Write at an offset) do not move the current position.
#ifndef ENGINE_BASE_FILE_H_
#define ENGINE_BASE_FILE_H_

#include <cstdint>
#include <string>

#include "engine/base/file_path.h"
#include "engine/base/time.h"

namespace base {

using PlatformFile = int;
inline constexpr PlatformFile kInvalidPlatformFile = -1;

class File {
 public:
  // Exactly one of the first five flags says what happens with an existing or missing file; at
  // least one of FLAG_READ, FLAG_WRITE and FLAG_APPEND says what the file is opened for. The
  // dispositions that may create or truncate a file also need FLAG_WRITE or FLAG_APPEND. Any
  // other combination gives an invalid File with FILE_ERROR_INVALID_OPERATION.
  enum Flags : uint32_t {
    FLAG_OPEN = 1 << 0,            // Opens an existing file; fails when it is missing.
    FLAG_CREATE = 1 << 1,          // Creates a new file; fails when it exists.
    FLAG_OPEN_ALWAYS = 1 << 2,     // Opens, creating the file when missing.
    FLAG_CREATE_ALWAYS = 1 << 3,   // Creates, truncating an existing file.
    FLAG_OPEN_TRUNCATED = 1 << 4,  // Opens an existing file and truncates it.
    FLAG_READ = 1 << 5,
    FLAG_WRITE = 1 << 6,
    FLAG_APPEND = 1 << 7,  // Every write goes to the end, whatever the offset given.
    // Opens without waiting (the open of a FIFO would wait for a writer) and fails with
    // FILE_ERROR_NOT_A_FILE unless the path names a regular file; reads then block as usual.
    // For files an outside party names, which must not hang or stream without end.
    FLAG_REGULAR_FILE_ONLY = 1 << 8,
  };

  // Why an operation failed. The values are stable: they cross process boundaries.
  enum Error {
    FILE_OK = 0,
    FILE_ERROR_FAILED = -1,
    FILE_ERROR_IN_USE = -2,
    FILE_ERROR_EXISTS = -3,
    FILE_ERROR_NOT_FOUND = -4,
    FILE_ERROR_ACCESS_DENIED = -5,
    FILE_ERROR_TOO_MANY_OPENED = -6,
    FILE_ERROR_NO_MEMORY = -7,
    FILE_ERROR_NO_SPACE = -8,
    FILE_ERROR_NOT_A_DIRECTORY = -9,
    FILE_ERROR_INVALID_OPERATION = -10,
    FILE_ERROR_SECURITY = -11,
    FILE_ERROR_ABORT = -12,
    FILE_ERROR_NOT_A_FILE = -13,
    FILE_ERROR_NOT_EMPTY = -14,
    FILE_ERROR_INVALID_URL = -15,
    FILE_ERROR_IO = -16,
    FILE_ERROR_MAX = -17,
  };

  enum Whence { FROM_BEGIN = 0, FROM_CURRENT = 1, FROM_END = 2 };

  // What the file system says about a file.
  struct Info {
    int64_t size = 0;
    bool is_directory = false;
    // Only set by GetFileInfo() on the link itself; an open File never is one.
    bool is_symbolic_link = false;
    Time last_modified;
    Time last_accessed;
    // The time of the last status change: this platform keeps no creation time for every file
    // system.
    Time creation_time;
  };

  // An invalid File with FILE_ERROR_FAILED.
  File();
  File(const FilePath& path, uint32_t flags);
  // Takes ownership of `platform_file` (which may be kInvalidPlatformFile).
  explicit File(PlatformFile platform_file);
  // An invalid File that reports `error_details`.
  explicit File(Error error_details);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Closes any open descriptor, then opens `path`.
  void Initialize(const FilePath& path, uint32_t flags);

  bool IsValid() const { return file_ != kInvalidPlatformFile; }
  // FILE_OK for a valid File; otherwise why it could not be opened.
  Error error_details() const { return error_details_; }
  // True when the last Initialize() created the file (FLAG_CREATE, FLAG_CREATE_ALWAYS, or
  // FLAG_OPEN_ALWAYS on a missing file).
  bool created() const { return created_; }

  // Still owned by this File.
  PlatformFile GetPlatformFile() const { return file_; }
  // Hands the descriptor to the caller; this File becomes invalid.
  PlatformFile TakePlatformFile();
  // A second File on the same open file (close-on-exec); invalid, with the reason, when this one
  // is or the system refuses a new descriptor.
  File Duplicate() const;
  void Close();

  // The new position, or -1.
  int64_t Seek(Whence whence, int64_t offset);

  // Reads up to `size` bytes at `offset`, retrying short reads until `size` bytes or the end of
  // the file. Returns the number read (0 at the end), or -1 on error or on a negative argument.
  int Read(int64_t offset, char* data, int size);
  int ReadAtCurrentPos(char* data, int size);
  // Writes all `size` bytes (retrying short writes) at `offset` (at the end with FLAG_APPEND).
  // Returns `size`, or -1.
  int Write(int64_t offset, const char* data, int size);
  int WriteAtCurrentPos(const char* data, int size);

  // -1 on error.
  int64_t GetLength() const;
  bool SetLength(int64_t length);
  // Flushes the file's data and metadata to the device (fsync).
  bool Flush();
  bool GetInfo(Info* info) const;

  // The error for an errno value, and for the errno of the calling thread.
  static Error OSErrorToFileError(int saved_errno);
  static Error GetLastFileError();
  // "FILE_ERROR_NOT_FOUND" and so on: the enumerator's name, for logs.
  static std::string ErrorToString(Error error);

 private:
  // For FLAG_REGULAR_FILE_ONLY: keeps `descriptor` blocking when it is a regular file, else closes
  // it and records why.
  bool KeepIfRegularFile(PlatformFile descriptor);
  PlatformFile file_ = kInvalidPlatformFile;
  Error error_details_ = FILE_ERROR_FAILED;
  bool created_ = false;
  bool append_ = false;
};

}  // namespace base

#endif  // ENGINE_BASE_FILE_H_
