/*
 * Builds an archive in two phases. The Add methods check each path and hang a node in an in-memory
 * tree, touching the disk at most to ask for a file's size. WriteToFile then walks that tree once
 * to get the index text and the matching lists of packed and unpacked files, writes the unpacked
 * files beside the archive, and streams the header and the packed contents into a temporary file
 * that is finally moved over the destination. The index and the contents agree because both come
 * from the same Layout.
 */
#include "src/archive/archive_writer.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "engine/base/file.h"
#include "engine/base/files.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/pickle.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "src/archive/archive_format.h"

namespace brindlex {

namespace {

// 1 MiB. It bounds the copy buffer and keeps every chunk length well inside the `int` that
// base::File takes.
constexpr size_t kCopyChunkBytes = 1 << 20;
constexpr int kArchiveFileMode = 0644;
// Added to kArchiveFileMode for an executable entry: 0644 | 0111 = 0755.
constexpr int kExecutableModeBits = 0111;

void SetError(std::string* error, std::string message) {
  if (error)
    *error = std::move(message);
}

std::string DescribeLastFileError() {
  return base::File::ErrorToString(base::File::GetLastFileError());
}

// Splits an entry path at "/" into names the reader can reach. "" is the root (no names).
bool SplitEntryPath(std::string_view path,
                    std::vector<std::string_view>* names,
                    std::string* error) {
  // The names are views into `path`, so they are valid only as long as the caller's text is.
  names->clear();
  if (path.empty())
    return true;
  size_t start = 0;
  while (true) {
    // The last name has no "/" after it, so npos is clamped to the end. For "a/b" the rounds give
    // "a" (end 1, next start 2) and "b" (end 3, stop). For "a/" the second round starts at the end
    // and gives an empty name, which is refused; "/a" and "a//b" fail the same way.
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (!IsValidArchiveEntryName(name)) {
      SetError(error, "\"" + std::string(path) + "\": \"" + std::string(name) +
                          "\" is not a valid entry name");
      return false;
    }
    names->push_back(name);
    if (end == path.size())
      return true;
    start = end + 1;
  }
}

// Writes at the file's current position, chunk by chunk. A short write counts as a failure, and
// empty `bytes` succeed without a write.
bool WriteAll(base::File& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t chunk = std::min(bytes.size(), kCopyChunkBytes);
    if (file.WriteAtCurrentPos(bytes.data(), static_cast<int>(chunk)) != static_cast<int>(chunk))
      return false;
    bytes.remove_prefix(chunk);
  }
  return true;
}

}  // namespace

// One entry of the tree; `kind` decides which of the other fields mean anything. A folder owns its
// children, so the root owns the whole tree.
struct ArchiveWriter::Node {
  enum class Kind { kDirectory, kFile, kLink };

  explicit Node(Kind node_kind) : kind(node_kind) {}

  Kind kind;
  // The map's byte order is what makes the output independent of the order of the Add calls.
  // std::less<> lets ParentFolder look a name up by string_view without making a string.
  std::map<std::string, std::unique_ptr<Node>, std::less<>> children;  // kDirectory
  std::string link_target;                                             // kLink
  // kFile: the bytes, either held here or read from `source` when the archive is written.
  ArchiveWriterFileOptions options;
  // At most 2^31 - 1, as AddFile and AddFileFromDisk enforce, so the cast to `int` in the index
  // loses nothing.
  uint32_t size = 0;
  // Unset means "read from `source`". An empty file held in memory is a set, empty string, so test
  // the optional and not the size.
  std::optional<std::string> contents;
  base::FilePath source;
};

// Where every entry goes, computed once per write so that the index and the contents agree.
struct ArchiveWriter::Layout {
  // The node pointers below belong to the writer's tree, so a Layout must not outlive the writer.
  base::Value::Dict index;
  // Packed files in offset order.
  std::vector<const Node*> packed;
  // Unpacked files with their entry paths.
  std::vector<std::pair<std::string, const Node*>> unpacked;
};

// The size frame stands first but is built last, since it records how many bytes the index frame
// takes. A reader can thus learn from the small first frame how much to read next.
std::string ArchiveHeaderBytes(std::string_view index_text) {
  base::Pickle index_frame;
  CHECK(index_frame.WriteString(index_text)) << "an index text of 2 GiB or more ";
  base::Pickle size_frame;
  CHECK(size_frame.WriteUInt32(static_cast<uint32_t>(index_frame.size())));
  std::string header(size_frame.data(), size_frame.size());
  header.append(index_frame.data(), index_frame.size());
  return header;
}

bool IsValidArchiveEntryName(std::string_view name) {
  if (name.empty() || name == base::FilePath::kCurrentDirectory ||
      name == base::FilePath::kParentDirectory) {
    return false;
  }
  // The length is given because the set contains NUL; built from the bare literal, the view would
  // stop before it and NUL would be let through.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return false;
  return base::IsStringUTF8(name);
}

ArchiveWriter::ArchiveWriter() : root_(std::make_unique<Node>(Node::Kind::kDirectory)) {}

ArchiveWriter::~ArchiveWriter() = default;

// For {"a", "b", "c"} this returns the node of "a/b"; for a single name, the root. Below the first
// missing folder everything is new, so a clash can only be met before anything was inserted, and a
// failed call leaves the tree as it was.
ArchiveWriter::Node* ArchiveWriter::ParentFolder(const std::vector<std::string_view>& names,
                                                 std::string* error) {
  Node* folder = root_.get();
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    auto it = folder->children.find(names[i]);
    if (it == folder->children.end()) {
      it = folder->children
               .emplace(std::string(names[i]), std::make_unique<Node>(Node::Kind::kDirectory))
               .first;
    } else if (it->second->kind != Node::Kind::kDirectory) {
      SetError(error, "\"" + std::string(names[i]) + "\" is already an entry that is not a folder");
      return nullptr;
    }
    folder = it->second.get();
  }
  return folder;
}

// The common end of AddFile, AddFileFromDisk and AddLink. emplace() never replaces an existing
// entry, so on a duplicate the earlier one stays and `leaf` is destroyed.
bool ArchiveWriter::AddLeaf(std::string_view inner_path,
                            std::unique_ptr<Node> leaf,
                            std::string* error) {
  std::vector<std::string_view> names;
  if (!SplitEntryPath(inner_path, &names, error))
    return false;
  if (names.empty()) {
    SetError(error, "the archive root can only be a folder");
    return false;
  }
  Node* folder = ParentFolder(names, error);
  if (!folder)
    return false;
  if (!folder->children.emplace(std::string(names.back()), std::move(leaf)).second) {
    SetError(error, "\"" + std::string(inner_path) + "\" was added twice");
    return false;
  }
  return true;
}

bool ArchiveWriter::AddDirectory(std::string_view inner_path, std::string* error) {
  std::vector<std::string_view> names;
  if (!SplitEntryPath(inner_path, &names, error))
    return false;
  // "" is the root, which exists from construction on.
  if (names.empty())
    return true;
  Node* folder = ParentFolder(names, error);
  if (!folder)
    return false;
  // When the folder is already there, emplace() keeps it together with its children.
  auto [it, added] = folder->children.emplace(std::string(names.back()),
                                              std::make_unique<Node>(Node::Kind::kDirectory));
  if (!added && it->second->kind != Node::Kind::kDirectory) {
    SetError(error, "\"" + std::string(inner_path) + "\" is already an entry that is not a folder");
    return false;
  }
  return true;
}

bool ArchiveWriter::AddFile(std::string_view inner_path,
                            std::string contents,
                            ArchiveWriterFileOptions options,
                            std::string* error) {
  if (contents.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    SetError(error, "\"" + std::string(inner_path) + "\" is 2 GiB or larger");
    return false;
  }
  auto file = std::make_unique<Node>(Node::Kind::kFile);
  file->options = options;
  // Must be taken before `contents` is moved from on the next line.
  file->size = static_cast<uint32_t>(contents.size());
  file->contents = std::move(contents);
  return AddLeaf(inner_path, std::move(file), error);
}

bool ArchiveWriter::AddFileFromDisk(std::string_view inner_path,
                                    const base::FilePath& source,
                                    ArchiveWriterFileOptions options,
                                    std::string* error) {
  int64_t size = 0;
  if (!base::GetFileSize(source, &size)) {
    SetError(error, "cannot read the size of " + source.value() + ": " + DescribeLastFileError());
    return false;
  }
  if (size > std::numeric_limits<int32_t>::max()) {
    SetError(error, source.value() + " is 2 GiB or larger");
    return false;
  }
  auto file = std::make_unique<Node>(Node::Kind::kFile);
  file->options = options;
  file->size = static_cast<uint32_t>(size);
  file->source = source;
  return AddLeaf(inner_path, std::move(file), error);
}

bool ArchiveWriter::AddLink(std::string_view inner_path,
                            std::string_view target,
                            std::string* error) {
  std::vector<std::string_view> target_names;
  // The split serves only as a check of each name; the target is stored as the text it came in.
  if (!SplitEntryPath(target, &target_names, error))
    return false;
  // The reader refuses drive-letter targets, as the Windows build would read them as absolute.
  if (target.size() >= 2 && base::IsAsciiAlpha(target[0]) && target[1] == ':') {
    SetError(error, "link target \"" + std::string(target) + "\" starts with a drive letter");
    return false;
  }
  auto link = std::make_unique<Node>(Node::Kind::kLink);
  link->link_target = std::string(target);
  return AddLeaf(inner_path, std::move(link), error);
}

// Offsets count from the end of the header, so the first packed file is at 0. Packed files of 1, 2
// and 5 bytes get "0", "1" and "3"; an unpacked file gets no offset and does not advance the
// count.
ArchiveWriter::Layout ArchiveWriter::ComputeLayout() const {
  Layout layout;
  uint64_t next_offset = 0;
  // Depth-first in the index's own (ascending) order, so offsets grow in the order the reader
  // lists entries.
  std::function<base::Value::Dict(const Node&, const std::string&)> describe =
      [&](const Node& node, const std::string& path) {
        base::Value::Dict description;
        switch (node.kind) {
          case Node::Kind::kDirectory: {
            base::Value::Dict files;
            // The test for an empty path keeps a leading "/" off the root's children: "u", not
            // "/u". The path is later appended to the unpacked folder.
            for (const auto& [name, child] : node.children)
              files.Set(name, describe(*child, path.empty() ? name : path + "/" + name));
            description.Set(kArchiveFilesKey, std::move(files));
            break;
          }
          case Node::Kind::kLink:
            description.Set(kArchiveLinkKey, node.link_target);
            break;
          case Node::Kind::kFile:
            description.Set(kArchiveSizeKey, static_cast<int>(node.size));
            if (node.options.unpacked) {
              description.Set(kArchiveUnpackedKey, true);
              layout.unpacked.emplace_back(path, &node);
            } else {
              // A text, because the sum can pass the range of `int` although each size fits: after
              // two files of 1 GiB the next offset is 2147483648.
              description.Set(kArchiveOffsetKey, base::NumberToString(next_offset));
              next_offset += node.size;
              layout.packed.push_back(&node);
            }
            if (node.options.executable)
              description.Set(kArchiveExecutableKey, true);
            break;
        }
        return description;
      };
  layout.index = describe(*root_, std::string());
  return layout;
}

// Computes a fresh layout on each call, by the same walk as WriteToFile, so both give the same
// text for the same entries.
std::string ArchiveWriter::IndexText() const {
  std::string text;
  CHECK(base::JSONWriter::Write(base::Value(ComputeLayout().index), &text));
  return text;
}

namespace {

// Appends exactly `size` bytes of `source` to `out`.
bool CopyFromDisk(const base::FilePath& source,
                  uint32_t size,
                  base::File& out,
                  std::string* error) {
  base::File in(source, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!in.IsValid()) {
    SetError(error, "cannot open " + source.value() + ": " +
                        base::File::ErrorToString(in.error_details()));
    return false;
  }
  // A `size` of 0 gives an empty buffer and skips the loop, but the check for extra bytes below
  // still runs.
  std::string buffer(std::min<size_t>(size, kCopyChunkBytes), '\0');
  int64_t copied = 0;
  while (copied < size) {
    const int wanted = static_cast<int>(std::min<int64_t>(size - copied, kCopyChunkBytes));
    // May return fewer bytes than wanted; the next round goes on from `copied`. Stopping short of
    // `size` has to fail, as every later offset in the index would point at the wrong bytes.
    const int read = in.Read(copied, buffer.data(), wanted);
    if (read <= 0) {
      SetError(error, source.value() + " became shorter while it was packed");
      return false;
    }
    if (!WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(read)))) {
      SetError(error, "cannot write the archive: " + DescribeLastFileError());
      return false;
    }
    copied += read;
  }
  char extra;
  // Only an end of file exactly at `size` is accepted. Without this probe, a file that grew would
  // be packed cut off.
  if (in.Read(copied, &extra, 1) != 0) {
    SetError(error, source.value() + " grew while it was packed");
    return false;
  }
  return true;
}

}  // namespace

bool ArchiveWriter::WriteToFile(const base::FilePath& archive_path, std::string* error) const {
  Layout layout = ComputeLayout();
  std::string index_text;
  // Only the index is moved out; the packed and unpacked lists of `layout` are still used below.
  CHECK(base::JSONWriter::Write(base::Value(std::move(layout.index)), &index_text));

  // The unpacked folder is ours by name: a stale one from an earlier pack would leave entries
  // behind that the new index does not know.
  const base::FilePath unpacked_folder = archive_path.AddExtension(kArchiveUnpackedExtension);
  if (!base::DeletePathRecursively(unpacked_folder)) {
    SetError(error, "cannot remove " + unpacked_folder.value() + ": " + DescribeLastFileError());
    return false;
  }
  // The folder is made only from inside this loop, so with no unpacked entries it stays removed.
  for (const auto& [path, node] : layout.unpacked) {
    const base::FilePath destination = unpacked_folder.Append(path);
    bool written = base::CreateDirectory(destination.DirName());
    if (written && node->contents) {
      written =
          base::WriteFile(destination, *node->contents) &&
          (!node->options.executable ||
           base::SetPosixFilePermissions(destination, kArchiveFileMode | kExecutableModeBits));
    } else if (written) {
      written = base::CopyFile(node->source, destination);
    }
    if (!written) {
      SetError(error, "cannot write " + destination.value() + ": " + DescribeLastFileError());
      return false;
    }
  }

  base::FilePath temporary_path;
  // In the archive's own folder, so that the move at the end is a rename within one file system.
  // Until then an earlier archive at `archive_path` is untouched.
  base::File out = base::CreateAndOpenTemporaryFileInDir(archive_path.DirName(), &temporary_path);
  if (!out.IsValid()) {
    SetError(error, "cannot create a file beside " + archive_path.value() + ": " +
                        base::File::ErrorToString(out.error_details()));
    return false;
  }
  bool written = WriteAll(out, ArchiveHeaderBytes(index_text));
  if (!written)
    SetError(error, "cannot write the archive: " + DescribeLastFileError());
  // Contents follow the header directly, in the order in which ComputeLayout gave out the offsets.
  // The first failure ends the loop, and `written` carries it to the single clean-up at the end.
  for (size_t i = 0; written && i < layout.packed.size(); ++i) {
    const Node& node = *layout.packed[i];
    if (node.contents) {
      written = WriteAll(out, *node.contents);
      if (!written)
        SetError(error, "cannot write the archive: " + DescribeLastFileError());
    } else {
      // CopyFromDisk sets `error` itself.
      written = CopyFromDisk(node.source, node.size, out, error);
    }
  }
  // Flushed before the move, so that a failure is reported while the earlier archive is still in
  // place.
  if (written && !out.Flush()) {
    written = false;
    SetError(error, "cannot flush the archive: " + DescribeLastFileError());
  }
  out.Close();
  // The mode is set first, so the archive never appears under its final name without it.
  if (written && (!base::SetPosixFilePermissions(temporary_path, kArchiveFileMode) ||
                  !base::Move(temporary_path, archive_path))) {
    written = false;
    SetError(error, "cannot move the archive into place at " + archive_path.value() + ": " +
                        DescribeLastFileError());
  }
  if (!written)
    base::DeleteFile(temporary_path);
  return written;
}

}  // namespace brindlex
