// FrameHost: the main process's side of one document slot's frame in one render process: the
// frame tree node it shows (none for a frame outside any tree, such as a service's own frame), the
// process that renders it, its routing id there (the two make its global id), its name, the URL
// and origin of its last committed document, its lifecycle and visibility, and the operations the
// embedder runs in the frame (script, reload).
//
// A navigation to another process makes a new, speculative host for the node; the node swaps it
// in when the navigation commits and the old host goes.
//
// Ownership: the frame tree node owns its hosts; the page, the node and the process outlive them.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_FRAME_HOST_H_
#define ENGINE_CONTENT_FRAME_HOST_H_

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/associated_interface_provider.h"
#include "engine/ipc/binder_registry.h"
#include "engine/url/url.h"

namespace net {
class TransactionCanceler;
}  // namespace net

namespace content {

namespace mojom {
enum class CssOrigin : int32_t;
}

class FrameTreeNode;
class PageContents;
class RenderProcessHost;

// A frame, process-wide: the id of its render process and its routing id in that process.
struct GlobalFrameId {
  int process_id = -1;
  int routing_id = -1;

  friend auto operator<=>(const GlobalFrameId&, const GlobalFrameId&) = default;
  friend bool operator==(const GlobalFrameId&, const GlobalFrameId&) = default;
};

class FrameHost {
 public:
  enum class LifecycleState {
    // Made for a navigation that has not committed yet.
    kSpeculative = 0,
    // Shows the node's document.
    kActive = 1,
    // Replaced; runs its unload handlers before it goes.
    kPendingDeletion = 2,
  };

  // Documents' visibility states.
  enum class Visibility { kVisible = 0, kHidden = 1, kHiddenButPainting = 2 };

  // A frame outside any frame tree (tests, a service's frame): no node, no process host.
  FrameHost(PageContents* page_contents, FrameHost* parent, GlobalFrameId id);
  // A frame of `node` rendered by `process` under `routing_id`.
  FrameHost(FrameTreeNode* node,
            RenderProcessHost* process,
            int routing_id,
            LifecycleState lifecycle_state);
  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;
  // Tells the process's renderer to drop the frame, when it was made there.
  ~FrameHost();

  // The live frame with `id`, or null.
  static FrameHost* FromID(GlobalFrameId id);

  PageContents* GetPageContents() const { return page_contents_; }
  FrameTreeNode* frame_tree_node() const { return node_; }
  // -1 for a frame outside any tree.
  int GetFrameTreeNodeId() const;
  // The current host of the parent node (none for a main frame).
  FrameHost* GetParent() const;
  // The current host of the page's main frame (this host for a main frame).
  FrameHost* GetMainFrame();
  bool IsInPrimaryMainFrame() const;
  // The frame is a fenced frame's, or nested inside one (frame_tree_node.h).
  bool IsNestedWithinFencedFrame() const;
  GlobalFrameId GetGlobalId() const { return id_; }
  int GetRoutingID() const { return id_.routing_id; }
  // Null for a frame outside any tree.
  RenderProcessHost* GetProcess() const { return process_; }
  const std::string& GetFrameName() const;

  const url::Url& GetLastCommittedURL() const { return last_committed_url_; }
  // The committed document's own origin: opaque for a file: document unless its page lets files
  // read each other (Navigator).
  const url::Origin& GetLastCommittedOrigin() const { return last_committed_origin_; }
  // The origin of the committed URL, whatever the document's own: the file: tuple for a file:
  // document whose own origin is opaque. Policies that ask whose page a frame shows (the
  // application's own or a remote one) judge by it.
  url::Origin GetLastCommittedURLOrigin() const { return last_committed_url_.GetOrigin(); }
  void SetLastCommitted(url::Url url, url::Origin origin);

  LifecycleState lifecycle_state() const { return lifecycle_state_; }
  void set_lifecycle_state(LifecycleState state) { lifecycle_state_ = state; }
  bool IsSpeculative() const { return lifecycle_state_ == LifecycleState::kSpeculative; }
  Visibility GetVisibilityState() const;

  // True from the renderer's report that it made the frame until the frame or its process goes.
  bool IsRenderFrameLive() const { return render_frame_live_; }
  // Going live sends the interface requests made while the frame was not.
  void set_render_frame_live(bool live);
  // Whether the renderer was asked to make the frame (its deletion is then sent there too).
  bool render_frame_created() const { return render_frame_created_; }
  void set_render_frame_created(bool created) { render_frame_created_ = created; }

  // This host and the current hosts of every node below its node, parents first.
  void ForEachFrameHost(const base::RepeatingCallback<void(FrameHost*)>& callback);

  // Runs `script` in world `world_id` of the frame; `callback` gets the completion value as JSON
  // (a returned promise awaited), or ok = false with the exception's text. A frame without a live
  // renderer answers ok = false with kFrameGoneScriptError (from a posted task); so does a run in
  // flight when the frame's renderer ends or the frame host goes.
  using ScriptCallback = base::OnceCallback<void(bool ok, const std::string& json)>;
  void ExecuteScriptInWorld(const std::string& script, int world_id, ScriptCallback callback);
  // Reloads the frame's document; false when the frame has no live document to reload.
  bool Reload();
  // The embedder acts for the user in the frame (activation type 1): its document counts as
  // activated by the user from now on. Nothing without a live document.
  void NotifyUserActivation();
  // Adds a style sheet to the frame's document, after the document's own; `callback` gets its
  // key (for RemoveInsertedCss), empty when the frame has no live document. A run in flight when
  // the frame's renderer ends is not answered.
  using CssKeyCallback = base::OnceCallback<void(const std::string& key)>;
  void InsertCss(const std::string& css, mojom::CssOrigin origin, CssKeyCallback callback);
  void RemoveInsertedCss(const std::string& key);
  // Writes `message` to the console of the frame's document at `level` (the levels of
  // mojom::ConsoleMessage), as the engine's own note: the page's delegate hears it as it hears
  // the document's messages, with no source line.
  void AddMessageToConsole(int32_t level, const std::string& message);

  // Associated interfaces: ends that share the process's channel, so their messages keep their
  // order with the frame's own.

  // Asks the renderer frame's binders (RenderFrame::GetAssociatedInterfaceRegistry) for an
  // interface. Requests made while the frame is not live wait for it; a frame host that goes, or
  // a renderer frame without the binder, closes the end.
  ipc::AssociatedInterfaceProvider* GetRemoteAssociatedInterfaces();
  // The binders for the renderer frame's requests (RenderFrame::GetRemoteAssociatedInterfaces).
  // The browser client fills it (RegisterAssociatedInterfaceBindersForFrameHost) when the first
  // request arrives.
  ipc::AssociatedInterfaceRegistry* GetAssociatedInterfaceRegistry();
  // A renderer frame's request; binds it, or closes it without a binder.
  void BindAssociatedInterface(const std::string& name, ipc::EndpointHandle handle);

  // Interfaces on pipes of their own, which the renderer frame asks for by name.

  // The frame's binder map: the browser client fills it (RegisterBrowserInterfaceBindersForFrame)
  // when the first request arrives.
  ipc::BinderRegistry* GetBrowserInterfaceBinders();
  // A renderer frame's request; binds it, or closes it with a reason without a binder.
  void BindBrowserInterface(const std::string& name, ipc::MessagePipeHandle pipe);

  // A sub-resource load of the frame's document: it is cancelled when the frame host goes, so
  // that no transfer runs on for a document that is gone. Held weakly: a finished load's
  // canceler may go before the frame.
  void AddSubresourceLoadCanceler(const std::shared_ptr<net::TransactionCanceler>& canceler);

 private:
  class RemoteInterfaces;

  void OnScriptAnswered(int run_id, bool ok, const std::string& json);
  // Answers every run in flight with kFrameGoneScriptError, from posted tasks.
  void FailScriptsInFlight();

  PageContents* const page_contents_;
  FrameTreeNode* const node_;
  FrameHost* const parent_;
  RenderProcessHost* const process_;
  const GlobalFrameId id_;
  LifecycleState lifecycle_state_;
  url::Url last_committed_url_;
  url::Origin last_committed_origin_;
  bool render_frame_live_ = false;
  bool render_frame_created_ = false;
  std::unique_ptr<RemoteInterfaces> remote_interfaces_;
  // Requests waiting for the frame to go live.
  std::vector<std::pair<std::string, ipc::EndpointHandle>> pending_interface_requests_;
  std::unique_ptr<ipc::AssociatedInterfaceRegistry> associated_registry_;
  std::unique_ptr<ipc::BinderRegistry> browser_interface_binders_;
  // Script runs waiting for the renderer's answer, by run id.
  std::map<int, ScriptCallback> scripts_in_flight_;
  std::vector<std::weak_ptr<net::TransactionCanceler>> subresource_loads_;
  int last_script_run_ = 0;
  base::WeakPtrFactory<FrameHost> weak_factory_{this};
};

// The answer a script run gets when its frame went before it finished.
inline constexpr char kFrameGoneScriptError[] = "the frame was removed";

// The live frame with global id `id`, or null once it is gone. Of two live frames made with one
// id, the later one answers (and neither once it is gone).
FrameHost* FrameFromGlobalId(GlobalFrameId id);

}  // namespace content

#endif  // ENGINE_CONTENT_FRAME_HOST_H_
