// The platform HID service as the embedder sees it: device records, the filters a page passes
// with its request, and the manager that lists the connected devices and tells one client of
// each change.
//
// TODO: a manager over the platform's hidraw nodes; until then no manager is bound and the
// runtime sees no devices outside tests.
//
// Threading: UI thread; replies and notifications arrive there.
#ifndef ENGINE_CONTENT_HID_MANAGER_H_
#define ENGINE_CONTENT_HID_MANAGER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"

namespace content {

struct HidCollectionInfo {
  uint16_t usage_page = 0;
  uint16_t usage = 0;
};

struct HidDeviceInfo {
  // Unique per connection: a device plugged in again gets a new one.
  std::string guid;
  // Shared by the interfaces of one physical device; may be empty.
  std::string physical_device_id;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  std::string product_name;
  std::string serial_number;
  std::vector<HidCollectionInfo> collections;
  bool is_excluded_by_blocklist = false;
};

// Every part present must hold; a filter without parts matches every device.
struct HidDeviceFilter {
  struct DeviceIds {
    uint16_t vendor_id = 0;
    std::optional<uint16_t> product_id;
  };
  struct Usage {
    uint16_t usage_page = 0;
    std::optional<uint16_t> usage;
  };
  std::optional<DeviceIds> device_ids;
  std::optional<Usage> usage;
};

class HidManagerClient {
 public:
  virtual ~HidManagerClient() = default;
  virtual void DeviceAdded(const HidDeviceInfo& device) = 0;
  virtual void DeviceRemoved(const HidDeviceInfo& device) = 0;
  virtual void DeviceChanged(const HidDeviceInfo& device) = 0;
  // The connection is gone; the client is no longer told anything.
  virtual void ConnectionLost() = 0;
};

// What the engine's HID service hears of one browser context's devices, through the embedder's
// HID delegate.
class HidServiceObserver {
 public:
  virtual void OnDeviceAdded(const HidDeviceInfo& device) {}
  virtual void OnDeviceRemoved(const HidDeviceInfo& device) {}
  virtual void OnDeviceChanged(const HidDeviceInfo& device) {}
  virtual void OnHidManagerConnectionError() {}

 protected:
  virtual ~HidServiceObserver() = default;
};

class HidManager {
 public:
  using DevicesCallback = base::OnceCallback<void(std::vector<HidDeviceInfo> devices)>;

  virtual ~HidManager() = default;
  // Answers `callback` later with the connected devices and from then on tells `client` (which
  // must outlive its registration or remove itself) of every change.
  virtual void GetDevicesAndSetClient(HidManagerClient* client, DevicesCallback callback) = 0;
  virtual void RemoveClient(HidManagerClient* client) = 0;
};

// The process's manager, as the device service binds it; null when none is bound. Not owned.
HidManager* GetHidManager();
void SetHidManager(HidManager* manager);

}  // namespace content

#endif  // ENGINE_CONTENT_HID_MANAGER_H_
