/*
 * Carries a page's file request from the engine to a single answer on its listener. Each request
 * gets a helper object, which is held by the callback that is pending: the dialog's reply and, for
 * a folder, the reply of the listing on the worker pool. A folder enumeration enters the same path
 * at the listing. The page or its frame may go while a callback waits, so each callback checks for
 * that before it uses the result.
 */
#include "src/browser/file_chooser_helper.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/base/thread_pool.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_observer.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/contents_object.h"
#include "src/browser/file_chooser_types.h"
#include "src/browser/session_context.h"

namespace brindlex {

namespace {

using Mode = content::FileChooserParams::Mode;

// The open dialog's property bits (dialog_settings.h).
constexpr int32_t kOpenDirectory = 0x2;
constexpr int32_t kMultiSelections = 0x4;

// Process-wide and null until a runner is registered; Show() cancels a request while it is null.
FileChooserDialogRunner g_dialog_runner = nullptr;

// The files below a folder, listed on the worker pool.
struct FolderListing {
  // Stays false unless the listing reports success; OnListingDone() ignores `files` when it is
  // false.
  bool ok = false;
  std::vector<base::FilePath> files;
};

// One request of a page. Kept alive by the dialog's reply or the folder listing that runs for it.
class FileChooserHelper : public content::PageContentsObserver,
                          public std::enable_shared_from_this<FileChooserHelper> {
 public:
  // Create it with std::make_shared: Show() and StartListing() call shared_from_this(), which
  // needs an owning shared_ptr.
  FileChooserHelper(content::PageContents* page,
                    content::FrameHost* frame,
                    std::shared_ptr<content::FileSelectListener> listener)
      : PageContentsObserver(page), frame_(frame), listener_(std::move(listener)) {}
  FileChooserHelper(const FileChooserHelper&) = delete;
  FileChooserHelper& operator=(const FileChooserHelper&) = delete;
  // A request whose holders all went unanswered (a dialog that never replied) is cancelled.
  ~FileChooserHelper() override { End(); }

  void Show(const content::FileChooserParams& params, prefs::PrefService* session_prefs);
  void Enumerate(const base::FilePath& directory);

 private:
  // content::PageContentsObserver:
  void RenderFrameDeleted(content::FrameHost* frame_host) override {
    // The loss of another frame leaves the request alone. For the requesting frame, the null
    // pointer makes OnDialogDone() cancel.
    if (frame_host == frame_)
      frame_ = nullptr;
  }
  void PageContentsDestroyed() override {
    frame_ = nullptr;
    // With the prefs dropped here, RememberFolder() writes nothing after the page has gone.
    session_prefs_ = nullptr;
  }

  void OnDialogDone(bool canceled, std::vector<base::FilePath> paths);
  void StartListing(const base::FilePath& directory);
  void OnListingDone(const base::FilePath& directory, const FolderListing& listing);
  void RememberFolder(const base::FilePath& folder);
  void NotifyAndEnd(std::vector<content::FileChooserFileInfo> files,
                    const base::FilePath& base_dir,
                    Mode mode);
  // Cancels the request unless it was answered.
  void End();

  // Null from the start for Enumerate() requests. OnListingDone() therefore tests the page alone;
  // a test of the frame there would cancel each enumeration.
  content::FrameHost* frame_;
  std::shared_ptr<content::FileSelectListener> listener_;
  prefs::PrefService* session_prefs_ = nullptr;
  Mode mode_ = Mode::kOpen;
};

// With "docs" remembered, a suggested "../x/report.txt" gives "docs/report.txt". Without a
// remembered folder the result is the bare name, and without either it is empty.
base::FilePath DefaultPath(prefs::PrefService* session_prefs, const base::FilePath& file_name) {
  base::FilePath folder;
  if (session_prefs)
    folder = base::FilePath(session_prefs->GetString(kLastSelectedDirectoryPref));
  // The page suggests a name, never a place: only the name's last part is taken.
  const base::FilePath name = file_name.empty() ? base::FilePath() : file_name.BaseName();
  // These last parts name a folder or the root, not a file, so the dialog gets the remembered
  // folder alone.
  if (name.empty() || name.value() == "." || name.value() == ".." || name.value() == "/")
    return folder;
  return folder.empty() ? name : folder.Append(name.value());
}

void FileChooserHelper::Show(const content::FileChooserParams& params,
                             prefs::PrefService* session_prefs) {
  session_prefs_ = session_prefs;
  mode_ = params.mode;
  ContentsObject* contents_object = ContentsObjectFromPage(page_contents());
  HostWindow* window = contents_object ? contents_object->GetOwnerWindow() : nullptr;
  if (!frame_ || !window || !g_dialog_runner) {
    // The listener hears of this cancellation before FileChooserRun() returns.
    End();
    return;
  }
  FileDialogSettings settings;
  settings.parent_window = window;
  settings.title = base::UTF16ToUTF8(params.title);
  settings.default_path = DefaultPath(session_prefs_, params.default_file_name);
  settings.filters = FileChooserDialogFilters(FileChooserAcceptTypes(params.accept_types));
  settings.properties = FileChooserDialogProperties(mode_);
  // The bound shared_ptr keeps the helper alive once FileChooserRun() returns and drops its own
  // reference.
  g_dialog_runner(mode_ == Mode::kSave, settings,
                  base::BindOnce(
                      [](std::shared_ptr<FileChooserHelper> helper, bool canceled,
                         std::vector<base::FilePath> paths) {
                        helper->OnDialogDone(canceled, std::move(paths));
                      },
                      shared_from_this()));
}

void FileChooserHelper::Enumerate(const base::FilePath& directory) {
  mode_ = Mode::kUploadFolder;
  StartListing(directory);
}

void FileChooserHelper::OnDialogDone(bool canceled, std::vector<base::FilePath> paths) {
  // An accepted dialog without a path counts as cancelled, which also guarantees that
  // paths.front() exists below.
  if (!frame_ || !page_contents() || canceled || paths.empty()) {
    End();
    return;
  }
  if (mode_ == Mode::kUploadFolder) {
    // The chosen folder itself is remembered here, not its parent as for files.
    RememberFolder(paths.front());
    StartListing(paths.front());
    return;
  }
  // Must come before the loop below, which moves the paths out. Of several files the first
  // decides: "docs/a.txt" leaves "docs".
  RememberFolder(paths.front().DirName());
  std::vector<content::FileChooserFileInfo> files;
  files.reserve(paths.size());
  for (base::FilePath& path : paths)
    files.push_back(content::FileChooserFileInfo{std::move(path), std::u16string()});
  NotifyAndEnd(std::move(files), base::FilePath(), mode_);
}

void FileChooserHelper::StartListing(const base::FilePath& directory) {
  // Shared by both tasks below: the worker fills it, and the reply reads it after the worker is
  // done, so it needs no lock.
  auto listing = std::make_shared<FolderListing>();
  // The worker's task gets the path and the result but not the helper, whose state belongs to the
  // UI thread.
  base::ThreadPool::PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](base::FilePath directory, std::shared_ptr<FolderListing> listing) {
            listing->ok = FileChooserListFolder(directory, &listing->files);
          },
          directory, listing),
      base::BindOnce(
          [](std::shared_ptr<FileChooserHelper> helper, base::FilePath directory,
             std::shared_ptr<FolderListing> listing) {
            helper->OnListingDone(directory, *listing);
          },
          shared_from_this(), directory, listing));
}

void FileChooserHelper::OnListingDone(const base::FilePath& directory,
                                      const FolderListing& listing) {
  // A listing that succeeds without finding files is not cancelled; it goes on as a selection with
  // an empty list.
  if (!page_contents() || !listing.ok) {
    End();
    return;
  }
  std::vector<content::FileChooserFileInfo> files;
  files.reserve(listing.files.size());
  for (const base::FilePath& path : listing.files)
    files.push_back(content::FileChooserFileInfo{path, std::u16string()});
  NotifyAndEnd(std::move(files), directory, Mode::kUploadFolder);
}

void FileChooserHelper::RememberFolder(const base::FilePath& folder) {
  if (session_prefs_)
    session_prefs_->SetString(kLastSelectedDirectoryPref, folder.value());
}

void FileChooserHelper::NotifyAndEnd(std::vector<content::FileChooserFileInfo> files,
                                     const base::FilePath& base_dir,
                                     Mode mode) {
  // Moving out empties `listener_` before the call, so End(), from the destructor or from within
  // the callback, finds nothing to cancel. The local reference keeps the listener alive during the
  // call.
  std::shared_ptr<content::FileSelectListener> listener = std::move(listener_);
  if (listener)
    listener->FileSelected(std::move(files), base_dir, mode);
}

void FileChooserHelper::End() {
  std::shared_ptr<content::FileSelectListener> listener = std::move(listener_);
  if (listener)
    listener->FileSelectionCanceled();
}

}  // namespace

// Null takes the dialog away again, after which FileChooserRun() requests are cancelled.
void SetFileChooserDialogRunner(FileChooserDialogRunner runner) {
  g_dialog_runner = runner;
}

int32_t FileChooserDialogProperties(Mode mode) {
  switch (mode) {
    case Mode::kOpenMultiple:
      return kMultiSelections;
    case Mode::kUploadFolder:
      return kOpenDirectory;
    // Saving needs no bit, because Show() tells the runner about it through the `save` argument.
    case Mode::kOpen:
    case Mode::kSave:
      return 0;
  }
  return 0;
}

// `frame` must not be null, as its page is read before any check.
void FileChooserRun(content::FrameHost* frame,
                    std::shared_ptr<content::FileSelectListener> listener,
                    const content::FileChooserParams& params,
                    prefs::PrefService* session_prefs) {
  auto helper =
      std::make_shared<FileChooserHelper>(frame->GetPageContents(), frame, std::move(listener));
  helper->Show(params, session_prefs);
}

void FileChooserEnumerate(content::PageContents* page,
                          std::shared_ptr<content::FileSelectListener> listener,
                          const base::FilePath& directory) {
  auto helper = std::make_shared<FileChooserHelper>(page, nullptr, std::move(listener));
  helper->Enumerate(directory);
}

}  // namespace brindlex
