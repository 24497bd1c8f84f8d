/*
 * Reads and writes packs of numbered resources. Loading checks the header, then walks the entry
 * table once, building an index of offsets and sizes that replaces the current one only if the
 * whole table is valid. Lookups return views into the held bytes, so they last only until the pack
 * is loaded again or destroyed. Serializing lays out the same table from a sorted map, followed by
 * the data in the same order.
 */
#include "engine/ui/data_pack.h"

#include <iterator>
#include <limits>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/logging.h"

namespace ui {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kEntrySize = 8;

// Bytes go through uint8_t because a signed char of 0x80 or more would spread its sign into the
// high bits. The bytes 0x34 0x12 read as 0x1234. The caller ensures that both are in range.
uint16_t ReadUint16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

uint32_t ReadUint32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  // Each byte is widened to 32 bits before the shift, so the top one cannot overflow a signed int.
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

void AppendUint16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xff));
  out->push_back(static_cast<char>(value >> 8));
}

void AppendUint32(std::string* out, uint32_t value) {
  for (size_t i = 0; i < 4; ++i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

float GetScaleForResourceScaleFactor(ResourceScaleFactor scale_factor) {
  switch (scale_factor) {
    case k200Percent:
      return 2.0f;
    case k300Percent:
      return 3.0f;
    case kScaleFactorNone:
    case k100Percent:
      break;
  }
  return 1.0f;
}

DataPack::DataPack(ResourceScaleFactor scale_factor) : scale_factor_(scale_factor) {}

DataPack::~DataPack() = default;

bool DataPack::LoadFromPath(const base::FilePath& path) {
  std::string bytes;
  if (!base::ReadFileToStringWithMaxSize(path, &bytes, kMaxDataPackSize)) {
    LOG(ERROR) << "cannot read the data pack " << path << " (missing, unreadable or too large)";
    return false;
  }
  if (!LoadFromBytes(std::move(bytes))) {
    LOG(ERROR) << "the data pack " << path << " is malformed";
    return false;
  }
  // Set only after a successful load, so a refused file never becomes the pack's path.
  path_ = path;
  return true;
}

bool DataPack::LoadFromBytes(std::string bytes) {
  const std::string_view view(bytes);
  // The size tests come first, and short-circuiting keeps the header reads within the bytes.
  if (view.size() > kMaxDataPackSize || view.size() < kHeaderSize ||
      view.substr(0, kDataPackMagic.size()) != kDataPackMagic ||
      ReadUint32(view, 4) != kDataPackVersion) {
    return false;
  }
  const uint32_t count = ReadUint32(view, 8);
  // The table must fit in the file; computed in 64 bits so a huge count cannot wrap around.
  const uint64_t table_end = kHeaderSize + (uint64_t{count} + 1) * kEntrySize;
  if (table_end > view.size())
    return false;

  std::map<uint16_t, Entry> entries;
  uint64_t previous_offset = table_end;
  // Runs count + 1 times to include the end marker; the table check above bounds the loop by the
  // file's size.
  for (uint32_t i = 0; i <= count; ++i) {
    const size_t at = kHeaderSize + size_t{i} * kEntrySize;
    const uint16_t id = ReadUint16(view, at);
    const uint32_t offset = ReadUint32(view, at + 4);
    // Starting from table_end keeps the first offset out of the table. Equal offsets are allowed
    // and mean an empty resource.
    if (ReadUint16(view, at + 2) != 0 || offset < previous_offset || offset > view.size())
      return false;
    if (i > 0) {
      // The entry before this one ends where this one starts.
      auto last = std::prev(entries.end());
      // A size is known only once the next offset is read: offsets 36, 41, 41 give sizes 5 and 0.
      last->second.size = offset - last->second.offset;
    }
    if (i == count) {
      if (id != 0 || offset != view.size())
        return false;
      break;
    }
    // Rejects duplicates as well as disorder. It also guarantees that the map's last element is
    // the entry just added, which the size step relies on.
    if (!entries.empty() && id <= entries.rbegin()->first)
      return false;
    entries.emplace(id, Entry{offset, 0});
    previous_offset = offset;
  }
  // Nothing in the pack changes before this point, so a failed load keeps the earlier contents.
  // Entries hold offsets rather than pointers, so moving the string does not invalidate them.
  data_ = std::move(bytes);
  entries_ = std::move(entries);
  return true;
}

std::optional<std::string_view> DataPack::GetStringPiece(int resource_id) const {
  // Checked before narrowing, since 65537 would otherwise become id 1.
  if (resource_id < 0 || resource_id > std::numeric_limits<uint16_t>::max())
    return std::nullopt;
  const auto it = entries_.find(static_cast<uint16_t>(resource_id));
  if (it == entries_.end())
    return std::nullopt;
  // An empty resource gives an empty view, which is distinct from the nullopt of an absent id.
  return std::string_view(data_).substr(it->second.offset, it->second.size);
}

bool DataPack::HasResource(int resource_id) const {
  return GetStringPiece(resource_id).has_value();
}

// static
std::string DataPack::Serialize(const std::map<int, std::string>& resources) {
  // The map supplies the increasing ids that loading demands. Its views borrow from `resources`,
  // so the data is copied only once, into the output.
  std::map<uint16_t, std::string_view> kept;
  for (const auto& [id, bytes] : resources) {
    if (id >= 0 && id <= std::numeric_limits<uint16_t>::max())
      kept.emplace(static_cast<uint16_t>(id), bytes);
  }
  std::string out(kDataPackMagic);
  AppendUint32(&out, kDataPackVersion);
  AppendUint32(&out, static_cast<uint32_t>(kept.size()));
  // Data begins after the table, end marker included. Two resources of 5 and 3 bytes start at 36
  // and 41, and the marker holds 44, the file's size.
  uint64_t offset = kHeaderSize + (kept.size() + 1) * kEntrySize;
  for (const auto& [id, bytes] : kept) {
    AppendUint16(&out, id);
    AppendUint16(&out, 0);
    AppendUint32(&out, static_cast<uint32_t>(offset));
    offset += bytes.size();
  }
  // The marker is written even for an empty map, giving a 20-byte pack that still loads.
  AppendUint16(&out, 0);
  AppendUint16(&out, 0);
  AppendUint32(&out, static_cast<uint32_t>(offset));
  for (const auto& [id, bytes] : kept)
    out.append(bytes);
  return out;
}

// static
bool DataPack::WriteToDisk(const std::map<int, std::string>& resources,
                           const base::FilePath& path) {
  return base::WriteFileAtomically(path, Serialize(resources));
}

}  // namespace ui
