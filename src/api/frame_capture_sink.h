// FrameCaptureSink: a page's frame subscription. It feeds on the engine's frame capturer for the
// view of the page's main widget and hands each frame to its callback as an image with its
// content rectangle, at most about 30 frames a second, at the view's size in pixels: a frame of
// an older size is dropped and one of the new size asked for. With the only-dirty flag the image
// holds only the content rectangle. Each image is a copy, so it stays valid after the capturer
// reuses its buffer.
//
//   auto sink = std::make_unique<FrameCaptureSink>(page, callback, /*only_dirty=*/false);
//
// Ownership: the page's contents object owns it (one at a time). Threading: UI thread.
#ifndef SRC_API_FRAME_CAPTURE_SINK_H_
#define SRC_API_FRAME_CAPTURE_SINK_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/frame_sink_video_capturer.h"
#include "engine/content/page_contents_observer.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"

namespace content {
class WidgetHost;
}

namespace brindlex {

// The capture period of a frame subscription: at most about 30 frames a second.
inline constexpr int64_t kFrameSubscriptionPeriodUs = 33333;

class FrameCaptureSink : public content::PageContentsObserver,
                         public content::FrameSinkVideoConsumer {
 public:
  using FrameCallback =
      base::RepeatingCallback<void(const gfx::MultiScaleImage& image, const gfx::Rect& rect)>;

  FrameCaptureSink(content::PageContents* page, FrameCallback callback, bool only_dirty);
  FrameCaptureSink(const FrameCaptureSink&) = delete;
  FrameCaptureSink& operator=(const FrameCaptureSink&) = delete;
  ~FrameCaptureSink() override;

  // content::PageContentsObserver:
  void RenderFrameCreated(content::FrameHost* frame_host) override;
  void RenderViewDeleted(int process_id) override;
  void PageContentsDestroyed() override;

  // content::FrameSinkVideoConsumer:
  void OnFrameCaptured(base::SharedMemoryRegion data,
                       const content::CapturedFrameInfo& info,
                       const gfx::Rect& content_rect,
                       std::unique_ptr<content::CapturedFrameHold> hold) override;

 private:
  void Attach(content::WidgetHost* host);
  void Detach();
  // The view's size in pixels now; empty without a view.
  gfx::Size ViewPixelSize() const;
  void Deliver(const gfx::Rect& content_rect, const gfx::Bitmap& bitmap);

  const FrameCallback callback_;
  const bool only_dirty_;
  content::WidgetHost* host_ = nullptr;
  std::unique_ptr<content::FrameSinkVideoCapturer> capturer_;
};

}  // namespace brindlex

#endif  // SRC_API_FRAME_CAPTURE_SINK_H_
