#include "src/browser/bluetooth_device_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/single_thread_task_executor.h"
#include "engine/content/page_contents.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

using Event = content::BluetoothChooser::Event;
using DiscoveryState = content::BluetoothChooser::DiscoveryState;
using AdapterPresence = content::BluetoothChooser::AdapterPresence;

class ChooserListener : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override { std::move(reply).Run(0); }
  bool EmitDeviceChooserEvent(std::string_view event_name,
                              const base::Value& devices,
                              content::FrameHost* frame,
                              ChooseDeviceCallback choose) override {
    EXPECT_EQ(event_name, kSelectBluetoothDeviceEvent);
    std::vector<std::string> ids;
    for (const base::Value& device : devices.GetList())
      ids.push_back(*device.GetDict().FindString(kDeviceIdKey) + "=" +
                    *device.GetDict().FindString(kBluetoothDeviceNameKey));
    lists.push_back(ids);
    this->choose = choose;
    return prevent;
  }

  bool prevent = false;
  std::vector<std::vector<std::string>> lists;
  ChooseDeviceCallback choose;
};

struct Answer {
  Event event;
  std::string id;
  friend bool operator==(const Answer&, const Answer&) = default;
};

class BluetoothDevicePickerTest : public testing::Test {
 protected:
  void SetUp() override { ContentsObjectAttach(&page_, &listener_); }
  void TearDown() override { ContentsObjectDetach(&page_, &listener_); }

  std::unique_ptr<BluetoothDevicePicker> MakePicker() {
    return std::make_unique<BluetoothDevicePicker>(
        &page_, base::BindRepeating(
                    [](std::vector<Answer>* answers, Event event, const std::string& id) {
                      answers->push_back({event, id});
                    },
                    &answers_));
  }
  static void Report(BluetoothDevicePicker& picker,
                     const std::string& id,
                     const std::u16string& name,
                     bool update_name = false) {
    picker.AddOrUpdateDevice(id, update_name, name, false, false, 0);
  }

  base::SingleThreadTaskExecutor executor_;
  content::PageContents page_{nullptr};
  ChooserListener listener_;
  std::vector<Answer> answers_;
};

TEST_F(BluetoothDevicePickerTest, WithoutAPreventingListenerNothingIsChosen) {
  // Zero devices when the scan goes idle, and one device reported: both cancel.
  auto idle = MakePicker();
  idle->ShowDiscoveryState(DiscoveryState::kDiscovering);
  idle->ShowDiscoveryState(DiscoveryState::kIdle);
  auto reported = MakePicker();
  Report(*reported, "b", u"Band");
  EXPECT_EQ(answers_, (std::vector<Answer>{{Event::kCancelled, ""}, {Event::kCancelled, ""}}));

  // A page without a contents object neither.
  answers_.clear();
  ContentsObjectDetach(&page_, &listener_);
  auto no_object = MakePicker();
  Report(*no_object, "b", u"Band");
  EXPECT_EQ(answers_, (std::vector<Answer>{{Event::kCancelled, ""}}));
  ContentsObjectAttach(&page_, &listener_);
}

// Zero, one and two devices found, the listener preventing the default or not, until the scan
// goes idle; a preventing listener then chooses (or not). Nothing is ever chosen for the
// application.
TEST_F(BluetoothDevicePickerTest, DeviceCountAndListenerDecideTheAnswer) {
  struct Case {
    const char* name;
    int devices;
    bool prevent_reports;
    bool prevent_idle;
    // What the listener answers after the scan went idle; null: it does not answer.
    const char* chosen;
    std::vector<Answer> expected;
  } cases[] = {
      {"none, unprevented", 0, false, false, nullptr, {{Event::kCancelled, ""}}},
      {"none, prevented and declined", 0, true, true, "", {{Event::kCancelled, ""}}},
      {"one, unprevented: the report cancels", 1, false, false, nullptr, {{Event::kCancelled, ""}}},
      {"one, prevented and chosen", 1, true, true, "d0", {{Event::kSelected, "d0"}}},
      {"two, unprevented: the first report cancels",
       2,
       false,
       false,
       nullptr,
       {{Event::kCancelled, ""}}},
      {"two, prevented until idle: never the first by default",
       2,
       true,
       false,
       nullptr,
       {{Event::kCancelled, ""}}},
      {"two, the second chosen", 2, true, true, "d1", {{Event::kSelected, "d1"}}},
      {"two, still open", 2, true, true, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    listener_.lists.clear();
    listener_.prevent = c.prevent_reports;
    auto picker = MakePicker();
    picker->ShowDiscoveryState(DiscoveryState::kDiscovering);
    for (int i = 0; i < c.devices; ++i)
      Report(*picker, "d" + std::to_string(i), u"Device");
    listener_.prevent = c.prevent_idle;
    picker->ShowDiscoveryState(DiscoveryState::kIdle);
    if (c.chosen)
      listener_.choose.Run(c.chosen);
    EXPECT_EQ(answers_, c.expected);
    // Once answered, the list stops at what it was: an unprevented report ends the offers.
    if (!c.prevent_reports && c.devices > 0) {
      EXPECT_EQ(listener_.lists.size(), 2u) << "discovering, then the first report only";
    }
  }
}

TEST_F(BluetoothDevicePickerTest, APreventingListenerSeesEveryChangeAndChoosesOnce) {
  listener_.prevent = true;
  auto picker = MakePicker();
  picker->ShowDiscoveryState(DiscoveryState::kDiscovering);
  Report(*picker, "b", u"Band");
  Report(*picker, "a", u"Aerial");
  // A known id without a new name is no news; a renamed one is.
  Report(*picker, "a", u"Other");
  Report(*picker, "a", u"Antenna", /*update_name=*/true);
  using Lists = std::vector<std::vector<std::string>>;
  EXPECT_EQ(listener_.lists,
            (Lists{{}, {"b=Band"}, {"a=Aerial", "b=Band"}, {"a=Antenna", "b=Band"}}));
  EXPECT_TRUE(answers_.empty());
  listener_.choose.Run("a");
  listener_.choose.Run("b");
  EXPECT_EQ(answers_, (std::vector<Answer>{{Event::kSelected, "a"}}));
  // A report after the answer offers nothing more.
  Report(*picker, "c", u"Clock");
  EXPECT_EQ(listener_.lists.size(), 4u);
}

TEST_F(BluetoothDevicePickerTest, AnEmptyChoiceCancelsAndALateOneDoesNothing) {
  listener_.prevent = true;
  auto picker = MakePicker();
  Report(*picker, "a", u"Aerial");
  listener_.choose.Run("");
  EXPECT_EQ(answers_, (std::vector<Answer>{{Event::kCancelled, ""}}));

  auto second = MakePicker();
  Report(*second, "a", u"Aerial");
  ContentsObject::ChooseDeviceCallback late = listener_.choose;
  second.reset();
  late.Run("a");
  EXPECT_EQ(answers_.size(), 1u);
}

// While the scan runs, letting a callback go is no answer: the next offer brings another. Once
// the scan has ended, letting the last one go cancels; an answer given before stands.
TEST_F(BluetoothDevicePickerTest, CallbacksLetGoAfterTheScanEndedCancel) {
  listener_.prevent = true;
  auto picker = MakePicker();
  picker->ShowDiscoveryState(DiscoveryState::kDiscovering);
  Report(*picker, "a", u"Aerial");
  // The application's last copy goes, as when its function is collected.
  listener_.choose.Reset();
  EXPECT_TRUE(answers_.empty());
  Report(*picker, "b", u"Band");
  picker->ShowDiscoveryState(DiscoveryState::kIdle);
  EXPECT_TRUE(answers_.empty());
  listener_.choose.Reset();
  EXPECT_EQ(answers_, (std::vector<Answer>{{Event::kCancelled, ""}}));

  answers_.clear();
  auto answered = MakePicker();
  Report(*answered, "a", u"Aerial");
  answered->ShowDiscoveryState(DiscoveryState::kIdle);
  listener_.choose.Run("a");
  listener_.choose.Reset();
  EXPECT_EQ(answers_, (std::vector<Answer>{{Event::kSelected, "a"}}));
}

TEST_F(BluetoothDevicePickerTest, AnUnusableAdapterOrScanCancelsSilently) {
  listener_.prevent = true;
  for (AdapterPresence presence :
       {AdapterPresence::kAbsent, AdapterPresence::kPoweredOff, AdapterPresence::kUnauthorized}) {
    auto picker = MakePicker();
    picker->SetAdapterPresence(presence);
  }
  auto failed = MakePicker();
  failed->ShowDiscoveryState(DiscoveryState::kFailedToStart);
  EXPECT_EQ(answers_, std::vector<Answer>(4, {Event::kCancelled, ""}));
  EXPECT_TRUE(listener_.lists.empty());

  // Powered on arms a rescan: reports in the next discovery round are ignored.
  answers_.clear();
  auto rescanning = MakePicker();
  rescanning->SetAdapterPresence(AdapterPresence::kPoweredOn);
  rescanning->ShowDiscoveryState(DiscoveryState::kDiscovering);
  Report(*rescanning, "a", u"Aerial");
  EXPECT_EQ(listener_.lists, (std::vector<std::vector<std::string>>{{}}));
  rescanning->ShowDiscoveryState(DiscoveryState::kIdle);
  Report(*rescanning, "a", u"Aerial");
  EXPECT_EQ(listener_.lists.back(), (std::vector<std::string>{"a=Aerial"}));
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
}  // namespace brindlex
