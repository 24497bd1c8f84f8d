/*
 * Resets a file record by assigning defaults; destroying clears its integrity record alone.
 */
#include "src/archive/archive_file_entry.h"

namespace brindlex {

void ArchiveFileEntryInit(ArchiveFileEntry* entry) {
  *entry = ArchiveFileEntry();
}

void ArchiveFileEntryDestroy(ArchiveFileEntry* entry) {
  entry->integrity.reset();
}

}  // namespace brindlex
