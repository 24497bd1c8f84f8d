/*
 * Ties a directory on disk to path_, where an empty path means that none is held. The methods that
 * acquire a directory refuse while one is held, so it cannot be forgotten on disk. Delete() and
 * Take() empty the path, after which the object can be used again.
 */
#include "engine/base/scoped_temp_dir.h"

#include <utility>

#include "engine/base/files.h"
#include "engine/base/logging.h"

namespace base {

namespace {

constexpr std::string_view kScopedDirPrefix = "brindlex-scoped-";

}  // namespace

ScopedTempDir::ScopedTempDir() = default;

ScopedTempDir::ScopedTempDir(ScopedTempDir&& other) noexcept
    : path_(std::exchange(other.path_, FilePath())) {}

ScopedTempDir& ScopedTempDir::operator=(ScopedTempDir&& other) {
  if (this != &other) {
    if (IsValid() && !Delete())
      LOG(WARNING) << "Could not delete temporary directory " << path_;
    // Reached even when the deletion failed; the old directory then stays on disk, named only in
    // the log.
    path_ = std::exchange(other.path_, FilePath());
  }
  return *this;
}

ScopedTempDir::~ScopedTempDir() {
  if (IsValid() && !Delete())
    LOG(WARNING) << "Could not delete temporary directory " << path_;
}

bool ScopedTempDir::CreateUniqueTempDir() {
  if (IsValid())
    return false;
  return CreateNewTempDirectory(kScopedDirPrefix, &path_);
}

bool ScopedTempDir::CreateUniqueTempDirUnderPath(const FilePath& base) {
  if (IsValid() || !CreateDirectory(base))
    return false;
  return CreateTemporaryDirInDir(base, kScopedDirPrefix, &path_);
}

bool ScopedTempDir::Set(const FilePath& path) {
  if (IsValid() || path.empty() || !CreateDirectory(path))
    return false;
  path_ = path;
  return true;
}

bool ScopedTempDir::Delete() {
  if (!IsValid())
    return true;
  if (!DeletePathRecursively(path_))
    return false;
  // Cleared only after success, so that a failed deletion can be tried again, at the latest by the
  // destructor.
  path_.clear();
  return true;
}

FilePath ScopedTempDir::Take() {
  return std::exchange(path_, FilePath());
}

const FilePath& ScopedTempDir::GetPath() const {
  CHECK(IsValid()) << "ScopedTempDir holds no directory ";
  return path_;
}

}  // namespace base
