// HidDeviceRegistry: one session's view of the HID devices. It keeps the connection to the HID
// manager, the devices connected now, and the grants that last only while a device stays
// connected (devices without a serial number or product name cannot be recognised again, so
// they are never stored). Lasting grants, checks and revocations go to the session's permission
// arbiter as HID devices.
//
// Ownership: the session context owns its registry (as user data); it goes with the session.
// Threading: UI thread.
#ifndef SRC_BROWSER_HID_DEVICE_REGISTRY_H_
#define SRC_BROWSER_HID_DEVICE_REGISTRY_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/hid_manager.h"
#include "engine/url/url.h"

namespace brindlex {

class SessionContext;

// Keys of a device value (what lasting grants store and compare) and of the script device
// object, which adds the device id.
inline constexpr std::string_view kHidDeviceNameKey = "name";
inline constexpr std::string_view kHidDeviceVendorIdKey = "vendorId";
inline constexpr std::string_view kHidDeviceProductIdKey = "productId";
inline constexpr std::string_view kHidDeviceSerialNumberKey = "serialNumber";
inline constexpr std::string_view kHidDeviceGuidKey = "guid";
// The event on the session's script object when a page's grant of a device is revoked, and the
// keys of its details: the script device object and the origin.
inline constexpr std::string_view kHidDeviceRevokedEvent = "hid-device-revoked";
inline constexpr std::string_view kHidRevokedDeviceKey = "device";
inline constexpr std::string_view kHidRevokedOriginKey = "origin";
static_assert(kHidDeviceRevokedEvent.size() == 18 && kHidRevokedDeviceKey.size() == 6 &&
              kHidRevokedOriginKey.size() == 6);
// The name of a device that has none; the ids are written as four hex digits each.
inline constexpr std::string_view kHidUnknownDeviceNamePrefix = "Unknown HID device (";

// HidDeviceValue.
base::Value::Dict HidDeviceValue(const content::HidDeviceInfo& device);
// HidDeviceToScript: the device value and the device's id (kDeviceIdKey): its physical device
// id, or its guid when it has none.
base::Value::Dict HidDeviceToScript(const content::HidDeviceInfo& device);
// The key under which the chooser lists a device: all interfaces of one physical device share it.
std::string HidDeviceKey(const content::HidDeviceInfo& device);
// A device that can be recognised when it comes back: it has a serial number and a product name.
bool HidDeviceIsPersistent(const content::HidDeviceInfo& device);

class HidDeviceRegistry : public base::SupportsUserData::Data, public content::HidManagerClient {
 public:
  class Observer {
   public:
    virtual void OnDeviceAdded(const content::HidDeviceInfo& device) {}
    virtual void OnDeviceRemoved(const content::HidDeviceInfo& device) {}
    virtual void OnDeviceChanged(const content::HidDeviceInfo& device) {}
    virtual void OnHidManagerConnectionError() {}
    virtual void OnHidRegistryShutdown() {}

   protected:
    virtual ~Observer() = default;
  };

  using DevicesCallback = base::OnceCallback<void(std::vector<content::HidDeviceInfo> devices)>;

  // HidRegistryGet: the session's registry, made on first use; null for a null session.
  static HidDeviceRegistry* Get(SessionContext* session);

  explicit HidDeviceRegistry(SessionContext* session);
  HidDeviceRegistry(const HidDeviceRegistry&) = delete;
  HidDeviceRegistry& operator=(const HidDeviceRegistry&) = delete;
  // Tells the observers that the registry shuts down.
  ~HidDeviceRegistry() override;

  // Answers with a copy of the connected devices, once the manager listed them (connecting
  // first); requests made before the first list are answered in order when it comes. Without a
  // manager, an empty list at once.
  void GetDevices(DevicesCallback callback);
  // HidRegistryAddObserver connects first, so that the observer hears of changes.
  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  // HidRegistryDeviceInfo: null when the guid is not connected.
  const content::HidDeviceInfo* GetDeviceInfo(const std::string& guid) const;

  void GrantDevicePermission(const url::Origin& origin, const content::HidDeviceInfo& device);
  void RevokeDevicePermission(const url::Origin& origin, const content::HidDeviceInfo& device);
  bool HasDevicePermission(const url::Origin& origin, const content::HidDeviceInfo& device);
  static bool FidoAllowedForOrigin(const url::Origin& origin);

  base::WeakPtr<HidDeviceRegistry> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  void EnsureConnected();
  void OnDeviceList(std::vector<content::HidDeviceInfo> devices);

  // content::HidManagerClient:
  void DeviceAdded(const content::HidDeviceInfo& device) override;
  void DeviceRemoved(const content::HidDeviceInfo& device) override;
  void DeviceChanged(const content::HidDeviceInfo& device) override;
  void ConnectionLost() override;

  SessionContext* const session_;
  bool initialized_ = false;
  std::vector<DevicesCallback> pending_requests_;
  // Serialised origin -> guids; an origin whose set emptied by unplugging stays.
  std::map<std::string, std::set<std::string>> ephemeral_grants_;
  std::map<std::string, content::HidDeviceInfo> devices_;
  // Not owned: the process's manager, while this registry is its client.
  content::HidManager* manager_ = nullptr;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<HidDeviceRegistry> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_HID_DEVICE_REGISTRY_H_
