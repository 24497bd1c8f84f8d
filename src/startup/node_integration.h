// NodeIntegration: ties one Node event loop to the thread that owns it, in every role whose
// thread runs the web engine's message loop rather than Node's (the main process, a renderer that
// carries Node, a utility process that runs application script, and each web worker of such a
// renderer).
//
// The owning thread never blocks in Node's loop. An embed thread waits, through the platform's
// poll, until the loop has something to do, and posts a pass to the owner; the owner runs the
// loop once without blocking and lets the embed thread wait again. The two strictly alternate:
//
//   owner:   create → NodeIntegrationInit (per-process roles) → create and load the environment
//            → PrepareEmbedThread → StartLoopPolling → [pass] ........ [pass] ........ → destroy
//   embed:                               wait ............... poll → wake, wait ... poll → end
//
// After a pass that leaves the loop without work, a web worker's message loop is asked to quit once
// idle: a worker has nothing else to live for. The other kinds live on: the main process until the
// application quits or exits (its windows, trays and protocols need no script work to be alive),
// a renderer and a utility process until their channel to the main process closes. A task of the
// owner's message loop that changes the loop between passes (a script that starts a timer or a
// socket while the embed thread already waits with the old timeout) wakes the embed thread, so that
// a pass picks the change up. While the loop has no work at all the embed thread does not poll: the
// first task that gives the loop work again runs a pass.
//
// Once per process, before the first environment: the built-in binding modules are registered,
// Node's options variable is treated as fuse 2 says, and Node's per-process state is initialised
// with the argument list of NodeArgumentList(). The plain script runtime (NodeMain) does its own
// per-process set-up and uses no NodeIntegration.
//
// Ownership: the role's client owns the object; the environment it drives (set_environment) is
// owned elsewhere and must be released, or the field cleared, before the object is destroyed.
// Threading: every method runs on the owning thread except where noted; PollEvents() runs on the
// embed thread.
#ifndef SRC_STARTUP_NODE_INTEGRATION_H_
#define SRC_STARTUP_NODE_INTEGRATION_H_

#include <uv.h>
#include <v8.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"
#include "engine/base/weak_ptr.h"

namespace brindlex {

class NodeEnvironment;

enum class NodeIntegrationKind : int32_t {
  kMain = 0,
  kRenderer = 1,
  kUtility = 2,
  kWebWorker = 3,
};

// The lower-case product word that starts every argument list handed to Node.
inline constexpr std::string_view kNodeProgramName = "brindlex";
// Appended to the argument lists of renderers and web workers: pages bring their own fetch.
inline constexpr std::string_view kNoNodeFetchOption = "--no-experimental-fetch";

class NodeIntegration {
 public:
  // The platform's integration for `kind` (on this platform: an epoll wait on the loop's backend
  // descriptor). Web workers get a private loop; the other kinds drive the process's default loop.
  static std::unique_ptr<NodeIntegration> Create(NodeIntegrationKind kind);

  NodeIntegration(const NodeIntegration&) = delete;
  NodeIntegration& operator=(const NodeIntegration&) = delete;
  // Ends the embed thread (promptly, also while it polls) and releases the wake-up handle; a web
  // worker's private loop is drained and closed. The default loop stays open.
  virtual ~NodeIntegration();

  // Once per process, on the primary thread before the first environment: RegisterBuiltinModules,
  // the options variable (removed while fuse 2 is off, sanitised while it is on), and Node's
  // per-process initialisation. When Node refuses the arguments its errors are written to standard
  // error and the process ends with Node's exit code.
  //
  // This Node version must be initialised before the first script context of the process exists
  // (its contexts read its per-process options): call this before the script engine environment
  // makes its context, with `context` empty. A given context is not used.
  void NodeIntegrationInit(v8::Local<v8::Context> context);

  // The argument list handed to Node: kNodeProgramName, then the arguments of the process's
  // command line that Node may see (node_options.h), then kNoNodeFetchOption for renderers and
  // web workers.
  std::vector<std::string> NodeArgumentList() const;

  // Once; before StartLoopPolling. Starts the embed thread, which waits for the first pass.
  void PrepareEmbedThread();
  // Once; on the thread whose message loop is to run the passes: remembers its task runner and
  // runs the first pass.
  void StartLoopPolling();
  // One non-blocking pass of the loop, then lets the embed thread poll again (once polling has
  // started). Does nothing while no environment is set (and the embed thread keeps waiting).
  void RunLoopOnce();
  // Main process only, during start-up before its message loop runs: runs the loop, blocking,
  // until the application's code has loaded (OnApplicationCodeLoaded), the application shuts
  // down, or the loop has no work left (the main loop then runs on). Does nothing for other kinds
  // or without an environment.
  void JoinApplicationCode();

  // Wakes the embed thread when script changed the loop so that the poll in progress would miss
  // it, or gave work again to a loop that had none. Every task of the owner's message loop is
  // followed by this; script that runs outside such a task (the start-up stages, a test's own
  // calls) is followed by a call of its runner.
  void WakeEmbedThreadIfLoopChanged();

  // The application's code has loaded (the process method of the same purpose calls this).
  void OnApplicationCodeLoaded() { application_code_loaded_ = true; }
  bool application_code_loaded() const { return application_code_loaded_; }

  // For JoinApplicationCode: whether the application is shutting down (the lifecycle controller
  // answers it). Without one the application never counts as shutting down.
  void set_shutdown_query(base::RepeatingCallback<bool()> query) {
    shutdown_query_ = std::move(query);
  }

  NodeIntegrationKind kind() const { return kind_; }
  // Whether a pass that leaves the loop without work ends the owner's message loop (web workers
  // only; see the file comment).
  bool QuitsWhenLoopIsIdle() const { return kind_ == NodeIntegrationKind::kWebWorker; }
  uv_loop_t* uv_loop() const { return loop_; }
  NodeEnvironment* environment() const { return environment_; }
  void set_environment(NodeEnvironment* environment) { environment_ = environment; }
  // A slot for the role's client; not owned, never used by this object.
  void* client_data() const { return client_data_; }
  void set_client_data(void* client_data) { client_data_ = client_data; }

 protected:
  explicit NodeIntegration(NodeIntegrationKind kind);

  // On the embed thread: blocks until the loop has pending I/O or `timeout_ms` (-1: none) runs
  // out, without taking the event from the loop. Also returns when the wake-up handle is sent.
  virtual void PollEvents(int timeout_ms) = 0;
  // On the owner, between passes: true when the loop holds changes that the poll in progress
  // cannot see (I/O watchers that the loop registers with its backend only during a pass).
  virtual bool LoopHasUnregisteredChanges() const { return false; }
  // Ends a poll in progress on the embed thread (any thread). Default: sends the wake-up handle,
  // which reaches every poll that waits on the loop's own backend; a poll that waits elsewhere
  // says how it is reached.
  virtual void WakePoll();

  // Ends the embed thread and waits for it. A platform subclass calls this first in its
  // destructor, before it releases what PollEvents() uses; later calls do nothing.
  void StopEmbedThread();

 private:
  class ScriptTaskObserver;

  // Whether the loop has work again once the engine's platform has finished what it still does
  // for the isolate (a WebAssembly compile, as Node's ES module loader starts one to read CommonJS
  // modules): its results come back as tasks that Node's own loop waits for before it ends.
  // Blocks until the platform's workers are done. Needs the environment's context entered.
  bool DrainPlatformTasks();
  static void EmbedThreadMain(void* integration);
  // On the embed thread.
  void WakeOwnerThread();

  const NodeIntegrationKind kind_;
  // The private loop of a web worker.
  uv_loop_t own_loop_;
  uv_loop_t* const loop_;
  std::shared_ptr<base::SingleThreadTaskRunner> owner_task_runner_;

  bool embed_thread_started_ = false;
  bool application_code_loaded_ = false;
  // Written by the owner during destruction; read by the embed thread after every wake-up.
  std::atomic<bool> closed_{false};

  // Allocated with the object, initialised by PrepareEmbedThread; freed by its close callback.
  uv_async_t* wakeup_handle_;
  uv_thread_t embed_thread_;
  uv_sem_t embed_semaphore_;
  // The timeout the owner hands the embed thread for its next poll (milliseconds, -1 for none):
  // the owner computes it at the end of a pass, so that the embed thread never reads the loop.
  std::atomic<int> poll_timeout_ms_{-1};
  // Owner only: the embed thread may be polling (since the last pass), and it was already woken.
  bool embed_thread_may_poll_ = false;
  // Owner only: the last pass left the loop without work and did not release the embed thread;
  // the first task that gives the loop work again runs a pass (kinds that outlive their loop's
  // work only).
  bool embed_thread_parked_ = false;
  bool embed_thread_woken_ = false;
  std::unique_ptr<ScriptTaskObserver> task_observer_;

  NodeEnvironment* environment_ = nullptr;
  void* client_data_ = nullptr;
  base::RepeatingCallback<bool()> shutdown_query_;

  base::WeakPtrFactory<NodeIntegration> weak_factory_{this};
  // Made on the owner, copied by the embed thread into each pass it posts.
  base::WeakPtr<NodeIntegration> weak_this_;
};

// Whether NodeIntegrationInit() completed in this process.
bool IsNodeInitialized();

}  // namespace brindlex

#endif  // SRC_STARTUP_NODE_INTEGRATION_H_
