// The application object's GPU queries: the GPU information as a script object (basic at once,
// complete once the engine's diagnostic collection came back), through the GpuInfoCollector that
// queues the promises waiting for it, and the conversion of the engine's information record.
//
// Threading: UI thread.
#ifndef SRC_API_APPLICATION_GPU_H_
#define SRC_API_APPLICATION_GPU_H_

#include <v8.h>

#include <deque>
#include <vector>

#include "engine/base/values.h"
#include "engine/content/gpu_data_manager.h"
#include "engine/content/gpu_info.h"
#include "src/bindings/script_promise.h"

namespace brindlex {

// Builds one dictionary from the engine's walk over a GpuInfo (made on the stack for one
// conversion). Groups nest: a device goes to the list under kGpuDeviceKey of its parent, every
// other group under its own key (a later one replacing an earlier one).
class GpuInfoFieldCollector : public content::GpuInfo::Enumerator {
 public:
  GpuInfoFieldCollector();
  ~GpuInfoFieldCollector() override;

  base::Value::Dict TakeDictionary();

  // content::GpuInfo::Enumerator:
  void AddInt64(const char* name, int64_t value) override;
  void AddInt(const char* name, int value) override;
  void AddString(const char* name, const std::string& value) override;
  void AddBool(const char* name, bool value) override;
  void AddTimeDeltaInSecondsF(const char* name, const base::TimeDelta& value) override;
  void AddBinary(const char* name, std::span<const uint8_t> value) override;
  void BeginGPUDevice() override;
  void EndGPUDevice() override;
  void BeginVideoDecodeAcceleratorSupportedProfile() override;
  void EndVideoDecodeAcceleratorSupportedProfile() override;
  void BeginVideoEncodeAcceleratorSupportedProfile() override;
  void EndVideoEncodeAcceleratorSupportedProfile() override;
  void BeginImageDecodeAcceleratorSupportedProfile() override;
  void EndImageDecodeAcceleratorSupportedProfile() override;
  void BeginAuxAttributes() override;
  void EndAuxAttributes() override;
  void BeginOverlayInfo() override;
  void EndOverlayInfo() override;

 private:
  void BeginGroup();
  void EndGroupUnder(std::string_view key);

  std::deque<base::Value::Dict> stack_;
  base::Value::Dict current_;
};

// The information's dictionary.
base::Value::Dict GpuInfoToDictionary(const content::GpuInfo& info);

// Answers the promises of getGPUInfo(). Made on the first request that passes the checks; lives
// until the process ends (the promises still waiting then are dropped unsettled).
class GpuInfoCollector : public content::GpuDataManagerObserver {
 public:
  static GpuInfoCollector* Get();

  GpuInfoCollector(const GpuInfoCollector&) = delete;
  GpuInfoCollector& operator=(const GpuInfoCollector&) = delete;

  // Resolves at once with the basic information.
  void FetchBasic(ScriptPromise promise);
  // Queues the promise (from a posted task) until the complete information is there.
  void FetchComplete(ScriptPromise promise);

  // content::GpuDataManagerObserver:
  void OnGpuInfoUpdate() override;

 private:
  GpuInfoCollector();
  ~GpuInfoCollector() override;

  bool CompleteInfoOutstanding() const;
  void QueueComplete(ScriptPromise promise);
  void ResolvePending();

  content::GpuDataManager* const gpu_data_;
  std::vector<ScriptPromise> pending_;
};

// Resolves `promise` with `dictionary` as a script object, inside the promise's context.
void ResolvePromiseWithDictionary(ScriptPromise& promise, const base::Value::Dict& dictionary);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_GPU_H_
