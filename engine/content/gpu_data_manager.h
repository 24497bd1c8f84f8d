// GpuDataManager: the engine's process-wide source of what the GPU can do: the feature status,
// the GPU information (basic at once, complete after a diagnostic collection that runs later),
// whether pages may use the GPU at all, and the switches that turn hardware acceleration off and
// stop 3D APIs being blocked per domain. Observers hear when the information changed and when the
// GPU process crashed.
//
// The GPU process is a model on this platform (it idles), so every feature is answered in
// software: every feature "disabled_software" once hardware acceleration is off; before that the
// canvas "enabled", the compositor and rasterization "disabled_software", the 3D APIs
// "unavailable_software".
//
// Ownership: made on the first Get(), never destroyed. Threading: UI thread.
#ifndef ENGINE_CONTENT_GPU_DATA_MANAGER_H_
#define ENGINE_CONTENT_GPU_DATA_MANAGER_H_

#include <string>

#include "engine/base/observer_list.h"
#include "engine/base/values.h"
#include "engine/content/gpu_info.h"

namespace content {

class GpuDataManagerObserver {
 public:
  virtual void OnGpuInfoUpdate() {}
  virtual void OnGpuProcessCrashed() {}

 protected:
  virtual ~GpuDataManagerObserver() = default;
};

// The kinds of a complete collection (RequestCompleteGpuInfo's mask): every kind is 31.
inline constexpr int kGpuInfoRequestAll = 31;

class GpuDataManager {
 public:
  static GpuDataManager* Get();
  // Whether Get() has made it yet.
  static bool Exists();

  GpuDataManager(const GpuDataManager&) = delete;
  GpuDataManager& operator=(const GpuDataManager&) = delete;

  void AddObserver(GpuDataManagerObserver* observer);
  void RemoveObserver(GpuDataManagerObserver* observer);

  // Feature name → status text.
  base::Value::Dict GetFeatureStatus() const;
  // False, with the reason, while hardware acceleration is disabled.
  bool GpuAccessAllowed(std::string* reason) const;

  // The current information: basic until a complete collection came back.
  const GpuInfo& GetGpuInfo() const { return gpu_info_; }
  // True once a complete collection was asked for.
  bool IsCompleteGpuInfoRequested() const { return complete_requested_; }
  // True once the complete collection's diagnostics arrived.
  bool HasCompleteGpuInfo() const { return gpu_info_.complete; }
  // Starts the complete collection (once): it runs from a posted task (later when `delayed`),
  // then every observer hears OnGpuInfoUpdate().
  void RequestCompleteGpuInfo(int kind_mask, bool delayed);

  void DisableHardwareAcceleration();
  bool HardwareAccelerationEnabled() const { return hardware_acceleration_enabled_; }
  void DisableDomainBlockingFor3DAPIs();
  bool DomainBlockingEnabled() const { return domain_blocking_enabled_; }

  // What the GPU process host reports when its process crashed.
  void NotifyGpuProcessCrashed();

 private:
  GpuDataManager();
  void CompleteCollection();

  GpuInfo gpu_info_;
  bool complete_requested_ = false;
  bool hardware_acceleration_enabled_ = true;
  bool domain_blocking_enabled_ = true;
  base::ObserverList<GpuDataManagerObserver> observers_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_GPU_DATA_MANAGER_H_
