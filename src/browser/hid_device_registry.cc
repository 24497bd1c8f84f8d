/*
 * Tracks the HID devices one session can see and decides which origins may use them. The first
 * GetDevices or AddObserver call connects to the manager; its list fills devices_ and releases the
 * waiting requests, and later client calls keep the map current and are passed to observers.
 * Grants take one of two paths: persistent devices go to the permission arbiter as values, others
 * are held here by guid until unplugged. A lost connection clears devices and guid grants, and the
 * next use connects again.
 */
#include "src/browser/hid_device_registry.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/string_printf.h"
#include "engine/content/content_switches.h"
#include "engine/content/permission_controller_delegate.h"
#include "src/browser/bluetooth_device_picker.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/script_session.h"
#include "src/browser/session_context.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {
namespace {

// Only the address serves as the user data key; the value is not read.
const char kRegistryKey = 0;

// Add-ons that may reach security keys; none of the runtime's own need to yet.
constexpr std::array<std::string_view, 0> kFidoAllowedAddOnIds{};

// Without an initialised command line the blocklist stays in force. The same switch also opens
// security keys, through FidoAllowedForOrigin.
bool HidBlocklistDisabled() {
  return base::CommandLine::InitializedForCurrentProcess() &&
         base::CommandLine::ForCurrentProcess()->HasSwitch(content::switches::kDisableHidBlocklist);
}

PermissionArbiter* ArbiterOf(SessionContext* session) {
  return session ? session->GetPermissionArbiter() : nullptr;
}

}  // namespace

base::Value::Dict HidDeviceValue(const content::HidDeviceInfo& device) {
  base::Value::Dict value;
  // A device with vendor 0x1234, product 0xabcd and no name becomes "Unknown HID device
  // (1234:abcd)". The prefix is printed with its explicit length because a string_view need not
  // end in a null.
  value.Set(kHidDeviceNameKey,
            device.product_name.empty()
                ? base::StringPrintf(
                      "%.*s%04x:%04x)", static_cast<int>(kHidUnknownDeviceNamePrefix.size()),
                      kHidUnknownDeviceNamePrefix.data(), device.vendor_id, device.product_id)
                : device.product_name);
  value.Set(kHidDeviceVendorIdKey, static_cast<int>(device.vendor_id));
  value.Set(kHidDeviceProductIdKey, static_cast<int>(device.product_id));
  // The arbiter is given this same value to grant, check and revoke, so a change of keys or
  // formatting here changes what is compared with grants already made.
  if (HidDeviceIsPersistent(device))
    value.Set(kHidDeviceSerialNumberKey, device.serial_number);
  else
    value.Set(kHidDeviceGuidKey, device.guid);
  return value;
}

base::Value::Dict HidDeviceToScript(const content::HidDeviceInfo& device) {
  base::Value::Dict value = HidDeviceValue(device);
  value.Set(kDeviceIdKey, HidDeviceKey(device));
  return value;
}

std::string HidDeviceKey(const content::HidDeviceInfo& device) {
  return device.physical_device_id.empty() ? device.guid : device.physical_device_id;
}

bool HidDeviceIsPersistent(const content::HidDeviceInfo& device) {
  return !device.serial_number.empty() && !device.product_name.empty();
}

// static
HidDeviceRegistry* HidDeviceRegistry::Get(SessionContext* session) {
  if (!session)
    return nullptr;
  auto* registry = static_cast<HidDeviceRegistry*>(session->GetUserData(&kRegistryKey));
  if (!registry) {
    auto owned = std::make_unique<HidDeviceRegistry>(session);
    // The pointer is taken before ownership moves to the session, and stays valid while the
    // session keeps its user data.
    registry = owned.get();
    session->SetUserData(&kRegistryKey, std::move(owned));
  }
  return registry;
}

HidDeviceRegistry::HidDeviceRegistry(SessionContext* session) : session_(session) {}

HidDeviceRegistry::~HidDeviceRegistry() {
  // The manager is not owned, so it is told only if it is still the process's current one.
  if (manager_ && manager_ == content::GetHidManager())
    manager_->RemoveClient(this);
  for (Observer& observer : observers_)
    observer.OnHidRegistryShutdown();
  // Requests still waiting for a list get none rather than never hearing back.
  std::vector<DevicesCallback> pending = std::move(pending_requests_);
  for (DevicesCallback& callback : pending)
    std::move(callback).Run({});
}

void HidDeviceRegistry::GetDevices(DevicesCallback callback) {
  EnsureConnected();
  if (!manager_) {
    std::move(callback).Run({});
    return;
  }
  // Connected but not yet listed: answering now would report an empty set although devices may be
  // present.
  if (!initialized_) {
    pending_requests_.push_back(std::move(callback));
    return;
  }
  std::vector<content::HidDeviceInfo> devices;
  for (const auto& [guid, device] : devices_)
    devices.push_back(device);
  std::move(callback).Run(std::move(devices));
}

void HidDeviceRegistry::AddObserver(Observer* observer) {
  EnsureConnected();
  observers_.AddObserver(observer);
}

void HidDeviceRegistry::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

// The pointer leads into devices_: it survives other insertions, and shows later changes, but ends
// when the device is removed or the connection is lost.
const content::HidDeviceInfo* HidDeviceRegistry::GetDeviceInfo(const std::string& guid) const {
  auto it = devices_.find(guid);
  return it == devices_.end() ? nullptr : &it->second;
}

void HidDeviceRegistry::GrantDevicePermission(const url::Origin& origin,
                                              const content::HidDeviceInfo& device) {
  if (HidDeviceIsPersistent(device)) {
    // Without an arbiter nothing is recorded; a persistent device does not fall back to a guid
    // grant.
    if (PermissionArbiter* arbiter = ArbiterOf(session_))
      arbiter->GrantDevicePermission(content::PermissionType::kHid, origin, HidDeviceValue(device));
    return;
  }
  // Covers this interface only. A caller granting a whole physical device has to grant each
  // interface, whereas revoking one takes the others along.
  ephemeral_grants_[origin.Serialize()].insert(device.guid);
}

void HidDeviceRegistry::RevokeDevicePermission(const url::Origin& origin,
                                               const content::HidDeviceInfo& device) {
  if (HidDeviceIsPersistent(device)) {
    if (PermissionArbiter* arbiter = ArbiterOf(session_))
      arbiter->RevokeDevicePermission(content::PermissionType::kHid, origin,
                                      HidDeviceValue(device));
  }
  // Runs for persistent devices too, since HasDevicePermission looks at guid grants first for any
  // device; one left here would outlive the revocation.
  auto grants = ephemeral_grants_.find(origin.Serialize());
  if (grants != ephemeral_grants_.end()) {
    // All interfaces of one physical device go together; devices without a physical id share
    // nothing with each other.
    std::erase_if(grants->second, [&](const std::string& guid) {
      // Null once that guid is no longer connected, in which case only an exact guid match removes
      // it. With i1 and i2 both on "composite", revoking i1 drops i2 as well.
      const content::HidDeviceInfo* granted = GetDeviceInfo(guid);
      return guid == device.guid || (granted && !device.physical_device_id.empty() &&
                                     granted->physical_device_id == device.physical_device_id);
    });
    if (grants->second.empty())
      ephemeral_grants_.erase(grants);
  }
  // Emitted after the grants are gone, so a handler that checks again already sees the new state.
  // It is sent even if the origin held no grant.
  if (ScriptSession* script_session = ScriptSessionFromContext(session_)) {
    base::Value::Dict details;
    details.Set(kHidRevokedDeviceKey, HidDeviceToScript(device));
    details.Set(kHidRevokedOriginKey, origin.Serialize());
    script_session->Emit(kHidDeviceRevokedEvent, details, /*frame=*/nullptr);
  }
}

bool HidDeviceRegistry::HasDevicePermission(const url::Origin& origin,
                                            const content::HidDeviceInfo& device) {
  // The blocklist outranks existing grants of both kinds, unless the switch turns it off.
  if (device.is_excluded_by_blocklist && !HidBlocklistDisabled())
    return false;
  auto grants = ephemeral_grants_.find(origin.Serialize());
  if (grants != ephemeral_grants_.end() && grants->second.count(device.guid))
    return true;
  // Reached by devices that are not persistent as well; their value carries the guid instead of a
  // serial number.
  PermissionArbiter* arbiter = ArbiterOf(session_);
  return arbiter && arbiter->CheckDevicePermission(content::PermissionType::kHid, origin,
                                                   HidDeviceValue(device));
}

// static
bool HidDeviceRegistry::FidoAllowedForOrigin(const url::Origin& origin) {
  // The list of add-ons is empty, so this search finds nothing at present and the result rests on
  // the switch alone.
  if (origin.scheme() == kExtensionScheme &&
      std::find(kFidoAllowedAddOnIds.begin(), kFidoAllowedAddOnIds.end(), origin.host()) !=
          kFidoAllowedAddOnIds.end()) {
    return true;
  }
  return HidBlocklistDisabled();
}

void HidDeviceRegistry::EnsureConnected() {
  if (manager_)
    return;
  manager_ = content::GetHidManager();
  // manager_ stays null, so the next use tries again.
  if (!manager_)
    return;
  // The weak pointer drops the reply if the registry is gone before the list arrives.
  manager_->GetDevicesAndSetClient(
      this, base::BindOnce(&HidDeviceRegistry::OnDeviceList, weak_factory_.GetWeakPtr()));
}

// Observers are not told of devices in this list; they hear only of later changes and get the rest
// through GetDevices.
void HidDeviceRegistry::OnDeviceList(std::vector<content::HidDeviceInfo> devices) {
  for (content::HidDeviceInfo& device : devices) {
    // Taken out first, because the next statement moves the device, guid included.
    std::string guid = device.guid;
    devices_.insert_or_assign(std::move(guid), std::move(device));
  }
  // Set before the callbacks run, so that a request made from inside one is answered at once.
  // Moving the waiting requests to a local vector keeps the loop independent of such calls.
  initialized_ = true;
  std::vector<DevicesCallback> pending = std::move(pending_requests_);
  for (DevicesCallback& callback : pending) {
    std::vector<content::HidDeviceInfo> copy;
    for (const auto& [guid, device] : devices_)
      copy.push_back(device);
    std::move(callback).Run(std::move(copy));
  }
}

void HidDeviceRegistry::DeviceAdded(const content::HidDeviceInfo& device) {
  // Stored before observers run, so they can look it up; a guid already known keeps its entry.
  devices_.try_emplace(device.guid, device);
  for (Observer& observer : observers_)
    observer.OnDeviceAdded(device);
}

void HidDeviceRegistry::DeviceRemoved(const content::HidDeviceInfo& device) {
  // Observers find the guid gone from GetDeviceInfo, but its guid grants are erased only after
  // them, so a permission check in OnDeviceRemoved still sees those.
  devices_.erase(device.guid);
  for (Observer& observer : observers_)
    observer.OnDeviceRemoved(device);
  if (HidDeviceIsPersistent(device))
    return;
  for (auto& [origin, guids] : ephemeral_grants_)
    guids.erase(device.guid);
}

void HidDeviceRegistry::DeviceChanged(const content::HidDeviceInfo& device) {
  // Replaces the stored data and leaves grants as they are.
  devices_.insert_or_assign(device.guid, device);
  for (Observer& observer : observers_)
    observer.OnDeviceChanged(device);
}

void HidDeviceRegistry::ConnectionLost() {
  // Cleared before any callback runs: a GetDevices call from one then reconnects and waits for the
  // new list. Grants held by the arbiter are not touched.
  manager_ = nullptr;
  initialized_ = false;
  devices_.clear();
  ephemeral_grants_.clear();
  // The list these waited for will not come; the next use reconnects.
  std::vector<DevicesCallback> pending = std::move(pending_requests_);
  for (DevicesCallback& callback : pending)
    std::move(callback).Run({});
  for (Observer& observer : observers_)
    observer.OnHidManagerConnectionError();
}

}  // namespace brindlex
