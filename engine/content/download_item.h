// DownloadItem: one download of a browser context: what is fetched, where it goes, how far it
// got. Items are made by the context's DownloadManager (download_manager.h), for a URL a page or
// the embedder asked to download, for a page being saved, or from what the embedder kept of an
// interrupted download (so that it can be resumed).
//
// An item in progress may be paused and resumed; it ends in one of the final states (complete,
// cancelled, interrupted). An interrupted item whose transfer broke off (not one the user
// cancelled) may be resumed: it goes on from the bytes it has, and is in progress again. Its
// observers hear every change, progress included (OnDownloadUpdated), and its destruction
// (OnDownloadDestroyed).
//
// Ownership: the download manager owns its items and destroys them when it shuts down, or when an
// item is removed. Code that does not own an item keeps its id, or observes it to learn when it
// goes.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_DOWNLOAD_ITEM_H_
#define ENGINE_CONTENT_DOWNLOAD_ITEM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/time.h"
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
  // An item made from what was kept of an earlier download (DownloadManager::
  // CreateInterruptedDownload): it stopped, and the engine no longer knows why.
  kCrash = 21,
  // The server answered with an error status.
  kServerFailed = 30,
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
    // Every URL the download went through, `url` last; just `url` when empty.
    std::vector<url::Url> url_chain;
    // What the response said of the body: its length (-1 unknown) and the validators a resumed
    // transfer asks the server to match.
    int64_t total_bytes = -1;
    std::string last_modified;
    std::string etag;
    // Set for an item made from what was kept of an interrupted download.
    int64_t received_bytes = 0;
    State state = State::kInProgress;
    DownloadInterruptReason last_reason = DownloadInterruptReason::kNone;
    // The null time: now.
    base::Time start_time;
    bool has_user_gesture = false;
  };

  DownloadItem(DownloadManager* manager, CreateParams params);
  DownloadItem(const DownloadItem&) = delete;
  DownloadItem& operator=(const DownloadItem&) = delete;
  ~DownloadItem() override;

  uint32_t GetId() const { return id_; }
  // The last URL of the chain.
  const url::Url& GetURL() const { return url_chain_.back(); }
  const std::vector<url::Url>& GetUrlChain() const { return url_chain_; }
  const std::string& GetContentDisposition() const { return content_disposition_; }
  const std::string& GetSuggestedFilename() const { return suggested_file_name_; }
  const std::string& GetMimeType() const { return mime_type_; }
  // Empty until the target is determined.
  const base::FilePath& GetTargetFilePath() const { return target_path_; }
  State GetState() const { return state_; }
  // Bytes received so far; the expected total, 0 when the server did not say.
  int64_t GetReceivedBytes() const { return received_bytes_; }
  int64_t GetTotalBytes() const { return total_bytes_ < 0 ? 0 : total_bytes_; }
  const std::string& GetLastModifiedTime() const { return last_modified_; }
  const std::string& GetETag() const { return etag_; }
  base::Time GetStartTime() const { return start_time_; }
  bool HasUserGesture() const { return has_user_gesture_; }
  // In progress, but its transfer stopped until Resume().
  bool IsPaused() const { return paused_; }
  // Paused, or interrupted by anything but the user.
  bool CanResume() const;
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

  // Stops the transfer of an item in progress, keeping what it has; nothing otherwise.
  void Pause();
  // Goes on from the bytes it has, when CanResume(); nothing otherwise.
  void Resume();
  // Cancels an item in progress or interrupted (the user's cancellation): its transfer stops
  // and its partial file goes. Nothing for a finished one.
  void Cancel();
  // Has the manager destroy the item in a later task (its observers hear it then).
  void Remove();

  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }

  // The download manager's steps.
  void SetTargetFilePath(base::FilePath target) { target_path_ = std::move(target); }
  // What a (resumed) response says of the body; the observers hear of it with the next progress.
  void SetResponseFacts(int64_t total_bytes, std::string last_modified, std::string etag);
  void UpdateProgress(int64_t received_bytes);
  // The same without telling the observers (a change that another notification follows).
  void UpdateProgressSilently(int64_t received_bytes);
  void SetPaused(bool paused);
  // A resumed interrupted item is in progress again.
  void SetInProgress();
  void Complete();
  void Interrupt(DownloadInterruptReason reason);

 private:
  void Finish(State state, DownloadInterruptReason reason);
  void NotifyUpdated();

  DownloadManager* const manager_;
  const uint32_t id_;
  const std::vector<url::Url> url_chain_;
  const std::string content_disposition_;
  const std::string suggested_file_name_;
  const std::string mime_type_;
  const bool is_save_package_;
  base::WeakPtr<PageContents> page_contents_;
  base::FilePath target_path_;
  State state_;
  DownloadInterruptReason last_reason_;
  int64_t received_bytes_;
  int64_t total_bytes_;
  std::string last_modified_;
  std::string etag_;
  const base::Time start_time_;
  const bool has_user_gesture_;
  bool paused_ = false;
  base::ObserverList<Observer> observers_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_DOWNLOAD_ITEM_H_
