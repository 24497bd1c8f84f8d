/*
 * Decides where each download is saved, answering the engine's download manager through a
 * callback. A path already chosen is answered at once; otherwise a name is generated on the thread
 * pool, and control returns to look again for a script-set path before a save dialog is started.
 * The dialog's result comes back through one last step that builds the answer. Between these steps
 * only the download's id travels, so each step looks the item up again through the manager, and
 * weak pointers drop steps that outlive the delegate or its shutdown.
 */
#include "src/browser/session_download_delegate.h"

#include <optional>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/thread_pool.h"
#include "engine/content/download_item.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/contents_object.h"
#include "src/browser/download_target.h"
#include "src/browser/script_download_record.h"
#include "src/browser/session_context.h"

namespace brindlex {

namespace {

// Shared by all delegates in the process. While it is null, a download that needs a dialog is
// handled as if the user had cancelled.
DownloadSaveDialogRunner g_save_dialog_runner = nullptr;

base::FilePath ScriptSavePath(content::DownloadItem* item) {
  const ScriptDownloadRecord* record = ScriptDownloadFromEngineDownload(item);
  // An empty path means that no script has picked a location, either because there is no record or
  // because its path is unset.
  return record ? record->save_path() : base::FilePath();
}

// The page's window owns the dialog, unless the page renders offscreen or has no web settings:
// then no window of its own shows it.
HostWindow* SaveDialogParent(content::DownloadItem* item, HostWindow* given) {
  ContentsObject* contents_object = ContentsObjectFromPage(item->GetPageContents());
  if (!contents_object)
    return given;
  const ScriptDialogWebSettings* web_settings = contents_object->GetDialogWebSettings();
  // This comes before the check of the given window, so a parent set in the dialog options is
  // dropped too.
  if (!web_settings || web_settings->detached_dialogs)
    return nullptr;
  return given ? given : contents_object->GetOwnerWindow();
}

}  // namespace

void SetDownloadSaveDialogRunner(DownloadSaveDialogRunner runner) {
  g_save_dialog_runner = runner;
}

SessionDownloadDelegate::SessionDownloadDelegate(content::DownloadManager* manager,
                                                 prefs::PrefService* prefs)
    : fallback_directory_(DownloadFallbackDirectory()), manager_(manager), prefs_(prefs) {
  manager_->SetDelegate(this);
}

SessionDownloadDelegate::~SessionDownloadDelegate() {
  // Another delegate may have been installed since, and it must stay in place. After Shutdown the
  // manager is null and is not touched.
  if (manager_ && manager_->GetDelegate() == this)
    manager_->SetDelegate(nullptr);
}

// static
void SessionDownloadDelegate::DownloadSaveDialogOptionsGet(content::DownloadItem* item,
                                                           FileDialogSettings* settings) {
  const ScriptDownloadRecord* record = ScriptDownloadFromEngineDownload(item);
  // Without stored options the caller's settings keep the values they came with.
  if (record && record->save_dialog_options())
    *settings = *record->save_dialog_options();
}

void SessionDownloadDelegate::GetNextId(IdCallback callback) {
  std::move(callback).Run(DownloadNextId());
}

bool SessionDownloadDelegate::DetermineDownloadTarget(content::DownloadItem* item,
                                                      TargetCallback* callback) {
  if (std::optional<base::FilePath> chosen =
          DownloadTargetAlreadyChosen(item->GetTargetFilePath(), ScriptSavePath(item))) {
    std::move(*callback).Run(DownloadTargetAnswerFor(*chosen, item->GetInsecureDownloadStatus()));
    return true;
  }

  // Preferences are read here, before posting, so the pool task works only on copied values and
  // never touches the delegate or the item.
  const base::FilePath preferred =
      prefs_ ? base::FilePath(prefs_->GetString(kDownloadDirectoryPref)) : base::FilePath();
  DownloadNameHints hints{item->GetURL().href(), item->GetContentDisposition(),
                          item->GetSuggestedFilename(), item->GetMimeType()};
  // Shared by the task, which writes the path, and the reply, which reads it. The reply runs only
  // after the task has finished, so no lock is needed.
  auto generated = std::make_shared<base::FilePath>();
  base::ThreadPool::PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](DownloadNameHints hints, base::FilePath preferred, base::FilePath fallback,
             std::shared_ptr<base::FilePath> out) {
            *out = DownloadPathGenerate(hints, preferred, fallback);
          },
          std::move(hints), preferred, fallback_directory_, generated),
      base::BindOnce(&SessionDownloadDelegate::DownloadTargetChoose, weak_factory_.GetWeakPtr(),
                     item->GetId(), std::move(*callback), generated));
  return true;
}

void SessionDownloadDelegate::DownloadTargetChoose(uint32_t id,
                                                   TargetCallback callback,
                                                   std::shared_ptr<base::FilePath> generated_path) {
  content::DownloadItem* item = manager_ ? manager_->GetDownload(id) : nullptr;
  if (!item)
    return;
  // Script may have set a path while the name was being generated; if so, it wins and no dialog
  // appears.
  const base::FilePath script_path = ScriptSavePath(item);
  if (!script_path.empty()) {
    std::move(callback).Run(
        DownloadTargetAnswerFor(script_path, item->GetInsecureDownloadStatus()));
    return;
  }

  FileDialogSettings settings;
  DownloadSaveDialogOptionsGet(item, &settings);
  // The parent must be worked out after the options are loaded, since the window they name is an
  // input here.
  settings.parent_window = SaveDialogParent(item, settings.parent_window);
  DownloadSaveDialogComplete(item->GetURL().href(), *generated_path, &settings);
  if (!g_save_dialog_runner) {
    DownloadSaveDialogDone(id, std::move(callback), /*canceled=*/true, base::FilePath());
    return;
  }
  g_save_dialog_runner(settings,
                       base::BindOnce(&SessionDownloadDelegate::DownloadSaveDialogDone,
                                      weak_factory_.GetWeakPtr(), id, std::move(callback)));
}

void SessionDownloadDelegate::DownloadSaveDialogDone(uint32_t id,
                                                     TargetCallback callback,
                                                     bool canceled,
                                                     const base::FilePath& chosen_path) {
  content::DownloadItem* item = manager_ ? manager_->GetDownload(id) : nullptr;
  if (!item)
    return;
  content::DownloadTargetInfo answer =
      DownloadTargetAnswerFromDialog(canceled, chosen_path, item->GetInsecureDownloadStatus());
  // The chosen path is recorded for script only when the answer carries no interrupt reason, and
  // before the callback consumes the answer.
  if (answer.interrupt_reason == content::DownloadInterruptReason::kNone)
    ScriptDownloadSetSavePath(item, chosen_path);
  std::move(callback).Run(std::move(answer));
}

void SessionDownloadDelegate::Shutdown() {
  // Pending replies and dialog results bound to this object will no longer run, and clearing the
  // manager keeps the destructor from using it later.
  weak_factory_.InvalidateWeakPtrs();
  manager_ = nullptr;
}

}  // namespace brindlex
