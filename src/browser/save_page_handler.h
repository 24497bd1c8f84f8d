// SavePageHandler: one request of a script to save its page to a file, answered by a promise. It
// asks the page to save itself, follows the download item the save makes and settles the promise
// when that item ends: resolved (with no value) when the file is complete, rejected otherwise.
//
//   auto* handler = new SavePageHandler(page, std::move(promise));
//   handler->Start(path, content::SavePageType::kCompleteHtml);  // the handler owns itself now
//
// Every request is answered: the promise is rejected with kSavePageFailedError when the page
// refuses to save, or when the save made no download item; with kSavePageStoppedError when the
// item is cancelled or interrupted, or is destroyed (its manager shut down) before it ended.
//
// Ownership: the handler deletes itself once the promise is settled; callers keep no pointer to
// it after Start(). Threading: UI thread (the main process's script thread).
#ifndef SRC_BROWSER_SAVE_PAGE_HANDLER_H_
#define SRC_BROWSER_SAVE_PAGE_HANDLER_H_

#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/download_item.h"
#include "engine/content/download_manager.h"
#include "src/bindings/script_promise.h"

namespace content {
class PageContents;
}

namespace brindlex {

// The texts of the rejections (23 and 24 characters).
inline constexpr std::string_view kSavePageFailedError = "Failed to save the page";
inline constexpr std::string_view kSavePageStoppedError = "Download was interrupted";

// The name of a saved page's resources folder: the page file's base name without its extension,
// followed by this.
inline constexpr std::string_view kSavePageResourcesSuffix = "_files";

// The resources folder that saving to `page_file` uses.
base::FilePath SavePageResourcesDirectory(const base::FilePath& page_file);

class SavePageHandler : public content::DownloadManager::Observer,
                        public content::DownloadItem::Observer {
 public:
  SavePageHandler(content::PageContents* page_contents, ScriptPromise promise);
  SavePageHandler(const SavePageHandler&) = delete;
  SavePageHandler& operator=(const SavePageHandler&) = delete;

  // Starts the save; false when it could not start (the promise is rejected and the handler is
  // gone by the time this returns). On true the handler lives until its item ends.
  bool Start(const base::FilePath& page_file, content::SavePageType type);

  // content::DownloadManager::Observer:
  void OnDownloadCreated(content::DownloadManager* manager, content::DownloadItem* item) override;

  // content::DownloadItem::Observer:
  void OnDownloadUpdated(content::DownloadItem* item) override;
  void OnDownloadDestroyed(content::DownloadItem* item) override;

 private:
  ~SavePageHandler() override;

  // Settles the promise (resolved when `error` is empty) and deletes the handler.
  void Finish(std::string_view error);

  base::WeakPtr<content::PageContents> page_contents_;
  ScriptPromise promise_;
  content::DownloadItem* item_ = nullptr;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SAVE_PAGE_HANDLER_H_
