/*
 * Turns the engine's GPU information into script objects and settles the promises that wait for
 * it. The engine walks its record and calls GpuInfoFieldCollector, which nests dictionaries with a
 * stack. A basic request is answered within the call. A complete one is queued in pending_ by a
 * posted task, and once OnGpuInfoUpdate sees that the data is in, another task runs ResolvePending
 * to answer the whole queue.
 */
#include "src/api/application_gpu.h"

#include <limits>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "src/api/application_names.h"
#include "src/bindings/value_converter.h"

namespace brindlex {

GpuInfoFieldCollector::GpuInfoFieldCollector() = default;
GpuInfoFieldCollector::~GpuInfoFieldCollector() = default;

// Moves the result out, so it is called once, after the walk has closed every group it opened;
// inside an open group it would return just that group.
base::Value::Dict GpuInfoFieldCollector::TakeDictionary() {
  return std::move(current_);
}

// 4294967297 (2^32 + 1) is stored as 1, and 4294967295 as -1.
void GpuInfoFieldCollector::AddInt64(const char* name, int64_t value) {
  // The script form keeps the low 32 bits, as the engine's own dictionary does.
  current_.Set(name, static_cast<int>(static_cast<uint32_t>(value)));
}

void GpuInfoFieldCollector::AddInt(const char* name, int value) {
  current_.Set(name, value);
}

// An empty string adds no key, so script sees undefined rather than "".
void GpuInfoFieldCollector::AddString(const char* name, const std::string& value) {
  if (!value.empty())
    current_.Set(name, value);
}

void GpuInfoFieldCollector::AddBool(const char* name, bool value) {
  current_.Set(name, value);
}

// The stored number is in milliseconds: a delta of 1.5 seconds becomes 1500. The largest and
// smallest deltas stand for unbounded times and become plus and minus infinity.
void GpuInfoFieldCollector::AddTimeDeltaInSecondsF(const char* name, const base::TimeDelta& value) {
  double milliseconds = value.InMillisecondsF();
  if (value.is_max())
    milliseconds = std::numeric_limits<double>::infinity();
  else if (value.InMicroseconds() == std::numeric_limits<int64_t>::min())
    milliseconds = -std::numeric_limits<double>::infinity();
  current_.Set(name, milliseconds);
}

void GpuInfoFieldCollector::AddBinary(const char* name, std::span<const uint8_t> value) {
  current_.Set(name, base::Value::BlobStorage(value.begin(), value.end()));
}

// Parks the enclosing dictionary on the stack and starts an empty one, so the Add methods need not
// know how deep they are. Each call needs a matching End call.
void GpuInfoFieldCollector::BeginGroup() {
  stack_.push_back(std::move(current_));
  current_ = base::Value::Dict();
}

void GpuInfoFieldCollector::EndGroupUnder(std::string_view key) {
  // The finished group must be moved out before the parent is restored into current_, which would
  // overwrite it. The stack must not be empty here.
  base::Value::Dict group = std::move(current_);
  current_ = std::move(stack_.back());
  stack_.pop_back();
  current_.Set(key, std::move(group));
}

void GpuInfoFieldCollector::BeginGPUDevice() {
  BeginGroup();
}

void GpuInfoFieldCollector::EndGPUDevice() {
  base::Value::Dict device = std::move(current_);
  current_ = std::move(stack_.back());
  stack_.pop_back();
  // Looked up after the parent is back in current_. The first device creates the list and later
  // ones append to it, so two devices give a list of two, where EndGroupUnder would keep just the
  // last.
  base::Value::List* devices = current_.FindList(kGpuDeviceKey);
  if (!devices)
    devices = &current_.Set(kGpuDeviceKey, base::Value::List())->GetList();
  devices->Append(std::move(device));
}

void GpuInfoFieldCollector::BeginVideoDecodeAcceleratorSupportedProfile() {
  BeginGroup();
}

void GpuInfoFieldCollector::EndVideoDecodeAcceleratorSupportedProfile() {
  EndGroupUnder(kVideoDecodeProfileKey);
}

void GpuInfoFieldCollector::BeginVideoEncodeAcceleratorSupportedProfile() {
  BeginGroup();
}

void GpuInfoFieldCollector::EndVideoEncodeAcceleratorSupportedProfile() {
  EndGroupUnder(kVideoEncodeProfileKey);
}

void GpuInfoFieldCollector::BeginImageDecodeAcceleratorSupportedProfile() {
  BeginGroup();
}

void GpuInfoFieldCollector::EndImageDecodeAcceleratorSupportedProfile() {
  EndGroupUnder(kImageDecodeProfileKey);
}

void GpuInfoFieldCollector::BeginAuxAttributes() {
  BeginGroup();
}

void GpuInfoFieldCollector::EndAuxAttributes() {
  EndGroupUnder(kAuxAttributesKey);
}

void GpuInfoFieldCollector::BeginOverlayInfo() {
  BeginGroup();
}

void GpuInfoFieldCollector::EndOverlayInfo() {
  EndGroupUnder(kOverlayInfoKey);
}

base::Value::Dict GpuInfoToDictionary(const content::GpuInfo& info) {
  GpuInfoFieldCollector collector;
  info.EnumerateFields(&collector);
  return collector.TakeDictionary();
}

void ResolvePromiseWithDictionary(ScriptPromise& promise, const base::Value::Dict& dictionary) {
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = promise.GetContext();
  // With no context left there is nothing to resolve into, so the promise stays as it is.
  if (context.IsEmpty())
    return;
  v8::Context::Scope context_scope(context);
  // Cloned because ResolvePending passes the same dictionary for several promises.
  v8::Local<v8::Value> value = NativeValueToScript(isolate, base::Value(dictionary.Clone()));
  if (value.IsEmpty())
    promise.RejectWithMessage(v8_helpers::kResultConversionError);
  else
    promise.Resolve(value);
}

// static
GpuInfoCollector* GpuInfoCollector::Get() {
  // Lives to the end of the process: the engine's source never goes away either.
  static GpuInfoCollector* collector = new GpuInfoCollector;
  return collector;
}

GpuInfoCollector::GpuInfoCollector() : gpu_data_(content::GpuDataManager::Get()) {
  gpu_data_->AddObserver(this);
}

GpuInfoCollector::~GpuInfoCollector() {
  gpu_data_->RemoveObserver(this);
}

void GpuInfoCollector::FetchBasic(ScriptPromise promise) {
  content::GpuInfo info;
  content::CollectBasicGraphicsInfo(&info);
  ResolvePromiseWithDictionary(promise, GpuInfoToDictionary(info));
}

void GpuInfoCollector::FetchComplete(ScriptPromise promise) {
  // The task holds a plain pointer to the collector, which is valid because the instance from
  // Get() is never destroyed.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce([](GpuInfoCollector* collector,
                        ScriptPromise promise) { collector->QueueComplete(std::move(promise)); },
                     this, std::move(promise)));
}

// False both before anyone has asked for the complete information and after it has arrived.
bool GpuInfoCollector::CompleteInfoOutstanding() const {
  return gpu_data_->IsCompleteGpuInfoRequested() && !gpu_data_->HasCompleteGpuInfo();
}

void GpuInfoCollector::QueueComplete(ScriptPromise promise) {
  // Queued before the request goes out, so an update that follows finds the promise waiting. If
  // the request was made earlier, no further update may come, so the check is run by hand.
  pending_.push_back(std::move(promise));
  if (!gpu_data_->IsCompleteGpuInfoRequested())
    gpu_data_->RequestCompleteGpuInfo(content::kGpuInfoRequestAll, /*delayed=*/false);
  else
    OnGpuInfoUpdate();
}

void GpuInfoCollector::OnGpuInfoUpdate() {
  if (CompleteInfoOutstanding())
    return;
  // Several updates can post several tasks; the first empties the queue and the rest find nothing
  // to resolve.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce([](GpuInfoCollector* collector) { collector->ResolvePending(); }, this));
}

void GpuInfoCollector::ResolvePending() {
  const base::Value::Dict dictionary = GpuInfoToDictionary(gpu_data_->GetGpuInfo());
  // The queue is moved aside before any promise is settled, so the loop does not walk a vector
  // that could change under it.
  std::vector<ScriptPromise> pending = std::move(pending_);
  pending_.clear();
  for (ScriptPromise& promise : pending)
    ResolvePromiseWithDictionary(promise, dictionary);
}

}  // namespace brindlex
