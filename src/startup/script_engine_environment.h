// ScriptEngineEnvironment: the script engine of a process that runs the application's own scripts
// outside a page: the main process, the plain script runtime, and a utility process that runs a
// script entry.
//
// Construction (the environment's init) builds, in this order: the engine's flags, the script
// runtime's platform with its worker threads and tracing controller, the engine itself, one
// isolate registered with the platform on the given event loop, the binding helpers' data for the
// isolate, and a default context. The isolate stays entered and locked, and the context entered,
// until destruction, which undoes everything in the reverse order. CurrentScriptIsolate() answers
// the isolate in between.
//
//   ScriptEngineEnvironment engine(uv_default_loop(), /*install_hook=*/false);
//   ...create the Node environment in engine.context()...
//   engine.AttachNode();     // once Node is set up: run Node's pending work after every task
//   ...the main loop...
//   engine.EndLoop();        // exit-cleanup objects go, the per-task work stops
//
// The environment initialises the engine (V8's process-wide state) on its platform and disposes of
// it again at destruction, before the platform goes; the engine cannot be initialised a second
// time, so there is one environment per process.
//
// Ownership: owned by whoever made it (the main process's start-up stages, NodeMain, the utility
// process's script service). Threading: made, used and destroyed on the process's main thread,
// which has the current default task runner when it is made.
#ifndef SRC_STARTUP_SCRIPT_ENGINE_ENVIRONMENT_H_
#define SRC_STARTUP_SCRIPT_ENGINE_ENVIRONMENT_H_

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/content_switches.h"

namespace v8_helpers {
class PerIsolateData;
}  // namespace v8_helpers

namespace brindlex {

class ScriptTracingController;

// The engine-flags switch: its value is handed to the engine as flags.
inline constexpr std::string_view kEngineFlagsSwitch = content::switches::kJavaScriptFlags;
// Appended to the switch's value (so the engine always gets flags): the engine need not keep the
// list of detached contexts for leak reports, which nothing in the runtime reads.
inline constexpr std::string_view kDefaultEngineFlags = " --no-track-detached-contexts";

// The platform's worker threads: one per processor, at least kMinimumPlatformWorkers (the
// engine's background compilation and collection would otherwise queue behind each other) and at
// most kMaximumPlatformWorkers.
inline constexpr int kMinimumPlatformWorkers = 3;
inline constexpr int kMaximumPlatformWorkers = 8;
int PlatformWorkerCountFor(unsigned processor_count);

// Sizes the engine's heap from the machine's memory (or the memory cgroup's limit, when lower),
// as Node does: a quarter of it for the old generation, within the engine's bounds.
void ConfigureHeapForMachineMemory(v8::ResourceConstraints* constraints);

// The engine's flags: the switch's value followed by kDefaultEngineFlags.
std::string EngineFlagsFor(std::string_view switch_value);

class ScriptEngineEnvironment {
 public:
  // `event_loop` is the script runtime's loop on this thread, which the platform wakes for the
  // isolate's foreground tasks. `install_hook` (set only by the plain script runtime, from Node's
  // options) asks for the script runtime's WebAssembly streaming hook on the isolate; this Node
  // version installs that hook itself when it sets an isolate up for Node, so nothing further is
  // stored here.
  // The platform has PlatformWorkerCountFor() the machine's processors as its workers.
  ScriptEngineEnvironment(uv_loop_t* event_loop, bool install_hook);
  // With `platform_workers` worker threads (at least one), as the plain script runtime chooses
  // them the way Node does.
  ScriptEngineEnvironment(uv_loop_t* event_loop, bool install_hook, int platform_workers);
  ScriptEngineEnvironment(const ScriptEngineEnvironment&) = delete;
  ScriptEngineEnvironment& operator=(const ScriptEngineEnvironment&) = delete;
  // Drains the isolate's pending platform tasks, destroys the tasks of this thread's executor that
  // have not run (they may hold script values), leaves the context and the isolate, unregisters
  // and disposes of the isolate, disposes of the engine and deletes the platform. Runs
  // `event_loop` until the platform has let go of the isolate.
  ~ScriptEngineEnvironment();

  // After the Node set-up: from now on, after every task of this thread's message loop, Node's
  // pending next-tick work and microtasks run (so that promises settled by native tasks have
  // their reactions before the next task). Replaces an earlier observer.
  void AttachNode();
  // When the main loop has ended: destroys the objects registered for exit cleanup (newest
  // first), inside a handle scope, then stops the per-task work of AttachNode().
  void EndLoop();

  node::MultiIsolatePlatform* platform() const { return platform_.get(); }
  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }
  // The isolate's allocator; Node's isolate data uses it too.
  node::ArrayBufferAllocator* array_buffer_allocator() const { return allocator_.get(); }
  ScriptTracingController* tracing_controller() const { return tracing_controller_.get(); }
  bool install_hook() const { return install_hook_; }

 private:
  class MicrotaskObserver;

  // The platform and the isolate (allocated, registered, not yet initialised).
  v8::Isolate* CreateIsolate(uv_loop_t* event_loop, int platform_workers);

  const bool install_hook_;
  uv_loop_t* const event_loop_;
  std::unique_ptr<ScriptTracingController> tracing_controller_;
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<v8::Locker> locker_;
  std::unique_ptr<v8_helpers::PerIsolateData> per_isolate_data_;
  v8::Global<v8::Context> context_;
  std::unique_ptr<MicrotaskObserver> microtask_observer_;
};

// The process's isolate, between the environment's construction and its destruction. Calling it
// at any other time is a fatal error. Main thread.
v8::Isolate* CurrentScriptIsolate();

}  // namespace brindlex

#endif  // SRC_STARTUP_SCRIPT_ENGINE_ENVIRONMENT_H_
