/*
 * Exercises the chooser opened by a page's request for HID devices, from the request through the
 * application's event handler to the guids handed back. The fixture builds a page with one frame
 * and attaches a script object whose events land in a listener, which logs them, keeps the answer
 * callback and says whether the default is prevented. A test plugs devices, calls RunChooser,
 * answers through the kept callback, then checks log and answers. Both accumulate over a test, so
 * one that runs several choosers must expect earlier entries or clear them. Filter matching is
 * tested separately, without the fixture.
 */
#include "src/browser/hid_chooser_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_delegate.h"
#include "src/browser/bluetooth_device_picker.h"
#include "src/browser/hid_access_delegate.h"
#include "src/browser/script_session.h"
#include "src/browser/testing/hid_test_environment.h"

namespace brindlex {
namespace {

const url::Origin kOrigin("https", "pads.example", 443);

// The application's side, on the session's script object: records the events and, for the
// chooser, prevents the default when asked to.
struct DeviceListener {
  // Keeps the callback whether or not the default is prevented, so that a test can run it late or
  // let it go. Devices d0 and d1 are logged as "select-hid-device [d0,d1]", and an empty list as
  // "select-hid-device []".
  bool EmitDeviceChooserEvent(std::string_view event_name,
                              const base::Value::Dict& details,
                              content::FrameHost* frame,
                              ScriptSession::AnswerCallback choose) {
    std::string ids;
    for (const base::Value& device : *details.FindList(kHidDeviceListKey))
      ids += (ids.empty() ? "" : ",") + *device.GetDict().FindString(kDeviceIdKey);
    log.push_back(std::string(event_name) + " [" + ids + "]");
    frames.push_back(frame);
    // The parameter hides the member, hence the this->. The assignment also drops the copy kept
    // from an earlier request, which lets that callback go unless the test holds another copy.
    this->choose = choose;
    return prevent;
  }
  void EmitDeviceEvent(std::string_view event_name,
                       const base::Value::Dict& details,
                       content::FrameHost* frame) {
    log.push_back(std::string(event_name) + " " +
                  *details.FindDict(kHidDeviceKey)->FindString(kDeviceIdKey));
    frames.push_back(frame);
  }

  bool prevent = false;
  std::vector<std::string> log;
  std::vector<content::FrameHost*> frames;
  ScriptSession::AnswerCallback choose;
};

// The session's script object, which the session owns: passes the events to the listener.
class ListenerSession : public ScriptSession {
 public:
  explicit ListenerSession(DeviceListener* listener) : listener_(listener) {}
  // Plain events have no default to prevent here, so the result is fixed, unlike that of
  // EmitWithCallback, which passes on the listener's choice.
  bool Emit(std::string_view event_name,
            const base::Value::Dict& details,
            content::FrameHost* frame) override {
    listener_->EmitDeviceEvent(event_name, details, frame);
    return false;
  }
  bool EmitWithCallback(std::string_view event_name,
                        const base::Value::Dict& details,
                        content::FrameHost* frame,
                        AnswerCallback answer) override {
    return listener_->EmitDeviceChooserEvent(event_name, details, frame, std::move(answer));
  }

 private:
  // Not owned: the listener is a member of the fixture, and TearDown detaches this session object
  // before that member goes.
  DeviceListener* const listener_;
};

// The messages the page's console got: "<level> <text>".
class ConsoleRecorder : public content::PageContentsDelegate {
 public:
  bool DidAddMessageToConsole(content::PageContents* source,
                              int level,
                              const std::u16string& message,
                              int line,
                              const std::u16string& source_id) override {
    messages.push_back(std::to_string(level) + " " + base::UTF16ToUTF8(message));
    return true;
  }
  std::vector<std::string> messages;
};

// The guids of each answer the page got.
using Answers = std::vector<std::vector<std::string>>;

class HidChooserControllerTest : public HidTestEnvironment {
 protected:
  void SetUp() override {
    HidTestEnvironment::SetUp();
    page_ = std::make_unique<content::PageContents>(session());
    // The raw pointer is kept before the root node takes ownership of the frame; frame_ is
    // therefore valid only while page_ lives.
    auto frame =
        std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{3, 1});
    frame_ = frame.get();
    // The committed origin equals kOrigin, under which the composite test later looks up the
    // grants.
    frame_->SetLastCommitted(url::Url("https://pads.example/"), kOrigin);
    page_->GetRootNode()->SetCurrentFrameHost(std::move(frame));
    ScriptSessionAttach(session(), std::make_unique<ListenerSession>(&listener_));
  }
  void TearDown() override {
    // The delegate goes first, while the frame, the page and the session it was used with still
    // exist. The base class tears down last because session() is needed until then.
    delegate_.reset();
    ScriptSessionAttach(session(), nullptr);
    page_.reset();
    HidTestEnvironment::TearDown();
  }

  // Runs one request to the point where the event has been emitted, or the request answered, so
  // that tests can check right after it returns.
  void RunChooser(std::vector<content::HidDeviceFilter> filters = {}) {
    delegate_->RunChooser(frame_, std::move(filters), {},
                          base::BindOnce(
                              [](Answers* answers, std::vector<content::HidDeviceInfo> devices) {
                                std::vector<std::string> guids;
                                for (const content::HidDeviceInfo& device : devices)
                                  guids.push_back(device.guid);
                                // One entry is added per answer, even an empty one, so the size of
                                // answers_ also shows how often the page was answered.
                                answers->push_back(guids);
                              },
                              &answers_));
    // The registry holds GetDevices callbacks back until the manager's first list arrives, so the
    // replies have to be released before anything can be checked.
    manager().ReplyToListRequests();
  }

  HidDeviceRegistry* registry() { return HidDeviceRegistry::Get(session()); }

  // The listener and the answers are declared before the delegate and so are destroyed after it;
  // callbacks hold plain pointers to them.
  DeviceListener listener_;
  Answers answers_;
  content::FrameHost* frame_ = nullptr;
  std::unique_ptr<content::PageContents> page_;
  std::unique_ptr<HidAccessDelegate> delegate_ = std::make_unique<HidAccessDelegate>();
};

// Covers the outcomes by number of devices and by what the listener does. The event is expected in
// each case, even with no device; without prevention the page gets an empty answer, even when
// exactly one device is there to choose.
TEST_F(HidChooserControllerTest, ChoiceByDeviceCountAndListener) {
  struct Case {
    const char* name;
    int devices;
    bool prevent;
    // What the listener answers with, when it prevented the default.
    const char* chosen;
    // {{}} means one answer without devices, {} means no answer yet. Only two_still_open expects
    // the latter, as its listener prevents the default and never replies.
    Answers expected;
  };
  const Case cases[] = {
      {"none_unprevented", 0, false, nullptr, {{}}},
      {"one_unprevented", 1, false, nullptr, {{}}},
      {"two_unprevented", 2, false, nullptr, {{}}},
      {"none_declined", 0, true, "", {{}}},
      {"one_chosen", 1, true, "d0", {{"d0"}}},
      {"two_second_chosen", 2, true, "d1", {{"d1"}}},
      {"two_unknown_id", 2, true, "elsewhere", {{}}},
      {"two_still_open", 2, true, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> guids;
    for (int i = 0; i < c.devices; ++i) {
      guids.push_back("d" + std::to_string(i));
      manager().Plug(Device(guids.back()));
    }
    listener_.prevent = c.prevent;
    RunChooser();
    if (c.chosen)
      listener_.choose.Run(c.chosen);
    EXPECT_EQ(answers_, c.expected);
    std::string listed;
    for (const std::string& guid : guids)
      listed += (listed.empty() ? "" : ",") + guid;
    EXPECT_EQ(listener_.log, (std::vector<std::string>{"select-hid-device [" + listed + "]"}));
    EXPECT_EQ(listener_.frames, (std::vector<content::FrameHost*>{frame_}));
    // A late second answer changes nothing.
    if (listener_.choose && c.chosen)
      listener_.choose.Run("d0");
    // The telling case is two_unknown_id: d0 is listed and would have been a valid choice, but the
    // unknown id has already used up the request, so the answers stay {{}}.
    EXPECT_EQ(answers_, c.expected);

    // The chooser is closed before its callback is reset below, because letting go of an open
    // chooser's callback records an empty answer, which would slip into the next case after the
    // clear. Unplugging also precedes the clears, so that nothing it logs is carried over.
    delegate_->DestroyChooser(frame_->GetGlobalId());
    for (const std::string& guid : guids)
      manager().Unplug(guid);
    answers_.clear();
    listener_.log.clear();
    listener_.frames.clear();
    listener_.choose.Reset();
  }
}

// Three interfaces with different guids share one physical id, so HidDeviceKey gives "composite"
// for each. The list shows that key once, and choosing it returns all three guids.
TEST_F(HidChooserControllerTest, CompositeDeviceIsListedOnceAndChosenWhole) {
  for (const char* guid : {"i1", "i2", "i3"})
    manager().Plug(Device(guid, "composite"));
  listener_.prevent = true;
  RunChooser();
  // An assertion that stops the test, since the next line needs the callback which this event
  // delivers.
  ASSERT_EQ(listener_.log, (std::vector<std::string>{"select-hid-device [composite]"}));
  listener_.choose.Run("composite");
  EXPECT_EQ(answers_, (Answers{{"i1", "i2", "i3"}}));
  // Grants of devices that are not persistent are kept per guid, so each interface is checked by
  // itself; a grant for i1 alone would not cover i2 and i3.
  for (const char* guid : {"i1", "i2", "i3"})
    EXPECT_TRUE(registry()->HasDevicePermission(kOrigin, Device(guid, "composite")));
}

// Changes made while the choice is open reach the application as further events, and the answer is
// taken from the devices present at that time, not from those first listed.
TEST_F(HidChooserControllerTest, HotPlugDuringTheChoice) {
  manager().Plug(Device("a"));
  listener_.prevent = true;
  RunChooser();
  manager().Plug(Device("b"));
  // A second interface of a listed device adds nothing new.
  manager().Plug(Device("b2", "b"));
  manager().Unplug("a");
  // Never listed: nothing to tell.
  content::HidDeviceInfo excluded = Device("x");
  excluded.is_excluded_by_blocklist = true;
  manager().Plug(excluded);
  manager().Unplug("x");
  // The exact comparison also proves the silent steps: neither b2, whose key b is already listed,
  // nor x, in or out, adds a line.
  EXPECT_EQ(listener_.log, (std::vector<std::string>{"select-hid-device [a]", "hid-device-added b",
                                                     "hid-device-removed a"}));
  // One event for the chooser and two for changes, each with the requesting frame.
  EXPECT_EQ(listener_.frames, (std::vector<content::FrameHost*>(3, frame_)));
  // The device plugged in meanwhile can be chosen, with both its interfaces.
  listener_.choose.Run("b");
  EXPECT_EQ(answers_, (Answers{{"b", "b2"}}));
  // The one that went cannot.
  EXPECT_TRUE(registry()->GetDeviceInfo("a") == nullptr);
}

TEST_F(HidChooserControllerTest, SecondRequestFromTheFrameAnswersTheFirstWithNothing) {
  manager().Plug(Device("a"));
  listener_.prevent = true;
  RunChooser();
  // This copy outlasts the overwriting of listener_.choose in the second run. The first request is
  // thus answered because of the new request, not because its last callback went away.
  ScriptSession::AnswerCallback first = listener_.choose;
  RunChooser();
  EXPECT_EQ(answers_, (Answers{{}}));
  // The first chooser's callback outlived it and does nothing.
  first.Run("a");
  // The second chooser is unaffected by the stale call: its own callback still delivers a, as a
  // second entry.
  listener_.choose.Run("a");
  EXPECT_EQ(answers_, (Answers{{}, {"a"}}));
}

// Dropping the callback must end the request, as the page would otherwise wait for good. The empty
// check before the reset shows that nothing is answered while a copy is still held.
TEST_F(HidChooserControllerTest, ACallbackLetGoUnansweredChoosesNothing) {
  manager().Plug(Device("a"));
  listener_.prevent = true;
  RunChooser();
  EXPECT_EQ(answers_, Answers{});
  // The application's last copy goes, as when its function is collected.
  listener_.choose.Reset();
  EXPECT_EQ(answers_, (Answers{{}}));

  // An answer given before stands.
  RunChooser();
  listener_.choose.Run("a");
  // The request was already answered with a, so this reset must not add a third entry.
  listener_.choose.Reset();
  EXPECT_EQ(answers_, (Answers{{}, {"a"}}));
}

TEST_F(HidChooserControllerTest, FiltersSecurityKeysAndBlocklistedDevicesChooseWhatIsListed) {
  content::HidDeviceInfo key = Device("key");
  // The key matches the vendor filter, as its console message shows with 0x1234, so only its usage
  // page keeps it off the list. The same holds for the blocked device and its flag.
  key.collections = {{kFidoUsagePage, 0x01}};
  content::HidDeviceInfo blocked = Device("blocked");
  blocked.is_excluded_by_blocklist = true;
  content::HidDeviceInfo other = Device("other");
  other.vendor_id = 0x9999;
  for (const content::HidDeviceInfo& device : {key, blocked, other, Device("pad")})
    manager().Plug(device);
  listener_.prevent = true;
  content::HidDeviceFilter by_vendor;
  // Vendor 0x1234 with any product: the missing product id sets no condition. The other device,
  // with 0x9999, fails here and leaves no console message.
  by_vendor.device_ids = content::HidDeviceFilter::DeviceIds{0x1234, std::nullopt};
  ConsoleRecorder console;
  page_->SetDelegate(&console);
  RunChooser({by_vendor});
  // The recorder is local to the test while the page lives until TearDown, so it is detached
  // before it goes out of scope.
  page_->SetDelegate(nullptr);
  EXPECT_EQ(listener_.log, (std::vector<std::string>{"select-hid-device [pad]"}));
  // The page's developer learns which devices were left out, and why (in the registry's order of
  // guids); a filter miss is no news.
  EXPECT_EQ(console.messages,
            (std::vector<std::string>{
                "1 A device on the HID blocklist is not offered to this page: vendor id 0x1234, "
                "product id 0xABCD, name \"Pad\", serial number \"\"",
                "1 A security key is not offered to this page: vendor id 0x1234, product id "
                "0xABCD, name \"Pad\", serial number \"\""}));
}

TEST_F(HidChooserControllerTest, SessionWithoutAScriptObjectGivesNothingAtOnce) {
  // Replaces the script object attached in SetUp. A device is plugged, so the empty answer comes
  // from the missing script object and not from an empty list.
  ScriptSessionAttach(session(), nullptr);
  manager().Plug(Device("a"));
  RunChooser();
  EXPECT_EQ(answers_, (Answers{{}}));
  EXPECT_TRUE(listener_.log.empty());
}

// A filter is a conjunction of optional parts. The device is vendor 1, product 2 with usage 4 on
// page 3: {1, none} matches whatever the product, {1, 9} fails on the product, and matching ids
// with usage page 8 fail as a whole.
TEST(HidFilterMatchesTest, EveryPartPresentMustHold) {
  content::HidDeviceInfo device;
  device.vendor_id = 1;
  device.product_id = 2;
  device.collections = {{/*usage_page=*/3, /*usage=*/4}};
  using Filter = content::HidDeviceFilter;
  struct Case {
    const char* name;
    Filter filter;
    bool matches;
  };
  const Case cases[] = {
      {"empty", Filter{}, true},
      {"vendor", Filter{Filter::DeviceIds{1, std::nullopt}, std::nullopt}, true},
      {"vendor_product", Filter{Filter::DeviceIds{1, 2}, std::nullopt}, true},
      {"other_product", Filter{Filter::DeviceIds{1, 9}, std::nullopt}, false},
      {"other_vendor", Filter{Filter::DeviceIds{9, std::nullopt}, std::nullopt}, false},
      {"usage_page", Filter{std::nullopt, Filter::Usage{3, std::nullopt}}, true},
      {"usage", Filter{std::nullopt, Filter::Usage{3, 4}}, true},
      {"other_usage", Filter{std::nullopt, Filter::Usage{3, 9}}, false},
      {"both_one_wrong", Filter{Filter::DeviceIds{1, 2}, Filter::Usage{8, std::nullopt}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HidFilterMatches(c.filter, device), c.matches);
  }
}

}  // namespace
}  // namespace brindlex
