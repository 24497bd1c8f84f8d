/*
 * Runs a renderer process's main thread: it owns the script engine's isolate, the libuv loop that
 * carries the engine's tasks, the IPC channel to the main process and the table of frames by
 * routing id. Construction starts the engine first and the channel second, then tells the host it
 * is ready; destruction takes them down in a strict order. Calls from the main process arrive
 * through mojom::Renderer, find their frame by id and go on to a frame method or, through
 * CallFrameHook, to a script hook. Engine tasks take another path: the loop's descriptor or a
 * posted timer wakes the thread, which pumps the loop and then runs microtasks. Unhandled promise
 * rejections are gathered as they happen and reported in a later task.
 */
#include "engine/renderer/render_thread.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/base/command_line.h"

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/content_client.h"
#include "engine/content/content_renderer_client.h"
#include "engine/content/content_switches.h"
#include "engine/content/result_codes.h"
#include "engine/renderer/devtools_agent.h"
#include "engine/renderer/dom_script.h"
#include "engine/renderer/editing.h"
#include "engine/renderer/fetch_natives.h"
#include "engine/renderer/websocket_natives.h"
#include "engine/renderer/window_natives.h"
#include "engine/v8/per_isolate_data.h"

namespace content {

namespace {

// One instance per process: the constructor checks that this is null before setting it, and the
// destructor clears it last. The engine's static callbacks have no other way to reach the thread.
RenderThread* g_render_thread = nullptr;

// Background threads of the script engine's platform in a renderer.
constexpr int kPlatformWorkers = 2;

}  // namespace

// Must run on a thread that has a current task runner, which is kept for timers and rejection
// reports. The quit closure becomes the channel's disconnect handler, so losing the main process
// ends the renderer.
RenderThread::RenderThread(ipc::MessagePipeHandle pipe, base::OnceClosure quit)
    : task_runner_(base::SingleThreadTaskRunner::GetCurrentDefault()), receiver_(this) {
  CHECK(!g_render_thread);
  g_render_thread = this;
  // Called before the isolate exists, the client's last chance to act before the engine is
  // configured and started.
  if (ContentClient* client = GetContentClient(); client && client->renderer())
    client->renderer()->RenderThreadWillStartScriptEngine();
  // Comes before the channel, because the calls that the channel delivers use the isolate.
  CreateIsolate();

  channel_ = std::make_unique<ipc::AssociatedInterfaceChannel>(
      std::move(pipe), ipc::AssociatedInterfaceChannel::Side::kSecond);
  channel_->registry()->Add(
      mojom::Renderer::Name_,
      base::BindRepeating(
          [](RenderThread* self, ipc::EndpointHandle handle) {
            // The receiver is bound once. A later request for the same interface returns here, and
            // its handle is dropped with the lambda's argument.
            if (self->receiver_.is_bound())
              return;
            self->receiver_.Bind(
                ipc::PendingAssociatedReceiver<mojom::Renderer>(std::move(handle)));
          },
          this));
  channel_->GetInterface(&host_);
  channel_->set_disconnect_handler(std::move(quit));

  if (ContentClient* client = GetContentClient(); client && client->renderer())
    client->renderer()->RenderThreadStarted();
  // Sent last, so the host hears of the renderer only after the interface is registered, the
  // disconnect handler is set and the client has had its started call.
  host_->RendererReady();
}

// The order matters throughout: script handles, channel, loop watch, platform tasks, isolate,
// loop, engine, platform. Each step still needs something that a later one destroys.
RenderThread::~RenderThread() {
  // A rejection report that is still posted must not run against a thread that is partly torn
  // down.
  weak_factory_.InvalidateWeakPtrs();
  {
    // The inner block ends the locker and the isolate scope before Dispose, since neither may
    // outlive the isolate.
    v8::Locker locker(isolate_);
    v8::Isolate::Scope isolate_scope(isolate_);
    devtools_inspector_.reset();
    frames_.clear();
    // The thread's own handles go while their isolate lives, and so does what the client keeps.
    rejections_.clear();
    dom_script_.Reset();
    compiled_scripts_.clear();
    global_template_.Reset();
    if (ContentClient* client = GetContentClient(); client && client->renderer()) {
      v8::HandleScope handle_scope(isolate_);
      client->renderer()->RenderThreadWillExit();
    }
  }
  // Incoming calls would reach for the isolate, so the channel goes while the isolate is still
  // there.
  channel_.reset();
  loop_watch_.Stop();
  // uv_close only marks the handle; the closing completes in a later turn of the loop, which the
  // wait below provides. Until then uv_loop_close would refuse with a busy error.
  uv_close(reinterpret_cast<uv_handle_t*>(&loop_keeper_), nullptr);
  // Tasks already queued may touch the isolate, so they are run before it is unregistered and
  // disposed.
  platform_->DrainTasks(isolate_);
  bool finished = false;
  // Registered before UnregisterIsolate, because that call starts the shutdown whose end this
  // reports. The flag lives on this stack frame, which is one more reason to wait for it below.
  platform_->AddIsolateFinishedCallback(
      isolate_, [](void* done) { *static_cast<bool*>(done) = true; }, &finished);
  platform_->UnregisterIsolate(isolate_);
  // Pairs with the Enter in CreateIsolate; an isolate must not be disposed while a thread is still
  // inside it.
  isolate_->Exit();
  isolate_->Dispose();
  // The platform closes its own handles on this loop, and their close callbacks run only when the
  // loop turns.
  while (!finished)
    uv_run(&loop_, UV_RUN_ONCE);
  uv_loop_close(&loop_);
  // V8 may still use the platform while it shuts down, so the platform object is freed only after
  // both dispose calls.
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  platform_.reset();
  // Kept valid until the engine is gone, since OnPromiseReject uses Get() without a null check.
  g_render_thread = nullptr;
}

// static
RenderThread* RenderThread::Get() {
  return g_render_thread;
}

// Adapts the host's GetProcessAssociatedInterface call to the provider interface, so callers can
// ask for process-wide interfaces as they would on any provider. It keeps a plain pointer to the
// thread, which owns it.
class RenderThread::ProcessInterfaces : public ipc::AssociatedInterfaceProvider {
 public:
  explicit ProcessInterfaces(RenderThread* thread) : thread_(thread) {}

  void GetInterface(const std::string& name, ipc::EndpointHandle handle) override {
    thread_->host()->GetProcessAssociatedInterface(name, std::move(handle));
  }
  using ipc::AssociatedInterfaceProvider::GetInterface;

 private:
  RenderThread* const thread_;
};

// Built on first use and then reused; the thread keeps ownership of the returned pointer.
ipc::AssociatedInterfaceProvider* RenderThread::GetRemoteProcessAssociatedInterfaces() {
  if (!process_interfaces_)
    process_interfaces_ = std::make_unique<ProcessInterfaces>(this);
  return process_interfaces_.get();
}

void RenderThread::BindHostReceiver(ipc::GenericPendingReceiver receiver) {
  if (!receiver.is_valid())
    return;
  // The name is copied before PassPipe gives the pipe away, as the host needs both to find the
  // implementation.
  const std::string name = receiver.interface_name();
  host_->BindHostReceiver(name, receiver.PassPipe());
}

// Brings up the loop, platform, V8 and isolate in the order they depend on one another, and leaves
// the isolate entered on this thread until the destructor. It runs once per process, as V8 cannot
// be initialized again after it is disposed.
void RenderThread::CreateIsolate() {
  // As the main process's engine, the renderers' follows the flags of the command line.
  if (base::CommandLine::InitializedForCurrentProcess()) {
    const std::string flags =
        base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(switches::kJavaScriptFlags);
    // Flags have to be in place before V8::Initialize, which reads them while setting up.
    v8::V8::SetFlagsFromString(flags.data(), flags.size());
  }
  CHECK_EQ(uv_loop_init(&loop_), 0);
  // This handle is never signalled here; it exists to keep the loop alive. A loop without active
  // handles reports a timeout of 0 instead of -1, which would make ScheduleLoopTimer post a
  // wake-up every millisecond.
  CHECK_EQ(uv_async_init(&loop_, &loop_keeper_, nullptr), 0);
  platform_ = node::MultiIsolatePlatform::Create(kPlatformWorkers);
  v8::V8::InitializePlatform(platform_.get());
  v8::V8::Initialize();
  allocator_ = node::ArrayBufferAllocator::Create();
  // Allocate and Initialize are separate so that the platform can learn of the isolate in between:
  // initialization may already ask the platform for this isolate's task runner.
  isolate_ = v8::Isolate::Allocate();
  platform_->RegisterIsolate(isolate_, &loop_);
  v8::Isolate::CreateParams params;
  // The isolate keeps only this raw pointer, so allocator_ must live until the isolate is
  // disposed.
  params.array_buffer_allocator = allocator_.get();
  v8::Isolate::Initialize(isolate_, params);
  isolate_->Enter();
  // Both handlers are static and receive no thread pointer. The rejection handler finds the thread
  // through Get(), so g_render_thread has to be set before script can run.
  isolate_->SetPromiseRejectCallback(&RenderThread::OnPromiseReject);
  isolate_->SetOOMErrorHandler(&RenderThread::OnOutOfMemory);
  // The platform's foreground tasks wake the loop; the loop's descriptor wakes this thread.
  if (ipc::MessagePumpEpoll* pump = ipc::MessagePumpEpoll::Current())
    loop_watch_.Watch(pump, uv_backend_fd(&loop_), ipc::FdWatchController::kRead, this);
}

// Nothing is read from the descriptor here: it is the loop's own polling descriptor, and running
// the loop is what consumes the events behind it.
void RenderThread::OnFdReadable(int fd) {
  RunScriptEngineTasks();
}

void RenderThread::RunScriptEngineTasks() {
  PumpScriptEngine();
  // The platform's tasks settle promises outside any script (an asynchronous wait's time-out):
  // their reactions run now, as after any task of the page.
  isolate_->PerformMicrotaskCheckpoint();
}

void RenderThread::PumpScriptEngine() {
  // A loop is not run from inside its own callbacks: script that a platform task runs may come
  // back here, and the pass under way goes on with the rest.
  if (pumping_)
    return;
  // Set around uv_run only. A nested call returns early without scheduling a timer, and the outer
  // call does that once its pass is over.
  pumping_ = true;
  // NOWAIT handles what is ready and returns without blocking, so the thread gets back to its IPC
  // messages.
  uv_run(&loop_, UV_RUN_NOWAIT);
  pumping_ = false;
  ScheduleLoopTimer();
}

DevToolsInspector* RenderThread::GetDevToolsInspector() {
  if (!devtools_inspector_)
    devtools_inspector_ = std::make_unique<DevToolsInspector>(this);
  return devtools_inspector_.get();
}

// Compiled once and kept unbound, so the same compiled script can be bound to each new context.
// The result is a local handle, so the caller needs an open HandleScope. A failure to compile this
// built-in source ends the process.
v8::Local<v8::UnboundScript> RenderThread::DomScript() {
  if (dom_script_.IsEmpty()) {
    v8::ScriptCompiler::Source source(
        v8::String::NewFromUtf8(isolate_, renderer::kDomScript).ToLocalChecked());
    dom_script_.Reset(isolate_,
                      v8::ScriptCompiler::CompileUnboundScript(isolate_, &source).ToLocalChecked());
  }
  return dom_script_.Get(isolate_);
}

// Compiles a source on first request and serves the cached script afterwards. Unlike DomScript, it
// reports failure with an empty result. The caller must have a HandleScope open and a way to deal
// with the pending exception.
v8::MaybeLocal<v8::UnboundScript> RenderThread::CompiledScript(const char* source) {
  // The lookup creates an empty entry for a new source. If compilation fails, the entry stays
  // empty and the next call tries again.
  v8::Global<v8::UnboundScript>& compiled = compiled_scripts_[source];
  if (compiled.IsEmpty()) {
    v8::Local<v8::String> text;
    v8::Local<v8::UnboundScript> script;
    if (!v8::String::NewFromUtf8(isolate_, source).ToLocal(&text))
      return {};
    v8::ScriptCompiler::Source script_source(text);
    if (!v8::ScriptCompiler::CompileUnboundScript(isolate_, &script_source).ToLocal(&script))
      return {};
    compiled.Reset(isolate_, script);
  }
  return compiled.Get(isolate_);
}

// One template shared by all callers. The child frame indices are added before it is cached,
// because a template should not change once objects have been made from it.
v8::Local<v8::ObjectTemplate> RenderThread::GlobalTemplate() {
  if (global_template_.IsEmpty()) {
    v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate_);
    AddChildFrameIndices(global);
    global_template_.Reset(isolate_, global);
  }
  return global_template_.Get(isolate_);
}

// Covers the loop's timers, which do not make its descriptor readable. Turns the time to the
// nearest one into a delayed task on this thread.
void RenderThread::ScheduleLoopTimer() {
  // Negative while no timer of the loop is pending: the loop's descriptor wakes the thread for
  // anything else.
  const int timeout = uv_backend_timeout(&loop_);
  if (timeout < 0)
    return;
  // At least 1 ms: a timeout of 0 becomes 1, which leaves room for other tasks between pumps,
  // while 250 stays 250.
  const base::TimeDelta delay = base::Milliseconds(std::max(timeout, 1));
  const base::TimeTicks due = base::TimeTicks::Now() + delay;
  // Every pump asks for a timer: one pending at a time, the earliest, or each navigation would
  // start another chain of wake-ups that never ends.
  if (loop_timer_due_ <= due)
    return;
  loop_timer_due_ = due;
  // Voids the pointer held by the timer being replaced. This factory serves only the loop timer,
  // so the pending rejection report, which uses weak_factory_, is untouched.
  loop_timer_factory_.InvalidateWeakPtrs();
  task_runner_->PostDelayedTask(FROM_HERE,
                                base::BindOnce(
                                    [](RenderThread* self) {
                                      // Reset before the pump, which schedules the next timer.
                                      // With the old due time left in place, every later request
                                      // would look later than a pending one and no timer would be
                                      // posted again.
                                      self->loop_timer_due_ = base::TimeTicks::Max();
                                      self->RunScriptEngineTasks();
                                    },
                                    loop_timer_factory_.GetWeakPtr()),
                                delay);
}

// static
void RenderThread::OnOutOfMemory(const char* location, bool is_heap_oom) {
  // A page that fills the heap is the page's doing, not a fault of the renderer: the process ends
  // with the code its host reports as out of memory. Nothing is allocated on the way out.
  static constexpr char kLine[] = "brindlex: the renderer's script engine ran out of memory\n";
  // A direct write needs no heap and no stdio buffer. The size leaves out the literal's
  // terminating zero, and the result is taken only because there is nothing to do if the write
  // fails.
  ssize_t written = write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
  static_cast<void>(written);
  // _exit skips exit handlers and static destructors, which could allocate or call into the
  // exhausted engine.
  _exit(kExitCodeOutOfMemory);
}

// static
void RenderThread::OnPromiseReject(v8::PromiseRejectMessage message) {
  RenderThread* self = Get();
  v8::Isolate* isolate = self->isolate_;
  v8::Local<v8::Promise> promise = message.GetPromise();
  if (message.GetEvent() == v8::kPromiseHandlerAddedAfterReject) {
    auto& pending = self->rejections_;
    // Finds nothing if the rejection was already reported, since the report took the whole list.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const Rejection& rejection) {
                                   return rejection.promise.Get(isolate) == promise;
                                 }),
                  pending.end());
    return;
  }
  if (message.GetEvent() != v8::kPromiseRejectWithNoHandler)
    return;
  // Only the entry that makes the list non-empty posts a task; others join that batch. If a
  // handler empties the list and a new rejection follows, two tasks are pending: the first reports
  // everything and the second finds an empty list.
  if (self->rejections_.empty()) {
    self->task_runner_->PostTask(
        FROM_HERE, base::BindOnce([](RenderThread* thread) { thread->ReportUnhandledRejections(); },
                                  self->weak_factory_.GetWeakPtr()));
  }
  // The reason may come as an empty handle, which cannot be passed to a hook, so undefined takes
  // its place.
  v8::Local<v8::Value> reason = message.GetValue();
  self->rejections_.push_back(Rejection{
      v8::Global<v8::Promise>(isolate, promise),
      v8::Global<v8::Value>(
          isolate, reason.IsEmpty() ? v8::Local<v8::Value>(v8::Undefined(isolate)) : reason)});
}

// Hands each collected rejection to the hook of the script world it arose in, found through the
// native link stored in the promise's creation context.
void RenderThread::ReportUnhandledRejections() {
  // The list is moved out first. Hooks run script that may reject more promises, and these start a
  // new batch with its own task instead of changing the vector being walked.
  std::vector<Rejection> rejections = std::move(rejections_);
  v8::HandleScope handle_scope(isolate_);
  for (Rejection& rejection : rejections) {
    v8::Local<v8::Promise> promise = rejection.promise.Get(isolate_);
    v8::Local<v8::Context> context;
    // Reading an embedder slot that a context does not have is fatal in V8, so the field count is
    // tested first. Contexts without the frame link slot are passed over.
    if (!promise->GetCreationContext().ToLocal(&context) ||
        context->GetNumberOfEmbedderDataFields() <= RenderFrame::kFrameLinkSlot) {
      continue;
    }
    auto* link = static_cast<RenderFrame::NativeLink*>(
        context->GetAlignedPointerFromEmbedderData(RenderFrame::kFrameLinkSlot));
    // The link can exist while its frame pointer is null, so both are tested.
    if (link && link->frame)
      link->frame->CallWorldHook(link->world_id, "reportRejection",
                                 {rejection.reason.Get(isolate_), promise});
  }
  // The hooks may have left new platform tasks, and the loop's next timer may have changed.
  PumpScriptEngine();
}

// The thread owns the link, and the caller gets a plain pointer. Holding each link by unique_ptr
// keeps its address stable while links_ grows, which matters because contexts store that address.
RenderFrame::NativeLink* RenderThread::NewNativeLink(RenderFrame* frame, int world_id) {
  links_.push_back(std::make_unique<RenderFrame::NativeLink>());
  links_.back()->frame = frame;
  links_.back()->world_id = world_id;
  return links_.back().get();
}

RenderFrame* RenderThread::FindFrame(int routing_id) const {
  const auto it = frames_.find(routing_id);
  return it == frames_.end() ? nullptr : it->second.get();
}

// Several frames may share a node id, so the whole table is searched and one with a main world
// context is preferred. If routing ids 3 and 5 both have node id 7 and only 5 has a context, 5 is
// returned. Ids of 0 or below match nothing.
RenderFrame* RenderThread::FindFrameByNodeId(int frame_tree_node_id) const {
  // GetMainWorldContext creates a local handle for each frame tested.
  v8::HandleScope handle_scope(isolate_);
  RenderFrame* found = nullptr;
  for (const auto& [routing_id, frame] : frames_) {
    if (frame_tree_node_id <= 0 || frame->frame_tree_node_id() != frame_tree_node_id)
      continue;
    if (!found || !frame->GetMainWorldContext().IsEmpty())
      found = frame.get();
  }
  return found;
}

// Adds a child from within the renderer: the parent must not be null, its hidden state is
// inherited, and no FrameCreated message is sent. The routing id must be new, as an existing entry
// would be replaced.
RenderFrame* RenderThread::AddChildFrame(int routing_id,
                                         int frame_tree_node_id,
                                         RenderFrame* parent,
                                         const std::string& name) {
  auto frame = std::make_unique<RenderFrame>(this, routing_id, frame_tree_node_id, parent, name,
                                             parent->hidden_);
  RenderFrame* child = frame.get();
  frames_[routing_id] = std::move(frame);
  parent->AddChild(child);
  return child;
}

// Removes a frame with its whole subtree, children first, so that no child outlives the parent it
// points to. An unknown id is ignored.
void RenderThread::RemoveFrame(int routing_id) {
  auto it = frames_.find(routing_id);
  if (it == frames_.end())
    return;
  RenderFrame* frame = it->second.get();
  // Walks a copy, because each recursive call takes the child out of this frame's own list.
  for (RenderFrame* child : std::vector<RenderFrame*>(frame->children()))
    RemoveFrame(child->routing_id());
  if (frame->parent())
    frame->parent()->RemoveChild(frame);
  // Destroying the frame may create local handles, and callers need not have a scope open.
  v8::HandleScope handle_scope(isolate_);
  frames_.erase(routing_id);
}

// mojom::Renderer:

void RenderThread::CreateFrame(const mojom::CreateFrameParams& params) {
  // Ids must be positive and unused; otherwise the request is dropped and the host gets no
  // FrameCreated.
  if (params.routing_id <= 0 || frames_.count(params.routing_id))
    return;
  // A parent id that is not in the table gives a null parent, and the frame is created without
  // one.
  RenderFrame* parent =
      params.parent_routing_id > 0 ? FindFrame(params.parent_routing_id) : nullptr;
  auto frame = std::make_unique<RenderFrame>(this, params.routing_id, params.frame_tree_node_id,
                                             parent, params.name, params.hidden);
  if (parent)
    parent->AddChild(frame.get());
  frames_[params.routing_id] = std::move(frame);
  host_->FrameCreated(params.routing_id);
}

void RenderThread::DeleteFrame(int32_t routing_id) {
  RenderFrame* frame = FindFrame(routing_id);
  if (!frame)
    return;
  // Read before RemoveFrame, which frees the frame. The parent then checks its own load again, as
  // it now has one child fewer.
  RenderFrame* parent = frame->parent();
  RemoveFrame(routing_id);
  if (parent)
    parent->MaybeFinishLoad();
}

void RenderThread::CommitNavigation(int32_t routing_id,
                                    const mojom::CommitNavigationParams& params) {
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->CommitNavigation(params);
}

void RenderThread::DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) {
  RenderFrame* frame = FindFrame(routing_id);
  // A missing frame answers true, so the main process gets its reply even when the frame went away
  // in the meantime.
  std::move(callback).Run(frame ? frame->DispatchBeforeUnload() : true);
}

void RenderThread::DispatchUnload(int32_t routing_id, base::OnceClosure callback) {
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->DispatchUnload();
  // Replies whether or not the frame was found, and only after its unload handling has returned.
  std::move(callback).Run();
}

void RenderThread::ExecuteScript(int32_t routing_id,
                                 int32_t world_id,
                                 const std::string& script,
                                 ScriptResultCallback callback) {
  RenderFrame* frame = FindFrame(routing_id);
  if (!frame) {
    std::move(callback).Run(false, "the frame was removed");
    return;
  }
  frame->ExecuteScript(world_id, script, std::move(callback));
}

void RenderThread::SetPageHidden(int32_t routing_id, bool hidden) {
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->SetHidden(hidden);
}

void RenderThread::Ping(base::OnceClosure callback) {
  std::move(callback).Run();
}

void RenderThread::GetAssociatedInterface(int32_t routing_id,
                                          const std::string& name,
                                          ipc::EndpointHandle handle) {
  // Without the frame the handle goes out of scope here, which closes the main process's end.
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->GetAssociatedInterfaceRegistry()->TryBind(name, std::move(handle));
}

// Calls a named script hook in a frame, then lets the frame do its work after script. The result
// is empty if the frame is unknown or the hook gave no value. It is a local handle, so the caller
// must keep a HandleScope open around the call.
v8::MaybeLocal<v8::Value> RenderThread::CallFrameHook(int32_t routing_id,
                                                      const char* name,
                                                      std::vector<v8::Local<v8::Value>> arguments) {
  RenderFrame* frame = FindFrame(routing_id);
  if (!frame)
    return v8::MaybeLocal<v8::Value>();
  // The hook's script may remove this very frame. The weak pointer tells afterwards whether it
  // still exists, so AfterScript is not called on a freed frame.
  base::WeakPtr<RenderFrame> alive = frame->weak_factory_.GetWeakPtr();
  v8::MaybeLocal<v8::Value> result = frame->CallHook(name, std::move(arguments));
  if (alive)
    frame->AfterScript();
  return result;
}

void RenderThread::UpdateVisualProperties(int32_t routing_id, bool fullscreen) {
  v8::HandleScope handle_scope(isolate_);
  CallFrameHook(routing_id, "fullscreenChanged", {v8::Boolean::New(isolate_, fullscreen)});
}

void RenderThread::UpdateMediaValues(int32_t routing_id, const mojom::MediaValues& media) {
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->UpdateMediaValues(media);
}

void RenderThread::PointerLockResponse(int32_t routing_id, int32_t result) {
  v8::HandleScope handle_scope(isolate_);
  CallFrameHook(routing_id, "pointerLockResult", {v8::Integer::New(isolate_, result)});
}

void RenderThread::PointerLockLost(int32_t routing_id) {
  v8::HandleScope handle_scope(isolate_);
  CallFrameHook(routing_id, "pointerLockLost", {});
}

void RenderThread::NotifyUserActivation(int32_t routing_id) {
  v8::HandleScope handle_scope(isolate_);
  CallFrameHook(routing_id, "userActivated", {});
}

void RenderThread::NavigationEndedWithoutCommit(int32_t routing_id) {
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->NavigationEndedWithoutCommit();
}

void RenderThread::KeyboardLockResponse(int32_t routing_id, bool allowed) {
  v8::HandleScope handle_scope(isolate_);
  CallFrameHook(routing_id, "keyboardLockResult", {v8::Boolean::New(isolate_, allowed)});
}

void RenderThread::DispatchKeyboardEvent(int32_t routing_id,
                                         const mojom::KeyboardEventParams& event,
                                         BoolCallback callback) {
  v8::HandleScope handle_scope(isolate_);
  // The length is passed explicitly and counts UTF-16 units, so text with embedded zeros arrives
  // whole.
  v8::Local<v8::Value> text =
      v8::String::NewFromTwoByte(isolate_, reinterpret_cast<const uint16_t*>(event.text.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(event.text.size()))
          .ToLocalChecked();
  v8::Local<v8::Value> prevented;
  // Handled means that the hook returned exactly true. A missing frame, a failed call or a merely
  // truthy value such as 1 counts as not handled, and the callback runs in each case.
  const bool handled = CallFrameHook(routing_id, "dispatchKey",
                                     {v8::Integer::New(isolate_, event.type),
                                      v8::Integer::New(isolate_, event.modifiers),
                                      v8::Integer::New(isolate_, event.windows_key_code), text})
                           .ToLocal(&prevented) &&
                       prevented->IsTrue();
  std::move(callback).Run(handled);
}

void RenderThread::DispatchWheelEvent(int32_t routing_id,
                                      int32_t modifiers,
                                      float delta_x,
                                      float delta_y,
                                      BoolCallback callback) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> prevented;
  // As for keys, only a strict true from the hook counts, and the sender gets its answer even
  // without a frame.
  const bool handled =
      CallFrameHook(routing_id, "dispatchWheel",
                    {v8::Integer::New(isolate_, modifiers), v8::Number::New(isolate_, delta_x),
                     v8::Number::New(isolate_, delta_y)})
          .ToLocal(&prevented) &&
      prevented->IsTrue();
  std::move(callback).Run(handled);
}

void RenderThread::DispatchMouseEvent(int32_t routing_id,
                                      const mojom::MouseEventParams& event,
                                      BoolCallback callback) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> prevented;
  const bool handled =
      CallFrameHook(
          routing_id, "dispatchMouse",
          {v8::Integer::New(isolate_, event.type), v8::Integer::New(isolate_, event.button),
           v8::Number::New(isolate_, event.x), v8::Number::New(isolate_, event.y),
           v8::Integer::New(isolate_, event.modifiers),
           v8::Integer::New(isolate_, event.click_count)})
          .ToLocal(&prevented) &&
      prevented->IsTrue();
  std::move(callback).Run(handled);
}

// Runs the search in the page's script and reports its counts. The hook answers an array of total
// matches and active match, so [5, 2] becomes 5 matches with the second active.
void RenderThread::Find(int32_t routing_id, const mojom::FindParams& params) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> text =
      v8::String::NewFromTwoByte(isolate_, reinterpret_cast<const uint16_t*>(params.text.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(params.text.size()))
          .ToLocalChecked();
  mojom::FindReplyParams reply;
  reply.request_id = params.request_id;
  v8::Local<v8::Value> result;
  // Any other outcome, such as a missing frame or a result that is not an array, skips the counts,
  // but the reply still goes out with its request id.
  if (CallFrameHook(routing_id, "find",
                    {text, v8::Boolean::New(isolate_, params.forward),
                     v8::Boolean::New(isolate_, params.match_case),
                     v8::Boolean::New(isolate_, params.new_session)})
          .ToLocal(&result) &&
      result->IsArray()) {
    // Looked up again, because the hook's script may have removed the frame. Without a context the
    // array's elements cannot be read.
    RenderFrame* frame = FindFrame(routing_id);
    v8::Local<v8::Context> context =
        frame ? frame->GetMainWorldContext() : v8::Local<v8::Context>();
    v8::Local<v8::Value> matches;
    v8::Local<v8::Value> active;
    if (!context.IsEmpty() && result.As<v8::Array>()->Get(context, 0).ToLocal(&matches) &&
        result.As<v8::Array>()->Get(context, 1).ToLocal(&active)) {
      // An element that cannot be converted to a number counts as 0.
      reply.number_of_matches = matches->Int32Value(context).FromMaybe(0);
      reply.active_match_ordinal = active->Int32Value(context).FromMaybe(0);
    }
  }
  // The model has no layout: a match's rectangle is empty.
  host_->FindReply(routing_id, reply);
}

void RenderThread::StopFinding(int32_t routing_id, int32_t action) {
  v8::HandleScope handle_scope(isolate_);
  CallFrameHook(routing_id, "stopFinding", {v8::Integer::New(isolate_, action)});
}

void RenderThread::ExecuteEditCommand(int32_t routing_id,
                                      const mojom::EditCommandParams& params,
                                      EditCommandCallback callback) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Value> text =
      v8::String::NewFromTwoByte(isolate_, reinterpret_cast<const uint16_t*>(params.text.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(params.text.size()))
          .ToLocalChecked();
  // The hook answers the text the command copied, or null.
  v8::Local<v8::Value> copied;
  std::u16string copied_text;
  const bool did_copy =
      CallFrameHook(routing_id, kEditCommandHook,
                    {v8::Integer::New(isolate_, static_cast<int32_t>(params.command)), text,
                     v8::Integer::New(isolate_, params.start_adjust),
                     v8::Integer::New(isolate_, params.end_adjust)})
          .ToLocal(&copied) &&
      copied->IsString();
  if (did_copy) {
    v8::Local<v8::String> string = copied.As<v8::String>();
    // Length counts UTF-16 units, as u16string does, so the string is sized exactly before V8
    // writes into it. The zero that Write appends by default falls on the string's own terminator.
    copied_text.resize(string->Length());
    string->Write(isolate_, reinterpret_cast<uint16_t*>(copied_text.data()));
  }
  std::move(callback).Run(did_copy, copied_text);
}

void RenderThread::InsertStyleSheet(int32_t routing_id,
                                    const std::string& css,
                                    int32_t origin,
                                    StyleSheetKeyCallback callback) {
  RenderFrame* frame = FindFrame(routing_id);
  // Only the exact value of kUser selects the user origin; any other number is treated as author.
  const auto style_origin = origin == static_cast<int32_t>(mojom::CssOrigin::kUser)
                                ? RenderFrame::StyleOrigin::kUser
                                : RenderFrame::StyleOrigin::kAuthor;
  std::move(callback).Run(frame ? frame->InsertStyleSheet(css, style_origin) : std::string());
}

void RenderThread::RemoveInsertedStyleSheet(int32_t routing_id, const std::string& key) {
  if (RenderFrame* frame = FindFrame(routing_id))
    frame->RemoveInsertedStyleSheet(key);
}

// The fetch's own id names whom its answers are for; the frame's is not needed.
void RenderThread::FetchResponseStarted(int32_t routing_id, const mojom::FetchResponseHead& head) {
  DispatchFetchHead(head);
}

void RenderThread::FetchBodyChunk(int32_t routing_id, int32_t fetch_id, std::string_view chunk) {
  DispatchFetchChunk(fetch_id, chunk);
}

void RenderThread::FetchFinished(int32_t routing_id, int32_t fetch_id, int32_t net_error) {
  DispatchFetchEnd(fetch_id, net_error);
}

// The event goes straight to the socket dispatcher with no frame lookup, so it is passed on even
// if the frame has been removed.
void RenderThread::WebSocketEventReceived(int32_t routing_id, const mojom::WebSocketEvent& event) {
  DispatchWebSocketEvent(event);
}

// Rebuilds a posted message in the target frame's main world and hands it to the receiving hook.
// Without the frame or its context the message is dropped.
void RenderThread::DeliverWindowMessage(int32_t routing_id, mojom::WindowMessage message) {
  RenderFrame* frame = FindFrame(routing_id);
  if (!frame)
    return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = frame->GetMainWorldContext();
  if (context.IsEmpty())
    return;
  v8::Local<v8::Value> data;
  v8::Local<v8::Array> ports;
  {
    // Needed only while the ports and the data are created in this context. The handles themselves
    // belong to the outer HandleScope and stay valid for the hook call.
    v8::Context::Scope context_scope(context);
    // A message that does not read in this document is dropped, as an undeliverable one is (its
    // ports close).
    ports = EntanglePorts(context, std::move(message.ports));
    if (!ReadWindowMessage(context, message.data, ports).ToLocal(&data))
      return;
  }
  CallFrameHook(
      routing_id, "receiveWindowMessage",
      {data,
       v8::String::NewFromUtf8(isolate_, message.origin.data(), v8::NewStringType::kNormal,
                               static_cast<int>(message.origin.size()))
           .ToLocalChecked(),
       v8::Integer::New(isolate_, message.node_id), ports});
}

}  // namespace content
