// StoragePartition: one separate set of a browser context's stored data (cookies, caches, local
// storage, the network context that uses them). Every browser context has a default partition,
// whose data lies directly in the context's folder, and may have further partitions, each named
// by a StoragePartitionConfig (a partition domain and a partition name, the way pages of one kind
// keep their data apart from the rest).
//
// Folders: the default partition uses the context's folder; any other one
//   <context folder>/kStoragePartitionFolderName/<domain folder>/<name folder>
// where each folder name is PartitionFolderName() of the text, and an empty text gets
// kEmptyPartitionFolderName, which PartitionFolderName() never gives (it starts with a '.'). An
// in-memory partition has a folder all the same, which nothing may write to.
//
// Ownership: the browser context owns its partitions (browser_context.h); a partition keeps a
// non-owning pointer to its context. Threading: UI thread.
#ifndef ENGINE_CONTENT_STORAGE_PARTITION_H_
#define ENGINE_CONTENT_STORAGE_PARTITION_H_

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/content/dom_storage.h"
#include "engine/content/host_zoom_map.h"
#include "engine/net/cookie_manager.h"
#include "engine/net/network_service.h"

namespace content {

class BrowserContext;

inline constexpr std::string_view kStoragePartitionFolderName = "Storage";
inline constexpr std::string_view kEmptyPartitionFolderName = ".empty";

// Which partition of a browser context: the default one has an empty domain and name.
struct StoragePartitionConfig {
  // The default partition of a context whose in-memory state is `in_memory`.
  static StoragePartitionConfig CreateDefault(bool in_memory);

  bool is_default() const { return partition_domain.empty() && partition_name.empty(); }

  friend auto operator<=>(const StoragePartitionConfig&, const StoragePartitionConfig&) = default;
  friend bool operator==(const StoragePartitionConfig&, const StoragePartitionConfig&) = default;

  std::string partition_domain;
  std::string partition_name;
  bool in_memory = false;
};

// One path component that stands for `text` and differs for every different text, also on file
// systems that ignore case: lower-case ASCII letters, digits, '-' and '_' stay as they are, a '.'
// stays unless it comes first, and every other byte (upper-case letters included) becomes '%'
// and two upper-case hexadecimal digits. "" gives "". The result never holds a separator and is
// never "." or "..".
std::string PartitionFolderName(std::string_view text);

class StoragePartition {
 public:
  // Made by BrowserContext::GetStoragePartition().
  StoragePartition(BrowserContext* browser_context, StoragePartitionConfig config);
  StoragePartition(const StoragePartition&) = delete;
  StoragePartition& operator=(const StoragePartition&) = delete;
  ~StoragePartition();

  BrowserContext* browser_context() const { return browser_context_; }
  const StoragePartitionConfig& config() const { return config_; }
  // See the file comment.
  const base::FilePath& GetPath() const { return path_; }
  bool IsInMemory() const { return config_.in_memory; }

  // What the partition's network context is made with: asked of the browser client
  // (ConfigureNetworkContextParams) once, on first use, in the started network service. A
  // partition other than the default one keeps the data and cache folders the client gives
  // inside the context's folder at the same place inside its own.
  const net::NetworkContextParams& GetNetworkContextParams();
  // The same, for making the partition's network context: a copy that also holds the record's
  // pipe ends, which only the first call gets.
  net::NetworkContextParams TakeNetworkContextParams();

  // The partition's cookies, made on first use; lives as long as the partition. A partition on
  // disk whose network context names a cookie file keeps its cookies there between runs (session
  // cookies only when the context both keeps and restores them; the values encrypted when the
  // context asks for encrypted cookies); an in-memory one never writes.
  net::CookieManager* GetCookieManagerForBrowserProcess();
  // The local storage of the partition's pages (dom_storage.h), made on first use; lives as long
  // as the partition and writes what is pending when it goes.
  LocalStorageContext* GetLocalStorageContext();
  // The zoom levels of the partition's pages; lives as long as the partition.
  HostZoomMap* GetHostZoomMap() { return &host_zoom_map_; }

 private:
  BrowserContext* const browser_context_;
  const StoragePartitionConfig config_;
  const base::FilePath path_;
  std::optional<net::NetworkContextParams> network_context_params_;
  std::unique_ptr<net::CookieManager> cookie_manager_;
  std::unique_ptr<LocalStorageContext> local_storage_;
  HostZoomMap host_zoom_map_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_STORAGE_PARTITION_H_
