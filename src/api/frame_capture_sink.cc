/*
 * Keeps a video capturer running against the view of the page's main widget and turns its frames
 * into image copies for the callback. Attach starts the capturer with this object as consumer,
 * Detach drops it, and the page's observer events switch between the two: a deleted view detaches,
 * the next created frame attaches again. Each captured frame is measured against the view's
 * present pixel size before it is mapped and passed to Deliver.
 */
#include "src/api/frame_capture_sink.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/logging.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/widget_host.h"
#include "engine/content/widget_host_view.h"

namespace brindlex {

FrameCaptureSink::FrameCaptureSink(content::PageContents* page,
                                   FrameCallback callback,
                                   bool only_dirty)
    : callback_(std::move(callback)), only_dirty_(only_dirty) {
  Observe(page);
  if (page)
    Attach(page->GetMainWidgetHost());
}

FrameCaptureSink::~FrameCaptureSink() {
  // The capturer was started with `this` as its consumer, so it goes before the rest of the object
  // does.
  Detach();
  Observe(nullptr);
}

gfx::Size FrameCaptureSink::ViewPixelSize() const {
  content::WidgetHostView* view = host_ ? host_->GetView() : nullptr;
  if (!view)
    return gfx::Size();
  const gfx::Size size = view->GetViewBounds().size();
  const float scale = view->device_scale_factor();
  // Rounded up, so a partly covered pixel counts: 801 units at scale 1.25 are 1001.25, giving
  // 1002. Negative extents count as 0.
  return gfx::Size(static_cast<int32_t>(std::ceil(std::max(size.width(), 0) * scale)),
                   static_cast<int32_t>(std::ceil(std::max(size.height(), 0) * scale)));
}

void FrameCaptureSink::Attach(content::WidgetHost* host) {
  // Stored before the view is checked; a host without a view or capturer leaves `capturer_` null,
  // which makes RenderFrameCreated try again.
  host_ = host;
  content::WidgetHostView* view = host ? host->GetView() : nullptr;
  if (!view)
    return;
  const gfx::Size size = ViewPixelSize();
  capturer_ = view->CreateVideoCapturer();
  if (!capturer_)
    return;
  // Equal minimum and maximum leave the capturer one size to produce, the one OnFrameCaptured
  // accepts.
  capturer_->SetResolutionConstraints(size, size, /*fixed_aspect_ratio=*/true);
  capturer_->SetAutoThrottlingEnabled(false);
  capturer_->SetMinSizeChangePeriod(base::TimeDelta());
  capturer_->SetFormat(content::kPixelFormatArgb);
  capturer_->SetMinCapturePeriod(base::Microseconds(kFrameSubscriptionPeriodUs));
  capturer_->Start(this);
}

void FrameCaptureSink::Detach() {
  capturer_.reset();
  host_ = nullptr;
}

void FrameCaptureSink::RenderFrameCreated(content::FrameHost* frame_host) {
  if (!host_ || !capturer_) {
    if (content::PageContents* page = page_contents())
      Attach(page->GetMainWidgetHost());
  }
}

void FrameCaptureSink::RenderViewDeleted(int process_id) {
  // The page's view goes with its renderer's view; a later frame brings a new one.
  Detach();
}

void FrameCaptureSink::PageContentsDestroyed() {
  Detach();
}

void FrameCaptureSink::OnFrameCaptured(base::SharedMemoryRegion data,
                                       const content::CapturedFrameInfo& info,
                                       const gfx::Rect& content_rect,
                                       std::unique_ptr<content::CapturedFrameHold> hold) {
  CHECK(data.IsValid()) << "a captured frame without shared memory";
  const gfx::Size size = ViewPixelSize();
  // The view may have been resized since Attach set the limits. Nothing else here updates them, so
  // this mismatch is where the new size is picked up.
  if (content_rect.size() != size) {
    // Of an older size: a frame of the view's size is asked for instead.
    capturer_->SetResolutionConstraints(size, size, /*fixed_aspect_ratio=*/true);
    capturer_->RequestRefreshFrame();
    return;
  }
  const gfx::Bitmap bitmap = content::MapCapturedFrame(data, info, content_rect, std::move(hold));
  if (!bitmap.IsEmpty())
    Deliver(content_rect, bitmap);
}

void FrameCaptureSink::Deliver(const gfx::Rect& content_rect, const gfx::Bitmap& bitmap) {
  if (!bitmap.HasPixels() || bitmap.width() <= 0 || bitmap.height() <= 0)
    return;
  // A copy of its own: the capturer's buffer goes back once this call ends.
  gfx::Bitmap copy = only_dirty_ ? bitmap.CopySubset(content_rect.x(), content_rect.y(),
                                                     content_rect.width(), content_rect.height())
                                 : bitmap.DeepCopy();
  CHECK(!copy.IsEmpty()) << "cannot copy a captured frame";
  callback_.Run(gfx::MultiScaleImage::CreateFrom1xBitmap(copy), content_rect);
}

}  // namespace brindlex
