/*
 * Gives pages and workers Node environments and ties those of the pages to the render thread's
 * life. What InitializeNodeForProcess returns is kept before the script engine starts, moved into
 * the page environments at thread start, and these are torn down before the base class handles the
 * exit. Worker contexts go through WebWorkerNodeObserver instead.
 */
#include "src/renderer/full_renderer_client.h"

#include <utility>

#include "engine/content/web_preferences.h"
#include "engine/renderer/render_frame.h"
#include "src/renderer/page_node_environments.h"
#include "src/renderer/web_worker_node_observer.h"
#include "src/startup/node_integration.h"

namespace brindlex {

FullRendererClient::FullRendererClient() = default;

FullRendererClient::~FullRendererClient() = default;

void FullRendererClient::RenderThreadWillStartScriptEngine() {
  node_integration_ = PageNodeEnvironments::InitializeNodeForProcess();
}

void FullRendererClient::RenderThreadStarted() {
  RendererClientBase::RenderThreadStarted();
  // Without a result from the initialization node_environments_ stays null, which the page hooks
  // below check for.
  if (node_integration_)
    node_environments_ = std::make_unique<PageNodeEnvironments>(std::move(node_integration_));
}

void FullRendererClient::RenderThreadWillExit() {
  // The pages' environments go with the isolate they live in, before what the base keeps of it.
  node_environments_.reset();
  RendererClientBase::RenderThreadWillExit();
}

void FullRendererClient::WillReleaseScriptContext(content::RenderFrame* render_frame,
                                                  v8::Local<v8::Context> context,
                                                  int world_id) {
  if (node_environments_)
    node_environments_->ReleaseFor(context);
  RendererClientBase::WillReleaseScriptContext(render_frame, context, world_id);
}

void FullRendererClient::WorkerScriptReadyForEvaluationOnWorkerThread(
    v8::Local<v8::Context> context,
    const content::WebPreferences& preferences,
    const std::string& url) {
  if (preferences.node_integration_in_worker)
    WebWorkerNodeObserver::WorkerContextCreated(context);
}

void FullRendererClient::WillDestroyWorkerContextOnWorkerThread(v8::Local<v8::Context> context) {
  // The preference is not passed here, so this call is made for workers without Node integration
  // too.
  WebWorkerNodeObserver::WorkerContextWillBeDestroyed(context);
}

v8::Local<v8::Function> FullRendererClient::PrepareRuntimeContext(
    content::RenderFrame* render_frame,
    v8::Local<v8::Context> context) {
  // Both the process and this frame's preferences must allow Node; otherwise no environment is
  // made and the returned handle is empty.
  if (!node_environments_ || !render_frame->GetWebPreferences().node_integration)
    return {};
  return node_environments_->CreateFor(render_frame, context);
}

}  // namespace brindlex
