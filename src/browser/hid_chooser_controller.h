// HidChooserController: one page frame's request for HID devices. It shows nothing: it lists
// the connected devices that the page's filters select (one entry per physical device) and hands
// the choice to the application with kSelectHidDeviceEvent on the script object of the page's
// session (script_session.h); a session without one gives the page no device. A
// listener that prevents the default answers later through the callback with a device id (empty:
// none); while it has not, the application hears of devices plugged in or unplugged
// (kHidDeviceAddedEvent, kHidDeviceRemovedEvent). Without such a listener the page gets no device.
//
// The chosen device's interfaces are granted to the page's origin (of its primary main frame)
// and handed to the page together. A callback that the application lets go unanswered (its
// function collected) chooses nothing, so that the page never waits for a call that cannot come.
//
// Ownership: HidAccessDelegate owns its controllers, one per frame. Destroying a controller whose
// answer is pending answers it with no device. Threading: UI thread.
#ifndef SRC_BROWSER_HID_CHOOSER_CONTROLLER_H_
#define SRC_BROWSER_HID_CHOOSER_CONTROLLER_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/hid_manager.h"
#include "engine/content/page_contents_observer.h"
#include "engine/url/url.h"
#include "src/browser/hid_device_registry.h"

namespace brindlex {

class HidAccessDelegate;
class ScriptSession;

// Event names and the keys of their details objects.
inline constexpr std::string_view kSelectHidDeviceEvent = "select-hid-device";
inline constexpr std::string_view kHidDeviceAddedEvent = "hid-device-added";
inline constexpr std::string_view kHidDeviceRemovedEvent = "hid-device-removed";
inline constexpr std::string_view kHidDeviceListKey = "deviceList";
inline constexpr std::string_view kHidDeviceKey = "device";
// The process warning for a chosen id that lists nothing: its type, and the text around the id.
inline constexpr std::string_view kHidUnknownDeviceWarningType = "UnknownDeviceError";
inline constexpr std::string_view kHidUnknownDeviceWarningPrefix = "The chosen HID device '";
inline constexpr std::string_view kHidUnknownDeviceWarningSuffix = "' is not listed";
// Security keys: shown only to origins allowed to reach them.
inline constexpr uint16_t kFidoUsagePage = 0xF1D0;
// What the requesting frame's console is told of a device left out of the list, so that the
// page's developer can tell a hidden device from a missing one: vendor id, product id, product
// name and serial number.
inline constexpr char kHidSecurityKeyHiddenPattern[] =
    "A security key is not offered to this page: vendor id 0x%04X, product id 0x%04X, "
    "name \"%s\", serial number \"%s\"";
inline constexpr char kHidBlocklistedHiddenPattern[] =
    "A device on the HID blocklist is not offered to this page: vendor id 0x%04X, product id "
    "0x%04X, name \"%s\", serial number \"%s\"";

// HidChooserFilterMatch.
bool HidFilterMatches(const content::HidDeviceFilter& filter, const content::HidDeviceInfo& device);

class HidChooserController : public content::PageContentsObserver,
                             public HidDeviceRegistry::Observer {
 public:
  using AnswerCallback = base::OnceCallback<void(std::vector<content::HidDeviceInfo> devices)>;

  // Asks the registry of the frame's session for the devices at once; the event follows their
  // list.
  HidChooserController(content::FrameHost* frame,
                       std::vector<content::HidDeviceFilter> filters,
                       std::vector<content::HidDeviceFilter> exclusion_filters,
                       AnswerCallback answer,
                       base::WeakPtr<HidAccessDelegate> delegate);
  HidChooserController(const HidChooserController&) = delete;
  HidChooserController& operator=(const HidChooserController&) = delete;
  ~HidChooserController() override;

 private:
  // The script object of the page's session; null when the page or that object is gone.
  ScriptSession* PageScriptSession() const;
  // HidChooserDisplayDevice.
  bool DisplayDevice(const content::HidDeviceInfo& device) const;
  // Tells the requesting frame's console that `device` is not listed, in `pattern`'s words.
  void ReportHiddenDevice(const char* pattern, const content::HidDeviceInfo& device) const;
  // True when the record is the first of a physical device.
  bool AddDeviceRecord(const content::HidDeviceInfo& device);
  void RemoveDeviceRecord(const content::HidDeviceInfo& device);
  void OnDeviceList(std::vector<content::HidDeviceInfo> devices);
  // The way back that the application's callback holds; it declines once the last copy goes.
  class DeclineWhenDropped;

  // HidChooserOnDeviceChosen.
  void OnDeviceChosen(const std::string& device_key);
  void EmitDeviceEvent(std::string_view event_name, const content::HidDeviceInfo& device);
  void Answer(std::vector<content::HidDeviceInfo> devices);

  // content::PageContentsObserver:
  void RenderFrameDeleted(content::FrameHost* frame_host) override;

  // HidDeviceRegistry::Observer:
  void OnDeviceAdded(const content::HidDeviceInfo& device) override;
  void OnDeviceRemoved(const content::HidDeviceInfo& device) override;
  void OnDeviceChanged(const content::HidDeviceInfo& device) override;
  void OnHidRegistryShutdown() override;

  const std::vector<content::HidDeviceFilter> filters_;
  const std::vector<content::HidDeviceFilter> exclusion_filters_;
  AnswerCallback answer_;
  const url::Origin origin_;
  base::WeakPtr<HidDeviceRegistry> registry_;
  // Device key -> the records seen for it, and the keys in the order they were first seen.
  std::map<std::string, std::vector<content::HidDeviceInfo>> device_map_;
  std::vector<std::string> items_;
  bool observing_registry_ = false;
  base::WeakPtr<HidAccessDelegate> delegate_;
  const content::GlobalFrameId frame_id_;
  base::WeakPtrFactory<HidChooserController> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_HID_CHOOSER_CONTROLLER_H_
