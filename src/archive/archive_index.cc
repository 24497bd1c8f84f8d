#include "src/archive/archive_index.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"
#include "engine/base/values.h"
#include "src/archive/archive_format.h"

namespace brindlex {

struct ArchiveIndex::Document {
  simdjson::dom::document document;
  // The root folder's object, inside `document`.
  simdjson::dom::object root;
};

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// One node of the index, an object of the parsed document. Where a key repeats, the last one
// counts. Copies are cheap views into the document, which outlives them.
class Node {
 public:
  Node() = default;
  explicit Node(object node) : object_(node) {}

  // The value of `key`.
  std::optional<element> Find(std::string_view key) const {
    std::optional<element> found;
    for (const simdjson::dom::key_value_pair field : object_) {
      if (field.key == key)
        found = field.value;
    }
    return found;
  }

  bool contains(std::string_view key) const { return Find(key).has_value(); }

  std::optional<Node> FindDict(std::string_view key) const {
    const std::optional<element> value = Find(key);
    object found;
    if (!value || value->get_object().get(found) != simdjson::SUCCESS)
      return std::nullopt;
    return Node(found);
  }

  std::optional<std::string_view> FindString(std::string_view key) const {
    const std::optional<element> value = Find(key);
    std::string_view found;
    if (!value || value->get_string().get(found) != simdjson::SUCCESS)
      return std::nullopt;
    return found;
  }

  // An integer that fits 32 signed bits, as the engine's reader keeps integers; a number with a
  // fraction or an exponent is no integer.
  std::optional<int> FindInt(std::string_view key) const {
    const std::optional<element> value = Find(key);
    int64_t found = 0;
    if (!value || value->type() != element_type::INT64 ||
        value->get_int64().get(found) != simdjson::SUCCESS ||
        found < std::numeric_limits<int>::min() || found > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(found);
  }

  std::optional<bool> FindBool(std::string_view key) const {
    const std::optional<element> value = Find(key);
    bool found = false;
    if (!value || value->get_bool().get(found) != simdjson::SUCCESS)
      return std::nullopt;
    return found;
  }

  // The members in ascending byte order of their keys, the last of a repeated key only.
  std::vector<std::pair<std::string_view, element>> SortedMembers() const {
    std::vector<std::pair<std::string_view, element>> members;
    for (const simdjson::dom::key_value_pair field : object_)
      members.emplace_back(field.key, field.value);
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string_view, element>> last_of_each;
    for (size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].first == members[i].first)
        continue;
      last_of_each.push_back(members[i]);
    }
    return last_of_each;
  }

  const object& get() const { return object_; }

 private:
  object object_;
};

// Parses plain JSON into `document`, nested at most kArchiveIndexMaxDepth deep.
bool ParseDocument(std::string_view text, simdjson::dom::document* document) {
  simdjson::dom::parser parser;
  if (parser.allocate(text.size(), kArchiveIndexMaxDepth) != simdjson::SUCCESS)
    return false;
  return parser
             .parse_into_document(*document, reinterpret_cast<const uint8_t*>(text.data()),
                                  text.size())
             .error() == simdjson::SUCCESS;
}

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
    Node node;
    std::vector<std::string_view> names;
  };

  IndexWalk(Node root, uint32_t header_size, uint64_t file_length)
      : root_(root), header_size_(header_size), file_length_(file_length) {}

  // Why the last failed step of this walk failed.
  ArchiveLookUpFailure failure() const { return failure_; }

  std::optional<Location> NodeFromPath(std::string_view path) {
    std::vector<Location> trail;
    trail.push_back(Location{root_, {}});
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
      const std::optional<Node> children = ChildrenOf(trail.back(), &folder_names);
      if (!children)
        return false;
      const std::optional<Node> child = children->FindDict(name);
      if (!child)
        return Fail(ArchiveLookUpFailure::kNotFound);
      folder_names.push_back(name);
      trail.push_back(Location{*child, std::move(folder_names)});
      return true;
    });
    if (!found)
      return std::nullopt;
    return std::move(trail.back());
  }

  // The children of a directory node; of a link node, those of its target (chains followed).
  // `folder_names` receives the location of the folder the children really belong to.
  // Empty when the node has no children; failure() then tells why.
  std::optional<Node> ChildrenOf(const Location& directory,
                                 std::vector<std::string_view>* folder_names) {
    if (const std::optional<std::string_view> target = directory.node.FindString(kArchiveLinkKey)) {
      std::optional<Location> resolved = FollowLink(*target);
      return resolved ? ChildrenOf(*resolved, folder_names) : std::nullopt;
    }
    *folder_names = directory.names;
    const std::optional<Node> children = directory.node.FindDict(kArchiveFilesKey);
    if (!children)
      Fail(ArchiveLookUpFailure::kNotADirectory);
    return children;
  }

  // The node `path` leads to with a link at its end followed too (chains included).
  std::optional<Location> FollowedNodeFromPath(std::string_view path) {
    std::optional<Location> found = NodeFromPath(path);
    while (found) {
      const std::optional<std::string_view> target = found->node.FindString(kArchiveLinkKey);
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
    if (!FillEntry(found->node, entry))
      return Fail(ArchiveLookUpFailure::kUnreadableRecord);
    *location = std::move(*found);
    return true;
  }

  bool FillEntry(const Node& node, ArchiveFileEntry* entry) const {
    ArchiveFileEntry result;
    // FindInt refuses sizes of 2^31 and more; a negative size would wrap into a huge unsigned
    // one.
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
    const std::optional<std::string_view> offset_text = node.FindString(kArchiveOffsetKey);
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

  const Node root_;
  const uint32_t header_size_;
  const uint64_t file_length_;
  int links_left_ = kArchiveMaxLinkFollows;
  size_t target_bytes_left_ = kArchiveMaxLinkTargetBytes;
  ArchiveLookUpFailure failure_ = ArchiveLookUpFailure::kNotFound;
};

// A node and each of its descendants, for the checks of Parse(); the parser's depth limit bounds
// the stack.
bool IsWellFormedNode(const Node& node) {
  if (const std::optional<element> link = node.Find(kArchiveLinkKey)) {
    std::string_view target;
    if (link->get_string().get(target) != simdjson::SUCCESS ||
        target.find('\0') != std::string_view::npos) {
      return false;
    }
  }
  const std::optional<Node> children = node.FindDict(kArchiveFilesKey);
  if (!children)
    return true;
  // Every child, also one that a later child of the same name hides: a node the packer never
  // writes is refused wherever it is.
  for (const simdjson::dom::key_value_pair child : children->get()) {
    if (child.key.find('\0') != std::string_view::npos)
      return false;
    object child_node;
    if (child.value.get_object().get(child_node) == simdjson::SUCCESS &&
        !IsWellFormedNode(Node(child_node))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<ArchiveIndex> ArchiveIndex::Parse(std::string_view text,
                                                uint32_t header_size,
                                                uint64_t file_length) {
  auto document = std::make_unique<Document>();
  if (!ParseDocument(text, &document->document)) {
    // Not plain JSON: the leniencies of the format (comments, raw control characters, "\v" and
    // "\x" escapes) are the engine's reader's, whose result is written out as plain JSON again.
    const std::optional<base::Value> lenient =
        base::JSONReader::Read(text, base::JSON_PARSE_ENGINE_EXTENSIONS, kArchiveIndexMaxDepth);
    std::string plain;
    if (!lenient || !base::JSONWriter::Write(*lenient, &plain) ||
        !ParseDocument(plain, &document->document)) {
      return std::nullopt;
    }
  }
  if (document->document.root().get_object().get(document->root) != simdjson::SUCCESS ||
      !IsWellFormedNode(Node(document->root))) {
    return std::nullopt;
  }
  return ArchiveIndex(std::move(document), header_size, file_length);
}

ArchiveIndex::ArchiveIndex(std::unique_ptr<Document> document,
                           uint32_t header_size,
                           uint64_t file_length)
    : document_(std::move(document)), header_size_(header_size), file_length_(file_length) {}

ArchiveIndex::ArchiveIndex(ArchiveIndex&&) noexcept = default;
ArchiveIndex& ArchiveIndex::operator=(ArchiveIndex&&) noexcept = default;
ArchiveIndex::~ArchiveIndex() = default;

bool ArchiveIndex::FindEntry(std::string_view inner_path,
                             ArchiveFileEntry* entry,
                             std::string* canonical_path) const {
  IndexWalk walk(Node(document_->root), header_size_, file_length_);
  ArchiveFileEntry found;
  IndexWalk::Location location;
  if (!walk.FindEntry(inner_path, &found, &location))
    return false;
  *entry = std::move(found);
  if (canonical_path)
    *canonical_path = base::JoinString(location.names, "/");
  return true;
}

bool ArchiveIndex::Resolve(std::string_view inner_path,
                           ArchiveResolvedPath* resolved,
                           ArchiveLookUpFailure* failure) const {
  IndexWalk walk(Node(document_->root), header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.FollowedNodeFromPath(inner_path);
  ArchiveResolvedPath result;
  bool found = location.has_value();
  if (found && location->node.contains(kArchiveFilesKey)) {
    result.stats.type = ArchiveEntryType::kDirectory;
  } else if (found) {
    found = walk.FillEntry(location->node, &result.stats);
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
  IndexWalk walk(Node(document_->root), header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.NodeFromPath(inner_path);
  if (!location)
    return false;
  const Node& node = location->node;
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
  IndexWalk walk(Node(document_->root), header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.NodeFromPath(inner_path);
  if (!location)
    return false;
  std::vector<std::string_view> folder_names;
  const std::optional<Node> children = walk.ChildrenOf(*location, &folder_names);
  if (!children)
    return false;
  for (const auto& [name, child] : children->SortedMembers()) {
    if (IsReachableName(name) && child.is_object())
      names->emplace_back(name);
  }
  return true;
}

bool ArchiveIndex::RealPath(std::string_view inner_path, std::string* real_path) const {
  IndexWalk walk(Node(document_->root), header_size_, file_length_);
  const std::optional<IndexWalk::Location> location = walk.NodeFromPath(inner_path);
  if (!location)
    return false;
  if (const std::optional<std::string_view> target = location->node.FindString(kArchiveLinkKey))
    return !IsAbsoluteLinkTarget(*target) && LexicalLocation(*target, real_path);
  *real_path = std::string(inner_path);
  return true;
}

}  // namespace brindlex
