// GrantedDeviceStore: a session's own record of the serial, HID and USB devices granted to
// origins, kept when the application installed no device-permission handler. Per device kind
// (the permission kinds 38 serial, 39 HID, 40 USB), per origin, the device values as granted;
// the same device granted twice is stored twice. The record lives in memory for the session's
// life.
//
// Ownership: the session context owns its store. Threading: UI thread.
#ifndef SRC_BROWSER_GRANTED_DEVICE_STORE_H_
#define SRC_BROWSER_GRANTED_DEVICE_STORE_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values.h"
#include "engine/content/permission_controller_delegate.h"
#include "engine/url/url.h"

namespace brindlex {

// The keys of a device value that identify a device.
// HID and USB: vendor id (8 characters), product id (9), serial number (12).
inline constexpr std::string_view kDeviceVendorIdKey = "vendorId";
inline constexpr std::string_view kDeviceProductIdKey = "productId";
inline constexpr std::string_view kDeviceSerialNumberKey = "serialNumber";
// Serial ports: the port's identity (18 characters).
inline constexpr std::string_view kSerialPortIdentityKey = "device_instance_id";

// Whether `stored` is the device that `requested` names, for `kind`: HID and USB devices by
// vendor and product id (equal, or absent in both) and the same serial number; serial ports by
// their identity. A value without the identifying text never matches, nor does any other kind.
bool GrantedDeviceMatches(const base::Value::Dict& requested,
                          const base::Value::Dict& stored,
                          content::PermissionType kind);

class GrantedDeviceStore {
 public:
  GrantedDeviceStore();
  GrantedDeviceStore(const GrantedDeviceStore&) = delete;
  GrantedDeviceStore& operator=(const GrantedDeviceStore&) = delete;
  ~GrantedDeviceStore();

  // SessionGrantDevicePermission: stores a copy of `device`.
  void Grant(const url::Origin& origin,
             const base::Value::Dict& device,
             content::PermissionType kind);
  // SessionRevokeDevicePermission: removes every stored value that matches `device`.
  void Revoke(const url::Origin& origin,
              const base::Value::Dict& device,
              content::PermissionType kind);
  // SessionCheckDevicePermission.
  bool Check(const url::Origin& origin,
             const base::Value::Dict& device,
             content::PermissionType kind) const;

  // How many values are stored for (kind, origin), matching or not.
  size_t CountForOrigin(const url::Origin& origin, content::PermissionType kind) const;

 private:
  // By serialised origin: opaque origins all serialise as "null" and are never granted.
  using OriginDevices = std::map<std::string, std::vector<base::Value::Dict>>;
  std::map<content::PermissionType, OriginDevices> devices_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_GRANTED_DEVICE_STORE_H_
