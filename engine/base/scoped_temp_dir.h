// ScopedTempDir: a new, private temporary directory that is deleted, with everything in it, when
// the object goes away. For tests and for per-process scratch space.
//
// Threading: thread-compatible. The destructor deletes from the disk, so destroy it where blocking
// is allowed.
#ifndef ENGINE_BASE_SCOPED_TEMP_DIR_H_
#define ENGINE_BASE_SCOPED_TEMP_DIR_H_

#include "engine/base/file_path.h"

namespace base {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ScopedTempDir(ScopedTempDir&& other) noexcept;
  ScopedTempDir& operator=(ScopedTempDir&& other);
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  // Deletes the directory; a failure is logged.
  ~ScopedTempDir();

  // Creates a unique directory (mode 0700) in the system temporary folder. False when this object
  // already holds one, or when creation fails.
  [[nodiscard]] bool CreateUniqueTempDir();
  [[nodiscard]] bool CreateUniqueTempDirUnderPath(const FilePath& base);
  // Takes charge of an existing directory, creating it when missing.
  [[nodiscard]] bool Set(const FilePath& path);

  // Deletes the directory now. True when it is gone (or none was held).
  [[nodiscard]] bool Delete();
  // Gives up ownership: the directory stays on disk. Returns its path.
  [[nodiscard]] FilePath Take();

  // The directory; only valid while IsValid().
  const FilePath& GetPath() const;
  bool IsValid() const { return !path_.empty(); }

 private:
  FilePath path_;
};

}  // namespace base

#endif  // ENGINE_BASE_SCOPED_TEMP_DIR_H_
