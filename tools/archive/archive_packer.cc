/*
 * Packs a folder into an archive and lists an archive's contents as printable lines. Packing first
 * resolves the folder and the archive's place and refuses overlaps, then walks the tree, handing
 * each entry to one shared ArchiveWriter, and writes the archive only when the whole walk
 * succeeded. Listing parses the header first and then descends from the root, escaping names only
 * for display. Both directions name entries by slash-separated paths relative to the root, which
 * is the empty string. Failures come back as false with a message in the error string.
 */
#include "tools/archive/archive_packer.h"

#include "engine/base/files.h"
#include "engine/base/string_number_conversions.h"
#include "src/archive/archive_file_entry.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_reader.h"
#include "src/archive/archive_writer.h"
#include "tools/archive/archive_packer_platform.h"

namespace brindlex::archive_tool {

namespace {

// Octal: bit 6 of the mode, so 0755 has it and 0644 does not. Group and other execute bits are
// ignored.
constexpr int kOwnerExecuteBit = 0100;

// The root is the empty string and adds no slash: "" and "a" give "a", then "a" and "b" give
// "a/b".
std::string JoinInner(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

// The length of the well-formed UTF-8 sequence at `text[at]` that is printable as it stands:
// 0 for a control character (C0, DEL, or C1 as U+0080..U+009F), a stray or truncated byte.
size_t PrintableSequenceLength(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x20 || lead == 0x7f)
    return 0;
  if (lead < 0x80)
    return 1;
  // Leads outside these ranges give 0: 0x80 to 0xbf are continuation bytes, 0xc0 and 0xc1 could
  // only start overlong forms, and anything above 0xf4 would pass U+10FFFF.
  const size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                        : lead >= 0xe0 && lead <= 0xef ? 3
                        : lead >= 0xc2 && lead <= 0xdf ? 2
                                                       : 0;
  // Must come before the loop, which reads up to length - 1 bytes past the lead.
  if (length == 0 || at + length > text.size())
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
      return 0;
  }
  // Terminals act on C1 controls (U+009B starts an escape sequence) as on ESC.
  if (lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0)
    return 0;
  return length;
}

// A name or target from the archive as one printable line: a crafted archive must neither forge
// lines of the listing nor send escape sequences to the terminal. A backslash becomes "\\",
// newline, carriage return and tab "\n", "\r", "\t", any other control or malformed byte
// "\xHH".
std::string EscapeForListing(std::string_view text) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string escaped;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    // A backslash is printable and would otherwise pass unchanged below. Doubling it keeps a name
    // holding a backslash and an "n" distinct from one holding a newline.
    if (c == '\\') {
      escaped += "\\\\";
      ++at;
      continue;
    }
    // A zero length falls through to escape one byte, and the scan resumes at the next. U+009B,
    // stored as c2 9b, therefore comes out as "\xc2\x9b": first the refused lead, then the stray
    // byte it leaves.
    if (const size_t length = PrintableSequenceLength(text, at)) {
      escaped.append(text.substr(at, length));
      at += length;
      continue;
    }
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      // Where char is signed, a byte from 0x80 up would be negative and its shift would index
      // before the digits. As unsigned, 0x1b splits into 1 and b.
      const unsigned char byte = static_cast<unsigned char>(c);
      escaped += "\\x";
      escaped.push_back(kHexDigits[byte >> 4]);
      escaped.push_back(kHexDigits[byte & 0xf]);
    }
    ++at;
  }
  return escaped;
}

// Walks the real (fully resolved) folder and fills the writer.
class FolderPacker {
 public:
  FolderPacker(const base::FilePath& real_folder,
               const std::vector<std::string>& unpack_patterns,
               ArchiveWriter* writer)
      : real_folder_(real_folder), unpack_patterns_(unpack_patterns), writer_(writer) {}

  // Depth first, stopping at the first entry that fails. What was added before stays in the
  // writer, so after false the writer must not be written out.
  bool AddFolder(const base::FilePath& folder,
                 const std::string& inner_folder,
                 std::string* error) {
    std::vector<base::DirectoryEntry> entries;
    if (!base::EnumerateDirectory(folder, &entries)) {
      *error = "cannot list " + folder.value() + ": " +
               base::File::ErrorToString(base::File::GetLastFileError());
      return false;
    }
    for (const base::DirectoryEntry& entry : entries) {
      const std::string name = entry.path.BaseName().value();
      if (!IsValidArchiveEntryName(name)) {
        *error = entry.path.value() + ": the name cannot be stored in an archive";
        return false;
      }
      const std::string inner_path = JoinInner(inner_folder, name);
      bool added = false;
      // Tested before the directory case so that a link to a folder is stored as a link and never
      // walked; a link to a parent folder could otherwise recurse without end.
      if (entry.is_symbolic_link) {
        added = AddLink(entry.path, inner_path, error);
      } else if (entry.is_directory) {
        // The folder's own entry is added before its contents, and a failure there skips the
        // descent.
        added =
            writer_->AddDirectory(inner_path, error) && AddFolder(entry.path, inner_path, error);
      } else if (IsRegularFileNoFollow(entry.path)) {
        added = AddFile(entry.path, inner_path, error);
      } else {
        *error = entry.path.value() + ": not a regular file, folder or link";
      }
      if (!added)
        return false;
    }
    return true;
  }

 private:
  bool AddLink(const base::FilePath& link, const std::string& inner_path, std::string* error) {
    // Resolved as the system would resolve it: a chain of links inside the folder collapses to
    // its final target, and a target reached through a link that leaves the folder is refused.
    const base::FilePath target = base::MakeAbsoluteFilePath(link);
    if (target.empty()) {
      *error = link.value() + ": the link's target does not exist";
      return false;
    }
    // Stays empty when the link's target is the packed folder itself, the archive's root.
    // Otherwise, with /a being packed, a target of /a/b/c is stored as "b/c". The comparison
    // relies on both paths being fully resolved.
    base::FilePath relative;
    if (target != real_folder_ && !real_folder_.AppendRelativePath(target, &relative)) {
      *error = link.value() + ": the link points outside the folder being packed";
      return false;
    }
    return writer_->AddLink(inner_path, relative.value(), error);
  }

  bool AddFile(const base::FilePath& file, const std::string& inner_path, std::string* error) {
    int mode = 0;
    if (!base::GetPosixFilePermissions(file, &mode)) {
      *error = "cannot read the permissions of " + file.value();
      return false;
    }
    ArchiveWriterFileOptions options;
    options.executable = (mode & kOwnerExecuteBit) != 0;
    // One matching pattern is enough; once the flag is set, later patterns are not tried.
    for (const std::string& pattern : unpack_patterns_)
      options.unpacked = options.unpacked || MatchesUnpackPattern(pattern, inner_path);
    return writer_->AddFileFromDisk(inner_path, file, options, error);
  }

  // Held by reference, not copied: the folder, the patterns and the writer must outlive the
  // packer, as they do in PackFolder.
  const base::FilePath& real_folder_;
  const std::vector<std::string>& unpack_patterns_;
  ArchiveWriter* const writer_;
};

// Lines come out depth first, each folder before its contents. An entry that cannot be read gets a
// line of its own and the listing goes on, but a folder that cannot be listed ends it with false,
// leaving the lines gathered so far.
bool ListFolder(const ArchiveReader& reader,
                const std::string& inner_folder,
                std::vector<std::string>* lines) {
  std::vector<base::FilePath> names;
  if (!reader.ArchiveListDirectory(base::FilePath(inner_folder), &names))
    return false;
  for (const base::FilePath& name : names) {
    const std::string inner_path = JoinInner(inner_folder, name.value());
    // Only for display; lookups and the recursion need the raw inner_path, since an escaped name
    // would no longer match its entry.
    const std::string shown_path = EscapeForListing(inner_path);
    ArchiveStats stats;
    if (!reader.ArchiveStat(base::FilePath(inner_path), &stats)) {
      lines->push_back(shown_path + "  (malformed entry)");
      continue;
    }
    switch (stats.type) {
      case ArchiveEntryType::kDirectory:
        lines->push_back(shown_path + "/");
        if (!ListFolder(reader, inner_path, lines))
          return false;
        break;
      case ArchiveEntryType::kLink: {
        base::FilePath target;
        std::string shown = "(refused target)";
        // The placeholder remains if the reader cannot resolve the link. An empty target is the
        // archive's root and is shown as ".".
        if (reader.ArchiveRealPath(base::FilePath(inner_path), &target))
          shown = target.empty() ? "." : EscapeForListing(target.value());
        lines->push_back(shown_path + " -> " + shown);
        break;
      }
      case ArchiveEntryType::kFile:
        lines->push_back(shown_path + "  " + base::NumberToString(stats.size) + " bytes" +
                         (stats.unpacked ? ", unpacked" : "") +
                         (stats.executable ? ", executable" : ""));
        break;
    }
  }
  return true;
}

}  // namespace

// Tries the whole path, then each enclosing folder from the root down, then the bare file name.
// For "lib/a/b.txt" the folders tried are "lib" and "lib/a", so the pattern "lib" covers
// everything below that folder. It does not cover "x/lib/b.txt", where the candidates are "x",
// "x/lib" and "b.txt".
bool MatchesUnpackPattern(std::string_view pattern, std::string_view inner_path) {
  const std::string pattern_text(pattern);
  const std::string path(inner_path);
  if (MatchesShellPattern(pattern_text, path))
    return true;
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (MatchesShellPattern(pattern_text, path.substr(0, slash)))
      return true;
  }
  // A pattern with a slash speaks of a path and could not equal a bare name.
  if (pattern_text.find('/') != std::string::npos)
    return false;
  const size_t last_slash = path.rfind('/');
  // A path without a slash is its own name and was already tried whole above.
  return last_slash != std::string::npos &&
         MatchesShellPattern(pattern_text, path.substr(last_slash + 1));
}

bool PackFolder(const base::FilePath& folder,
                const base::FilePath& archive_path,
                const std::vector<std::string>& unpack_patterns,
                std::string* error) {
  if (!archive_path.MatchesFinalExtension(kArchiveExtension)) {
    *error =
        archive_path.value() + ": an archive's name must end in " + std::string(kArchiveExtension);
    return false;
  }
  // The resolved form is what AddLink compares link targets with; an unresolved folder path would
  // make links inside it seem to point outside.
  const base::FilePath real_folder = base::MakeAbsoluteFilePath(folder);
  if (real_folder.empty() || !base::DirectoryExists(real_folder)) {
    *error = folder.value() + ": not a folder";
    return false;
  }
  // The archive itself need not exist yet, so only its parent folder is resolved and the name is
  // appended afterwards.
  const base::FilePath real_archive_parent = base::MakeAbsoluteFilePath(archive_path.DirName());
  if (real_archive_parent.empty()) {
    *error = archive_path.DirName().value() + ": no such folder";
    return false;
  }
  const base::FilePath real_archive = real_archive_parent.Append(archive_path.BaseName());
  const base::FilePath real_unpacked = real_archive.AddExtension(kArchiveUnpackedExtension);
  // The archive inside the folder would pack itself; a folder inside the sibling folder would be
  // deleted by the write before it is read.
  if (real_folder == real_archive || real_folder.IsParent(real_archive)) {
    *error = archive_path.value() + ": the archive would lie inside the folder being packed";
    return false;
  }
  if (real_folder == real_unpacked || real_unpacked.IsParent(real_folder)) {
    *error = folder.value() + ": the folder lies inside the archive's unpacked folder";
    return false;
  }
  ArchiveWriter writer;
  FolderPacker packer(real_folder, unpack_patterns, &writer);
  // A refused entry short-circuits this, so WriteToFile is not reached after a failed walk.
  return packer.AddFolder(real_folder, std::string(), error) &&
         writer.WriteToFile(archive_path, error);
}

bool ListArchive(const base::FilePath& archive_path,
                 std::vector<std::string>* lines,
                 std::string* error) {
  if (!base::PathExists(archive_path)) {
    *error = archive_path.value() + ": no such file";
    return false;
  }
  ArchiveReader reader(archive_path);
  if (!reader.ArchiveParseHeader()) {
    *error = archive_path.value() + ": not a readable archive";
    return false;
  }
  // Needs the header parsed above. On failure, lines may already hold part of the listing, so
  // callers should use it only after true, as RunList does.
  if (!ListFolder(reader, std::string(), lines)) {
    *error = archive_path.value() + ": the archive's root is not a folder";
    return false;
  }
  return true;
}

}  // namespace brindlex::archive_tool
