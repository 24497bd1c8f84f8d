// RenderThread: the main thread of a renderer process: its loop (which also watches the IPC
// channel and the script engine's event loop), the one V8 isolate (made through Node's platform,
// so that an embedder's renderer client can give a context a Node environment), the channel to
// the main process and the frames of the process by routing id.
//
// Ownership: RendererMain owns the one thread object; it owns the frames. Threading: render
// thread.
#ifndef ENGINE_RENDERER_RENDER_THREAD_H_
#define ENGINE_RENDERER_RENDER_THREAD_H_

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/associated_interface_provider.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/render_frame.h"

namespace content {

class DevToolsInspector;
class RenderFrame;

class RenderThread : public mojom::Renderer, public ipc::FdWatcher {
 public:
  // `pipe` is the renderer's end of its channel. `quit` runs when the channel closes.
  RenderThread(ipc::MessagePipeHandle pipe, base::OnceClosure quit);
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;
  ~RenderThread() override;

  // The thread of this process, between construction and destruction.
  static RenderThread* Get();

  v8::Isolate* isolate() const { return isolate_; }
  // The script engine's platform, whose worker threads take the pages' background work.
  node::MultiIsolatePlatform* platform() const { return platform_.get(); }
  mojom::RendererHost* host() { return host_.get(); }
  // What the process as a whole asks of its render process host in the main process: associated
  // interfaces on the channel (in order with the frames' messages), and receivers for the host's
  // services on pipes of their own. A name the main process does not serve closes the end.
  ipc::AssociatedInterfaceProvider* GetRemoteProcessAssociatedInterfaces();
  void BindHostReceiver(ipc::GenericPendingReceiver receiver);
  const std::shared_ptr<base::SingleThreadTaskRunner>& task_runner() const { return task_runner_; }

  RenderFrame* FindFrame(int routing_id) const;
  // The frame of this process that shows frame tree node `frame_tree_node_id` (the one with a
  // document, when a navigation has made a second); null when none does.
  RenderFrame* FindFrameByNodeId(int frame_tree_node_id) const;
  // Makes the frame of a child the main process created for `parent`.
  RenderFrame* AddChildFrame(int routing_id,
                             int frame_tree_node_id,
                             RenderFrame* parent,
                             const std::string& name);
  // Deletes the frame and its children.
  void RemoveFrame(int routing_id);

  // A link for a new script context (of `world_id`) of `frame`; kept for the process's life
  // (render_frame.cc).
  RenderFrame::NativeLink* NewNativeLink(RenderFrame* frame, int world_id);

  // Runs the script engine's pending work (after tasks that ran script).
  void PumpScriptEngine();

  // The script engine's inspector (devtools_agent.h): made with the first script context; null
  // before.
  DevToolsInspector* devtools_inspector() const { return devtools_inspector_.get(); }
  DevToolsInspector* GetDevToolsInspector();

  // The DOM script (dom_script.h), compiled once for the isolate: every new document's context
  // binds and runs it, and the functions compiled for one document serve the next.
  v8::Local<v8::UnboundScript> DomScript();
  // `source` (a script of static storage, the key it is cached by), compiled once for the
  // isolate; empty when it does not compile.
  v8::MaybeLocal<v8::UnboundScript> CompiledScript(const char* source);
  // The template of every document's global object, made once for the isolate.
  v8::Local<v8::ObjectTemplate> GlobalTemplate();

  // mojom::Renderer:
  void CreateFrame(const mojom::CreateFrameParams& params) override;
  void DeleteFrame(int32_t routing_id) override;
  void CommitNavigation(int32_t routing_id, const mojom::CommitNavigationParams& params) override;
  void DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) override;
  void DispatchUnload(int32_t routing_id, base::OnceClosure callback) override;
  void ExecuteScript(int32_t routing_id,
                     int32_t world_id,
                     const std::string& script,
                     ScriptResultCallback callback) override;
  void SetPageHidden(int32_t routing_id, bool hidden) override;
  void Ping(base::OnceClosure callback) override;
  void GetAssociatedInterface(int32_t routing_id,
                              const std::string& name,
                              ipc::EndpointHandle handle) override;
  void UpdateVisualProperties(int32_t routing_id, bool fullscreen) override;
  void UpdateMediaValues(int32_t routing_id, const mojom::MediaValues& media) override;
  void PointerLockResponse(int32_t routing_id, int32_t result) override;
  void PointerLockLost(int32_t routing_id) override;
  void NotifyUserActivation(int32_t routing_id) override;
  void NavigationEndedWithoutCommit(int32_t routing_id) override;
  void KeyboardLockResponse(int32_t routing_id, bool allowed) override;
  void DispatchKeyboardEvent(int32_t routing_id,
                             const mojom::KeyboardEventParams& event,
                             BoolCallback callback) override;
  void DispatchWheelEvent(int32_t routing_id,
                          int32_t modifiers,
                          float delta_x,
                          float delta_y,
                          BoolCallback callback) override;
  void DispatchMouseEvent(int32_t routing_id,
                          const mojom::MouseEventParams& event,
                          BoolCallback callback) override;
  void Find(int32_t routing_id, const mojom::FindParams& params) override;
  void StopFinding(int32_t routing_id, int32_t action) override;
  void ExecuteEditCommand(int32_t routing_id,
                          const mojom::EditCommandParams& params,
                          EditCommandCallback callback) override;
  void InsertStyleSheet(int32_t routing_id,
                        const std::string& css,
                        int32_t origin,
                        StyleSheetKeyCallback callback) override;
  void RemoveInsertedStyleSheet(int32_t routing_id, const std::string& key) override;
  void DeliverWindowMessage(int32_t routing_id, mojom::WindowMessage message) override;
  void FetchResponseStarted(int32_t routing_id, const mojom::FetchResponseHead& head) override;
  void FetchBodyChunk(int32_t routing_id, int32_t fetch_id, std::string_view chunk) override;
  void FetchFinished(int32_t routing_id, int32_t fetch_id, int32_t net_error) override;
  void WebSocketEventReceived(int32_t routing_id, const mojom::WebSocketEvent& event) override;

  // ipc::FdWatcher (the script engine's event loop):
  void OnFdReadable(int fd) override;
  void OnFdWritable(int fd) override {}

 private:
  void CreateIsolate();
  static void OnPromiseReject(v8::PromiseRejectMessage message);
  // The script engine's heap is full: ends the process with kExitCodeOutOfMemory.
  [[noreturn]] static void OnOutOfMemory(const char* location, bool is_heap_oom);
  // Reports the rejections that no handler took up by the end of the task that made them.
  void ReportUnhandledRejections();
  // PumpScriptEngine() from the thread's loop, outside any script, and then the microtasks.
  void RunScriptEngineTasks();
  void ScheduleLoopTimer();
  // Calls the document hook `name` of frame `routing_id` (nothing without the frame).
  v8::MaybeLocal<v8::Value> CallFrameHook(int32_t routing_id,
                                          const char* name,
                                          std::vector<v8::Local<v8::Value>> arguments);

  std::shared_ptr<base::SingleThreadTaskRunner> task_runner_;
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  uv_loop_t loop_;
  // Node's platform keeps its wake-up and its timers for the isolate's foreground tasks
  // unreferenced, so that they never hold a Node process up, and libuv runs nothing on a loop
  // with nothing referenced in it: without this handle (referenced, and never signalled) those
  // tasks would wait for the renderer's end. The render thread, not the loop, decides when the
  // process ends.
  uv_async_t loop_keeper_;
  ipc::FdWatchController loop_watch_;
  std::unique_ptr<ipc::AssociatedInterfaceChannel> channel_;
  ipc::AssociatedReceiver<mojom::Renderer> receiver_;
  ipc::AssociatedRemote<mojom::RendererHost> host_;
  class ProcessInterfaces;
  std::unique_ptr<ProcessInterfaces> process_interfaces_;
  std::unique_ptr<DevToolsInspector> devtools_inspector_;
  std::map<int, std::unique_ptr<RenderFrame>> frames_;
  std::vector<std::unique_ptr<RenderFrame::NativeLink>> links_;
  struct Rejection {
    v8::Global<v8::Promise> promise;
    v8::Global<v8::Value> reason;
  };
  std::vector<Rejection> rejections_;
  v8::Global<v8::UnboundScript> dom_script_;
  std::map<const char*, v8::Global<v8::UnboundScript>> compiled_scripts_;
  v8::Global<v8::ObjectTemplate> global_template_;
  // True while PumpScriptEngine() runs the loop.
  bool pumping_ = false;
  // When the pending pump of the script engine's loop is due; Max() when none is.
  base::TimeTicks loop_timer_due_ = base::TimeTicks::Max();
  base::WeakPtrFactory<RenderThread> loop_timer_factory_{this};
  base::WeakPtrFactory<RenderThread> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_RENDERER_RENDER_THREAD_H_
