// BluetoothChooser: what the engine's Web Bluetooth service drives while a page's request for a
// device is open: the adapter's presence, the state of the scan and each device the scan
// reports. The embedder's chooser answers through the event handler it was made with, once: a
// chosen device's id, or cancellation.
//
// Ownership: the engine owns the chooser for the request's life. Threading: UI thread.
#ifndef ENGINE_CONTENT_BLUETOOTH_CHOOSER_H_
#define ENGINE_CONTENT_BLUETOOTH_CHOOSER_H_

#include <string>

#include "engine/base/callback.h"

namespace content {

class BluetoothChooser {
 public:
  enum class Event : int32_t {
    kDeniedPermission = 0,
    kCancelled = 1,
    kSelected = 2,
  };
  enum class AdapterPresence : int32_t {
    kAbsent = 0,
    kPoweredOff = 1,
    kPoweredOn = 2,
    kUnauthorized = 3,
  };
  enum class DiscoveryState : int32_t {
    kFailedToStart = 0,
    kDiscovering = 1,
    kIdle = 2,
  };
  // `device_id` is empty unless the event is kSelected.
  using EventHandler = base::RepeatingCallback<void(Event event, const std::string& device_id)>;

  virtual ~BluetoothChooser() = default;

  virtual void SetAdapterPresence(AdapterPresence presence) = 0;
  virtual void ShowDiscoveryState(DiscoveryState state) = 0;
  // A device the scan found, or found again; `should_update_name` when its name changed.
  virtual void AddOrUpdateDevice(const std::string& device_id,
                                 bool should_update_name,
                                 const std::u16string& device_name,
                                 bool is_gatt_connected,
                                 bool is_paired,
                                 int signal_strength_level) = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_BLUETOOTH_CHOOSER_H_
