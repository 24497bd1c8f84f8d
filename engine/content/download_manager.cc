/*
 * Fetches URLs into files for one browser context and drives the DownloadItem that stands for each
 * fetch. A shared UrlDownload record carries a URL download: StartUrlDownload opens a transfer,
 * its client passes head, chunks and end to the OnUrl... handlers, and the item is made at the
 * first head that is no redirect, or at an earlier failure. The target may be named before or
 * after the body ends, so both paths meet in MaybeFinishUrlDownload. Breaking off a transfer
 * raises its number, which makes late answers stale. Page saves are shorter: one load, written
 * whole in OnSavePageFetched.
 */
#include "engine/content/download_manager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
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

// The first header of that name wins. A missing header and an empty one both give an empty string,
// which ParseByteCount turns into -1 and the validator code takes as "none".
std::string HeaderValue(const ResponseHead& head, std::string_view name) {
  for (const auto& [header, value] : head.headers) {
    if (base::EqualsCaseInsensitiveASCII(header, name))
      return value;
  }
  return std::string();
}

// A non-negative decimal count, or -1.
int64_t ParseByteCount(std::string_view text) {
  text = base::TrimWhitespaceASCII(text, base::TRIM_ALL);
  int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "1000" gives 1000, while "12abc", "-5" and an empty text
  // give -1, as does a count too large for 64 bits.
  return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : -1;
}

// A 206 answer's range ("bytes first-last/total"): where it starts and the whole length (-1 when
// the server does not say); nullopt when the header does not parse.
struct ContentRange {
  int64_t first = 0;
  int64_t total = -1;
};
std::optional<ContentRange> ParseContentRange(std::string_view text) {
  constexpr std::string_view kUnit = "bytes ";
  if (!base::StartsWith(text, kUnit, base::CompareCase::INSENSITIVE_ASCII))
    return std::nullopt;
  text.remove_prefix(kUnit.size());
  const size_t dash = text.find('-');
  const size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return std::nullopt;
  ContentRange range;
  range.first = ParseByteCount(text.substr(0, dash));
  // A last byte that does not parse is -1, which is below any accepted first byte, so this one
  // comparison refuses both a malformed end and a range that runs backwards.
  if (range.first < 0 || ParseByteCount(text.substr(dash + 1, slash - dash - 1)) < range.first)
    return std::nullopt;
  const std::string_view total = text.substr(slash + 1);
  // A total that is neither "*" nor a count also becomes -1; the range itself is still used.
  range.total = total == "*" ? -1 : ParseByteCount(total);
  return range;
}

// The document as the only part of a multipart/related archive, under a boundary it does not
// hold.
std::string WrapAsMhtml(const url::Url& url, const std::string& mime_type, std::string_view body) {
  std::string boundary = "----MultipartBoundary--brindlex";
  // A boundary found inside the body would end the part early, so it grows by a dash until the
  // body does not contain it. The loop ends at the latest when the boundary is longer than the
  // body.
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
  // The body is copied in byte for byte, with no encoding step, so the part has to be declared
  // binary.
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

// Makes the manager on first use and hands it to the context's user data, which owns it from then
// on; callers get a plain pointer. FromContextIfMade is the lookup for code that must not create
// one.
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

// Shutdown() does its work once, so an earlier explicit call leaves nothing to do here.
DownloadManager::~DownloadManager() {
  Shutdown();
}

DownloadItem* DownloadManager::GetDownload(uint32_t id) const {
  auto item = items_.find(id);
  return item == items_.end() ? nullptr : item->second.get();
}

// The list is a snapshot of plain pointers; the manager still owns the items, so the pointers are
// good only until an item is destroyed.
std::vector<DownloadItem*> DownloadManager::GetAllDownloads() const {
  std::vector<DownloadItem*> items;
  items.reserve(items_.size());
  for (const auto& [id, item] : items_)
    items.push_back(item.get());
  return items;
}

// The delegate's answer is written straight into the local id, so it has to come inside the
// GetNextId call. With no delegate, or an answer of kInvalidDownloadId, the manager counts for
// itself.
uint32_t DownloadManager::NextIdFromDelegate() {
  uint32_t id = kInvalidDownloadId;
  if (delegate_)
    delegate_->GetNextId(
        base::BindOnce([](uint32_t* out, uint32_t answer) { *out = answer; }, &id));
  // A delegate's id may collide with one counted here before it was set: such an id is not used.
  if (id == kInvalidDownloadId || items_.count(id)) {
    // Skips ids in use, and the invalid id should the counter wrap round. With next_own_id_ at 1
    // and items 1 and 2 present, the result is 3 and the counter moves on to 4.
    while (items_.count(next_own_id_) || next_own_id_ == kInvalidDownloadId)
      ++next_own_id_;
    id = next_own_id_++;
  }
  return id;
}

// Gives the item its id, replacing any in params, and stores it without telling the observers. URL
// downloads need that gap: their record must be in url_downloads_ before AnnounceItem, or an
// observer that pauses or cancels at once would find nothing to stop.
DownloadItem* DownloadManager::InsertItem(DownloadItem::CreateParams params) {
  params.id = NextIdFromDelegate();
  // Copied out first, because params is moved into the item before the id serves as the map key.
  const uint32_t id = params.id;
  auto owned = std::make_unique<DownloadItem>(this, std::move(params));
  DownloadItem* item = owned.get();
  items_.emplace(id, std::move(owned));
  return item;
}

void DownloadManager::AnnounceItem(DownloadItem* item) {
  for (Observer& observer : observers_)
    observer.OnDownloadCreated(this, item);
}

// For items without a UrlDownload record, that is page saves: there is nothing to register between
// storing and announcing.
DownloadItem* DownloadManager::AddItem(DownloadItem::CreateParams params) {
  DownloadItem* item = InsertItem(std::move(params));
  AnnounceItem(item);
  return item;
}

// The state of one URL download across all its transfers, redirects and resumptions. The manager's
// map, the client of a running transfer and a waiting target callback share it, so a late answer
// still finds a live record and can be recognised as stale.
struct DownloadManager::UrlDownload {
  DownloadUrlParams params;
  // Every URL fetched, the one of the running transfer last.
  std::vector<url::Url> url_chain;
  // What the download loads through, for as long as it loads (a factory may answer from a
  // later task, and only while it lives).
  std::shared_ptr<URLLoaderFactory> factory;
  // Replaced for each transfer in StartUrlDownload. It starts out non-null so that StopTransfer
  // can also be called on a record that has not loaded anything, such as one restored from an
  // interrupted download.
  std::shared_ptr<net::TransactionCanceler> canceler = std::make_shared<net::TransactionCanceler>();
  // Counts the transfers: one broken off (paused, cancelled) may still answer, with its number.
  int transfer = 0;
  // The running transfer asks for the bytes after those the item has (a Range request).
  bool resuming = false;
  // Counted over the whole download; resuming does not reset it.
  int redirects = 0;
  // Set by a redirect's head: where the next fetch goes.
  url::Url redirect_to;
  // Invalid until the item exists. OnUrlResponse tells a first response from a resumed one by this
  // field.
  uint32_t id = kInvalidDownloadId;
  // The file, once the delegate has named it; until then the body waits in `pending`.
  std::optional<base::FilePath> target;
  // Filled by OnUrlBodyChunk, written out and emptied by OnTargetDetermined.
  std::string pending;
  // The body is all there (0) or broke off (a network error).
  std::optional<int> net_error;
  // Set once no answer may change the download any more. Resuming an interrupted item clears it
  // again.
  bool finished = false;
};

// Hands what the load brings to the manager while it lives.
class DownloadManager::UrlDownloadClient : public URLLoaderClient {
 public:
  // The transfer number is fixed here, when the load starts, so that the manager can compare it
  // with the record's current number at each answer.
  UrlDownloadClient(base::WeakPtr<DownloadManager> manager,
                    std::shared_ptr<UrlDownload> download,
                    int transfer)
      : manager_(std::move(manager)), download_(std::move(download)), transfer_(transfer) {}
  void OnReceiveResponse(const ResponseHead& head) override {
    if (manager_)
      manager_->OnUrlResponse(download_, transfer_, head);
  }
  void OnReceiveBodyChunk(std::string_view chunk) override {
    if (manager_)
      manager_->OnUrlBodyChunk(download_, transfer_, chunk);
  }
  void OnComplete(int net_error) override {
    if (manager_)
      manager_->OnUrlComplete(download_, transfer_, net_error);
  }

 private:
  base::WeakPtr<DownloadManager> manager_;
  std::shared_ptr<UrlDownload> download_;
  const int transfer_;
};

void DownloadManager::DownloadUrl(DownloadUrlParams params) {
  if (shut_down_)
    return;
  auto download = std::make_shared<UrlDownload>();
  // The chain copies the URL before params is moved into the record on the next line.
  download->url_chain = {params.url};
  download->params = std::move(params);
  StartUrlDownload(std::move(download));
}

// Plays a response already in hand through the same three handlers as a live load, so naming,
// target and completion work alike. No transfer was started, so the number passed is the record's
// own, at first 0.
void DownloadManager::DownloadResponse(DownloadUrlParams params,
                                       const ResponseHead& head,
                                       std::string body) {
  if (shut_down_)
    return;
  auto download = std::make_shared<UrlDownload>();
  download->url_chain = {params.url};
  download->params = std::move(params);
  OnUrlResponse(download, download->transfer, head);
  OnUrlBodyChunk(download, download->transfer, body);
  OnUrlComplete(download, download->transfer, net::OK);
}

// Makes an interrupted item and a record that ResumeDownload can start again; nothing is fetched
// here. Gives null after shutdown or for an empty chain, since the item's URL is the chain's last
// entry. The byte count is taken as given and checked against the file only on resuming.
DownloadItem* DownloadManager::CreateInterruptedDownload(InterruptedDownloadParams params) {
  if (shut_down_ || params.url_chain.empty())
    return nullptr;
  DownloadItem::CreateParams create;
  create.url = params.url_chain.back();
  create.url_chain = params.url_chain;
  create.mime_type = params.mime_type;
  create.target_path = params.path;
  create.received_bytes = params.received_bytes;
  create.total_bytes = params.total_bytes;
  create.last_modified = params.last_modified;
  create.etag = params.etag;
  create.start_time = params.start_time;
  create.state = DownloadItem::State::kInterrupted;
  create.last_reason = DownloadInterruptReason::kCrash;
  DownloadItem* item = InsertItem(std::move(create));

  auto download = std::make_shared<UrlDownload>();
  download->params.url = params.url_chain.back();
  download->url_chain = std::move(params.url_chain);
  download->id = item->GetId();
  download->target = std::move(params.path);
  // No transfer is running, so the record rests as finished until ResumeDownload clears this.
  download->finished = true;
  // Registered before the announcement, so that an observer may resume or cancel the item right
  // inside OnDownloadCreated.
  url_downloads_[download->id] = download;
  AnnounceItem(item);
  return item;
}

// Starts one transfer for the first fetch, a redirect or a resumption alike. Each gets its own
// canceler and number, because those of the transfer before may already be cancelled or stale.
void DownloadManager::StartUrlDownload(std::shared_ptr<UrlDownload> download) {
  ResourceRequest request;
  request.url = download->params.url;
  request.headers = download->params.request_headers;
  request.is_navigation = false;
  download->canceler = std::make_shared<net::TransactionCanceler>();
  request.canceler = download->canceler;
  // On a first fetch the id is still invalid and no item is found, so no Range is sent. With 700
  // bytes received, a resumption asks for "bytes=700-". A redirect met while resuming comes
  // through here with the flag still set and asks for the range again.
  if (DownloadItem* item = GetDownload(download->id); item && download->resuming) {
    request.headers["Range"] = "bytes=" + std::to_string(item->GetReceivedBytes()) + "-";
    // The rest only of the same body: a changed one comes whole.
    const std::string& validator =
        item->GetETag().empty() ? item->GetLastModifiedTime() : item->GetETag();
    if (!validator.empty())
      request.headers["If-Range"] = validator;
  }
  // Read before the record is moved into the client below.
  const int transfer = ++download->transfer;
  // Held here too: a factory that answers inside the call must not go with its answer.
  std::shared_ptr<URLLoaderFactory> factory =
      DownloadFactory(context_, download->params.page_contents);
  download->factory = factory;
  factory->LoadStreaming(request, std::make_unique<UrlDownloadClient>(
                                      weak_factory_.GetWeakPtr(), std::move(download), transfer));
}

// Handles the head of a transfer, unless its number is stale or the download is finished. A
// redirect is only noted here; OnUrlComplete follows it once this transfer has ended.
void DownloadManager::OnUrlResponse(const std::shared_ptr<UrlDownload>& download,
                                    int transfer,
                                    const ResponseHead& head) {
  if (shut_down_ || transfer != download->transfer || download->finished)
    return;
  if (head.redirect_url.is_valid()) {
    download->redirect_to = head.redirect_url;
    return;
  }
  if (download->id == kInvalidDownloadId)
    OnFirstResponse(download, head);
  else
    OnResumedResponse(*download, head);
}

// Makes the item from the response, then asks the delegate for a target. The body does not wait
// for the answer: chunks that arrive before it go to pending.
void DownloadManager::OnFirstResponse(const std::shared_ptr<UrlDownload>& download,
                                      const ResponseHead& head) {
  DownloadItem::CreateParams create;
  create.url = download->params.url;
  create.url_chain = download->url_chain;
  create.suggested_file_name = download->params.suggested_file_name;
  create.page_contents = download->params.page_contents;
  create.content_disposition = HeaderValue(head, "Content-Disposition");
  create.mime_type = head.mime_type;
  create.total_bytes = ParseByteCount(HeaderValue(head, "Content-Length"));
  create.last_modified = HeaderValue(head, "Last-Modified");
  create.etag = HeaderValue(head, "ETag");
  create.start_time = base::Time::Now();
  DownloadItem* item = InsertItem(std::move(create));
  download->id = item->GetId();
  url_downloads_[download->id] = download;
  AnnounceItem(item);
  // An observer may have cancelled it as it was announced.
  if (item->IsDone())
    return AbandonUrlDownload(*download, DownloadInterruptReason::kUserCanceled);

  DownloadManagerDelegate::TargetCallback callback =
      base::BindOnce(&DownloadManager::OnTargetDetermined, weak_factory_.GetWeakPtr(), download);
  // True means the delegate has taken the callback and answers through it, perhaps later.
  // Otherwise the callback is still held here and is run at once with the item's own path; when
  // that is empty, the item ends as cancelled.
  if (delegate_ && delegate_->DetermineDownloadTarget(item, &callback))
    return;
  DownloadTargetInfo target;
  target.target_path = item->GetTargetFilePath();
  target.intermediate_path = target.target_path;
  if (target.target_path.empty())
    target.interrupt_reason = DownloadInterruptReason::kUserCanceled;
  std::move(callback).Run(std::move(target));
}

// Decides whether the coming body continues the file or replaces it. It also serves a restart from
// zero bytes, since the item then exists already although no Range was sent.
void DownloadManager::OnResumedResponse(UrlDownload& download, const ResponseHead& head) {
  // The Range request has been answered; a later resumption decides afresh whether to ask for a
  // range.
  download.resuming = false;
  DownloadItem* item = GetDownload(download.id);
  if (!item || item->IsDone())
    return AbandonUrlDownload(download, DownloadInterruptReason::kUserCanceled);
  int64_t total = -1;
  if (head.http_status == 206) {
    // The rest of the body: it must start where the item's bytes end.
    const std::optional<ContentRange> range = ParseContentRange(HeaderValue(head, "Content-Range"));
    // Chunks are appended blindly, so any other start would leave a gap or repeat bytes. An item
    // with 700 bytes takes "bytes 700-999/1000" and refuses "bytes 0-999/1000".
    if (!range || range->first != item->GetReceivedBytes())
      return AbandonUrlDownload(download, DownloadInterruptReason::kServerFailed);
    // The range's total is the length of the whole body. Content-Length would not do here: in the
    // example it is 300, the rest alone.
    total = range->total;
  } else if (head.http_status >= 200 && head.http_status < 300) {
    // The server sent the whole body (it changed, or knows no ranges): the file starts again.
    download.pending.clear();
    // The file is emptied before the count goes back to 0, as the new body is appended from its
    // first byte. Without a target so far, clearing pending did the same.
    if (download.target && !base::WriteFile(*download.target, std::string_view())) {
      LOG(WARNING) << "a download could not be written to " << download.target->value();
      return AbandonUrlDownload(download, DownloadInterruptReason::kFileFailed);
    }
    item->UpdateProgress(0);
    total = ParseByteCount(HeaderValue(head, "Content-Length"));
  } else {
    return AbandonUrlDownload(download, DownloadInterruptReason::kServerFailed);
  }
  std::string last_modified = HeaderValue(head, "Last-Modified");
  std::string etag = HeaderValue(head, "ETag");
  // A response that leaves out a validator does not erase the one known, so the next resumption
  // can still send If-Range.
  item->SetResponseFacts(total, last_modified.empty() ? item->GetLastModifiedTime() : last_modified,
                         etag.empty() ? item->GetETag() : etag);
}

// Puts a chunk where the body currently goes, memory or file, and then counts it. Chunks of a
// stale transfer are dropped, as they could otherwise mix with those of the resumed one.
void DownloadManager::OnUrlBodyChunk(const std::shared_ptr<UrlDownload>& download,
                                     int transfer,
                                     std::string_view chunk) {
  if (transfer != download->transfer || download->finished)
    return;
  DownloadItem* item = GetDownload(download->id);
  // Cancelled (or gone) while its body came: nothing more is fetched.
  if (!item || item->IsDone())
    return AbandonUrlDownload(*download, DownloadInterruptReason::kUserCanceled);
  if (!download->target) {
    download->pending.append(chunk);
  } else if (!base::AppendToFile(*download->target, chunk)) {
    LOG(WARNING) << "a download could not be written to " << download->target->value();
    return AbandonUrlDownload(*download, DownloadInterruptReason::kFileFailed);
  }
  // Counted only after the chunk was stored, and alike for memory and file, because this count is
  // the offset of the next Range request. A failed append leaves it unchanged; ResumeDownload cuts
  // off whatever part reached the file.
  item->UpdateProgress(item->GetReceivedBytes() + static_cast<int64_t>(chunk.size()));
}

// Ends a transfer: it follows a noted redirect, makes a failed item when no response ever came, or
// records the result and lets MaybeFinishUrlDownload decide.
void DownloadManager::OnUrlComplete(const std::shared_ptr<UrlDownload>& download,
                                    int transfer,
                                    int net_error) {
  if (shut_down_ || transfer != download->transfer || download->finished)
    return;
  if (download->redirect_to.is_valid() && net_error == 0) {
    // The first kMaxRedirects redirects are followed; the next one turns into a network error.
    if (++download->redirects <= kMaxRedirects) {
      // The exchange also empties redirect_to, or the end of the next transfer would be taken for
      // another redirect.
      download->params.url = std::exchange(download->redirect_to, url::Url());
      download->url_chain.push_back(download->params.url);
      return StartUrlDownload(download);
    }
    net_error = net::ERR_TOO_MANY_REDIRECTS;
  }
  // Kept in the record because the target may still be open; the result then waits for
  // OnTargetDetermined.
  download->net_error = net_error;
  if (download->id == kInvalidDownloadId) {
    // It failed before any response: an item that says so.
    DownloadItem::CreateParams create;
    create.url = download->params.url;
    create.url_chain = download->url_chain;
    create.suggested_file_name = download->params.suggested_file_name;
    create.page_contents = download->params.page_contents;
    create.start_time = base::Time::Now();
    DownloadItem* item = InsertItem(std::move(create));
    download->id = item->GetId();
    url_downloads_[download->id] = download;
    AnnounceItem(item);
    // The item never got a target, so CanResume() is false for it.
    return AbandonUrlDownload(*download, DownloadInterruptReason::kNetworkFailed);
  }
  MaybeFinishUrlDownload(*download);
}

// Runs inside OnFirstResponse or in a later task, so the item may have been cancelled or removed
// in between, and the body may already have ended.
void DownloadManager::OnTargetDetermined(std::shared_ptr<UrlDownload> download,
                                         DownloadTargetInfo target) {
  DownloadItem* item = GetDownload(download->id);
  if (!item || item->IsDone() || download->finished)
    return AbandonUrlDownload(*download, DownloadInterruptReason::kUserCanceled);
  // An empty path is a failure even when no reason is given; it is then reported as kFileFailed.
  if (target.interrupt_reason != DownloadInterruptReason::kNone || target.target_path.empty()) {
    return AbandonUrlDownload(*download, target.interrupt_reason == DownloadInterruptReason::kNone
                                             ? DownloadInterruptReason::kFileFailed
                                             : target.interrupt_reason);
  }
  item->SetTargetFilePath(target.target_path);
  // Writes what has arrived so far, also when that is nothing, so the later chunks have a file to
  // be appended to.
  if (!base::WriteFile(target.target_path, download->pending)) {
    LOG(WARNING) << "a download could not be written to " << target.target_path.value();
    return AbandonUrlDownload(*download, DownloadInterruptReason::kFileFailed);
  }
  download->pending.clear();
  // From here on OnUrlBodyChunk appends to the file, so pending had to be written out first to
  // keep the bytes in order.
  download->target = target.target_path;
  MaybeFinishUrlDownload(*download);
}

// Finishes once both the target and the transfer's result are there, whichever came last. If the
// body ends while the delegate is still asking for a name, the call from OnUrlComplete returns
// here and the one from OnTargetDetermined completes the item. A network error waits in the same
// way, so that the item has a target to resume into.
void DownloadManager::MaybeFinishUrlDownload(UrlDownload& download) {
  if (download.finished || !download.target || !download.net_error)
    return;
  // A paused item completes once it is resumed and its rest has come.
  if (DownloadItem* item = GetDownload(download.id); item && item->IsPaused())
    return;
  if (*download.net_error != 0)
    return AbandonUrlDownload(download, DownloadInterruptReason::kNetworkFailed);
  // Set before Complete(), whose observers may call back into the manager.
  download.finished = true;
  if (DownloadItem* item = GetDownload(download.id); item && !item->IsDone())
    item->Complete();
}

// Ends a download that cannot go on. The file stays, unlike in CancelDownload, so an interrupted
// item can be resumed. The reason matters only while the item is in progress, and kUserCanceled
// makes it cancelled instead of interrupted.
void DownloadManager::AbandonUrlDownload(UrlDownload& download, DownloadInterruptReason reason) {
  download.finished = true;
  download.pending.clear();
  StopTransfer(download);
  // The item is told last: its observers may act on it during the call and must find the transfer
  // already stopped.
  DownloadItem* item = GetDownload(download.id);
  if (item && !item->IsDone())
    item->Interrupt(reason);
}

// Makes the running transfer stale, then cancels it. If transfer 1 is running, the counter goes to
// 2 and a late chunk numbered 1 is dropped; the resumed transfer then runs as 3.
void DownloadManager::StopTransfer(UrlDownload& download) {
  // Numbered first: a canceler may answer inside the call.
  ++download.transfer;
  download.canceler->Cancel();
}

// Null for page saves, which have no record, and for unknown ids.
DownloadManager::UrlDownload* DownloadManager::UrlDownloadOf(uint32_t id) const {
  const auto found = url_downloads_.find(id);
  return found == url_downloads_.end() ? nullptr : found->second.get();
}

// Breaks off the transfer but keeps file, pending bytes and count, from which ResumeDownload goes
// on. The item becomes paused only if there was a transfer to stop, which is why paused_ is set
// here and not in DownloadItem::Pause().
void DownloadManager::PauseDownload(DownloadItem* item) {
  UrlDownload* download = UrlDownloadOf(item->GetId());
  // A body that is all there has nothing left to stop.
  if (!download || download->finished || download->net_error)
    return;
  StopTransfer(*download);
  download->resuming = false;
  // A redirect noted but not yet followed is forgotten; resuming fetches the current URL again and
  // meets it anew.
  download->redirect_to = url::Url();
  item->SetPaused(true);
}

// Starts a new transfer for a paused or an interrupted item. A paused one goes on from its count;
// an interrupted one is first matched against its file, which may have changed since.
void DownloadManager::ResumeDownload(DownloadItem* item) {
  const auto found = url_downloads_.find(item->GetId());
  if (found == url_downloads_.end())
    return;
  std::shared_ptr<UrlDownload> download = found->second;
  if (item->GetState() == DownloadItem::State::kInterrupted) {
    // The file holds what the item has, or less when it was cut short (or gone): the rest is
    // asked for from where the file ends, and the file never keeps bytes beyond that.
    int64_t on_disk = 0;
    if (!download->target || !base::GetFileSize(*download->target, &on_disk))
      on_disk = 0;
    // With 1000 bytes counted and 700 on disk, 700 are kept and "bytes=700-" is asked for. With
    // 1200 on disk the file is cut back to 1000, since new chunks go to its end.
    const int64_t kept = std::min(on_disk, item->GetReceivedBytes());
    if (download->target && on_disk > kept) {
      std::error_code error;
      std::filesystem::resize_file(download->target->value(), static_cast<uintmax_t>(kept), error);
      // The item stays interrupted, as nothing of its state has been changed yet.
      if (error)
        return;
    }
    // Silent because SetInProgress() below notifies; observers then see the new count and the new
    // state together.
    item->UpdateProgressSilently(kept);
    download->finished = false;
    download->net_error.reset();
    item->SetInProgress();
  } else {
    item->SetPaused(false);
  }
  // With no bytes kept, a plain request is sent, and its full answer starts the file anew in
  // OnResumedResponse.
  download->resuming = item->GetReceivedBytes() > 0;
  StartUrlDownload(std::move(download));
}

// The manager's half of DownloadItem::Cancel(), which sets the item's state afterwards. A page
// save has no record, so nothing is stopped here; its answer is dropped in OnSavePageFetched
// because the item is done by then.
void DownloadManager::CancelDownload(DownloadItem* item) {
  UrlDownload* download = UrlDownloadOf(item->GetId());
  if (!download)
    return;
  download->finished = true;
  download->pending.clear();
  StopTransfer(*download);
  // What came of a download the user cancelled is no file of theirs.
  if (download->target)
    base::DeleteFile(*download->target);
}

void DownloadManager::RemoveDownload(uint32_t id) {
  // Later: an item may ask inside its own notification, when it must not go yet.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&DownloadManager::DestroyRemovedDownload, weak_factory_.GetWeakPtr(), id));
}

// A second removal of the same id finds no item and returns.
void DownloadManager::DestroyRemovedDownload(uint32_t id) {
  const auto found = items_.find(id);
  if (found == items_.end())
    return;
  std::unique_ptr<DownloadItem> item = std::move(found->second);
  // Out of the map before Cancel() notifies, so observers can no longer look up an item that is
  // about to go.
  items_.erase(found);
  // A removed download that was still going stops, and its partial file goes.
  item->Cancel();
  // Only after Cancel(), which needs the record to stop the transfer and find the file. For a
  // completed item Cancel() does nothing, so its file stays.
  url_downloads_.erase(id);
  item.reset();
}

// Saves a page by fetching its URL again in one load, with the item announced before the load
// starts. The target is known from the outset, so the delegate is not asked.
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
  // Except for kMhtml the page is read here, so it must not be null then.
  create.mime_type =
      type == SavePageType::kMhtml ? "multipart/related" : page->GetContentsMimeType();
  DownloadItem* item = AddItem(std::move(create));

  ResourceRequest request;
  request.url = url;
  request.is_navigation = false;
  // The answer holds the factory it comes from until it has come.
  std::shared_ptr<URLLoaderFactory> factory = DownloadFactory(context_, page);
  // The callback carries the item's id, not its pointer: the item may be removed before the answer
  // comes.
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

// Writes the fetched page and completes the item. An item removed or cancelled in the meantime is
// left alone and nothing is written.
void DownloadManager::OnSavePageFetched(uint32_t id, SavePlan plan, URLLoaderResult result) {
  DownloadItem* item = GetDownload(id);
  if (!item || item->IsDone())
    return;
  if (result.net_error != 0) {
    item->Interrupt(DownloadInterruptReason::kNetworkFailed);
    return;
  }
  // The directory comes first, so that a failure here leaves no main file behind.
  if (plan.type == SavePageType::kCompleteHtml && !base::CreateDirectory(plan.resources_dir)) {
    item->Interrupt(DownloadInterruptReason::kFileFailed);
    return;
  }
  // Only the MHTML form changes the contents; the other types write the body as it was fetched.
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

// Ends everything once, in an order that keeps each party usable while it is told: observers hear
// of it while the items still exist, then the delegate goes, the transfers stop, and the items are
// destroyed.
void DownloadManager::Shutdown() {
  if (shut_down_)
    return;
  // Set before anyone is called, so that an observer can start no new download and a nested call
  // returns at once.
  shut_down_ = true;
  for (Observer& observer : observers_)
    observer.ManagerGoingDown(this);
  if (delegate_) {
    delegate_->Shutdown();
    delegate_ = nullptr;
  }
  // Stopped before the records are dropped, as clients still hold their records and may answer
  // later. Partial files are left in place.
  for (auto& [id, download] : url_downloads_)
    StopTransfer(*download);
  url_downloads_.clear();
  // Items go one by one, so that an item's observer that looks others up finds only live ones.
  while (!items_.empty()) {
    std::unique_ptr<DownloadItem> item = std::move(items_.begin()->second);
    // The item leaves the map before it is destroyed, so a lookup from OnDownloadDestroyed does
    // not return the dying item.
    items_.erase(items_.begin());
    item.reset();
  }
}

// DownloadItem ----------------------------------------------------------------------------------

DownloadItem::DownloadItem(DownloadManager* manager, CreateParams params)
    : manager_(manager),
      id_(params.id),
      url_chain_(params.url_chain.empty() ? std::vector<url::Url>{std::move(params.url)}
                                          : std::move(params.url_chain)),
      content_disposition_(std::move(params.content_disposition)),
      suggested_file_name_(std::move(params.suggested_file_name)),
      mime_type_(std::move(params.mime_type)),
      is_save_package_(params.is_save_package),
      target_path_(std::move(params.target_path)),
      state_(params.state),
      last_reason_(params.last_reason),
      received_bytes_(params.received_bytes),
      total_bytes_(params.total_bytes),
      last_modified_(std::move(params.last_modified)),
      etag_(std::move(params.etag)),
      start_time_(params.start_time),
      has_user_gesture_(params.has_user_gesture) {
  // Held weakly because the page may go first; without a page the pointer stays empty.
  if (params.page_contents)
    page_contents_ = params.page_contents->GetWeakPtr();
}

// The notification runs in the destructor's body, before any member is destroyed, which is why the
// getters still answer.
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

// An interrupted item also needs a target path: one that failed before it was given a file has
// nothing to go on from.
bool DownloadItem::CanResume() const {
  if (state_ == State::kInProgress)
    return paused_;
  return state_ == State::kInterrupted && last_reason_ != DownloadInterruptReason::kUserCanceled &&
         !target_path_.empty();
}

void DownloadItem::Pause() {
  if (state_ == State::kInProgress && !paused_)
    manager_->PauseDownload(this);
}

void DownloadItem::Resume() {
  if (CanResume())
    manager_->ResumeDownload(this);
}

// The manager goes first, so when observers hear of the cancellation the transfer has stopped and
// the deletion of the partial file has been tried. An interrupted item may be cancelled too, which
// gives up its resumption.
void DownloadItem::Cancel() {
  if (state_ != State::kInProgress && state_ != State::kInterrupted)
    return;
  manager_->CancelDownload(this);
  Finish(State::kCancelled, DownloadInterruptReason::kUserCanceled);
}

void DownloadItem::Remove() {
  manager_->RemoveDownload(id_);
}

void DownloadItem::SetResponseFacts(int64_t total_bytes,
                                    std::string last_modified,
                                    std::string etag) {
  total_bytes_ = total_bytes;
  last_modified_ = std::move(last_modified);
  etag_ = std::move(etag);
}

void DownloadItem::UpdateProgress(int64_t received_bytes) {
  received_bytes_ = received_bytes;
  NotifyUpdated();
}

void DownloadItem::UpdateProgressSilently(int64_t received_bytes) {
  received_bytes_ = received_bytes;
}

void DownloadItem::SetPaused(bool paused) {
  paused_ = paused;
  NotifyUpdated();
}

// The one way back out of a final state. The old reason is cleared with it, so GetLastReason()
// does not report a failure for a running download.
void DownloadItem::SetInProgress() {
  state_ = State::kInProgress;
  last_reason_ = DownloadInterruptReason::kNone;
  paused_ = false;
  NotifyUpdated();
}

void DownloadItem::Complete() {
  if (!IsDone())
    Finish(State::kComplete, DownloadInterruptReason::kNone);
}

// A finished item keeps its first outcome; later failures change nothing.
void DownloadItem::Interrupt(DownloadInterruptReason reason) {
  if (IsDone())
    return;
  Finish(reason == DownloadInterruptReason::kUserCanceled ? State::kCancelled : State::kInterrupted,
         reason);
}

// Complete(), Interrupt() and Cancel() all end here. Every field is set before the observers are
// told, so they never see a final state with an old reason or a leftover pause.
void DownloadItem::Finish(State state, DownloadInterruptReason reason) {
  state_ = state;
  last_reason_ = reason;
  paused_ = false;
  NotifyUpdated();
}

void DownloadItem::NotifyUpdated() {
  for (Observer& observer : observers_)
    observer.OnDownloadUpdated(this);
}

}  // namespace content
