#include "src/browser/hid_access_delegate.h"

#include <utility>

#include "engine/content/permission_controller_delegate.h"
#include "src/browser/hid_device_registry.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"

namespace brindlex {

HidAccessDelegate::HidAccessDelegate() = default;

HidAccessDelegate::~HidAccessDelegate() {
  // Each controller answers its page as it goes; none may find the delegate half gone.
  std::map<content::GlobalFrameId, std::unique_ptr<HidChooserController>> choosers =
      std::move(choosers_);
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
  const content::GlobalFrameId frame_id = frame->GetGlobalId();
  // The old chooser answers its page before the new one asks the application.
  DestroyChooser(frame_id);
  auto controller = std::make_unique<HidChooserController>(
      frame, std::move(filters), std::move(exclusion_filters), std::move(answer),
      weak_factory_.GetWeakPtr());
  choosers_.insert_or_assign(frame_id, std::move(controller));
}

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
  return session && HidDeviceRegistry::FidoAllowedForOrigin(origin);
}

}  // namespace brindlex
