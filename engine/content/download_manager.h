// DownloadManager: the downloads of one browser context. It fetches what a page or the embedder
// asks to download through the context's URL loader factories, as the browser client takes them
// over for downloads (url_loading.h: CreateNetworkFactoryForRequester, kDownload), so that the
// embedder's interception sees every download and page save; it has its delegate (the embedder)
// give each download an id and a target, writes the file and reports every item to its
// observers. It also carries out page saves (PageContents::SavePage): the page's document is
// fetched again and written to the chosen file, as one download item.
//
//   content::DownloadManager* manager = content::DownloadManager::ForContext(context);
//   manager->SetDelegate(delegate);
//   manager->AddObserver(observer);  // OnDownloadCreated for every new item
//
// A download's item is made when its response arrives; its body waits in memory until the
// delegate has given the target, then goes to the file chunk by chunk as it arrives (a redirect
// is followed, up to kMaxRedirects), the item's progress with it. A cancelled item, or a file
// that cannot be written, breaks the transfer off; a cancelled item's partial file goes.
//
// Pausing breaks the transfer off and keeps what came; resuming (a paused item, or one whose
// transfer failed) asks the server for the rest with a Range request, validated by the entity
// tag or the last-modified time the first response gave (If-Range): a 206 answer goes on where
// the file ends, a whole 200 answer starts the file again.
//
// What the model does, where the real engine does more: a saved page's sub-resources are not
// fetched ("complete" saves make the resources folder and write the document), and an MHTML save
// wraps the document as the archive's only part.
//
// Ownership: the context's user data owns its manager (made on first use); the manager owns its
// items. Shutdown() (the embedder calls it before the context goes) tells the observers and the
// delegate and destroys every item.
// Threading: UI thread; the manager's answers come in later tasks of the UI thread.
#ifndef ENGINE_CONTENT_DOWNLOAD_MANAGER_H_
#define ENGINE_CONTENT_DOWNLOAD_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/download_item.h"
#include "engine/content/download_manager_delegate.h"
#include "engine/content/url_loader_factory.h"
#include "engine/url/url.h"

namespace content {

class BrowserContext;
class PageContents;
struct URLLoaderResult;

// How a page is saved (the engine's numbering).
enum class SavePageType : int32_t { kHtmlOnly = 0, kCompleteHtml = 1, kMhtml = 2 };

class DownloadManager : public base::SupportsUserData::Data {
 public:
  class Observer {
   public:
    // A new item; it is in progress and its observers may be added now.
    virtual void OnDownloadCreated(DownloadManager* manager, DownloadItem* item) {}
    // The manager shuts down; its items are destroyed next.
    virtual void ManagerGoingDown(DownloadManager* manager) {}

   protected:
    virtual ~Observer() = default;
  };

  // What DownloadUrl() fetches.
  struct DownloadUrlParams {
    url::Url url;
    // The page that asked; may be null.
    PageContents* page_contents = nullptr;
    // The file name the page suggested (the download attribute), empty for none.
    std::string suggested_file_name;
    // Sent with the request (the embedder's own, by name).
    std::map<std::string, std::string> request_headers;
  };

  // What the embedder kept of an interrupted download, to make its item again.
  struct InterruptedDownloadParams {
    base::FilePath path;
    // Not empty; the last URL is fetched when the item is resumed.
    std::vector<url::Url> url_chain;
    std::string mime_type;
    int64_t received_bytes = 0;
    int64_t total_bytes = 0;
    std::string last_modified;
    std::string etag;
    base::Time start_time;
  };

  // The manager of `context`, made on first use; null for a null context.
  static DownloadManager* ForContext(BrowserContext* context);
  // The context's manager when one was made, else null (nothing is made).
  static DownloadManager* FromContextIfMade(BrowserContext* context);

  explicit DownloadManager(BrowserContext* context);
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;
  ~DownloadManager() override;

  BrowserContext* GetBrowserContext() const { return context_; }
  DownloadManagerDelegate* GetDelegate() const { return delegate_; }
  void SetDelegate(DownloadManagerDelegate* delegate) { delegate_ = delegate; }

  // Observers may add and remove observers (themselves included) inside a notification.
  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }

  // The item with `id`, or null (never made, or destroyed).
  DownloadItem* GetDownload(uint32_t id) const;
  std::vector<DownloadItem*> GetAllDownloads() const;

  // Fetches `params.url`; its item is made when the response arrives (an interrupted one when the
  // fetch fails). Nothing happens after Shutdown().
  void DownloadUrl(DownloadUrlParams params);
  // A response already fetched for `params.url` (a navigation answered as an attachment) becomes
  // a download, as if DownloadUrl() had fetched it: its item is made now. Nothing happens after
  // Shutdown().
  void DownloadResponse(DownloadUrlParams params, const ResponseHead& head, std::string body);
  // Makes and announces an interrupted item from `params` (the bytes it has are in its file),
  // which can be resumed. Null after Shutdown().
  DownloadItem* CreateInterruptedDownload(InterruptedDownloadParams params);

  // A page save (PageContents::SavePage): makes and announces its item before returning it, then
  // fetches `url` and writes `main_file` (and, for a complete save, `resources_dir`). Null after
  // Shutdown().
  DownloadItem* StartSavePackage(PageContents* page,
                                 const url::Url& url,
                                 const base::FilePath& main_file,
                                 const base::FilePath& resources_dir,
                                 SavePageType type);

  void Shutdown();
  bool IsShutDown() const { return shut_down_; }

  base::WeakPtr<DownloadManager> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  friend class DownloadItem;

  struct SavePlan {
    base::FilePath resources_dir;
    SavePageType type;
  };

  // One URL download from its response to its file (defined with the manager).
  struct UrlDownload;
  class UrlDownloadClient;

  // The item's steps (DownloadItem::Pause() and the others).
  void PauseDownload(DownloadItem* item);
  void ResumeDownload(DownloadItem* item);
  void CancelDownload(DownloadItem* item);
  void RemoveDownload(uint32_t id);
  void DestroyRemovedDownload(uint32_t id);
  // Breaks the running transfer off; its late answers are dropped.
  void StopTransfer(UrlDownload& download);
  UrlDownload* UrlDownloadOf(uint32_t id) const;

  uint32_t NextIdFromDelegate();
  // Makes an item with a new id; AnnounceItem() tells the observers. AddItem() does both.
  DownloadItem* InsertItem(DownloadItem::CreateParams params);
  void AnnounceItem(DownloadItem* item);
  DownloadItem* AddItem(DownloadItem::CreateParams params);
  void StartUrlDownload(std::shared_ptr<UrlDownload> download);
  // The answers of one transfer of `download`; those of a transfer that was broken off (its
  // `transfer` number is an earlier one) are dropped.
  void OnUrlResponse(const std::shared_ptr<UrlDownload>& download,
                     int transfer,
                     const ResponseHead& head);
  void OnUrlBodyChunk(const std::shared_ptr<UrlDownload>& download,
                      int transfer,
                      std::string_view chunk);
  void OnUrlComplete(const std::shared_ptr<UrlDownload>& download, int transfer, int net_error);
  void OnFirstResponse(const std::shared_ptr<UrlDownload>& download, const ResponseHead& head);
  void OnResumedResponse(UrlDownload& download, const ResponseHead& head);
  void OnTargetDetermined(std::shared_ptr<UrlDownload> download, DownloadTargetInfo target);
  // Ends the download's item once its body and its target are both there.
  void MaybeFinishUrlDownload(UrlDownload& download);
  // Ends the item (when it is still going) with `reason`, and stops the transfer.
  void AbandonUrlDownload(UrlDownload& download, DownloadInterruptReason reason);
  void OnSavePageFetched(uint32_t id, SavePlan plan, URLLoaderResult result);

  BrowserContext* const context_;
  DownloadManagerDelegate* delegate_ = nullptr;
  base::ObserverList<Observer> observers_;
  std::map<uint32_t, std::unique_ptr<DownloadItem>> items_;
  // The URL downloads by their item's id, for as long as the item lives.
  std::map<uint32_t, std::shared_ptr<UrlDownload>> url_downloads_;
  // The ids the manager counts itself when it has no delegate.
  uint32_t next_own_id_ = kInvalidDownloadId + 1;
  bool shut_down_ = false;
  base::WeakPtrFactory<DownloadManager> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_DOWNLOAD_MANAGER_H_
