/*
 * Lets copies of a native handle share one script function through a counted record, and disposes
 * of the record on a suitable thread when the last copy goes. Copies add to an atomic count and
 * may be dropped on any thread; the release that ends the count either deletes the record in place
 * or posts it to the runner that DisposalRunner() picks. The two converters at the end bind such a
 * handle into a callback, and RunHeldFunction() enters the function's own context for each run.
 */
#include "src/bindings/shared_script_function.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/browser_thread.h"
#include "engine/v8/per_isolate_data.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/isolate_scopes.h"
#include "src/common/process_role.h"

namespace brindlex {

// Starts with a count of one, which belongs to the SharedScriptFunction that creates it. An empty
// `local` still gives a record, but one whose function stays empty.
struct SharedScriptFunction::ControlRecord {
  ControlRecord(v8::Isolate* isolate, v8::Local<v8::Function> local)
      : isolate(isolate), owner_runner(OwnerRunnerOf(isolate)) {
    if (!local.IsEmpty())
      function.Reset(isolate, local);
  }

  static std::shared_ptr<base::SingleThreadTaskRunner> OwnerRunnerOf(v8::Isolate* isolate) {
    v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
    // Null without per-isolate data; outside the main process the last release then disposes of
    // the record on whatever thread it happens.
    return data ? data->task_runner() : nullptr;
  }

  std::atomic<int32_t> count{1};
  v8::Isolate* const isolate;
  // The runner of the isolate's thread, for processes other than the main one.
  const std::shared_ptr<base::SingleThreadTaskRunner> owner_runner;
  // Written only in the constructor and released with the record, so holders of a reference see
  // the same function throughout.
  v8::Global<v8::Function> function;
};

namespace {

// The runner of the thread on which `owner_runner`'s record must be disposed, or null when the
// calling thread is that thread (or none is known) and disposal may happen at once.
std::shared_ptr<base::SingleThreadTaskRunner> DisposalRunner(
    const std::shared_ptr<base::SingleThreadTaskRunner>& owner_runner) {
  // In the main process the runner is looked up at each final release, not stored, so the answer
  // follows the UI thread's registration at that moment.
  std::shared_ptr<base::SingleThreadTaskRunner> target =
      IsMainProcess() ? content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI)
                      : owner_runner;
  if (!target || target->BelongsToCurrentThread())
    return nullptr;
  return target;
}

}  // namespace

SharedScriptFunction::SharedScriptFunction() = default;

SharedScriptFunction::SharedScriptFunction(v8::Isolate* isolate, v8::Local<v8::Function> function)
    : record_(new ControlRecord(isolate, function)) {}

SharedScriptFunction::SharedScriptFunction(const SharedScriptFunction& other)
    : record_(AddReference(other.record_)) {}

SharedScriptFunction& SharedScriptFunction::operator=(const SharedScriptFunction& other) {
  // Added before the old record is released: on self-assignment a count of 1 goes to 2 and back to
  // 1, whereas the other order would delete the record first.
  ControlRecord* added = AddReference(other.record_);
  ReleaseReference(std::exchange(record_, added));
  return *this;
}

SharedScriptFunction::SharedScriptFunction(SharedScriptFunction&& other) noexcept
    : record_(std::exchange(other.record_, nullptr)) {}

SharedScriptFunction& SharedScriptFunction::operator=(SharedScriptFunction&& other) noexcept {
  // If both objects share a record, just this one's reference goes: a count of 2 becomes 1 and the
  // record stays.
  if (this != &other)
    ReleaseReference(std::exchange(record_, std::exchange(other.record_, nullptr)));
  return *this;
}

SharedScriptFunction::~SharedScriptFunction() {
  Reset();
}

void SharedScriptFunction::Reset() {
  // record_ is cleared before the release, so a second Reset() or the destructor finds nothing to
  // release.
  ReleaseReference(std::exchange(record_, nullptr));
}

bool SharedScriptFunction::IsAlive() const {
  // False both for an empty object and for a record made from an empty function; Get() is fatal
  // for the former and answers an empty handle for the latter.
  return record_ && !record_->function.IsEmpty();
}

v8::Local<v8::Function> SharedScriptFunction::Get(v8::Isolate* isolate) const {
  CHECK(record_) << "reading an empty SharedScriptFunction ";
  CHECK(isolate == record_->isolate) << "a function is read in another isolate ";
  if (record_->function.IsEmpty())
    return {};
  return record_->function.Get(isolate);
}

SharedScriptFunction::ControlRecord* SharedScriptFunction::AddReference(ControlRecord* record) {
  if (!record)
    return nullptr;
  // Relaxed order is enough because the caller already holds a reference, so the record cannot go
  // away during the call.
  int32_t count = record->count.load(std::memory_order_relaxed);
  do {
    CHECK_LT(count, std::numeric_limits<int32_t>::max()) << "reference count overflow ";
  } while (!record->count.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
  return record;
}

void SharedScriptFunction::ReleaseReference(ControlRecord* record) {
  if (!record)
    return;
  // fetch_sub answers the earlier count, so 1 marks the last reference. Acquire-release order
  // makes the other holders' use of the record happen before its deletion.
  if (record->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  std::unique_ptr<ControlRecord> owned(record);
  // DisposalRunner() returns its own reference to the runner, which therefore outlives the record
  // moved into DeleteSoon().
  if (std::shared_ptr<base::SingleThreadTaskRunner> runner = DisposalRunner(owned->owner_runner)) {
    runner->DeleteSoon(FROM_HERE, std::move(owned));
  }
  // Otherwise `owned` disposes the handle here, on the isolate's thread.
}

namespace {

// One run of a function held by a callback: the function with `arguments`, as
// FunctionToRepeatingCallback says.
void RunHeldFunction(v8::Isolate* isolate,
                     const SharedScriptFunction& function,
                     std::vector<v8::Local<v8::Value>> arguments) {
  ScopedIsolateLock lock(isolate);
  v8::Local<v8::Function> callee = function.Get(isolate);
  v8::Local<v8::Context> context;
  // Does nothing, without an error, when the record holds no function or its creation context is
  // gone.
  if (callee.IsEmpty() || !callee->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  CallScriptFunction(isolate, callee, callee, std::move(arguments));
}

}  // namespace

bool FunctionToRepeatingCallback(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 base::RepeatingClosure* out) {
  // On false `*out` is left as it was.
  if (value.IsEmpty() || !value->IsFunction())
    return false;
  *out = base::BindRepeating(
      [](v8::Isolate* isolate, const SharedScriptFunction& function) {
        // The run creates local handles, and the code that runs a plain closure need not have a
        // handle scope open.
        v8::HandleScope handle_scope(isolate);
        RunHeldFunction(isolate, function, {});
      },
      isolate, SharedScriptFunction(isolate, value.As<v8::Function>()));
  return true;
}

bool FunctionToTwoValueCallback(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    base::RepeatingCallback<void(v8::Local<v8::Value>, v8::Local<v8::Value>)>* out) {
  if (value.IsEmpty() || !value->IsFunction())
    return false;
  *out = base::BindRepeating(
      [](v8::Isolate* isolate, const SharedScriptFunction& function, v8::Local<v8::Value> first,
         v8::Local<v8::Value> second) {
        // The two values are local handles, so the callback has to be run inside the handle scope
        // that holds them.
        RunHeldFunction(isolate, function, {first, second});
      },
      isolate, SharedScriptFunction(isolate, value.As<v8::Function>()));
  return true;
}

}  // namespace brindlex
