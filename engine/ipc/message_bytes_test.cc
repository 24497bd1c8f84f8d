/*
 * Watches the process-wide pool through RetainedBytes() and block addresses while buffers are
 * resized and destroyed. The pool outlives each test, so the first compares with a count taken at
 * its start and the second checks only bounds.
 */
#include "engine/ipc/message_bytes.h"

#include <vector>

#include "gtest/gtest.h"

namespace ipc {
namespace {

constexpr size_t kLarge = 3 * kRecycledBufferGranule + 17;

TEST(MessageBytesTest, LargeBuffersAreReusedAndSmallOnesAreNot) {
  const size_t retained_before = MessageBufferPool::RetainedBytes();
  const uint8_t* first = nullptr;
  {
    MessageBytes bytes;
    bytes.resize(kLarge);
    first = bytes.data();
    bytes[kLarge - 1] = 7;
  }
  EXPECT_EQ(MessageBufferPool::RetainedBytes(), retained_before + 4 * kRecycledBufferGranule);
  {
    // Another message of nearly the same size gets the same block back.
    MessageBytes bytes;
    // 3 MiB + 117 bytes still rounds to 4 granules, so the block kept under that count fits.
    bytes.resize(kLarge + 100);
    EXPECT_EQ(bytes.data(), first);
    EXPECT_EQ(MessageBufferPool::RetainedBytes(), retained_before);
  }
  {
    MessageBytes small;
    small.resize(kRecycledBufferMinimum - 1);
  }
  EXPECT_EQ(MessageBufferPool::RetainedBytes(), retained_before + 4 * kRecycledBufferGranule);
}

TEST(MessageBytesTest, ThePoolKeepsNoMoreThanItsMaximum) {
  // 64 + 4 buffers of one granule: freeing them offers the pool 68 MiB, more than it may keep.
  std::vector<MessageBytes> buffers(kRecycledBufferRetainedMaximum / kRecycledBufferGranule + 4);
  for (MessageBytes& bytes : buffers)
    bytes.resize(kRecycledBufferGranule);
  buffers.clear();
  EXPECT_LE(MessageBufferPool::RetainedBytes(), kRecycledBufferRetainedMaximum);
  EXPECT_GT(MessageBufferPool::RetainedBytes(), 0u);
}

}  // namespace
}  // namespace ipc
