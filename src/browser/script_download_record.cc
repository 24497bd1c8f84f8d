/*
 * Finds or creates the record in the item's user data, keyed by the address of a file-local
 * constant; the path setter goes through the creating lookup, so it also works on an item that has
 * no record yet.
 */
#include "src/browser/script_download_record.h"

#include <memory>
#include <utility>

#include "engine/content/download_item.h"

namespace brindlex {

namespace {

// The key of an item's record: its address.
const char kScriptDownloadKey = 0;

}  // namespace

ScriptDownloadRecord* ScriptDownloadFromEngineDownload(content::DownloadItem* item) {
  return static_cast<ScriptDownloadRecord*>(item->GetUserData(&kScriptDownloadKey));
}

ScriptDownloadRecord* ScriptDownloadAttach(content::DownloadItem* item) {
  if (ScriptDownloadRecord* record = ScriptDownloadFromEngineDownload(item))
    return record;
  auto owned = std::make_unique<ScriptDownloadRecord>();
  // Taken before the move, which leaves `owned` null.
  ScriptDownloadRecord* record = owned.get();
  item->SetUserData(&kScriptDownloadKey, std::move(owned));
  return record;
}

void ScriptDownloadSetSavePath(content::DownloadItem* item, base::FilePath path) {
  ScriptDownloadAttach(item)->set_save_path(std::move(path));
}

}  // namespace brindlex
