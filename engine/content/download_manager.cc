#include "engine/content/download_manager.h"

#include <utility>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/content/browser_context.h"
#include "engine/content/page_contents.h"
#include "engine/content/url_loader_factory.h"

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

}  // namespace

// static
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

void DownloadManager::DownloadUrl(DownloadUrlParams params) {
  if (shut_down_)
    return;
  ResourceRequest request;
  request.url = params.url;
  request.is_navigation = false;
  GetURLLoaderFactoryChain(context_)->Load(
      request, base::BindOnce(&DownloadManager::OnUrlFetched, weak_factory_.GetWeakPtr(),
                              std::move(params)));
}

void DownloadManager::OnUrlFetched(DownloadUrlParams params, URLLoaderResult result) {
  if (shut_down_)
    return;
  DownloadItem::CreateParams create;
  create.url = params.url;
  create.suggested_file_name = std::move(params.suggested_file_name);
  create.page_contents = params.page_contents;
  create.content_disposition = HeaderValue(result.head, "Content-Disposition");
  create.mime_type = result.head.mime_type;
  DownloadItem* item = AddItem(std::move(create));
  if (result.net_error != 0) {
    item->Interrupt(DownloadInterruptReason::kNetworkFailed);
    return;
  }

  const uint32_t id = item->GetId();
  DownloadManagerDelegate::TargetCallback callback = base::BindOnce(
      &DownloadManager::OnTargetDetermined, weak_factory_.GetWeakPtr(), id, std::move(result.body));
  if (delegate_ && delegate_->DetermineDownloadTarget(item, &callback))
    return;
  DownloadTargetInfo target;
  target.target_path = item->GetTargetFilePath();
  target.intermediate_path = target.target_path;
  if (target.target_path.empty())
    target.interrupt_reason = DownloadInterruptReason::kUserCanceled;
  std::move(callback).Run(std::move(target));
}

void DownloadManager::OnTargetDetermined(uint32_t id, std::string body, DownloadTargetInfo target) {
  DownloadItem* item = GetDownload(id);
  if (!item || item->IsDone())
    return;
  if (target.interrupt_reason != DownloadInterruptReason::kNone || target.target_path.empty()) {
    item->Interrupt(target.interrupt_reason == DownloadInterruptReason::kNone
                        ? DownloadInterruptReason::kFileFailed
                        : target.interrupt_reason);
    return;
  }
  item->SetTargetFilePath(target.target_path);
  if (!base::WriteFile(target.target_path, body)) {
    LOG(WARNING) << "a download could not be written to " << target.target_path.value();
    item->Interrupt(DownloadInterruptReason::kFileFailed);
    return;
  }
  item->Complete();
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
  GetURLLoaderFactoryChain(context_)->Load(
      request, base::BindOnce(&DownloadManager::OnSavePageFetched, weak_factory_.GetWeakPtr(),
                              item->GetId(), SavePlan{resources_dir, type}));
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
