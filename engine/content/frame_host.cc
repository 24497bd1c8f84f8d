/*
 * Represents a frame on the browser side: it enters itself in a process-wide table by global id,
 * passes script, CSS and interface requests to the renderer, and finds its relatives through the
 * frame tree. Most renderer calls need a process, a live renderer frame and a renderer; without
 * them interface requests with a process wait in a queue that set_render_frame_live sends, while
 * scripts are answered with a failure. A script's callback stays in `scripts_in_flight_` until
 * OnScriptAnswered or FailScriptsInFlight takes it out, so whichever comes first answers it.
 */
#include "engine/content/frame_host.h"

#include <map>

#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_notification_host_impl.h"
#include "engine/content/render_process_host.h"
#include "engine/net/http_transaction.h"

namespace content {

namespace {

// The process's live frames by global id. Frames live on the UI thread, but tests make them on
// threads of their own: the lock keeps the table whole either way.
struct LiveFrames {
  base::Lock lock;
  std::map<GlobalFrameId, FrameHost*> frames;
};

LiveFrames& GetLiveFrames() {
  // The table is never freed, so a frame destroyed while the process exits still finds it and its
  // lock.
  static LiveFrames* const live_frames = new LiveFrames;
  return *live_frames;
}

void Register(FrameHost* frame) {
  LiveFrames& live = GetLiveFrames();
  base::AutoLock hold(live.lock);
  // A later frame with the same id takes over the entry, which is why the destructor checks whose
  // entry it is before erasing.
  live.frames[frame->GetGlobalId()] = frame;
}

}  // namespace

// Sends a request for a renderer interface on, queues it or drops it, according to the frame's
// state. The frame owns this object, so the pointer back to it needs no check.
class FrameHost::RemoteInterfaces : public ipc::AssociatedInterfaceProvider {
 public:
  explicit RemoteInterfaces(FrameHost* frame) : frame_(frame) {}

  void GetInterface(const std::string& name, ipc::EndpointHandle handle) override {
    if (!frame_->process_)
      return;  // A frame outside any process: the end closes.
    if (!frame_->render_frame_live_ || !frame_->process_->renderer()) {
      // Queued requests go out only from set_render_frame_live(true), in the order they were made.
      frame_->pending_interface_requests_.emplace_back(name, std::move(handle));
      return;
    }
    frame_->process_->renderer()->GetAssociatedInterface(frame_->id_.routing_id, name,
                                                         std::move(handle));
  }
  using ipc::AssociatedInterfaceProvider::GetInterface;

 private:
  FrameHost* const frame_;
};

// A frame made this way has no node and no process: its parent is the one given here, and scripts,
// CSS and reloads take their failure paths.
FrameHost::FrameHost(PageContents* page_contents, FrameHost* parent, GlobalFrameId id)
    : page_contents_(page_contents),
      node_(nullptr),
      parent_(parent),
      process_(nullptr),
      id_(id),
      lifecycle_state_(LifecycleState::kActive) {
  Register(this);
}

// `node` and `process` must not be null, as both are used at once. `parent_` stays null because
// GetParent asks the node instead.
FrameHost::FrameHost(FrameTreeNode* node,
                     RenderProcessHost* process,
                     int routing_id,
                     LifecycleState lifecycle_state)
    : page_contents_(node->page_contents()),
      node_(node),
      parent_(nullptr),
      process_(process),
      id_{process->GetID(), routing_id},
      lifecycle_state_(lifecycle_state) {
  Register(this);
  process_->AddFrame(this);
}

FrameHost::~FrameHost() {
  // Comes first so that a script answer from the renderer can no longer reach a frame that is
  // being taken apart.
  weak_factory_.InvalidateWeakPtrs();
  FailScriptsInFlight();
  // Only weak references are held, so a load that has already finished and let go of its canceler
  // is skipped.
  for (const std::weak_ptr<net::TransactionCanceler>& load : subresource_loads_) {
    if (std::shared_ptr<net::TransactionCanceler> canceler = load.lock())
      canceler->Cancel();
  }
  {
    LiveFrames& live = GetLiveFrames();
    base::AutoLock hold(live.lock);
    auto it = live.frames.find(id_);
    if (it != live.frames.end() && it->second == this)
      live.frames.erase(it);
  }
  if (process_) {
    if (render_frame_created_ && process_->renderer())
      process_->renderer()->DeleteFrame(id_.routing_id);
    process_->RemoveFrame(this);
  }
}

void FrameHost::AddSubresourceLoadCanceler(
    const std::shared_ptr<net::TransactionCanceler>& canceler) {
  // Dropping the expired entries at each addition keeps the list from growing with every load the
  // frame ever made.
  std::erase_if(subresource_loads_, [](const auto& load) { return load.expired(); });
  subresource_loads_.push_back(canceler);
}

void FrameHost::set_render_frame_live(bool live) {
  render_frame_live_ = live;
  if (!live) {
    // The renderer's frame is gone: no answer will come for what it was running.
    FailScriptsInFlight();
    return;
  }
  if (pending_interface_requests_.empty())
    return;
  // The queue is emptied before the loop because GetInterface puts a request back into it when the
  // renderer is missing, which would otherwise change the vector being walked.
  auto requests = std::move(pending_interface_requests_);
  pending_interface_requests_.clear();
  for (auto& [name, handle] : requests)
    GetRemoteAssociatedInterfaces()->GetInterface(name, std::move(handle));
}

ipc::AssociatedInterfaceProvider* FrameHost::GetRemoteAssociatedInterfaces() {
  if (!remote_interfaces_)
    remote_interfaces_ = std::make_unique<RemoteInterfaces>(this);
  return remote_interfaces_.get();
}

ipc::AssociatedInterfaceRegistry* FrameHost::GetAssociatedInterfaceRegistry() {
  if (!associated_registry_) {
    // The member is set before the client is called, so a client that asks the frame for its
    // registry meanwhile gets this one and does not start a second registration.
    associated_registry_ = std::make_unique<ipc::AssociatedInterfaceRegistry>();
    if (ContentClient* client = GetContentClient(); client && client->browser())
      client->browser()->RegisterAssociatedInterfaceBindersForFrameHost(*this,
                                                                        *associated_registry_);
  }
  return associated_registry_.get();
}

void FrameHost::BindAssociatedInterface(const std::string& name, ipc::EndpointHandle handle) {
  GetAssociatedInterfaceRegistry()->TryBind(name, std::move(handle));
}

ipc::BinderRegistry* FrameHost::GetBrowserInterfaceBinders() {
  if (!browser_interface_binders_) {
    browser_interface_binders_ = std::make_unique<ipc::BinderRegistry>();
    // The engine's own: a document's notifications, which it hands to the embedder's service.
    browser_interface_binders_->Add<PageNotificationHost>(
        base::BindRepeating(&PageNotificationHostBind, this));
    if (ContentClient* client = GetContentClient(); client && client->browser())
      client->browser()->RegisterBrowserInterfaceBindersForFrame(this, *browser_interface_binders_);
  }
  return browser_interface_binders_.get();
}

void FrameHost::BindBrowserInterface(const std::string& name, ipc::MessagePipeHandle pipe) {
  GetBrowserInterfaceBinders()->TryBind(name, std::move(pipe));
}

// static
FrameHost* FrameHost::FromID(GlobalFrameId id) {
  return FrameFromGlobalId(id);
}

int FrameHost::GetFrameTreeNodeId() const {
  return node_ ? node_->frame_tree_node_id() : -1;
}

FrameHost* FrameHost::GetParent() const {
  if (!node_)
    return parent_;
  // The parent is looked up anew each time, so the answer changes when the parent's node switches
  // to another host.
  return node_->parent() ? node_->parent()->current_frame_host() : nullptr;
}

FrameHost* FrameHost::GetMainFrame() {
  FrameHost* frame = this;
  while (FrameHost* parent = frame->GetParent())
    frame = parent;
  return frame;
}

bool FrameHost::IsNestedWithinFencedFrame() const {
  return node_ && node_->IsInFencedFrameTree();
}

bool FrameHost::IsInPrimaryMainFrame() const {
  // A main-frame host that its node does not currently show, such as one for a navigation under
  // way, does not count.
  return node_ && node_->IsMainFrame() && node_->current_frame_host() == this;
}

const std::string& FrameHost::GetFrameName() const {
  // The function returns a reference, so the empty name needs storage that outlives the call.
  static const std::string* const kNoName = new std::string;
  return node_ ? node_->frame_name() : *kNoName;
}

void FrameHost::SetLastCommitted(url::Url url, url::Origin origin) {
  last_committed_url_ = std::move(url);
  last_committed_origin_ = std::move(origin);
}

FrameHost::Visibility FrameHost::GetVisibilityState() const {
  // A frame without page contents counts as visible.
  return page_contents_ && page_contents_->IsHidden() ? Visibility::kHidden : Visibility::kVisible;
}

void FrameHost::ForEachFrameHost(const base::RepeatingCallback<void(FrameHost*)>& callback) {
  // Without a node there is no tree to walk, so the frame reports only itself.
  if (!node_) {
    callback.Run(this);
    return;
  }
  node_->ForEachNode(base::BindRepeating(
      [](FrameHost* self, const base::RepeatingCallback<void(FrameHost*)>& callback,
         FrameTreeNode* node) {
        // The node's speculative host belongs to a navigation, not to the tree yet.
        if (node == self->frame_tree_node())
          callback.Run(self);
        else if (FrameHost* host = node->current_frame_host())
          callback.Run(host);
      },
      this, callback));
}

void FrameHost::ExecuteScriptInWorld(const std::string& script,
                                     int world_id,
                                     ScriptCallback callback) {
  if (!process_ || !render_frame_live_ || !process_->renderer()) {
    // The failure is posted rather than run here, so the caller's callback does not run before
    // this call has returned.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](ScriptCallback callback) { std::move(callback).Run(false, kFrameGoneScriptError); },
            std::move(callback)));
    return;
  }
  // The callback is stored before the script is sent, so the answer finds it however soon it
  // comes. Only the run id and a weak pointer travel with the request.
  const int run_id = ++last_script_run_;
  scripts_in_flight_[run_id] = std::move(callback);
  process_->renderer()->ExecuteScript(
      id_.routing_id, world_id, script,
      base::BindOnce(&FrameHost::OnScriptAnswered, weak_factory_.GetWeakPtr(), run_id));
}

void FrameHost::NotifyUserActivation() {
  if (process_ && render_frame_live_ && process_->renderer())
    process_->renderer()->NotifyUserActivation(id_.routing_id);
}

void FrameHost::InsertCss(const std::string& css,
                          mojom::CssOrigin origin,
                          CssKeyCallback callback) {
  if (!process_ || !render_frame_live_ || !process_->renderer()) {
    // Unlike a refused script, this reply runs before the call returns; the empty key tells the
    // caller that nothing was inserted.
    std::move(callback).Run(std::string());
    return;
  }
  process_->renderer()->InsertStyleSheet(id_.routing_id, css, static_cast<int32_t>(origin),
                                         std::move(callback));
}

void FrameHost::RemoveInsertedCss(const std::string& key) {
  if (process_ && render_frame_live_ && process_->renderer())
    process_->renderer()->RemoveInsertedStyleSheet(id_.routing_id, key);
}

void FrameHost::AddMessageToConsole(int32_t level, const std::string& message) {
  PageContents* page = GetPageContents();
  if (!page)
    return;
  // Without a delegate this is false, and the message goes to the verbose log instead.
  const bool handled =
      page->GetDelegate() && page->GetDelegate()->DidAddMessageToConsole(
                                 page, level, base::UTF8ToUTF16(message), 0, std::u16string());
  if (!handled)
    VLOG(1) << "console: " << message;
}

void FrameHost::OnScriptAnswered(int run_id, bool ok, const std::string& json) {
  auto it = scripts_in_flight_.find(run_id);
  // A run already failed by FailScriptsInFlight is no longer in the map, so its late answer is
  // ignored. Ids count upwards and are not reused for a newer run.
  if (it == scripts_in_flight_.end())
    return;
  ScriptCallback callback = std::move(it->second);
  // Erased before the callback runs, which may start another script or destroy this frame.
  scripts_in_flight_.erase(it);
  std::move(callback).Run(ok, json);
}

void FrameHost::FailScriptsInFlight() {
  // The whole map is taken first, so an answer that still arrives finds no entry and no callback
  // is run twice. The posted tasks hold only the callbacks, not the frame, which lets the
  // destructor use this method.
  std::map<int, ScriptCallback> runs = std::move(scripts_in_flight_);
  scripts_in_flight_.clear();
  for (auto& [run_id, callback] : runs) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](ScriptCallback callback) { std::move(callback).Run(false, kFrameGoneScriptError); },
            std::move(callback)));
  }
}

bool FrameHost::Reload() {
  if (!node_ || !render_frame_live_ || !page_contents_)
    return false;
  // A main frame reloads through the controller and reports true at once. A child frame is instead
  // loaded again from its last committed URL, aimed at its own node, and reports what the
  // controller answers.
  if (node_->IsMainFrame()) {
    page_contents_->GetController().Reload(ReloadType::kNormal, false);
    return true;
  }
  LoadURLParams params(last_committed_url_);
  params.frame_tree_node_id = node_->frame_tree_node_id();
  params.transition_type = kPageTransitionReload;
  return page_contents_->GetController().LoadURLWithParams(params);
}

FrameHost* FrameFromGlobalId(GlobalFrameId id) {
  LiveFrames& live = GetLiveFrames();
  // The lock covers the lookup, not the frame returned: the pointer is good only until that
  // frame's destructor runs.
  base::AutoLock hold(live.lock);
  auto it = live.frames.find(id);
  return it == live.frames.end() ? nullptr : it->second;
}

}  // namespace content
