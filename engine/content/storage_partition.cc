#include "engine/content/storage_partition.h"

#include <utility>

#include "engine/base/string_util.h"
#include "engine/content/browser_context.h"

namespace content {

namespace {

constexpr char kEscapeMark = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool KeepsItsByte(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || base::IsAsciiDigit(c) || c == '-' || c == '_')
    return true;
  return c == '.' && !first;
}

std::string FolderFor(std::string_view text) {
  return text.empty() ? std::string(kEmptyPartitionFolderName) : PartitionFolderName(text);
}

base::FilePath PartitionPath(BrowserContext* browser_context,
                             const StoragePartitionConfig& config) {
  base::FilePath path = browser_context->GetPath();
  if (config.is_default())
    return path;
  return path.Append(kStoragePartitionFolderName)
      .Append(FolderFor(config.partition_domain))
      .Append(FolderFor(config.partition_name));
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

net::CookieManager* StoragePartition::GetCookieManagerForBrowserProcess() {
  if (!cookie_manager_)
    cookie_manager_ = std::make_unique<net::CookieManager>();
  return cookie_manager_.get();
}

}  // namespace content
