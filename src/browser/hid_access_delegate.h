// HidAccessDelegate: what the engine's HID service asks of the embedder for pages: it runs the
// device chooser of a frame and answers the permission questions from the registry of the
// page's session. Every question about a null session answers false or nothing.
//
// Ownership: the browser client owns the one delegate; the delegate owns its choosers, at most
// one per frame. Threading: UI thread.
#ifndef SRC_BROWSER_HID_ACCESS_DELEGATE_H_
#define SRC_BROWSER_HID_ACCESS_DELEGATE_H_

#include <map>
#include <memory>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/hid_manager.h"
#include "engine/url/url.h"
#include "src/browser/hid_chooser_controller.h"

namespace brindlex {

class SessionContext;

// The details key of the can-request check: the origin's text.
inline constexpr std::string_view kHidSecurityOriginKey = "securityOrigin";

class HidAccessDelegate {
 public:
  HidAccessDelegate();
  HidAccessDelegate(const HidAccessDelegate&) = delete;
  HidAccessDelegate& operator=(const HidAccessDelegate&) = delete;
  // Answers every pending chooser with no device.
  ~HidAccessDelegate();

  // HidRunChooser: a chooser still open for `frame` is answered with no device first.
  void RunChooser(content::FrameHost* frame,
                  std::vector<content::HidDeviceFilter> filters,
                  std::vector<content::HidDeviceFilter> exclusion_filters,
                  HidChooserController::AnswerCallback answer);
  // Run when the chooser's frame went; answers it with no device if it is still open.
  void DestroyChooser(content::GlobalFrameId frame_id);

  bool CanRequestDevicePermission(SessionContext* session, const url::Origin& origin);
  bool HasDevicePermission(SessionContext* session,
                           const url::Origin& origin,
                           const content::HidDeviceInfo& device);
  void RevokeDevicePermission(SessionContext* session,
                              const url::Origin& origin,
                              const content::HidDeviceInfo& device);
  const content::HidDeviceInfo* GetDeviceInfo(SessionContext* session, const std::string& guid);
  bool IsFidoAllowedForOrigin(SessionContext* session, const url::Origin& origin);
  // Only the service workers of add-ons may, and only while kHidInAddOnServiceWorkers is on.
  bool IsServiceWorkerAllowedForOrigin(const url::Origin& origin);

  // The engine HID service's observers of `session`'s devices: each hears of every device added,
  // removed or changed, and of a lost manager connection, until it is removed or the session's
  // registry shuts down. Nothing happens for a null session. `observer` must outlive its
  // registration.
  void AddObserver(SessionContext* session, content::HidServiceObserver* observer);
  void RemoveObserver(SessionContext* session, content::HidServiceObserver* observer);

 private:
  class ContextObservation;

  // HidRunChooser's first step: `session`'s observation, made when missing.
  ContextObservation* GetContextObservation(SessionContext* session);
  // The observation's registry shut down.
  void OnContextObservationShutdown(SessionContext* session);

  std::map<SessionContext*, std::unique_ptr<ContextObservation>> context_observations_;
  std::map<content::GlobalFrameId, std::unique_ptr<HidChooserController>> choosers_;
  base::WeakPtrFactory<HidAccessDelegate> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_HID_ACCESS_DELEGATE_H_
