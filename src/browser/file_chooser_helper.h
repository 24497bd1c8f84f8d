// The page's file chooser: a file input's dialog, and the listing of a folder a page asks for.
//
// FileChooserRun() shows the platform's open (or save) dialog for a frame's file input, parented
// to the window of the page's contents object, with the dialog filters that the input's accept
// list gives (file_chooser_types.h), starting at the session's last-used folder joined with the
// input's suggested file name. A folder chosen for a folder upload is listed (every file below
// it) before the page gets the files. The folder of the choice becomes the session's last-used
// folder.
//
// Every request is answered exactly once: with the chosen files, or cancelled, which is also the
// answer when the page or its frame goes before the dialog closes, when the page has no contents
// object or window to show a dialog in, when the folder cannot be listed, and when no platform
// dialog is registered (SetFileChooserDialogRunner, which the platform layer calls at start-up).
//
// Ownership: the request keeps itself alive (reference counted) while its dialog is open or its
// folder is listed. Threading: UI thread; folders are listed on the worker pool.
#ifndef SRC_BROWSER_FILE_CHOOSER_HELPER_H_
#define SRC_BROWSER_FILE_CHOOSER_HELPER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/content/file_chooser_params.h"
#include "src/browser/dialog_settings.h"

namespace content {
class FrameHost;
class PageContents;
}  // namespace content

namespace prefs {
class PrefService;
}

namespace brindlex {

// Shows an open dialog (or, with `save`, a save dialog) for `settings` and replies on the UI
// thread with whether it was cancelled and the chosen paths.
using FileChooserDialogReply =
    base::OnceCallback<void(bool canceled, std::vector<base::FilePath> paths)>;
using FileChooserDialogRunner = void (*)(bool save,
                                         const FileDialogSettings& settings,
                                         FileChooserDialogReply reply);
void SetFileChooserDialogRunner(FileChooserDialogRunner runner);

// The open dialog's property bits for a file input's mode (dialog_settings.h's numbering):
// several files for open-multiple, folders for a folder upload.
int32_t FileChooserDialogProperties(content::FileChooserParams::Mode mode);

// `session_prefs` (with the last-used folder registered) may be null; it must outlive the
// request.
void FileChooserRun(content::FrameHost* frame,
                    std::shared_ptr<content::FileSelectListener> listener,
                    const content::FileChooserParams& params,
                    prefs::PrefService* session_prefs);

// Answers `listener` with every file below `directory` (as a folder upload), without a dialog.
void FileChooserEnumerate(content::PageContents* page,
                          std::shared_ptr<content::FileSelectListener> listener,
                          const base::FilePath& directory);

}  // namespace brindlex

#endif  // SRC_BROWSER_FILE_CHOOSER_HELPER_H_
