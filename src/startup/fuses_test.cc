#include "src/startup/fuses.h"

#include "gtest/gtest.h"
#include "src/startup/fuse_block_layout.h"

namespace brindlex {
namespace {

class FusesTest : public testing::Test {
 protected:
  void TearDown() override { SetFuseBytesForTesting(nullptr); }
};

TEST_F(FusesTest, OnExactlyForTheCharacterOne) {
  struct Query {
    const char* name;
    bool (*query)();
  } queries[] = {
      {"FuseAllowsRunAsNode", FuseAllowsRunAsNode},
      {"FuseCheck1", FuseCheck1},
      {"FuseAllowsNodeOptions", FuseAllowsNodeOptions},
      {"FuseCheck3", FuseCheck3},
      {"FuseCheck4", FuseCheck4},
      {"FuseCheck5", FuseCheck5},
      {"FuseCheck6", FuseCheck6},
  };
  static_assert(std::size(queries) == kFuseCount);
  struct Byte {
    uint8_t value;
    bool on;
  } bytes[] = {{0x31, true},  {0x30, false}, {0x32, false},
               {0x00, false}, {0xff, false}, {0xb1, false}};
  for (const Byte& byte : bytes) {
    for (size_t fuse = 0; fuse < kFuseCount; ++fuse) {
      SCOPED_TRACE(testing::Message()
                   << queries[fuse].name << " with byte 0x" << std::hex << unsigned{byte.value});
      // Every other fuse holds the opposite answer, so a query that reads the wrong byte fails.
      volatile uint8_t block[kFuseCount];
      for (size_t i = 0; i < kFuseCount; ++i)
        block[i] = byte.on ? kFuseOff : kFuseOn;
      block[fuse] = byte.value;
      SetFuseBytesForTesting(block);
      EXPECT_EQ(queries[fuse].query(), byte.on);
      EXPECT_EQ(IsFuseOn(static_cast<Fuse>(fuse)), byte.on);
      SetFuseBytesForTesting(nullptr);
    }
  }
}

TEST_F(FusesTest, ReadAfreshAtEveryCall) {
  volatile uint8_t block[kFuseCount] = {kFuseOff, kFuseOff, kFuseOff, kFuseOff,
                                        kFuseOff, kFuseOff, kFuseOff};
  SetFuseBytesForTesting(block);
  EXPECT_FALSE(FuseCheck5());
  block[5] = kFuseOn;
  EXPECT_TRUE(FuseCheck5());
}

TEST_F(FusesTest, UnknownFuseIsOff) {
  EXPECT_FALSE(IsFuseOn(static_cast<Fuse>(kFuseCount)));
}

TEST_F(FusesTest, BuildDefaultsComeFromTheExecutableBlock) {
  // The plain script runtime role must be reachable in a fresh build; the black-box tests flip
  // the block of a copied executable for the other values.
  EXPECT_TRUE(FuseAllowsRunAsNode());
  EXPECT_FALSE(FuseCheck4());
}

}  // namespace
}  // namespace brindlex
