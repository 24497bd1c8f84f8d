// ScriptDownloadRecord: what the application's script said about one download, kept on the
// engine's download item so that the session's download delegate finds it: the path to save the
// file to, and the options of the save dialog that asks the user otherwise. The script's download
// object makes the record when it is made for the item and fills it in; the record goes with the
// item.
//
// Ownership: the item's user data owns the record. Threading: UI thread.
#ifndef SRC_BROWSER_SCRIPT_DOWNLOAD_RECORD_H_
#define SRC_BROWSER_SCRIPT_DOWNLOAD_RECORD_H_

#include <optional>

#include "engine/base/file_path.h"
#include "engine/base/supports_user_data.h"
#include "src/browser/dialog_settings.h"

namespace content {
class DownloadItem;
}

namespace brindlex {

class ScriptDownloadRecord : public base::SupportsUserData::Data {
 public:
  ScriptDownloadRecord() = default;
  ScriptDownloadRecord(const ScriptDownloadRecord&) = delete;
  ScriptDownloadRecord& operator=(const ScriptDownloadRecord&) = delete;

  // Empty until the script sets one.
  const base::FilePath& save_path() const { return save_path_; }
  void set_save_path(base::FilePath path) { save_path_ = std::move(path); }

  const std::optional<FileDialogSettings>& save_dialog_options() const {
    return save_dialog_options_;
  }
  void set_save_dialog_options(FileDialogSettings options) {
    save_dialog_options_ = std::move(options);
  }

 private:
  base::FilePath save_path_;
  std::optional<FileDialogSettings> save_dialog_options_;
};

// The record of `item`, or null when the script made none.
ScriptDownloadRecord* ScriptDownloadFromEngineDownload(content::DownloadItem* item);
// The record of `item`, made when there is none.
ScriptDownloadRecord* ScriptDownloadAttach(content::DownloadItem* item);
// Records the path the download goes to (the script's, or the one chosen in the save dialog).
void ScriptDownloadSetSavePath(content::DownloadItem* item, base::FilePath path);

}  // namespace brindlex

#endif  // SRC_BROWSER_SCRIPT_DOWNLOAD_RECORD_H_
