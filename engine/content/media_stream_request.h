// The engine's media-stream request (a page's getUserMedia or getDisplayMedia), the devices an
// answer hands back, the answer's result codes, and the capture source id that names a screen,
// a window or a page to capture.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_MEDIA_STREAM_REQUEST_H_
#define ENGINE_CONTENT_MEDIA_STREAM_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/content/capture_handle_config.h"
#include "engine/url/url.h"

namespace content {

enum class MediaStreamType : int32_t {
  kNoService = 0,
  kDeviceAudioCapture = 1,
  kDeviceVideoCapture = 2,
  kGumTabAudioCapture = 3,
  kGumTabVideoCapture = 4,
  kGumDesktopVideoCapture = 5,
  kGumDesktopAudioCapture = 6,
  kDisplayVideoCapture = 7,
  kDisplayAudioCapture = 8,
  kDisplayVideoCaptureThisTab = 9,
  kDisplayVideoCaptureSet = 10,
  kMaxValue = kDisplayVideoCaptureSet,
};

enum class MediaStreamRequestResult : int32_t {
  kOk = 0,
  kPermissionDenied = 1,
  kPermissionDismissed = 2,
  kInvalidState = 3,
  kNoHardware = 4,
  kInvalidSecurityOrigin = 5,
  kTabCaptureFailure = 6,
  kScreenCaptureFailure = 7,
  kCaptureFailure = 8,
  kNotSupported = 12,
  // The page or its frame went before the request could be asked.
  kFailedDueToShutdown = 13,
};

struct MediaStreamRequest {
  int render_process_id = -1;
  int render_frame_id = -1;
  url::Url security_origin;
  bool user_gesture = false;
  std::string requested_audio_device_id;
  std::string requested_video_device_id;
  MediaStreamType audio_type = MediaStreamType::kNoService;
  MediaStreamType video_type = MediaStreamType::kNoService;
};

// What a display-capture device shows, as the page's capture track reports it.
struct DisplayMediaInformation {
  // 0 a screen, 1 a window, 2 a page.
  int32_t display_surface = 0;
  // 0 never shown, 1 always, 2 while it moves.
  int32_t cursor = 0;
  // The surface as the application draws it, not as the screen shows it.
  bool logical_surface = true;
  // A captured page's handle, where that page permits the capturer to learn it.
  std::optional<CaptureHandle> capture_handle;

  friend bool operator==(const DisplayMediaInformation&, const DisplayMediaInformation&) = default;
};

struct MediaStreamDevice {
  MediaStreamDevice() = default;
  MediaStreamDevice(MediaStreamType type, std::string id, std::string name)
      : type(type), id(std::move(id)), name(std::move(name)) {}

  MediaStreamType type = MediaStreamType::kNoService;
  std::string id;
  std::string name;
  // Display-capture devices only.
  std::optional<DisplayMediaInformation> display_media_info;

  friend bool operator==(const MediaStreamDevice&, const MediaStreamDevice&) = default;
};

// One stream: at most one audio and one video device.
struct StreamDevices {
  std::optional<MediaStreamDevice> audio_device;
  std::optional<MediaStreamDevice> video_device;
};
using StreamDevicesSet = std::vector<StreamDevices>;

// The answer to a media-stream request. The user-interface object of the engine's answer is
// always none in this runtime, so it is not carried.
using MediaResponseCallback =
    base::OnceCallback<void(const StreamDevicesSet& devices, MediaStreamRequestResult result)>;

// A capture source: a screen, a window or a page (by its main frame), as the engine names it in
// a device id ("screen:-1:0", "window:42:0", "web-contents-media-stream://3:7").
struct DesktopMediaId {
  enum class Type : int32_t { kNone = 0, kScreen = 1, kWindow = 2, kWebContents = 3 };
  static constexpr int64_t kNullId = 0;
  // The whole screen (all displays).
  static constexpr int64_t kFakeId = -1;

  // The text form; Parse(ToString()) gives the id back.
  std::string ToString() const;
  // An id of Type::kNone for a text that is not one.
  static DesktopMediaId Parse(const std::string& text);

  Type type = Type::kNone;
  int64_t id = kNullId;
  int64_t window_id = kNullId;
  bool audio_share = false;
  // Type::kWebContents: the captured page's main frame; -2 when none.
  int render_process_id = -2;
  int main_render_frame_id = -2;
  bool disable_local_echo = false;

  friend bool operator==(const DesktopMediaId&, const DesktopMediaId&) = default;
};

// The capture devices of the machine that the engine may hand to a page.
class MediaCaptureDevices {
 public:
  virtual ~MediaCaptureDevices() = default;
  virtual const std::vector<MediaStreamDevice>& GetAudioCaptureDevices() = 0;
  virtual const std::vector<MediaStreamDevice>& GetVideoCaptureDevices() = 0;
};

// The engine's media-stream devices controller: answers a device-capture request (audio type 1,
// video type 2) with the requested devices, or the first of each kind when none is named, from
// the devices the browser client gives (ContentBrowserClient::GetMediaCaptureDevices).
// Without `previously_approved` the request is denied: this engine has no prompt of its own.
// The answer is kNoHardware when a requested kind has no device.
void MediaStreamDevicesControllerRequestPermissions(const MediaStreamRequest& request,
                                                    bool previously_approved,
                                                    MediaResponseCallback callback);

}  // namespace content

#endif  // ENGINE_CONTENT_MEDIA_STREAM_REQUEST_H_
