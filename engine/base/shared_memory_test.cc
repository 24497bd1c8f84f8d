/*
 * Checks on one 4096-byte region that separate mappings share their bytes, outlive the handle they
 * came from and change owner when moved.
 */
#include "engine/base/shared_memory.h"

#include <cstring>
#include <utility>

#include "gtest/gtest.h"

namespace base {
namespace {

TEST(SharedMemoryTest, MappingsOfOneRegionSeeTheSameBytes) {
  EXPECT_FALSE(SharedMemoryRegion::Create(0));
  std::optional<SharedMemoryRegion> region = SharedMemoryRegion::Create(4096);
  ASSERT_TRUE(region);
  SharedMemoryMapping writer = region->Map();
  ASSERT_TRUE(writer.IsValid());
  ASSERT_EQ(writer.size(), 4096u);
  EXPECT_EQ(writer.memory()[4095], 0) << "a new region is zero-filled";

  // Another handle, and the first one gone: its mapping and the other handle's still work.
  SharedMemoryRegion other = region->Duplicate();
  region.reset();
  SharedMemoryMapping reader = other.Map();
  ASSERT_TRUE(reader.IsValid());
  // Written through the first mapping, whose region is already closed, and read back through a
  // mapping of the duplicate.
  std::memcpy(writer.memory().data() + 100, "pixels", 6);
  EXPECT_EQ(std::memcmp(reader.memory().data() + 100, "pixels", 6), 0);

  SharedMemoryMapping moved = std::move(reader);
  // The move constructor nulls its source, so reading the moved-from object is well defined here.
  EXPECT_FALSE(reader.IsValid());
  EXPECT_EQ(moved.memory()[100], 'p');
}

}  // namespace
}  // namespace base
