// PermissionArbiter: a session's answer to every permission question of its pages: requests
// (notifications, media capture, full screen, opening external links, ...), synchronous status
// checks, device access (serial, HID, USB), the protected USB interface classes and Bluetooth
// pairing prompts. The application decides through handlers that the script's session object
// installs; without a handler the arbiter answers by fixed defaults:
//   - requests and checks: granted for the application's own pages (application_origin.h),
//     denied for remote ones; opening an external URL also needs a user gesture and one of
//     kDefaultExternalSchemes;
//   - device access: the session's own list of granted devices (granted_device_store.h);
//   - protected USB classes stay protected; pairing is refused.
//
// A request waits in the pending map until each of its kinds was answered, the request handler
// is cleared (the request is then answered as it stands, unanswered kinds denied) or the arbiter
// goes (unanswered, with its callback).
//
// Ownership: the session context makes it on first use and owns it; the device store is the
// session's and outlives it. Threading: UI thread; handlers and their response callbacks run
// there, and a handler may answer inside its own call.
#ifndef SRC_BROWSER_PERMISSION_ARBITER_H_
#define SRC_BROWSER_PERMISSION_ARBITER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/permission_controller_delegate.h"
#include "engine/url/url.h"

namespace content {
class PageContents;
}

namespace brindlex {

class GrantedDeviceStore;

// Keys of the details that the request and check handlers receive.
// The requesting frame's URL (13 characters).
inline constexpr std::string_view kPermissionRequestingUrlKey = "requestingUrl";
// Whether the frame is a main frame (11 characters; the navigation events use the same key).
inline constexpr std::string_view kPermissionIsMainFrameKey = "isMainFrame";
// The embedding page's URL (15 characters).
inline constexpr std::string_view kPermissionEmbeddingOriginKey = "embeddingOrigin";
// The media type of a media check (9 characters): kMediaTypeAudio or kMediaTypeVideo.
inline constexpr std::string_view kPermissionMediaTypeKey = "mediaType";
// The URL an open-external request would open (11 characters).
inline constexpr std::string_view kPermissionExternalUrlKey = "externalURL";
// The schemes a page may open externally without the application's handler, after a user
// gesture.
inline constexpr std::string_view kDefaultExternalSchemes[] = {"https", "http", "mailto"};
// The engine's media type names.
inline constexpr std::string_view kMediaTypeAudio = "audio";
inline constexpr std::string_view kMediaTypeVideo = "video";

// Keys of the device-permission handler's details object: the device kind's script text
// (10 characters), the origin (6) and the device (6).
inline constexpr std::string_view kDevicePermissionKindKey = "deviceType";
inline constexpr std::string_view kDevicePermissionOriginKey = "origin";
inline constexpr std::string_view kDevicePermissionDeviceKey = "device";
// The protected-USB-class handler's details: the class names (16 characters).
inline constexpr std::string_view kProtectedUsbClassesKey = "protectedClasses";
// The pairing answer's confirmation (9 characters).
inline constexpr std::string_view kPairingConfirmedKey = "confirmed";

// The USB interface classes that the engine protects, by their script names; codes without an
// entry are left out.
std::vector<std::string> ProtectedUsbClassesToScript(const std::vector<uint8_t>& class_codes);
// The code of a name of that table; false for a name that is not one.
bool ProtectedUsbClassFromScript(std::string_view name, uint8_t* class_code);

class PermissionArbiter : public content::PermissionControllerDelegate {
 public:
  using PermissionType = content::PermissionType;
  using PermissionStatus = content::PermissionStatus;

  // Answers one kind of a request. Repeating, as the script function that wraps it can be
  // called again: a second answer does nothing.
  using ResponseCallback = base::RepeatingCallback<void(PermissionStatus)>;
  using RequestHandler = base::RepeatingCallback<void(content::PageContents* contents,
                                                      PermissionType kind,
                                                      ResponseCallback response,
                                                      const base::Value& details)>;
  // `contents` is null when no frame is involved.
  using CheckHandler = base::RepeatingCallback<bool(content::PageContents* contents,
                                                    PermissionType kind,
                                                    const url::Url& requesting_url,
                                                    const base::Value& details)>;
  // The session's script binding builds the details object (kDevicePermission*Key) from these.
  using DeviceCheckHandler = base::RepeatingCallback<
      bool(PermissionType kind, const url::Origin& origin, const base::Value::Dict& device)>;
  // Gets the protected classes' names; returns the codes that stay protected.
  using UsbClassHandler =
      base::RepeatingCallback<std::vector<uint8_t>(const std::vector<std::string>& class_names)>;
  using PairingResponse = base::OnceCallback<void(base::Value::Dict answer)>;
  // `frame` names the frame that asks; the script binding reads its frame object only when the
  // handler asks for it, so a handler that answers later sees null once the frame is gone.
  using PairingHandler = base::RepeatingCallback<
      void(base::Value::Dict details, content::GlobalFrameId frame, PairingResponse response)>;

  // One status per kind.
  using StatusesCallback = content::PermissionControllerDelegate::StatusesCallback;
  using StatusCallback = base::OnceCallback<void(PermissionStatus)>;

  explicit PermissionArbiter(GrantedDeviceStore* granted_devices);
  PermissionArbiter(const PermissionArbiter&) = delete;
  PermissionArbiter& operator=(const PermissionArbiter&) = delete;
  // Drops every pending request unanswered.
  ~PermissionArbiter() override;

  // ArbiterSetHandlerAndFlushPending: an empty handler first answers every pending request whose
  // page is still there with its statuses as they stand. A non-empty one only replaces the old.
  void SetRequestHandler(RequestHandler handler);
  // ArbiterSetCheckHandler, ArbiterSetDeviceCheckHandler, ArbiterSetUsbClassHandler,
  // ArbiterSetPairingHandler: an empty handler removes the stored one.
  void SetCheckHandler(CheckHandler handler) { check_handler_ = std::move(handler); }
  void SetDeviceCheckHandler(DeviceCheckHandler handler) {
    device_check_handler_ = std::move(handler);
  }
  void SetUsbClassHandler(UsbClassHandler handler) { usb_class_handler_ = std::move(handler); }
  void SetPairingHandler(PairingHandler handler) { pairing_handler_ = std::move(handler); }

  // ArbiterRequestPermission: the runtime's own single request, with details of the caller's.
  void RequestPermission(PermissionType kind,
                         content::FrameHost* frame,
                         const url::Url& requesting_origin,
                         bool user_gesture,
                         base::Value::Dict details,
                         StatusCallback callback);
  // ArbiterRequestPermissionsWithDetails: the road of every request.
  void RequestPermissionsWithDetails(content::FrameHost* frame,
                                     const content::PermissionRequestDescription& description,
                                     base::Value::Dict details,
                                     StatusesCallback callback);

  // DevicePermissionCheckWithDetails: the check road of every kind; `frame` may be null.
  bool CheckPermissionWithDetails(PermissionType kind,
                                  content::FrameHost* frame,
                                  const url::Url& requesting_url,
                                  base::Value::Dict details);

  // Devices (ArbiterCheckDevicePermission, ArbiterGrantDevicePermission,
  // ArbiterRevokeOrQueryDevice). A grant is recorded only when no device-permission handler is
  // set (the application then keeps its own records); a revoke always edits the session's list.
  bool CheckDevicePermission(PermissionType kind,
                             const url::Origin& origin,
                             const base::Value::Dict& device);
  void GrantDevicePermission(PermissionType kind,
                             const url::Origin& origin,
                             const base::Value::Dict& device);
  void RevokeDevicePermission(PermissionType kind,
                              const url::Origin& origin,
                              const base::Value::Dict& device);
  // ArbiterCheckProtectedUsbClasses: the codes of `protected_classes` that stay protected.
  std::vector<uint8_t> CheckProtectedUsbClasses(const std::vector<uint8_t>& protected_classes);
  // ArbiterAskBluetoothPairing: without a handler, refused at once.
  void AskBluetoothPairing(const base::Value::Dict& details,
                           content::GlobalFrameId frame,
                           PairingResponse response);

  // content::PermissionControllerDelegate:
  void RequestPermissions(content::FrameHost* frame,
                          const content::PermissionRequestDescription& description,
                          StatusesCallback callback) override;
  PermissionStatus GetPermissionStatus(PermissionType kind,
                                       const url::Url& requesting_origin,
                                       const url::Url& embedding_origin) override;
  PermissionStatus GetPermissionStatusForWorker(PermissionType kind,
                                                content::RenderProcessHost* process,
                                                const url::Url& worker_origin) override;
  PermissionStatus GetPermissionStatusForCurrentDocument(PermissionType kind,
                                                         content::FrameHost* frame) override;
  PermissionStatus GetPermissionStatusForEmbeddedRequester(
      PermissionType kind,
      content::FrameHost* frame,
      const url::Origin& requesting_origin) override;
  content::PermissionResult GetPermissionResultForOriginWithoutContext(
      PermissionType kind,
      const url::Origin& requesting_origin,
      const url::Origin& embedding_origin) override;
  // No change is ever reported: the handlers decide afresh at every question.
  int SubscribePermissionStatusChange(PermissionType kind,
                                      content::RenderProcessHost* process,
                                      content::FrameHost* frame,
                                      const url::Url& requesting_origin,
                                      StatusChangeCallback callback) override;

  size_t pending_request_count() const { return pending_.size(); }

 private:
  struct PendingRequest;

  void OnPermissionResponse(int32_t request_id, size_t index, PermissionStatus status);
  // The check road with `embedding_url` (invalid when none) as one more requester.
  bool CheckWithDetails(PermissionType kind,
                        content::FrameHost* frame,
                        const url::Url& requesting_url,
                        const url::Url& embedding_url,
                        base::Value::Dict details);

  RequestHandler request_handler_;
  CheckHandler check_handler_;
  DeviceCheckHandler device_check_handler_;
  UsbClassHandler usb_class_handler_;
  PairingHandler pairing_handler_;
  GrantedDeviceStore* const granted_devices_;

  // Ids from 1 upward, never reused.
  int32_t next_request_id_ = 1;
  std::map<int32_t, std::unique_ptr<PendingRequest>> pending_;

  base::WeakPtrFactory<PermissionArbiter> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_PERMISSION_ARBITER_H_
