// FakeHidManager: a HID manager whose devices tests plug in, unplug and change. It binds itself
// as the process's manager for its life; list requests wait until ReplyToListRequests(), so tests
// decide when the list arrives.
#ifndef ENGINE_CONTENT_TESTING_FAKE_HID_MANAGER_H_
#define ENGINE_CONTENT_TESTING_FAKE_HID_MANAGER_H_

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/hid_manager.h"

namespace content {

// Holds a device list and at most one client, which it tells about plugs, unplugs and changes at
// once. A list request registers its client immediately but waits in a queue for its answer, so a
// client can hear of a device before the list that also contains it. Destruction sets a null
// manager; it does not restore an earlier one.
class FakeHidManager : public HidManager {
 public:
  FakeHidManager() { SetHidManager(this); }
  FakeHidManager(const FakeHidManager&) = delete;
  FakeHidManager& operator=(const FakeHidManager&) = delete;
  ~FakeHidManager() override { SetHidManager(nullptr); }

  // HidManager:
  void GetDevicesAndSetClient(HidManagerClient* client, DevicesCallback callback) override {
    client_ = client;
    pending_.push_back(std::move(callback));
  }
  // A client that has already been replaced can leave without cutting off its successor.
  void RemoveClient(HidManagerClient* client) override {
    if (client_ == client)
      client_ = nullptr;
  }

  // The queue is emptied first, so a request made from inside a callback waits for the next call.
  void ReplyToListRequests() {
    std::vector<DevicesCallback> pending = std::move(pending_);
    for (DevicesCallback& callback : pending)
      std::move(callback).Run(devices_);
  }

  void Plug(const HidDeviceInfo& device) {
    devices_.push_back(device);
    if (client_)
      client_->DeviceAdded(device);
  }
  // Plug() keeps duplicates, and one call here removes only the first match.
  void Unplug(const std::string& guid) {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const HidDeviceInfo& device) { return device.guid == guid; });
    if (it == devices_.end())
      return;
    // Copied because the erase destroys the element that the client is told about.
    HidDeviceInfo device = *it;
    devices_.erase(it);
    if (client_)
      client_->DeviceRemoved(device);
  }
  // An unknown guid alters no entry, yet the client is still notified.
  void Change(const HidDeviceInfo& device) {
    for (HidDeviceInfo& known : devices_) {
      if (known.guid == device.guid)
        known = device;
    }
    if (client_)
      client_->DeviceChanged(device);
  }
  // The client is cleared before the call, so one that registers again from ConnectionLost() stays
  // registered.
  void DropConnection() {
    HidManagerClient* client = std::exchange(client_, nullptr);
    if (client)
      client->ConnectionLost();
  }

  bool has_client() const { return client_ != nullptr; }
  size_t pending_requests() const { return pending_.size(); }

 private:
  std::vector<HidDeviceInfo> devices_;
  HidManagerClient* client_ = nullptr;
  std::vector<DevicesCallback> pending_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_TESTING_FAKE_HID_MANAGER_H_
