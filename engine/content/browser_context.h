// BrowserContext: the engine's view of one session: where its data lies, whether any of it may
// reach the disk, its storage partitions, and the data that other code attaches to it
// (base::SupportsUserData, one entry per key).
//
// The embedder derives from it (the runtime's session context) and answers GetPath() and
// IsInMemory(); the engine makes the partitions on request. An embedder's destructor calls
// ShutdownStoragePartitions() first, while its own state still exists, so that nothing of the
// engine outlives what it uses.
//
// Ownership: the embedder owns its contexts; a context owns its partitions and its user data.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_BROWSER_CONTEXT_H_
#define ENGINE_CONTENT_BROWSER_CONTEXT_H_

#include <map>
#include <memory>

#include "engine/base/file_path.h"
#include "engine/base/supports_user_data.h"
#include "engine/content/storage_partition.h"
#include "engine/net/origin_access_list.h"

namespace content {

class PermissionControllerDelegate;

class BrowserContext : public base::SupportsUserData {
 public:
  BrowserContext();
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;
  ~BrowserContext() override;

  // The folder of the context's data.
  virtual base::FilePath GetPath() = 0;
  // True when nothing of the context may be written to disk.
  virtual bool IsInMemory() = 0;

  // Who answers the permission questions of the context's pages; null (the engine's answer):
  // nobody, and every request and query is denied.
  virtual PermissionControllerDelegate* GetPermissionControllerDelegate() { return nullptr; }

  // The partition for `config`, made on first request; with `can_create` false, null when it was
  // not made yet. A config whose in-memory flag is off on an in-memory context is taken as in
  // memory: an in-memory context never writes, whatever a caller asks for.
  StoragePartition* GetStoragePartition(const StoragePartitionConfig& config,
                                        bool can_create = true);
  StoragePartition* GetDefaultStoragePartition();

  // Which origins the documents of each source origin may reach across the cross-origin rules;
  // shared by the context's partitions, whose network contexts are made with a copy of it.
  net::OriginAccessList& GetSharedCorsOriginAccessList() { return shared_cors_origin_access_list_; }

  // Destroys every partition; later requests make them afresh. See the file comment.
  void ShutdownStoragePartitions();

  // True from the context's construction to its destruction; for code that holds a context
  // pointer it did not get from the owner (the engine's per-context services).
  static bool IsLive(const BrowserContext* context);

 private:
  net::OriginAccessList shared_cors_origin_access_list_;
  std::map<StoragePartitionConfig, std::unique_ptr<StoragePartition>> partitions_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_BROWSER_CONTEXT_H_
