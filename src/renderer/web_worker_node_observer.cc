#include "src/renderer/web_worker_node_observer.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/renderer/render_thread.h"

namespace brindlex {

namespace {

thread_local std::unique_ptr<WebWorkerNodeObserver> g_observer;

}  // namespace

WebWorkerNodeObserver::WebWorkerNodeObserver()
    : loop_integration_(NodeIntegration::Create(NodeIntegrationKind::kWebWorker)) {}

WebWorkerNodeObserver::~WebWorkerNodeObserver() {
  // The environment goes before the loop it runs on.
  if (environment_) {
    loop_integration_->set_environment(nullptr);
    environment_.reset();
  }
  loop_integration_.reset();
}

// static
WebWorkerNodeObserver* WebWorkerNodeObserver::ForCurrentThread() {
  return g_observer.get();
}

// static
void WebWorkerNodeObserver::WorkerContextCreated(v8::Local<v8::Context> context) {
  if (g_observer)
    return;
  content::RenderThread* render_thread = content::RenderThread::Get();
  if (!render_thread)
    return;
  g_observer.reset(new WebWorkerNodeObserver());
  WebWorkerNodeObserver* self = g_observer.get();
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  self->loop_integration_->PrepareEmbedThread();
  // The engine made the context: Node's own set-up of a context comes first.
  if (node::InitializeContext(context).IsNothing()) {
    LOG(ERROR) << "Node cannot set up a worker's script context";
    return;
  }
  // The platform the worker's isolate is registered with: the renderer's one.
  NodeEnvironmentHandle environment =
      NodeEnvironmentCreateFor(self->loop_integration_.get(), context, render_thread->platform());
  if (!environment)
    return;
  self->environment_ = environment;
  self->loop_integration_->set_environment(environment.get());
  LoadNodeEnvironment(self->loop_integration_.get(), environment.get());
  self->loop_integration_->StartLoopPolling();
}

// static
void WebWorkerNodeObserver::WorkerContextWillBeDestroyed(v8::Local<v8::Context> context) {
  if (!g_observer)
    return;
  std::unique_ptr<WebWorkerNodeObserver> observer = std::move(g_observer);
  NodeEnvironmentHandle environment = std::move(observer->environment_);
  if (!environment || environment->context() != context)
    return;
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  observer->loop_integration_->set_environment(nullptr);
  const v8::MicrotasksPolicy policy = isolate->GetMicrotasksPolicy();
  isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
  {
    // A worker being terminated runs no more script: its exit listeners then do not run.
    v8::TryCatch try_catch(isolate);
    static_cast<void>(node::EmitProcessExit(environment->env()));
  }
  // Its handles and cleanup hooks go while the context still stands.
  node::Stop(environment->env(), node::StopFlags::kDoNotTerminateIsolate);
  environment.reset();
  isolate->SetMicrotasksPolicy(policy);
}

}  // namespace brindlex
