/*
 * Works out where a partition's data lies and makes its network parameters, cookies and local
 * storage on first use. The path is fixed at construction from the context's folder and the
 * escaped config texts. Cookies depend on the network parameters, which the browser client fills
 * in once and which are then moved into the partition's own folder. Each result is cached in the
 * partition, so later calls return the same object.
 */
#include "engine/content/storage_partition.h"

#include <utility>

#include "engine/base/string_util.h"
#include "engine/content/browser_context.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/network_service_instance.h"

namespace content {

namespace {

constexpr char kEscapeMark = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Upper-case letters are not kept because "Foo" and "foo" would share a folder where case is
// ignored. '%' is not kept either, so a text that looks escaped cannot match a really escaped one.
// Escaping a leading '.' rules out ".", ".." and ".empty".
bool KeepsItsByte(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || base::IsAsciiDigit(c) || c == '-' || c == '_')
    return true;
  return c == '.' && !first;
}

// An empty text still needs a component of its own: domain "Guests" with no name gives
// "%47uests/.empty", not the domain folder itself.
std::string FolderFor(std::string_view text) {
  return text.empty() ? std::string(kEmptyPartitionFolderName) : PartitionFolderName(text);
}

// Empty for the default partition.
base::FilePath RelativePartitionPath(const StoragePartitionConfig& config) {
  if (config.is_default())
    return base::FilePath();
  return base::FilePath(kStoragePartitionFolderName)
      .Append(FolderFor(config.partition_domain))
      .Append(FolderFor(config.partition_name));
}

base::FilePath PartitionPath(BrowserContext* browser_context,
                             const StoragePartitionConfig& config) {
  base::FilePath path = browser_context->GetPath();
  if (config.is_default())
    return path;
  // These components must match RelativePartitionPath(), which tells the client the same place
  // relative to the context's folder.
  return path.Append(kStoragePartitionFolderName)
      .Append(FolderFor(config.partition_domain))
      .Append(FolderFor(config.partition_name));
}

// `path` moved from under `from` to under `to`; a path elsewhere stays.
void MoveUnder(const base::FilePath& from, const base::FilePath& to, base::FilePath* path) {
  // An empty path means that no folder was given, and it must stay empty.
  if (path->empty())
    return;
  if (*path == from) {
    *path = to;
    return;
  }
  // With `from` /s and `to` /s/Storage/d/n, the path /s/Network becomes /s/Storage/d/n/Network.
  base::FilePath moved = to;
  if (from.AppendRelativePath(*path, &moved))
    *path = std::move(moved);
}

}  // namespace

// static
StoragePartitionConfig StoragePartitionConfig::CreateDefault(bool in_memory) {
  StoragePartitionConfig config;
  config.in_memory = in_memory;
  return config;
}

std::string PartitionFolderName(std::string_view text) {
  std::string folder;
  folder.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (KeepsItsByte(c, i == 0)) {
      folder.push_back(c);
      continue;
    }
    // A plain char may be signed; 0xC3 would then be negative and index outside the digit table.
    // As an unsigned byte it gives 'C' and '3'.
    const auto byte = static_cast<unsigned char>(c);
    folder.push_back(kEscapeMark);
    folder.push_back(kHexDigits[byte >> 4]);
    folder.push_back(kHexDigits[byte & 0xf]);
  }
  return folder;
}

StoragePartition::StoragePartition(BrowserContext* browser_context, StoragePartitionConfig config)
    : browser_context_(browser_context),
      config_(std::move(config)),
      path_(PartitionPath(browser_context, config_)) {}

StoragePartition::~StoragePartition() = default;

const net::NetworkContextParams& StoragePartition::GetNetworkContextParams() {
  if (network_context_params_)
    return *network_context_params_;
  GetNetworkService();
  // The record is stored first and filled through this reference, so the client's changes and the
  // moves below land in the cached copy.
  net::NetworkContextParams& params = network_context_params_.emplace();
  params.cors_origin_access_list =
      browser_context_->GetSharedCorsOriginAccessList().CreateCorsOriginAccessPatternsList();
  net::CertVerifierCreationParams cert_verifier_params;
  ContentClient* client = GetContentClient();
  if (client && client->browser()) {
    client->browser()->ConfigureNetworkContextParams(browser_context_, IsInMemory(),
                                                     RelativePartitionPath(config_), &params,
                                                     &cert_verifier_params);
  }
  // A client that gives every partition its context's folders would have two network contexts
  // write one cookie file and one cache: the other partitions keep theirs in their own folder.
  if (!config_.is_default()) {
    const base::FilePath& context_path = browser_context_->GetPath();
    MoveUnder(context_path, path_, &params.data_directory);
    MoveUnder(context_path, path_, &params.http_cache_directory);
  }
  return params;
}

net::NetworkContextParams StoragePartition::TakeNetworkContextParams() {
  // This call must come first: it fills the optional that the next statement dereferences.
  net::NetworkContextParams params = GetNetworkContextParams();
  params.tls_config_client_receiver =
      std::move(network_context_params_->tls_config_client_receiver);
  return params;
}

LocalStorageContext* StoragePartition::GetLocalStorageContext() {
  // An in-memory partition has a path too, but nothing may write there, so the storage is given an
  // empty one instead.
  if (!local_storage_)
    local_storage_ = std::make_unique<LocalStorageContext>(IsInMemory() ? base::FilePath() : path_);
  return local_storage_.get();
}

net::CookieManager* StoragePartition::GetCookieManagerForBrowserProcess() {
  if (cookie_manager_)
    return cookie_manager_.get();
  // Stays empty, and the cookies with it in memory only, unless the partition is on disk and has
  // both a data folder and a cookie file name.
  std::optional<net::CookieStore::Persistence> persistence;
  const net::NetworkContextParams& params = GetNetworkContextParams();
  // An in-memory partition writes nothing, whatever its context was given.
  if (!IsInMemory() && !params.data_directory.empty() && !params.cookie_file_name.empty()) {
    persistence = net::CookieStore::Persistence{
        params.data_directory.Append(params.cookie_file_name.value()),
        params.persist_session_cookies && params.restore_old_session_cookies,
        params.enable_encrypted_cookies};
  }
  cookie_manager_ = std::make_unique<net::CookieManager>(&base::Time::Now, std::move(persistence));
  return cookie_manager_.get();
}

}  // namespace content
