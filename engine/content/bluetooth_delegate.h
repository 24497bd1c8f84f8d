// BluetoothDelegate: what the engine's Web Bluetooth service asks of the embedder: a chooser for
// a page's device request, a prompt when a device asks to be paired, and what it knows of
// devices the page was given.
//
// Ownership: the browser client owns its delegate (ContentBrowserClient::GetBluetoothDelegate).
// Threading: UI thread.
#ifndef ENGINE_CONTENT_BLUETOOTH_DELEGATE_H_
#define ENGINE_CONTENT_BLUETOOTH_DELEGATE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/content/bluetooth_chooser.h"

namespace content {

class FrameHost;

class BluetoothDelegate {
 public:
  // How a device asks to be paired.
  enum class PairingKind : int32_t {
    kConfirmOnly = 0,
    kConfirmPinMatch = 1,
    kProvidePasskey = 2,
    kConfirmPasskey = 3,
    kProvidePin = 4,
  };
  struct PairPromptResult {
    enum class Status : int32_t {
      kSuccess = 0,
      kCancelled = 1,
    };
    Status status = Status::kCancelled;
    // What the user typed for kProvidePin.
    std::string pin;
  };
  using PairPromptCallback = base::OnceCallback<void(const PairPromptResult& result)>;

  virtual ~BluetoothDelegate() = default;

  // The chooser of `frame`'s request for a device; the engine owns it while the request is open.
  virtual std::unique_ptr<BluetoothChooser> RunBluetoothChooser(
      FrameHost* frame,
      const BluetoothChooser::EventHandler& event_handler) = 0;
  // The device `device_identifier` asks to be paired for `frame`'s page; `pin` is the one it
  // shows, for kConfirmPinMatch. `callback` answers once, or is dropped unrun when nobody can be
  // asked.
  virtual void ShowDevicePairPrompt(FrameHost* frame,
                                    const std::u16string& device_identifier,
                                    PairPromptCallback callback,
                                    PairingKind pairing_kind,
                                    const std::optional<std::u16string>& pin) = 0;
  // The page-facing id of the device at `device_address`, and back; empty when unknown.
  virtual std::string GetWebBluetoothDeviceId(FrameHost* frame,
                                              const std::string& device_address) = 0;
  virtual std::string GetDeviceAddress(FrameHost* frame, const std::string& device_id) = 0;
  // The ids of the devices `frame`'s origin was given.
  virtual std::vector<std::string> GetPermittedDevices(FrameHost* frame) = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_BLUETOOTH_DELEGATE_H_
