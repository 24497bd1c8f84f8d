/*
 * Recycles large blocks through lists keyed by size in whole granules, all under one lock.
 * Allocate() rounds up and takes the block freed last for exactly that count, or falls back to
 * operator new. Free() rounds the same way and keeps the block only while the total stays within
 * the maximum, so it must get a size that rounds to the count the block was allocated with.
 */
#include "engine/ipc/message_bytes.h"

#include <map>
#include <new>
#include <vector>

#include "engine/base/lock.h"

namespace ipc {

namespace {

// Rounds up: 3 MiB and 17 bytes make 4 granules, exactly 3 MiB makes 3.
size_t GranulesFor(size_t size) {
  return (size + kRecycledBufferGranule - 1) / kRecycledBufferGranule;
}

struct Pool {
  base::Lock lock;
  // Freed blocks by their size in granules.
  std::map<size_t, std::vector<void*>> free_blocks;
  size_t retained_bytes = 0;
};

Pool& GetPool() {
  // Buffers are freed until the very end of the process (a message destroyed at exit).
  static Pool* const pool = new Pool;
  return *pool;
}

}  // namespace

// static
void* MessageBufferPool::Allocate(size_t size) {
  const size_t granules = GranulesFor(size);
  Pool& pool = GetPool();
  {
    base::AutoLock locked(pool.lock);
    auto kept = pool.free_blocks.find(granules);
    if (kept != pool.free_blocks.end() && !kept->second.empty()) {
      void* block = kept->second.back();
      kept->second.pop_back();
      pool.retained_bytes -= granules * kRecycledBufferGranule;
      return block;
    }
  }
  // Outside the lock, so a slow allocation holds up no other thread.
  return ::operator new(granules* kRecycledBufferGranule);
}

// static
void MessageBufferPool::Free(void* block, size_t size) {
  const size_t bytes = GranulesFor(size) * kRecycledBufferGranule;
  Pool& pool = GetPool();
  {
    base::AutoLock locked(pool.lock);
    if (pool.retained_bytes + bytes <= kRecycledBufferRetainedMaximum) {
      pool.free_blocks[bytes / kRecycledBufferGranule].push_back(block);
      pool.retained_bytes += bytes;
      return;
    }
  }
  ::operator delete(block);
}

// static
size_t MessageBufferPool::RetainedBytes() {
  Pool& pool = GetPool();
  base::AutoLock locked(pool.lock);
  return pool.retained_bytes;
}

}  // namespace ipc
