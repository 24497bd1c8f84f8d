#include "src/archive/archive_path.h"

#include <limits>
#include <map>
#include <optional>

#include "engine/base/file.h"
#include "engine/base/files.h"
#include "engine/base/lock.h"
#include "engine/base/string_util.h"
#include "src/archive/archive_format.h"

namespace brindlex {

namespace {

// Both caches are made on first use and deliberately never destroyed: threads may still use
// them while the process exits.
struct DirectoryAnswerCache {
  base::Lock lock;
  std::map<base::FilePath, bool> is_directory;
};

// What tells one state of a file from the next: a file rewritten or replaced changes at least
// one of these.
struct FileIdentity {
  int64_t size = 0;
  base::Time last_modified;
  base::Time status_changed;

  bool operator==(const FileIdentity&) const = default;
};

struct ReaderCache {
  base::Lock lock;
  std::map<base::FilePath, std::shared_ptr<ArchiveReader>> readers;
  // Archives that failed to open or parse, with the state of the file that failed: each is tried
  // (and its failure logged) again only once the file changes, not on every look-up through it.
  std::map<base::FilePath, FileIdentity> failures;
};

DirectoryAnswerCache& GetDirectoryAnswerCache() {
  static DirectoryAnswerCache* cache = new DirectoryAnswerCache();
  return *cache;
}

// Nothing for a file that is not there: a missing archive fails silently and cheaply anyway.
std::optional<FileIdentity> IdentityOf(const base::FilePath& path) {
  base::File::Info info;
  if (!base::GetFileInfo(path, &info))
    return std::nullopt;
  return FileIdentity{info.size, info.last_modified, info.creation_time};
}

ReaderCache& GetReaderCache() {
  static ReaderCache* cache = new ReaderCache();
  return *cache;
}

bool IsExistingDirectoryCached(const base::FilePath& candidate) {
  DirectoryAnswerCache& cache = GetDirectoryAnswerCache();
  base::AutoLock lock(cache.lock);
  auto it = cache.is_directory.find(candidate);
  if (it == cache.is_directory.end())
    it = cache.is_directory.emplace(candidate, base::DirectoryExists(candidate)).first;
  return it->second;
}

// FilePath::MatchesFinalExtension(kArchiveExtension) for a base name, without allocating: a
// leading dot starts no extension.
bool HasArchiveExtension(std::string_view base_name) {
  return base_name.size() > kArchiveExtension.size() &&
         base::EndsWith(base_name, kArchiveExtension, base::CompareCase::INSENSITIVE_ASCII);
}

std::string_view StripTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && base::FilePath::IsSeparator(path.back()))
    path.remove_suffix(1);
  return path;
}

// The component nearest the end of `full_path` that names an archive file, or empty. This walks
// the candidates FilePath::DirName() would give, as views into the path's text (each is a prefix
// of it): the split runs on every file read through an archive, and allocating each candidate
// and its base name dominated its cost.
base::FilePath FindArchiveComponent(const base::FilePath& full_path) {
  std::string_view candidate = full_path.value();
  while (true) {
    const std::string_view stripped = StripTrailingSeparators(candidate);
    const size_t last_separator = stripped.find_last_of(base::FilePath::kSeparators);
    const std::string_view base_name =
        last_separator == std::string_view::npos || stripped.size() == 1
            ? stripped
            : stripped.substr(last_separator + 1);
    if (HasArchiveExtension(base_name)) {
      base::FilePath archive(candidate);
      if (!IsExistingDirectoryCached(archive))
        return archive;
    }
    // DirName() of a path without a separator is ".", which names no archive and is its own
    // parent; of the root, the root itself.
    if (last_separator == std::string_view::npos || stripped.size() == 1)
      return base::FilePath();
    candidate =
        StripTrailingSeparators(stripped.substr(0, last_separator == 0 ? 1 : last_separator));
  }
}

// The inner path: the part of `full_path` after `archive`, as FilePath::AppendRelativePath()
// gives it (which drops empty components). The common case, a remainder without empty
// components, is taken straight from the text.
bool InnerPathOf(const base::FilePath& archive,
                 const base::FilePath& full_path,
                 base::FilePath* inner_path) {
  std::string_view rest = full_path.value();
  if (base::StartsWith(rest, archive.value()) && !archive.EndsWithSeparator()) {
    rest.remove_prefix(archive.value().size());
    if (rest.size() > 1 && base::FilePath::IsSeparator(rest.front()) &&
        !base::FilePath::IsSeparator(rest[1]) && !base::FilePath::IsSeparator(rest.back()) &&
        rest.find("//") == std::string_view::npos) {
      *inner_path = base::FilePath(rest.substr(1));
      return true;
    }
  }
  base::FilePath inner;
  if (!archive.AppendRelativePath(full_path, &inner))
    return false;
  *inner_path = std::move(inner);
  return true;
}

// The whole of a regular file at most `max_size` bytes long, its size checked before a byte is
// read.
bool ReadBoundedRegularFile(const base::FilePath& path,
                            size_t max_size,
                            std::string* contents,
                            bool* too_large) {
  base::File file(
      path, base::File::FLAG_OPEN | base::File::FLAG_READ | base::File::FLAG_REGULAR_FILE_ONLY);
  if (!file.IsValid())
    return false;
  const int64_t length = file.GetLength();
  if (length < 0)
    return false;
  if (static_cast<uint64_t>(length) > max_size || length > std::numeric_limits<int>::max()) {
    *too_large = true;
    return false;
  }
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length > 0 && file.Read(0, bytes.data(), static_cast<int>(length)) != length)
    return false;
  *contents = std::move(bytes);
  return true;
}

}  // namespace

bool SplitArchivePath(const base::FilePath& full_path,
                      base::FilePath* archive_path,
                      base::FilePath* inner_path,
                      bool allow_archive_itself) {
  const base::FilePath archive = FindArchiveComponent(full_path);
  if (archive.empty())
    return false;
  if (archive == full_path) {
    if (!allow_archive_itself)
      return false;
    *archive_path = archive;
    *inner_path = base::FilePath();
    return true;
  }
  base::FilePath inner;
  if (!InnerPathOf(archive, full_path, &inner))
    return false;
  *archive_path = archive;
  *inner_path = std::move(inner);
  return true;
}

std::shared_ptr<ArchiveReader> ArchiveGetCached(const base::FilePath& archive_path) {
  ReaderCache& cache = GetReaderCache();
  base::AutoLock lock(cache.lock);
  if (auto it = cache.readers.find(archive_path); it != cache.readers.end())
    return it->second;
  // Taken before the open, so that a change during the parse is a change next time.
  const std::optional<FileIdentity> identity = IdentityOf(archive_path);
  if (auto it = cache.failures.find(archive_path);
      it != cache.failures.end() && identity && it->second == *identity) {
    return nullptr;
  }
  auto reader = std::make_shared<ArchiveReader>(archive_path);
  if (!reader->ArchiveParseHeader()) {
    if (identity)
      cache.failures[archive_path] = *identity;
    else
      cache.failures.erase(archive_path);
    return nullptr;
  }
  cache.failures.erase(archive_path);
  cache.readers.emplace(archive_path, reader);
  return reader;
}

bool ReadFileMaybeInArchive(const base::FilePath& path, std::string* contents) {
  base::FilePath archive_path;
  base::FilePath inner_path;
  if (!SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/false))
    return base::ReadFileToString(path, contents);
  const std::shared_ptr<ArchiveReader> reader = ArchiveGetCached(archive_path);
  if (!reader)
    return false;
  ArchiveFileEntry entry;
  if (!reader->ArchiveEntryInfo(inner_path, &entry))
    return false;
  if (entry.unpacked) {
    base::FilePath unpacked_path;
    return reader->ArchiveCopyFileOut(inner_path, &unpacked_path) &&
           base::ReadFileToString(unpacked_path, contents);
  }
  // Read through the reader's own descriptor rather than a fresh open: the recorded offsets
  // belong to the file as it was parsed, and a file replaced on disk since would give garbage.
  return reader->ArchiveReadPackedEntry(entry, contents);
}

bool ReadBoundedFileMaybeInArchive(const base::FilePath& path,
                                   size_t max_size,
                                   std::string* contents,
                                   bool* too_large) {
  *too_large = false;
  base::FilePath archive_path;
  base::FilePath inner_path;
  if (!SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/false))
    return ReadBoundedRegularFile(path, max_size, contents, too_large);
  const std::shared_ptr<ArchiveReader> reader = ArchiveGetCached(archive_path);
  ArchiveFileEntry entry;
  if (!reader || !reader->ArchiveEntryInfo(inner_path, &entry))
    return false;
  if (entry.unpacked) {
    base::FilePath unpacked_path;
    return reader->ArchiveCopyFileOut(inner_path, &unpacked_path) &&
           ReadBoundedRegularFile(unpacked_path, max_size, contents, too_large);
  }
  if (entry.size > max_size) {
    *too_large = true;
    return false;
  }
  return reader->ArchiveReadPackedEntry(entry, contents);
}

}  // namespace brindlex
