/*
 * Keeps one list of audio and one of video devices in a single leaked instance and hands the
 * engine references to them.
 */
#include "src/browser/media_capture_dispatcher.h"

#include <utility>

#include "src/browser/testing/media_capture_testing.h"

namespace brindlex {

MediaCaptureDispatcher::MediaCaptureDispatcher() = default;
MediaCaptureDispatcher::~MediaCaptureDispatcher() = default;

// Returns the member itself, so a caller's reference sees later changes to the list.
const std::vector<content::MediaStreamDevice>& MediaCaptureDispatcher::GetAudioCaptureDevices() {
  return audio_devices_;
}

const std::vector<content::MediaStreamDevice>& MediaCaptureDispatcher::GetVideoCaptureDevices() {
  return video_devices_;
}

MediaCaptureDispatcher* MediaCaptureDispatcherGet() {
  // Never deleted: the engine may ask until the process ends.
  static MediaCaptureDispatcher* const dispatcher = new MediaCaptureDispatcher;
  return dispatcher;
}

// Replaces both lists, on the shared instance, so the devices remain for later tests until it is
// called again with empty vectors.
void SetMediaCaptureDevicesForTesting(std::vector<content::MediaStreamDevice> audio,
                                      std::vector<content::MediaStreamDevice> video) {
  MediaCaptureDispatcher* dispatcher = MediaCaptureDispatcherGet();
  dispatcher->audio_devices_ = std::move(audio);
  dispatcher->video_devices_ = std::move(video);
}

}  // namespace brindlex
