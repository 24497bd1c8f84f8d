/*
 * Tests DataPack by round trip and by damage. Packs come from Serialize or WriteToDisk, are loaded
 * into a fresh DataPack and checked through its lookups. The damaged copies of one small valid
 * pack pin the byte layout, so a change of format must update the positions used there.
 */
#include "engine/ui/data_pack.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"

namespace ui {
namespace {

// The string with a NUL inside needs its explicit length of 7, since the plain constructor would
// stop after "bin". Id 300 needs more than one byte, and 65535 is the highest 16-bit id.
const std::map<int, std::string> kResources = {{1, "one"},
                                               {7, ""},
                                               {300, std::string("bin\0ary", 7)},
                                               {65535, "last"}};

TEST(DataPackTest, WrittenPackReadsBack) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  const base::FilePath path = temp_dir.GetPath().Append("test.pack");
  ASSERT_TRUE(DataPack::WriteToDisk(kResources, path));

  DataPack pack(k200Percent);
  ASSERT_TRUE(pack.LoadFromPath(path));
  EXPECT_EQ(pack.path(), path);
  EXPECT_EQ(pack.scale_factor(), k200Percent);
  EXPECT_EQ(pack.resource_count(), kResources.size());
  for (const auto& [id, bytes] : kResources) {
    SCOPED_TRACE(id);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(pack.GetStringPiece(id).has_value());
    EXPECT_EQ(*pack.GetStringPiece(id), bytes);
  }
  // Cut to 16 bits, -1 would become 65535, which the pack holds, so a lookup that narrows the id
  // first fails here.
  for (int missing : {0, 2, 299, 65536, -1, 1 << 20})
    EXPECT_FALSE(pack.HasResource(missing)) << missing;
}

TEST(DataPackTest, EmptyPackIsValid) {
  DataPack pack(kScaleFactorNone);
  EXPECT_TRUE(pack.LoadFromBytes(DataPack::Serialize({})));
  EXPECT_EQ(pack.resource_count(), 0u);
}

TEST(DataPackTest, IdsThatDoNotFitAreLeftOut) {
  DataPack pack(kScaleFactorNone);
  ASSERT_TRUE(pack.LoadFromBytes(DataPack::Serialize({{-1, "a"}, {70000, "b"}, {2, "c"}})));
  EXPECT_EQ(pack.resource_count(), 1u);
  EXPECT_EQ(pack.GetStringPiece(2), "c");
}

// Each case damages a valid pack of two resources ("aa" as id 1, "bbb" as id 2); none may load.
TEST(DataPackTest, MalformedPacksAreRefused) {
  const std::string valid = DataPack::Serialize({{1, "aa"}, {2, "bbb"}});
  // Header 12 bytes; entries at 12 (id 1), 20 (id 2), 28 (end marker); data from 36.
  auto with = [&](size_t at, std::string bytes) {
    // Overwrites as many bytes as it is given, so the length stays 41 and only the chosen field
    // changes.
    std::string damaged = valid;
    damaged.replace(at, bytes.size(), bytes);
    return damaged;
  };
  // The "ids out of order" case writes a second 1, so equal ids must be refused too. A count of
  // 0xffffffff plus one end marker is 0 in 32 bits.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", valid.substr(0, 11)},
      {"wrong magic", with(0, "BXPL")},
      {"wrong version", with(4, std::string("\x02\0\0\0", 4))},
      {"count beyond the file", with(8, std::string("\xff\xff\xff\x0f", 4))},
      {"huge count that would wrap", with(8, std::string("\xff\xff\xff\xff", 4))},
      {"ids out of order", with(20, std::string("\x01\0", 2))},
      {"nonzero padding", with(14, std::string("\x01", 1))},
      {"offset into the entry table", with(16, std::string("\x10\0\0\0", 4))},
      {"decreasing offsets", with(24, std::string("\x23\0\0\0", 4))},
      {"offset beyond the end", with(24, std::string("\x40\0\0\0", 4))},
      {"end marker short of the end", with(32, std::string("\x28\0\0\0", 4))},
      {"end marker with an id", with(28, std::string("\x03\0", 2))},
      {"trailing bytes", valid + "x"},
      {"truncated data", valid.substr(0, valid.size() - 1)},
  };
  // 12 + 3 * 8 + 2 + 3 = 41.
  ASSERT_EQ(valid.size(), 41u);
  // The undamaged pack must load, or the refusals below would prove nothing.
  ASSERT_TRUE(DataPack(kScaleFactorNone).LoadFromBytes(valid));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataPack pack(kScaleFactorNone);
    EXPECT_FALSE(pack.LoadFromBytes(c.bytes));
    EXPECT_EQ(pack.resource_count(), 0u);
  }
}

TEST(DataPackTest, MissingFileIsRefused) {
  DataPack pack(kScaleFactorNone);
  EXPECT_FALSE(pack.LoadFromPath(base::FilePath("/nonexistent/brindlex.pack")));
}

}  // namespace
}  // namespace ui
