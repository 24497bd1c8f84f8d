// DownloadItem: one download of a browser context: what is fetched, where it goes, how far it
// got. Items are made by the context's DownloadManager (download_manager.h), for a URL a page or
// the embedder asked to download, or for a page being saved.
//
// An item goes from in progress to one final state (complete, cancelled, interrupted) once; its
// observers hear every change (OnDownloadUpdated) and its destruction (OnDownloadDestroyed).
//
// Ownership: the download manager owns its items and destroys them when it shuts down. Code that
// does not own an item keeps its id, or observes it to learn when it goes.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_DOWNLOAD_ITEM_H_
#define ENGINE_CONTENT_DOWNLOAD_ITEM_H_

#include <cstdint>
#include <string>

#include "engine/base/file_path.h"
#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/weak_ptr.h"
#include "engine/url/url.h"

namespace content {

class BrowserContext;
class DownloadManager;
class PageContents;

// The engine's id of no download.
inline constexpr uint32_t kInvalidDownloadId = 0;

// Why a download stopped before it completed (the engine's numbering, the few that occur here).
enum class DownloadInterruptReason : int32_t {
  kNone = 0,
  kFileFailed = 1,
  kNetworkFailed = 20,
  kUserCanceled = 40,
};

class DownloadItem : public base::SupportsUserData {
 public:
  enum class State : int32_t { kInProgress = 0, kComplete = 1, kCancelled = 2, kInterrupted = 3 };

  class Observer {
   public:
    // The item's state or target changed.
    virtual void OnDownloadUpdated(DownloadItem* item) {}
    // The item is being destroyed; it answers its getters during the call.
    virtual void OnDownloadDestroyed(DownloadItem* item) {}

   protected:
    virtual ~Observer() = default;
  };

  // What the item is made from (download_manager.h fills it in).
  struct CreateParams {
    uint32_t id = kInvalidDownloadId;
    url::Url url;
    std::string content_disposition;
    std::string suggested_file_name;
    std::string mime_type;
    // The target a page save already knows; empty for an ordinary download.
    base::FilePath target_path;
    bool is_save_package = false;
    // The page the download started from; may be null, and may go before the item.
    PageContents* page_contents = nullptr;
  };

  DownloadItem(DownloadManager* manager, CreateParams params);
  DownloadItem(const DownloadItem&) = delete;
  DownloadItem& operator=(const DownloadItem&) = delete;
  ~DownloadItem() override;

  uint32_t GetId() const { return id_; }
  const url::Url& GetURL() const { return url_; }
  const std::string& GetContentDisposition() const { return content_disposition_; }
  const std::string& GetSuggestedFilename() const { return suggested_file_name_; }
  const std::string& GetMimeType() const { return mime_type_; }
  // Empty until the target is determined.
  const base::FilePath& GetTargetFilePath() const { return target_path_; }
  State GetState() const { return state_; }
  // Complete, cancelled or interrupted.
  bool IsDone() const { return state_ != State::kInProgress; }
  DownloadInterruptReason GetLastReason() const { return last_reason_; }
  // The item's insecure-download status; this engine serves no mixed content, so always 0.
  int32_t GetInsecureDownloadStatus() const { return 0; }
  bool IsSavePackageDownload() const { return is_save_package_; }
  // Null once the page is gone.
  PageContents* GetPageContents() const;
  BrowserContext* GetBrowserContext() const;
  DownloadManager* GetDownloadManager() const { return manager_; }

  // Cancels an item in progress (the user's cancellation); nothing for a finished one.
  void Cancel();

  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }

  // The download manager's steps.
  void SetTargetFilePath(base::FilePath target) { target_path_ = std::move(target); }
  void Complete();
  void Interrupt(DownloadInterruptReason reason);

 private:
  void Finish(State state, DownloadInterruptReason reason);

  DownloadManager* const manager_;
  const uint32_t id_;
  const url::Url url_;
  const std::string content_disposition_;
  const std::string suggested_file_name_;
  const std::string mime_type_;
  const bool is_save_package_;
  base::WeakPtr<PageContents> page_contents_;
  base::FilePath target_path_;
  State state_ = State::kInProgress;
  DownloadInterruptReason last_reason_ = DownloadInterruptReason::kNone;
  base::ObserverList<Observer> observers_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_DOWNLOAD_ITEM_H_
