// RendererClientBase: the runtime's client of the engine in a renderer process, as far as
// messaging needs it: every frame gets its RendererMessageReceiver, and the world where the
// runtime's page-side scripts live (RuntimeScriptContextOf) gets the page-side messaging hook,
// kPageMessagingGlobal, until the preload binding brings the runtime's page-side script layer:
//
//   brindlexIpc.ipc      the frame's RendererIpcObject (send, sendSync, sendToHost, invoke,
//                        postMessage)
//   brindlexIpc.onMessage = (internal, channel, ports, args) => ...   the main process's messages
//
// Only the application's own pages get the hook: a file, or a page of a scheme the application
// registered as privileged (ShowsApplicationOwnPage). A remote page's frames, data: documents
// among them, get none.
//
// That world is the main world, or kRuntimeWorldId when the page runs with its isolation setting
// (the web preferences' context isolation): the hook is then out of the page's own scripts' reach,
// and the main process's messages go there. The world's context is made as the main world's is
// announced, in main frames; a sub-frame of such a page makes it when a message first needs it.
// In main frames the page's preload script then runs in that world (preload_runner.h), before
// the document's own scripts; a frame whose preload runs gets no hook global: the messaging
// module's object (renderer_ipc_object.h), which the preload requires, takes its place.
//
// TODO: the scheme lists of the command line, the frame context observer with the sub-frames
// setting, and the full and compact clients with their Node environments (the full client's
// preload with Node's require; both take the hook object over from the page's global).
//
// Ownership: the start-up delegate owns the one client for the process's life.
// Threading: the render thread.
#ifndef SRC_RENDERER_RENDERER_CLIENT_BASE_H_
#define SRC_RENDERER_RENDERER_CLIENT_BASE_H_

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/content/content_renderer_client.h"
#include "engine/v8/per_isolate_data.h"

namespace content {
class RenderFrame;
}  // namespace content

namespace brindlex {

class NodeIntegration;
class PageNodeEnvironments;

inline constexpr std::string_view kPageMessagingGlobal = "brindlexIpc";
inline constexpr std::string_view kPageMessagingIpcKey = "ipc";
// The isolated world of the runtime's page-side scripts.
inline constexpr int kRuntimeWorldId = 999;

class RendererClientBase : public content::ContentRendererClient {
 public:
  RendererClientBase();
  ~RendererClientBase() override;

  // The context of `frame` where the runtime's page-side scripts live: world kRuntimeWorldId's
  // (made when missing) when the page runs isolated, else its main world's.
  static v8::Local<v8::Context> RuntimeScriptContextOf(content::RenderFrame* frame);
  // Whether `frame` shows one of the application's own pages (see above).
  static bool ShowsApplicationOwnPage(content::RenderFrame* frame);

  // content::ContentRendererClient:
  void RenderThreadStarted() override;
  void RenderThreadWillExit() override;
  void RenderFrameCreated(content::RenderFrame* render_frame) override;
  void RenderThreadWillStartScriptEngine() override;
  void DidCreateScriptContext(content::RenderFrame* render_frame,
                              v8::Local<v8::Context> context,
                              int world_id) override;
  void WillReleaseScriptContext(content::RenderFrame* render_frame,
                                v8::Local<v8::Context> context,
                                int world_id) override;

 private:
  // Gives `context` (the runtime's world of a page of the application's own) the page-side
  // messaging hook.
  static void InstallMessagingHook(content::RenderFrame* render_frame,
                                   v8::Local<v8::Context> context);

  std::unique_ptr<v8_helpers::PerIsolateData> per_isolate_data_;
  // Node's per-process state, set up before the render thread's isolate; handed to
  // node_environments_ once the thread has started.
  std::unique_ptr<NodeIntegration> node_integration_;
  // Made with the render thread, gone before its isolate.
  std::unique_ptr<PageNodeEnvironments> node_environments_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_CLIENT_BASE_H_
