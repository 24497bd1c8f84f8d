/*
 * Fills the process object of each attached Node environment with diagnostic functions, and runs
 * the queued callbacks of environments that ask for it. Attaching finds or makes the object that
 * serves a uv loop, counts the environment and binds the methods; detaching undoes the count and
 * destroys the object when it reaches zero. A drain request lists the calling environment and
 * signals an async handle, whose callback opens and closes a callback scope for each listed one.
 * The lists and maps hold raw environment pointers, so an environment has to be detached before it
 * is destroyed.
 */
#include "src/startup/environment_process_bindings.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/file.h"
#include "engine/base/logging.h"
#include "engine/base/memory_instrumentation.h"
#include "engine/base/sys_info.h"
#include "engine/base/time.h"
#include "engine/v8/converter.h"
#include "src/bindings/heap_snapshot.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/common/package_identity.h"
#include "src/common/process_role.h"

namespace brindlex {

namespace {

// Compile-time length checks on names and messages that script sees. A typo that changes the
// number of characters stops the build; a swap of two letters does not.
static_assert(kCrashMethod.size() == 5 && kHangMethod.size() == 4);
static_assert(kCreationTimeMethod.size() == 15 && kHeapStatisticsMethod.size() == 17);
static_assert(kAllocatorMemoryMethod.size() == 18 && kMemoryFootprintMethod.size() == 20);
static_assert(kSystemMemoryMethod.size() == 19 && kSystemVersionMethod.size() == 16);
static_assert(kIoCountersMethod.size() == 13 && kCpuUsageMethod.size() == 11);
static_assert(kPackageIdentityProperty.size() == 12 && kSaveHeapSnapshotMethod.size() == 16);
static_assert(kRequestCallbackDrainMethod.size() == 14);
static_assert(kTotalHeapSizeKey.size() == 13 && kTotalHeapSizeExecutableKey.size() == 23);
static_assert(kTotalPhysicalSizeKey.size() == 17 && kTotalAvailableSizeKey.size() == 18);
static_assert(kUsedHeapSizeKey.size() == 12 && kHeapSizeLimitKey.size() == 13);
static_assert(kMallocedMemoryKey.size() == 14 && kPeakMallocedMemoryKey.size() == 18);
static_assert(kDoesZapGarbageKey.size() == 14);
static_assert(kAllocatedKey.size() == 9 && kTotalKey.size() == 5);
static_assert(kResidentSetKey.size() == 11 && kPrivateKey.size() == 7 && kSharedKey.size() == 6);
static_assert(kFreeKey.size() == 4 && kSwapTotalKey.size() == 9 && kSwapFreeKey.size() == 8);
static_assert(kReadOperationCountKey.size() == 18 && kWriteOperationCountKey.size() == 19);
static_assert(kOtherOperationCountKey.size() == 19 && kReadTransferCountKey.size() == 17);
static_assert(kWriteTransferCountKey.size() == 18 && kOtherTransferCountKey.size() == 18);
static_assert(kPercentCpuUsageKey.size() == 15 && kIdleWakeupsKey.size() == 20);
static_assert(kFootprintNotReadyError.size() == 45 && kSystemMemoryError.size() == 44);

base::RepeatingCallback<bool()>& ApplicationReadyQuery() {
  // Setter and reader share this one callback through the reference. It is allocated and never
  // deleted, so no destructor runs at exit.
  static base::RepeatingCallback<bool()>* const query = new base::RepeatingCallback<bool()>;
  return *query;
}

// The address of the crash method's write: read through a volatile, so that the compiler cannot
// see that it is null and must emit a real store.
volatile uintptr_t g_crash_address = 0;

[[noreturn]] void HangThread() {
  // The calling thread never returns, so neither its script nor its event loop gets another turn.
  // The sleep keeps the endless wait from using up a processor.
  for (;;)
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

v8::Local<v8::Value> CreationTime(base::ProcessMetrics* metrics, v8::Isolate* isolate) {
  // Missing metrics and an unknown creation time both end as a null Time, which script sees as
  // undefined and not as a date.
  const base::Time created = metrics ? metrics->GetCreationTime() : base::Time();
  if (created.is_null())
    return v8::Undefined(isolate);
  // Milliseconds since the Unix epoch, so script can compare the value with Date.now().
  return v8::Number::New(isolate, created.ToJsTime());
}

v8::Local<v8::Value> HeapStatistics(v8::Isolate* isolate) {
  v8::HeapStatistics statistics;
  isolate->GetHeapStatistics(&statistics);
  v8_helpers::Dictionary dict = v8_helpers::Dictionary::CreateEmpty(isolate);
  // Sizes go out in whole kilobytes, rounded down one by one, so a sum of them can fall short of
  // the rounded sum of the bytes.
  dict.Set(kTotalHeapSizeKey, BytesToKilobytes(statistics.total_heap_size()));
  dict.Set(kTotalHeapSizeExecutableKey, BytesToKilobytes(statistics.total_heap_size_executable()));
  dict.Set(kTotalPhysicalSizeKey, BytesToKilobytes(statistics.total_physical_size()));
  dict.Set(kTotalAvailableSizeKey, BytesToKilobytes(statistics.total_available_size()));
  dict.Set(kUsedHeapSizeKey, BytesToKilobytes(statistics.used_heap_size()));
  dict.Set(kHeapSizeLimitKey, BytesToKilobytes(statistics.heap_size_limit()));
  dict.Set(kMallocedMemoryKey, BytesToKilobytes(statistics.malloced_memory()));
  dict.Set(kPeakMallocedMemoryKey, BytesToKilobytes(statistics.peak_malloced_memory()));
  // V8 gives this as a number; the comparison makes it a boolean for script.
  dict.Set(kDoesZapGarbageKey, statistics.does_zap_garbage() != 0);
  return dict.GetHandle();
}

v8::Local<v8::Value> AllocatorMemory(v8::Isolate* isolate) {
  const base::AllocatorMemoryUsage usage = base::GetAllocatorMemoryUsage();
  v8_helpers::Dictionary dict = v8_helpers::Dictionary::CreateEmpty(isolate);
  dict.Set(kAllocatedKey, BytesToKilobytes(usage.allocated_bytes));
  dict.Set(kTotalKey, BytesToKilobytes(usage.total_bytes));
  return dict.GetHandle();
}

void AnswerMemoryFootprint(ScriptPromise promise,
                           int pid,
                           bool success,
                           std::unique_ptr<base::GlobalMemoryDump> dump) {
  // The promise is the one script already holds. Each path below settles it once: a rejection on
  // failure or without a dump, the first entry for `pid`, or a rejection when no entry matches.
  v8::Isolate* isolate = promise.isolate();
  // This runs as a posted reply and cannot count on V8 being entered. The isolate must be locked
  // before the handle scope opens, and the scope must be open before handles are made.
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  if (!success || !dump) {
    promise.RejectWithMessage(kFootprintFailedError);
    return;
  }
  for (const base::ProcessMemoryDump& process : dump->process_dumps) {
    if (process.pid != pid)
      continue;
    v8::Context::Scope context_scope(promise.GetContext());
    v8_helpers::Dictionary dict = v8_helpers::Dictionary::CreateEmpty(isolate);
    // These fields are in kilobytes already; passing them through BytesToKilobytes() would divide
    // by 1024 a second time.
    dict.Set(kResidentSetKey, process.os_dump.resident_set_kb);
    dict.Set(kPrivateKey, process.os_dump.private_footprint_kb);
    dict.Set(kSharedKey, process.os_dump.shared_footprint_kb);
    promise.Resolve(dict.GetHandle());
    return;
  }
  promise.RejectWithMessage(kFootprintNoEntryError);
}

v8::Local<v8::Value> MemoryFootprint(v8::Isolate* isolate) {
  ScriptPromise promise(isolate);
  // Taken before the promise moves into the callback below, after which `promise` can no longer
  // supply it.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // Script gets a rejected promise here and not an exception, the same way it learns of a failed
  // measurement. No request is sent.
  if (!IsApplicationReady()) {
    promise.RejectWithMessage(kFootprintNotReadyError);
    return handle;
  }
  const int pid = base::GetCurrentProcId();
  // `pid` is used twice: it selects the process to measure, and bound to the reply it picks the
  // matching entry of the dump.
  base::RequestPrivateMemoryFootprint(
      pid, base::BindOnce(&AnswerMemoryFootprint, std::move(promise), pid));
  return handle;
}

void SystemMemory(v8_helpers::Arguments* args) {
  base::SystemMemoryInfoKB info;
  // Failure is thrown to script, unlike in IoCounters(), which returns an empty object. That is
  // why this function takes the call's arguments and returns nothing itself.
  if (!base::GetSystemMemoryInfo(&info)) {
    args->ThrowError(kSystemMemoryError);
    return;
  }
  v8_helpers::Dictionary dict = v8_helpers::Dictionary::CreateEmpty(args->isolate());
  dict.Set(kTotalKey, info.total);
  dict.Set(kFreeKey, info.free);
  dict.Set(kSwapTotalKey, info.swap_total);
  dict.Set(kSwapFreeKey, info.swap_free);
  args->Return(dict.GetHandle());
}

std::string SystemVersion() {
  return base::SysInfo::OperatingSystemVersion();
}

v8::Local<v8::Value> IoCounters(base::ProcessMetrics* metrics, v8::Isolate* isolate) {
  v8_helpers::Dictionary dict = v8_helpers::Dictionary::CreateEmpty(isolate);
  base::IoCounters counters;
  // Counters the platform does not give leave the object empty.
  if (metrics && metrics->GetIOCounters(&counters)) {
    dict.Set(kReadOperationCountKey, counters.read_operation_count);
    dict.Set(kWriteOperationCountKey, counters.write_operation_count);
    dict.Set(kOtherOperationCountKey, counters.other_operation_count);
    dict.Set(kReadTransferCountKey, counters.read_transfer_count);
    dict.Set(kWriteTransferCountKey, counters.write_transfer_count);
    dict.Set(kOtherTransferCountKey, counters.other_transfer_count);
  }
  return dict.GetHandle();
}

v8::Local<v8::Value> CpuUsage(base::ProcessMetrics* metrics, v8::Isolate* isolate) {
  const double usage = metrics ? metrics->GetPlatformIndependentCPUUsage() : 0;
  v8_helpers::Dictionary dict = v8_helpers::Dictionary::CreateEmpty(isolate);
  // Dividing by the processor count turns the usage into a share of the whole machine: 200 on 8
  // processors becomes 25. Without metrics the result is 0.
  dict.Set(kPercentCpuUsageKey, usage / base::SysInfo::NumberOfProcessors());
  // The platform counts no idle wake-ups.
  dict.Set(kIdleWakeupsKey, 0);
  return dict.GetHandle();
}

bool SaveHeapSnapshot(v8::Isolate* isolate, const base::FilePath& path) {
  // The script asked for the snapshot and waits for it: this thread blocks on the file.
  base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  // A failed open is not tested here; the writer's result covers it, so a path in a missing
  // directory gives script false. An existing file is replaced.
  return WriteHeapSnapshotToFile(isolate, &file);
}

// Every bindings object, by the loop it serves, with the environments attached to it.
struct LoopBindings {
  // The entry lives as long as `environments` is above zero. An environment is counted once,
  // however often it is attached.
  std::unique_ptr<EnvironmentProcessBindings> bindings;
  size_t environments = 0;
};

std::map<uv_loop_t*, LoopBindings>& BindingsByLoop() {
  // Environments of several threads (web workers) use it: guarded by the map's lock.
  static std::map<uv_loop_t*, LoopBindings>* const map = new std::map<uv_loop_t*, LoopBindings>;
  return *map;
}

std::map<node::Environment*, uv_loop_t*>& LoopByEnvironment() {
  // Detaching starts from an environment alone, and this map tells it the loop. A record here
  // stands for exactly one count in that loop's entry, so both must change under the same lock.
  static std::map<node::Environment*, uv_loop_t*>* const map =
      new std::map<node::Environment*, uv_loop_t*>;
  return *map;
}

std::mutex& RegistryLock() {
  // One lock for both maps, so that no thread sees an environment recorded but not yet counted.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace

// The undefined-behaviour checker would stop the write itself; the point is the signal it raises.
__attribute__((no_sanitize("undefined"))) void CrashProcessForTesting() {
  *reinterpret_cast<volatile int*>(g_crash_address) = 0;
}

uint64_t BytesToKilobytes(uint64_t bytes) {
  // The shift divides by 1024 and drops the remainder: 1536 gives 1, and 1000 gives 0.
  return bytes >> 10;
}

EnvironmentProcessBindings::EnvironmentProcessBindings(uv_loop_t* loop)
    : wakeup_handle_(new uv_async_t),
      metrics_(base::ProcessMetrics::CreateCurrentProcessMetrics()) {
  // A loop that refuses the handle ends the process, since no drain could run without it.
  CHECK_EQ(uv_async_init(loop, wakeup_handle_, &DrainPendingEnvironments), 0);
  // libuv passes the callback nothing but the handle; `data` is how it finds this object.
  wakeup_handle_->data = this;
  // The handle keeps the loop alive only while a drain is pending.
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup_handle_));
}

EnvironmentProcessBindings::~EnvironmentProcessBindings() {
  metrics_.reset();
  pending_.clear();
  draining_.clear();
  // A callback that still arrives after this finds null and does nothing.
  wakeup_handle_->data = nullptr;
  // libuv uses the handle's memory until the close callback, which runs on a later turn of the
  // loop. Freeing it here would leave the loop with a dangling handle, and the loop has to run
  // again for the memory to be released.
  uv_close(reinterpret_cast<uv_handle_t*>(wakeup_handle_),
           [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
}

void EnvironmentProcessBindings::EnvironmentProcessBindingsBind(v8::Local<v8::Object> process) {
  v8::Isolate* isolate = process->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // The functions are made in the context the process object came from, whichever context the
  // caller had entered.
  v8::Context::Scope context_scope(process->GetCreationContextChecked());
  v8_helpers::Dictionary target(isolate, process);
  // Bound functions keep the raw metrics pointer, and the drain method below keeps `this`. They
  // may be called only while this object lives, so it must last as long as script of the
  // environment can run.
  BindProcessMethods(isolate, target, metrics_.get());
  SetScriptMethod(target, kSaveHeapSnapshotMethod, &SaveHeapSnapshot);
  SetScriptMethod(target, kRequestCallbackDrainMethod,
                  base::BindRepeating(&EnvironmentProcessBindings::RequestCallbackDrain, this));
}

void EnvironmentProcessBindings::EnvironmentProcessBindingsRemove(node::Environment* env) {
  // An environment can be in both lists: the drain in progress has yet to reach it, and it has
  // asked again. Each list holds it at most once, so one erase per list is enough.
  for (std::list<PendingEnvironment>* list : {&pending_, &draining_}) {
    const auto found = std::find_if(list->begin(), list->end(),
                                    [env](const PendingEnvironment& p) { return p.env == env; });
    if (found != list->end())
      list->erase(found);
  }
}

// static
void EnvironmentProcessBindings::BindProcessMethods(v8::Isolate* isolate,
                                                    const v8_helpers::Dictionary& target,
                                                    base::ProcessMetrics* metrics) {
  SetScriptMethod(target, kCrashMethod, &CrashProcessForTesting);
  SetScriptMethod(target, kHangMethod, &HangThread);
  // `metrics` is bound as the first argument here and for the I/O and CPU methods; script passes
  // nothing.
  SetScriptMethod(target, kCreationTimeMethod, base::BindRepeating(&CreationTime, metrics));
  SetScriptMethod(target, kHeapStatisticsMethod, &HeapStatistics);
  SetScriptMethod(target, kAllocatorMemoryMethod, &AllocatorMemory);
  if (IsMainProcess())
    SetScriptMethod(target, kMemoryFootprintMethod, &MemoryFootprint);
  SetScriptMethod(target, kSystemMemoryMethod, &SystemMemory);
  SetScriptMethod(target, kSystemVersionMethod, &SystemVersion);
  SetScriptMethod(target, kIoCountersMethod, base::BindRepeating(&IoCounters, metrics));
  SetScriptMethod(target, kCpuUsageMethod, base::BindRepeating(&CpuUsage, metrics));
  if (HasPackageIdentity()) {
    // The property is set to true or left out, never set to false, so script can test for it with
    // `in`. FromMaybe() consumes V8's result: a failed set leaves the property missing and the
    // binding goes on.
    target.GetHandle()
        ->Set(isolate->GetCurrentContext(),
              v8_helpers::StringToV8(isolate, kPackageIdentityProperty), v8::True(isolate))
        .FromMaybe(false);
  }
}

void EnvironmentProcessBindings::RequestCallbackDrain(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The environment is found through the calling script's context. A context that belongs to no
  // Node environment has no queue to drain, and the request is dropped.
  node::Environment* env = node::GetCurrentEnvironment(context);
  if (!env)
    return;
  if (!IsPendingForTesting(env))
    pending_.push_back({env, isolate, v8::Global<v8::Context>(isolate, context)});
  // A pending drain is work: it keeps the loop alive until it has run.
  uv_ref(reinterpret_cast<uv_handle_t*>(wakeup_handle_));
  // libuv may fold several sends into one callback, which suits the single list entry. uv_ref()
  // does not count, so two requests are undone by the one uv_unref() in Drain().
  uv_async_send(wakeup_handle_);
}

bool EnvironmentProcessBindings::IsPendingForTesting(node::Environment* env) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [env](const PendingEnvironment& p) { return p.env == env; });
}

// static
void EnvironmentProcessBindings::DrainPendingEnvironments(uv_async_t* handle) {
  if (auto* self = static_cast<EnvironmentProcessBindings*>(handle->data))
    self->Drain();
}

void EnvironmentProcessBindings::Drain() {
  ++drain_count_;
  // This comes before any script runs. A tick that asks for another drain references the handle
  // again; unreferencing at the end would undo that, and the loop could stop with the request
  // still waiting.
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup_handle_));
  // A drain may queue more (a tick that asks again): those wait for the next wake-up.
  draining_ = std::move(pending_);
  // A moved-from list has an unspecified content, so it is emptied explicitly before ticks add to
  // it.
  pending_.clear();
  while (!draining_.empty()) {
    // Taken off the list before its script runs. A tick may detach another waiting environment,
    // which erases it from draining_; testing the front anew each round holds no iterator that
    // this could invalidate.
    PendingEnvironment environment = std::move(draining_.front());
    draining_.pop_front();
    v8::Isolate* isolate = environment.isolate;
    // The scopes close in reverse order: the callback scope ends first, so the ticks run with the
    // context entered and the isolate still locked.
    ScopedIsolateLock lock(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = environment.context.Get(isolate);
    v8::Context::Scope context_scope(context);
    // Closing an empty callback scope is what makes Node run the environment's queued ticks and
    // microtasks.
    node::CallbackScope callback_scope(environment.env, v8::Object::New(isolate), {0, 0});
  }
}

void AttachEnvironmentProcessBindings(uv_loop_t* loop,
                                      v8::Local<v8::Context> context,
                                      v8::Local<v8::Object> process) {
  node::Environment* env = node::GetCurrentEnvironment(context);
  EnvironmentProcessBindings* bindings = nullptr;
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    // A loop seen for the first time gets an empty entry here, which the next statement fills.
    LoopBindings& entry = BindingsByLoop()[loop];
    if (!entry.bindings)
      entry.bindings = std::make_unique<EnvironmentProcessBindings>(loop);
    // emplace() reports whether the environment is new. Attaching it twice binds the methods again
    // but counts it once, so a single detach balances it. A context without an environment is
    // bound and not counted.
    if (env && LoopByEnvironment().emplace(env, loop).second)
      ++entry.environments;
    // The pointer is used after the lock is released. It stays valid because the last detach,
    // which destroys the object, happens on this same thread.
    bindings = entry.bindings.get();
  }
  bindings->EnvironmentProcessBindingsBind(process);
}

void DetachEnvironmentProcessBindings(node::Environment* env) {
  // Declared outside the locked block, so the object is destroyed, and its handle closed, after
  // the lock is released.
  std::unique_ptr<EnvironmentProcessBindings> released;
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    const auto found = LoopByEnvironment().find(env);
    // An environment that was never attached, or is already detached, is ignored, so a second call
    // does no harm to the count.
    if (found == LoopByEnvironment().end())
      return;
    // The loop is read through `found` before the next line erases that record and invalidates the
    // iterator.
    const auto entry = BindingsByLoop().find(found->second);
    LoopByEnvironment().erase(found);
    if (entry == BindingsByLoop().end())
      return;
    entry->second.bindings->EnvironmentProcessBindingsRemove(env);
    // With two environments on a loop, the first detach leaves 1 and the object stays; the second
    // reaches 0, and the object leaves the map.
    if (--entry->second.environments == 0) {
      released = std::move(entry->second.bindings);
      BindingsByLoop().erase(entry);
    }
  }
  // Closed on the loop's thread, which is this one.
  released.reset();
}

EnvironmentProcessBindings* EnvironmentProcessBindingsForLoop(uv_loop_t* loop) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  const auto found = BindingsByLoop().find(loop);
  // The map keeps ownership; the pointer is good until the loop's last environment detaches.
  return found == BindingsByLoop().end() ? nullptr : found->second.bindings.get();
}

void SetApplicationReadyQuery(base::RepeatingCallback<bool()> query) {
  ApplicationReadyQuery() = std::move(query);
}

bool IsApplicationReady() {
  const base::RepeatingCallback<bool()>& query = ApplicationReadyQuery();
  // The callback is tested before it is run, because running an empty one is not allowed.
  return query && query.Run();
}

}  // namespace brindlex
