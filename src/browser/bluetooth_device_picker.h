// BluetoothDevicePicker: the runtime's chooser for a page's Bluetooth request. It shows nothing:
// it keeps the devices the scan reports and offers them to the application with
// kSelectBluetoothDeviceEvent on the page's contents object, whose listener prevents the default
// and answers through the callback with a device id (empty: cancel).
//
// Without a listener that prevents the default the request is cancelled: the picker never picks
// a device by itself. An adapter that cannot be used, or a scan that fails to start, cancels
// without telling the application.
//
// The request is answered once; later answers (a second callback call, a late report) do
// nothing, and a callback called after the picker went does nothing either. Once the scan has
// ended, a request whose callbacks the application has all let go (their functions collected)
// is cancelled, so that the page never waits for a call that cannot come; while the scan runs,
// each new offer brings a callback of its own, so letting one go is no answer.
//
// Ownership: the engine owns the picker for the request's life. Threading: UI thread.
#ifndef SRC_BROWSER_BLUETOOTH_DEVICE_PICKER_H_
#define SRC_BROWSER_BLUETOOTH_DEVICE_PICKER_H_

#include <map>
#include <string>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/bluetooth_chooser.h"

namespace content {
class PageContents;
}

namespace brindlex {

// The chooser event (23 characters) and the keys of a device entry: name (10), id (8; the key
// the HID device objects use for their id too).
inline constexpr std::string_view kSelectBluetoothDeviceEvent = "select-bluetooth-device";
inline constexpr std::string_view kBluetoothDeviceNameKey = "deviceName";
inline constexpr std::string_view kDeviceIdKey = "deviceId";

class BluetoothDevicePicker : public content::BluetoothChooser {
 public:
  // BluetoothPickerInit: for a request of `page`.
  BluetoothDevicePicker(content::PageContents* page, EventHandler event_handler);
  BluetoothDevicePicker(const BluetoothDevicePicker&) = delete;
  BluetoothDevicePicker& operator=(const BluetoothDevicePicker&) = delete;
  ~BluetoothDevicePicker() override;

  // content::BluetoothChooser:
  void SetAdapterPresence(AdapterPresence presence) override;
  void ShowDiscoveryState(DiscoveryState state) override;
  void AddOrUpdateDevice(const std::string& device_id,
                         bool should_update_name,
                         const std::u16string& device_name,
                         bool is_gatt_connected,
                         bool is_paired,
                         int signal_strength_level) override;

 private:
  // Offers the list; true when a listener took the choice (prevented the default).
  bool EmitChooserEvent();
  // BluetoothPickerOnDeviceChosen.
  void OnDeviceChosen(const std::string& device_id);
  void Answer(Event event, const std::string& device_id);
  // The way back that each offer's callback holds, counted in `offers_held_`.
  class OfferHold;
  void OnOfferDropped();

  // By id, iterated in id order.
  std::map<std::string, std::u16string> devices_;
  base::WeakPtr<content::PageContents> page_;
  EventHandler event_handler_;
  bool refreshing_ = false;
  bool rescan_ = false;
  bool answered_ = false;
  // The scan went idle and no new discovery round began: no further offer will come.
  bool scan_ended_ = false;
  int offers_held_ = 0;
  base::WeakPtrFactory<BluetoothDevicePicker> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_BLUETOOTH_DEVICE_PICKER_H_
