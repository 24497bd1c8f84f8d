// FullRendererClient: the client of a renderer that runs without the sandbox (its page's sandbox
// decision, which the main process put on the renderer's command line; see
// ChooseCompactRendererClient). Besides what the base client does, it gives the documents of pages
// whose nodeIntegration setting is on Node in their runtime world, before their preload, whose
// require then answers Node's modules too (page_node_environments.h), and the dedicated workers of
// pages whose nodeIntegrationInWorker setting is on Node in their globals.
//
// Node's per-process set-up runs as the render thread starts, before its script engine makes the
// platform and the isolate every context lives in: Node's contexts read that state, and setting it
// up beside a running engine is not safe.
//
// Ownership: the start-up delegate owns the one client for the process's life.
// Threading: the render thread, but for the worker hooks (on the worker's thread).
#ifndef SRC_RENDERER_FULL_RENDERER_CLIENT_H_
#define SRC_RENDERER_FULL_RENDERER_CLIENT_H_

#include <v8.h>

#include <memory>
#include <string>

#include "src/renderer/renderer_client_base.h"

namespace brindlex {

class NodeIntegration;
class PageNodeEnvironments;

class FullRendererClient : public RendererClientBase {
 public:
  FullRendererClient();
  ~FullRendererClient() override;

  // content::ContentRendererClient:
  void RenderThreadWillStartScriptEngine() override;
  void RenderThreadStarted() override;
  void RenderThreadWillExit() override;
  void WillReleaseScriptContext(content::RenderFrame* render_frame,
                                v8::Local<v8::Context> context,
                                int world_id) override;
  // On a dedicated worker's thread: a worker of a page whose nodeIntegrationInWorker setting is on
  // gets its Node environment (web_worker_node_observer.h).
  void WorkerScriptReadyForEvaluationOnWorkerThread(v8::Local<v8::Context> context,
                                                    const content::WebPreferences& preferences,
                                                    const std::string& url) override;
  void WillDestroyWorkerContextOnWorkerThread(v8::Local<v8::Context> context) override;

 protected:
  // RendererClientBase:
  v8::Local<v8::Function> PrepareRuntimeContext(content::RenderFrame* render_frame,
                                                v8::Local<v8::Context> context) override;

 private:
  // Node's per-process state, set up before the render thread's isolate; handed to
  // node_environments_ once the thread has started.
  std::unique_ptr<NodeIntegration> node_integration_;
  // Made with the render thread, gone before its isolate.
  std::unique_ptr<PageNodeEnvironments> node_environments_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_FULL_RENDERER_CLIENT_H_
