// EnvironmentProcessBindings: the runtime's additions to the process object of every Node
// environment it creates (diagnostics, two failure-inducing methods for crash-reporting tests, a
// heap-snapshot writer, and a way for script to have its pending callbacks processed), and the
// per-loop object behind them.
//
// One EnvironmentProcessBindings belongs to each Node loop of a role. It owns a wake-up handle on
// that loop (which keeps the loop alive only while a drain is pending) and a list of environments
// waiting for their callback queue to be drained: kRequestCallbackDrainMethod appends the calling
// environment (once) and sends the handle; when the handle fires, each pending environment gets an
// empty callback scope, so that Node runs its queued next-tick callbacks and microtasks.
//
// NodeEnvironmentCreate() binds every environment through AttachEnvironmentProcessBindings(),
// which makes the loop's object with the loop's first environment, and ~NodeEnvironment()
// detaches it (DetachEnvironmentProcessBindings()), which destroys the object with the loop's
// last environment; role clients need not make one themselves.
//
// The memory-footprint method (main process only) answers while the application is not ready
// with a rejection; the browser layer, which knows, sets the readiness query.
//
// Threading: everything runs on the thread that owns the loop and its environments; the memory
// footprint is measured on the worker pool and answered on that thread.
#ifndef SRC_STARTUP_ENVIRONMENT_PROCESS_BINDINGS_H_
#define SRC_STARTUP_ENVIRONMENT_PROCESS_BINDINGS_H_

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/process_metrics.h"
#include "engine/v8/dictionary.h"
#include "src/startup/process_binding_names.h"

namespace brindlex {

class EnvironmentProcessBindings {
 public:
  // Makes the wake-up handle on `loop` and the process metrics.
  explicit EnvironmentProcessBindings(uv_loop_t* loop);
  EnvironmentProcessBindings(const EnvironmentProcessBindings&) = delete;
  EnvironmentProcessBindings& operator=(const EnvironmentProcessBindings&) = delete;
  // Releases the metrics, empties the list and closes the wake-up handle (freed once closed).
  virtual ~EnvironmentProcessBindings();

  // Binds every method on `process`, the process object of an environment, in its creation
  // context: BindProcessMethods() with this object's metrics, then kSaveHeapSnapshotMethod and
  // kRequestCallbackDrainMethod.
  void EnvironmentProcessBindingsBind(v8::Local<v8::Object> process);
  // Takes `env` out of the pending list (nothing when it is not there).
  void EnvironmentProcessBindingsRemove(node::Environment* env);

  // Binds the diagnostics and the two failure-inducing methods on `target`; the memory-footprint
  // method only in the main process, the package-identity property only when the platform says
  // the application runs from a package. `metrics` (not owned) outlives the functions' use.
  static void BindProcessMethods(v8::Isolate* isolate,
                                 const v8_helpers::Dictionary& target,
                                 base::ProcessMetrics* metrics);

  // kRequestCallbackDrainMethod: the calling environment joins the list, the handle is sent.
  void RequestCallbackDrain(v8::Isolate* isolate);

  size_t pending_count_for_testing() const { return pending_.size(); }
  bool IsPendingForTesting(node::Environment* env) const;
  // How many drains the handle ran; for tests.
  size_t drain_count_for_testing() const { return drain_count_; }

 private:
  struct PendingEnvironment {
    node::Environment* env;
    v8::Isolate* isolate;
    v8::Global<v8::Context> context;
  };

  static void DrainPendingEnvironments(uv_async_t* handle);
  void Drain();

  // Allocated here; freed by its close callback.
  uv_async_t* wakeup_handle_;
  std::list<PendingEnvironment> pending_;
  // The environments of the drain in progress; Remove() takes them out of here too.
  std::list<PendingEnvironment> draining_;
  std::unique_ptr<base::ProcessMetrics> metrics_;
  size_t drain_count_ = 0;
};

// The bindings of `loop`'s environments: made with the first attached environment, destroyed
// when the last one detaches. Attach binds `process` (of `context`'s environment) and remembers
// the environment; Detach takes it out of the pending list and forgets it.
void AttachEnvironmentProcessBindings(uv_loop_t* loop,
                                      v8::Local<v8::Context> context,
                                      v8::Local<v8::Object> process);
void DetachEnvironmentProcessBindings(node::Environment* env);
// The object that serves `loop`, or null; for tests.
EnvironmentProcessBindings* EnvironmentProcessBindingsForLoop(uv_loop_t* loop);

// The kCrashMethod's body: an invalid memory write, for crash-reporting tests.
void CrashProcessForTesting();

// Sizes of the heap-statistics and allocator methods: whole kilobytes (bytes >> 10).
uint64_t BytesToKilobytes(uint64_t bytes);

// Whether the application is ready, for the memory-footprint method. Set by the browser layer (the
// lifecycle controller's readiness); without a query the application is not ready.
void SetApplicationReadyQuery(base::RepeatingCallback<bool()> query);
bool IsApplicationReady();

}  // namespace brindlex

#endif  // SRC_STARTUP_ENVIRONMENT_PROCESS_BINDINGS_H_
