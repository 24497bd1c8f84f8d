// OffscreenCaptureSink: the capture output of an offscreen view, used while hardware acceleration
// is on. The engine's frame capturer reads the view's compositor output into shared memory; each
// frame of the view's pixel size (give or take two pixels) is handed to the paint callback as a
// bitmap over that memory, without a copy, and the buffer returns to the capturer when the last
// copy of the bitmap goes. A frame of another size is dropped, and a frame of the right size
// asked for.
//
// Ownership: the offscreen host view owns it; it owns its capturer. Threading: UI thread.
#ifndef SRC_UI_OFFSCREEN_CAPTURE_SINK_H_
#define SRC_UI_OFFSCREEN_CAPTURE_SINK_H_

#include <cstdint>
#include <memory>

#include "engine/base/weak_ptr.h"
#include "engine/content/frame_sink_video_capturer.h"
#include "src/ui/offscreen_display_client.h"

namespace brindlex {

class OffscreenHostView;

// The capture period of `frame_rate` frames per second: the largest one for 0.
base::TimeDelta OffscreenCapturePeriod(int32_t frame_rate);

class OffscreenCaptureSink : public content::FrameSinkVideoConsumer {
 public:
  // Sizes more than this many pixels away from the view's, in either dimension, are dropped.
  static constexpr int32_t kSizeTolerance = 2;

  OffscreenCaptureSink(OffscreenHostView* view, OffscreenFrameCallback paint_callback);
  OffscreenCaptureSink(const OffscreenCaptureSink&) = delete;
  OffscreenCaptureSink& operator=(const OffscreenCaptureSink&) = delete;
  ~OffscreenCaptureSink() override;

  void SetFrameRate(int32_t frame_rate);
  void SetActive(bool active);
  content::FrameSinkVideoCapturer* capturer() const { return capturer_.get(); }

  // content::FrameSinkVideoConsumer:
  void OnFrameCaptured(base::SharedMemoryRegion data,
                       const content::CapturedFrameInfo& info,
                       const gfx::Rect& content_rect,
                       std::unique_ptr<content::CapturedFrameHold> hold) override;

 private:
  void ConstrainToViewSize();

  OffscreenHostView* const view_;
  const OffscreenFrameCallback paint_callback_;
  const std::unique_ptr<content::FrameSinkVideoCapturer> capturer_;
};

}  // namespace brindlex

#endif  // SRC_UI_OFFSCREEN_CAPTURE_SINK_H_
