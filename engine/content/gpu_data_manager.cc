/*
 * Keeps the process's one record of graphics information and the hardware acceleration switch, and
 * tells observers of changes. Making the manager collects the basic device list at once; the first
 * valid RequestCompleteGpuInfo() posts a single task that collects again, adds diagnostics and
 * notifies. Feature status is computed from a fixed table and the switch on each call, so it needs
 * no refresh.
 */
#include "engine/content/gpu_data_manager.h"

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"

namespace content {

namespace {

// Null until Get() is called, which lets Exists() answer without creating the manager.
GpuDataManager* g_manager = nullptr;

// The features the engine reports, with their status when hardware acceleration is on; in
// software the canvas and the compositor still work.
constexpr struct {
  const char* name;
  const char* status;
} kFeatures[] = {
    {"2d_canvas", "enabled"},
    {"gpu_compositing", "disabled_software"},
    {"multiple_raster_threads", "enabled_on"},
    {"opengl", "disabled_off"},
    {"rasterization", "disabled_software"},
    {"video_decode", "disabled_software"},
    {"video_encode", "disabled_software"},
    {"vulkan", "disabled_off"},
    {"webgl", "unavailable_software"},
    {"webgl2", "unavailable_software"},
    {"webgpu", "unavailable_software"},
};

// The delay of a collection asked for as delayed.
constexpr base::TimeDelta kDelayedCollection = base::TimeDelta::FromMilliseconds(100);

}  // namespace

// static
GpuDataManager* GpuDataManager::Get() {
  if (!g_manager)
    g_manager = new GpuDataManager;
  return g_manager;
}

// static
bool GpuDataManager::Exists() {
  return g_manager != nullptr;
}

GpuDataManager::GpuDataManager() {
  CollectBasicGraphicsInfo(&gpu_info_);
}

void GpuDataManager::AddObserver(GpuDataManagerObserver* observer) {
  // Adding an observer twice has no effect, so it hears each event once.
  if (!observers_.HasObserver(observer))
    observers_.AddObserver(observer);
}

void GpuDataManager::RemoveObserver(GpuDataManagerObserver* observer) {
  observers_.RemoveObserver(observer);
}

base::Value::Dict GpuDataManager::GetFeatureStatus() const {
  base::Value::Dict status;
  for (const auto& feature : kFeatures) {
    // With acceleration off the table's own status is ignored: "2d_canvas" goes from "enabled" to
    // "disabled_software".
    status.Set(feature.name, hardware_acceleration_enabled_ ? feature.status : "disabled_software");
  }
  return status;
}

bool GpuDataManager::GpuAccessAllowed(std::string* reason) const {
  if (hardware_acceleration_enabled_)
    return true;
  // The reason is optional, and is left untouched when access is allowed.
  if (reason)
    *reason = "hardware acceleration is disabled";
  return false;
}

void GpuDataManager::RequestCompleteGpuInfo(int kind_mask, bool delayed) {
  // The flag is set at the request, not at completion, so a second request made while the first is
  // pending is dropped, even one without delay. A zero mask returns before using up the one
  // request; otherwise the mask's bits make no difference.
  if (complete_requested_ || kind_mask == 0)
    return;
  complete_requested_ = true;
  // Posted even with a zero delay, so observers hear of the result after the requesting call, not
  // inside it.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE, base::BindOnce([] { GpuDataManager::Get()->CompleteCollection(); }),
      delayed ? kDelayedCollection : base::TimeDelta());
}

void GpuDataManager::CompleteCollection() {
  const base::TimeTicks start = base::TimeTicks::Now();
  CollectBasicGraphicsInfo(&gpu_info_);
  std::string model;
  if (base::ReadFileToStringWithMaxSize(base::FilePath("/sys/class/dmi/id/product_name"), &model,
                                        256)) {
    // Strips the line end and padding: "Model 5 \n" becomes "Model 5".
    while (!model.empty() && (model.back() == '\n' || model.back() == ' '))
      model.pop_back();
  }
  gpu_info_.machine_model_name = model;
  gpu_info_.initialization_time = base::TimeTicks::Now() - start;
  // Set before the loop, so an observer that asks HasCompleteGpuInfo() from its notification gets
  // true.
  gpu_info_.complete = true;
  for (GpuDataManagerObserver& observer : observers_)
    observer.OnGpuInfoUpdate();
}

void GpuDataManager::DisableHardwareAcceleration() {
  hardware_acceleration_enabled_ = false;
}

void GpuDataManager::DisableDomainBlockingFor3DAPIs() {
  domain_blocking_enabled_ = false;
}

void GpuDataManager::NotifyGpuProcessCrashed() {
  for (GpuDataManagerObserver& observer : observers_)
    observer.OnGpuProcessCrashed();
}

}  // namespace content
