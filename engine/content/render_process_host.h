// RenderProcessHost: the main process's handle on one renderer process, and the observer
// interface through which others follow its life.
//
// A host has a process id unique for the life of the main process (ids start at 1), belongs to
// one browser context and one site, and is found by id while it lives (FromID). Init() launches
// its renderer: a child `brindlex --type=renderer` with the host's channel as an inherited
// descriptor (render_process_launcher.h). Its life, as the observers see it:
//
//   RenderProcessReady          the renderer has started and answers
//   RenderProcessExited         the renderer process ended (normally, crashed, killed; Init()
//                               may launch it again)
//   RenderProcessHostDestroyed  the host goes away; the last call an observer gets
//
// The host routes the renderer's frame messages (renderer_interfaces.h) to the frame hosts it
// renders, by routing id; a message for a routing id it does not know is dropped.
//
// Ownership: the engine owns hosts (the process table of this file); a host with no frames left
// goes once its frames have gone. Observers are not owned and remove themselves (or are dropped
// when the host is destroyed, after RenderProcessHostDestroyed). Threading: UI thread.
#ifndef ENGINE_CONTENT_RENDER_PROCESS_HOST_H_
#define ENGINE_CONTENT_RENDER_PROCESS_HOST_H_

#include <map>
#include <memory>
#include <string>

#include "engine/base/observer_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/child_process_termination_info.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/ipc/binder_registry.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/net/http_transaction.h"

namespace content {

class BrowserContext;
class FrameHost;
class RenderProcessHost;
class RendererConnection;

class RenderProcessHostObserver {
 public:
  virtual void RenderProcessReady(RenderProcessHost* host) {}
  virtual void RenderProcessExited(RenderProcessHost* host,
                                   const ChildProcessTerminationInfo& info) {}
  virtual void RenderProcessHostDestroyed(RenderProcessHost* host) {}

 protected:
  virtual ~RenderProcessHostObserver() = default;
};

// The result code with which Shutdown() ends a renderer by default, as the platform's kill does.
inline constexpr int kResultCodeKilled = 2;

class RenderProcessHost : public mojom::RendererHost {
 public:
  explicit RenderProcessHost(BrowserContext* browser_context,
                             std::string site = std::string(),
                             bool sandboxed = true);
  RenderProcessHost(const RenderProcessHost&) = delete;
  RenderProcessHost& operator=(const RenderProcessHost&) = delete;
  // Ends the renderer when it still runs, tells the observers (RenderProcessHostDestroyed), then
  // stops being found by id.
  ~RenderProcessHost() override;

  // The live host with `id`, or null.
  static RenderProcessHost* FromID(int id);
  // The host that renders `site` in `browser_context`, sandboxed or not (see WebPreferences'
  // sandboxed_renderer), made (not launched) when there is none.
  static RenderProcessHost* GetOrCreateForSite(BrowserContext* browser_context,
                                               const std::string& site,
                                               bool sandboxed = true);

  int GetID() const { return id_; }
  BrowserContext* GetBrowserContext() const { return browser_context_; }
  const std::string& site() const { return site_; }
  // Whether its renderer runs sandboxed: the embedder tells the renderer on its command line.
  bool IsSandboxed() const { return sandboxed_; }

  // Launches the renderer unless it runs already; false when it cannot be launched (observers
  // then hear RenderProcessExited with kLaunchFailed, from a posted task).
  bool Init();
  // True from Init() until the renderer ends.
  bool IsInitializedAndNotDead() const { return connection_ != nullptr; }
  bool IsReady() const { return ready_; }
  // The renderer's system process id; 0 while the process has no system handle.
  int GetProcessId() const;
  // Ends the renderer with `exit_code` (as a kill with that code would); false when there is no
  // running renderer.
  bool Shutdown(int exit_code = kResultCodeKilled);

  void AddObserver(RenderProcessHostObserver* observer);
  void RemoveObserver(RenderProcessHostObserver* observer);
  bool HasObserver(const RenderProcessHostObserver* observer) const;

  // Frames.

  // A routing id for a new frame in this process.
  int GetNextRoutingID() { return ++last_routing_id_; }
  // `frame` is rendered here under its routing id from now on (until RemoveFrame).
  void AddFrame(FrameHost* frame);
  void RemoveFrame(FrameHost* frame);
  FrameHost* FindFrame(int routing_id) const;
  int frame_count() const { return static_cast<int>(frames_.size()); }
  // The renderer, when it runs; null otherwise. Calls made before it is ready wait in the
  // channel.
  mojom::Renderer* renderer() const;

  // Interfaces of the process as a whole (not of one of its frames). The renderer asks for them
  // on its channel (mojom::RendererHost::GetProcessAssociatedInterface and BindHostReceiver).

  // The binders of the associated interfaces that the renderer asks of its process, added by the
  // embedder (ContentBrowserClient::RegisterAssociatedInterfaceBindersForRenderProcessHost) when
  // first asked for.
  ipc::AssociatedInterfaceRegistry* GetAssociatedInterfaceRegistry();
  // A name without a binder closes the renderer's end.
  void BindProcessAssociatedInterface(const std::string& name, ipc::EndpointHandle handle);
  // A receiver for one of the process's services: the embedder binds it
  // (ContentBrowserClient::BindHostReceiverForRenderer) or it is dropped, closing the pipe.
  void BindReceiver(ipc::GenericPendingReceiver receiver);

  // The launcher's reports (tests drive them too).
  void NotifyReady();
  void NotifyExited(const ChildProcessTerminationInfo& info);

  base::WeakPtr<RenderProcessHost> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // mojom::RendererHost:
  void RendererReady() override;
  void FrameCreated(int32_t routing_id) override;
  void DidCommitNavigation(int32_t routing_id,
                           int64_t navigation_id,
                           const std::string& url) override;
  void DocumentParsed(int32_t routing_id) override;
  void DidFinishLoad(int32_t routing_id, const std::string& url) override;
  void DidFailLoad(int32_t routing_id, const std::string& url, int32_t net_error) override;
  void UpdateTitle(int32_t routing_id, const std::u16string& title) override;
  void UpdateFaviconURLs(int32_t routing_id, const std::vector<std::string>& urls) override;
  void AddConsoleMessage(int32_t routing_id, const mojom::ConsoleMessage& message) override;
  void UpdateUnloadHandlers(int32_t routing_id, bool before_unload, bool unload) override;
  void CreateChildFrame(int32_t parent_routing_id,
                        const std::string& name,
                        bool fenced,
                        ChildFrameCallback callback) override;
  void FrameDetached(int32_t routing_id) override;
  void BeginNavigation(int32_t routing_id,
                       const std::string& url,
                       bool replace,
                       bool user_gesture) override;
  void BeginChildNavigation(int32_t child_routing_id, const std::string& url) override;
  void DidNavigateSameDocument(int32_t routing_id, const std::string& url, bool replace) override;
  void GoToOffset(int32_t routing_id, int32_t offset) override;
  void RunScriptDialog(int32_t routing_id,
                       mojom::DialogKind kind,
                       const std::u16string& message,
                       const std::u16string& default_prompt,
                       DialogCallback callback) override;
  void FetchResource(int32_t routing_id, const std::string& url, FetchCallback callback) override;
  void RegisterBlobURL(int32_t routing_id,
                       const std::string& url,
                       const std::string& type,
                       const std::string& bytes) override;
  void RevokeBlobURL(int32_t routing_id, const std::string& url) override;
  void StorageCall(int32_t routing_id,
                   const mojom::StorageRequest& request,
                   StorageCallback callback) override;
  void StartFetch(int32_t routing_id, const mojom::FetchRequestParams& params) override;
  void CancelFetch(int32_t routing_id, int32_t fetch_id) override;
  void FetchSync(int32_t routing_id,
                 const mojom::FetchRequestParams& params,
                 FetchSyncCallback callback) override;
  void WebSocketConnect(int32_t routing_id,
                        int32_t socket_id,
                        const std::string& url,
                        const std::vector<std::string>& protocols) override;
  void WebSocketSend(int32_t routing_id, const mojom::WebSocketEvent& event) override;
  void RequestClose(int32_t routing_id) override;
  void GetAssociatedInterface(int32_t routing_id,
                              const std::string& name,
                              ipc::EndpointHandle handle) override;
  void EnterFullscreen(int32_t routing_id,
                       bool prefers_navigation_bar,
                       int64_t display_id,
                       BoolCallback callback) override;
  void ExitFullscreen(int32_t routing_id) override;
  void RequestPointerLock(int32_t routing_id,
                          bool user_gesture,
                          bool last_unlocked_by_target) override;
  void UnlockPointer(int32_t routing_id) override;
  void RequestKeyboardLock(int32_t routing_id, bool esc_key_locked) override;
  void CancelKeyboardLock(int32_t routing_id) override;
  void CreateNewWindow(int32_t routing_id,
                       const mojom::CreateNewWindowParams& params,
                       WindowIdCallback callback) override;
  void RequestActivate(int32_t routing_id) override;
  void RequestMediaAccess(int32_t routing_id,
                          const mojom::MediaAccessParams& params,
                          MediaAccessCallback callback) override;
  void RunFileChooser(int32_t routing_id,
                      const mojom::FileChooserRequest& request,
                      FileChooserCallback callback) override;
  void FindReply(int32_t routing_id, const mojom::FindReplyParams& reply) override;
  void GetHistoryLength(int32_t routing_id, LengthCallback callback) override;
  void PostWindowMessage(int32_t routing_id, mojom::WindowMessage message) override;
  void GetOpener(int32_t routing_id, WindowIdCallback callback) override;
  void IsWindowClosed(int32_t routing_id, int32_t node_id, BoolCallback callback) override;
  void GetRelatedWindow(int32_t routing_id,
                        int32_t node_id,
                        int32_t relation,
                        WindowIdCallback callback) override;
  void CloseWindow(int32_t routing_id, int32_t node_id) override;
  void FocusWindow(int32_t routing_id, int32_t node_id, bool user_gesture) override;
  void NavigateWindow(int32_t routing_id,
                      int32_t node_id,
                      const std::string& url,
                      bool replace,
                      bool user_gesture) override;
  void OpenURL(int32_t routing_id,
               const std::string& url,
               int32_t disposition,
               bool user_gesture) override;
  void GetBrowserInterface(int32_t routing_id,
                           const std::string& name,
                           ::ipc::MessagePipeHandle pipe) override;
  void DidChangeBackgroundColor(int32_t routing_id, uint32_t argb) override;
  void SetCaptureHandleConfig(int32_t routing_id,
                              const mojom::CaptureHandleConfigParams& params) override;
  void GetProcessAssociatedInterface(const std::string& name, ipc::EndpointHandle handle) override;
  void BindHostReceiver(const std::string& name, ipc::MessagePipeHandle pipe) override;
  void QueryPermissionStatus(int32_t routing_id, int32_t kind, StatusCallback callback) override;

 private:
  // The frame of `routing_id` when it belongs to a page.
  FrameHost* FindPageFrame(int32_t routing_id) const;
  void OnConnectionLost(const ChildProcessTerminationInfo& info);
  // Deletes hosts left without frames, later.
  void ReleaseIfUnused();
  // Starts a page fetch for the frame of `routing_id` (StartPageFetch) whose canceler
  // CancelFetch() reaches; a frame that has gone answers net::ERR_ABORTED.
  void StartFrameFetch(int32_t routing_id,
                       const mojom::FetchRequestParams& params,
                       FetchSyncCallback callback);
  void OnFrameFetchDone(FetchSyncCallback callback, mojom::FetchResult result);
  // Hands a fetch's answer to the renderer: its head, its body in chunks, its end.
  void SendFetchResult(int32_t routing_id, const mojom::FetchResult& result);

  const int id_;
  BrowserContext* const browser_context_;
  const std::string site_;
  const bool sandboxed_;
  std::unique_ptr<RendererConnection> connection_;
  bool ready_ = false;
  int last_routing_id_ = 0;
  std::map<int, FrameHost*> frames_;
  // The pages' web sockets, by the renderer's socket id, with the frame each is for.
  class PageSocket;
  std::map<int32_t, std::unique_ptr<PageSocket>> sockets_;
  void DropSocket(int32_t socket_id);
  // The page fetches under way, by the renderer's fetch id.
  std::map<int32_t, std::shared_ptr<net::TransactionCanceler>> fetch_cancelers_;
  std::unique_ptr<ipc::AssociatedInterfaceRegistry> associated_registry_;
  base::ObserverList<RenderProcessHostObserver> observers_;
  base::WeakPtrFactory<RenderProcessHost> weak_factory_{this};
};

// How a host reaches its renderer: the launched child and its channel, or (in tests) a renderer
// on a thread of this process (testing/render_process_host_testing.h).
class RendererConnection {
 public:
  // `lost` runs (at most once, on the UI thread) when the renderer ends or the channel breaks.
  using LostCallback = base::OnceCallback<void(const ChildProcessTerminationInfo& info)>;

  virtual ~RendererConnection() = default;
  virtual mojom::Renderer* renderer() = 0;
  // 0 while there is no system process.
  virtual int GetProcessId() const = 0;
  // Ends the renderer; `lost` follows.
  virtual bool Terminate(int exit_code) = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_RENDER_PROCESS_HOST_H_
