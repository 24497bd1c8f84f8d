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
// By itself it is the client of a sandboxed renderer (the compact one; see
// ChooseCompactRendererClient): its preloads' require answers the runtime's module only, and no
// page gets Node. FullRendererClient adds Node (full_renderer_client.h).
//
// TODO: the scheme lists of the command line.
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
  void DidCreateScriptContext(content::RenderFrame* render_frame,
                              v8::Local<v8::Context> context,
                              int world_id) override;

 protected:
  // Before the preload of `context`, a frame's runtime world whose application's scripts are
  // about to run: what a subclass adds to the context. Returns the require that the preload's
  // own one answers other modules with (empty: none).
  virtual v8::Local<v8::Function> PrepareRuntimeContext(content::RenderFrame* render_frame,
                                                        v8::Local<v8::Context> context) {
    return {};
  }

 private:
  std::unique_ptr<v8_helpers::PerIsolateData> per_isolate_data_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_CLIENT_BASE_H_
