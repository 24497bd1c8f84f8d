// PermissionControllerDelegate: the embedder's answers to the engine's permission questions of the
// pages of one browser context (requests, which may wait for the user or the application, and
// synchronous status queries). The browser context hands it out
// (BrowserContext::GetPermissionControllerDelegate); without one the engine denies.
//
// Permission kinds are the engine's numbers (PermissionType); statuses are PermissionStatus.
//
// Ownership: the browser context owns its delegate. Threading: UI thread; answer callbacks run on
// the UI thread, now or later.
#ifndef ENGINE_CONTENT_PERMISSION_CONTROLLER_DELEGATE_H_
#define ENGINE_CONTENT_PERMISSION_CONTROLLER_DELEGATE_H_

#include <cstdint>
#include <vector>

#include "engine/base/callback.h"
#include "engine/url/url.h"

namespace content {

class FrameHost;
class RenderProcessHost;

// The engine's permission types. The numbers reach the application's permission handlers.
enum class PermissionType : int32_t {
  kMidiSysEx = 1,
  kNotifications = 3,
  kGeolocation = 4,
  kProtectedMediaIdentifier = 5,
  kMidi = 6,
  kDurableStorage = 7,
  kAudioCapture = 8,
  kVideoCapture = 9,
  kBackgroundSync = 10,
  kSensors = 12,
  kClipboardReadWrite = 15,
  kClipboardSanitizedWrite = 16,
  kPaymentHandler = 17,
  kBackgroundFetch = 18,
  kIdleDetection = 19,
  kPeriodicBackgroundSync = 20,
  kWakeLockScreen = 21,
  kWakeLockSystem = 22,
  kNfc = 23,
  kVr = 25,
  kAr = 26,
  kStorageAccessGrant = 27,
  kCameraPanTiltZoom = 28,
  kWindowManagement = 29,
  kLocalFonts = 30,
  kDisplayCapture = 31,
  kTopLevelStorageAccess = 34,
  // The embedder's own kinds.
  kPointerLock = 35,
  kFullscreen = 36,
  kOpenExternal = 37,
  kSerial = 38,
  kHid = 39,
  kUsb = 40,
  kKeyboardLock = 41,
};

// Whether `value` is the number of one of the kinds above.
bool IsPermissionType(int32_t value);

enum class PermissionStatus : int32_t {
  kGranted = 0,
  kDenied = 1,
  kAsk = 2,
};

// What a frame asks for at once.
struct PermissionRequestDescription {
  std::vector<PermissionType> permissions;
  bool user_gesture = false;
  url::Url requesting_origin;
};

// A status with where it came from (0: the embedder's answer).
struct PermissionResult {
  PermissionStatus status = PermissionStatus::kDenied;
  int32_t source = 0;
};

class PermissionControllerDelegate {
 public:
  using StatusesCallback = base::OnceCallback<void(const std::vector<PermissionStatus>&)>;
  using StatusChangeCallback = base::RepeatingCallback<void(PermissionStatus)>;

  virtual ~PermissionControllerDelegate() = default;

  // `callback` gets one status per kind of `description`, in its order.
  virtual void RequestPermissions(FrameHost* frame,
                                  const PermissionRequestDescription& description,
                                  StatusesCallback callback) = 0;
  virtual PermissionStatus GetPermissionStatus(PermissionType kind,
                                               const url::Url& requesting_origin,
                                               const url::Url& embedding_origin) = 0;
  virtual PermissionStatus GetPermissionStatusForWorker(PermissionType kind,
                                                        RenderProcessHost* process,
                                                        const url::Url& worker_origin) = 0;
  virtual PermissionStatus GetPermissionStatusForCurrentDocument(PermissionType kind,
                                                                 FrameHost* frame) = 0;
  virtual PermissionStatus GetPermissionStatusForEmbeddedRequester(
      PermissionType kind,
      FrameHost* frame,
      const url::Origin& requesting_origin) = 0;
  virtual PermissionResult GetPermissionResultForOriginWithoutContext(
      PermissionType kind,
      const url::Origin& requesting_origin,
      const url::Origin& embedding_origin) = 0;
  // Returns a subscription id; 0 means no subscription was made.
  virtual int SubscribePermissionStatusChange(PermissionType kind,
                                              RenderProcessHost* process,
                                              FrameHost* frame,
                                              const url::Url& requesting_origin,
                                              StatusChangeCallback callback) {
    return 0;
  }
  virtual void UnsubscribePermissionStatusChange(int subscription_id) {}
};

}  // namespace content

#endif  // ENGINE_CONTENT_PERMISSION_CONTROLLER_DELEGATE_H_
