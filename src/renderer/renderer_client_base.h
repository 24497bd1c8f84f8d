// RendererClientBase: the runtime's client of the engine in a renderer process. Every frame gets
// its RendererMessageReceiver; the frames that get the application's scripts (LoadsRuntimeScripts:
// main frames, and sub-frames of a page whose sub-frames setting is on) get them in the world
// where the runtime's page-side scripts live (RuntimeScriptContextOf): a Node environment when
// the page's nodeIntegration setting is on (page_node_environments.h), then the page's preload
// script (preload_runner.h), before the document's own scripts. The preload's messaging module
// (renderer_ipc_object.h) is the page's one way to the main process; a page without a preload
// has none.
//
// That world is the main world, or kRuntimeWorldId when the page runs with its isolation setting
// (the web preferences' context isolation): the application's scripts are then out of the page's
// own scripts' reach, and the main process's messages go there. The world's context is made as
// the main world's is announced.
//
// Node's per-process set-up runs as the render thread starts, before its script engine
// (RenderThreadWillStartScriptEngine).
//
// TODO: the scheme lists of the command line, and the full and compact clients (a sandboxed
// renderer's preload without Node).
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

// The isolated world of the runtime's page-side scripts.
inline constexpr int kRuntimeWorldId = 999;

class RendererClientBase : public content::ContentRendererClient {
 public:
  RendererClientBase();
  ~RendererClientBase() override;

  // The context of `frame` where the runtime's page-side scripts live: world kRuntimeWorldId's
  // (made when missing) when the page runs isolated, else its main world's.
  static v8::Local<v8::Context> RuntimeScriptContextOf(content::RenderFrame* frame);
  // Whether `frame` gets the application's scripts (see above).
  static bool LoadsRuntimeScripts(content::RenderFrame* frame);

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
  std::unique_ptr<v8_helpers::PerIsolateData> per_isolate_data_;
  // Node's per-process state, set up before the render thread's isolate; handed to
  // node_environments_ once the thread has started.
  std::unique_ptr<NodeIntegration> node_integration_;
  // Made with the render thread, gone before its isolate.
  std::unique_ptr<PageNodeEnvironments> node_environments_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_CLIENT_BASE_H_
