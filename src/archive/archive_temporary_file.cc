#include "src/archive/archive_temporary_file.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/file.h"
#include "engine/base/files.h"
#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/termination_signals.h"

namespace brindlex {

namespace {

constexpr std::string_view kTemporaryDirectoryPrefix = "brindlex-temp-";

// The folder once created, published for the exit hook, which must not take a lock: another
// thread may hold it when the process ends. Never freed: the hook may run after static
// destructors of other translation units.
std::atomic<const base::FilePath*> g_temporary_directory{nullptr};
// A child forked without exec inherits the hook; only the process that made the folder removes
// it. TODO: a process-id call in engine/base; getpid() stands in for it here.
pid_t g_temporary_directory_owner = 0;

base::Lock& TemporaryDirectoryLock() {
  static base::Lock* lock = new base::Lock();
  return *lock;
}

// The folder's path once more, for the signal hook, which may neither allocate nor lock. Set
// before the hook is added.
char g_temporary_directory_for_signals[PATH_MAX];

void RemoveTemporaryDirectoryAtExit() {
  const base::FilePath* directory = g_temporary_directory.load(std::memory_order_acquire);
  if (directory && getpid() == g_temporary_directory_owner)
    base::DeletePathRecursively(*directory);
}

// Closing a desktop application (log-out, a terminal's Ctrl-C or hang-up, a service stop) ends it
// by a signal, without the exit hook.
void RemoveTemporaryDirectoryOnSignal() {
  if (getpid() == g_temporary_directory_owner)
    base::DeletePathRecursivelySignalSafe(g_temporary_directory_for_signals);
}

void AddSignalHook(const base::FilePath& directory) {
  if (directory.value().size() >= sizeof(g_temporary_directory_for_signals)) {
    LOG(WARNING) << "the archive temporary folder's path is too long to be removed on a signal";
    return;
  }
  std::memcpy(g_temporary_directory_for_signals, directory.value().c_str(),
              directory.value().size() + 1);
  if (!base::AddTerminationSignalHook(&RemoveTemporaryDirectoryOnSignal))
    LOG(WARNING) << "the archive temporary folder will not be removed on a signal";
}

}  // namespace

base::FilePath GetArchiveTemporaryDirectory() {
  if (const base::FilePath* directory = g_temporary_directory.load(std::memory_order_acquire))
    return *directory;
  base::AutoLock lock(TemporaryDirectoryLock());
  if (const base::FilePath* directory = g_temporary_directory.load(std::memory_order_relaxed))
    return *directory;
  base::FilePath created;
  if (!base::CreateNewTempDirectory(kTemporaryDirectoryPrefix, &created)) {
    LOG(ERROR) << "cannot create the archive temporary folder: "
               << base::File::ErrorToString(base::File::GetLastFileError());
    return base::FilePath();
  }
  g_temporary_directory_owner = getpid();
  // std::atexit rather than the AtExitManager: not every role of the process makes a manager,
  // and the folder must go however the process ends normally.
  std::atexit(&RemoveTemporaryDirectoryAtExit);
  AddSignalHook(created);
  g_temporary_directory.store(new base::FilePath(created), std::memory_order_release);
  return created;
}

ArchiveTemporaryFile::ArchiveTemporaryFile() = default;

ArchiveTemporaryFile::~ArchiveTemporaryFile() {
  if (!path_.empty())
    base::DeleteFile(path_);
}

bool ArchiveTemporaryFile::ArchiveTemporaryFileCreate(std::string_view extension) {
  if (!path_.empty())
    return true;
  const base::FilePath directory = GetArchiveTemporaryDirectory();
  base::FilePath created;
  if (directory.empty() || !base::CreateTemporaryFileInDir(directory, &created))
    return false;
  if (extension.empty()) {
    path_ = created;
    return true;
  }
  const base::FilePath renamed(created.value() + std::string(extension));
  if (!base::Move(created, renamed)) {
    base::DeleteFile(created);
    return false;
  }
  path_ = renamed;
  return true;
}

bool ArchiveTemporaryFile::ArchiveTemporaryFileWrite(std::string_view contents) {
  if (path_.empty() || contents.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return false;
  base::File file(path_, base::File::FLAG_OPEN | base::File::FLAG_WRITE);
  if (!file.IsValid() || !file.SetLength(0))
    return false;
  if (contents.empty())
    return true;
  return file.Write(0, contents.data(), static_cast<int>(contents.size())) ==
         static_cast<int>(contents.size());
}

}  // namespace brindlex
