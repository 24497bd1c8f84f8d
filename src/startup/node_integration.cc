#include "src/startup/node_integration.h"

#include <node.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "engine/base/command_line.h"
#include "engine/base/current_thread.h"
#include "engine/base/environment.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/trace_event.h"
#include "engine/crash/crash_handler_client.h"
#include "src/startup/application_packaging.h"
#include "src/startup/archive_preload_modules.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/fault_error_box.h"
#include "src/startup/fuses.h"
#include "src/startup/node_environment.h"
#include "src/startup/node_options.h"

// The script engine's answer to a fault signal, exported by the library without a header in this
// Node's set: true when the fault was a WebAssembly memory trap, which it then handles.
namespace v8 {
V8_EXPORT bool TryHandleWebAssemblyTrapPosix(int sig_code, siginfo_t* info, void* context);
}  // namespace v8

namespace brindlex {

namespace {

bool g_node_initialized = false;

// The runtime's own trace category, and the event around each pass of the Node loop.
constexpr char kRuntimeTraceCategory[] = "brindlex";
constexpr char kLoopPassTraceEvent[] = "NodeIntegration::RunLoopOnce";

// Which command-line arguments Node may see: the debugging options while fuse 3 allows them, the
// always-passed options, and the end of the options.
bool IsPassedToNode(std::string_view argument) {
  const std::string_view name = NodeOptionName(argument);
  if (IsOptionIn(kDebuggingNodeOptions, name))
    return FuseCheck3();
  return IsOptionIn(kPassedNodeOptions, name) || argument == kEndOfOptions;
}

// Removed while fuse 2 is off (and Node is told not to read it); sanitised while it is on.
void TreatNodeOptionsVariable() {
  const std::unique_ptr<base::Environment> environment = base::Environment::Create();
  std::string value;
  if (!environment->GetVar(kNodeOptionsVariable, &value))
    return;
  if (!FuseAllowsNodeOptions()) {
    LOG(ERROR) << kNodeOptionsIgnoredMessage;
    environment->SetVar(kNodeOptionsVariable, "");
    return;
  }
  environment->SetVar(kNodeOptionsVariable,
                      SanitizeNodeOptionsValue(value, IsPackagedApplication()));
}

}  // namespace

// Wakes the embed thread after tasks of the owner's message loop that changed the Node loop.
class NodeIntegration::ScriptTaskObserver : public base::TaskObserver {
 public:
  explicit ScriptTaskObserver(NodeIntegration* integration) : integration_(integration) {}

  // base::TaskObserver:
  void WillProcessTask() override {}
  void DidProcessTask() override { integration_->WakeEmbedThreadIfLoopChanged(); }

 private:
  NodeIntegration* const integration_;
};

NodeIntegration::NodeIntegration(NodeIntegrationKind kind)
    : kind_(kind),
      loop_(kind == NodeIntegrationKind::kWebWorker ? &own_loop_ : uv_default_loop()),
      wakeup_handle_(new uv_async_t) {
  if (kind_ == NodeIntegrationKind::kWebWorker)
    CHECK_EQ(uv_loop_init(&own_loop_), 0);
  CHECK(loop_) << "libuv cannot create its default loop ";
}

NodeIntegration::~NodeIntegration() {
  StopEmbedThread();
  if (embed_thread_started_) {
    uv_close(reinterpret_cast<uv_handle_t*>(wakeup_handle_),
             [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
  } else {
    delete wakeup_handle_;
  }
  wakeup_handle_ = nullptr;

  if (kind_ == NodeIntegrationKind::kWebWorker) {
    uv_stop(loop_);
    uv_walk(
        loop_,
        [](uv_handle_t* handle, void*) {
          if (!uv_is_closing(handle))
            uv_close(handle, nullptr);
        },
        nullptr);
    while (uv_run(loop_, UV_RUN_DEFAULT) != 0) {
    }
    CHECK_EQ(uv_loop_close(loop_), 0) << "a web worker's loop still has work after draining ";
  }
}

void NodeIntegration::StopEmbedThread() {
  if (task_observer_) {
    base::CurrentThread::RemoveTaskObserver(task_observer_.get());
    task_observer_.reset();
  }
  if (!embed_thread_started_ || closed_.load())
    return;
  closed_.store(true);
  // The semaphore ends a wait for the next poll, the wake-up handle a poll in progress.
  uv_sem_post(&embed_semaphore_);
  WakePoll();
  CHECK_EQ(uv_thread_join(&embed_thread_), 0);
  uv_sem_destroy(&embed_semaphore_);
  weak_factory_.InvalidateWeakPtrs();
}

void NodeIntegration::NodeIntegrationInit(v8::Local<v8::Context> context) {
  RegisterBuiltinModules();
  RegisterNodePathProvider();
  TreatNodeOptionsVariable();

  const std::vector<std::string> arguments = NodeArgumentList();
  // The script engine environment has set V8 and its platform up already.
  uint64_t flags = node::ProcessInitializationFlags::kNoInitializeV8 |
                   node::ProcessInitializationFlags::kNoInitializeNodeV8Platform;
  // A utility process's children must not inherit the standard handles made for it.
  if (kind_ != NodeIntegrationKind::kUtility)
    flags |= node::ProcessInitializationFlags::kEnableStdioInheritance;
  if (!FuseAllowsNodeOptions())
    flags |= node::ProcessInitializationFlags::kDisableNodeOptionsEnv;
  std::unique_ptr<node::InitializationResult> result;
  {
    // Only the options variable: the command line passes no preload option to these roles.
    const std::unique_ptr<base::Environment> environment = base::Environment::Create();
    ArchivePreloadDeferral archive_preloads(environment.get(), /*arguments=*/nullptr);
    result = node::InitializeOncePerProcess(
        arguments, static_cast<node::ProcessInitializationFlags::Flags>(flags));
  }
  for (const std::string& error : result->errors())
    std::fprintf(stderr, "%s: %s\n", arguments[0].c_str(), error.c_str());
  if (result->exit_code() != 0) {
    std::fflush(stderr);
    std::exit(result->exit_code());
  }
  // The set-up reset every signal's action: the crash kit's handlers go back on top, and the
  // faults the script engine turns into script errors (WebAssembly's memory traps) stay its own.
  crash_kit::SetFirstChanceHandler(&v8::TryHandleWebAssemblyTrapPosix);
  crash_kit::ReinstallCrashSignalHandlers();
  // The main process always shows the user that it crashed; other roles only when asked.
  if (kind_ == NodeIntegrationKind::kMain || FaultDialogsRequested())
    AllowFaultErrorBox();
  g_node_initialized = true;
}

std::vector<std::string> NodeIntegration::NodeArgumentList() const {
  std::vector<std::string> arguments = {std::string(kNodeProgramName)};
  const base::CommandLine::StringVector argv = base::CommandLine::ForCurrentProcess()->argv();
  for (size_t i = 1; i < argv.size(); ++i) {
    if (IsPassedToNode(argv[i]))
      arguments.push_back(argv[i]);
  }
  if (kind_ == NodeIntegrationKind::kRenderer || kind_ == NodeIntegrationKind::kWebWorker)
    arguments.emplace_back(kNoNodeFetchOption);
  return arguments;
}

void NodeIntegration::PrepareEmbedThread() {
  if (embed_thread_started_)
    return;
  CHECK_EQ(uv_async_init(loop_, wakeup_handle_, nullptr), 0);
  // Only a wake-up: the loop's own work decides whether it is still alive.
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup_handle_));
  CHECK_EQ(uv_sem_init(&embed_semaphore_, 0), 0);
  weak_this_ = weak_factory_.GetWeakPtr();
  CHECK_EQ(uv_thread_create(&embed_thread_, &NodeIntegration::EmbedThreadMain, this), 0);
  embed_thread_started_ = true;
}

void NodeIntegration::StartLoopPolling() {
  CHECK(embed_thread_started_) << "PrepareEmbedThread() comes before StartLoopPolling() ";
  if (owner_task_runner_)
    return;
  owner_task_runner_ = base::SingleThreadTaskRunner::GetCurrentDefault();
  if (base::CurrentThread::IsSet()) {
    task_observer_ = std::make_unique<ScriptTaskObserver>(this);
    base::CurrentThread::AddTaskObserver(task_observer_.get());
  }
  RunLoopOnce();
}

void NodeIntegration::RunLoopOnce() {
  if (!environment_)
    return;
  v8::Isolate* isolate = environment_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(environment_->context());
  // Microtasks run where Node runs them, at the end of each callback, not in the middle of the
  // pass.
  const v8::MicrotasksPolicy policy = isolate->GetMicrotasksPolicy();
  isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
  // Outside the main process, whose engine loop traces its tasks itself.
  const bool traced = kind_ != NodeIntegrationKind::kMain;
  if (traced)
    TRACE_EVENT_BEGIN0(kRuntimeTraceCategory, kLoopPassTraceEvent);
  const bool more_work = uv_run(loop_, UV_RUN_NOWAIT) != 0 || DrainPlatformTasks();
  if (traced)
    TRACE_EVENT_END0(kRuntimeTraceCategory, kLoopPassTraceEvent);
  isolate->SetMicrotasksPolicy(policy);
  if (!more_work && QuitsWhenLoopIsIdle())
    base::RunLoop::QuitCurrentWhenIdle();

  // Before polling started there is no embed thread to release, or no owner for it to wake.
  if (!owner_task_runner_)
    return;
  if (!more_work && !QuitsWhenLoopIsIdle()) {
    // A loop without work has nothing to wait for, and its backend may stay readable for handles
    // it no longer serves (unreferenced ones): a poll would return at once, pass after pass. The
    // embed thread waits instead until a task of the owner gives the loop work again.
    embed_thread_parked_ = true;
    return;
  }
  poll_timeout_ms_.store(uv_backend_timeout(loop_));
  embed_thread_may_poll_ = true;
  embed_thread_woken_ = false;
  uv_sem_post(&embed_semaphore_);
}

void NodeIntegration::JoinApplicationCode() {
  if (kind_ != NodeIntegrationKind::kMain || !environment_)
    return;
  v8::HandleScope handle_scope(environment_->isolate());
  v8::Context::Scope context_scope(environment_->context());
  while (!application_code_loaded_ && !(shutdown_query_ && shutdown_query_.Run())) {
    // Nothing left that could load the application's code: the main loop takes over, and the
    // process lives on until the application quits.
    if (uv_run(loop_, UV_RUN_ONCE) == 0 && !DrainPlatformTasks())
      return;
  }
}

bool NodeIntegration::DrainPlatformTasks() {
  node::MultiIsolatePlatform* platform = node::GetMultiIsolatePlatform(environment_->env());
  if (!platform)
    return false;
  platform->DrainTasks(environment_->isolate());
  return uv_loop_alive(loop_) != 0;
}

// static
void NodeIntegration::EmbedThreadMain(void* data) {
  auto* integration = static_cast<NodeIntegration*>(data);
  for (;;) {
    uv_sem_wait(&integration->embed_semaphore_);
    if (integration->closed_.load())
      return;
    integration->PollEvents(integration->poll_timeout_ms_.load());
    if (integration->closed_.load())
      return;
    integration->WakeOwnerThread();
  }
}

void NodeIntegration::WakeOwnerThread() {
  owner_task_runner_->PostTask(FROM_HERE,
                               base::BindOnce(&NodeIntegration::RunLoopOnce, weak_this_));
}

void NodeIntegration::WakeEmbedThreadIfLoopChanged() {
  if (closed_.load())
    return;
  if (embed_thread_parked_) {
    if (uv_loop_alive(loop_) == 0)
      return;
    // The pass hands the embed thread the loop's new timeout and releases it.
    embed_thread_parked_ = false;
    owner_task_runner_->PostTask(FROM_HERE,
                                 base::BindOnce(&NodeIntegration::RunLoopOnce, weak_this_));
    return;
  }
  if (!embed_thread_may_poll_ || embed_thread_woken_)
    return;
  const int handed = poll_timeout_ms_.load();
  const int current = uv_backend_timeout(loop_);
  const bool due_sooner = current >= 0 && (handed < 0 || current < handed);
  if (!due_sooner && !LoopHasUnregisteredChanges())
    return;
  embed_thread_woken_ = true;
  WakePoll();
}

void NodeIntegration::WakePoll() {
  uv_async_send(wakeup_handle_);
}

bool IsNodeInitialized() {
  return g_node_initialized;
}

}  // namespace brindlex
