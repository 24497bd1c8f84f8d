// ArchiveWriter: builds an application archive from named entries (docs/archive-format.md).
//
// The packer tool (tools/archive) fills a writer from a folder; tests, the fuzzer's seed corpus
// and the benchmark fill one directly. The output is deterministic: the index lists children in
// ascending byte order, offsets are decimal texts counted from the end of the header, and file
// contents follow in index order, so one set of entries always gives the same bytes.
//
// Entry paths are relative, with "/" between names. Every name must be one the reader can reach:
// valid UTF-8, not empty, not "." or "..", without "/", "\" or NUL. Missing parent folders are
// added. Link targets are relative to the archive root, made of such names ("" is the root);
// the writer does not check that a target exists.
//
// Threading: one thread at a time. WriteToFile() blocks on the disk.
#ifndef SRC_ARCHIVE_ARCHIVE_WRITER_H_
#define SRC_ARCHIVE_ARCHIVE_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"

namespace brindlex {

// The header of an archive whose index text is `index_text`: the size frame and the index frame.
// File contents follow it. For tests that need hand-written (and broken) indexes, too.
std::string ArchiveHeaderBytes(std::string_view index_text);

// True when `name` can be one component of an entry path (see the file comment).
bool IsValidArchiveEntryName(std::string_view name);

struct ArchiveWriterFileOptions {
  bool executable = false;
  // Left out of the archive: written into the sibling folder "<archive>.unpacked/" instead.
  bool unpacked = false;
};

class ArchiveWriter {
 public:
  ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;
  ~ArchiveWriter();

  // Each Add fails (false, with `*error` set when given) for an invalid path or target, for a
  // path already taken by another entry (adding an existing folder again is fine), for a parent
  // that is not a folder, and for files of 2^31 bytes or more.
  bool AddDirectory(std::string_view inner_path, std::string* error = nullptr);
  bool AddFile(std::string_view inner_path,
               std::string contents,
               ArchiveWriterFileOptions options = {},
               std::string* error = nullptr);
  // The file's bytes are read when the archive is written; its size is taken now, and a file
  // that has changed size by then fails the write.
  bool AddFileFromDisk(std::string_view inner_path,
                       const base::FilePath& source,
                       ArchiveWriterFileOptions options = {},
                       std::string* error = nullptr);
  bool AddLink(std::string_view inner_path, std::string_view target, std::string* error = nullptr);

  // The index text the archive will carry.
  std::string IndexText() const;

  // Writes the archive to `archive_path` (replacing it only once every byte is written) and
  // replaces its sibling folder of unpacked entries (removed when there are none).
  bool WriteToFile(const base::FilePath& archive_path, std::string* error) const;

 private:
  struct Node;
  struct Layout;

  // The folder that holds the last of `names`, adding missing folders on the way.
  Node* ParentFolder(const std::vector<std::string_view>& names, std::string* error);
  bool AddLeaf(std::string_view inner_path, std::unique_ptr<Node> leaf, std::string* error);
  Layout ComputeLayout() const;

  std::unique_ptr<Node> root_;
};

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_WRITER_H_
