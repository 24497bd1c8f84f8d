#include "src/renderer/renderer_client_base.h"

#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "src/renderer/frame_context_observer.h"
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

void RendererClientBase::RenderThreadStarted() {
  content::RenderThread* thread = content::RenderThread::Get();
  // The runtime's native objects keep their class templates here.
  per_isolate_data_ =
      std::make_unique<v8_helpers::PerIsolateData>(thread->isolate(), thread->task_runner());
}

void RendererClientBase::RenderThreadWillExit() {
  // The native objects' class templates and callback holders go with the isolate they live in.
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
  v8::HandleScope handle_scope(context->GetIsolate());
  v8::Local<v8::Function> node_require = PrepareRuntimeContext(render_frame, context);
  if (!render_frame->GetWebPreferences().preload_script_path.empty())
    RunPreloadScript(render_frame, context, node_require);
}

}  // namespace brindlex
