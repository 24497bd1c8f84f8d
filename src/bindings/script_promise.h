// ScriptPromise: a script promise that native code made and settles later.
//
//   v8::Local<v8::Promise> Session::ClearCache(v8::Isolate* isolate) {
//     ScriptPromise promise(isolate);
//     v8::Local<v8::Promise> handle = promise.GetHandle();
//     backend_->ClearCache(base::BindOnce(
//         [](ScriptPromise promise) { ScriptPromise::ResolveEmptyOnMainThread(std::move(promise));
//         }, std::move(promise)));
//     return handle;
//   }
//
// A promise belongs to the context that was current when it was made and is settled in that
// context, whenever the settling code runs. Settling follows the binding layer's order: handle
// scope, then a ScopedMicrotaskCheckpoint that does not skip the main process's checkpoint (so in
// the main process every queued microtask runs first), then the promise's context. Settlement
// takes no isolate lock: code that settles from a native completion opens ScopedIsolateLock
// around it.
//
// A promise is settled once. Settling it again, or settling an empty (moved-from) promise, does
// nothing and answers false; so does settling while the engine is terminating execution.
//
// Threading: made, settled and destroyed on the thread that runs its isolate's script (the main
// thread in the main process); doing so on another thread is a fatal check. Only
// ResolveEmptyOnMainThread() may be called from any thread. The object itself may be moved across
// threads, inside a task, as long as it is destroyed on the script thread.
#ifndef SRC_BINDINGS_SCRIPT_PROMISE_H_
#define SRC_BINDINGS_SCRIPT_PROMISE_H_

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/base/task_runner.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"

namespace brindlex {

class ScriptPromise {
 public:
  // An empty promise.
  ScriptPromise();
  // A new pending promise in `isolate`'s current context. Failing to make it is fatal.
  explicit ScriptPromise(v8::Isolate* isolate);
  ScriptPromise(const ScriptPromise&) = delete;
  ScriptPromise& operator=(const ScriptPromise&) = delete;
  ScriptPromise(ScriptPromise&& other) noexcept;
  ScriptPromise& operator=(ScriptPromise&& other) noexcept;
  ~ScriptPromise();

  // Resolves `promise` with undefined on the script thread: at once when called there, otherwise
  // in a task posted to it. When that thread takes no more tasks the promise is left unsettled
  // (and its handles are leaked rather than released on the wrong thread). Any thread.
  static void ResolveEmptyOnMainThread(ScriptPromise promise);

  // Each answers whether the promise was settled by this call.
  bool Resolve();
  bool Resolve(v8::Local<v8::Value> value);
  bool Reject(v8::Local<v8::Value> value);
  // Rejects with a new Error whose message is exactly `message`.
  bool RejectWithMessage(std::string_view message);

  // Resolves with `value` converted by v8_helpers::Converter inside the promise's context; when
  // the engine cannot hold the value the promise is rejected with kResultConversionError instead.
  template <typename T>
  bool ResolveWith(const T& value) {
    return SettleWith(
        [&value](v8::Isolate* isolate, v8::Local<v8::Context>, v8::Local<v8::Value>* result) {
          return v8_helpers::TryConvertToV8(isolate, value, result);
        });
  }

  // The script promise (what a native method returns to the script). Empty for an empty promise.
  v8::Local<v8::Promise> GetHandle() const;
  v8::Local<v8::Context> GetContext() const;
  v8::Local<v8::Promise::Resolver> GetResolver() const;

  v8::Isolate* isolate() const { return isolate_; }
  bool IsEmpty() const { return resolver_.IsEmpty(); }
  // True once this object settled the promise.
  bool settled() const { return settled_; }

 private:
  enum class Outcome { kResolve, kReject };
  // Makes the settlement value inside the entered context; false when it cannot be made.
  using ValueMaker = bool (*)(void* state,
                              v8::Isolate* isolate,
                              v8::Local<v8::Context> context,
                              v8::Local<v8::Value>* value);

  template <typename Maker>
  bool SettleWith(Maker maker) {
    return Settle(
        Outcome::kResolve,
        [](void* state, v8::Isolate* isolate, v8::Local<v8::Context> context,
           v8::Local<v8::Value>* value) {
          return (*static_cast<Maker*>(state))(isolate, context, value);
        },
        &maker);
  }

  // Runs the settlement in the order described above. When `make_value` fails the promise is
  // rejected with kResultConversionError.
  bool Settle(Outcome outcome, ValueMaker make_value, void* state);
  void CheckOnScriptThread() const;
  void Reset();

  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Promise::Resolver> resolver_;
  // The runner of the thread that runs the isolate's script, from creation; null where unknown.
  std::shared_ptr<base::SingleThreadTaskRunner> script_runner_;
  bool settled_ = false;
};

// A promise of `isolate`'s current context that is already resolved with undefined; its
// reactions run at the next microtask checkpoint.
v8::Local<v8::Promise> ResolvedEmptyPromise(v8::Isolate* isolate);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_PROMISE_H_
