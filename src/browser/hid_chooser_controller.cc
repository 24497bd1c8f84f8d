/*
 * Carries one HID request from the device list to the page's answer. The constructor asks the
 * session's registry for its devices; OnDeviceList keeps those that DisplayDevice lets through,
 * starts observing the registry and emits the selection event to the application. The choice comes
 * back through OnDeviceChosen, which grants the device's interfaces to the origin and answers the
 * page. device_map_ and items_ hold the same keys and change together. However the request ends,
 * Answer runs the page's callback at most once.
 */
#include "src/browser/hid_chooser_controller.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/string_printf.h"
#include "engine/base/values.h"
#include "engine/content/content_switches.h"
#include "engine/content/page_contents.h"
#include "engine/content/renderer_interfaces.h"
#include "src/browser/hid_access_delegate.h"
#include "src/browser/script_session.h"
#include "src/browser/session_context.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {
namespace {

// ForCurrentProcess may be used only after the command line is set up, so that is tested first;
// without one the blocklist stays in force.
bool HidBlocklistDisabled() {
  return base::CommandLine::InitializedForCurrentProcess() &&
         base::CommandLine::ForCurrentProcess()->HasSwitch(content::switches::kDisableHidBlocklist);
}

// One collection is enough: a device with a keyboard collection and another on kFidoUsagePage
// counts as a security key. A device without collections has no usage page.
bool HasUsagePage(const content::HidDeviceInfo& device, uint16_t usage_page) {
  return std::any_of(device.collections.begin(), device.collections.end(),
                     [&](const content::HidCollectionInfo& collection) {
                       return collection.usage_page == usage_page;
                     });
}

// A request from an embedded frame is judged, and its grants recorded, under the origin of the
// page around it. Without a page or a main frame the result is a default origin.
url::Origin PrimaryMainFrameOrigin(content::FrameHost* frame) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  content::FrameHost* main_frame = page ? page->GetPrimaryMainFrame() : nullptr;
  return main_frame ? main_frame->GetLastCommittedURLOrigin() : url::Origin();
}

SessionContext* SessionOf(content::FrameHost* frame) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  // Every page of the runtime lives in one of its session contexts.
  return page ? static_cast<SessionContext*>(page->GetBrowserContext()) : nullptr;
}

}  // namespace

// Held through a shared pointer by the callback given to the application, so its destructor runs
// when the last copy of that callback is gone. It cannot be copied itself, since the end of one
// copy would decline while another could still be used to choose. The weak pointer makes a late
// choice harmless once the controller is gone.
class HidChooserController::DeclineWhenDropped {
 public:
  explicit DeclineWhenDropped(base::WeakPtr<HidChooserController> controller)
      : controller_(std::move(controller)) {}
  DeclineWhenDropped(const DeclineWhenDropped&) = delete;
  DeclineWhenDropped& operator=(const DeclineWhenDropped&) = delete;
  // An answer given before stands: the controller takes one answer.
  ~DeclineWhenDropped() { Choose(std::string()); }

  void Choose(const std::string& device_key) {
    if (controller_)
      controller_->OnDeviceChosen(device_key);
  }

 private:
  base::WeakPtr<HidChooserController> controller_;
};

// The parts a filter leaves out do not restrict it. Vendor 0x1234 without a product id takes
// products 0x0001 and 0x0002 of that vendor and nothing of vendor 0x1235. A filter with neither
// ids nor usage matches every device, and as an exclusion filter it therefore hides them all.
bool HidFilterMatches(const content::HidDeviceFilter& filter,
                      const content::HidDeviceInfo& device) {
  if (filter.device_ids) {
    if (filter.device_ids->vendor_id != device.vendor_id)
      return false;
    if (filter.device_ids->product_id && *filter.device_ids->product_id != device.product_id)
      return false;
  }
  if (filter.usage) {
    // Page and usage have to meet in the same collection. A device with the collections (page 1,
    // usage 6) and (page 12, usage 1) does not match a filter for page 1 with usage 1, though each
    // number occurs in it.
    const bool found =
        std::any_of(device.collections.begin(), device.collections.end(),
                    [&](const content::HidCollectionInfo& collection) {
                      return collection.usage_page == filter.usage->usage_page &&
                             (!filter.usage->usage || *filter.usage->usage == collection.usage);
                    });
    if (!found)
      return false;
  }
  return true;
}

HidChooserController::HidChooserController(content::FrameHost* frame,
                                           std::vector<content::HidDeviceFilter> filters,
                                           std::vector<content::HidDeviceFilter> exclusion_filters,
                                           AnswerCallback answer,
                                           base::WeakPtr<HidAccessDelegate> delegate)
    : filters_(std::move(filters)),
      exclusion_filters_(std::move(exclusion_filters)),
      answer_(std::move(answer)),
      origin_(PrimaryMainFrameOrigin(frame)),
      delegate_(std::move(delegate)),
      frame_id_(frame ? frame->GetGlobalId() : content::GlobalFrameId()) {
  Observe(frame ? frame->GetPageContents() : nullptr);
  HidDeviceRegistry* registry = HidDeviceRegistry::Get(SessionOf(frame));
  if (!registry)
    return;
  registry_ = registry->GetWeakPtr();
  // Bound to a weak pointer, so a list that arrives after the controller is destroyed is dropped.
  registry->GetDevices(
      base::BindOnce(&HidChooserController::OnDeviceList, weak_factory_.GetWeakPtr()));
}

HidChooserController::~HidChooserController() {
  // True only between the registration in OnDeviceList and the registry's shutdown; outside that
  // span there is nothing to undo.
  if (observing_registry_ && registry_)
    registry_->RemoveObserver(this);
  Answer({});
}

// Decides in three steps: security key or blocklist, then the page's filters, then its exclusion
// filters, which win over a match before them. The first step also writes to the console, and as
// it precedes the filters, a hidden device is reported even if the page's filters would not have
// selected it. A security key that passes is not tested against is_excluded_by_blocklist.
bool HidChooserController::DisplayDevice(const content::HidDeviceInfo& device) const {
  if (HasUsagePage(device, kFidoUsagePage)) {
    if (!HidBlocklistDisabled() &&
        !(registry_ && HidDeviceRegistry::FidoAllowedForOrigin(origin_))) {
      ReportHiddenDevice(kHidSecurityKeyHiddenPattern, device);
      return false;
    }
  } else if (device.is_excluded_by_blocklist) {
    ReportHiddenDevice(kHidBlocklistedHiddenPattern, device);
    return false;
  }
  // none_of is true for an empty range, so without the test for emptiness a page that sent no
  // filters would be offered no device. Below, the same property is wanted: no exclusion filters
  // exclude nothing.
  if (!filters_.empty() &&
      std::none_of(filters_.begin(), filters_.end(), [&](const content::HidDeviceFilter& filter) {
        return HidFilterMatches(filter, device);
      })) {
    return false;
  }
  return std::none_of(
      exclusion_filters_.begin(), exclusion_filters_.end(),
      [&](const content::HidDeviceFilter& filter) { return HidFilterMatches(filter, device); });
}

void HidChooserController::ReportHiddenDevice(const char* pattern,
                                              const content::HidDeviceInfo& device) const {
  // The frame is looked up by its id each time, since it may have gone since the request. The ids
  // print with at least four digits: a vendor id of 0x12 appears as 0x0012.
  content::FrameHost* frame = content::FrameHost::FromID(frame_id_);
  if (!frame)
    return;
  frame->AddMessageToConsole(
      content::mojom::kConsoleLevelInfo,
      base::StringPrintf(pattern, device.vendor_id, device.product_id, device.product_name.c_str(),
                         device.serial_number.c_str()));
}

// Interfaces of one physical device share a key. If two arrive, the first makes the entry in both
// containers and returns true; the second only joins the vector and returns false, so callers
// announce the device once.
bool HidChooserController::AddDeviceRecord(const content::HidDeviceInfo& device) {
  const std::string key = HidDeviceKey(device);
  auto [it, inserted] = device_map_.try_emplace(key);
  it->second.push_back(device);
  if (inserted)
    items_.push_back(key);
  return inserted;
}

void HidChooserController::RemoveDeviceRecord(const content::HidDeviceInfo& device) {
  const std::string key = HidDeviceKey(device);
  auto it = device_map_.find(key);
  if (it == device_map_.end())
    return;
  // Takes out just the interface with this guid. With two interfaces recorded, the first removal
  // leaves the key in place and the second erases it from both containers.
  std::erase_if(it->second,
                [&](const content::HidDeviceInfo& known) { return known.guid == device.guid; });
  if (!it->second.empty())
    return;
  device_map_.erase(it);
  std::erase(items_, key);
}

void HidChooserController::OnDeviceList(std::vector<content::HidDeviceInfo> devices) {
  base::Value::List device_list;
  for (const content::HidDeviceInfo& device : devices) {
    // Only a displayed device gets a record. A choice is looked up among these records, so the id
    // of a hidden device is treated like an unknown one.
    if (DisplayDevice(device) && AddDeviceRecord(device))
      device_list.Append(HidDeviceToScript(device));
  }
  // Registering before the event goes out means that a device plugged in while the application
  // decides is noticed.
  if (registry_) {
    registry_->AddObserver(this);
    observing_registry_ = true;
  }
  ScriptSession* script_session = PageScriptSession();
  if (!script_session) {
    Answer({});
    return;
  }
  base::Value::Dict details;
  details.Set(kHidDeviceListKey, std::move(device_list));
  // Taken before the listeners run, because one of them may cause this controller to be destroyed;
  // afterwards `self` tells whether members may still be used.
  base::WeakPtr<HidChooserController> self = weak_factory_.GetWeakPtr();
  // The copies of the callback share one DeclineWhenDropped. If no listener keeps a copy, it dies
  // with this statement and declines by itself, and the Answer below then finds nothing left to
  // do.
  const bool prevented = script_session->EmitWithCallback(
      kSelectHidDeviceEvent, details, content::FrameHost::FromID(frame_id_),
      base::BindRepeating([](const std::shared_ptr<DeclineWhenDropped>& way_back,
                             const std::string& device_key) { way_back->Choose(device_key); },
                          std::make_shared<DeclineWhenDropped>(self)));
  // A listener may have answered, or ended the page, while it ran.
  if (!prevented && self)
    Answer({});
}

void HidChooserController::OnDeviceChosen(const std::string& device_key) {
  // The first answer counts. A second call of the application's callback, or the decline when it
  // is dropped, ends here without a warning or a new grant.
  if (!answer_)
    return;
  if (device_key.empty()) {
    Answer({});
    return;
  }
  auto it = device_map_.find(device_key);
  if (it == device_map_.end()) {
    EmitProcessWarningInCurrentEnvironment(std::string(kHidUnknownDeviceWarningPrefix) +
                                               device_key +
                                               std::string(kHidUnknownDeviceWarningSuffix),
                                           std::string(kHidUnknownDeviceWarningType));
    Answer({});
    return;
  }
  // A copy, because Answer gives its vector away while device_map_ keeps its records.
  std::vector<content::HidDeviceInfo> chosen = it->second;
  // The grants come before the answer, so that permission for each interface is in place when the
  // page receives the device.
  if (registry_) {
    for (const content::HidDeviceInfo& device : chosen)
      registry_->GrantDevicePermission(origin_, device);
  }
  Answer(std::move(chosen));
}

void HidChooserController::EmitDeviceEvent(std::string_view event_name,
                                           const content::HidDeviceInfo& device) {
  ScriptSession* script_session = PageScriptSession();
  if (!script_session)
    return;
  base::Value::Dict details;
  details.Set(kHidDeviceKey, HidDeviceToScript(device));
  script_session->Emit(event_name, details, content::FrameHost::FromID(frame_id_));
}

// Looked up anew for every event and not kept, since the page or its script object can go between
// two of them.
ScriptSession* HidChooserController::PageScriptSession() const {
  content::PageContents* page = page_contents();
  return page ? ScriptSessionFromContext(static_cast<SessionContext*>(page->GetBrowserContext()))
              : nullptr;
}

// Running the callback uses it up, so later calls do nothing. That is why the destructor can call
// this without knowing whether the page has its answer.
void HidChooserController::Answer(std::vector<content::HidDeviceInfo> devices) {
  if (answer_)
    std::move(answer_).Run(std::move(devices));
}

void HidChooserController::RenderFrameDeleted(content::FrameHost* frame_host) {
  // The observer hears of every frame in the page, and only the requesting one ends the request.
  // delegate_ is null when the delegate itself is being destroyed, which already disposes of its
  // controllers.
  if (frame_host->GetGlobalId() != frame_id_ || !delegate_)
    return;
  // Destroys this controller: nothing may touch it afterwards.
  delegate_->DestroyChooser(frame_id_);
}

void HidChooserController::OnDeviceAdded(const content::HidDeviceInfo& device) {
  // A further interface of a listed device is recorded without an event; the application knows the
  // device already.
  if (DisplayDevice(device) && AddDeviceRecord(device))
    EmitDeviceEvent(kHidDeviceAddedEvent, device);
}

void HidChooserController::OnDeviceRemoved(const content::HidDeviceInfo& device) {
  // A device without an entry is ignored, so the application is not told that something it never
  // heard of has gone.
  if (std::find(items_.begin(), items_.end(), HidDeviceKey(device)) == items_.end())
    return;
  EmitDeviceEvent(kHidDeviceRemovedEvent, device);
  RemoveDeviceRecord(device);
}

// A change can move a device across the display rules. One that no longer passes is treated as
// removed if it was listed, and one that passes for the first time, say because a new collection
// now meets a filter, is treated as added. If it passes before and after, its record is replaced
// in place and no event is sent.
void HidChooserController::OnDeviceChanged(const content::HidDeviceInfo& device) {
  auto it = device_map_.find(HidDeviceKey(device));
  if (!DisplayDevice(device)) {
    if (it != device_map_.end())
      OnDeviceRemoved(device);
    return;
  }
  if (it == device_map_.end()) {
    OnDeviceAdded(device);
    return;
  }
  // Only the interface with the same guid is updated; the others under this key keep their data.
  for (content::HidDeviceInfo& known : it->second) {
    if (known.guid == device.guid)
      known = device;
  }
}

void HidChooserController::OnHidRegistryShutdown() {
  // The registry may still be reachable through registry_ at this point, so the flag is what keeps
  // the destructor from unregistering later. A pending answer stays pending.
  observing_registry_ = false;
}

}  // namespace brindlex
