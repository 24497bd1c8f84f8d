/*
 * Serves the browser side of one renderer process: it holds the connection, the frames the process
 * runs, their sockets and pending fetches, and acts on the renderer's calls. A call that names a
 * frame is looked up by routing id in this host's own table; without the frame it is dropped or
 * refused, otherwise it goes to the frame's page, navigator or delegate. Storage and blob calls
 * act for the origin the frame committed. Init() must run before the renderer can be reached and
 * may run again after a loss. Site hosts live in one table until a posted task finds them without
 * frames.
 */
#include "engine/content/render_process_host.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/blob_url_registry.h"
#include "engine/content/browser_context.h"
#include "engine/content/capture_handle_config.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/dom_storage.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigator.h"
#include "engine/content/opener_group.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/page_fetch.h"
#include "engine/content/page_websocket.h"
#include "engine/content/permission_controller_delegate.h"
#include "engine/content/render_process_launcher.h"
#include "engine/content/storage_partition.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/url_loader_factory.h"
#include "engine/content/url_loading.h"
#include "engine/net/http_headers.h"
#include "engine/net/http_transaction.h"

namespace content {

namespace {

// Whose localStorage and sessionStorage a frame's document uses: its origin's; for a file:
// document, whose own origin is opaque, the one area of every file: page (the application's own
// pages keep their storage, as a browser keeps file: pages'); none for another opaque document (a
// data: page), which has no storage.
std::optional<std::string> StorageKeyOfFrame(const FrameHost& frame) {
  const url::Origin& origin = frame.GetLastCommittedOrigin();
  if (!origin.opaque())
    return origin.Serialize();
  if (frame.GetLastCommittedURL().SchemeIsFile())
    return frame.GetLastCommittedURLOrigin().Serialize();
  // StorageCall() turns the missing key into a kDenied answer.
  return std::nullopt;
}

// UI thread only, as every host is.
std::map<int, RenderProcessHost*>& LiveHosts() {
  // The map is allocated on first use and not freed, so a host destroyed late in the program's
  // exit can still erase itself from it. It does not own the hosts: their constructor adds them
  // and their destructor takes them out.
  static std::map<int, RenderProcessHost*>* const hosts = new std::map<int, RenderProcessHost*>;
  return *hosts;
}

// The hosts the table made for sites, by (context, site, sandboxed).
using SiteHostKey = std::tuple<BrowserContext*, std::string, bool>;
// This table owns its hosts, so erasing an entry destroys the host. The sandboxed flag is part of
// the key: one site in one context can have two hosts at a time, one sandboxed and one not.
std::map<SiteHostKey, std::unique_ptr<RenderProcessHost>>& SiteHosts() {
  static auto* const hosts = new std::map<SiteHostKey, std::unique_ptr<RenderProcessHost>>;
  return *hosts;
}

// Answers a page's file chooser once: with the files the embedder chose, or as cancelled, also
// when the embedder lets go of it unanswered.
class FileChooserAnswer : public FileSelectListener {
 public:
  explicit FileChooserAnswer(mojom::RendererHost::FileChooserCallback callback)
      : callback_(std::move(callback)) {}
  // Does nothing after an earlier answer, because running the callback has left callback_ empty.
  ~FileChooserAnswer() override { FileSelectionCanceled(); }

  void FileSelected(std::vector<FileChooserFileInfo> files,
                    const base::FilePath& base_dir,
                    FileChooserParams::Mode mode) override {
    // A second answer finds the callback already spent and is ignored. Of the arguments, just the
    // file paths go back to the page; base_dir and mode are not used.
    if (!callback_)
      return;
    std::vector<std::string> paths;
    for (const FileChooserFileInfo& file : files)
      paths.push_back(file.file_path.value());
    std::move(callback_).Run(true, paths);
  }
  void FileSelectionCanceled() override {
    if (callback_)
      std::move(callback_).Run(false, {});
  }

 private:
  mojom::RendererHost::FileChooserCallback callback_;
};

// The page's text for a device's capture handle: a JSON object, or empty for none.
std::string CaptureHandleText(const MediaStreamDevice& device) {
  if (!device.display_media_info || !device.display_media_info->capture_handle)
    return std::string();
  const CaptureHandle& handle = *device.display_media_info->capture_handle;
  base::Value::Dict text;
  // An opaque origin is left out of the object, while the handle is set even when it is an empty
  // string. A handle "tab1" with an opaque origin gives {"handle":"tab1"}.
  if (!handle.origin.opaque())
    text.Set("origin", handle.origin.Serialize());
  text.Set("handle", base::UTF16ToUTF8(handle.capture_handle));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(text)), &json);
  return json;
}

// The renderer sends the type as a plain number, so the range is checked before the cast. A number
// below 0 or above kMaxValue, such as -1, becomes kNoService.
MediaStreamType MediaTypeFrom(int32_t value) {
  if (value < 0 || value > static_cast<int32_t>(MediaStreamType::kMaxValue))
    return MediaStreamType::kNoService;
  return static_cast<MediaStreamType>(value);
}

// Empty until a test sets it; while it is empty, Init() goes to LaunchRendererProcess().
RendererConnectionFactory& ConnectionFactoryForTesting() {
  static RendererConnectionFactory* const factory = new RendererConnectionFactory;
  return *factory;
}

// Ids count up from 1 and are not reused, which lets ReleaseIfUnused() tell a host from a later
// one for the same site. The CHECK stops the program before the signed counter could overflow:
// from 0x7ffffffe the call still returns 0x7fffffff, and the call after that fails.
int NextProcessId() {
  static int last_id = 0;
  CHECK_LT(last_id, 0x7fffffff);
  return ++last_id;
}

// The pages that have frames in `frames`, each once.
std::set<PageContents*> PagesOf(const std::map<int, FrameHost*>& frames) {
  std::set<PageContents*> pages;
  for (const auto& [routing_id, frame] : frames) {
    // Frames without a page are left out, so a caller can use the pointers without a null check.
    if (frame->GetPageContents())
      pages.insert(frame->GetPageContents());
  }
  return pages;
}

// The frame tree as a page's script sees it: a fenced frame's root is the top of a tree of its
// own, and its embedder counts it among neither its frames nor their parents.
FrameTreeNode* ScriptVisibleParent(FrameTreeNode* node) {
  return node->IsFencedFrameRoot() ? nullptr : node->parent();
}

// Keeps the order of node->children(), and GetRelatedWindow() uses the position here as the frame
// index. With children A, a fenced root B, and C, the count is 2 and index 1 is C.
std::vector<FrameTreeNode*> ScriptVisibleChildren(FrameTreeNode* node) {
  std::vector<FrameTreeNode*> children;
  for (const auto& child : node->children()) {
    if (!child->IsFencedFrameRoot())
      children.push_back(child.get());
  }
  return children;
}

}  // namespace

void SetRendererConnectionFactoryForTesting(RendererConnectionFactory factory) {
  // Takes effect at the next launch by Init(); connections that already exist stay as they are.
  ConnectionFactoryForTesting() = std::move(factory);
}

void DestroyOwnedRenderProcessHostsForTesting() {
  // Runs the destructors of the hosts in the site table at once. A host that was constructed
  // outside the table is not touched.
  SiteHosts().clear();
}

// Puts the host where FromID() finds it, but starts no process: connection_ stays empty until
// Init(). The browser context is kept as a plain pointer and must outlive the host.
RenderProcessHost::RenderProcessHost(BrowserContext* browser_context,
                                     std::string site,
                                     bool sandboxed)
    : id_(NextProcessId()),
      browser_context_(browser_context),
      site_(std::move(site)),
      sandboxed_(sandboxed) {
  LiveHosts().emplace(id_, this);
}

RenderProcessHost::~RenderProcessHost() {
  // Weak pointers go first, so that callbacks bound to them, such as OnFrameFetchDone() and
  // DropSocket(), do not enter a host that is being torn down.
  weak_factory_.InvalidateWeakPtrs();
  BlobUrlRegistry::Get().RevokeAllOfProcess(id_);
  // Dropped before the observers are told, so that they find renderer() null and GetProcessId() 0.
  // The id leaves the table after them, so FromID() still finds this host while they run.
  connection_.reset();
  for (RenderProcessHostObserver& observer : observers_)
    observer.RenderProcessHostDestroyed(this);
  observers_.Clear();
  LiveHosts().erase(id_);
}

// static
RenderProcessHost* RenderProcessHost::FromID(int id) {
  // Finds hosts made outside the site table too, since the constructor registers them all. The id
  // of a destroyed host gives null and not some other host, because ids are not reused.
  const auto it = LiveHosts().find(id);
  return it == LiveHosts().end() ? nullptr : it->second;
}

// static
RenderProcessHost* RenderProcessHost::GetOrCreateForSite(BrowserContext* browser_context,
                                                         const std::string& site,
                                                         bool sandboxed) {
  // The table keeps ownership, so the returned pointer lasts until a release task finds the host
  // without frames or the table is cleared. A host made here has no process yet; the caller has to
  // call Init().
  auto& hosts = SiteHosts();
  const SiteHostKey key(browser_context, site, sandboxed);
  auto it = hosts.find(key);
  if (it == hosts.end()) {
    it = hosts.emplace(key, std::make_unique<RenderProcessHost>(browser_context, site, sandboxed))
             .first;
  }
  return it->second.get();
}

bool RenderProcessHost::Init() {
  // Calling again while a connection exists changes nothing. Once OnConnectionLost() has emptied
  // connection_, the same call launches a new renderer for this host, which keeps its id, its
  // frames and its observers.
  if (connection_)
    return true;
  // The renderer about to start has not reported in yet; RendererReady() sets this again.
  ready_ = false;
  // The browser client hears of every renderer before it starts, so that it can follow its
  // readiness and its exit (the process metrics list each renderer while it runs).
  if (ContentClient* client = GetContentClient(); client && client->browser())
    client->browser()->RenderProcessWillLaunch(this);
  auto lost =
      base::BindOnce([](RenderProcessHost* host,
                        const ChildProcessTerminationInfo& info) { host->OnConnectionLost(info); },
                     GetWeakPtr());
  if (const RendererConnectionFactory& factory = ConnectionFactoryForTesting(); factory)
    connection_ = factory.Run(this, std::move(lost));
  else
    connection_ = LaunchRendererProcess(this, std::move(lost));
  if (!connection_) {
    ChildProcessTerminationInfo info;
    info.status = TerminationStatus::kLaunchFailed;
    // Posted, so that the caller has its false before any observer hears of the exit. It calls
    // NotifyExited() and not OnConnectionLost(), so observers are told of kLaunchFailed while the
    // pages get no OnRenderProcessGone().
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](RenderProcessHost* host,
                          ChildProcessTerminationInfo info) { host->NotifyExited(info); },
                       GetWeakPtr(), info));
    return false;
  }
  return true;
}

int RenderProcessHost::GetProcessId() const {
  // 0 means there is no connection. This is the connection's number and can differ after a
  // relaunch; FromID() takes the host's own id_ instead, which stays the same.
  return connection_ ? connection_->GetProcessId() : 0;
}

bool RenderProcessHost::Shutdown(int exit_code) {
  // Returns false when there is no connection to end. connection_ is left in place here;
  // OnConnectionLost() clears it when the loss is reported.
  return connection_ && connection_->Terminate(exit_code);
}

mojom::Renderer* RenderProcessHost::renderer() const {
  // Null before Init() and after a loss, so code that sends to the renderer has to check the
  // result, and should ask again each time instead of keeping the pointer.
  return connection_ ? connection_->renderer() : nullptr;
}

void RenderProcessHost::AddObserver(RenderProcessHostObserver* observer) {
  observers_.AddObserver(observer);
}

void RenderProcessHost::RemoveObserver(RenderProcessHostObserver* observer) {
  observers_.RemoveObserver(observer);
}

bool RenderProcessHost::HasObserver(const RenderProcessHostObserver* observer) const {
  return observers_.HasObserver(observer);
}

void RenderProcessHost::NotifyReady() {
  for (RenderProcessHostObserver& observer : observers_)
    observer.RenderProcessReady(this);
}

void RenderProcessHost::NotifyExited(const ChildProcessTerminationInfo& info) {
  for (RenderProcessHostObserver& observer : observers_)
    observer.RenderProcessExited(this, info);
}

void RenderProcessHost::AddFrame(FrameHost* frame) {
  // The table does not own the frame, so RemoveFrame() has to be called before the frame is
  // destroyed. A second frame under the same routing id takes the place of the first.
  frames_[frame->GetRoutingID()] = frame;
}

void RenderProcessHost::RemoveFrame(FrameHost* frame) {
  auto it = frames_.find(frame->GetRoutingID());
  // The pointer is compared as well as the id: when a later frame has taken over this routing id,
  // removing the earlier one must not take the later one out of the table.
  if (it != frames_.end() && it->second == frame)
    frames_.erase(it);
  // A frame's sockets go with it.
  std::erase_if(sockets_, [&](const auto& entry) {
    return entry.second->routing_id() == frame->GetRoutingID();
  });
  if (frames_.empty())
    ReleaseIfUnused();
}

FrameHost* RenderProcessHost::FindFrame(int routing_id) const {
  const auto it = frames_.find(routing_id);
  return it == frames_.end() ? nullptr : it->second;
}

void RenderProcessHost::ReleaseIfUnused() {
  // Posting the check keeps the host alive for the rest of the current call, and a frame added
  // before the task runs saves it. The task carries the key and the id instead of a pointer,
  // because the host may be gone by then. If host 5 was destroyed and host 8 made for the same
  // site, a task left over from 5 finds id 8 and leaves it alone.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](BrowserContext* context, std::string site, bool sandboxed, int id) {
            auto& hosts = SiteHosts();
            auto it = hosts.find(SiteHostKey(context, std::move(site), sandboxed));
            if (it != hosts.end() && it->second->GetID() == id && it->second->frame_count() == 0) {
              hosts.erase(it);
            }
          },
          browser_context_, site_, sandboxed_, id_));
}

void RenderProcessHost::OnConnectionLost(const ChildProcessTerminationInfo& info) {
  // Dropped first, so that the reports below see a dead process and Init() can launch again.
  std::unique_ptr<RendererConnection> connection = std::move(connection_);
  ready_ = false;
  // A page's handler may destroy this host, so the weak pointer is tested after each page and
  // before a member is touched again. The loop walks the set PagesOf() built, so handlers that add
  // or remove frames do not disturb it.
  base::WeakPtr<RenderProcessHost> self = GetWeakPtr();
  for (PageContents* page : PagesOf(frames_)) {
    page->OnRenderProcessGone(this, info);
    if (!self)
      return;
  }
  NotifyExited(info);
  // An observer may have destroyed the host as well, so self has to be tested before frames_ is
  // read. With frames left, the host stays, and RemoveFrame() asks for the release later.
  if (self && frames_.empty())
    ReleaseIfUnused();
}

// mojom::RendererHost:

void RenderProcessHost::RendererReady() {
  // Set before the observers run, so that the flag already holds when they are called.
  ready_ = true;
  NotifyReady();
}

void RenderProcessHost::FrameCreated(int32_t routing_id) {
  // The calls below follow this pattern. The frame is looked up in this process's own table, so a
  // renderer cannot name a frame of another process, and the call is dropped when the frame or its
  // page is gone, as can happen to a message that was under way when the frame was removed.
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnFrameCreated(frame);
}

void RenderProcessHost::DidCommitNavigation(int32_t routing_id,
                                            int64_t navigation_id,
                                            const std::string& url) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnDidCommit(frame, navigation_id, url::Url(url));
}

void RenderProcessHost::DocumentParsed(int32_t routing_id) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnDocumentParsed(frame);
}

void RenderProcessHost::DidFinishLoad(int32_t routing_id, const std::string& url) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnDidFinishLoad(frame, url::Url(url));
}

void RenderProcessHost::DidFailLoad(int32_t routing_id, const std::string& url, int32_t net_error) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnDidFailLoad(frame, url::Url(url), net_error);
}

void RenderProcessHost::UpdateTitle(int32_t routing_id, const std::u16string& title) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->UpdateTitle(frame, title);
}

void RenderProcessHost::UpdateFaviconURLs(int32_t routing_id,
                                          const std::vector<std::string>& urls) {
  FrameHost* frame = FindFrame(routing_id);
  // Icons named by a subframe, or by a main frame that is not the primary one, are ignored.
  if (!frame || !frame->GetPageContents() || !frame->IsInPrimaryMainFrame())
    return;
  // The renderer sends plain URLs without a type, so each one is reported as kFavicon, in the
  // order it came.
  std::vector<FaviconURL> candidates;
  for (const std::string& text : urls)
    candidates.push_back(FaviconURL{url::Url(text), FaviconURL::IconType::kFavicon});
  for (PageContentsObserver& observer : frame->GetPageContents()->observers())
    observer.DidUpdateFaviconURL(frame, candidates);
}

void RenderProcessHost::AddConsoleMessage(int32_t routing_id,
                                          const mojom::ConsoleMessage& message) {
  FrameHost* frame = FindFrame(routing_id);
  if (!frame || !frame->GetPageContents())
    return;
  PageContents* page = frame->GetPageContents();
  // A delegate that returns true has taken the message. With no delegate, or one that returns
  // false, it goes to the verbose log.
  const bool handled = page->GetDelegate() &&
                       page->GetDelegate()->DidAddMessageToConsole(
                           page, message.level, message.message, message.line, message.source);
  if (!handled) {
    VLOG(1) << "console: " << base::UTF16ToUTF8(message.message) << " ("
            << base::UTF16ToUTF8(message.source) << ":" << message.line << ")";
  }
}

void RenderProcessHost::DidChangeBackgroundColor(int32_t routing_id, uint32_t argb) {
  // Only the main document's colour is the page's.
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->IsInPrimaryMainFrame())
    frame->GetPageContents()->OnBackgroundColorChanged(argb);
}

// Reports from subframes are dropped, so the flags the page keeps are those of its main document.
void RenderProcessHost::UpdateUnloadHandlers(int32_t routing_id, bool before_unload, bool unload) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->IsInPrimaryMainFrame())
    frame->GetPageContents()->SetMainFrameUnloadHandlers(before_unload, unload);
}

void RenderProcessHost::CreateChildFrame(int32_t parent_routing_id,
                                         const std::string& name,
                                         bool fenced,
                                         ChildFrameCallback callback) {
  FrameHost* parent = FindFrame(parent_routing_id);
  url::Url history_url;
  mojom::ChildFrame child;
  // The navigator makes the child frame and returns its routing id; it may also fill history_url,
  // which is passed on when valid. If the parent or its page is gone, no frame is made and the id
  // is -1.
  child.routing_id = parent && parent->GetPageContents()
                         ? parent->GetPageContents()->navigator().OnCreateChildFrame(
                               parent, name, &history_url, fenced)
                         : -1;
  // The node id is filled in when the new frame is in this process's table. For a failed creation
  // the lookup is skipped and the field keeps its default.
  if (FrameHost* host = child.routing_id > 0 ? FindFrame(child.routing_id) : nullptr)
    child.frame_tree_node_id = host->GetFrameTreeNodeId();
  if (history_url.is_valid())
    child.history_url = history_url.href();
  // Runs on failure too, so the renderer gets an answer in both cases and has to look at the
  // routing id to tell them apart.
  std::move(callback).Run(child);
}

void RenderProcessHost::FrameDetached(int32_t routing_id) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnFrameDetached(frame);
}

void RenderProcessHost::BeginNavigation(int32_t routing_id,
                                        const std::string& url,
                                        bool replace,
                                        bool user_gesture) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents()) {
    frame->GetPageContents()->navigator().OnBeginNavigation(frame, url::Url(url), replace,
                                                            user_gesture);
  }
}

void RenderProcessHost::BeginChildNavigation(int32_t child_routing_id, const std::string& url) {
  if (FrameHost* frame = FindFrame(child_routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnBeginChildNavigation(frame, url::Url(url));
}

void RenderProcessHost::DidNavigateSameDocument(int32_t routing_id,
                                                const std::string& url,
                                                bool replace) {
  if (FrameHost* frame = FindFrame(routing_id); frame && frame->GetPageContents())
    frame->GetPageContents()->navigator().OnSameDocumentNavigation(frame, url::Url(url), replace);
}

void RenderProcessHost::GoToOffset(int32_t routing_id, int32_t offset) {
  FrameHost* frame = FindFrame(routing_id);
  if (!frame || !frame->GetPageContents())
    return;
  NavigationController& controller = frame->GetPageContents()->GetController();
  // An offset the controller cannot go to is dropped, and the renderer is not told.
  if (controller.CanGoToOffset(offset))
    controller.GoToOffset(offset);
}

void RenderProcessHost::RunScriptDialog(int32_t routing_id,
                                        mojom::DialogKind kind,
                                        const std::u16string& message,
                                        const std::u16string& default_prompt,
                                        DialogCallback callback) {
  FrameHost* frame = FindFrame(routing_id);
  if (!frame || !frame->GetPageContents()) {
    // Answered as dismissed with empty text, so that the script that opened the dialog is not left
    // without a reply.
    std::move(callback).Run(false, std::u16string());
    return;
  }
  PageContents* page = frame->GetPageContents();
  if (PageContentsDelegate* delegate = page->GetDelegate()) {
    // Pairs with DialogClosed() in the callback below. It comes before the delegate is called,
    // because a delegate may answer at once, and the closing would then be counted before the
    // opening.
    page->DialogOpened();
    // The callback is bound first, so that the page's script gets its answer even when the page
    // has gone meanwhile.
    delegate->RunScriptDialog(page, frame, kind, message, default_prompt,
                              base::BindOnce(
                                  [](DialogCallback callback, base::WeakPtr<PageContents> page,
                                     bool success, const std::u16string& input) {
                                    if (page)
                                      page->DialogClosed();
                                    std::move(callback).Run(success, input);
                                  },
                                  std::move(callback), page->GetWeakPtr()));
    return;
  }
  // There is no delegate to show the dialog. An alert counts as accepted, since it asks nothing;
  // any other kind gets false and empty text.
  std::move(callback).Run(kind == mojom::DialogKind::kAlert, std::u16string());
}

void RenderProcessHost::FetchResource(int32_t routing_id,
                                      const std::string& url,
                                      FetchCallback callback) {
  FrameHost* frame = FindFrame(routing_id);
  // The callback still runs with an error when the frame is gone, so the renderer's request does
  // not stay open.
  if (!frame) {
    mojom::FetchedResource failed;
    failed.net_error = -2;
    std::move(callback).Run(failed);
    return;
  }
  URLLoadParams params;
  params.browser_context = browser_context_;
  params.request.url = url::Url(url);
  params.request.referrer = frame->GetLastCommittedURL();
  params.request.is_navigation = false;
  params.request.destination = RequestDestination::kScript;
  params.frame_tree_node_id = frame->GetFrameTreeNodeId();
  params.render_process_id = GetID();
  params.render_frame_id = routing_id;
  // The loaders a frame gets follow what it shows (a file: document loads files); what it may
  // read of them follows its document's own origin.
  params.initiator_origin = frame->GetLastCommittedURLOrigin();
  params.request.request_initiator = frame->GetLastCommittedOrigin();
  params.request.site_for_cookies = frame->GetMainFrame()->GetLastCommittedURL();
  // Shared by the request and the frame, so that the frame can cancel the load when its document
  // goes, while the request keeps its own reference.
  params.request.canceler = std::make_shared<net::TransactionCanceler>();
  frame->AddSubresourceLoadCanceler(params.request.canceler);
  // A sub-resource goes as the document that asks for it says it is.
  if (PageContents* page = frame->GetPageContents()) {
    if (std::string user_agent = page->GetUserAgent(); !user_agent.empty())
      params.request.headers[std::string(net::kUserAgentHeader)] = std::move(user_agent);
  }
  // Worked out before params is moved into the load. It compares with the document's own origin
  // and not with initiator_origin, which is taken from the URL and can differ, as it does for a
  // file: document.
  const bool cross_origin =
      !params.request.url.GetOrigin().IsSameOriginWith(frame->GetLastCommittedOrigin());
  StartURLLoad(std::move(params),
               base::BindOnce(
                   [](FetchCallback callback, GlobalFrameId frame_id, bool cross_origin,
                      URLLoaderResult result) {
                     mojom::FetchedResource resource;
                     resource.net_error = result.net_error;
                     resource.http_status = result.head.http_status;
                     resource.mime_type = result.head.mime_type;
                     // Another origin's documents and data are not the frame's to read, whatever
                     // its renderer asks for: the body stays here.
                     if (cross_origin && IsReadBlockedMimeType(result.head.mime_type)) {
                       // Looked up again by global id, because the frame may have gone while the
                       // load ran. The body is cleared whether or not there is still a frame to
                       // warn.
                       if (FrameHost* frame = FrameFromGlobalId(frame_id)) {
                         frame->AddMessageToConsole(
                             mojom::kConsoleLevelWarning,
                             std::string(kCrossOriginReadBlockedMessage) + result.head.mime_type);
                       }
                       // Just the body is withheld: the renderer still gets the net error, the
                       // HTTP status and the MIME type. A blocked type with status 200 arrives as
                       // a 200 with an empty body.
                       result.body.clear();
                     }
                     resource.body = std::move(result.body);
                     std::move(callback).Run(resource);
                   },
                   std::move(callback), frame->GetGlobalId(), cross_origin));
}

void RenderProcessHost::RegisterBlobURL(int32_t routing_id,
                                        const std::string& url,
                                        const std::string& type,
                                        const std::string& bytes) {
  // The blob belongs to the frame's committed origin, whatever origin the URL claims: the
  // registry refuses a URL of another.
  if (FrameHost* frame = FindFrame(routing_id)) {
    // GetID() is stored with the entry so that the destructor can revoke all that this process
    // registered.
    BlobUrlRegistry::Get().Register(url::Url(url), frame->GetLastCommittedOrigin(), GetID(), type,
                                    bytes);
  }
}

void RenderProcessHost::RevokeBlobURL(int32_t routing_id, const std::string& url) {
  // Made in the name of the frame's committed origin, as the registration was; the renderer has no
  // say in which origin that is.
  if (FrameHost* frame = FindFrame(routing_id))
    BlobUrlRegistry::Get().Revoke(url::Url(url), frame->GetLastCommittedOrigin());
}

void RenderProcessHost::StorageCall(int32_t routing_id,
                                    const mojom::StorageRequest& request,
                                    StorageCallback callback) {
  // Sent back with its default values when the frame is gone or no storage area can be had, so
  // those cases differ from kDenied, which is set for a document without a storage key.
  mojom::StorageAnswer answer;
  FrameHost* frame = FindFrame(routing_id);
  if (!frame) {
    std::move(callback).Run(answer);
    return;
  }
  // The frame's committed document decides, whatever the renderer says: a page reads its own
  // items only.
  const std::optional<std::string> storage_key = StorageKeyOfFrame(*frame);
  if (!storage_key) {
    answer.status = mojom::StorageStatus::kDenied;
    std::move(callback).Run(answer);
    return;
  }
  const std::string& origin_key = *storage_key;
  PageContents* page = frame->GetPageContents();
  // Stays null for sessionStorage, which keeps the change report below to localStorage.
  LocalStorageContext* local_storage = nullptr;
  DomStorageArea* area = nullptr;
  // Session areas are reached through the page's namespace, so two pages of one origin do not
  // share them. Local areas come from the context's default partition and are shared by its pages;
  // without a partition, area stays null.
  if (request.kind == mojom::StorageKind::kSession) {
    area = SessionStorageNamespace::ForPage(page)->OpenArea(origin_key);
  } else if (StoragePartition* partition =
                 page->GetBrowserContext()->GetDefaultStoragePartition()) {
    local_storage = partition->GetLocalStorageContext();
    area = local_storage->OpenArea(origin_key);
  }
  if (area) {
    // RunStorageOperation() sets this when the items changed. AreaChanged() is called after the
    // operation, so it sees the new contents, and a call that changes nothing does not trigger it.
    bool changed = false;
    answer = RunStorageOperation(area, request, &changed);
    if (changed && local_storage)
      local_storage->AreaChanged(origin_key);
  }
  std::move(callback).Run(answer);
}

void RenderProcessHost::StartFetch(int32_t routing_id, const mojom::FetchRequestParams& params) {
  // Takes the same path as FetchSync(), but the result goes back as messages through
  // SendFetchResult(). The weak pointer makes a fetch that ends after the host is gone send
  // nothing.
  StartFrameFetch(routing_id, params,
                  base::BindOnce(&RenderProcessHost::SendFetchResult, GetWeakPtr(), routing_id));
}

// One page's socket and what it tells its renderer.
class RenderProcessHost::PageSocket : public PageWebSocket::Client {
 public:
  // Members are initialised in the order they are declared, so the host and both ids are set
  // before the PageWebSocket gets `this` as its client. socket_ has to stay the last member: it is
  // then also destroyed first, while the fields Tell() reads are still there.
  PageSocket(RenderProcessHost* host,
             int32_t routing_id,
             int32_t socket_id,
             FrameHost* frame,
             const url::Url& url,
             const std::vector<std::string>& protocols)
      : host_(host),
        routing_id_(routing_id),
        socket_id_(socket_id),
        socket_(std::make_unique<PageWebSocket>(frame, url, protocols, this)) {}

  int32_t routing_id() const { return routing_id_; }
  PageWebSocket* socket() { return socket_.get(); }

  // PageWebSocket::Client:
  void OnOpened(const std::string& protocol) override {
    Tell(mojom::WebSocketEventKind::kOpened, 0, protocol);
  }
  void OnMessage(bool is_text, const std::string& data) override {
    Tell(is_text ? mojom::WebSocketEventKind::kTextMessage
                 : mojom::WebSocketEventKind::kBinaryMessage,
         0, data);
  }
  void OnSent(size_t bytes) override {
    // The number of bytes travels in the event's code field, which holds the close code in a
    // closing event and 0 in the others.
    Tell(mojom::WebSocketEventKind::kSent, static_cast<int32_t>(bytes), std::string());
  }
  void OnFailed() override { Tell(mojom::WebSocketEventKind::kFailed, 0, std::string()); }
  // The renderer is told first and the entry goes in a later task. DropSocket() destroys this
  // object together with the PageWebSocket whose call is still running, which is why it must wait.
  void OnClosed(bool was_clean, uint16_t code, const std::string& reason) override {
    Tell(was_clean ? mojom::WebSocketEventKind::kClosed
                   : mojom::WebSocketEventKind::kClosedUncleanly,
         code, reason);
    // Not from inside the socket's own call.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&RenderProcessHost::DropSocket, host_->GetWeakPtr(), socket_id_));
  }

 private:
  void Tell(mojom::WebSocketEventKind kind, int32_t code, const std::string& data) {
    // Asked for anew with each event, since the connection can go while the socket is open. An
    // event that finds no renderer is lost.
    if (mojom::Renderer* renderer = host_->renderer())
      renderer->WebSocketEventReceived(routing_id_, {socket_id_, kind, code, data});
  }

  RenderProcessHost* const host_;
  const int32_t routing_id_;
  const int32_t socket_id_;
  std::unique_ptr<PageWebSocket> socket_;
};

void RenderProcessHost::WebSocketConnect(int32_t routing_id,
                                         int32_t socket_id,
                                         const std::string& url,
                                         const std::vector<std::string>& protocols) {
  FrameHost* frame = FindFrame(routing_id);
  const url::Url parsed(url);
  // Socket ids are shared by all frames of the process, so an id that is still in use is refused
  // even when it comes from another frame. The other refusals are a missing frame and a scheme
  // other than ws or wss.
  if (!frame || sockets_.count(socket_id) || !(parsed.SchemeIs("ws") || parsed.SchemeIs("wss"))) {
    if (mojom::Renderer* renderer = this->renderer()) {
      // A refused socket still reports its end, a failure followed by an unclean close, so the
      // page's script is not left waiting. No entry is made in sockets_, so there is nothing to
      // drop afterwards.
      renderer->WebSocketEventReceived(
          routing_id, {socket_id, mojom::WebSocketEventKind::kFailed, 0, std::string()});
      renderer->WebSocketEventReceived(routing_id,
                                       {socket_id, mojom::WebSocketEventKind::kClosedUncleanly,
                                        kWebSocketAbnormalClosure, std::string()});
    }
    return;
  }
  sockets_[socket_id] =
      std::make_unique<PageSocket>(this, routing_id, socket_id, frame, parsed, protocols);
}

void RenderProcessHost::WebSocketSend(int32_t routing_id, const mojom::WebSocketEvent& event) {
  const auto it = sockets_.find(event.socket_id);
  // The socket must belong to the frame that names it; otherwise one frame could send on, or
  // close, a socket of another frame in the same process. A message for a socket that has already
  // been dropped is ignored.
  if (it == sockets_.end() || it->second->routing_id() != routing_id)
    return;
  switch (event.kind) {
    case mojom::WebSocketEventKind::kTextMessage:
    case mojom::WebSocketEventKind::kBinaryMessage:
      it->second->socket()->Send(event.kind == mojom::WebSocketEventKind::kTextMessage, event.data);
      break;
    case mojom::WebSocketEventKind::kClosed:
      // Here the code field is the close code and data is the reason, the same layout as in the
      // closing event sent to the renderer.
      it->second->socket()->Close(static_cast<uint16_t>(event.code), event.data);
      break;
    // The remaining kinds are reports to the renderer and ask for nothing in this direction.
    default:
      break;
  }
}

void RenderProcessHost::DropSocket(int32_t socket_id) {
  // Does nothing when the id has already gone, as when RemoveFrame() dropped the frame's sockets
  // before the posted task ran.
  sockets_.erase(socket_id);
}

void RenderProcessHost::CancelFetch(int32_t routing_id, int32_t fetch_id) {
  // The entry stays in the map after the cancel; OnFrameFetchDone() removes it when the fetch
  // reports back. An id that is not there, as when the fetch ended before the cancel arrived, is
  // ignored.
  if (const auto it = fetch_cancelers_.find(fetch_id); it != fetch_cancelers_.end())
    it->second->Cancel();
}

void RenderProcessHost::FetchSync(int32_t routing_id,
                                  const mojom::FetchRequestParams& params,
                                  FetchSyncCallback callback) {
  // Unlike StartFetch(), this gives the whole result to the callback at once, without cutting the
  // body into pieces.
  StartFrameFetch(routing_id, params, std::move(callback));
}

void RenderProcessHost::StartFrameFetch(int32_t routing_id,
                                        const mojom::FetchRequestParams& params,
                                        FetchSyncCallback callback) {
  FrameHost* frame = FindFrame(routing_id);
  // Fetch ids are shared by all frames of the process. A second fetch under an id that is still
  // pending is refused here, which leaves the first one's canceler in its place; overwriting it
  // would put the first fetch out of CancelFetch()'s reach.
  if (!frame || fetch_cancelers_.count(params.fetch_id)) {
    mojom::FetchResult failed;
    failed.net_error = net::ERR_ABORTED;
    // The refusal carries the id too, because SendFetchResult() reads it from the head to tell the
    // renderer which fetch has ended.
    failed.head.fetch_id = params.fetch_id;
    std::move(callback).Run(failed);
    return;
  }
  auto canceler = std::make_shared<net::TransactionCanceler>();
  // The fetch ends with the frame's document, as its other sub-resources do.
  frame->AddSubresourceLoadCanceler(canceler);
  // Stored before the fetch starts: one that finished at once would otherwise find no entry to
  // remove, and the entry made afterwards would keep its id refused.
  fetch_cancelers_[params.fetch_id] = canceler;
  StartPageFetch(
      frame, params, std::move(canceler),
      base::BindOnce(&RenderProcessHost::OnFrameFetchDone, GetWeakPtr(), std::move(callback)));
}

void RenderProcessHost::OnFrameFetchDone(FetchSyncCallback callback, mojom::FetchResult result) {
  // Erased before the callback runs, so the id is free again if the callback leads to another
  // fetch. This relies on the head carrying the id the fetch was started with, on failure as well;
  // with a different id the entry would stay behind.
  fetch_cancelers_.erase(result.head.fetch_id);
  std::move(callback).Run(result);
}

void RenderProcessHost::SendFetchResult(int32_t routing_id, const mojom::FetchResult& result) {
  // A large body goes in pieces, so that no one message holds it whole and the renderer reads
  // the first bytes before the last have travelled.
  constexpr size_t kFetchChunkBytes = 1u << 20;
  mojom::Renderer* renderer = this->renderer();
  if (!renderer)
    return;
  const int32_t fetch_id = result.head.fetch_id;
  // The head and the body are sent on success alone, while FetchFinished() closes the exchange in
  // both cases and carries the error. The renderer may get it without a FetchResponseStarted()
  // before it.
  if (result.net_error == net::OK) {
    renderer->FetchResponseStarted(routing_id, result.head);
    // 1u << 20 is 1,048,576 bytes. A body of 2,500,000 bytes goes as two full pieces and one of
    // 402,848, as substr() stops at the end of the body; an empty body sends no piece.
    for (size_t offset = 0; offset < result.body.size(); offset += kFetchChunkBytes)
      renderer->FetchBodyChunk(routing_id, fetch_id,
                               std::string_view(result.body).substr(offset, kFetchChunkBytes));
  }
  renderer->FetchFinished(routing_id, fetch_id, result.net_error);
}

ipc::AssociatedInterfaceRegistry* RenderProcessHost::GetAssociatedInterfaceRegistry() {
  // Built on first use and then kept for the life of the host, also across a relaunch, so the
  // embedder registers its binders once per host. If there is no browser client at that moment,
  // the registry stays empty.
  if (!associated_registry_) {
    associated_registry_ = std::make_unique<ipc::AssociatedInterfaceRegistry>();
    if (ContentClient* client = GetContentClient(); client && client->browser())
      client->browser()->RegisterAssociatedInterfaceBindersForRenderProcessHost(
          *this, *associated_registry_);
  }
  return associated_registry_.get();
}

void RenderProcessHost::BindProcessAssociatedInterface(const std::string& name,
                                                       ipc::EndpointHandle handle) {
  GetAssociatedInterfaceRegistry()->TryBind(name, std::move(handle));
}

void RenderProcessHost::BindReceiver(ipc::GenericPendingReceiver receiver) {
  if (ContentClient* client = GetContentClient(); client && client->browser())
    client->browser()->BindHostReceiverForRenderer(this, std::move(receiver));
}

// Like FindFrame(), but a frame without a page counts as missing, so callers can use
// GetPageContents() on the result without checking it.
FrameHost* RenderProcessHost::FindPageFrame(int32_t routing_id) const {
  FrameHost* frame = FindFrame(routing_id);
  return frame && frame->GetPageContents() ? frame : nullptr;
}

void RenderProcessHost::GetAssociatedInterface(int32_t routing_id,
                                               const std::string& name,
                                               ipc::EndpointHandle handle) {
  // Without the frame the handle goes out of scope here, which closes the renderer's end.
  if (FrameHost* frame = FindFrame(routing_id))
    frame->BindAssociatedInterface(name, std::move(handle));
}

void RenderProcessHost::GetBrowserInterface(int32_t routing_id,
                                            const std::string& name,
                                            ipc::MessagePipeHandle pipe) {
  // Without the frame the pipe goes out of scope here, which closes the renderer's end.
  if (FrameHost* frame = FindFrame(routing_id))
    frame->BindBrowserInterface(name, std::move(pipe));
}

void RenderProcessHost::GetProcessAssociatedInterface(const std::string& name,
                                                      ipc::EndpointHandle handle) {
  BindProcessAssociatedInterface(name, std::move(handle));
}

void RenderProcessHost::BindHostReceiver(const std::string& name, ipc::MessagePipeHandle pipe) {
  BindReceiver(ipc::GenericPendingReceiver(name, std::move(pipe)));
}

void RenderProcessHost::EnterFullscreen(int32_t routing_id,
                                        bool prefers_navigation_bar,
                                        int64_t display_id,
                                        BoolCallback callback) {
  FrameHost* frame = FindPageFrame(routing_id);
  // Refused with an answer, so that the renderer does not wait for one.
  if (!frame) {
    std::move(callback).Run(false);
    return;
  }
  FullscreenOptions options;
  options.prefers_navigation_bar = prefers_navigation_bar;
  options.display_id = display_id;
  // Without a delegate there is nobody to refuse, so the request is allowed; with one, the
  // delegate decides from the frame and the options.
  base::WeakPtr<PageContents> page = frame->GetPageContents()->GetWeakPtr();
  // The answer goes first: the outcome (UpdateVisualProperties) must follow it.
  const bool allowed =
      !page->GetDelegate() || page->GetDelegate()->CanEnterFullscreenModeForTab(frame, options);
  std::move(callback).Run(allowed);
  if (allowed)
    page->OnEnterFullscreen(frame, options);
}

void RenderProcessHost::ExitFullscreen(int32_t routing_id) {
  if (FrameHost* frame = FindPageFrame(routing_id))
    frame->GetPageContents()->OnExitFullscreen(frame);
}

void RenderProcessHost::RequestPointerLock(int32_t routing_id,
                                           bool user_gesture,
                                           bool last_unlocked_by_target) {
  // This call has no callback, so a request from a frame that is gone ends here without a reply.
  if (FrameHost* frame = FindPageFrame(routing_id)) {
    frame->GetPageContents()->OnRequestPointerLock(frame, user_gesture, last_unlocked_by_target);
  }
}

void RenderProcessHost::UnlockPointer(int32_t routing_id) {
  if (FrameHost* frame = FindPageFrame(routing_id))
    frame->GetPageContents()->OnUnlockPointer(frame);
}

void RenderProcessHost::RequestKeyboardLock(int32_t routing_id, bool esc_key_locked) {
  if (FrameHost* frame = FindPageFrame(routing_id))
    frame->GetPageContents()->OnRequestKeyboardLock(frame, esc_key_locked);
}

void RenderProcessHost::CancelKeyboardLock(int32_t routing_id) {
  if (FrameHost* frame = FindPageFrame(routing_id))
    frame->GetPageContents()->OnCancelKeyboardLock(frame);
}

void RenderProcessHost::CreateNewWindow(int32_t routing_id,
                                        const mojom::CreateNewWindowParams& params,
                                        WindowIdCallback callback) {
  FrameHost* frame = FindPageFrame(routing_id);
  const url::Url target(params.url);
  // The disposition comes as a plain number, so it is checked before the cast below: 0, negative
  // numbers and those above kMaxValue are refused with -1, as are a missing frame and an invalid
  // URL.
  if (!frame || !target.is_valid() || params.disposition <= 0 ||
      params.disposition > static_cast<int32_t>(ui::WindowOpenDisposition::kMaxValue)) {
    std::move(callback).Run(-1);
    return;
  }
  WindowOpenRequest request;
  request.target_url = target;
  request.frame_name = params.frame_name;
  request.features = params.features;
  request.disposition = static_cast<ui::WindowOpenDisposition>(params.disposition);
  // The referrer comes from the frame's committed URL and not from the renderer's parameters.
  request.referrer.url = frame->GetLastCommittedURL();
  request.user_gesture = params.user_gesture;
  std::move(callback).Run(frame->GetPageContents()->OnCreateNewWindow(frame, request));
}

void RenderProcessHost::RequestActivate(int32_t routing_id) {
  FrameHost* frame = FindPageFrame(routing_id);
  // A subframe cannot bring its page forward this way; the request is dropped unless it comes from
  // the primary main frame.
  if (!frame || !frame->IsInPrimaryMainFrame())
    return;
  PageContents* page = frame->GetPageContents();
  if (page->GetDelegate())
    page->GetDelegate()->ActivateContents(page);
}

void RenderProcessHost::RequestMediaAccess(int32_t routing_id,
                                           const mojom::MediaAccessParams& params,
                                           MediaAccessCallback callback) {
  // Made before the checks, so that the early refusals and the delegate's own reply go through the
  // same conversion to the renderer's answer.
  auto answer = base::BindOnce(
      [](MediaAccessCallback callback, const StreamDevicesSet& streams,
         MediaStreamRequestResult result) {
        mojom::MediaAccessAnswer answer;
        answer.result = static_cast<int32_t>(result);
        if (result == MediaStreamRequestResult::kOk) {
          for (const StreamDevices& stream : streams) {
            // Entry i of devices and entry i of capture_handles describe the same device, so both
            // lists must grow together. A stream with both devices adds two entries, audio first;
            // a device without a capture handle adds an empty text, which keeps the lists in step.
            for (const std::optional<MediaStreamDevice>& device :
                 {stream.audio_device, stream.video_device}) {
              if (!device)
                continue;
              answer.devices.push_back(device->name.empty() ? device->id : device->name);
              answer.capture_handles.push_back(CaptureHandleText(*device));
            }
          }
        }
        std::move(callback).Run(answer);
      },
      std::move(callback));
  FrameHost* frame = FindPageFrame(routing_id);
  if (!frame) {
    // A frame that is gone and a page without a delegate give different results,
    // kFailedDueToShutdown here and kNotSupported further down. Neither lists any devices.
    std::move(answer).Run({}, MediaStreamRequestResult::kFailedDueToShutdown);
    return;
  }
  MediaStreamRequest request;
  request.render_process_id = id_;
  request.render_frame_id = routing_id;
  request.security_origin = url::Url(frame->GetLastCommittedURLOrigin().Serialize());
  request.user_gesture = params.user_gesture;
  // Numbers outside the enum become kNoService here, so the delegate does not see a value the enum
  // lacks.
  request.audio_type = MediaTypeFrom(params.audio_type);
  request.video_type = MediaTypeFrom(params.video_type);
  PageContents* page = frame->GetPageContents();
  if (!page->GetDelegate()) {
    std::move(answer).Run({}, MediaStreamRequestResult::kNotSupported);
    return;
  }
  page->GetDelegate()->RequestMediaAccessPermission(page, request, std::move(answer));
}

void RenderProcessHost::QueryPermissionStatus(int32_t routing_id,
                                              int32_t kind,
                                              StatusCallback callback) {
  // The answer stays kDenied unless the frame, its page, the context and its permission delegate
  // are all there and the kind is a known one.
  PermissionStatus status = PermissionStatus::kDenied;
  FrameHost* frame = FindFrame(routing_id);
  BrowserContext* context =
      frame && frame->GetPageContents() ? frame->GetPageContents()->GetBrowserContext() : nullptr;
  PermissionControllerDelegate* permissions =
      context ? context->GetPermissionControllerDelegate() : nullptr;
  // Only the engine's own kinds: a renderer cannot name one the embedder does not know.
  if (permissions && IsPermissionType(kind)) {
    status = permissions->GetPermissionStatusForCurrentDocument(static_cast<PermissionType>(kind),
                                                                frame);
  }
  std::move(callback).Run(static_cast<int32_t>(status));
}

void RenderProcessHost::SetCaptureHandleConfig(int32_t routing_id,
                                               const mojom::CaptureHandleConfigParams& params) {
  FrameHost* frame = FindPageFrame(routing_id);
  // Only the top-level document speaks for its page.
  if (!frame || !frame->IsInPrimaryMainFrame())
    return;
  CaptureHandleConfig config;
  config.expose_origin = params.expose_origin;
  config.capture_handle = params.capture_handle;
  // The length is tested first, then SetPermittedOrigins() checks the origins and fills them into
  // the local config. If either test fails, the whole configuration is dropped and the page keeps
  // the one it had.
  if (config.capture_handle.size() > CaptureHandleConfig::kMaxHandleLength ||
      !config.SetPermittedOrigins(params.permitted_origins)) {
    LOG(WARNING) << "a renderer sent a capture handle configuration no page could set";
    return;
  }
  frame->GetPageContents()->SetCaptureHandleConfig(std::move(config));
}

void RenderProcessHost::RunFileChooser(int32_t routing_id,
                                       const mojom::FileChooserRequest& request,
                                       FileChooserCallback callback) {
  // The listener takes the callback before any check is made. On an early return, or when the page
  // has no delegate, its last reference goes and its destructor answers as cancelled, so no path
  // here has to run the callback itself.
  auto listener = std::make_shared<FileChooserAnswer>(std::move(callback));
  FrameHost* frame = FindPageFrame(routing_id);
  if (!frame || request.mode < 0 ||
      request.mode > static_cast<int32_t>(FileChooserParams::Mode::kSave)) {
    return;  // The listener answers as cancelled as it goes.
  }
  FileChooserParams params;
  params.mode = static_cast<FileChooserParams::Mode>(request.mode);
  // The title, file name and accepted types are passed on as the renderer sent them, while the
  // requestor below is the URL the browser holds for the frame.
  params.title = request.title;
  params.default_file_name = base::FilePath(request.default_file_name);
  params.accept_types = request.accept_types;
  params.requestor = frame->GetLastCommittedURL();
  if (PageContentsDelegate* delegate = frame->GetPageContents()->GetDelegate())
    delegate->RunFileChooser(frame, std::move(listener), params);
}

void RenderProcessHost::FindReply(int32_t routing_id, const mojom::FindReplyParams& reply) {
  if (FrameHost* frame = FindPageFrame(routing_id)) {
    // A negative width or height becomes 0, so a reply with width -5 gives an empty rectangle at
    // the same position. The other numbers are passed on unchanged.
    frame->GetPageContents()->OnFindReply(
        frame, reply.request_id, reply.number_of_matches,
        gfx::Rect(reply.x, reply.y, std::max(0, reply.width), std::max(0, reply.height)),
        reply.active_match_ordinal, reply.final_update);
  }
}

void RenderProcessHost::GetHistoryLength(int32_t routing_id, LengthCallback callback) {
  FrameHost* frame = FindPageFrame(routing_id);
  // A missing frame counts as 0 here and is answered with 1, like a history that has no entry yet.
  const int count = frame ? frame->GetPageContents()->GetController().GetEntryCount() : 0;
  // A document is there even before its entry commits.
  std::move(callback).Run(std::max(count, 1));
}

void RenderProcessHost::RequestClose(int32_t routing_id) {
  FrameHost* frame = FindFrame(routing_id);
  // A close asked for by a subframe is dropped, since it would take the whole page with it.
  if (!frame || !frame->IsInPrimaryMainFrame())
    return;
  frame->GetPageContents()->OnCloseRequested();
}

void RenderProcessHost::PostWindowMessage(int32_t routing_id, mojom::WindowMessage message) {
  if (FrameHost* frame = FindPageFrame(routing_id))
    RouteWindowMessage(frame, std::move(message));
}

void RenderProcessHost::GetOpener(int32_t routing_id, WindowIdCallback callback) {
  FrameHost* frame = FindPageFrame(routing_id);
  // The opener belongs to the page, so only its primary main frame gets one. A subframe, a missing
  // frame and a page without an opener are all answered with -1.
  FrameTreeNode* opener =
      frame && frame->IsInPrimaryMainFrame() ? frame->GetPageContents()->GetOpenerNode() : nullptr;
  std::move(callback).Run(opener ? opener->frame_tree_node_id() : -1);
}

void RenderProcessHost::IsWindowClosed(int32_t routing_id, int32_t node_id, BoolCallback callback) {
  // A window that cannot be found counts as closed, and so does a main frame whose page has been
  // asked to close, even while that page still exists. A subframe that is found counts as open.
  FrameTreeNode* node = FindReachableWindow(FindPageFrame(routing_id), node_id);
  std::move(callback).Run(!node ||
                          (node->IsMainFrame() && node->page_contents()->IsCloseRequested()));
}

void RenderProcessHost::GetRelatedWindow(int32_t routing_id,
                                         int32_t node_id,
                                         int32_t relation,
                                         WindowIdCallback callback) {
  FrameTreeNode* node = FindReachableWindow(FindPageFrame(routing_id), node_id);
  FrameTreeNode* related = nullptr;
  if (!node) {
    std::move(callback).Run(-1);
    return;
  }
  // relation is either one of the kRelatedWindow constants or the index of a child frame; the
  // constants are tested first. The frame count is answered as a plain number, the other relations
  // as a node id, with -1 for none.
  const std::vector<FrameTreeNode*> children = ScriptVisibleChildren(node);
  if (relation == mojom::RendererHost::kRelatedWindowFrameCount) {
    std::move(callback).Run(static_cast<int32_t>(children.size()));
    return;
  }
  if (relation == mojom::RendererHost::kRelatedWindowParent) {
    // A window with no parent that scripts may see is its own parent, as window.parent is in a
    // page. For a fenced frame's root this hides the embedder.
    related = ScriptVisibleParent(node) ? ScriptVisibleParent(node) : node;
  } else if (relation == mojom::RendererHost::kRelatedWindowTop) {
    // Starts at the node itself, so a window without a visible parent is its own top. The climb
    // ends at a fenced frame's root when it meets one, and otherwise at the main frame.
    related = node;
    while (ScriptVisibleParent(related))
      related = ScriptVisibleParent(related);
  } else if (relation == mojom::RendererHost::kRelatedWindowOpener) {
    related = node->IsMainFrame() ? node->page_contents()->GetOpenerNode() : nullptr;
  } else if (relation >= 0 && static_cast<size_t>(relation) < children.size()) {
    // With two visible children, 0 and 1 pick one of them; 2 matches no branch, so related stays
    // null and the answer is -1.
    related = children[static_cast<size_t>(relation)];
  }
  std::move(callback).Run(related ? related->frame_tree_node_id() : -1);
}

void RenderProcessHost::CloseWindow(int32_t routing_id, int32_t node_id) {
  FrameTreeNode* node = FindReachableWindow(FindPageFrame(routing_id), node_id);
  // Scripts close only the windows that scripts opened.
  if (node && node->IsMainFrame() && node->page_contents()->WasOpenedByScript())
    node->page_contents()->ClosePage();
}

void RenderProcessHost::FocusWindow(int32_t routing_id, int32_t node_id, bool user_gesture) {
  FrameHost* source = FindPageFrame(routing_id);
  FrameTreeNode* node = FindReachableWindow(source, node_id);
  // Focus moves whole pages, so a subframe as the target is ignored. The lines below use source
  // without a check and so count on FindReachableWindow() finding no node for a null frame.
  if (!node || !node->IsMainFrame())
    return;
  PageContents* page = node->page_contents();
  // Another page's script may not take the focus from the user: only the window's opener may
  // bring it forward by itself.
  const bool from_opener = page->GetOpenerNode() == source->frame_tree_node();
  // Being the opener or having a user gesture is enough, one without the other. Without a delegate
  // there is nobody to bring the page forward, and the call has no effect.
  if ((from_opener || user_gesture) && page->GetDelegate())
    page->GetDelegate()->ActivateContents(page);
}

void RenderProcessHost::NavigateWindow(int32_t routing_id,
                                       int32_t node_id,
                                       const std::string& url,
                                       bool replace,
                                       bool user_gesture) {
  FrameHost* source = FindPageFrame(routing_id);
  FrameTreeNode* node = FindReachableWindow(source, node_id);
  // The frame that asked goes along with the target node, because the two can belong to different
  // pages and the navigation runs in the target page's navigator.
  if (node && node->page_contents())
    node->page_contents()->navigator().OnNavigateWindow(source, node, url::Url(url), replace,
                                                        user_gesture);
}

void RenderProcessHost::OpenURL(int32_t routing_id,
                                const std::string& url,
                                int32_t disposition,
                                bool user_gesture) {
  FrameHost* frame = FindPageFrame(routing_id);
  const url::Url target(url);
  // The same limits as in CreateNewWindow(), checked before the cast; here there is no callback,
  // so a bad request is dropped without an answer.
  if (!frame || !target.is_valid() || disposition <= 0 ||
      disposition > static_cast<int32_t>(ui::WindowOpenDisposition::kMaxValue)) {
    return;
  }
  OpenURLParams params;
  params.url = target;
  params.referrer.url = frame->GetLastCommittedURL();
  params.disposition = static_cast<ui::WindowOpenDisposition>(disposition);
  params.is_renderer_initiated = true;
  params.initiator_frame_id = frame->GetGlobalId();
  // A request from the primary main frame carries -1, and one from any other frame carries that
  // frame's own node id.
  params.frame_tree_node_id = frame->IsInPrimaryMainFrame() ? -1 : frame->GetFrameTreeNodeId();
  params.user_gesture = user_gesture;
  frame->GetPageContents()->OpenURL(params);
}

}  // namespace content
