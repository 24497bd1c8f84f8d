/*
 * Sets a capturer up for the view's pixel size and frame rate, then passes its frames to the paint
 * callback once SetActive(true) starts it. The view's size is read again for each frame, so a
 * resize shows up as a mismatch, which pins the capturer to the new size and requests another
 * frame.
 */
#include "src/ui/offscreen_capture_sink.h"

#include <cstdlib>
#include <utility>

#include "src/ui/offscreen_host_view.h"

namespace brindlex {

// The division truncates: 60 frames per second give 16666 microseconds. The early return also
// keeps a zero rate from dividing by zero.
base::TimeDelta OffscreenCapturePeriod(int32_t frame_rate) {
  if (frame_rate <= 0)
    return base::TimeDelta::Max();
  return base::Microseconds(1000000 / frame_rate);
}

OffscreenCaptureSink::OffscreenCaptureSink(OffscreenHostView* view,
                                           OffscreenFrameCallback paint_callback)
    : view_(view),
      paint_callback_(std::move(paint_callback)),
      capturer_(view->CreateVideoCapturer()) {
  // The view's own rate, never a lower one the capturer would choose.
  capturer_->SetAutoThrottlingEnabled(false);
  capturer_->SetMinSizeChangePeriod(base::TimeDelta());
  capturer_->SetFormat(content::kPixelFormatArgb);
  ConstrainToViewSize();
  capturer_->SetMinCapturePeriod(OffscreenCapturePeriod(view->frame_rate()));
}

OffscreenCaptureSink::~OffscreenCaptureSink() = default;

void OffscreenCaptureSink::ConstrainToViewSize() {
  const gfx::Size size = view_->GetOffscreenPixelSize();
  // The same size as minimum and maximum leaves the capturer no other resolution to pick.
  capturer_->SetResolutionConstraints(size, size, /*fixed_aspect_ratio=*/true);
  capturer_->RequestRefreshFrame();
}

void OffscreenCaptureSink::SetFrameRate(int32_t frame_rate) {
  capturer_->SetMinCapturePeriod(OffscreenCapturePeriod(frame_rate));
}

void OffscreenCaptureSink::SetActive(bool active) {
  if (active)
    capturer_->Start(this);
  else
    capturer_->Stop();
}

void OffscreenCaptureSink::OnFrameCaptured(base::SharedMemoryRegion data,
                                           const content::CapturedFrameInfo& info,
                                           const gfx::Rect& content_rect,
                                           std::unique_ptr<content::CapturedFrameHold> hold) {
  const gfx::Size size = view_->GetOffscreenPixelSize();
  // With a view 800 wide, a content width of 802 passes and 803 is dropped; the height is tested
  // the same way.
  if (std::abs(size.width() - content_rect.width()) > kSizeTolerance ||
      std::abs(size.height() - content_rect.height()) > kSizeTolerance) {
    // Dropped without being read: the buffer returns with the hold.
    ConstrainToViewSize();
    return;
  }
  // The pixels stay the capturer's buffer while the bitmap (or a copy of it) lives.
  const gfx::Bitmap bitmap = content::MapCapturedFrame(data, info, content_rect, std::move(hold));
  // The hold has been moved into the mapping by now, so an empty result just ends here without a
  // paint.
  if (bitmap.IsEmpty())
    return;
  // A missing or empty update rectangle counts as damage to the whole content, so the receiver
  // repaints everything rather than nothing.
  const gfx::Rect damage = info.capture_update_rect && !info.capture_update_rect->IsEmpty()
                               ? *info.capture_update_rect
                               : content_rect;
  paint_callback_.Run(damage, bitmap);
}

}  // namespace brindlex
