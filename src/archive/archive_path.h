// Telling whether an ordinary file-system path runs through an application archive, and the
// process-wide caches behind it.
//
// Two caches live for the whole process, each behind its own lock: the answers to "is this
// candidate with the archive extension an existing directory?" (never refreshed) and the parsed
// readers (never evicted). A failed archive is not cached as a reader: it is tried again once the
// file changes (its size, modification or status-change time), and until then answers at once
// without another parse or log line. Each lock
// is held across the file-system work of a miss, so concurrent first requests for one archive
// open and parse it once; the two are never held together.
//
// Threading: every function may be called from any thread. They block on the disk on a cache
// miss (and ReadFileMaybeInArchive always): call them where blocking is allowed.
#ifndef SRC_ARCHIVE_ARCHIVE_PATH_H_
#define SRC_ARCHIVE_ARCHIVE_PATH_H_

#include <memory>
#include <string>

#include "engine/base/file_path.h"
#include "src/archive/archive_reader.h"

namespace brindlex {

// Splits `full_path` into the archive file it runs through and the path inside it. Walking from
// the full path towards the root, the first component whose final extension is ".vesk" (any
// letter case) and that is not an existing directory is the archive; one that does not exist at
// all counts, so that the failure surfaces when its reader cannot be opened. With
// `allow_archive_itself`, the archive path alone splits into itself and an empty inner path;
// without it, it does not split. False when no component qualifies.
bool SplitArchivePath(const base::FilePath& full_path,
                      base::FilePath* archive_path,
                      base::FilePath* inner_path,
                      bool allow_archive_itself);

// The process's shared reader of `archive_path`, opened and parsed on first request; empty when
// the archive cannot be opened or parsed (remembered until the file changes).
std::shared_ptr<ArchiveReader> ArchiveGetCached(const base::FilePath& archive_path);

// Reads the whole file at `path` into `contents`, through its archive when the path runs through
// one (an unpacked entry is read from the sibling folder), else straight from the disk.
bool ReadFileMaybeInArchive(const base::FilePath& path, std::string* contents);

// ReadFileMaybeInArchive() for a file that an outside party names (an application's
// package.json): only a regular file is read, and its open never waits (a FIFO fails at once); a
// file or entry larger than `max_size` is not read at all and fails with `*too_large` set.
// `contents` changes only on success.
bool ReadBoundedFileMaybeInArchive(const base::FilePath& path,
                                   size_t max_size,
                                   std::string* contents,
                                   bool* too_large);

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_PATH_H_
