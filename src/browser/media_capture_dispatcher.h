// MediaCaptureDispatcher: the process-wide list of the capture devices (microphones, cameras)
// that the engine may hand to pages. This machine's devices are not enumerated: the lists are
// empty unless tests fill them (testing/media_capture_testing.h), so device-capture requests are
// answered with "no hardware".
//
// Ownership: made on first use, lives until the process exits. Threading: UI thread.
#ifndef SRC_BROWSER_MEDIA_CAPTURE_DISPATCHER_H_
#define SRC_BROWSER_MEDIA_CAPTURE_DISPATCHER_H_

#include <vector>

#include "engine/content/media_stream_request.h"

namespace brindlex {

class MediaCaptureDispatcher : public content::MediaCaptureDevices {
 public:
  MediaCaptureDispatcher();
  MediaCaptureDispatcher(const MediaCaptureDispatcher&) = delete;
  MediaCaptureDispatcher& operator=(const MediaCaptureDispatcher&) = delete;
  ~MediaCaptureDispatcher() override;

  // content::MediaCaptureDevices:
  const std::vector<content::MediaStreamDevice>& GetAudioCaptureDevices() override;
  const std::vector<content::MediaStreamDevice>& GetVideoCaptureDevices() override;

 private:
  friend void SetMediaCaptureDevicesForTesting(std::vector<content::MediaStreamDevice> audio,
                                               std::vector<content::MediaStreamDevice> video);

  std::vector<content::MediaStreamDevice> audio_devices_;
  std::vector<content::MediaStreamDevice> video_devices_;
};

// Made on the first call (thread-safely).
MediaCaptureDispatcher* MediaCaptureDispatcherGet();

}  // namespace brindlex

#endif  // SRC_BROWSER_MEDIA_CAPTURE_DISPATCHER_H_
