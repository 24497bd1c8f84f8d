#include "src/archive/archive_reader.h"

#include <limits>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/pickle.h"
#include "src/archive/archive_format.h"

namespace brindlex {

namespace {

// What follows a read failure's message: the system's reason, or how much there was. Computed
// before the log line starts, which may itself change errno.
std::string DescribeShortRead(int bytes_read) {
  if (bytes_read < 0)
    return " (" + base::File::ErrorToString(base::File::GetLastFileError()) + ")";
  return " (only " + std::to_string(bytes_read) + " bytes could be read)";
}

// The extension a temporary copy keeps. One holding a separator (possible only with a backslash
// after the last dot) is dropped rather than passed into a file name.
std::string CopyExtension(const base::FilePath& inner_path) {
  std::string extension = inner_path.Extension();
  if (extension.find_first_of("/\\") != std::string::npos)
    return std::string();
  return extension;
}

}  // namespace

ArchiveReader::ArchiveReader(const base::FilePath& path)
    : path_(path),
      // A FIFO or a device named like an archive would hang the open or stream without end: only
      // a regular file is an archive.
      file_(path,
            base::File::FLAG_OPEN | base::File::FLAG_READ | base::File::FLAG_REGULAR_FILE_ONLY) {
  // On this platform the file's own descriptor is what script-side readers are handed.
  descriptor_ = file_.IsValid() ? file_.GetPlatformFile() : base::kInvalidPlatformFile;
}

ArchiveReader::~ArchiveReader() {
  // The descriptor is the file's own: closing the file closes it.
  descriptor_ = base::kInvalidPlatformFile;
  file_.Close();
}

int32_t ArchiveReader::ArchiveDuplicateDescriptor() const {
  base::File copy = file_.Duplicate();
  return copy.IsValid() ? copy.TakePlatformFile() : base::kInvalidPlatformFile;
}

bool ArchiveReader::ArchiveParseHeader() {
  CHECK(!header_parsed_) << "an archive header is parsed once ";
  header_parsed_ = true;

  if (!file_.IsValid()) {
    // A missing archive is an ordinary answer: callers probe for "app.vesk" among other places.
    if (file_.error_details() != base::File::FILE_ERROR_NOT_FOUND) {
      LOG(WARNING) << kArchiveOpenFailed << path_ << kArchiveOpenFailedSeparator
                   << base::File::ErrorToString(file_.error_details());
    }
    return false;
  }
  const int64_t file_length = file_.GetLength();

  char size_frame[kArchiveSizeFrameBytes];
  const int size_frame_read = file_.Read(0, size_frame, sizeof(size_frame));
  if (size_frame_read != static_cast<int>(sizeof(size_frame))) {
    // Too short to be an archive: an ordinary file whose name happens to end like one.
    const std::string detail = DescribeShortRead(size_frame_read);
    VLOG(1) << kArchiveSizeFrameReadFailed << path_ << detail;
    return false;
  }
  // The pickle checks the frame's own size field: anything but a 4-byte payload fails the read.
  base::Pickle size_pickle(size_frame, sizeof(size_frame));
  base::PickleIterator size_iterator(size_pickle);
  uint32_t index_frame_size = 0;
  if (!size_iterator.ReadUInt32(&index_frame_size)) {
    // Not an archive's first frame: the file is just a file, and reads of it are ordinary reads.
    VLOG(1) << kArchiveSizeFrameInvalid << path_;
    return false;
  }

  // N comes from the file: check it against the file before allocating a buffer of that size.
  const int64_t bytes_after_size_frame = file_length - static_cast<int64_t>(kArchiveSizeFrameBytes);
  if (file_length < 0 || index_frame_size > bytes_after_size_frame ||
      index_frame_size > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    LOG(ERROR) << kArchiveIndexFrameReadFailed << path_ << " (it claims " << index_frame_size
               << " bytes; the file holds " << bytes_after_size_frame << ")";
    return false;
  }
  std::string index_frame(index_frame_size, '\0');
  const int index_frame_read =
      file_.Read(kArchiveSizeFrameBytes, index_frame.data(), static_cast<int>(index_frame_size));
  if (index_frame_read != static_cast<int>(index_frame_size)) {
    const std::string detail = DescribeShortRead(index_frame_read);
    LOG(ERROR) << kArchiveIndexFrameReadFailed << path_ << detail;
    return false;
  }
  base::Pickle index_pickle(index_frame.data(), index_frame.size());
  base::PickleIterator index_iterator(index_pickle);
  std::string_view index_text;
  if (!index_iterator.ReadStringPiece(&index_text)) {
    LOG(ERROR) << kArchiveIndexFrameInvalid << path_;
    return false;
  }

  const uint32_t header_size = index_frame_size + static_cast<uint32_t>(kArchiveSizeFrameBytes);
  index_ = ArchiveIndex::Parse(index_text, header_size, static_cast<uint64_t>(file_length));
  if (!index_) {
    LOG(ERROR) << kArchiveIndexInvalid;
    return false;
  }
  header_size_ = header_size;
  return true;
}

bool ArchiveReader::ArchiveEntryInfo(const base::FilePath& inner_path,
                                     ArchiveFileEntry* entry) const {
  return index_ && index_->FindEntry(inner_path.AsUTF8Unsafe(), entry, nullptr);
}

bool ArchiveReader::ArchiveStat(const base::FilePath& inner_path, ArchiveStats* stats) const {
  return index_ && index_->Stat(inner_path.AsUTF8Unsafe(), stats);
}

bool ArchiveReader::ArchiveListDirectory(const base::FilePath& inner_path,
                                         std::vector<base::FilePath>* names) const {
  std::vector<std::string> found;
  if (!index_ || !index_->ListDirectory(inner_path.AsUTF8Unsafe(), &found))
    return false;
  names->reserve(names->size() + found.size());
  for (const std::string& name : found)
    names->push_back(base::FilePath::FromUTF8Unsafe(name));
  return true;
}

bool ArchiveReader::ArchiveRealPath(const base::FilePath& inner_path,
                                    base::FilePath* real_path) const {
  std::string found;
  if (!index_ || !index_->RealPath(inner_path.AsUTF8Unsafe(), &found))
    return false;
  *real_path = base::FilePath::FromUTF8Unsafe(found);
  return true;
}

bool ArchiveReader::ArchiveResolve(const base::FilePath& inner_path,
                                   ArchiveResolvedPath* resolved,
                                   ArchiveLookUpFailure* failure) const {
  if (index_)
    return index_->Resolve(inner_path.AsUTF8Unsafe(), resolved, failure);
  if (failure)
    *failure = ArchiveLookUpFailure::kNotFound;
  return false;
}

bool ArchiveReader::ArchiveCopyFileOut(const base::FilePath& inner_path, base::FilePath* out_path) {
  base::AutoLock lock(extracted_files_lock_);
  if (auto it = extracted_files_.find(inner_path); it != extracted_files_.end()) {
    *out_path = it->second->path();
    return true;
  }
  if (!index_)
    return false;
  ArchiveFileEntry entry;
  std::string location;
  if (!index_->FindEntry(inner_path.AsUTF8Unsafe(), &entry, &location))
    return false;
  if (entry.unpacked) {
    // The entry's resolved location, not the requested text: it has no "." or ".." and no link
    // left in it, so the result stays inside the sibling folder and names the file the packer
    // put there.
    *out_path = UnpackedDirectory().Append(location);
    return true;
  }
  std::unique_ptr<ArchiveTemporaryFile> copy =
      ExtractToTemporaryFile(entry, CopyExtension(inner_path));
  if (!copy)
    return false;
  *out_path = copy->path();
  extracted_files_[inner_path] = std::move(copy);
  return true;
}

bool ArchiveReader::ArchiveReadPackedEntry(const ArchiveFileEntry& entry,
                                           std::string* contents) const {
  if (!file_.IsValid() || entry.unpacked ||
      entry.size > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      entry.offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return false;
  }
  std::string bytes(entry.size, '\0');
  if (entry.size > 0) {
    const int bytes_read =
        file_.Read(static_cast<int64_t>(entry.offset), bytes.data(), static_cast<int>(entry.size));
    if (bytes_read != static_cast<int>(entry.size))
      return false;
  }
  if (entry.integrity)
    ValidateArchiveIntegrity(bytes.data(), bytes.size(), *entry.integrity);
  *contents = std::move(bytes);
  return true;
}

base::FilePath ArchiveReader::UnpackedDirectory() const {
  return path_.AddExtension(kArchiveUnpackedExtension);
}

std::unique_ptr<ArchiveTemporaryFile> ArchiveReader::ExtractToTemporaryFile(
    const ArchiveFileEntry& entry,
    std::string_view extension) {
  if (!file_.IsValid())
    return nullptr;
  auto copy = std::make_unique<ArchiveTemporaryFile>();
  std::string contents;
  if (!copy->ArchiveTemporaryFileCreate(extension) || !ArchiveReadPackedEntry(entry, &contents) ||
      !copy->ArchiveTemporaryFileWrite(contents)) {
    return nullptr;
  }
  return copy;
}

}  // namespace brindlex
