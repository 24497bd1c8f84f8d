#include "src/renderer/renderer_client_base.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/url/url.h"
#include "engine/v8/converter.h"
#include "src/common/scheme_list_switches.h"
#include "src/renderer/frame_context_observer.h"
#include "src/renderer/page_node_environments.h"
#include "src/renderer/preload_runner.h"
#include "src/renderer/renderer_ipc_object.h"
#include "src/renderer/renderer_message_hook.h"
#include "src/renderer/renderer_message_receiver.h"
#include "src/startup/common_client.h"

namespace brindlex {
namespace {

// The schemes the application registered as privileged (standard or secure), as the main process
// passed them on: http(s) among them does not make the web the application's, and the add-ons'
// scheme is theirs.
bool IsApplicationPrivilegedScheme(const std::string& scheme) {
  if (scheme == kExtensionScheme || scheme == url::kHttpScheme || scheme == url::kHttpsScheme)
    return false;
  static const std::vector<std::string> schemes = [] {
    std::vector<std::string> list;
    const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
    AppendSchemeListSwitch(command_line, switches::kStandardSchemes, &list);
    AppendSchemeListSwitch(command_line, switches::kSecureSchemes, &list);
    return list;
  }();
  return std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

}  // namespace

// static
bool RendererClientBase::ShowsApplicationOwnPage(content::RenderFrame* frame) {
  // A frame with no document of its own yet (about:blank) acts for the frame that made it.
  for (; frame; frame = frame->parent()) {
    const url::Url url(frame->url());
    if (!url.is_valid() || url.IsAboutBlank())
      continue;
    return url.SchemeIsFile() || IsApplicationPrivilegedScheme(url.scheme());
  }
  return false;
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
  const bool isolated = render_frame->GetWebPreferences().context_isolation;
  if (isolated && world_id == content::kMainWorldId && !render_frame->parent()) {
    // The runtime's world comes with the page's: made now, it is announced in turn.
    render_frame->GetScriptContextFromWorldId(kRuntimeWorldId);
    return;
  }
  if (world_id != (isolated ? kRuntimeWorldId : content::kMainWorldId))
    return;
  // The application's preload runs in every main frame's document, and its messaging module
  // takes the place of the provisional global there. Elsewhere a remote page never reaches the
  // main process's messaging.
  // A page that the application gives Node has it before its preload runs.
  if (node_environments_ && PageNodeEnvironments::WantsNode(render_frame))
    node_environments_->CreateFor(render_frame, context);
  const bool runs_preload =
      !render_frame->parent() && !render_frame->GetWebPreferences().preload_script_path.empty();
  if (runs_preload)
    RunPreloadScript(render_frame, context);
  else if (ShowsApplicationOwnPage(render_frame))
    InstallMessagingHook(render_frame, context);
}

void RendererClientBase::WillReleaseScriptContext(content::RenderFrame* render_frame,
                                                  v8::Local<v8::Context> context,
                                                  int world_id) {
  if (node_environments_)
    node_environments_->ReleaseFor(context);
}

void RendererClientBase::InstallMessagingHook(content::RenderFrame* render_frame,
                                              v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  auto [ipc, object] = RendererIpcObject::Create(render_frame, context);
  if (!object)
    return;
  v8::Local<v8::Object> hook = v8::Object::New(isolate);
  hook->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kPageMessagingIpcKey), ipc)
      .Check();
  // Not enumerable: pages that list their globals do not find it.
  context->Global()
      ->DefineOwnProperty(context, v8_helpers::StringToV8(isolate, kPageMessagingGlobal), hook,
                          v8::DontEnum)
      .Check();
  SetMessageHook(context, hook);
}

}  // namespace brindlex
