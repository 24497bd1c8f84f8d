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
