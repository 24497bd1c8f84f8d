/*
 * Runs a page's workers, each on a thread with its own V8 isolate and libuv loop. A host on the
 * render thread fetches the script, starts the thread and creates the worker's global, whose
 * script then runs before the thread settles into its message loop. Messages to the worker are
 * posted to its thread; what the worker sends back is posted with its id, and the host is looked
 * up when that task runs. The two sides share one locked object, through which the render thread
 * answers blocking script fetches and stops running script. Stopping has a fixed order: terminate,
 * shut down on the worker's thread, join, then destroy the global.
 */
#include "engine/renderer/dedicated_worker.h"

#include <uv.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/sys_info.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread.h"
#include "engine/base/time.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/content_client.h"
#include "engine/content/content_renderer_client.h"
#include "engine/content/web_preferences.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/fetch_natives.h"
#include "engine/renderer/page_message_port.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"
#include "engine/renderer/secure_context.h"
#include "engine/renderer/serialized_script_value.h"
#include "engine/renderer/web_interfaces.h"
#include "engine/renderer/worker_global_script.h"
#include "engine/renderer/worker_script.h"
#include "engine/url/url.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// What the page's Worker script hears (worker_script.h).
enum WorkerEvent {
  // These numbers go to the page's script as the first argument of an event call, with the
  // worker's id second, so both sides have to agree on them.
  kWorkerMessageEvent = 0,
  kWorkerMessageErrorEvent = 1,
  kWorkerErrorEvent = 2,
  kWorkerLoadFailedEvent = 3,
};

// Falls back to the empty string when the text can't be converted, so callers can pass the result
// to V8 without testing it.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  v8::Local<v8::String> value;
  if (!Utf8ToScript(isolate, text).ToLocal(&value))
    return v8::String::Empty(isolate);
  return value;
}

// An empty handle or a failed conversion gives an empty string. The empty check matters for
// exceptions read from a TryCatch that caught nothing.
std::string Utf8Of(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::string text;
  if (value.IsEmpty() || !ScriptToUtf8(isolate, value, &text))
    return {};
  return text;
}

// What both threads of a worker share. The render thread ends the worker through it: the script
// that runs is stopped (the engine's termination, which may be asked from any thread) and a wait
// for the render thread is given up.
class WorkerShared {
 public:
  // The worker thread's isolate, from its making to just before its disposal.
  void SetIsolate(v8::Isolate* isolate) {
    // Termination is requested with the lock held, here and in Terminate(). Since Shutdown()
    // clears the pointer through this method before it disposes of the isolate, the render thread
    // can't reach an isolate that is already gone.
    std::lock_guard<std::mutex> lock(lock_);
    isolate_ = isolate;
    // The page may end the worker before its isolate exists. The flag remembers that, and the new
    // isolate is stopped as soon as it is registered.
    if (isolate_ && terminated_)
      isolate_->TerminateExecution();
  }
  void Terminate() {
    std::lock_guard<std::mutex> lock(lock_);
    terminated_ = true;
    if (isolate_)
      isolate_->TerminateExecution();
    // Wakes a worker blocked in Wait(): terminating script execution doesn't interrupt a thread
    // that sleeps on a condition variable.
    answered_.notify_all();
  }
  bool terminated() {
    std::lock_guard<std::mutex> lock(lock_);
    return terminated_;
  }

  // A script the worker waits for (importScripts): the worker thread asks, the render thread
  // answers; null when it could not be fetched, or the worker ends meanwhile.
  void BeginWait() {
    // Clears the previous answer. It has to run before the request is posted, or a quick answer
    // would be wiped out here.
    std::lock_guard<std::mutex> lock(lock_);
    answer_.reset();
    answered_flag_ = false;
  }
  void Answer(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> lock(lock_);
    answer_ = std::move(answer);
    // Kept apart from the answer because a failed fetch is an answer too: nullopt with the flag
    // set means "failed", nullopt without it means "not yet".
    answered_flag_ = true;
    answered_.notify_all();
  }
  std::optional<std::string> Wait() {
    std::unique_lock<std::mutex> lock(lock_);
    // The predicate covers an answer that arrived before the wait began as well as spurious
    // wakeups.
    answered_.wait(lock, [this] { return answered_flag_ || terminated_; });
    // Termination wins even when an answer has also arrived, since the script that asked for it is
    // being stopped.
    if (terminated_)
      return std::nullopt;
    return std::move(answer_);
  }

 private:
  std::mutex lock_;
  v8::Isolate* isolate_ = nullptr;
  bool terminated_ = false;
  std::condition_variable answered_;
  bool answered_flag_ = false;
  std::optional<std::string> answer_;
};

// What a worker starts with.
struct WorkerParams {
  // The key under which the host is registered, and what the worker's thread uses to address it.
  int worker_id = 0;
  std::string url;
  std::string name;
  // The text "null" for a worker made from a data: URL, otherwise the origin of the frame.
  std::string origin;
  std::string user_agent;
  bool module = false;
  bool secure = false;
  // Filled in by the host once the fetch succeeds, just before the thread starts.
  std::string source;
  // The page's, when the worker started.
  WebPreferences preferences;
};

class WorkerGlobal;

// On the render thread: runs `task` with the host of `worker_id` while it lives.
void PostToHost(int worker_id, base::OnceCallback<void(class DedicatedWorkerHost*)> task);

// The worker's side: its isolate, context and loop, on the worker's thread.
class WorkerGlobal final : public ScriptThreadDelegate, public ipc::FdWatcher {
 public:
  // Runs on the render thread, so it just stores its arguments. Everything bound to the worker's
  // thread is made in Start().
  WorkerGlobal(WorkerParams params,
               std::shared_ptr<WorkerShared> shared,
               node::MultiIsolatePlatform* platform,
               std::shared_ptr<base::SingleThreadTaskRunner> render_runner)
      : params_(std::move(params)),
        shared_(std::move(shared)),
        platform_(platform),
        render_runner_(std::move(render_runner)) {}
  WorkerGlobal(const WorkerGlobal&) = delete;
  WorkerGlobal& operator=(const WorkerGlobal&) = delete;
  ~WorkerGlobal() override = default;

  // On the worker thread, first: makes the isolate and the global and runs the worker's script.
  void Start();
  // On the worker thread, last: lets go of the context and disposes of the isolate.
  void Shutdown();
  // A message of the page.
  void DeliverMessage(TakenMessage message);

  // ScriptThreadDelegate:
  v8::MaybeLocal<v8::UnboundScript> CompiledScript(const char* source) override;
  void PumpScriptEngine() override;

  // ipc::FdWatcher (the script engine's loop):
  void OnFdReadable(int fd) override { RunScriptEngineTasks(); }
  // Nothing to do: the loop's descriptor is watched for reading alone.
  void OnFdWritable(int fd) override {}

 private:
  // The pointer is the External that InstallGlobal() attaches to the natives.
  static WorkerGlobal* From(const Info& info) {
    return static_cast<WorkerGlobal*>(info.Data().As<v8::External>()->Value());
  }
  // False from close() onwards, which is how later messages and timers are dropped while the
  // thread still waits to be shut down.
  bool alive() const { return started_ && !shut_down_ && !closing_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

  void CreateIsolate();
  bool InstallGlobal();
  // Installs the global and runs the worker's script; false when the global could not be made.
  bool EvaluateWorkerScript();
  void RunWorkerScript();
  // Runs the worker's tasks until Shutdown().
  void RunUntilShutdown();
  bool RunClassicScript(const std::string& source, const std::string& url);
  void RunModuleScript();
  // Calls hook `name` of the worker global script; then the microtasks, as after any task.
  void CallHook(const char* name, std::vector<v8::Local<v8::Value>> arguments);
  void AfterTask();
  // An exception no script caught, from `try_catch`.
  void ReportException(const v8::TryCatch& try_catch);
  void ReportRejections();
  void RunScriptEngineTasks();
  void ScheduleLoopTimer();
  void FireTimer(int id);

  static void OnPromiseReject(v8::PromiseRejectMessage message);
  static v8::MaybeLocal<v8::Module> ResolveModule(v8::Local<v8::Context> context,
                                                  v8::Local<v8::String> specifier,
                                                  v8::Local<v8::FixedArray> assertions,
                                                  v8::Local<v8::Module> referrer);
  v8::MaybeLocal<v8::Module> LoadModule(const std::string& url);

  // The worker global script's natives.
  static void Url(const Info& info) {
    info.GetReturnValue().Set(Text(info.GetIsolate(), From(info)->params_.url));
  }
  static void Name(const Info& info) {
    info.GetReturnValue().Set(Text(info.GetIsolate(), From(info)->params_.name));
  }
  static void Origin(const Info& info) {
    info.GetReturnValue().Set(Text(info.GetIsolate(), From(info)->params_.origin));
  }
  static void UserAgent(const Info& info) {
    info.GetReturnValue().Set(Text(info.GetIsolate(), From(info)->params_.user_agent));
  }
  static void IsModule(const Info& info) { info.GetReturnValue().Set(From(info)->params_.module); }
  static void IsSecure(const Info& info) { info.GetReturnValue().Set(From(info)->params_.secure); }
  // At least 1 is reported, even if the system's count were 0.
  static void HardwareConcurrency(const Info& info) {
    info.GetReturnValue().Set(std::max(1, base::SysInfo::NumberOfProcessors()));
  }
  static void Post(const Info& info);
  static void Close(const Info& info);
  static void Timer(const Info& info);
  static void Log(const Info& info);
  static void ReportErrorNative(const Info& info);
  static void FetchScript(const Info& info);
  static void Run(const Info& info);

  // The script at `url`, fetched through the render thread while this thread waits.
  std::optional<std::string> FetchScriptAndWait(const std::string& url);

  const WorkerParams params_;
  const std::shared_ptr<WorkerShared> shared_;
  node::MultiIsolatePlatform* const platform_;
  const std::shared_ptr<base::SingleThreadTaskRunner> render_runner_;
  // Taken in Start(), because the constructor runs on another thread and would get that thread's
  // runner.
  std::shared_ptr<base::SingleThreadTaskRunner> task_runner_;
  // The isolate allocates its array buffers through this, so it has to outlive the isolate.
  // Shutdown() disposes of the isolate while this member still exists.
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  uv_loop_t loop_;
  // As the render thread's: the platform keeps its own handles on the loop unreferenced.
  uv_async_t loop_keeper_;
  ipc::FdWatchController loop_watch_;
  // Set while uv_run() is on the stack, to keep a callback of the loop from entering it again.
  bool pumping_ = false;
  // When the pending wake-up for the loop is due; Max() while none is pending.
  base::TimeTicks loop_timer_due_ = base::TimeTicks::Max();
  v8::Global<v8::Context> context_;
  // The object the global script returns. CallHook() looks up its functions by name: "message",
  // "messageError", "fireTimer", "reportException" and "reportRejection".
  v8::Global<v8::Object> hooks_;
  // The context's link: the worker's context is no frame's.
  RenderFrame::NativeLink link_;
  // Keyed by the address of the source text, not by its contents, so callers have to pass the same
  // constant each time to get the cached script.
  std::map<const char*, v8::Global<v8::UnboundScript>> compiled_scripts_;
  // Compiled modules by URL. ResolveModule() also searches it backwards, from a module to its URL.
  std::map<std::string, v8::Global<v8::Module>> modules_;
  struct Rejection {
    v8::Global<v8::Promise> promise;
    v8::Global<v8::Value> reason;
  };
  // Promises rejected without a handler during the current task, held until ReportRejections()
  // runs.
  std::vector<Rejection> rejections_;
  bool started_ = false;
  bool shut_down_ = false;
  // close() ran: nothing more runs, and the worker ends once the task that called it has.
  bool closing_ = false;
  // Keeps a closing worker from asking for its removal more than once.
  bool close_reported_ = false;
  // Points at a local of RunUntilShutdown() and is null between passes, so Shutdown() tests it
  // before quitting the loop.
  base::RunLoop* run_loop_ = nullptr;
  // Separate from the factory below, so that rescheduling the loop's wake-up can drop the old task
  // without also dropping the script's timers.
  base::WeakPtrFactory<WorkerGlobal> loop_timer_factory_{this};
  base::WeakPtrFactory<WorkerGlobal> weak_factory_{this};
};

// V8 calls the promise and module callbacks without any data of ours, so they find their worker
// here. A thread runs one worker, which sets this in Start() and clears it in Shutdown().
thread_local WorkerGlobal* g_current_worker = nullptr;

// The page's side of one worker (render thread).
class DedicatedWorkerHost {
 public:
  DedicatedWorkerHost(int id, RenderFrame::NativeLink* link, WorkerParams params)
      : id_(id), link_(link), params_(std::move(params)) {}
  DedicatedWorkerHost(const DedicatedWorkerHost&) = delete;
  DedicatedWorkerHost& operator=(const DedicatedWorkerHost&) = delete;
  // Ends the worker when it still runs.
  ~DedicatedWorkerHost() { Stop(); }

  // Used on the render thread, with no lock. Hosts are owned by this map, and erasing one stops
  // its worker.
  static std::map<int, std::unique_ptr<DedicatedWorkerHost>>& All() {
    static std::map<int, std::unique_ptr<DedicatedWorkerHost>> hosts;
    return hosts;
  }
  static DedicatedWorkerHost* FromId(int id) {
    const auto it = All().find(id);
    return it == All().end() ? nullptr : it->second.get();
  }
  // Ends and forgets the worker.
  static void Remove(int id) {
    auto it = All().find(id);
    if (it == All().end())
      return;
    // The host leaves the map before it is destroyed. Its destructor blocks until the worker's
    // thread has ended, and by then a lookup of the id already finds nothing.
    std::unique_ptr<DedicatedWorkerHost> host = std::move(it->second);
    All().erase(it);
    host.reset();
  }

  int id() const { return id_; }
  RenderFrame::NativeLink* link() const { return link_; }
  const std::shared_ptr<WorkerShared>& shared() const { return shared_; }

  // Fetches the worker's script, then starts its thread.
  void Start(mojom::FetchCredentialsMode credentials);
  void PostToWorker(TakenMessage message);
  // Stops what the worker runs now (terminate(), the page's end; after close(), once the task
  // that called it is over) and joins its thread.
  void Stop();

  // What the worker's thread tells the page.
  void DeliverToPage(TakenMessage message);
  void ReportError(const std::string& message, const std::string& filename, int line, int column);
  void AddConsoleMessage(int level, const std::string& text);
  // importScripts(): fetches `url` for the worker, which waits for the answer.
  void FetchForWorker(const std::string& url);

 private:
  using ScriptCallback = base::OnceCallback<void(std::optional<std::string> source)>;
  // The script at `url` for the worker, to `done` (nullopt when it was refused or failed). A
  // file: document's worker reads file: scripts as the document's own script elements do (each
  // file: document's origin is opaque, so no file would be its same origin); every other script
  // is fetched under the same-origin rule.
  void FetchScript(const std::string& url, ScriptCallback done);
  void OnScriptFetched(std::optional<std::string> source);
  void CallPage(const std::function<std::vector<v8::Local<v8::Value>>(v8::Isolate*)>& arguments);
  void FailLoad();
  mojom::FetchRequestParams ScriptRequest(const std::string& url) const;

  const int id_;
  // Compared by address to tell which document a worker belongs to. Its frame may become null
  // while the host lives, so it is tested before each use.
  RenderFrame::NativeLink* const link_;
  WorkerParams params_;
  mojom::FetchCredentialsMode credentials_ = mojom::FetchCredentialsMode::kSameOrigin;
  // Shared ownership lets a fetch callback answer even after the host is destroyed.
  const std::shared_ptr<WorkerShared> shared_ = std::make_shared<WorkerShared>();
  std::unique_ptr<base::Thread> thread_;
  // Created and destroyed on the render thread, but used on the worker's thread in between. Tasks
  // hold it as a raw pointer, which works because Stop() joins the thread before releasing it.
  std::unique_ptr<WorkerGlobal> global_;
  // Messages the page posted before the worker's thread started.
  std::vector<TakenMessage> pending_;
  // Set once by Stop() and never cleared; the methods called from outside test it first.
  bool stopped_ = false;
  base::WeakPtrFactory<DedicatedWorkerHost> weak_factory_{this};
};

void PostToHost(int worker_id, base::OnceCallback<void(DedicatedWorkerHost*)> task) {
  // Runs on the worker thread; the render thread's loop takes the task.
  RenderThread* thread = RenderThread::Get();
  if (!thread)
    return;
  thread->task_runner()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](int id, base::OnceCallback<void(DedicatedWorkerHost*)> task) {
                       // The id is resolved when the task runs, not when it is posted: the host
                       // may have been removed meanwhile, and then the task is dropped.
                       if (DedicatedWorkerHost* host = DedicatedWorkerHost::FromId(id))
                         std::move(task).Run(host);
                     },
                     worker_id, std::move(task)));
}

// ---------------------------------------------------------------------------------------------
// WorkerGlobal

void WorkerGlobal::CreateIsolate() {
  // Builds the thread's script engine in an order that matters. The loop comes first because the
  // platform is given it, and the isolate is registered with the platform before it is
  // initialized, since V8 may already ask the platform for the isolate's task runner while it
  // initializes.
  CHECK_EQ(uv_loop_init(&loop_), 0);
  // A referenced handle that never fires. Without one, libuv would count the loop as having
  // nothing alive: uv_run() would return without polling, and uv_backend_timeout() would answer 0,
  // which ScheduleLoopTimer() would turn into a wake-up every millisecond.
  CHECK_EQ(uv_async_init(&loop_, &loop_keeper_, nullptr), 0);
  allocator_ = node::ArrayBufferAllocator::Create();
  isolate_ = v8::Isolate::Allocate();
  platform_->RegisterIsolate(isolate_, &loop_);
  v8::Isolate::CreateParams create_params;
  create_params.array_buffer_allocator = allocator_.get();
  v8::Isolate::Initialize(isolate_, create_params);
  isolate_->Enter();
  // Microtasks run where this class asks for them, in AfterTask() and a few other places, instead
  // of whenever a call into script returns.
  isolate_->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
  isolate_->SetPromiseRejectCallback(&WorkerGlobal::OnPromiseReject);
  // Nests the libuv loop in the thread's own message pump: when its backend descriptor becomes
  // readable, OnFdReadable() runs the loop once without blocking.
  if (ipc::MessagePumpEpoll* pump = ipc::MessagePumpEpoll::Current())
    loop_watch_.Watch(pump, uv_backend_fd(&loop_), ipc::FdWatchController::kRead, this);
  // Last, because from here on the render thread may terminate the isolate, and does so at once if
  // the worker was already ended.
  shared_->SetIsolate(isolate_);
}

// The thread's first task, and one that stays on the stack for the worker's whole life: it runs
// the script and then a nested message loop. Messages queued behind it are therefore handled after
// the script's first run.
void WorkerGlobal::Start() {
  task_runner_ = base::SingleThreadTaskRunner::GetCurrentDefault();
  g_current_worker = this;
  ScriptThreadDelegate::SetForCurrentThread(this);
  CreateIsolate();
  started_ = true;
  // On failure the page hears an error, but the thread still enters its loop and waits for
  // Shutdown(), so that ending works the same way in both cases. The hooks stay empty meanwhile,
  // and CallHook() then does nothing.
  if (!EvaluateWorkerScript()) {
    PostToHost(params_.worker_id, base::BindOnce([](DedicatedWorkerHost* host) {
                 host->ReportError("Uncaught Error: the worker's global could not be made", "", 0,
                                   0);
               }));
  }
  RunUntilShutdown();
}

bool WorkerGlobal::EvaluateWorkerScript() {
  // The scopes end here: the isolate goes while the loop below runs.
  v8::HandleScope handle_scope(isolate_);
  if (!InstallGlobal())
    return false;
  v8::Context::Scope context_scope(context());
  // The embedder gets the context once the global is complete and before any of the worker's own
  // script has run.
  if (ContentClient* client = GetContentClient(); client && client->renderer())
    client->renderer()->WorkerScriptReadyForEvaluationOnWorkerThread(context(), params_.preferences,
                                                                     params_.url);
  RunWorkerScript();
  // The script's first run counts as a task: its microtasks, rejections and a possible close() are
  // dealt with here.
  AfterTask();
  return true;
}

void WorkerGlobal::RunUntilShutdown() {
  // The worker's message loop runs until the worker ends, a pass at a time: a Node environment
  // of the worker ends a pass when its own loop has nothing to do, but the worker lives on for
  // its page's messages.
  while (!shut_down_ && !shared_->terminated()) {
    // When the worker is terminated between two passes, the condition above ends this function
    // without a nested loop, and the thread's outer loop runs the queued Shutdown().
    base::RunLoop run_loop;
    run_loop_ = &run_loop;
    run_loop.Run();
    run_loop_ = nullptr;
  }
}

// Builds the context in layers: the link slot, the event classes on top of the port natives, the
// worker's natives, the global script and then the shared script parts. Any failure up to the
// global script gives false, and the hooks stay unset.
bool WorkerGlobal::InstallGlobal() {
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  context_.Reset(isolate_, context);
  v8::Context::Scope context_scope(context);
  // Code shared with pages finds a context's link in this slot, so it is filled before any script
  // is installed.
  context->SetAlignedPointerInEmbedderData(RenderFrame::kFrameLinkSlot, &link_);
  v8::Local<v8::Object> port_natives = v8::Object::New(isolate_);
  for (const PageMessagePortNative& native : PageMessagePortNatives()) {
    port_natives
        ->Set(context, Text(isolate_, native.name),
              v8::Function::New(context, native.callback).ToLocalChecked())
        .Check();
  }
  v8::Local<v8::Object> events;
  if (!InstallEventScript(context, port_natives).ToLocal(&events))
    return false;
  v8::Local<v8::Object> natives = v8::Object::New(isolate_);
  SetNativeFunctions(context, natives,
                     {{"url", Url},
                      {"name", Name},
                      {"origin", Origin},
                      {"userAgent", UserAgent},
                      {"isModule", IsModule},
                      {"isSecureContext", IsSecure},
                      {"hardwareConcurrency", HardwareConcurrency},
                      {"post", Post},
                      {"close", Close},
                      {"timer", Timer},
                      {"log", Log},
                      {"reportError", ReportErrorNative},
                      {"fetchScript", FetchScript},
                      {"run", Run}},
                     v8::External::New(isolate_, this));
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::UnboundScript> unbound;
  v8::Local<v8::Value> install;
  v8::Local<v8::Value> hooks;
  v8::Local<v8::Value> arguments[] = {natives, events, context->Global()};
  // The script's completion value is a function. Calling it with the natives, the events and the
  // global object installs the worker's global and returns the hooks, and each step has to succeed
  // for the next to run.
  if (!CompiledScript(renderer::kWorkerGlobalScript).ToLocal(&unbound) ||
      !unbound->BindToCurrentContext()->Run(context).ToLocal(&install) || !install->IsFunction() ||
      !install.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate_), std::size(arguments), arguments)
           .ToLocal(&hooks) ||
      !hooks->IsObject()) {
    LOG(ERROR) << "a worker's global could not be installed: "
               << Utf8Of(isolate_, try_catch.Exception());
    return false;
  }
  hooks_.Reset(isolate_, hooks.As<v8::Object>());
  InstallScriptParts(context, &link_, ScriptPartsFor::kWorker);
  return true;
}

void WorkerGlobal::RunWorkerScript() {
  if (params_.module)
    RunModuleScript();
  else
    RunClassicScript(params_.source, params_.url);
}

// Runs one classic script under `url`, the name its errors carry. Both a compile error and an
// uncaught exception go to ReportException() and give false.
bool WorkerGlobal::RunClassicScript(const std::string& source, const std::string& url) {
  v8::TryCatch try_catch(isolate_);
  v8::ScriptOrigin origin(isolate_, Text(isolate_, url));
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context(), Text(isolate_, source), &origin).ToLocal(&script) ||
      script->Run(context()).IsEmpty()) {
    ReportException(try_catch);
    return false;
  }
  return true;
}

// Returns the module for an absolute URL, compiling it on first use. The worker's own script was
// fetched before the thread started and comes from the parameters; any other blocks this thread
// until the render thread answers. On failure an exception is left pending for the caller.
v8::MaybeLocal<v8::Module> WorkerGlobal::LoadModule(const std::string& url) {
  if (const auto it = modules_.find(url); it != modules_.end())
    return it->second.Get(isolate_);
  std::optional<std::string> source =
      url == params_.url ? std::optional<std::string>(params_.source) : FetchScriptAndWait(url);
  if (!source) {
    isolate_->ThrowException(v8::Exception::TypeError(
        Text(isolate_, "Failed to fetch the module script at '" + url + "'.")));
    return {};
  }
  v8::ScriptOrigin origin(isolate_, Text(isolate_, url), 0, 0, false, -1, v8::Local<v8::Value>(),
                          false, false, /*is_module=*/true);
  v8::ScriptCompiler::Source module_source(Text(isolate_, *source), origin);
  v8::Local<v8::Module> module;
  if (!v8::ScriptCompiler::CompileModule(isolate_, &module_source).ToLocal(&module))
    return {};
  // Stored before its imports are resolved. When a imports b and b imports a, the second request
  // for a finds this entry instead of fetching it again without end.
  modules_[url].Reset(isolate_, module);
  return module;
}

// static
v8::MaybeLocal<v8::Module> WorkerGlobal::ResolveModule(v8::Local<v8::Context> context,
                                                       v8::Local<v8::String> specifier,
                                                       v8::Local<v8::FixedArray> assertions,
                                                       v8::Local<v8::Module> referrer) {
  WorkerGlobal* self = g_current_worker;
  v8::Isolate* isolate = context->GetIsolate();
  std::string base = self->params_.url;
  // V8 names the importing module by handle alone, so its URL is found by comparing handles. If
  // none matches, the worker's own URL serves as the base.
  for (const auto& [url, module] : self->modules_) {
    if (module.Get(isolate) == referrer)
      base = url;
  }
  const std::string text = Utf8Of(isolate, specifier);
  // Bare names resolve to nothing: a worker has no import map.
  const bool relative = text.starts_with("/") || text.starts_with("./") || text.starts_with("../");
  // From a module at /js/main.js, "./b.js" gives /js/b.js. A name such as "util" is parsed as a
  // full URL, fails and becomes the TypeError below.
  const url::Url resolved = relative ? url::Url(base).Resolve(text) : url::Url(text);
  if (!resolved.is_valid()) {
    isolate->ThrowException(v8::Exception::TypeError(
        Text(isolate, "Failed to resolve module specifier '" + text + "'.")));
    return {};
  }
  return self->LoadModule(resolved.href());
}

// Loads, links and evaluates the worker's module in turn. Linking calls ResolveModule() for each
// import, so the whole graph is fetched before any of it runs.
void WorkerGlobal::RunModuleScript() {
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Module> module;
  v8::Local<v8::Value> result;
  if (!LoadModule(params_.url).ToLocal(&module) ||
      !module->InstantiateModule(context(), &WorkerGlobal::ResolveModule).FromMaybe(false) ||
      !module->Evaluate(context()).ToLocal(&result)) {
    ReportException(try_catch);
    return;
  }
  // A module's evaluation answers a promise; its rejection is the module's uncaught error.
  if (result->IsPromise()) {
    v8::Local<v8::Promise> promise = result.As<v8::Promise>();
    // Lets the evaluation's promise settle as far as it can before its state is read. A module
    // still waiting at a top-level await is pending here and isn't reported.
    isolate_->PerformMicrotaskCheckpoint();
    if (promise->State() == v8::Promise::kRejected) {
      v8::Local<v8::Value> error = promise->Result();
      v8::Local<v8::Message> message = v8::Exception::CreateMessage(isolate_, error);
      CallHook("reportException",
               {error, Text(isolate_, "Uncaught " + Utf8Of(isolate_, message->Get())),
                Text(isolate_, params_.url),
                v8::Integer::New(isolate_, message->GetLineNumber(context()).FromMaybe(0)),
                v8::Integer::New(isolate_, message->GetStartColumn() + 1)});
      promise->MarkAsHandled();
    }
  }
}

void WorkerGlobal::ReportException(const v8::TryCatch& try_catch) {
  // Termination looks like an exception to the TryCatch but is the worker being stopped, which is
  // no error of its script.
  if (try_catch.HasTerminated() || !try_catch.HasCaught())
    return;
  v8::Local<v8::Message> message = try_catch.Message();
  std::string text = "Uncaught";
  std::string filename = params_.url;
  int line = 0;
  int column = 0;
  if (!message.IsEmpty()) {
    text = Utf8Of(isolate_, message->Get());
    filename = Utf8Of(isolate_, message->GetScriptResourceName());
    line = message->GetLineNumber(context()).FromMaybe(0);
    column = message->GetStartColumn() + 1;
  }
  CallHook("reportException",
           {try_catch.Exception(), Text(isolate_, text), Text(isolate_, filename),
            v8::Integer::New(isolate_, line), v8::Integer::New(isolate_, column)});
}

void WorkerGlobal::CallHook(const char* name, std::vector<v8::Local<v8::Value>> arguments) {
  // After termination no more script is to run. The hooks are also empty when the global couldn't
  // be installed.
  if (hooks_.IsEmpty() || shared_->terminated())
    return;
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Value> hook;
  if (!hooks_.Get(isolate_)->Get(context, Text(isolate_, name)).ToLocal(&hook) ||
      !hook->IsFunction())
    return;
  // An exception thrown by the hook itself ends here in the log, so the caller can go on with the
  // rest of its task. Running the microtasks afterwards is left to the caller.
  v8::TryCatch try_catch(isolate_);
  if (hook.As<v8::Function>()
          ->Call(context, v8::Undefined(isolate_), static_cast<int>(arguments.size()),
                 arguments.data())
          .IsEmpty() &&
      !try_catch.HasTerminated()) {
    LOG(WARNING) << "a worker's hook " << name
                 << " threw: " << Utf8Of(isolate_, try_catch.Exception());
  }
}

// Ends a task that ran script, and the order counts: microtasks come before the rejections are
// reported, so a handler that a microtask attaches still clears its promise from the list. The
// libuv loop gets its turn last.
void WorkerGlobal::AfterTask() {
  if (!started_ || shut_down_)
    return;
  if (closing_ && !close_reported_) {
    close_reported_ = true;
    // Posted instead of called, because removing the host joins this very thread and so has to
    // happen on the render thread.
    PostToHost(params_.worker_id, base::BindOnce([](DedicatedWorkerHost* host) {
                 DedicatedWorkerHost::Remove(host->id());
               }));
  }
  isolate_->PerformMicrotaskCheckpoint();
  ReportRejections();
  PumpScriptEngine();
}

// static
void WorkerGlobal::OnPromiseReject(v8::PromiseRejectMessage message) {
  WorkerGlobal* self = g_current_worker;
  if (!self)
    return;
  v8::Local<v8::Promise> promise = message.GetPromise();
  auto& pending = self->rejections_;
  // A handler attached late takes the promise off the list. For `p = Promise.reject(1);
  // p.catch(f)` the first statement adds an entry and the second erases it, so nothing is
  // reported.
  if (message.GetEvent() == v8::kPromiseHandlerAddedAfterReject) {
    std::erase_if(pending, [&](const Rejection& rejection) {
      return rejection.promise.Get(self->isolate_) == promise;
    });
    return;
  }
  // V8 also reports resolving or rejecting an already settled promise through this callback; those
  // events are ignored.
  if (message.GetEvent() != v8::kPromiseRejectWithNoHandler)
    return;
  v8::Local<v8::Value> reason = message.GetValue();
  // The handles are made global because the local ones end with the current scope, while the list
  // is read after the task.
  pending.push_back(Rejection{
      v8::Global<v8::Promise>(self->isolate_, promise),
      v8::Global<v8::Value>(
          self->isolate_,
          reason.IsEmpty() ? v8::Local<v8::Value>(v8::Undefined(self->isolate_)) : reason)});
}

void WorkerGlobal::ReportRejections() {
  while (!rejections_.empty() && !shared_->terminated()) {
    // The list is taken out before it is walked, since the hooks and microtasks run below may
    // reject further promises. Those land in the emptied member and are picked up by the next
    // round of the loop.
    std::vector<Rejection> rejections = std::move(rejections_);
    rejections_.clear();
    for (Rejection& rejection : rejections) {
      v8::HandleScope handle_scope(isolate_);
      v8::Context::Scope context_scope(context());
      CallHook("reportRejection",
               {rejection.reason.Get(isolate_), rejection.promise.Get(isolate_)});
      isolate_->PerformMicrotaskCheckpoint();
    }
  }
}

v8::MaybeLocal<v8::UnboundScript> WorkerGlobal::CompiledScript(const char* source) {
  // A failed compilation leaves the new entry empty, so the next call tries again.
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

void WorkerGlobal::PumpScriptEngine() {
  // AfterTask() may be reached from a callback of the loop, and libuv doesn't allow uv_run() to be
  // called from within itself.
  if (pumping_ || !started_ || shut_down_)
    return;
  pumping_ = true;
  // Handles what is ready without blocking. Waiting is left to the thread's message pump, which
  // would otherwise stop taking the page's messages.
  uv_run(&loop_, UV_RUN_NOWAIT);
  pumping_ = false;
  // A pass may have started or stopped timers of the loop, and the watched descriptor doesn't
  // become readable for them, so the next wake-up is worked out anew.
  ScheduleLoopTimer();
}

void WorkerGlobal::RunScriptEngineTasks() {
  if (!started_ || shut_down_)
    return;
  v8::HandleScope handle_scope(isolate_);
  PumpScriptEngine();
  isolate_->PerformMicrotaskCheckpoint();
}

void WorkerGlobal::ScheduleLoopTimer() {
  const int timeout = uv_backend_timeout(&loop_);
  // A negative timeout means no timer is running, and the descriptor alone wakes the loop.
  if (timeout < 0)
    return;
  // At least 1 ms, so a loop that reports 0 is run again soon but not in a tight cycle.
  const base::TimeDelta delay = base::Milliseconds(std::max(timeout, 1));
  const base::TimeTicks due = base::TimeTicks::Now() + delay;
  // An earlier wake-up is already pending and will call this again once it has run. With one due
  // in 5 ms, a request for 20 ms returns here, while one for 2 ms replaces it.
  if (loop_timer_due_ <= due)
    return;
  loop_timer_due_ = due;
  // Drops the later wake-up that the new one replaces.
  loop_timer_factory_.InvalidateWeakPtrs();
  task_runner_->PostDelayedTask(FROM_HERE,
                                base::BindOnce(
                                    [](WorkerGlobal* self) {
                                      // Cleared before the loop runs, or the rescheduling at the
                                      // end of that run would take this finished timer for a
                                      // pending one.
                                      self->loop_timer_due_ = base::TimeTicks::Max();
                                      self->RunScriptEngineTasks();
                                    },
                                    loop_timer_factory_.GetWeakPtr()),
                                delay);
}

void WorkerGlobal::DeliverMessage(TakenMessage message) {
  // A message may still be queued when the worker closes or is terminated, and is then dropped.
  if (!alive() || shared_->terminated())
    return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> ports;
  // Ports are made before the value is read, because the serialized message refers to the ports
  // transferred with it.
  for (ipc::MessagePortDescriptor& channel : message.channels) {
    v8::Local<v8::Object> port;
    if (EntangleMessagePortChannel(context, std::move(channel)).ToLocal(&port))
      ports.push_back(port);
  }
  v8::Local<v8::Value> data;
  if (!renderer::ReadValueFromMessage(isolate_, message.value.bytes(), ports).ToLocal(&data)) {
    // The script never gets to see these ports, so they are closed here before it hears of the
    // failed message.
    CloseUndeliveredPorts(isolate_, ports);
    CallHook("messageError", {});
  } else {
    CallHook("message", {data, v8::Array::New(isolate_, ports.data(), ports.size())});
  }
  AfterTask();
}

void WorkerGlobal::FireTimer(int id) {
  // The native side keeps no list of timers. A posted timer comes back here with its id unless the
  // worker has closed or ended.
  if (!alive() || shared_->terminated())
    return;
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(context());
  CallHook("fireTimer", {v8::Integer::New(isolate_, id)});
  AfterTask();
}

std::optional<std::string> WorkerGlobal::FetchScriptAndWait(const std::string& url) {
  // The wait is opened before the request goes out. In the other order an answer could arrive
  // first, be cleared by BeginWait(), and leave the worker blocked until it is terminated.
  shared_->BeginWait();
  PostToHost(
      params_.worker_id,
      base::BindOnce([](std::string url, DedicatedWorkerHost* host) { host->FetchForWorker(url); },
                     url));
  // Blocks the whole thread: no message, timer or microtask of the worker runs until the answer or
  // the termination comes.
  return shared_->Wait();
}

// static
void WorkerGlobal::Post(const Info& info) {
  WorkerGlobal* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  TakenMessage taken;
  v8::Local<v8::Value> refusal;
  // The refusal, if there is one, goes back to the script as the return value. Without one the
  // function just returns undefined.
  if (!TakeMessageWithPorts(isolate, info[0], info[1], &taken, &refusal)) {
    if (!refusal.IsEmpty())
      info.GetReturnValue().Set(refusal);
    return;
  }
  // Tested after the message is taken, so a closing worker still learns of a value that can't be
  // sent, though nothing is posted.
  if (!self->alive())
    return;
  PostToHost(self->params_.worker_id, base::BindOnce(
                                          [](TakenMessage message, DedicatedWorkerHost* host) {
                                            host->DeliverToPage(std::move(message));
                                          },
                                          std::move(taken)));
}

// static
void WorkerGlobal::Close(const Info& info) {
  // Just sets the flag. The task that called it runs to its end, and AfterTask() then asks for the
  // worker's removal.
  From(info)->closing_ = true;
}

// static
void WorkerGlobal::Timer(const Info& info) {
  WorkerGlobal* self = From(info);
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  const int id = info[0]->Int32Value(context).FromMaybe(0);
  // Negative delays become 0, and the upper bound is the largest 32-bit signed integer, about 24.8
  // days in milliseconds.
  const double delay = std::clamp(info[1]->NumberValue(context).FromMaybe(0), 0.0, 2147483647.0);
  self->task_runner_->PostDelayedTask(
      FROM_HERE,
      base::BindOnce([](WorkerGlobal* self, int id) { self->FireTimer(id); },
                     self->weak_factory_.GetWeakPtr(), id),
      base::Milliseconds(static_cast<int64_t>(delay)));
}

// static
void WorkerGlobal::Log(const Info& info) {
  WorkerGlobal* self = From(info);
  const int level = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(1);
  // The text is converted on this thread, because V8 handles belong to the worker's isolate and
  // can't be read on the render thread.
  PostToHost(self->params_.worker_id,
             base::BindOnce([](int level, std::string text,
                               DedicatedWorkerHost* host) { host->AddConsoleMessage(level, text); },
                            level, Utf8Of(info.GetIsolate(), info[1])));
}

// static
void WorkerGlobal::ReportErrorNative(const Info& info) {
  WorkerGlobal* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Plain strings and numbers cross to the render thread, never the error object itself.
  PostToHost(
      self->params_.worker_id,
      base::BindOnce(
          [](std::string message, std::string filename, int line, int column,
             DedicatedWorkerHost* host) { host->ReportError(message, filename, line, column); },
          Utf8Of(isolate, info[0]), Utf8Of(isolate, info[1]),
          info[2]->Int32Value(context).FromMaybe(0), info[3]->Int32Value(context).FromMaybe(0)));
}

// static
void WorkerGlobal::FetchScript(const Info& info) {
  WorkerGlobal* self = From(info);
  std::optional<std::string> source = self->FetchScriptAndWait(Utf8Of(info.GetIsolate(), info[0]));
  // A failed fetch leaves the return value undefined, and it is up to the script to raise the
  // error.
  if (source)
    info.GetReturnValue().Set(Text(info.GetIsolate(), *source));
}

// static
void WorkerGlobal::Run(const Info& info) {
  // An imported script's exception goes on to importScripts()'s caller.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The second argument names the script in error messages and stack traces.
  v8::ScriptOrigin origin(
      isolate, info[1]->IsString() ? info[1].As<v8::String>() : v8::String::Empty(isolate));
  v8::Local<v8::Script> script;
  if (!info[0]->IsString() ||
      !v8::Script::Compile(context, info[0].As<v8::String>(), &origin).ToLocal(&script)) {
    return;
  }
  // The result is dropped on purpose. With no TryCatch in this function, an exception stays
  // pending and surfaces in the calling script.
  script->Run(context).IsEmpty();
}

// Takes the worker apart on its own thread, usually from inside the nested loop of Start().
// Script-facing cleanup comes first while the context still exists, then the handles, then the
// isolate, and the libuv loop last because the platform still uses it while it lets go of the
// isolate.
void WorkerGlobal::Shutdown() {
  if (!started_ || shut_down_)
    return;
  {
    v8::HandleScope handle_scope(isolate_);
    if (!context_.IsEmpty()) {
      v8::Local<v8::Context> context = this->context();
      v8::Context::Scope context_scope(context);
      if (ContentClient* client = GetContentClient(); client && client->renderer())
        client->renderer()->WillDestroyWorkerContextOnWorkerThread(context);
      ClosePagePortsOf(context);
    }
  }
  // From here PumpScriptEngine() and AfterTask() return at once, so a callback that runs during
  // the teardown can't enter script again.
  shut_down_ = true;
  weak_factory_.InvalidateWeakPtrs();
  loop_timer_factory_.InvalidateWeakPtrs();
  // Global handles have to be released while their isolate exists.
  hooks_.Reset();
  context_.Reset();
  compiled_scripts_.clear();
  modules_.clear();
  rejections_.clear();
  // Cuts the render thread off from the isolate under the lock, ahead of its disposal.
  shared_->SetIsolate(nullptr);
  loop_watch_.Stop();
  // Closing completes in a later pass of the loop, and libuv won't close a loop that still has
  // open handles.
  uv_close(reinterpret_cast<uv_handle_t*>(&loop_keeper_), nullptr);
  platform_->DrainTasks(isolate_);
  bool finished = false;
  // The platform closes its own handles on the loop asynchronously and sets `finished` when done.
  // The callback is added before unregistering so that the signal can't be missed.
  platform_->AddIsolateFinishedCallback(
      isolate_, [](void* done) { *static_cast<bool*>(done) = true; }, &finished);
  platform_->UnregisterIsolate(isolate_);
  isolate_->Exit();
  isolate_->Dispose();
  isolate_ = nullptr;
  // Keeps the loop turning until the platform is through with it; closing it earlier would pull it
  // from under those handles.
  while (!finished)
    uv_run(&loop_, UV_RUN_ONCE);
  uv_loop_close(&loop_);
  ScriptThreadDelegate::SetForCurrentThread(nullptr);
  g_current_worker = nullptr;
  // Ends the nested pass this ran in, and RunUntilShutdown() then sees the flag and returns. Null
  // when the thread's outer loop ran the task.
  if (run_loop_)
    run_loop_->Quit();
}

// ---------------------------------------------------------------------------------------------
// DedicatedWorkerHost

mojom::FetchRequestParams DedicatedWorkerHost::ScriptRequest(const std::string& url) const {
  mojom::FetchRequestParams request;
  request.method = "GET";
  request.url = url;
  // A worker's script is its page's origin's, or a data: URL (whose worker's origin is opaque).
  request.mode = mojom::FetchRequestMode::kSameOrigin;
  // The mode the page chose when it made the worker also applies to the scripts the worker imports
  // later.
  request.credentials = credentials_;
  request.redirect = mojom::FetchRedirectMode::kFollow;
  return request;
}

// Begins with the fetch alone. The thread is started by OnScriptFetched(), and the weak pointer
// drops that callback if the host goes first.
void DedicatedWorkerHost::Start(mojom::FetchCredentialsMode credentials) {
  credentials_ = credentials;
  if (!link_->frame) {
    FailLoad();
    return;
  }
  FetchScript(params_.url,
              base::BindOnce(&DedicatedWorkerHost::OnScriptFetched, weak_factory_.GetWeakPtr()));
}

void DedicatedWorkerHost::FetchScript(const std::string& url, ScriptCallback done) {
  RenderFrame* frame = link_->frame;
  if (!frame) {
    std::move(done).Run(std::nullopt);
    return;
  }
  if (url::Url(frame->url()).SchemeIsFile() && url::Url(url).SchemeIsFile()) {
    // The callback writes into this local, so the code depends on FetchResource() answering before
    // it returns.
    mojom::FetchedResource resource;
    RenderThread::Get()->host()->FetchResource(
        frame->routing_id(), url,
        base::BindOnce(
            [](mojom::FetchedResource* out, const mojom::FetchedResource& in) { *out = in; },
            &resource));
    // Any status below 400 passes here, whereas the fetch further down asks for 200 to 299: a 304
    // would pass here and fail there.
    const bool ok = resource.net_error == net::OK && resource.http_status < 400;
    std::move(done).Run(ok ? std::optional<std::string>(std::move(resource.body)) : std::nullopt);
    return;
  }
  StartEngineFetch(
      frame->routing_id(), ScriptRequest(url),
      base::BindOnce(
          [](ScriptCallback done, int32_t net_error, const mojom::FetchResponseHead& head,
             std::string body) {
            const bool ok = net_error == net::OK && head.status >= 200 && head.status <= 299;
            std::move(done).Run(ok ? std::optional<std::string>(std::move(body)) : std::nullopt);
          },
          std::move(done)));
}

// Starts the worker's thread once there is a script to run. A failed fetch and a thread that won't
// start both end in the load-failed event.
void DedicatedWorkerHost::OnScriptFetched(std::optional<std::string> source) {
  if (stopped_)
    return;
  if (!source) {
    FailLoad();
    return;
  }
  params_.source = std::move(*source);
  thread_ = std::make_unique<base::Thread>("DedicatedWorker");
  base::Thread::Options options;
  // The worker needs this kind of pump: CreateIsolate() uses it to watch the libuv loop's
  // descriptor.
  options.message_pump_factory = &ipc::MessagePumpEpoll::Create;
  if (!thread_->StartWithOptions(std::move(options))) {
    thread_.reset();
    FailLoad();
    return;
  }
  RenderThread* render_thread = RenderThread::Get();
  // The parameters are copied, since the host goes on reading its own on this thread, for instance
  // the URL for console messages.
  global_ = std::make_unique<WorkerGlobal>(params_, shared_, render_thread->platform(),
                                           render_thread->task_runner());
  WorkerGlobal* global = global_.get();
  thread_->task_runner()->PostTask(
      FROM_HERE, base::BindOnce([](WorkerGlobal* global) { global->Start(); }, global));
  // Posted after Start() and in the order the page sent them, so the script has had its first run,
  // and the chance to add its listeners, before the first one arrives.
  for (TakenMessage& message : pending_) {
    thread_->task_runner()->PostTask(FROM_HERE, base::BindOnce(
                                                    [](WorkerGlobal* global, TakenMessage message) {
                                                      global->DeliverMessage(std::move(message));
                                                    },
                                                    global, std::move(message)));
  }
  pending_.clear();
}

void DedicatedWorkerHost::PostToWorker(TakenMessage message) {
  if (stopped_)
    return;
  // No thread yet means the script is still being fetched, so the message waits in the list.
  if (!thread_) {
    pending_.push_back(std::move(message));
    return;
  }
  thread_->task_runner()->PostTask(FROM_HERE, base::BindOnce(
                                                  [](WorkerGlobal* global, TakenMessage message) {
                                                    global->DeliverMessage(std::move(message));
                                                  },
                                                  global_.get(), std::move(message)));
}

// Blocks the render thread until the worker's thread has ended. The flag makes a second call
// harmless, and the weak pointers are invalidated so that a fetch still under way can't start a
// thread afterwards.
void DedicatedWorkerHost::Stop() {
  if (stopped_)
    return;
  stopped_ = true;
  weak_factory_.InvalidateWeakPtrs();
  pending_.clear();
  // Comes before the join: a script in an endless loop, or a worker waiting for an import, would
  // otherwise keep its thread from ever reaching the shutdown task.
  shared_->Terminate();
  if (thread_) {
    // The isolate and its loop belong to the worker's thread, so they are torn down there, by a
    // task queued ahead of the join.
    thread_->task_runner()->PostTask(
        FROM_HERE, base::BindOnce([](WorkerGlobal* global) { global->Shutdown(); }, global_.get()));
    thread_->Stop();
    thread_.reset();
  }
  // The thread has ended, so no task can still use the raw pointer to the global.
  global_.reset();
}

// Calls the function the page's script left in the worker event slot. The arguments come from a
// callback because they have to be made inside a handle scope, and they aren't made at all when
// the page's context is gone.
void DedicatedWorkerHost::CallPage(
    const std::function<std::vector<v8::Local<v8::Value>>(v8::Isolate*)>& arguments) {
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = LiveContextOf(link_);
  if (context.IsEmpty())
    return;
  CallSlotFunction(context, kWorkerEventSlot, arguments);
}

void DedicatedWorkerHost::FailLoad() {
  const int id = id_;
  CallPage([id](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, kWorkerLoadFailedEvent),
                                             v8::Integer::New(isolate, id)};
  });
}

// The counterpart of WorkerGlobal::DeliverMessage() in the page's context. Ports are entangled
// first, then the value is read with them, and the page hears either a message or a message error
// for this worker's id.
void DedicatedWorkerHost::DeliverToPage(TakenMessage message) {
  if (stopped_)
    return;
  v8::Isolate* isolate = RenderThread::Get()->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = LiveContextOf(link_);
  if (context.IsEmpty())
    return;
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> ports;
  for (ipc::MessagePortDescriptor& channel : message.channels) {
    v8::Local<v8::Object> port;
    if (EntangleMessagePortChannel(context, std::move(channel)).ToLocal(&port))
      ports.push_back(port);
  }
  v8::Local<v8::Value> data;
  const bool read =
      renderer::ReadValueFromMessage(isolate, message.value.bytes(), ports).ToLocal(&data);
  // The error event carries no ports, so those already made are closed.
  if (!read)
    CloseUndeliveredPorts(isolate, ports);
  const int id = id_;
  CallSlotFunction(context, kWorkerEventSlot, [&](v8::Isolate* isolate) {
    if (!read)
      return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, kWorkerMessageErrorEvent),
                                               v8::Integer::New(isolate, id)};
    return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, kWorkerMessageEvent),
                                             v8::Integer::New(isolate, id), data,
                                             v8::Array::New(isolate, ports.data(), ports.size())};
  });
}

void DedicatedWorkerHost::ReportError(const std::string& message,
                                      const std::string& filename,
                                      int line,
                                      int column) {
  if (stopped_)
    return;
  const int id = id_;
  CallPage([&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, kWorkerErrorEvent),
                                             v8::Integer::New(isolate, id),
                                             Text(isolate, message),
                                             Text(isolate, filename),
                                             v8::Integer::New(isolate, line),
                                             v8::Integer::New(isolate, column)};
  });
}

void DedicatedWorkerHost::AddConsoleMessage(int level, const std::string& text) {
  if (stopped_ || !link_->frame)
    return;
  mojom::ConsoleMessage message;
  // The level comes from script and may be any number: -1 becomes 0 and 7 becomes 3.
  message.level = std::clamp(level, 0, 3);
  message.message = base::UTF8ToUTF16(text);
  message.source = base::UTF8ToUTF16(params_.url);
  RenderThread::Get()->host()->AddConsoleMessage(link_->frame->routing_id(), message);
}

void DedicatedWorkerHost::FetchForWorker(const std::string& url) {
  if (stopped_) {
    // The worker's thread may be blocked on this request, so each path has to end in an answer, be
    // it an empty one.
    shared_->Answer(std::nullopt);
    return;
  }
  // Bound to the shared state and not to the host, so the answer has somewhere to go even if the
  // host is destroyed before the fetch ends.
  FetchScript(url, base::BindOnce(
                       [](std::shared_ptr<WorkerShared> shared, std::optional<std::string> source) {
                         shared->Answer(std::move(source));
                       },
                       shared_));
}

// ---------------------------------------------------------------------------------------------
// The page's natives.

RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// Ids start at 1, so the 0 that stands in for an unusable argument in the natives below matches no
// worker.
int NextWorkerId() {
  static int last = 0;
  return ++last;
}

// start(url, module, name, credentials) → the worker's id.
void StartWorker(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Without a frame no worker is made, and the script gets undefined instead of an id.
  if (!link->frame)
    return;
  WorkerParams params;
  params.worker_id = NextWorkerId();
  params.url = Utf8Of(isolate, info[0]);
  params.module = info[1]->BooleanValue(isolate);
  params.name = Utf8Of(isolate, info[2]);
  // Limited to 0 to 2 before the cast below, with 1 when the argument can't be converted: a 5
  // becomes 2.
  const int credentials = std::clamp(info[3]->Int32Value(context).FromMaybe(1), 0, 2);
  const url::Url url(params.url);
  // A data: URL's worker has an opaque origin of its own; any other is its page's.
  params.origin = url.SchemeIs("data") ? "null" : link->frame->origin();
  params.user_agent = link->frame->user_agent();
  params.preferences = link->frame->GetWebPreferences();
  // A data: URL worker never counts as secure, whatever its page is.
  params.secure = !url.SchemeIs("data") && IsSecureContext(link->frame);
  const int id = params.worker_id;
  auto host = std::make_unique<DedicatedWorkerHost>(id, link, std::move(params));
  // Kept because ownership moves into the map on the next line. The host is registered before it
  // starts, so a lookup by id finds it from the first task on.
  DedicatedWorkerHost* started = host.get();
  DedicatedWorkerHost::All()[id] = std::move(host);
  started->Start(static_cast<mojom::FetchCredentialsMode>(credentials));
  info.GetReturnValue().Set(id);
}

// post(id, message, transfer) → undefined, or the refusal of TakeMessageWithPorts().
void PostToWorker(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const int id = info[0]->Int32Value(isolate->GetCurrentContext()).FromMaybe(0);
  TakenMessage taken;
  v8::Local<v8::Value> refusal;
  // The message is taken before the worker is looked up, so a value that can't be sent is refused
  // even when the worker has already ended.
  if (!TakeMessageWithPorts(isolate, info[1], info[2], &taken, &refusal)) {
    if (!refusal.IsEmpty())
      info.GetReturnValue().Set(refusal);
    return;
  }
  // Ids are counted for the whole process, so comparing links keeps a document from reaching a
  // worker that another one made. An unknown id is ignored.
  if (DedicatedWorkerHost* host = DedicatedWorkerHost::FromId(id);
      host && host->link() == LinkOf(info))
    host->PostToWorker(std::move(taken));
}

void TerminateWorker(const Info& info) {
  const int id = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  // The same link check as for posting. Removing the host returns after the worker's thread has
  // been joined.
  if (DedicatedWorkerHost* host = DedicatedWorkerHost::FromId(id);
      host && host->link() == LinkOf(info))
    DedicatedWorkerHost::Remove(id);
}

// log(message, filename, line): the worker's error no listener cancelled, on the page's console.
void LogWorkerError(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  if (!link->frame)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  mojom::ConsoleMessage message;
  // The top of the 0 to 3 range that AddConsoleMessage() allows.
  message.level = 3;
  message.message = base::UTF8ToUTF16(Utf8Of(isolate, info[0]));
  message.source = base::UTF8ToUTF16(Utf8Of(isolate, info[1]));
  message.line = info[2]->Int32Value(isolate->GetCurrentContext()).FromMaybe(0);
  RenderThread::Get()->host()->AddConsoleMessage(link->frame->routing_id(), message);
}

}  // namespace

void InstallDedicatedWorkers(v8::Local<v8::Context> context,
                             RenderFrame::NativeLink* link,
                             v8::Local<v8::Object> dom_hooks) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  SetNativeFunctions(context, natives,
                     {{"start", StartWorker},
                      {"post", PostToWorker},
                      {"terminate", TerminateWorker},
                      {"logError", LogWorkerError}},
                     v8::External::New(isolate, link));
  // A second call because the callback data differs: this function gets the number of the slot it
  // fills, the others get the link.
  SetNativeFunctions(context, natives, {{"setEvents", SetSlotFunction}},
                     v8::Integer::New(isolate, kWorkerEventSlot));
  v8::Local<v8::Value> events;
  // The Worker script needs the page's event classes, so without them nothing is installed.
  if (!dom_hooks->Get(context, Text(isolate, "events")).ToLocal(&events))
    return;
  RunInstallerScript(context, renderer::kWorkerScript, {natives, events}, "Worker");
}

// Ends the workers one after another, waiting for each thread. The ids are gathered first because
// Remove() erases from the map, which would invalidate the iterator of a loop over it.
void TerminateDedicatedWorkersOf(RenderFrame::NativeLink* link) {
  std::vector<int> ids;
  for (const auto& [id, host] : DedicatedWorkerHost::All()) {
    if (host->link() == link)
      ids.push_back(id);
  }
  for (const int id : ids)
    DedicatedWorkerHost::Remove(id);
}

}  // namespace content
