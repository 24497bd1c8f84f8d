// The runtime's answers to the engine's Web Bluetooth service: a page's request for a device goes
// to a BluetoothDevicePicker (bluetooth_device_picker.h), and a device that asks to be paired is
// put to the application through the session's pairing handler (PermissionArbiter::
// AskBluetoothPairing). What else the service asks has no answer here: no device is known by
// address and no device stays granted to an origin.
//
// The pairing handler's details: the device's identifier (kPairingDeviceIdKey), how it asks
// (kPairingKindKey: kPairingKindConfirm, kPairingKindConfirmPin, kPairingKindProvidePin, else
// kPairingKindUnknown), and, when the device shows one, its PIN (kPairingPinKey). Its answer
// pairs only with kPairingConfirmedKey true; a PIN in the answer (white space trimmed) goes to
// the device whatever the answer says.
//
// Ownership: the browser client makes the delegate on first request and owns it; answers that
// arrive after it went do nothing. Threading: UI thread.
#ifndef SRC_BROWSER_APPLICATION_BLUETOOTH_DELEGATE_H_
#define SRC_BROWSER_APPLICATION_BLUETOOTH_DELEGATE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/bluetooth_delegate.h"

namespace brindlex {

// The details' keys: device identifier (8 characters, the device objects' id key), pairing kind
// (11) and PIN (3; the answer's PIN too).
inline constexpr std::string_view kPairingDeviceIdKey = "deviceId";
inline constexpr std::string_view kPairingKindKey = "pairingKind";
inline constexpr std::string_view kPairingPinKey = "pin";
inline constexpr std::string_view kPairingKindConfirm = "confirm";
inline constexpr std::string_view kPairingKindConfirmPin = "confirmPin";
inline constexpr std::string_view kPairingKindProvidePin = "providePin";
inline constexpr std::string_view kPairingKindUnknown = "unknown";

class ApplicationBluetoothDelegate : public content::BluetoothDelegate {
 public:
  ApplicationBluetoothDelegate();
  ApplicationBluetoothDelegate(const ApplicationBluetoothDelegate&) = delete;
  ApplicationBluetoothDelegate& operator=(const ApplicationBluetoothDelegate&) = delete;
  ~ApplicationBluetoothDelegate() override;

  // content::BluetoothDelegate:
  // BluetoothChooserRun.
  std::unique_ptr<content::BluetoothChooser> RunBluetoothChooser(
      content::FrameHost* frame,
      const content::BluetoothChooser::EventHandler& event_handler) override;
  // BluetoothPairPromptShow: dropped unrun for a frame without a page.
  void ShowDevicePairPrompt(content::FrameHost* frame,
                            const std::u16string& device_identifier,
                            PairPromptCallback callback,
                            PairingKind pairing_kind,
                            const std::optional<std::u16string>& pin) override;
  std::string GetWebBluetoothDeviceId(content::FrameHost* frame,
                                      const std::string& device_address) override;
  std::string GetDeviceAddress(content::FrameHost* frame, const std::string& device_id) override;
  std::vector<std::string> GetPermittedDevices(content::FrameHost* frame) override;

 private:
  // BluetoothPairResponse.
  void OnPairResponse(PairPromptCallback callback, base::Value::Dict response);

  base::WeakPtrFactory<ApplicationBluetoothDelegate> weak_factory_{this};
};

// The handler's text for a pairing kind.
std::string_view PairingKindText(content::BluetoothDelegate::PairingKind kind);

}  // namespace brindlex

#endif  // SRC_BROWSER_APPLICATION_BLUETOOTH_DELEGATE_H_
