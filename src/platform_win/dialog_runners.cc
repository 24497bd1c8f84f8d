/*
 * Connects the hooks of the layers below to the Windows dialogs and the shell's thumbnails. Most
 * hooks forward to an existing function; the file chooser needs an adapter, which runs the
 * blocking open or save dialog on a dialog thread and turns its outcome into a cancelled flag and
 * a list of paths.
 */
#include "src/platform_win/dialog_runners.h"

#include <utility>
#include <vector>

#include "src/api/image_module.h"
#include "src/browser/file_chooser_helper.h"
#include "src/browser/script_dialog_manager.h"
#include "src/browser/session_download_delegate.h"
#include "src/platform_win/dialog_thread.h"
#include "src/platform_win/file_dialog.h"
#include "src/platform_win/file_thumbnail.h"
#include "src/platform_win/message_box.h"

namespace brindlex {

namespace {

// A page's file chooser: the open or save dialog on a dialog thread of its own.
void ShowFileChooserDialog(bool save,
                           const FileDialogSettings& settings,
                           FileChooserDialogReply reply) {
  RunOnDialogThread<DialogResultPaths<std::vector<base::FilePath>>>(
      base::BindOnce(
          [](bool save, FileDialogSettings settings) {
            // The save dialog gives one path and the open dialog several. Both become a list, so a
            // save to C:\a.txt is replied as a list of one.
            DialogResultPaths<std::vector<base::FilePath>> result;
            if (save) {
              base::FilePath path;
              result.ok = ShowSaveDialogSync(settings, &path);
              if (result.ok)
                result.paths.push_back(std::move(path));
            } else {
              result.ok = ShowOpenDialogSync(settings, &result.paths);
            }
            return result;
          },
          save, settings),
      base::BindOnce(
          [](FileChooserDialogReply reply, DialogResultPaths<std::vector<base::FilePath>> result) {
            // ShowOpenDialogSync() can fail after it has added some paths, say at the third of
            // three items; a cancelled reply must not carry the first two.
            if (!result.ok)
              result.paths.clear();
            std::move(reply).Run(!result.ok, std::move(result.paths));
          },
          std::move(reply)));
}

}  // namespace

void RegisterPlatformDialogRunners() {
  // A page's dialog is never closed from outside, so its closer is not kept.
  SetScriptDialogMessageBoxRunner(
      [](const MessageBoxSettings& settings, base::OnceCallback<void(int32_t, bool)> reply) {
        ShowMessageBoxAsync(settings, std::move(reply));
      });
  SetDownloadSaveDialogRunner(&ShowSaveDialogWithReply);
  SetFileChooserDialogRunner(&ShowFileChooserDialog);
  SetFileThumbnailProvider(&FileThumbnailForImageModule);
}

}  // namespace brindlex
