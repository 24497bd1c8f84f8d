/*
 * Gives script contexts their Node environments and takes them away again.
 * InitializeNodeForProcess runs first and its result goes to the constructor; CreateFor then sets
 * up a context, makes and loads an environment in it and hands back its require, and ReleaseFor or
 * ReleaseAll undoes that. The environments share one integration, which points at one current
 * environment at a time: the newest made, or the last left in the list once the current one is
 * released.
 */
#include "src/renderer/page_node_environments.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/v8/converter.h"

namespace brindlex {

PageNodeEnvironments::PageNodeEnvironments(std::unique_ptr<NodeIntegration> integration)
    : integration_(std::move(integration)) {
  CHECK(integration_);
}

PageNodeEnvironments::~PageNodeEnvironments() {
  ReleaseAll();
}

// static
std::unique_ptr<NodeIntegration> PageNodeEnvironments::InitializeNodeForProcess() {
  std::unique_ptr<NodeIntegration> integration =
      NodeIntegration::Create(NodeIntegrationKind::kRenderer);
  integration->NodeIntegrationInit({});
  return integration;
}

v8::Local<v8::Function> PageNodeEnvironments::CreateFor(content::RenderFrame* frame,
                                                        v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // The engine made the context: Node's own set-up of a context comes first.
  if (node::InitializeContext(context).IsNothing()) {
    LOG(ERROR) << "Node cannot set up the page's script context";
    return {};
  }
  NodeEnvironmentHandle environment = NodeEnvironmentCreateFor(
      integration_.get(), context, content::RenderThread::Get()->platform());
  if (!environment)
    return {};
  environments_.push_back(environment);
  integration_->set_environment(environment.get());
  LoadNodeEnvironment(integration_.get(), environment.get());
  // Both only act the first time: the first environment starts the polling that serves all.
  integration_->PrepareEmbedThread();
  integration_->StartLoopPolling();
  // Only the start-up script has run in the context yet: the property is the one it defined.
  v8::Local<v8::Value> require;
  if (!context->Global()
           ->GetRealNamedProperty(context, v8_helpers::StringToV8(isolate, kPageRequireGlobal))
           .ToLocal(&require) ||
      !require->IsFunction()) {
    return {};
  }
  return handle_scope.Escape(require.As<v8::Function>());
}

void PageNodeEnvironments::ReleaseFor(v8::Local<v8::Context> context) {
  const auto it = std::find_if(
      environments_.begin(), environments_.end(),
      [&](const NodeEnvironmentHandle& environment) { return environment->context() == context; });
  if (it == environments_.end())
    return;
  NodeEnvironmentHandle environment = std::move(*it);
  // Taken out of the list before Release, which may pick the list's last entry as the new current
  // environment: that must not be the one being freed.
  environments_.erase(it);
  Release(std::move(environment));
}

void PageNodeEnvironments::ReleaseAll() {
  // The list is emptied first, so releasing the current environment sets none in its place, not
  // one that is about to go too. The integration goes last, since Release still uses it. A second
  // call, as when the destructor follows an explicit one, finds an empty list and no integration
  // and does nothing.
  std::vector<NodeEnvironmentHandle> environments = std::move(environments_);
  for (NodeEnvironmentHandle& environment : environments)
    Release(std::move(environment));
  integration_.reset();
}

void PageNodeEnvironments::Release(NodeEnvironmentHandle environment) {
  v8::Isolate* isolate = environment->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(environment->context());
  // With A, B and C made in that order C is current: releasing C makes B current, while releasing
  // A changes nothing.
  if (integration_ && integration_->environment() == environment.get())
    integration_->set_environment(environments_.empty() ? nullptr : environments_.back().get());
  // Its handles and cleanup hooks go while the context still stands.
  node::Stop(environment->env(), node::StopFlags::kDoNotTerminateIsolate);
  environment.reset();
}

}  // namespace brindlex
