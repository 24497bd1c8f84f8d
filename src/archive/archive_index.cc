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

// The lexical half of the walking rules, for text handed out without a walk: the names `path`
// leads to from the root with empty components, "." and ".." applied, joined by "/". False when a
// ".." climbs above the root.
bool LexicalLocation(std::string_view path, std::string* location) {
  std::vector<std::string_view> names;
  const bool inside = ForEachComponent(path, [&names](std::string_view component) {
    if (component.empty()) {
      names.clear();
    } else if (component == base::FilePath::kParentDirectory) {
      if (names.empty())
        return false;
      names.pop_back();
    } else if (component != base::FilePath::kCurrentDirectory) {
      names.push_back(component);
    }
    return true;
  });
  if (!inside)
    return false;
  *location = base::JoinString(names, "/");
  return true;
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

  // Why the last failed step of this walk failed.
  ArchiveLookUpFailure failure() const { return failure_; }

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
          return Fail(ArchiveLookUpFailure::kNotFound);
        trail.pop_back();
        return true;
      }
      std::vector<std::string_view> folder_names;
      const Dict* children = ChildrenOf(trail.back(), &folder_names);
      if (!children)
        return false;
      const Dict* child = children->FindDict(name);
      if (!child)
        return Fail(ArchiveLookUpFailure::kNotFound);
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
  // Null when the node has no children; failure() then tells why.
  const Dict* ChildrenOf(const Location& directory, std::vector<std::string_view>* folder_names) {
    if (const std::string* target = directory.node->FindString(kArchiveLinkKey)) {
      std::optional<Location> resolved = FollowLink(*target);
      return resolved ? ChildrenOf(*resolved, folder_names) : nullptr;
    }
    *folder_names = directory.names;
    const Dict* children = directory.node->FindDict(kArchiveFilesKey);
    if (!children)
      Fail(ArchiveLookUpFailure::kNotADirectory);
    return children;
  }

  // The node `path` leads to with a link at its end followed too (chains included).
  std::optional<Location> FollowedNodeFromPath(std::string_view path) {
    std::optional<Location> found = NodeFromPath(path);
    while (found) {
      const std::string* target = found->node->FindString(kArchiveLinkKey);
      if (!target)
        break;
      found = FollowLink(*target);
    }
    return found;
  }

  bool FindEntry(std::string_view path, ArchiveFileEntry* entry, Location* location) {
    std::optional<Location> found = FollowedNodeFromPath(path);
    if (!found)
      return false;
    if (!FillEntry(*found->node, entry))
      return Fail(ArchiveLookUpFailure::kUnreadableRecord);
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
  // Always false, so that a failing step can return it.
  bool Fail(ArchiveLookUpFailure failure) {
    failure_ = failure;
    return false;
  }

  // Draws one link and its target's length from the walk's budget.
  bool TakeLinkFollow(std::string_view target) {
    if (links_left_ == 0 || target.size() > target_bytes_left_)
      return Fail(ArchiveLookUpFailure::kTooManyLinks);
    --links_left_;
    target_bytes_left_ -= target.size();
    return true;
  }

  std::optional<Location> FollowLink(std::string_view target) {
    if (!TakeLinkFollow(target))
      return std::nullopt;
    if (IsAbsoluteLinkTarget(target)) {
      Fail(ArchiveLookUpFailure::kNotFound);
      return std::nullopt;
    }
    return NodeFromPath(target);
  }

  const Dict& root_;
  const uint32_t header_size_;
  const uint64_t file_length_;
  int links_left_ = kArchiveMaxLinkFollows;
  size_t target_bytes_left_ = kArchiveMaxLinkTargetBytes;
  ArchiveLookUpFailure failure_ = ArchiveLookUpFailure::kNotFound;
};

// A node and each of its descendants, for the checks of IsWellFormed(); the JSON reader's depth
// limit bounds the stack.
bool IsWellFormedNode(const Dict& node) {
  if (const base::Value* link = node.Find(kArchiveLinkKey)) {
    if (!link->is_string() || link->GetString().find('\0') != std::string::npos)
      return false;
  }
  const Dict* children = node.FindDict(kArchiveFilesKey);
  if (!children)
    return true;
  for (const auto [name, child] : *children) {
    if (name.find('\0') != std::string::npos)
      return false;
    if (child.is_dict() && !IsWellFormedNode(child.GetDict()))
      return false;
  }
  return true;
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
    *canonical_path = base::JoinString(location.names, "/");
  return true;
}

bool ArchiveIndex::IsWellFormed(const base::Value::Dict& root) {
  return IsWellFormedNode(root);
}

bool ArchiveIndex::Resolve(std::string_view inner_path,
                           ArchiveResolvedPath* resolved,
                           ArchiveLookUpFailure* failure) const {
  IndexWalk walk(root_, header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.FollowedNodeFromPath(inner_path);
  ArchiveResolvedPath result;
  bool found = location.has_value();
  if (found && location->node->contains(kArchiveFilesKey)) {
    result.stats.type = ArchiveEntryType::kDirectory;
  } else if (found) {
    found = walk.FillEntry(*location->node, &result.stats);
  }
  if (!found) {
    if (failure)
      *failure = location ? ArchiveLookUpFailure::kUnreadableRecord : walk.failure();
    return false;
  }
  result.location = base::JoinString(location->names, "/");
  *resolved = std::move(result);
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
  if (const std::string* target = location->node->FindString(kArchiveLinkKey))
    return !IsAbsoluteLinkTarget(*target) && LexicalLocation(*target, real_path);
  *real_path = std::string(inner_path);
  return true;
}

}  // namespace brindlex
