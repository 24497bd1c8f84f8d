/*
 * Reads the display controllers from the kernel's PCI folder into a GpuInfo and walks that record
 * through an Enumerator. Collection fills the devices only; the diagnostics are the caller's to
 * set, and the walk hands them out once the complete flag is up. Each group of fields is bracketed
 * by its Begin and End calls.
 */
#include "engine/content/gpu_info.h"

#include <cstdlib>

#include "engine/base/file_path.h"
#include "engine/base/files.h"

namespace content {

namespace {

constexpr char kPciDevicesFolder[] = "/sys/bus/pci/devices";
// The PCI class of display controllers (VGA, XGA, 3D, other), in its top byte.
constexpr unsigned long kDisplayControllerClass = 0x03;

// A small hexadecimal file of the device's folder ("0x8086\n"); 0 when it cannot be read.
unsigned long ReadHexFile(const base::FilePath& path) {
  std::string text;
  if (!base::ReadFileToStringWithMaxSize(path, &text, 64))
    return 0;
  // Base 16 accepts the "0x" prefix and parsing stops at the newline, so "0x8086\n" gives 32902.
  return std::strtoul(text.c_str(), nullptr, 16);
}

}  // namespace

void GpuInfo::EnumerateFields(Enumerator* enumerator) const {
  for (const GpuDevice& device : devices) {
    enumerator->BeginGPUDevice();
    enumerator->AddInt("vendorId", static_cast<int>(device.vendor_id));
    enumerator->AddInt("deviceId", static_cast<int>(device.device_id));
    enumerator->AddBool("active", device.active);
    enumerator->AddString("driverVendor", device.driver_vendor);
    enumerator->AddString("pciAddress", device.pci_address);
    enumerator->EndGPUDevice();
  }
  enumerator->BeginAuxAttributes();
  enumerator->AddBool("softwareRendering", true);
  // Before a complete collection these two fields are left out, not sent as empty values.
  if (complete) {
    enumerator->AddTimeDeltaInSecondsF("initializationTime", initialization_time);
    enumerator->AddString("machineModelName", machine_model_name);
  }
  enumerator->EndAuxAttributes();
  enumerator->BeginOverlayInfo();
  enumerator->AddBool("directComposition", false);
  enumerator->EndOverlayInfo();
}

void CollectBasicGraphicsInfo(GpuInfo* info) {
  // Collection may run again on the same record; without this the devices would be listed twice.
  info->devices.clear();
  std::vector<base::DirectoryEntry> entries;
  base::EnumerateDirectory(base::FilePath(kPciDevicesFolder), &entries);
  for (const base::DirectoryEntry& entry : entries) {
    const base::FilePath& device_folder = entry.path;
    // The shift leaves the top byte of the 24-bit class: 0x030200 gives 0x03 and is kept, 0x020000
    // gives 0x02 and is skipped. An unreadable class file reads as 0 and is skipped too.
    if ((ReadHexFile(device_folder.Append("class")) >> 16) != kDisplayControllerClass)
      continue;
    GpuDevice device;
    device.vendor_id = static_cast<uint32_t>(ReadHexFile(device_folder.Append("vendor")));
    device.device_id = static_cast<uint32_t>(ReadHexFile(device_folder.Append("device")));
    // Evaluated before the push below, so it is true for the first display controller found and
    // false for later ones.
    device.active = info->devices.empty();
    base::FilePath driver;
    // The link's last component names the driver: a target ending in "drivers/i915" gives "i915".
    if (base::ReadSymbolicLink(device_folder.Append("driver"), &driver))
      device.driver_vendor = driver.BaseName().value();
    device.pci_address = device_folder.BaseName().value();
    info->devices.push_back(std::move(device));
  }
}

}  // namespace content
