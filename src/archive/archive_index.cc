#include "src/archive/archive_index.h"

#include <limits>
#include <optional>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"
#include "src/archive/archive_format.h"

namespace brindlex {

namespace {

using Dict = base::Value::Dict;

bool IsInnerSeparator(char c) {
  return c == '/' || c == '\\';
}

// Calls `visit` with every component of `path` between separators, empty ones included ("" has
// one empty component, "a/" has "a" and ""). Stops early when `visit` returns false.
template <typename Visitor>
bool ForEachComponent(std::string_view path, Visitor visit) {
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < path.size() && !IsInnerSeparator(path[end]))
      ++end;
    if (!visit(path.substr(start, end - start)))
      return false;
    if (end == path.size())
      return true;
    start = end + 1;
  }
}

// A target that would name something outside the archive once joined to a folder: a leading
// separator, or a drive letter as the Windows build would read it.
bool IsAbsoluteLinkTarget(std::string_view target) {
  if (!target.empty() && IsInnerSeparator(target.front()))
    return true;
  return target.size() >= 2 && base::IsAsciiAlpha(target[0]) && target[1] == ':';
}

// The lexical half of the walking rules, for text handed out without a walk: true unless a ".."
// climbs above the root.
bool StaysInsideArchive(std::string_view path) {
  size_t depth = 0;
  return ForEachComponent(path, [&depth](std::string_view component) {
    if (component.empty()) {
      depth = 0;
    } else if (component == base::FilePath::kParentDirectory) {
      if (depth == 0)
        return false;
      --depth;
    } else if (component != base::FilePath::kCurrentDirectory) {
      ++depth;
    }
    return true;
  });
}

bool IsReachableName(std::string_view name) {
  if (name.empty() || name == base::FilePath::kCurrentDirectory ||
      name == base::FilePath::kParentDirectory) {
    return false;
  }
  for (char c : name) {
    if (IsInnerSeparator(c) || c == '\0')
      return false;
  }
  return true;
}

// Decimal digits with one optional leading "+"; white space, a "-", any other character and
// overflow fail.
bool ParseRecordedOffset(std::string_view text, uint64_t* offset) {
  return base::StringToUint64(text, offset);
}

// One walk through the index. It owns the link budget, which every link followed during one
// operation (in the path, in link targets, in targets of targets) draws from.
class IndexWalk {
 public:
  // A node reached by a walk, with the names of its own location from the root (links
  // resolved). The views point into the walked paths or the index, both alive for the walk.
  struct Location {
    const Dict* node = nullptr;
    std::vector<std::string_view> names;
  };

  IndexWalk(const Dict& root, uint32_t header_size, uint64_t file_length)
      : root_(root), header_size_(header_size), file_length_(file_length) {}

  std::optional<Location> NodeFromPath(std::string_view path) {
    std::vector<Location> trail;
    trail.push_back(Location{&root_, {}});
    const bool found = ForEachComponent(path, [this, &trail](std::string_view name) {
      if (name.empty()) {
        trail.resize(1);
        return true;
      }
      if (name == base::FilePath::kCurrentDirectory)
        return true;
      if (name == base::FilePath::kParentDirectory) {
        if (trail.size() == 1)
          return false;
        trail.pop_back();
        return true;
      }
      std::vector<std::string_view> folder_names;
      const Dict* children = ChildrenOf(trail.back(), &folder_names);
      const Dict* child = children ? children->FindDict(name) : nullptr;
      if (!child)
        return false;
      folder_names.push_back(name);
      trail.push_back(Location{child, std::move(folder_names)});
      return true;
    });
    if (!found)
      return std::nullopt;
    return std::move(trail.back());
  }

  // The children of a directory node; of a link node, those of its target (chains followed).
  // `folder_names` receives the location of the folder the children really belong to.
  const Dict* ChildrenOf(const Location& directory, std::vector<std::string_view>* folder_names) {
    if (const std::string* target = directory.node->FindString(kArchiveLinkKey)) {
      std::optional<Location> resolved = FollowLink(*target);
      return resolved ? ChildrenOf(*resolved, folder_names) : nullptr;
    }
    *folder_names = directory.names;
    return directory.node->FindDict(kArchiveFilesKey);
  }

  bool FindEntry(std::string_view path, ArchiveFileEntry* entry, Location* location) {
    std::optional<Location> found = NodeFromPath(path);
    if (!found)
      return false;
    if (const std::string* target = found->node->FindString(kArchiveLinkKey)) {
      if (!TakeLinkFollow() || IsAbsoluteLinkTarget(*target))
        return false;
      return FindEntry(*target, entry, location);
    }
    if (!FillEntry(*found->node, entry))
      return false;
    *location = std::move(*found);
    return true;
  }

  bool FillEntry(const Dict& node, ArchiveFileEntry* entry) const {
    ArchiveFileEntry result;
    // Integers beyond 32 signed bits parse as doubles, so FindInt also refuses sizes of 2^31 and
    // more; a negative size would wrap into a huge unsigned one.
    const std::optional<int> size = node.FindInt(kArchiveSizeKey);
    if (!size || *size < 0)
      return false;
    result.size = static_cast<uint32_t>(*size);
    // Read before the unpacked early return, so that the record shows what the packer wrote
    // for unpacked files too.
    if (const std::optional<bool> executable = node.FindBool(kArchiveExecutableKey))
      result.executable = *executable;
    if (const std::optional<bool> unpacked = node.FindBool(kArchiveUnpackedKey)) {
      result.unpacked = *unpacked;
      if (result.unpacked) {
        *entry = std::move(result);
        return true;
      }
    }
    const std::string* offset_text = node.FindString(kArchiveOffsetKey);
    uint64_t offset = 0;
    if (!offset_text || !ParseRecordedOffset(*offset_text, &offset))
      return false;
    if (offset > std::numeric_limits<uint64_t>::max() - header_size_)
      return false;
    result.offset = offset + header_size_;
    // Bytes outside the file would read short at best and be garbage at worst.
    if (result.size > file_length_ || result.offset > file_length_ - result.size)
      return false;
    *entry = std::move(result);
    return true;
  }

 private:
  bool TakeLinkFollow() {
    if (links_left_ == 0)
      return false;
    --links_left_;
    return true;
  }

  std::optional<Location> FollowLink(std::string_view target) {
    if (!TakeLinkFollow() || IsAbsoluteLinkTarget(target))
      return std::nullopt;
    return NodeFromPath(target);
  }

  const Dict& root_;
  const uint32_t header_size_;
  const uint64_t file_length_;
  int links_left_ = kArchiveMaxLinkFollows;
};

std::string JoinNames(const std::vector<std::string_view>& names) {
  std::string joined;
  for (std::string_view name : names) {
    if (!joined.empty())
      joined.push_back('/');
    joined.append(name);
  }
  return joined;
}

}  // namespace

ArchiveIndex::ArchiveIndex(base::Value::Dict root, uint32_t header_size, uint64_t file_length)
    : root_(std::move(root)), header_size_(header_size), file_length_(file_length) {}

ArchiveIndex::ArchiveIndex(ArchiveIndex&&) noexcept = default;
ArchiveIndex& ArchiveIndex::operator=(ArchiveIndex&&) noexcept = default;
ArchiveIndex::~ArchiveIndex() = default;

bool ArchiveIndex::FindEntry(std::string_view inner_path,
                             ArchiveFileEntry* entry,
                             std::string* canonical_path) const {
  IndexWalk walk(root_, header_size_, file_length_);
  ArchiveFileEntry found;
  IndexWalk::Location location;
  if (!walk.FindEntry(inner_path, &found, &location))
    return false;
  *entry = std::move(found);
  if (canonical_path)
    *canonical_path = JoinNames(location.names);
  return true;
}

bool ArchiveIndex::Stat(std::string_view inner_path, ArchiveStats* stats) const {
  IndexWalk walk(root_, header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.NodeFromPath(inner_path);
  if (!location)
    return false;
  const Dict& node = *location->node;
  ArchiveStats result;
  if (node.contains(kArchiveLinkKey)) {
    result.type = ArchiveEntryType::kLink;
  } else if (node.contains(kArchiveFilesKey)) {
    result.type = ArchiveEntryType::kDirectory;
  } else {
    ArchiveFileEntry entry;
    if (!walk.FillEntry(node, &entry))
      return false;
    static_cast<ArchiveFileEntry&>(result) = std::move(entry);
  }
  *stats = std::move(result);
  return true;
}

bool ArchiveIndex::ListDirectory(std::string_view inner_path,
                                 std::vector<std::string>* names) const {
  IndexWalk walk(root_, header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.NodeFromPath(inner_path);
  if (!location)
    return false;
  std::vector<std::string_view> folder_names;
  const Dict* children = walk.ChildrenOf(*location, &folder_names);
  if (!children)
    return false;
  for (const auto [name, child] : *children) {
    if (IsReachableName(name) && child.is_dict())
      names->emplace_back(name);
  }
  return true;
}

bool ArchiveIndex::RealPath(std::string_view inner_path, std::string* real_path) const {
  IndexWalk walk(root_, header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.NodeFromPath(inner_path);
  if (!location)
    return false;
  if (const std::string* target = location->node->FindString(kArchiveLinkKey)) {
    if (IsAbsoluteLinkTarget(*target) || !StaysInsideArchive(*target))
      return false;
    *real_path = *target;
    return true;
  }
  *real_path = std::string(inner_path);
  return true;
}

}  // namespace brindlex
