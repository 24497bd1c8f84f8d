// Feeds arbitrary bytes to the archive reader as an archive file: the header parse, then every
// look-up on a bounded walk of whatever index parsed, on hostile fixed paths, and a few copies
// out. Besides crashes and out-of-bounds reads it checks the reader's promises: every packed
// entry it reports lies inside the file and reads back in full, a copied-out entry has the same
// bytes, and every look-up agrees with the one resolution of a path.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/scoped_temp_dir.h"
#include "src/archive/archive_file_entry.h"
#include "src/archive/archive_reader.h"

namespace {

using brindlex::ArchiveFileEntry;
using brindlex::ArchiveReader;
using brindlex::ArchiveStats;

constexpr size_t kMaxVisitedNodes = 256;
constexpr int kMaxCopiesOut = 2;

const base::FilePath& InputPath() {
  // Destroyed at exit with the folder, so that a fuzzing run leaves nothing behind.
  static base::ScopedTempDir input_dir;
  static const base::FilePath path = [] {
    CHECK(input_dir.CreateUniqueTempDir());
    // Malformed headers are the common case here; their log lines would only slow the run.
    base::logging::SetMinLogLevel(base::logging::LOGGING_FATAL);
    return input_dir.GetPath().Append("input.vesk");
  }();
  return path;
}

// An independent reading of the rule that a link target must not climb above the root.
bool StaysInside(std::string_view path) {
  if (!path.empty() && (path.front() == '/' || path.front() == '\\'))
    return false;
  int depth = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos)
      end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name.empty())
      depth = 0;
    else if (name == "..")
      --depth;
    else if (name != ".")
      ++depth;
    if (depth < 0)
      return false;
    start = end + 1;
  }
  return true;
}

void CheckEntry(const ArchiveReader& reader, const ArchiveFileEntry& entry, size_t file_size) {
  if (entry.unpacked)
    return;
  CHECK_LE(entry.offset, file_size);
  CHECK_LE(entry.size, file_size - entry.offset);
  std::string contents;
  CHECK(reader.ArchiveReadPackedEntry(entry, &contents));
  CHECK_EQ(contents.size(), entry.size);
}

void ExerciseLookUps(ArchiveReader& reader,
                     const base::FilePath& inner_path,
                     size_t file_size,
                     int* copies_left) {
  ArchiveStats stats;
  if (!reader.ArchiveStat(inner_path, &stats))
    stats.type = brindlex::ArchiveEntryType::kFile;
  ArchiveFileEntry entry;
  if (reader.ArchiveEntryInfo(inner_path, &entry)) {
    CheckEntry(reader, entry, file_size);
    if (*copies_left > 0) {
      --*copies_left;
      base::FilePath copy;
      if (reader.ArchiveCopyFileOut(inner_path, &copy) && !entry.unpacked) {
        std::string copied;
        std::string expected;
        CHECK(base::ReadFileToString(copy, &copied));
        CHECK(reader.ArchiveReadPackedEntry(entry, &expected));
        CHECK(copied == expected);
      }
    }
  }
  // One resolution: the entry's own location names the same node, with no link left on the way,
  // and the file record found through links is that node's.
  brindlex::ArchiveResolvedPath resolved;
  if (reader.ArchiveResolve(inner_path, &resolved, nullptr)) {
    CHECK(resolved.stats.type != brindlex::ArchiveEntryType::kLink);
    CHECK(StaysInside(resolved.location)) << resolved.location;
    ArchiveStats at_location;
    CHECK(reader.ArchiveStat(base::FilePath(resolved.location), &at_location));
    CHECK(at_location.type == resolved.stats.type);
    if (resolved.stats.type == brindlex::ArchiveEntryType::kFile) {
      ArchiveFileEntry through_links;
      CHECK(reader.ArchiveEntryInfo(inner_path, &through_links));
      CHECK_EQ(through_links.offset, resolved.stats.offset);
      CHECK_EQ(at_location.offset, resolved.stats.offset);
    }
  }
  // A link's target never leads outside the archive (other nodes answer the path as asked).
  base::FilePath real_path;
  if (reader.ArchiveRealPath(inner_path, &real_path) &&
      stats.type == brindlex::ArchiveEntryType::kLink) {
    CHECK(StaysInside(real_path.value())) << real_path;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::FilePath& path = InputPath();
  CHECK(base::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size)));
  ArchiveReader reader(path);
  if (!reader.ArchiveParseHeader())
    return 0;

  int copies_left = kMaxCopiesOut;
  for (const char* hostile :
       {"", "/", "\\", "..", "../x", "a/../../x", "a//b", "a\\b/c", ".", "./a/."}) {
    ExerciseLookUps(reader, base::FilePath(hostile), size, &copies_left);
  }

  // Breadth-first over what the listings offer, bounded: links may make the tree infinite.
  std::deque<std::string> pending = {std::string()};
  size_t visited = 0;
  while (!pending.empty() && visited < kMaxVisitedNodes) {
    const std::string folder = std::move(pending.front());
    pending.pop_front();
    std::vector<base::FilePath> names;
    if (!reader.ArchiveListDirectory(base::FilePath(folder), &names))
      continue;
    for (const base::FilePath& name : names) {
      if (++visited > kMaxVisitedNodes)
        break;
      CHECK(!name.empty() && !name.IsAbsolute() && !name.ReferencesParent());
      const std::string child = folder.empty() ? name.value() : folder + "/" + name.value();
      ExerciseLookUps(reader, base::FilePath(child), size, &copies_left);
      pending.push_back(child);
    }
  }
  return 0;
}
