#include "src/startup/script_engine_environment.h"

#include <algorithm>

#include "engine/base/command_line.h"
#include "engine/base/current_thread.h"
#include "engine/base/logging.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/task_observer.h"
#include "engine/base/task_runner.h"
#include "engine/v8/per_isolate_data.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/startup/script_tracing_controller.h"

namespace brindlex {

namespace {

static_assert(kDefaultEngineFlags.size() == 29);

v8::Isolate* g_current_isolate = nullptr;

}  // namespace

// After every task of the main thread: Node's next-tick queue and the microtask queue, which a
// callback scope runs when it closes.
class ScriptEngineEnvironment::MicrotaskObserver : public base::TaskObserver {
 public:
  explicit MicrotaskObserver(v8::Isolate* isolate) : isolate_(isolate) {}

  // base::TaskObserver:
  void WillProcessTask() override {}
  void DidProcessTask() override {
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = isolate_->GetCurrentContext();
    // Before the Node environment exists, and after it is gone, there is no Node work to run.
    if (context.IsEmpty() || !node::GetCurrentEnvironment(context))
      return;
    node::CallbackScope scope(isolate_, v8::Object::New(isolate_), {0, 0});
  }

 private:
  v8::Isolate* const isolate_;
};

int PlatformWorkerCountFor(unsigned processor_count) {
  return std::clamp(static_cast<int>(std::min<unsigned>(processor_count, kMaximumPlatformWorkers)),
                    kMinimumPlatformWorkers, kMaximumPlatformWorkers);
}

void ConfigureHeapForMachineMemory(v8::ResourceConstraints* constraints) {
  // Node's rule: the machine's memory, or the cgroup's limit when that is lower. An explicit
  // --max-old-space-size still wins, since the engine reads its flags after the constraints.
  const uint64_t total_memory = uv_get_total_memory();
  const uint64_t constrained_memory = uv_get_constrained_memory();
  const uint64_t memory =
      constrained_memory > 0 ? std::min(total_memory, constrained_memory) : total_memory;
  if (memory > 0)
    constraints->ConfigureDefaults(memory, 0);
}

std::string EngineFlagsFor(std::string_view switch_value) {
  return std::string(switch_value) + std::string(kDefaultEngineFlags);
}

ScriptEngineEnvironment::ScriptEngineEnvironment(uv_loop_t* event_loop, bool install_hook)
    : ScriptEngineEnvironment(event_loop,
                              install_hook,
                              PlatformWorkerCountFor(uv_available_parallelism())) {}

ScriptEngineEnvironment::ScriptEngineEnvironment(uv_loop_t* event_loop,
                                                 bool install_hook,
                                                 int platform_workers)
    : install_hook_(install_hook), event_loop_(event_loop) {
  CHECK_GT(platform_workers, 0);
  isolate_ = CreateIsolate(event_loop, platform_workers);

  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = allocator_.get();
  ConfigureHeapForMachineMemory(&params.constraints);
  v8::Isolate::Initialize(isolate_, params);
  per_isolate_data_ = std::make_unique<v8_helpers::PerIsolateData>(
      isolate_, base::SingleThreadTaskRunner::GetCurrentDefault());

  locker_ = std::make_unique<v8::Locker>(isolate_);
  isolate_->Enter();
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = node::NewContext(isolate_);
  CHECK(!context.IsEmpty()) << "the script engine cannot make its default context ";
  context_.Reset(isolate_, context);
  context->Enter();
}

ScriptEngineEnvironment::~ScriptEngineEnvironment() {
  platform_->DrainTasks(isolate_);
  {
    v8::HandleScope handle_scope(isolate_);
    // The thread's tasks that will never run may hold script values (the promise of a script run
    // that failed when its renderer went, say): they go while their isolate still lives.
    base::SingleThreadTaskExecutor::DropPendingTasksOfCurrentThread();
    context()->Exit();
  }
  context_.Reset();
  // The binding helpers' data goes while the isolate is still entered, as it requires.
  per_isolate_data_.reset();
  isolate_->Exit();
  g_current_isolate = nullptr;

  bool platform_finished = false;
  platform_->AddIsolateFinishedCallback(
      isolate_, [](void* finished) { *static_cast<bool*>(finished) = true; }, &platform_finished);
  platform_->UnregisterIsolate(isolate_);
  if (microtask_observer_) {
    base::CurrentThread::RemoveTaskObserver(microtask_observer_.get());
    microtask_observer_.reset();
  }
  locker_.reset();
  isolate_->Dispose();
  isolate_ = nullptr;
  // The platform lets go of the isolate's data through a handle that the loop closes.
  while (!platform_finished)
    uv_run(event_loop_, UV_RUN_ONCE);

  // The engine was initialised with this platform, so it is disposed of before the platform goes.
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  platform_.reset();
  tracing_controller_.reset();
}

v8::Isolate* ScriptEngineEnvironment::CreateIsolate(uv_loop_t* event_loop, int platform_workers) {
  const std::string flags = EngineFlagsFor(
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kEngineFlagsSwitch));
  v8::V8::SetFlagsFromString(flags.data(), flags.size());

  tracing_controller_ = std::make_unique<ScriptTracingController>();
  platform_ = node::MultiIsolatePlatform::Create(platform_workers, tracing_controller_.get());
  v8::V8::InitializePlatform(platform_.get());
  v8::V8::Initialize();

  allocator_ = node::ArrayBufferAllocator::Create();
  v8::Isolate* isolate = v8::Isolate::Allocate();
  // Between allocation and initialisation, so that initialisation can use the platform.
  platform_->RegisterIsolate(isolate, event_loop);
  g_current_isolate = isolate;
  return isolate;
}

void ScriptEngineEnvironment::AttachNode() {
  if (microtask_observer_)
    base::CurrentThread::RemoveTaskObserver(microtask_observer_.get());
  microtask_observer_ = std::make_unique<MicrotaskObserver>(isolate_);
  base::CurrentThread::AddTaskObserver(microtask_observer_.get());
}

void ScriptEngineEnvironment::EndLoop() {
  {
    v8::HandleScope handle_scope(isolate_);
    DestroyExitCleanupObjects();
  }
  if (microtask_observer_) {
    base::CurrentThread::RemoveTaskObserver(microtask_observer_.get());
    microtask_observer_.reset();
  }
}

v8::Isolate* CurrentScriptIsolate() {
  CHECK(g_current_isolate) << "no script engine environment exists in this process ";
  return g_current_isolate;
}

}  // namespace brindlex
