// One file record of an application archive, and the stat record built on it.
//
// Threading: plain data; any thread, one owner at a time.
#ifndef SRC_ARCHIVE_ARCHIVE_FILE_ENTRY_H_
#define SRC_ARCHIVE_ARCHIVE_FILE_ENTRY_H_

#include <cstdint>
#include <optional>

#include "src/archive/archive_integrity.h"

namespace brindlex {

struct ArchiveFileEntry {
  // The file lives in the sibling folder beside the archive instead of inside it.
  bool unpacked = false;
  // Recorded by the packer from the source file's mode; the reader keeps it and acts on nothing.
  bool executable = false;
  uint32_t size = 0;
  // Absolute byte position in the archive file (the recorded offset plus the header size); 0 for
  // unpacked files. The reader guarantees offset + size lies within the archive file as it was
  // when the header was parsed.
  uint64_t offset = 0;
  // Never set by entries built from the index; see archive_integrity.h.
  std::optional<ArchiveIntegrity> integrity;
};

// Empties `entry`: flags false, size and offset 0, no integrity record.
void ArchiveFileEntryInit(ArchiveFileEntry* entry);
// Releases the integrity record of `entry`.
void ArchiveFileEntryDestroy(ArchiveFileEntry* entry);

enum class ArchiveEntryType : int32_t {
  kFile = 1,
  kDirectory = 2,
  kLink = 3,
};

// What a stat reports: the file record (size and offset stay 0 for directories and links) and
// the node's type.
struct ArchiveStats : ArchiveFileEntry {
  ArchiveEntryType type = ArchiveEntryType::kFile;
};

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_FILE_ENTRY_H_
