/*
 * Drives the HID device registry of a test session against a fake device manager, checking how
 * device lists and changes reach callers, when an origin's permission for a device holds, and what
 * observers and scripts are told. The manager answers list requests when the test tells it to, so
 * the state before an answer can be checked too. Permissions are tried with two kinds of device:
 * with a serial number, recognised under a new guid, and without one, known by its guid while
 * connected. The last test needs no session and checks the dictionaries made from a device.
 */
#include "src/browser/hid_device_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/json_writer.h"
#include "engine/content/content_switches.h"
#include "src/browser/bluetooth_device_picker.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/script_session.h"
#include "src/browser/testing/hid_test_environment.h"

namespace brindlex {
namespace {

const url::Origin kOrigin("https", "pads.example", 443);

HidDeviceRegistry::DevicesCallback IgnoreDevices() {
  return base::BindOnce([](std::vector<content::HidDeviceInfo>) {});
}

class RecordingObserver : public HidDeviceRegistry::Observer {
 public:
  void OnDeviceAdded(const content::HidDeviceInfo& device) override {
    log.push_back("added " + device.guid);
  }
  void OnDeviceRemoved(const content::HidDeviceInfo& device) override {
    log.push_back("removed " + device.guid);
  }
  void OnDeviceChanged(const content::HidDeviceInfo& device) override {
    log.push_back("changed " + device.guid);
  }
  void OnHidManagerConnectionError() override { log.push_back("connection error"); }
  void OnHidRegistryShutdown() override { log.push_back("shutdown"); }

  std::vector<std::string> log;
};

// The registry is looked up through the session on each call rather than kept, because a test may
// tear the environment down and set up another one.
class HidDeviceRegistryTest : public HidTestEnvironment {
 protected:
  HidDeviceRegistry* registry() { return HidDeviceRegistry::Get(session()); }

  // Connects the registry and lets the manager answer with what is plugged in.
  void Connect() {
    registry()->GetDevices(IgnoreDevices());
    manager().ReplyToListRequests();
  }
};

// Both requests are made while no list has arrived, so they have to queue. Each answer carries the
// caller's name and the number of devices: with one device plugged in, the log must read first:1,
// then second:1.
TEST_F(HidDeviceRegistryTest, ListRequestsBeforeTheFirstListAreAnsweredInOrder) {
  manager().Plug(Device("a"));
  std::vector<std::string> answers;
  for (const char* name : {"first", "second"}) {
    registry()->GetDevices(base::BindOnce(
        [](std::vector<std::string>* answers, std::string name,
           std::vector<content::HidDeviceInfo> devices) {
          answers->push_back(name + ":" + std::to_string(devices.size()));
        },
        &answers, std::string(name)));
  }
  EXPECT_TRUE(answers.empty());
  manager().ReplyToListRequests();
  EXPECT_EQ(answers, (std::vector<std::string>{"first:1", "second:1"}));
  ASSERT_NE(registry()->GetDeviceInfo("a"), nullptr);
}

// Device("a") has no serial number, so its guid is what ties the grant to it. Unplugging ends the
// grant, and the device returns as a-again, a guid the registry has no grant for.
TEST_F(HidDeviceRegistryTest, DeviceThatCannotBeRecognisedIsGrantedUntilUnplugged) {
  Connect();
  manager().Plug(Device("a"));
  registry()->GrantDevicePermission(kOrigin, Device("a"));
  EXPECT_TRUE(registry()->HasDevicePermission(kOrigin, Device("a")));
  manager().Unplug("a");
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("a")));
  manager().Plug(Device("a-again"));
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("a-again")));
}

TEST_F(HidDeviceRegistryTest, RecognisableDeviceIsRecordedOnlyWithoutAHandler) {
  Connect();
  // The third argument is the serial number, which makes the grant hold across guids: SN1 granted
  // as guid a is found again as guid b, while SN2 is not covered.
  registry()->GrantDevicePermission(kOrigin, Device("a", "", "SN1"));
  // Plugged in again it has a new guid, and is still the same device.
  EXPECT_TRUE(registry()->HasDevicePermission(kOrigin, Device("b", "", "SN1")));
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("c", "", "SN2")));

  int asked = 0;
  session()->GetPermissionArbiter()->SetDeviceCheckHandler(base::BindRepeating(
      [](int* asked, content::PermissionType, const url::Origin&, const base::Value::Dict&) {
        ++*asked;
        return false;
      },
      &asked));
  // With a handler set the grant must leave no record. The handler is asked once, by the check on
  // the next line and not by the grant, so asked ends at 1.
  registry()->GrantDevicePermission(kOrigin, Device("c", "", "SN2"));
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("c", "", "SN2")));
  EXPECT_EQ(asked, 1);
  // An empty callback takes the handler away. Had the grant above been recorded, it would show now
  // that no handler refuses.
  session()->GetPermissionArbiter()->SetDeviceCheckHandler({});
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("c", "", "SN2")));
}

TEST_F(HidDeviceRegistryTest, RevokingOneInterfaceRevokesItsPhysicalDevice) {
  Connect();
  for (const content::HidDeviceInfo& device :
       {Device("k1", "keyboard"), Device("k2", "keyboard"), Device("lone1"), Device("lone2")}) {
    manager().Plug(device);
    registry()->GrantDevicePermission(kOrigin, device);
  }
  registry()->RevokeDevicePermission(kOrigin, Device("k1", "keyboard"));
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("k2", "keyboard")));
  // Devices without a physical id are not one device.
  registry()->RevokeDevicePermission(kOrigin, Device("lone1"));
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("lone1")));
  // If empty ids were compared like real ones, revoking lone1 would have taken lone2 with it.
  EXPECT_TRUE(registry()->HasDevicePermission(kOrigin, Device("lone2")));
}

TEST_F(HidDeviceRegistryTest, RevokingARecognisableDeviceForgetsIt) {
  Connect();
  registry()->GrantDevicePermission(kOrigin, Device("a", "", "SN1"));
  registry()->RevokeDevicePermission(kOrigin, Device("a", "", "SN1"));
  // Asked under guid b, so the answer rests on the serial number and not on the guid that was
  // revoked.
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("b", "", "SN1")));
}

// The session's script object, as far as the registry reaches it: "<event> <details>".
class RecordingScriptSession : public ScriptSession {
 public:
  explicit RecordingScriptSession(std::vector<std::string>* log) : log_(log) {}
  bool Emit(std::string_view event_name,
            const base::Value::Dict& details,
            content::FrameHost* frame) override {
    // The dictionary is only lent, and a Value takes over the one it is made from, hence the
    // clone. The expected strings rely on keys being written in sorted order.
    log_->push_back(std::string(event_name) + " " +
                    *base::JSONWriter::WriteJson(base::Value(details.Clone())));
    return true;
  }
  bool EmitWithCallback(std::string_view event_name,
                        const base::Value::Dict& details,
                        content::FrameHost* frame,
                        AnswerCallback answer) override {
    return Emit(event_name, details, frame);
  }

 private:
  std::vector<std::string>* const log_;
};

// Every revocation tells the session's script object which device and origin, whether the
// device was kept in the session or only while connected; without a script object nobody hears.
TEST_F(HidDeviceRegistryTest, RevocationsAreEmittedOnTheSessionsScriptObject) {
  Connect();
  registry()->RevokeDevicePermission(kOrigin, Device("unheard"));
  std::vector<std::string> log;
  ScriptSessionAttach(session(), std::make_unique<RecordingScriptSession>(&log));
  // With a serial number the event names it and leaves the guid out, and deviceId is the physical
  // id, pad.
  registry()->GrantDevicePermission(kOrigin, Device("a", "pad", "SN1"));
  registry()->RevokeDevicePermission(kOrigin, Device("a", "pad", "SN1"));
  // This device has neither a serial number nor a physical id: the event carries its guid, and
  // deviceId falls back to the same guid, b.
  manager().Plug(Device("b"));
  registry()->GrantDevicePermission(kOrigin, Device("b"));
  registry()->RevokeDevicePermission(kOrigin, Device("b"));
  EXPECT_EQ(log,
            (std::vector<std::string>{
                R"(hid-device-revoked {"device":{"deviceId":"pad","name":"Pad","productId":)"
                R"(43981,"serialNumber":"SN1","vendorId":4660},"origin":"https://pads.example"})",
                R"(hid-device-revoked {"device":{"deviceId":"b","guid":"b","name":"Pad",)"
                R"("productId":43981,"vendorId":4660},"origin":"https://pads.example"})"}));
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("b")));
}

TEST_F(HidDeviceRegistryTest, BlocklistedDeviceIsNeverPermitted) {
  Connect();
  content::HidDeviceInfo device = Device("a");
  device.is_excluded_by_blocklist = true;
  manager().Plug(device);
  registry()->GrantDevicePermission(kOrigin, device);
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, device));
  EXPECT_FALSE(HidDeviceRegistry::FidoAllowedForOrigin(kOrigin));
}

TEST_F(HidDeviceRegistryTest, SwitchLetsBlocklistedDevicesThrough) {
  // The fixture has already been set up without the switch. It is taken down first so that the
  // environment and its session are built again with the switch present.
  TearDown();
  SetUpWithSwitches({std::string("--") + content::switches::kDisableHidBlocklist});
  Connect();
  content::HidDeviceInfo device = Device("a");
  device.is_excluded_by_blocklist = true;
  manager().Plug(device);
  registry()->GrantDevicePermission(kOrigin, device);
  EXPECT_TRUE(registry()->HasDevicePermission(kOrigin, device));
  EXPECT_TRUE(HidDeviceRegistry::FidoAllowedForOrigin(kOrigin));
}

TEST_F(HidDeviceRegistryTest, ObserversHearChangesAndALostConnectionForgetsEverything) {
  RecordingObserver observer;
  registry()->AddObserver(&observer);
  manager().ReplyToListRequests();
  manager().Plug(Device("a"));
  registry()->GrantDevicePermission(kOrigin, Device("a"));
  content::HidDeviceInfo renamed = Device("a");
  renamed.product_name = "Renamed";
  manager().Change(renamed);
  EXPECT_EQ(registry()->GetDeviceInfo("a")->product_name, "Renamed");

  manager().DropConnection();
  EXPECT_EQ(registry()->GetDeviceInfo("a"), nullptr);
  EXPECT_FALSE(registry()->HasDevicePermission(kOrigin, Device("a")));
  // The next use connects again.
  registry()->GetDevices(IgnoreDevices());
  EXPECT_TRUE(manager().has_client());
  registry()->RemoveObserver(&observer);
  // Losing the connection is reported once, with no removed entry for device a, and connecting
  // again adds nothing to the log.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"added a", "changed a", "connection error"}));
}

TEST(HidDeviceValueTest, KeysDependOnWhetherTheDeviceCanBeRecognised) {
  content::HidDeviceInfo device;
  device.guid = "g";
  device.physical_device_id = "p";
  device.vendor_id = 0x1a;
  device.product_id = 0x2b;
  // No product name and no serial number yet: the name is built from the ids, padded to four hex
  // digits, so 0x1a gives 001a, and the guid is included because no serial number recognises the
  // device.
  base::Value::Dict unnamed = HidDeviceToScript(device);
  EXPECT_EQ(*unnamed.FindString(kHidDeviceNameKey), "Unknown HID device (001a:002b)");
  EXPECT_EQ(*unnamed.FindString(kHidDeviceGuidKey), "g");
  EXPECT_EQ(unnamed.FindString(kHidDeviceSerialNumberKey), nullptr);
  EXPECT_EQ(*unnamed.FindString(kDeviceIdKey), "p");

  device.product_name = "Pad";
  device.serial_number = "SN";
  base::Value::Dict named = HidDeviceValue(device);
  EXPECT_EQ(*named.FindString(kHidDeviceNameKey), "Pad");
  EXPECT_EQ(*named.FindString(kHidDeviceSerialNumberKey), "SN");
  EXPECT_EQ(named.FindString(kHidDeviceGuidKey), nullptr);
  EXPECT_EQ(*named.FindInt(kHidDeviceVendorIdKey), 0x1a);
}

}  // namespace
}  // namespace brindlex
