/*
 * Makes storage partitions on demand and keeps them in a map keyed by their config, and tracks the
 * contexts that exist in a process-wide set. The constructor and destructor maintain that set, and
 * IsLive looks a pointer up in it without dereferencing it.
 */
#include "engine/content/browser_context.h"

#include <set>
#include <utility>

#include "engine/base/logging.h"

namespace content {

namespace {

// UI thread only, as every context is.
std::set<const BrowserContext*>& LiveContexts() {
  static std::set<const BrowserContext*>* const contexts = new std::set<const BrowserContext*>;
  return *contexts;
}

}  // namespace

BrowserContext::BrowserContext() {
  LiveContexts().insert(this);
}

BrowserContext::~BrowserContext() {
  // Runs before the erase, so IsLive still holds for this context while its partitions go. It
  // finds an empty map when the embedder's destructor already made the call.
  ShutdownStoragePartitions();
  LiveContexts().erase(this);
}

StoragePartition* BrowserContext::GetStoragePartition(const StoragePartitionConfig& config,
                                                      bool can_create) {
  // Adjusted before the lookup, so that on an in-memory context configs differing only in the flag
  // find the same partition.
  StoragePartitionConfig effective = config;
  if (IsInMemory())
    effective.in_memory = true;
  const auto it = partitions_.find(effective);
  if (it != partitions_.end())
    return it->second.get();
  if (!can_create)
    return nullptr;
  auto partition = std::make_unique<StoragePartition>(this, effective);
  // Taken before the move below, which leaves `partition` null.
  StoragePartition* result = partition.get();
  partitions_.emplace(std::move(effective), std::move(partition));
  return result;
}

StoragePartition* BrowserContext::GetDefaultStoragePartition() {
  return GetStoragePartition(StoragePartitionConfig::CreateDefault(IsInMemory()));
}

void BrowserContext::ShutdownStoragePartitions() {
  // Moved out first: a partition's destructor may ask the context for its partitions.
  auto partitions = std::move(partitions_);
  partitions_.clear();
  partitions.clear();
}

// static
bool BrowserContext::IsLive(const BrowserContext* context) {
  return LiveContexts().contains(context);
}

}  // namespace content
