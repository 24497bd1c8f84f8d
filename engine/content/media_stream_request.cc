/*
 * Converts capture source ids to and from text, and answers device-capture requests from the
 * browser client's device lists. Parsing fills the result only after every part has been read, so
 * a malformed text gives a default id and never a half-filled one. A request is answered through
 * its callback, run once on every path before the function returns; a failure comes with an empty
 * device set.
 */
#include "engine/content/media_stream_request.h"

#include <string_view>
#include <utility>

#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"

namespace content {
namespace {

constexpr std::string_view kScreenPrefix = "screen";
constexpr std::string_view kWindowPrefix = "window";
// Contains a ':' itself, so Parse tests for this prefix before it splits the text.
constexpr std::string_view kWebContentsPrefix = "web-contents-media-stream://";
constexpr std::string_view kLocalEchoDisabledSuffix = "?local-echo-disabled";

// Reads what follows the prefix: "3:7?local-echo-disabled" gives process 3, frame 7 and the echo
// disabled.
DesktopMediaId ParseWebContentsId(std::string_view rest) {
  DesktopMediaId id;
  bool echo_disabled = false;
  // The suffix comes off before the split; otherwise it would stay attached to the frame number,
  // which would then not read as an integer.
  if (rest.ends_with(kLocalEchoDisabledSuffix)) {
    echo_disabled = true;
    rest.remove_suffix(kLocalEchoDisabledSuffix.size());
  }
  std::vector<std::string_view> parts =
      base::SplitStringPiece(rest, ":", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  int process_id = 0;
  int frame_id = 0;
  // Both ids are read into locals, so a failure on the second leaves the returned id untouched at
  // Type::kNone.
  if (parts.size() != 2 || !base::StringToInt(parts[0], &process_id) ||
      !base::StringToInt(parts[1], &frame_id)) {
    return id;
  }
  id.type = DesktopMediaId::Type::kWebContents;
  id.render_process_id = process_id;
  id.main_render_frame_id = frame_id;
  id.disable_local_echo = echo_disabled;
  return id;
}

}  // namespace

std::string DesktopMediaId::ToString() const {
  switch (type) {
    case Type::kScreen:
    case Type::kWindow:
      return std::string(type == Type::kScreen ? kScreenPrefix : kWindowPrefix) + ":" +
             std::to_string(id) + ":" + std::to_string(window_id);
    case Type::kWebContents:
      return std::string(kWebContentsPrefix) + std::to_string(render_process_id) + ":" +
             std::to_string(main_render_frame_id) +
             (disable_local_echo ? std::string(kLocalEchoDisabledSuffix) : std::string());
    case Type::kNone:
      break;
  }
  return std::string();
}

DesktopMediaId DesktopMediaId::Parse(const std::string& text) {
  std::string_view view(text);
  if (view.starts_with(kWebContentsPrefix))
    return ParseWebContentsId(view.substr(kWebContentsPrefix.size()));
  DesktopMediaId result;
  std::vector<std::string_view> parts =
      base::SplitStringPiece(view, ":", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  // Exactly three parts are needed, and SPLIT_WANT_ALL keeps empty ones: "window:42" fails here,
  // while "window::0" passes and fails at the number.
  if (parts.size() != 3)
    return result;
  Type type = Type::kNone;
  if (parts[0] == kScreenPrefix)
    type = Type::kScreen;
  else if (parts[0] == kWindowPrefix)
    type = Type::kWindow;
  int64_t id = 0;
  int64_t window_id = 0;
  if (type == Type::kNone || !base::StringToInt64(parts[1], &id) ||
      !base::StringToInt64(parts[2], &window_id)) {
    return result;
  }
  result.type = type;
  result.id = id;
  result.window_id = window_id;
  return result;
}

namespace {

// The named device of `list`, or its first when `requested_id` is empty.
std::optional<MediaStreamDevice> PickDevice(const std::vector<MediaStreamDevice>& list,
                                            const std::string& requested_id) {
  // A named device that is not in the list gives nullopt, with no fallback to the first; so does
  // an empty list.
  for (const MediaStreamDevice& device : list) {
    if (requested_id.empty() || device.id == requested_id)
      return device;
  }
  return std::nullopt;
}

}  // namespace

void MediaStreamDevicesControllerRequestPermissions(const MediaStreamRequest& request,
                                                    bool previously_approved,
                                                    MediaResponseCallback callback) {
  ContentClient* client = GetContentClient();
  MediaCaptureDevices* devices =
      client && client->browser() ? client->browser()->GetMediaCaptureDevices() : nullptr;
  // Approval decides the result code: an unapproved request is denied even when there are no
  // devices to offer.
  if (!previously_approved || !devices) {
    std::move(callback).Run(StreamDevicesSet(), previously_approved
                                                    ? MediaStreamRequestResult::kNoHardware
                                                    : MediaStreamRequestResult::kPermissionDenied);
    return;
  }
  // Only the two device-capture types are looked up. A request for tab, desktop or display capture
  // alone leaves both devices unset and ends as kNoHardware below.
  StreamDevices stream;
  bool missing = false;
  if (request.audio_type == MediaStreamType::kDeviceAudioCapture) {
    stream.audio_device =
        PickDevice(devices->GetAudioCaptureDevices(), request.requested_audio_device_id);
    missing |= !stream.audio_device;
  }
  if (request.video_type == MediaStreamType::kDeviceVideoCapture) {
    stream.video_device =
        PickDevice(devices->GetVideoCaptureDevices(), request.requested_video_device_id);
    missing |= !stream.video_device;
  }
  // All or nothing: when audio and video are both requested and only a microphone is found, the
  // answer is kNoHardware, not a stream with audio alone.
  if (missing || (!stream.audio_device && !stream.video_device)) {
    std::move(callback).Run(StreamDevicesSet(), MediaStreamRequestResult::kNoHardware);
    return;
  }
  std::move(callback).Run(StreamDevicesSet{std::move(stream)}, MediaStreamRequestResult::kOk);
}

}  // namespace content
