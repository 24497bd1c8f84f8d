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
//   needs more than kArchiveMaxLinkFollows links or walks more than kArchiveMaxLinkTargetBytes of
//   link targets, which is how a cycle of links ends, however long its targets are;
// - a file record must have a non-negative "size" below 2^31 and, unless it is unpacked, an
//   offset text of decimal digits (one optional leading "+") whose bytes lie inside the archive
//   file; anything else fails the look-up of that node only.
//
// Threading: immutable after construction; every method is const and may run on any thread at
// the same time as the others.
#ifndef SRC_ARCHIVE_ARCHIVE_INDEX_H_
#define SRC_ARCHIVE_ARCHIVE_INDEX_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/archive/archive_file_entry.h"

namespace brindlex {

// The same bound the kernel puts on symbolic links in one path resolution.
inline constexpr int kArchiveMaxLinkFollows = 40;
// What one look-up may walk of link targets in all: as many links as above, each as long as the
// longest path the system takes.
inline constexpr size_t kArchiveMaxLinkTargetBytes = kArchiveMaxLinkFollows * 4096;

// Why a look-up failed, as the system would tell a walk through a folder tree.
enum class ArchiveLookUpFailure : int32_t {
  // A name is missing, ".." climbs above the root, or a link target is absolute.
  kNotFound = 1,
  // A name is looked up inside a file.
  kNotADirectory = 2,
  // The look-up ran out of link follows or of link target bytes.
  kTooManyLinks = 3,
  // The path names a file whose record cannot be read.
  kUnreadableRecord = 4,
};

// Where a path really leads, links (also a link at its end) followed.
struct ArchiveResolvedPath {
  // The node's type (never kLink) and, for a file, its record.
  ArchiveStats stats;
  // The node's own location: its names from the root joined by "/", every link resolved; "" for
  // the root.
  std::string location;
};

class ArchiveIndex {
 public:
  // Parses the index text `text` (docs/archive-format.md: JSON with the engine's leniencies,
  // nesting at most kArchiveIndexMaxDepth deep) whose root must be a folder object.
  // `header_size`: N + 8, added to every offset. `file_length`: the archive file's length, which
  // every packed entry must fit inside. Empty when the text does not parse, or when it holds what
  // no archive the packer writes holds and the walking rules cannot answer safely: a link whose
  // value is not a text, or a NUL in a link target or a child's name. Readers refuse such an
  // index as a whole.
  //
  // The parsed document is kept as it is, and look-ups walk it: an index of tens of thousands of
  // entries is ready in a few milliseconds, before the application's first line runs. Where a
  // node repeats a key, the last one counts, as the engine's reader has it.
  static std::optional<ArchiveIndex> Parse(std::string_view text,
                                           uint32_t header_size,
                                           uint64_t file_length);

  ArchiveIndex(ArchiveIndex&&) noexcept;
  ArchiveIndex& operator=(ArchiveIndex&&) noexcept;
  ArchiveIndex(const ArchiveIndex&) = delete;
  ArchiveIndex& operator=(const ArchiveIndex&) = delete;
  ~ArchiveIndex();

  // The one resolution of an inner path that every look-up of the script side builds on: the
  // node it leads to with every link followed, and that node's own location. On failure
  // `resolved` does not change and `failure` (may be null) tells why.
  bool Resolve(std::string_view inner_path,
               ArchiveResolvedPath* resolved,
               ArchiveLookUpFailure* failure) const;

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

  // For a link node, its target (one level, links in it not resolved), written as the walk reads
  // it: empty components, "." and ".." applied, names joined by "/" (refused when it is absolute
  // or climbs above the root); for any other node, `inner_path` itself.
  bool RealPath(std::string_view inner_path, std::string* real_path) const;

  uint32_t header_size() const { return header_size_; }

  // The parsed document (defined with the parser's types in the implementation).
  struct Document;

 private:
  ArchiveIndex(std::unique_ptr<Document> document, uint32_t header_size, uint64_t file_length);

  std::unique_ptr<Document> document_;
  uint32_t header_size_;
  uint64_t file_length_;
};

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_INDEX_H_
