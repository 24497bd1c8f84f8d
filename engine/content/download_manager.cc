#include "engine/content/download_manager.h"

#include <optional>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/content/browser_context.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/url_loader_factory.h"
#include "engine/content/url_loading.h"
#include "engine/net/net_errors.h"

namespace content {

namespace {

// The key of a context's manager: its address.
const char kDownloadManagerKey = 0;

std::string HeaderValue(const ResponseHead& head, std::string_view name) {
  for (const auto& [header, value] : head.headers) {
    if (base::EqualsCaseInsensitiveASCII(header, name))
      return value;
  }
  return std::string();
}

// The document as the only part of a multipart/related archive, under a boundary it does not
// hold.
std::string WrapAsMhtml(const url::Url& url, const std::string& mime_type, std::string_view body) {
  std::string boundary = "----MultipartBoundary--brindlex";
  while (body.find(boundary) != std::string_view::npos)
    boundary += "-";
  const std::string location = url.href();
  std::string archive;
  archive += "From: <Saved by Brindlex>\r\n";
  archive += "Snapshot-Content-Location: " + location + "\r\n";
  archive += "MIME-Version: 1.0\r\n";
  archive += "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" +
             boundary + "\"\r\n\r\n";
  archive += "--" + boundary + "\r\n";
  archive += "Content-Type: " + (mime_type.empty() ? std::string("text/html") : mime_type) + "\r\n";
  archive += "Content-Transfer-Encoding: binary\r\n";
  archive += "Content-Location: " + location + "\r\n\r\n";
  archive += body;
  archive += "\r\n--" + boundary + "--\r\n";
  return archive;
}

// The context's network side as the embedder takes it over for a download of `page` (null: of
// no page), so that its interception sees downloads and page saves as it sees the page's loads.
std::unique_ptr<URLLoaderFactory> DownloadFactory(BrowserContext* context, PageContents* page) {
  FrameHost* frame = page ? page->GetPrimaryMainFrame() : nullptr;
  return CreateNetworkFactoryForRequester(context, frame,
                                          frame ? frame->GetGlobalId().process_id : -1,
                                          URLLoaderFactoryType::kDownload, url::Origin(),
                                          /*navigation_id=*/std::nullopt);
}

}  // namespace

// static
DownloadManager* DownloadManager::FromContextIfMade(BrowserContext* context) {
  return context ? static_cast<DownloadManager*>(context->GetUserData(&kDownloadManagerKey))
                 : nullptr;
}

DownloadManager* DownloadManager::ForContext(BrowserContext* context) {
  if (!context)
    return nullptr;
  auto* manager = static_cast<DownloadManager*>(context->GetUserData(&kDownloadManagerKey));
  if (!manager) {
    auto owned = std::make_unique<DownloadManager>(context);
    manager = owned.get();
    context->SetUserData(&kDownloadManagerKey, std::move(owned));
  }
  return manager;
}

DownloadManager::DownloadManager(BrowserContext* context) : context_(context) {}

DownloadManager::~DownloadManager() {
  Shutdown();
}

DownloadItem* DownloadManager::GetDownload(uint32_t id) const {
  auto item = items_.find(id);
  return item == items_.end() ? nullptr : item->second.get();
}

std::vector<DownloadItem*> DownloadManager::GetAllDownloads() const {
  std::vector<DownloadItem*> items;
  items.reserve(items_.size());
  for (const auto& [id, item] : items_)
    items.push_back(item.get());
  return items;
}

uint32_t DownloadManager::NextIdFromDelegate() {
  uint32_t id = kInvalidDownloadId;
  if (delegate_)
    delegate_->GetNextId(
        base::BindOnce([](uint32_t* out, uint32_t answer) { *out = answer; }, &id));
  // A delegate's id may collide with one counted here before it was set: such an id is not used.
  if (id == kInvalidDownloadId || items_.count(id)) {
    while (items_.count(next_own_id_) || next_own_id_ == kInvalidDownloadId)
      ++next_own_id_;
    id = next_own_id_++;
  }
  return id;
}

DownloadItem* DownloadManager::AddItem(DownloadItem::CreateParams params) {
  params.id = NextIdFromDelegate();
  const uint32_t id = params.id;
  auto owned = std::make_unique<DownloadItem>(this, std::move(params));
  DownloadItem* item = owned.get();
  items_.emplace(id, std::move(owned));
  for (Observer& observer : observers_)
    observer.OnDownloadCreated(this, item);
  return item;
}

struct DownloadManager::UrlDownload {
  DownloadUrlParams params;
  // What the download loads through, for as long as it loads (a factory may answer from a
  // later task, and only while it lives).
  std::shared_ptr<URLLoaderFactory> factory;
  std::shared_ptr<net::TransactionCanceler> canceler = std::make_shared<net::TransactionCanceler>();
  int redirects = 0;
  // Set by a redirect's head: where the next fetch goes.
  url::Url redirect_to;
  uint32_t id = kInvalidDownloadId;
  // The file, once the delegate has named it; until then the body waits in `pending`.
  std::optional<base::FilePath> target;
  std::string pending;
  // The body is all there (0) or broke off (a network error).
  std::optional<int> net_error;
  bool finished = false;
};

// Hands what the load brings to the manager while it lives.
class DownloadManager::UrlDownloadClient : public URLLoaderClient {
 public:
  UrlDownloadClient(base::WeakPtr<DownloadManager> manager, std::shared_ptr<UrlDownload> download)
      : manager_(std::move(manager)), download_(std::move(download)) {}
  void OnReceiveResponse(const ResponseHead& head) override {
    if (manager_)
      manager_->OnUrlResponse(download_, head);
  }
  void OnReceiveBodyChunk(std::string_view chunk) override {
    if (manager_)
      manager_->OnUrlBodyChunk(download_, chunk);
  }
  void OnComplete(int net_error) override {
    if (manager_)
      manager_->OnUrlComplete(download_, net_error);
  }

 private:
  base::WeakPtr<DownloadManager> manager_;
  std::shared_ptr<UrlDownload> download_;
};

void DownloadManager::DownloadUrl(DownloadUrlParams params) {
  if (shut_down_)
    return;
  auto download = std::make_shared<UrlDownload>();
  download->params = std::move(params);
  StartUrlDownload(std::move(download));
}

void DownloadManager::DownloadResponse(DownloadUrlParams params,
                                       const ResponseHead& head,
                                       std::string body) {
  if (shut_down_)
    return;
  auto download = std::make_shared<UrlDownload>();
  download->params = std::move(params);
  OnUrlResponse(download, head);
  OnUrlBodyChunk(download, body);
  OnUrlComplete(download, net::OK);
}

void DownloadManager::StartUrlDownload(std::shared_ptr<UrlDownload> download) {
  ResourceRequest request;
  request.url = download->params.url;
  request.is_navigation = false;
  request.canceler = download->canceler;
  // Held here too: a factory that answers inside the call must not go with its answer.
  std::shared_ptr<URLLoaderFactory> factory =
      DownloadFactory(context_, download->params.page_contents);
  download->factory = factory;
  factory->LoadStreaming(request, std::make_unique<UrlDownloadClient>(weak_factory_.GetWeakPtr(),
                                                                      std::move(download)));
}

void DownloadManager::OnUrlResponse(const std::shared_ptr<UrlDownload>& download,
                                    const ResponseHead& head) {
  if (shut_down_)
    return;
  if (head.redirect_url.is_valid()) {
    download->redirect_to = head.redirect_url;
    return;
  }
  DownloadItem::CreateParams create;
  create.url = download->params.url;
  create.suggested_file_name = download->params.suggested_file_name;
  create.page_contents = download->params.page_contents;
  create.content_disposition = HeaderValue(head, "Content-Disposition");
  create.mime_type = head.mime_type;
  DownloadItem* item = AddItem(std::move(create));
  download->id = item->GetId();

  DownloadManagerDelegate::TargetCallback callback =
      base::BindOnce(&DownloadManager::OnTargetDetermined, weak_factory_.GetWeakPtr(), download);
  if (delegate_ && delegate_->DetermineDownloadTarget(item, &callback))
    return;
  DownloadTargetInfo target;
  target.target_path = item->GetTargetFilePath();
  target.intermediate_path = target.target_path;
  if (target.target_path.empty())
    target.interrupt_reason = DownloadInterruptReason::kUserCanceled;
  std::move(callback).Run(std::move(target));
}

void DownloadManager::OnUrlBodyChunk(const std::shared_ptr<UrlDownload>& download,
                                     std::string_view chunk) {
  if (download->finished)
    return;
  DownloadItem* item = GetDownload(download->id);
  // Cancelled (or gone) while its body came: nothing more is fetched.
  if (!item || item->IsDone())
    return AbandonUrlDownload(*download, DownloadInterruptReason::kUserCanceled);
  if (!download->target) {
    download->pending.append(chunk);
    return;
  }
  if (!base::AppendToFile(*download->target, chunk)) {
    LOG(WARNING) << "a download could not be written to " << download->target->value();
    AbandonUrlDownload(*download, DownloadInterruptReason::kFileFailed);
  }
}

void DownloadManager::OnUrlComplete(const std::shared_ptr<UrlDownload>& download, int net_error) {
  if (shut_down_ || download->finished)
    return;
  if (download->redirect_to.is_valid() && net_error == 0) {
    if (++download->redirects <= kMaxRedirects) {
      download->params.url = std::exchange(download->redirect_to, url::Url());
      return StartUrlDownload(download);
    }
    net_error = net::ERR_TOO_MANY_REDIRECTS;
  }
  download->net_error = net_error;
  if (download->id == kInvalidDownloadId) {
    // It failed before any response: an item that says so.
    DownloadItem::CreateParams create;
    create.url = download->params.url;
    create.suggested_file_name = download->params.suggested_file_name;
    create.page_contents = download->params.page_contents;
    download->id = AddItem(std::move(create))->GetId();
    return AbandonUrlDownload(*download, DownloadInterruptReason::kNetworkFailed);
  }
  MaybeFinishUrlDownload(*download);
}

void DownloadManager::OnTargetDetermined(std::shared_ptr<UrlDownload> download,
                                         DownloadTargetInfo target) {
  DownloadItem* item = GetDownload(download->id);
  if (!item || item->IsDone() || download->finished)
    return AbandonUrlDownload(*download, DownloadInterruptReason::kUserCanceled);
  if (target.interrupt_reason != DownloadInterruptReason::kNone || target.target_path.empty()) {
    return AbandonUrlDownload(*download, target.interrupt_reason == DownloadInterruptReason::kNone
                                             ? DownloadInterruptReason::kFileFailed
                                             : target.interrupt_reason);
  }
  item->SetTargetFilePath(target.target_path);
  if (!base::WriteFile(target.target_path, download->pending)) {
    LOG(WARNING) << "a download could not be written to " << target.target_path.value();
    return AbandonUrlDownload(*download, DownloadInterruptReason::kFileFailed);
  }
  download->pending.clear();
  download->target = target.target_path;
  MaybeFinishUrlDownload(*download);
}

void DownloadManager::MaybeFinishUrlDownload(UrlDownload& download) {
  if (download.finished || !download.target || !download.net_error)
    return;
  if (*download.net_error != 0)
    return AbandonUrlDownload(download, DownloadInterruptReason::kNetworkFailed);
  download.finished = true;
  if (DownloadItem* item = GetDownload(download.id); item && !item->IsDone())
    item->Complete();
}

void DownloadManager::AbandonUrlDownload(UrlDownload& download, DownloadInterruptReason reason) {
  download.finished = true;
  download.pending.clear();
  download.canceler->Cancel();
  DownloadItem* item = GetDownload(download.id);
  if (item && !item->IsDone())
    item->Interrupt(reason);
}

DownloadItem* DownloadManager::StartSavePackage(PageContents* page,
                                                const url::Url& url,
                                                const base::FilePath& main_file,
                                                const base::FilePath& resources_dir,
                                                SavePageType type) {
  if (shut_down_)
    return nullptr;
  DownloadItem::CreateParams create;
  create.url = url;
  create.target_path = main_file;
  create.is_save_package = true;
  create.page_contents = page;
  create.mime_type =
      type == SavePageType::kMhtml ? "multipart/related" : page->GetContentsMimeType();
  DownloadItem* item = AddItem(std::move(create));

  ResourceRequest request;
  request.url = url;
  request.is_navigation = false;
  // The answer holds the factory it comes from until it has come.
  std::shared_ptr<URLLoaderFactory> factory = DownloadFactory(context_, page);
  factory->Load(
      request,
      base::BindOnce(
          [](std::shared_ptr<URLLoaderFactory> factory, base::WeakPtr<DownloadManager> manager,
             uint32_t id, SavePlan plan, URLLoaderResult result) {
            if (manager)
              manager->OnSavePageFetched(id, std::move(plan), std::move(result));
          },
          factory, weak_factory_.GetWeakPtr(), item->GetId(), SavePlan{resources_dir, type}));
  return item;
}

void DownloadManager::OnSavePageFetched(uint32_t id, SavePlan plan, URLLoaderResult result) {
  DownloadItem* item = GetDownload(id);
  if (!item || item->IsDone())
    return;
  if (result.net_error != 0) {
    item->Interrupt(DownloadInterruptReason::kNetworkFailed);
    return;
  }
  if (plan.type == SavePageType::kCompleteHtml && !base::CreateDirectory(plan.resources_dir)) {
    item->Interrupt(DownloadInterruptReason::kFileFailed);
    return;
  }
  const std::string contents = plan.type == SavePageType::kMhtml
                                   ? WrapAsMhtml(item->GetURL(), result.head.mime_type, result.body)
                                   : std::move(result.body);
  if (!base::WriteFile(item->GetTargetFilePath(), contents)) {
    LOG(WARNING) << "a page could not be saved to " << item->GetTargetFilePath().value();
    item->Interrupt(DownloadInterruptReason::kFileFailed);
    return;
  }
  item->Complete();
}

void DownloadManager::Shutdown() {
  if (shut_down_)
    return;
  shut_down_ = true;
  for (Observer& observer : observers_)
    observer.ManagerGoingDown(this);
  if (delegate_) {
    delegate_->Shutdown();
    delegate_ = nullptr;
  }
  // Items go one by one, so that an item's observer that looks others up finds only live ones.
  while (!items_.empty()) {
    std::unique_ptr<DownloadItem> item = std::move(items_.begin()->second);
    items_.erase(items_.begin());
    item.reset();
  }
}

// DownloadItem ----------------------------------------------------------------------------------

DownloadItem::DownloadItem(DownloadManager* manager, CreateParams params)
    : manager_(manager),
      id_(params.id),
      url_(std::move(params.url)),
      content_disposition_(std::move(params.content_disposition)),
      suggested_file_name_(std::move(params.suggested_file_name)),
      mime_type_(std::move(params.mime_type)),
      is_save_package_(params.is_save_package),
      target_path_(std::move(params.target_path)) {
  if (params.page_contents)
    page_contents_ = params.page_contents->GetWeakPtr();
}

DownloadItem::~DownloadItem() {
  for (Observer& observer : observers_)
    observer.OnDownloadDestroyed(this);
}

PageContents* DownloadItem::GetPageContents() const {
  return page_contents_.get();
}

BrowserContext* DownloadItem::GetBrowserContext() const {
  return manager_->GetBrowserContext();
}

void DownloadItem::Cancel() {
  if (!IsDone())
    Finish(State::kCancelled, DownloadInterruptReason::kUserCanceled);
}

void DownloadItem::Complete() {
  if (!IsDone())
    Finish(State::kComplete, DownloadInterruptReason::kNone);
}

void DownloadItem::Interrupt(DownloadInterruptReason reason) {
  if (IsDone())
    return;
  Finish(reason == DownloadInterruptReason::kUserCanceled ? State::kCancelled : State::kInterrupted,
         reason);
}

void DownloadItem::Finish(State state, DownloadInterruptReason reason) {
  state_ = state;
  last_reason_ = reason;
  for (Observer& observer : observers_)
    observer.OnDownloadUpdated(this);
}

}  // namespace content
