// Test hook of the media capture dispatcher: the capture devices it reports.
#ifndef SRC_BROWSER_TESTING_MEDIA_CAPTURE_TESTING_H_
#define SRC_BROWSER_TESTING_MEDIA_CAPTURE_TESTING_H_

#include <vector>

#include "engine/content/media_stream_request.h"

namespace brindlex {

void SetMediaCaptureDevicesForTesting(std::vector<content::MediaStreamDevice> audio,
                                      std::vector<content::MediaStreamDevice> video);

}  // namespace brindlex

#endif  // SRC_BROWSER_TESTING_MEDIA_CAPTURE_TESTING_H_
