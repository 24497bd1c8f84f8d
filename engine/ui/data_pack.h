// DataPack: one file of numbered resources (texts, images, data), read whole into memory.
//
// The file format, all integers little-endian:
//
//   offset 0   4 bytes   magic "BXPK"
//   offset 4   uint32    format version, kDataPackVersion
//   offset 8   uint32    resource count N
//   offset 12  (N + 1) entries of 8 bytes: uint16 resource id, uint16 zero, uint32 data offset
//   then       the resources' bytes
//
// The entries are sorted by strictly increasing id; entry N is the end marker (id 0) whose offset
// is where the last resource ends. Resource i occupies [offset(i), offset(i + 1)). Offsets count
// from the start of the file, never decrease, never point into the header or the entry table,
// and the end marker's offset is the file's size. Texts are UTF-8.
//
// A file that breaks any of these rules, or is larger than kMaxDataPackSize, is refused as a
// whole: a pack comes from the installation but is read like any other outside input.
//
// Threading: Load*() on one thread before the pack is shared; the const lookups on any thread.
#ifndef ENGINE_UI_DATA_PACK_H_
#define ENGINE_UI_DATA_PACK_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/ui/resource_scale_factor.h"

namespace ui {

inline constexpr std::string_view kDataPackMagic = "BXPK";
inline constexpr uint32_t kDataPackVersion = 1;
inline constexpr size_t kMaxDataPackSize = size_t{64} << 20;

class DataPack {
 public:
  explicit DataPack(ResourceScaleFactor scale_factor);
  DataPack(const DataPack&) = delete;
  DataPack& operator=(const DataPack&) = delete;
  ~DataPack();

  // False, and the pack stays empty, when the file cannot be read or is malformed (logged).
  bool LoadFromPath(const base::FilePath& path);
  // Same, from the bytes of a pack file.
  bool LoadFromBytes(std::string bytes);

  // The resource's bytes, a view into the pack; nothing when the pack has no such id.
  std::optional<std::string_view> GetStringPiece(int resource_id) const;
  bool HasResource(int resource_id) const;
  size_t resource_count() const { return entries_.size(); }

  ResourceScaleFactor scale_factor() const { return scale_factor_; }
  // The file it was loaded from; empty for a pack loaded from bytes.
  const base::FilePath& path() const { return path_; }

  // The bytes of a pack that holds `resources`. Ids must fit in 16 bits (others are left out).
  static std::string Serialize(const std::map<int, std::string>& resources);
  // Serialize() written to `path`.
  static bool WriteToDisk(const std::map<int, std::string>& resources, const base::FilePath& path);

 private:
  struct Entry {
    uint32_t offset;
    uint32_t size;
  };

  const ResourceScaleFactor scale_factor_;
  base::FilePath path_;
  std::string data_;
  std::map<uint16_t, Entry> entries_;
};

}  // namespace ui

#endif  // ENGINE_UI_DATA_PACK_H_
