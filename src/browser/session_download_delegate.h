// SessionDownloadDelegate: the session's answers to its engine download manager: the ids of new
// downloads, and where each download goes (download_target.h has the decisions themselves).
//
// A download goes, in this order, to the target the engine already has (a page save), to the path
// the application's script set on its download object (ScriptDownloadRecord), or to the path the
// user chooses in a save dialog that starts at a generated path. The path is generated on a
// background runner (it checks and makes folders); the script may still set a path meanwhile, and
// the dialog is then not shown. A download that goes while the dialog is open is dropped.
//
// The save dialog is the platform layer's: it installs the function that shows one with
// SetDownloadSaveDialogRunner(). Until it has, every download that would ask the user is cancelled
// as the user's choice.
//
// Ownership: the session context owns its delegate, which lives as long as the session's download
// manager; the delegate clears itself from the manager when it goes.
// Threading: UI thread; the path generation runs on the worker pool.
#ifndef SRC_BROWSER_SESSION_DOWNLOAD_DELEGATE_H_
#define SRC_BROWSER_SESSION_DOWNLOAD_DELEGATE_H_

#include <cstdint>
#include <memory>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/download_manager.h"
#include "engine/content/download_manager_delegate.h"
#include "src/browser/dialog_settings.h"

namespace prefs {
class PrefService;
}

namespace brindlex {

// Shows a save dialog for `settings` and replies on the UI thread with whether it was cancelled
// and the chosen path (empty when none).
using DownloadSaveDialogReply = base::OnceCallback<void(bool canceled, const base::FilePath& path)>;
using DownloadSaveDialogRunner = void (*)(const FileDialogSettings& settings,
                                          DownloadSaveDialogReply reply);
void SetDownloadSaveDialogRunner(DownloadSaveDialogRunner runner);

class SessionDownloadDelegate : public content::DownloadManagerDelegate {
 public:
  // `prefs` (the session's, with the download folder preference registered) must outlive the
  // delegate; null for none.
  SessionDownloadDelegate(content::DownloadManager* manager, prefs::PrefService* prefs);
  SessionDownloadDelegate(const SessionDownloadDelegate&) = delete;
  SessionDownloadDelegate& operator=(const SessionDownloadDelegate&) = delete;
  ~SessionDownloadDelegate() override;

  // The folder used when the preferred one is unset or missing; never empty (download_target.h).
  const base::FilePath& fallback_directory() const { return fallback_directory_; }

  // The save dialog's settings for `item`: the script's options when it gave some, else none.
  static void DownloadSaveDialogOptionsGet(content::DownloadItem* item,
                                           FileDialogSettings* settings);

  // content::DownloadManagerDelegate:
  void GetNextId(IdCallback callback) override;
  bool DetermineDownloadTarget(content::DownloadItem* item, TargetCallback* callback) override;
  void Shutdown() override;

 private:
  void DownloadTargetChoose(uint32_t id,
                            TargetCallback callback,
                            std::shared_ptr<base::FilePath> generated_path);
  void DownloadSaveDialogDone(uint32_t id,
                              TargetCallback callback,
                              bool canceled,
                              const base::FilePath& chosen_path);

  const base::FilePath fallback_directory_;
  content::DownloadManager* manager_;
  prefs::PrefService* const prefs_;
  base::WeakPtrFactory<SessionDownloadDelegate> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SESSION_DOWNLOAD_DELEGATE_H_
