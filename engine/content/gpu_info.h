// What the engine knows of the machine's graphics: its GPU devices, the video and image codecs
// they accelerate and the diagnostics of a complete collection, walked field by field through an
// Enumerator (the engine's one way of handing the record out).
//
// On this platform the devices are the PCI display controllers the kernel lists
// (/sys/bus/pci/devices/*/class 0x03xxxx); the GPU process is a model, so nothing is accelerated
// and the lists of profiles stay empty.
//
// Threading: a value; CollectBasicGraphicsInfo on any thread.
#ifndef ENGINE_CONTENT_GPU_INFO_H_
#define ENGINE_CONTENT_GPU_INFO_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/time.h"

namespace content {

struct GpuDevice {
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  bool active = false;
  // The kernel driver bound to the device ("i915", "amdgpu", …); empty when none.
  std::string driver_vendor;
  std::string pci_address;
};

struct GpuInfo {
  class Enumerator {
   public:
    virtual void AddInt64(const char* name, int64_t value) = 0;
    virtual void AddInt(const char* name, int value) = 0;
    virtual void AddString(const char* name, const std::string& value) = 0;
    virtual void AddBool(const char* name, bool value) = 0;
    virtual void AddTimeDeltaInSecondsF(const char* name, const base::TimeDelta& value) = 0;
    virtual void AddBinary(const char* name, std::span<const uint8_t> value) = 0;
    virtual void BeginGPUDevice() = 0;
    virtual void EndGPUDevice() = 0;
    virtual void BeginVideoDecodeAcceleratorSupportedProfile() = 0;
    virtual void EndVideoDecodeAcceleratorSupportedProfile() = 0;
    virtual void BeginVideoEncodeAcceleratorSupportedProfile() = 0;
    virtual void EndVideoEncodeAcceleratorSupportedProfile() = 0;
    virtual void BeginImageDecodeAcceleratorSupportedProfile() = 0;
    virtual void EndImageDecodeAcceleratorSupportedProfile() = 0;
    virtual void BeginAuxAttributes() = 0;
    virtual void EndAuxAttributes() = 0;
    virtual void BeginOverlayInfo() = 0;
    virtual void EndOverlayInfo() = 0;

   protected:
    virtual ~Enumerator() = default;
  };

  // The devices, the active one (the one the GPU process would use: the first) included.
  std::vector<GpuDevice> devices;
  // Filled by a complete collection only.
  bool complete = false;
  base::TimeDelta initialization_time;
  std::string machine_model_name;

  // Hands out every field, in the engine's order: the devices, the auxiliary attributes (the
  // complete collection's), then the overlay information.
  void EnumerateFields(Enumerator* enumerator) const;
};

// The basic information: the devices, without the complete collection's diagnostics.
void CollectBasicGraphicsInfo(GpuInfo* info);

}  // namespace content

#endif  // ENGINE_CONTENT_GPU_INFO_H_
