/*
 * Connects the engine's HID service to the session that a page belongs to. A device request
 * becomes one HidChooserController per frame, held in choosers_ until its frame goes, a newer
 * request replaces it or the delegate dies. Questions about existing grants go to the session's
 * HidDeviceRegistry, while the question whether an origin may ask at all goes to its permission
 * arbiter. Device notifications travel from a registry through one ContextObservation per session,
 * made on first use and erased when that registry shuts down.
 */
#include "src/browser/hid_access_delegate.h"

#include <utility>

#include "engine/base/feature_list.h"
#include "engine/base/observer_list.h"
#include "engine/content/content_features.h"
#include "engine/content/page_contents.h"
#include "engine/content/permission_controller_delegate.h"
#include "src/browser/hid_device_registry.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {

// HidContextObservation: passes one session registry's device notifications on to the engine
// observers registered for that session.
class HidAccessDelegate::ContextObservation : public HidDeviceRegistry::Observer {
 public:
  // `session` must not be null: the registry found for it is used at once. GetContextObservation
  // turns a null session away before it builds an observation.
  ContextObservation(HidAccessDelegate* delegate, SessionContext* session)
      : delegate_(delegate), session_(session), registry_(HidDeviceRegistry::Get(session)) {
    registry_->AddObserver(this);
  }
  ContextObservation(const ContextObservation&) = delete;
  ContextObservation& operator=(const ContextObservation&) = delete;
  // After a registry shutdown registry_ is null and the observation is already unregistered; in
  // the other case, when the delegate dies first, it has to leave the registry's list here or the
  // registry would call a dead object.
  ~ContextObservation() override {
    if (registry_)
      registry_->RemoveObserver(this);
  }

  void AddObserver(content::HidServiceObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(content::HidServiceObserver* observer) {
    observers_.RemoveObserver(observer);
  }

 private:
  // HidDeviceRegistry::Observer:
  void OnDeviceAdded(const content::HidDeviceInfo& device) override {
    for (content::HidServiceObserver& observer : observers_)
      observer.OnDeviceAdded(device);
  }
  void OnDeviceRemoved(const content::HidDeviceInfo& device) override {
    for (content::HidServiceObserver& observer : observers_)
      observer.OnDeviceRemoved(device);
  }
  void OnDeviceChanged(const content::HidDeviceInfo& device) override {
    for (content::HidServiceObserver& observer : observers_)
      observer.OnDeviceChanged(device);
  }
  void OnHidManagerConnectionError() override {
    for (content::HidServiceObserver& observer : observers_)
      observer.OnHidManagerConnectionError();
  }
  void OnHidRegistryShutdown() override {
    // The order matters. The observation leaves the registry and clears registry_ first, so that
    // the destructor, which runs inside the delegate's call below, does not unregister a second
    // time.
    registry_->RemoveObserver(this);
    registry_ = nullptr;
    // Destroys this observation.
    delegate_->OnContextObservationShutdown(session_);
  }

  HidAccessDelegate* const delegate_;
  // The key of this observation in the delegate's context_observations_, handed back at shutdown
  // so that the right entry is erased.
  SessionContext* const session_;
  HidDeviceRegistry* registry_;
  base::ObserverList<content::HidServiceObserver> observers_;
};

HidAccessDelegate::HidAccessDelegate() = default;

// The controllers move into a local map, which is destroyed at the closing brace while the
// delegate's members still exist. An answer that calls back into the delegate then meets a whole
// object and not a map in the middle of its destruction.
HidAccessDelegate::~HidAccessDelegate() {
  // Each controller answers its page as it goes; none may find the delegate half gone.
  std::map<content::GlobalFrameId, std::unique_ptr<HidChooserController>> choosers =
      std::move(choosers_);
  // Comes before the controllers die, so that their weak pointers to the delegate are already null
  // when they run their answers.
  weak_factory_.InvalidateWeakPtrs();
}

void HidAccessDelegate::RunChooser(content::FrameHost* frame,
                                   std::vector<content::HidDeviceFilter> filters,
                                   std::vector<content::HidDeviceFilter> exclusion_filters,
                                   HidChooserController::AnswerCallback answer) {
  if (!frame) {
    std::move(answer).Run({});
    return;
  }
  // Called for its effect alone: from here on the session has an observation registered with its
  // registry.
  GetContextObservation(
      static_cast<SessionContext*>(frame->GetPageContents()->GetBrowserContext()));
  const content::GlobalFrameId frame_id = frame->GetGlobalId();
  // The old chooser answers its page before the new one asks the application.
  DestroyChooser(frame_id);
  auto controller = std::make_unique<HidChooserController>(
      frame, std::move(filters), std::move(exclusion_filters), std::move(answer),
      weak_factory_.GetWeakPtr());
  // The old chooser's answer may already have run another chooser for this frame. insert_or_assign
  // replaces that one, which then answers with no device; emplace would keep it and drop the
  // chooser made here.
  choosers_.insert_or_assign(frame_id, std::move(controller));
}

// The controller dies at the end of this function, and its destructor answers a page that is still
// waiting. A controller also calls this about itself when its frame is deleted, so it must not
// touch its members after the call. A frame without a chooser is ignored.
void HidAccessDelegate::DestroyChooser(content::GlobalFrameId frame_id) {
  auto it = choosers_.find(frame_id);
  if (it == choosers_.end())
    return;
  // Out of the map first: the controller's answer may run a new chooser for the frame.
  std::unique_ptr<HidChooserController> controller = std::move(it->second);
  choosers_.erase(it);
}

bool HidAccessDelegate::CanRequestDevicePermission(SessionContext* session,
                                                   const url::Origin& origin) {
  if (!session)
    return false;
  const url::Url url(origin.Serialize());
  base::Value::Dict details;
  details.Set(kHidSecurityOriginKey, url.href());
  return session->GetPermissionArbiter()->CheckPermissionWithDetails(
      content::PermissionType::kHid, /*frame=*/nullptr, url, std::move(details));
}

bool HidAccessDelegate::HasDevicePermission(SessionContext* session,
                                            const url::Origin& origin,
                                            const content::HidDeviceInfo& device) {
  // A null session yields no registry, so the test of `registry` covers both cases; the two
  // functions below rely on the same rule.
  HidDeviceRegistry* registry = HidDeviceRegistry::Get(session);
  return registry && registry->HasDevicePermission(origin, device);
}

void HidAccessDelegate::RevokeDevicePermission(SessionContext* session,
                                               const url::Origin& origin,
                                               const content::HidDeviceInfo& device) {
  if (HidDeviceRegistry* registry = HidDeviceRegistry::Get(session))
    registry->RevokeDevicePermission(origin, device);
}

const content::HidDeviceInfo* HidAccessDelegate::GetDeviceInfo(SessionContext* session,
                                                               const std::string& guid) {
  HidDeviceRegistry* registry = HidDeviceRegistry::Get(session);
  return registry ? registry->GetDeviceInfo(guid) : nullptr;
}

bool HidAccessDelegate::IsFidoAllowedForOrigin(SessionContext* session, const url::Origin& origin) {
  // The FIDO rule depends on the origin alone and is static, so no registry lookup would catch a
  // null session; it is tested here.
  return session && HidDeviceRegistry::FidoAllowedForOrigin(origin);
}

bool HidAccessDelegate::IsServiceWorkerAllowedForOrigin(const url::Origin& origin) {
  return base::FeatureList::IsEnabled(features::kHidInAddOnServiceWorkers) &&
         origin.scheme() == kExtensionScheme;
}

void HidAccessDelegate::AddObserver(SessionContext* session,
                                    content::HidServiceObserver* observer) {
  if (ContextObservation* observation = GetContextObservation(session))
    observation->AddObserver(observer);
}

void HidAccessDelegate::RemoveObserver(SessionContext* session,
                                       content::HidServiceObserver* observer) {
  if (ContextObservation* observation = GetContextObservation(session))
    observation->RemoveObserver(observer);
}

HidAccessDelegate::ContextObservation* HidAccessDelegate::GetContextObservation(
    SessionContext* session) {
  if (!session)
    return nullptr;
  // operator[] makes an empty slot for a session seen for the first time, and the reference lets
  // the new observation go straight into it. Later calls for the same session find the slot
  // filled, so a registry has one observation from this delegate however many engine observers
  // there are.
  std::unique_ptr<ContextObservation>& observation = context_observations_[session];
  if (!observation)
    observation = std::make_unique<ContextObservation>(this, session);
  return observation.get();
}

void HidAccessDelegate::OnContextObservationShutdown(SessionContext* session) {
  // Deletes the observation that is making this call, along with its list of engine observers. The
  // entry cannot stay: the map is keyed by address, and a later session at the same address would
  // be given an observation without a registry.
  context_observations_.erase(session);
}

}  // namespace brindlex
