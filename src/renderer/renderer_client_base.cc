#include "src/renderer/renderer_client_base.h"

#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "src/renderer/frame_context_observer.h"
#include "src/renderer/page_node_environments.h"
#include "src/renderer/preload_runner.h"
#include "src/renderer/renderer_message_receiver.h"

namespace brindlex {
// static
bool RendererClientBase::LoadsRuntimeScripts(content::RenderFrame* frame) {
  return !frame->parent() || frame->GetWebPreferences().node_integration_in_sub_frames;
}

RendererClientBase::RendererClientBase() = default;

RendererClientBase::~RendererClientBase() = default;

// static
v8::Local<v8::Context> RendererClientBase::RuntimeScriptContextOf(content::RenderFrame* frame) {
  if (frame->GetWebPreferences().context_isolation)
    return frame->GetScriptContextFromWorldId(kRuntimeWorldId);
  return frame->GetMainWorldContext();
}

void RendererClientBase::RenderThreadWillStartScriptEngine() {
  node_integration_ = PageNodeEnvironments::InitializeNodeForProcess();
}

void RendererClientBase::RenderThreadStarted() {
  content::RenderThread* thread = content::RenderThread::Get();
  // The runtime's native objects keep their class templates here.
  per_isolate_data_ =
      std::make_unique<v8_helpers::PerIsolateData>(thread->isolate(), thread->task_runner());
  if (node_integration_)
    node_environments_ = std::make_unique<PageNodeEnvironments>(std::move(node_integration_));
}

void RendererClientBase::RenderThreadWillExit() {
  // The pages' environments, and the native objects' class templates and callback holders, go
  // with the isolate they live in.
  node_environments_.reset();
  per_isolate_data_.reset();
}

void RendererClientBase::RenderFrameCreated(content::RenderFrame* render_frame) {
  // Both own themselves and go with the frame.
  new FrameContextObserver(render_frame);
  new RendererMessageReceiver(render_frame, &RuntimeScriptContextOf);
}

void RendererClientBase::DidCreateScriptContext(content::RenderFrame* render_frame,
                                                v8::Local<v8::Context> context,
                                                int world_id) {
  if (!LoadsRuntimeScripts(render_frame))
    return;
  const bool isolated = render_frame->GetWebPreferences().context_isolation;
  if (isolated && world_id == content::kMainWorldId) {
    // The runtime's world comes with the page's: made now, it is announced in turn.
    render_frame->GetScriptContextFromWorldId(kRuntimeWorldId);
    return;
  }
  if (world_id != (isolated ? kRuntimeWorldId : content::kMainWorldId))
    return;
  // A page that the application gives Node has it before its preload runs.
  if (node_environments_ && render_frame->GetWebPreferences().node_integration)
    node_environments_->CreateFor(render_frame, context);
  if (!render_frame->GetWebPreferences().preload_script_path.empty())
    RunPreloadScript(render_frame, context);
}

void RendererClientBase::WillReleaseScriptContext(content::RenderFrame* render_frame,
                                                  v8::Local<v8::Context> context,
                                                  int world_id) {
  if (node_environments_)
    node_environments_->ReleaseFor(context);
}

}  // namespace brindlex
