// The renderer's DevTools agent: the script engine's own inspector for the process's isolate,
// with one inspector session per client of a page, and the frames' script contexts registered
// with it.
//
// - DevToolsInspector: one per render thread, made with the process's first script context (the
//   inspector knows only the scripts compiled after their context was registered); its thread
//   starts with the first client. Every script context of every frame is registered with it (a
//   frame's contexts belong to the group of its local root, the topmost frame above it in this
//   process), with the auxiliary data that tells clients which frame a context is of and whether it
//   is the frame's main world.
// - A frame's agent (DevToolsFrameAgent, made with each frame) serves DevToolsAgent to the main
//   process and tells the inspector of the frame's contexts.
//
// Messages of a session arrive on the inspector's own thread and wait in a queue: the render
// thread takes them in a task of its own, or at once while the debugger has the page paused
// (the script engine's pause runs a loop that waits for nothing but them), or in an interrupt of
// running script for the few commands that must reach a page busy in a script (Debugger.pause).
// The Runtime, Debugger, Profiler, HeapProfiler, Console and Schema domains are the inspector's;
// the DOM domain is answered here from the frame's node tree; every other method answers the
// protocol's method-not-found error.
//
// Ownership: the render thread owns its inspector; each frame agent is owned by its frame (it
// deletes itself when the frame goes). Threading: render thread, but for the queue, which the
// inspector's thread fills.
#ifndef ENGINE_RENDERER_DEVTOOLS_AGENT_H_
#define ENGINE_RENDERER_DEVTOOLS_AGENT_H_

#include <v8.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/condition_variable.h"
#include "engine/base/lock.h"
#include "engine/base/thread.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/devtools_agent_interfaces.h"
#include "engine/ipc/associated_interface_provider.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "engine/renderer/render_frame_observer.h"

namespace v8_inspector {
class V8Inspector;
}

namespace content {

class RenderFrame;
class RenderThread;

class DevToolsInspector {
 public:
  explicit DevToolsInspector(RenderThread* thread);
  DevToolsInspector(const DevToolsInspector&) = delete;
  DevToolsInspector& operator=(const DevToolsInspector&) = delete;
  // Ends every session; called while the isolate lives.
  ~DevToolsInspector();

  // A client of the page whose local root is `local_root`.
  void AttachSession(RenderFrame* local_root,
                     ipc::PendingReceiver<DevToolsSession> session,
                     ipc::PendingRemote<DevToolsSessionHost> host);

  // A context of `frame` was made, or is about to go.
  void ContextCreated(RenderFrame* frame, v8::Local<v8::Context> context, int world_id);
  void ContextWillBeReleased(v8::Local<v8::Context> context);

  // Any thread: a message of session `session_id` (empty with `closed`: the client went).
  void Enqueue(int session_id, std::string message, bool closed);

  // The context group of `frame`'s contexts: its local root's routing id.
  static int ContextGroupOf(const RenderFrame* frame);

 private:
  class Client;
  class Session;
  class SessionPipes;
  struct Incoming {
    int session_id = 0;
    std::string message;
    bool closed = false;
  };

  // Registers the contexts that exist already (the inspector is made after them).
  void RegisterExistingContexts();
  // Dispatches what waits in the queue, on the render thread.
  void DispatchIncoming();
  void DispatchOne(Incoming incoming);
  // The script engine's pause: dispatches what arrives until the debugger resumes.
  void RunMessageLoopOnPause();
  void QuitMessageLoopOnPause();
  static void DispatchFromInterrupt(v8::Isolate* isolate, void* data);
  // Called on the inspector's thread to send `message` to the client of `session_id`.
  void SendToClient(int session_id, std::string message);

  RenderThread* const thread_;
  std::unique_ptr<Client> client_;
  std::unique_ptr<v8_inspector::V8Inspector> inspector_;
  // Render thread.
  std::map<int, std::unique_ptr<Session>> sessions_;
  int last_session_id_ = 0;
  bool paused_ = false;
  bool quit_pause_ = false;
  // The inspector's thread and, on it, the pipes of each session.
  base::Thread io_thread_{"DevToolsInspector"};
  std::map<int, std::unique_ptr<SessionPipes>> pipes_;
  // Filled on the inspector's thread, taken on the render thread.
  base::Lock lock_;
  base::ConditionVariable arrived_{&lock_};
  std::deque<Incoming> incoming_;
  bool dispatch_posted_ = false;
  base::WeakPtrFactory<DevToolsInspector> weak_factory_{this};
};

// The agent of one frame: created with the frame, it goes with it.
class DevToolsFrameAgent : public RenderFrameObserver, public DevToolsAgent {
 public:
  static void CreateFor(RenderFrame* frame);

  // RenderFrameObserver:
  void OnDestruct() override;
  void DidCreateScriptContext(v8::Local<v8::Context> context, int world_id) override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override;

  // DevToolsAgent:
  void AttachSession(ipc::PendingReceiver<DevToolsSession> session,
                     ipc::PendingRemote<DevToolsSessionHost> host) override;

 private:
  explicit DevToolsFrameAgent(RenderFrame* frame);
  ~DevToolsFrameAgent() override;
  void Bind(ipc::PendingAssociatedReceiver<DevToolsAgent> receiver);

  ipc::AssociatedReceiver<DevToolsAgent> receiver_{this};
  base::WeakPtrFactory<DevToolsFrameAgent> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_RENDERER_DEVTOOLS_AGENT_H_
