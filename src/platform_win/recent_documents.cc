/*
 * Turns a path into a shell item and hands it, with the application's id, to the shell's
 * recent-documents call.
 */
#include "src/platform_win/recent_documents.h"

#include <memory>

#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/application_identity.h"
#include "winsys/shell/recent_documents.h"
#include "winsys/shell/shell_item.h"

namespace brindlex {

void AddToRecentDocuments(const base::FilePath& path) {
  std::shared_ptr<winsys::ShellItem> item;
  if (winsys::FAILED(
          winsys::SHCreateItemFromParsingName(base::UTF8ToUTF16(path.value()), nullptr, &item))) {
    return;
  }
  winsys::SHARDAPPIDINFO info{item, GetApplicationUserModelId()};
  winsys::SHAddToRecentDocs(winsys::SHARD_APPIDINFO, &info);
}

void ClearRecentDocumentList() {
  // A null data pointer asks the shell to clear the list instead of adding to it.
  winsys::SHAddToRecentDocs(winsys::SHARD_APPIDINFO, nullptr);
}

}  // namespace brindlex
