/*
 * Turns Bluetooth scan reports into chooser events and the application's reply into one answer for
 * the engine. Reports fill devices_, and a change to it offers the whole list again through
 * EmitChooserEvent(). A choice comes back through an OfferHold to OnDeviceChosen() and ends in
 * Answer(), which lets only the first answer through. An offer that no listener takes is
 * cancelled. Listeners and the handler may destroy the picker while they run, so code that
 * continues after an event checks a weak pointer first.
 */
#include "src/browser/bluetooth_device_picker.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "engine/content/page_contents.h"
#include "src/browser/contents_object.h"

namespace brindlex {

// Stands for one offer. The copies of its callback share one hold, so the destructor runs when the
// last copy goes, and the count falls once per offer, not once per copy. The weak pointer turns a
// late choice or drop into nothing once the picker is gone.
class BluetoothDevicePicker::OfferHold {
 public:
  explicit OfferHold(base::WeakPtr<BluetoothDevicePicker> picker) : picker_(std::move(picker)) {
    if (picker_)
      ++picker_->offers_held_;
  }
  OfferHold(const OfferHold&) = delete;
  OfferHold& operator=(const OfferHold&) = delete;
  ~OfferHold() {
    if (picker_)
      picker_->OnOfferDropped();
  }

  void Choose(const std::string& device_id) {
    if (picker_)
      picker_->OnDeviceChosen(device_id);
  }

 private:
  base::WeakPtr<BluetoothDevicePicker> picker_;
};

BluetoothDevicePicker::BluetoothDevicePicker(content::PageContents* page,
                                             EventHandler event_handler)
    : page_(page ? page->GetWeakPtr() : base::WeakPtr<content::PageContents>()),
      event_handler_(std::move(event_handler)) {}

BluetoothDevicePicker::~BluetoothDevicePicker() = default;

void BluetoothDevicePicker::SetAdapterPresence(AdapterPresence presence) {
  if (presence == AdapterPresence::kPoweredOn)
    rescan_ = true;
  else
    Answer(Event::kCancelled, std::string());
}

void BluetoothDevicePicker::ShowDiscoveryState(DiscoveryState state) {
  switch (state) {
    case DiscoveryState::kFailedToStart:
      refreshing_ = false;
      Answer(Event::kCancelled, std::string());
      return;
    case DiscoveryState::kDiscovering:
      scan_ended_ = false;
      // After a power-on, a round that starts with refreshing_ false sets it, and reports are
      // ignored until the scan goes idle. A second kDiscovering with no idle between flips it back
      // to false. Without rescan_ it stays false.
      refreshing_ = rescan_ && !refreshing_;
      EmitChooserEvent();
      return;
    case DiscoveryState::kIdle: {
      refreshing_ = false;
      // Set before the event: if nobody keeps the callback, its hold is dropped during the call
      // below, and OnOfferDropped() must already see that the scan is over.
      scan_ended_ = true;
      // Taken before the event, since afterwards `this` may be gone and no member could be read to
      // find out.
      base::WeakPtr<BluetoothDevicePicker> self = weak_factory_.GetWeakPtr();
      if (!EmitChooserEvent() && self)
        Answer(Event::kCancelled, std::string());
      return;
    }
  }
  EmitChooserEvent();
}

void BluetoothDevicePicker::AddOrUpdateDevice(const std::string& device_id,
                                              bool should_update_name,
                                              const std::u16string& device_name,
                                              bool is_gatt_connected,
                                              bool is_paired,
                                              int signal_strength_level) {
  // The report is not stored either, so the device is listed only if it is reported again later.
  if (refreshing_)
    return;
  // Leaves the stored name alone when the id is known, so a single lookup tells a new device from
  // an old one.
  auto [it, inserted] = devices_.try_emplace(device_id, device_name);
  if (!inserted) {
    if (!should_update_name)
      return;
    it->second = device_name;
  }
  base::WeakPtr<BluetoothDevicePicker> self = weak_factory_.GetWeakPtr();
  // Nobody took the choice: the application did not ask to choose, so nothing is chosen.
  if (!EmitChooserEvent() && self)
    Answer(Event::kCancelled, std::string());
}

bool BluetoothDevicePicker::EmitChooserEvent() {
  // A page that has gone gives null here, and the false result makes the callers cancel.
  ContentsObject* contents_object = ContentsObjectFromPage(page_.get());
  if (answered_ || !contents_object)
    return false;
  base::Value::List list;
  for (const auto& [id, name] : devices_) {
    base::Value::Dict entry;
    entry.Set(kBluetoothDeviceNameKey, base::UTF16ToUTF8(name));
    entry.Set(kDeviceIdKey, id);
    list.Append(std::move(entry));
  }
  return contents_object->EmitDeviceChooserEvent(
      kSelectBluetoothDeviceEvent, base::Value(std::move(list)), /*frame=*/nullptr,
      base::BindRepeating([](const std::shared_ptr<OfferHold>& hold,
                             const std::string& device_id) { hold->Choose(device_id); },
                          std::make_shared<OfferHold>(weak_factory_.GetWeakPtr())));
}

void BluetoothDevicePicker::OnDeviceChosen(const std::string& device_id) {
  if (device_id.empty())
    Answer(Event::kCancelled, std::string());
  else
    Answer(Event::kSelected, device_id);
}

void BluetoothDevicePicker::OnOfferDropped() {
  // With two offers held, dropping one leaves 1 and answers nothing; dropping the other after the
  // scan went idle reaches 0 and cancels.
  --offers_held_;
  // An answer given before stands (Answer() takes one).
  if (offers_held_ == 0 && scan_ended_)
    Answer(Event::kCancelled, std::string());
}

void BluetoothDevicePicker::Answer(Event event, const std::string& device_id) {
  if (answered_)
    return;
  // Set before the handler runs, so a call that comes back in from the handler returns above.
  answered_ = true;
  // A copy: the engine may destroy the picker, and the handler with it, while it runs.
  EventHandler handler = event_handler_;
  // Must stay the last statement: members may no longer exist once it returns.
  handler.Run(event, device_id);
}

}  // namespace brindlex
