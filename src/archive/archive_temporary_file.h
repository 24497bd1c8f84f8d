// ArchiveTemporaryFile: a real file holding a copy of one packed archive entry, for consumers
// that need a path the operating system can open (native modules, image decoders).
//
// Every copy lives in the process's archive temporary folder, a private folder (mode 0700) made
// in the system temporary folder on first use. The folder, with every copy in it, is removed when
// the process ends normally (an exit hook), even though the readers that own the copies are never
// destroyed, and when SIGTERM, SIGINT or SIGHUP ends it (a termination signal hook,
// engine/base/termination_signals.h). Destroying an ArchiveTemporaryFile deletes its copy at
// once.
//
// Threading: an object belongs to one thread at a time (the reader uses it under its lock). The
// methods block on the disk.
#ifndef SRC_ARCHIVE_ARCHIVE_TEMPORARY_FILE_H_
#define SRC_ARCHIVE_ARCHIVE_TEMPORARY_FILE_H_

#include <string_view>

#include "engine/base/file_path.h"

namespace brindlex {

class ArchiveTemporaryFile {
 public:
  ArchiveTemporaryFile();
  ArchiveTemporaryFile(const ArchiveTemporaryFile&) = delete;
  ArchiveTemporaryFile& operator=(const ArchiveTemporaryFile&) = delete;
  // Deletes the file when one was created.
  ~ArchiveTemporaryFile();

  // Creates the file once: a new, empty file readable and writable by its owner only, named with
  // `extension` (with its dot, or empty for none) at the end so that the consumer recognises
  // its type. True at once when the file already exists.
  bool ArchiveTemporaryFileCreate(std::string_view extension);

  // Replaces the file's contents with `contents`. False unless the file was created and every
  // byte was written.
  bool ArchiveTemporaryFileWrite(std::string_view contents);

  // Empty until ArchiveTemporaryFileCreate succeeds.
  const base::FilePath& path() const { return path_; }

 private:
  base::FilePath path_;
};

// The process's archive temporary folder, created on first call (and registered for removal at
// exit); empty when it cannot be created. Any thread.
base::FilePath GetArchiveTemporaryDirectory();

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_TEMPORARY_FILE_H_
