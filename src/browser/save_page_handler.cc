/*
 * Carries one page save from the script's request to a settled promise. Start() listens to the
 * download manager only around SavePage(), OnDownloadCreated() captures the item announced there,
 * and that item's own notices lead to Finish(). Finish() settles the promise and deletes the
 * handler, so no path may touch a member after calling it.
 */
#include "src/browser/save_page_handler.h"

#include <utility>

#include "engine/content/page_contents.h"
#include "src/bindings/isolate_scopes.h"

namespace brindlex {

// Only the last extension is dropped: "/saved/archive.tar.gz" gives "/saved/archive.tar_files".
base::FilePath SavePageResourcesDirectory(const base::FilePath& page_file) {
  return page_file.DirName().Append(page_file.BaseName().RemoveFinalExtension().value() +
                                    std::string(kSavePageResourcesSuffix));
}

SavePageHandler::SavePageHandler(content::PageContents* page_contents, ScriptPromise promise)
    : page_contents_(page_contents->GetWeakPtr()), promise_(std::move(promise)) {}

SavePageHandler::~SavePageHandler() {
  if (item_)
    item_->RemoveObserver(this);
}

bool SavePageHandler::Start(const base::FilePath& page_file, content::SavePageType type) {
  content::PageContents* page = page_contents_.get();
  content::DownloadManager* manager =
      page ? content::DownloadManager::ForContext(page->GetBrowserContext()) : nullptr;
  bool started = false;
  if (manager) {
    // The save's item is announced while the handler listens, inside SavePage().
    manager->AddObserver(this);
    started = page->SavePage(page_file, SavePageResourcesDirectory(page_file), type);
    manager->RemoveObserver(this);
  }
  if (!started || !item_) {
    Finish(kSavePageFailedError);
    return false;
  }
  // An item already done when SavePage() returns is settled here. That deletes the handler, so
  // only the constant may be returned afterwards.
  if (item_->IsDone())
    OnDownloadUpdated(item_);
  return true;
}

void SavePageHandler::OnDownloadCreated(content::DownloadManager* manager,
                                        content::DownloadItem* item) {
  // The first save-package item wins; ordinary downloads announced meanwhile are ignored.
  if (item_ || !item->IsSavePackageDownload())
    return;
  item_ = item;
  item_->AddObserver(this);
}

void SavePageHandler::OnDownloadUpdated(content::DownloadItem* item) {
  if (!item->IsDone())
    return;
  Finish(item->GetState() == content::DownloadItem::State::kComplete ? std::string_view()
                                                                     : kSavePageStoppedError);
}

void SavePageHandler::OnDownloadDestroyed(content::DownloadItem* item) {
  // Detached and cleared before Finish(), whose delete runs the destructor: with item_ still set,
  // it would call into the item being destroyed.
  item_->RemoveObserver(this);
  item_ = nullptr;
  Finish(kSavePageStoppedError);
}

void SavePageHandler::Finish(std::string_view error) {
  if (v8::Isolate* isolate = promise_.isolate()) {
    ScopedIsolateLock lock(isolate);
    v8::HandleScope scope(isolate);
    if (error.empty())
      promise_.Resolve();
    else
      promise_.RejectWithMessage(error);
  }
  delete this;
}

}  // namespace brindlex
