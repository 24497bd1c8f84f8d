/*
 * Makes a V8 promise for native code and settles it at most once, on the thread that runs the
 * isolate's script. The constructor keeps the current context and a new resolver in persistent
 * handles, together with that thread's runner. Resolve(), Reject() and RejectWithMessage() end in
 * Settle(), each passing a small function that makes the value once the promise's context is
 * entered. ResolveEmptyOnMainThread() settles in place or posts a PendingResolution that carries
 * the promise. Moves leave their source empty, so one object owns the handles at a time.
 */
#include "src/bindings/script_promise.h"

#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/content/browser_thread.h"
#include "engine/v8/per_isolate_data.h"
#include "src/bindings/isolate_scopes.h"
#include "src/common/process_role.h"

namespace brindlex {
namespace {

// The runner of the thread that runs `isolate`'s script: the UI thread in the main process, the
// isolate's own thread elsewhere (and in a main process whose UI thread is not registered yet).
std::shared_ptr<base::SingleThreadTaskRunner> ScriptThreadRunner(v8::Isolate* isolate) {
  if (IsMainProcess()) {
    if (std::shared_ptr<base::SingleThreadTaskRunner> ui =
            content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI)) {
      return ui;
    }
  }
  // Without per-isolate data the runner is null, which lets CheckOnScriptThread() pass on any
  // thread and makes ResolveEmptyOnMainThread() settle in place.
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  return data ? data->task_runner() : nullptr;
}

// A promise on its way to the script thread. Settled there when the task runs; when the task is
// dropped elsewhere instead (the thread takes no more tasks), its handles must not be released on
// the dropping thread, so they are leaked.
class PendingResolution {
 public:
  explicit PendingResolution(ScriptPromise promise) : promise_(std::move(promise)) {}
  PendingResolution(const PendingResolution&) = delete;
  PendingResolution& operator=(const PendingResolution&) = delete;
  ~PendingResolution() {
    if (!promise_.IsEmpty() && !runner_->BelongsToCurrentThread())
      new ScriptPromise(std::move(promise_));  // Deliberately leaked; see above.
  }

  static void Run(std::unique_ptr<PendingResolution> pending) {
    ScriptPromise& promise = pending->promise_;
    // A native completion re-entering the engine: the lock is the outermost scope.
    ScopedIsolateLock lock(promise.isolate());
    promise.Resolve();
    // Emptied while the lock is still held: `pending` is a parameter and outlives `lock`, so its
    // destructor would otherwise release the handles after the lock is gone.
    promise = ScriptPromise();
  }

  // Must be called before an object that holds a promise can be destroyed, since the destructor
  // dereferences the runner.
  void set_runner(std::shared_ptr<base::SingleThreadTaskRunner> runner) {
    runner_ = std::move(runner);
  }

 private:
  ScriptPromise promise_;
  std::shared_ptr<base::SingleThreadTaskRunner> runner_;
};

bool MakeUndefined(void*,
                   v8::Isolate* isolate,
                   v8::Local<v8::Context>,
                   v8::Local<v8::Value>* value) {
  *value = v8::Undefined(isolate);
  return true;
}

// `state` points to the caller's local handle. An empty handle answers false, so even
// Resolve(value) then ends in a rejection.
bool TakeValue(void* state, v8::Isolate*, v8::Local<v8::Context>, v8::Local<v8::Value>* value) {
  *value = *static_cast<v8::Local<v8::Value>*>(state);
  return !value->IsEmpty();
}

// `state` points to the caller's string view, which is still valid here because Settle() runs the
// maker before it returns.
bool MakeError(void* state,
               v8::Isolate* isolate,
               v8::Local<v8::Context>,
               v8::Local<v8::Value>* value) {
  v8::Local<v8::String> message =
      v8_helpers::StringToV8(isolate, *static_cast<std::string_view*>(state));
  if (message.IsEmpty())
    return false;
  *value = v8::Exception::Error(message);
  return true;
}

}  // namespace

ScriptPromise::ScriptPromise() = default;

ScriptPromise::ScriptPromise(v8::Isolate* isolate)
    : isolate_(isolate), script_runner_(ScriptThreadRunner(isolate)) {
  CheckOnScriptThread();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CHECK(!context.IsEmpty()) << "a promise is made without a current context ";
  v8::Local<v8::Promise::Resolver> resolver;
  CHECK(v8::Promise::Resolver::New(context).ToLocal(&resolver)) << "cannot make a promise ";
  // The locals die with the handle scope, so both are kept in persistent handles for a settlement
  // that comes in a later call.
  context_.Reset(isolate, context);
  resolver_.Reset(isolate, resolver);
}

ScriptPromise::ScriptPromise(ScriptPromise&& other) noexcept
    : isolate_(std::exchange(other.isolate_, nullptr)),
      context_(std::move(other.context_)),
      resolver_(std::move(other.resolver_)),
      script_runner_(std::move(other.script_runner_)),
      settled_(std::exchange(other.settled_, false)) {}

ScriptPromise& ScriptPromise::operator=(ScriptPromise&& other) noexcept {
  if (this == &other)
    return *this;
  // Drops the promise held so far, leaving it pending if it was not settled. This is checked for
  // the right thread unless the object is empty.
  Reset();
  isolate_ = std::exchange(other.isolate_, nullptr);
  context_ = std::move(other.context_);
  resolver_ = std::move(other.resolver_);
  script_runner_ = std::move(other.script_runner_);
  settled_ = std::exchange(other.settled_, false);
  return *this;
}

ScriptPromise::~ScriptPromise() {
  Reset();
}

void ScriptPromise::Reset() {
  // An empty object has no handles to release, so a moved-from promise may be destroyed on any
  // thread, as happens to the parameter of ResolveEmptyOnMainThread() after a post.
  if (!IsEmpty())
    CheckOnScriptThread();
  resolver_.Reset();
  context_.Reset();
  script_runner_.reset();
  isolate_ = nullptr;
  settled_ = false;
}

void ScriptPromise::ResolveEmptyOnMainThread(ScriptPromise promise) {
  if (promise.IsEmpty())
    return;
  // Copied before the promise is moved, since the move takes script_runner_ with it.
  std::shared_ptr<base::SingleThreadTaskRunner> runner = promise.script_runner_;
  if (!runner || runner->BelongsToCurrentThread()) {
    promise.Resolve();
    return;
  }
  auto pending = std::make_unique<PendingResolution>(std::move(promise));
  pending->set_runner(runner);
  runner->PostTask(FROM_HERE, base::BindOnce(&PendingResolution::Run, std::move(pending)));
}

bool ScriptPromise::Resolve() {
  return Settle(Outcome::kResolve, &MakeUndefined, nullptr);
}

bool ScriptPromise::Resolve(v8::Local<v8::Value> value) {
  return Settle(Outcome::kResolve, &TakeValue, &value);
}

bool ScriptPromise::Reject(v8::Local<v8::Value> value) {
  return Settle(Outcome::kReject, &TakeValue, &value);
}

bool ScriptPromise::RejectWithMessage(std::string_view message) {
  return Settle(Outcome::kReject, &MakeError, &message);
}

bool ScriptPromise::Settle(Outcome outcome, ValueMaker make_value, void* state) {
  // Tested ahead of the thread check, so a repeated or empty settlement answers false on any
  // thread.
  if (IsEmpty() || settled_)
    return false;
  CheckOnScriptThread();
  // Returns before settled_ is set, so the promise can still be settled by a later call.
  if (isolate_->IsExecutionTerminating())
    return false;
  // Before any script runs: a microtask that reaches this promise again finds it settled.
  settled_ = true;

  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  // Opened before the context scope and so closed after it: microtasks run at closing start once
  // the promise's context has been left.
  ScopedMicrotaskCheckpoint checkpoint(isolate_, context->GetMicrotaskQueue(),
                                       /*skip_main_checkpoint=*/false);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Promise::Resolver> resolver = resolver_.Get(isolate_);

  v8::Local<v8::Value> value;
  if (!make_value(state, isolate_, context, &value)) {
    // A resolve turns into a rejection here, for example when ResolveWith() gets a value that
    // cannot be converted.
    outcome = Outcome::kReject;
    value =
        v8::Exception::Error(v8_helpers::StringToV8(isolate_, v8_helpers::kResultConversionError));
  }
  // Resolving with another promise or a thenable makes this one follow it, so it may stay pending
  // although settled_ is true. An empty Maybe from the engine counts as false.
  v8::Maybe<bool> result = outcome == Outcome::kResolve ? resolver->Resolve(context, value)
                                                        : resolver->Reject(context, value);
  return result.FromMaybe(false);
}

void ScriptPromise::CheckOnScriptThread() const {
  CHECK(!script_runner_ || script_runner_->BelongsToCurrentThread())
      << "a script promise is used off its script thread ";
}

v8::Local<v8::Promise> ScriptPromise::GetHandle() const {
  if (IsEmpty())
    return {};
  // The local handle lives in the caller's handle scope. Take it before moving the promise away,
  // because a moved-from object answers with an empty one.
  return resolver_.Get(isolate_)->GetPromise();
}

v8::Local<v8::Context> ScriptPromise::GetContext() const {
  if (context_.IsEmpty())
    return {};
  return context_.Get(isolate_);
}

v8::Local<v8::Promise::Resolver> ScriptPromise::GetResolver() const {
  if (IsEmpty())
    return {};
  return resolver_.Get(isolate_);
}

v8::Local<v8::Promise> ResolvedEmptyPromise(v8::Isolate* isolate) {
  v8::EscapableHandleScope handle_scope(isolate);
  ScriptPromise promise(isolate);
  promise.Resolve();
  // `promise` gives up its persistent handles on return, so the escaped local is what keeps the
  // promise alive for the caller.
  return handle_scope.Escape(promise.GetHandle());
}

}  // namespace brindlex
