// ArchiveIndex: the parsed index tree of one archive and every look-up that walks it.
//
// Inner paths are relative to the archive root, in UTF-8, with "/" or "\" between names. Walking
// follows these rules (docs/archive-format.md):
// - an empty component (a leading, doubled or trailing separator) starts again at the root, so
//   "" and "/" name the root, "a//b" names "b" at the root, and "a/" names the root;
// - "." stays where it is and ".." goes back one name; a ".." above the root fails the look-up,
//   so no path reaches outside the archive;
// - a link node stands for its target, a path relative to the archive root; a target that is
//   absolute (starts with a separator or a drive letter) fails, and so does every look-up that
//   needs more than kArchiveMaxLinkFollows links, which is how a cycle of links ends;
// - a file record must have a non-negative "size" below 2^31 and, unless it is unpacked, an
//   offset text of decimal digits (one optional leading "+") whose bytes lie inside the archive
//   file; anything else fails the look-up of that node only.
//
// Threading: immutable after construction; every method is const and may run on any thread at
// the same time as the others.
#ifndef SRC_ARCHIVE_ARCHIVE_INDEX_H_
#define SRC_ARCHIVE_ARCHIVE_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values.h"
#include "src/archive/archive_file_entry.h"

namespace brindlex {

// The same bound the kernel puts on symbolic links in one path resolution.
inline constexpr int kArchiveMaxLinkFollows = 40;

class ArchiveIndex {
 public:
  // `root`: the index's root directory node. `header_size`: N + 8, added to every offset.
  // `file_length`: the archive file's length, which every packed entry must fit inside.
  ArchiveIndex(base::Value::Dict root, uint32_t header_size, uint64_t file_length);
  ArchiveIndex(ArchiveIndex&&) noexcept;
  ArchiveIndex& operator=(ArchiveIndex&&) noexcept;
  ArchiveIndex(const ArchiveIndex&) = delete;
  ArchiveIndex& operator=(const ArchiveIndex&) = delete;
  ~ArchiveIndex();

  // The file record at `inner_path`, links followed (also a link at the end of the path).
  // `canonical_path` (may be null) receives the record's own location: its names from the root
  // joined by "/", with every link resolved; the unpacked copy of a file lives there. On failure
  // neither output changes.
  bool FindEntry(std::string_view inner_path,
                 ArchiveFileEntry* entry,
                 std::string* canonical_path) const;

  // The node's type without following a link at the end of the path; for a file also its record.
  // On failure `stats` does not change.
  bool Stat(std::string_view inner_path, ArchiveStats* stats) const;

  // Appends the names of the directory's children in ascending byte order. Names that no look-up
  // could reach (empty, "." or "..", holding a separator or NUL, or not naming a node) are left
  // out, so that a caller joining a listed name to the directory's path never leaves it.
  bool ListDirectory(std::string_view inner_path, std::vector<std::string>* names) const;

  // For a link node, its target text (one level, not resolved further; refused when it is
  // absolute or climbs above the root); for any other node, `inner_path` itself.
  bool RealPath(std::string_view inner_path, std::string* real_path) const;

  uint32_t header_size() const { return header_size_; }
  const base::Value::Dict& root() const { return root_; }

 private:
  base::Value::Dict root_;
  uint32_t header_size_;
  uint64_t file_length_;
};

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_INDEX_H_
