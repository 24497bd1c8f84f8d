// ArchiveReader: one open application archive (docs/archive-format.md).
//
// The reader opens the archive file once, parses its header into an ArchiveIndex, answers
// look-ups and hands out real file-system paths: an unpacked entry lives in the sibling folder
// "<archive>.unpacked/"; a packed entry is copied once into an ArchiveTemporaryFile that the
// reader keeps for its life.
//
// Production code obtains readers only through ArchiveGetCached() (archive_path.h), which shares
// one reader per archive path for the life of the process and calls ArchiveParseHeader() exactly
// once. Tests, the fuzzer and the packer's listing construct readers directly, to keep them out
// of that process-long cache.
//
// The archive file is untrusted input: malformed bytes fail the parse or the look-up that meets
// them, with a log message for the parse; nothing reads outside the file or outside the archive.
//
// Threading: construction and ArchiveParseHeader() on one thread, before the reader is shared.
// After that every method may be called from any thread at the same time: the index is
// read-only, ArchiveCopyFileOut() serialises on the reader's lock (including its file I/O, so an
// entry is never copied twice at once), and reads of entry bytes are positional. The methods that
// touch the disk block: call them where blocking is allowed.
#ifndef SRC_ARCHIVE_ARCHIVE_READER_H_
#define SRC_ARCHIVE_ARCHIVE_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_path.h"
#include "engine/base/lock.h"
#include "src/archive/archive_file_entry.h"
#include "src/archive/archive_index.h"
#include "src/archive/archive_temporary_file.h"

namespace brindlex {

// Log texts of a failed parse. Each is followed by the archive path (the open failure also by
// kArchiveOpenFailedSeparator and the file error); kArchiveIndexInvalid stands alone.
inline constexpr std::string_view kArchiveOpenFailed = "Archive ";
inline constexpr std::string_view kArchiveOpenFailedSeparator = ": ";
inline constexpr std::string_view kArchiveSizeFrameReadFailed = "Failed to read the header size: ";
inline constexpr std::string_view kArchiveSizeFrameInvalid = "Failed to parse the header size: ";
inline constexpr std::string_view kArchiveIndexFrameReadFailed = "Failed to read the header: ";
inline constexpr std::string_view kArchiveIndexFrameInvalid = "Failed to parse the header: ";
inline constexpr std::string_view kArchiveIndexInvalid = "Invalid archive index.";
static_assert(kArchiveOpenFailed.size() == 8);
static_assert(kArchiveOpenFailedSeparator.size() == 2);
static_assert(kArchiveSizeFrameReadFailed.size() == 32);
static_assert(kArchiveSizeFrameInvalid.size() == 33);
static_assert(kArchiveIndexFrameReadFailed.size() == 27);
static_assert(kArchiveIndexFrameInvalid.size() == 28);
static_assert(kArchiveIndexInvalid.size() == 22);

class ArchiveReader {
 public:
  // Opens `path` for reading (it must exist and be a regular file; the open never waits);
  // parses nothing.
  explicit ArchiveReader(const base::FilePath& path);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  // Closes the file and deletes every temporary copy.
  virtual ~ArchiveReader();

  // Loads the index. A second call is a fatal check failure. A missing file, and a file that does
  // not start with an archive's size frame (not an archive at all), fail silently (the latter is
  // logged at verbose level 1); every other failure is logged. An index that
  // ArchiveIndex::IsWellFormed() refuses fails like one that is no JSON object. Every look-up
  // fails until this succeeded.
  bool ArchiveParseHeader();

  // Look-ups by inner path (relative to the archive root, UTF-8); the walking rules are those of
  // archive_index.h. The outputs change only on success, except that ArchiveListDirectory
  // appends.
  bool ArchiveEntryInfo(const base::FilePath& inner_path, ArchiveFileEntry* entry) const;
  bool ArchiveStat(const base::FilePath& inner_path, ArchiveStats* stats) const;
  bool ArchiveListDirectory(const base::FilePath& inner_path,
                            std::vector<base::FilePath>* names) const;
  bool ArchiveRealPath(const base::FilePath& inner_path, base::FilePath* real_path) const;
  // See ArchiveIndex::Resolve(); `failure` (may be null) is kNotFound before a parse.
  bool ArchiveResolve(const base::FilePath& inner_path,
                      ArchiveResolvedPath* resolved,
                      ArchiveLookUpFailure* failure) const;

  // A real file-system path holding the entry's contents. For an unpacked entry, its place in
  // the sibling folder (joined with the entry's own location inside the archive, links resolved;
  // the file's existence is not checked). For a packed entry, a temporary copy that keeps the
  // entry's extension, made on the first request for `inner_path` exactly as spelled and reused
  // afterwards.
  bool ArchiveCopyFileOut(const base::FilePath& inner_path, base::FilePath* out_path);

  // Reads a packed entry's bytes into `contents` (checking them when the entry carries an
  // integrity record). False when the archive is not open or the read comes up short.
  bool ArchiveReadPackedEntry(const ArchiveFileEntry& entry, std::string* contents) const;

  // The archive file's descriptor, owned by the reader; -1 when the file is not open.
  int32_t ArchiveGetDescriptor() const { return descriptor_; }
  // A new descriptor of the same open archive file (close-on-exec), owned by the caller; -1 when
  // the file is not open or the system refuses one. Reads through it see the file as parsed.
  int32_t ArchiveDuplicateDescriptor() const;

  const base::FilePath& path() const { return path_; }
  // N + 8 once parsed; 0 before.
  uint32_t header_size() const { return header_size_; }
  // The sibling folder of unpacked entries: the archive path with ".unpacked" appended.
  base::FilePath UnpackedDirectory() const;

 private:
  // Copies the packed `entry` into a new temporary file named with `extension`.
  std::unique_ptr<ArchiveTemporaryFile> ExtractToTemporaryFile(const ArchiveFileEntry& entry,
                                                               std::string_view extension);

  bool header_parsed_ = false;
  const base::FilePath path_;
  // Reads go through positional calls only, which neither move the file position nor touch the
  // object's state, so concurrent readers share it safely.
  mutable base::File file_;
  int32_t descriptor_ = base::kInvalidPlatformFile;
  uint32_t header_size_ = 0;
  std::optional<ArchiveIndex> index_;

  base::Lock extracted_files_lock_;
  // Keyed by the inner path exactly as requested.
  std::unordered_map<base::FilePath, std::unique_ptr<ArchiveTemporaryFile>> extracted_files_;
};

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_READER_H_
