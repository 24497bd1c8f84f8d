/*
 * Turns what a compositor draws into shared memory into bitmaps for a paint callback. The client
 * makes the updater and gives it both callbacks and its active flag; the updater maps the memory
 * it is allocated, and each later draw reads that mapping through CurrentFrame. The client keeps
 * the flag itself as well, so it can be switched before an updater exists.
 */
#include "src/ui/offscreen_display_client.h"

#include <utility>

namespace brindlex {

OffscreenLayeredUpdater::OffscreenLayeredUpdater(OffscreenFrameCallback paint_callback,
                                                 OffscreenDrawnCallback drawn_callback)
    : paint_callback_(std::move(paint_callback)), drawn_callback_(std::move(drawn_callback)) {}

OffscreenLayeredUpdater::~OffscreenLayeredUpdater() = default;

void OffscreenLayeredUpdater::OnAllocatedSharedMemory(const gfx::Size& pixel_size,
                                                      base::SharedMemoryRegion region) {
  // The old mapping and size go first, so an early return below leaves CurrentFrame empty instead
  // of showing pixels of the former size.
  mapping_ = base::SharedMemoryMapping();
  pixel_size_ = gfx::Size();
  if (!region.IsValid() || pixel_size.IsEmpty())
    return;
  const gfx::ImageInfo info{pixel_size.width(), pixel_size.height()};
  const size_t byte_size = info.ComputeByteSize(info.MinRowBytes());
  // A region too small for the size would let the frame be read past its end.
  if (byte_size == SIZE_MAX || region.size() < byte_size)
    return;
  mapping_ = region.Map();
  if (mapping_.IsValid())
    pixel_size_ = pixel_size;
}

gfx::Bitmap OffscreenLayeredUpdater::CurrentFrame() const {
  gfx::Bitmap bitmap;
  if (!mapping_.IsValid())
    return bitmap;
  const gfx::ImageInfo info{pixel_size_.width(), pixel_size_.height(),
                            gfx::AlphaType::kPremultiplied};
  // The mapping stays this updater's: nothing to release.
  bitmap.InstallPixels(info, mapping_.memory().data(), info.MinRowBytes(), mapping_.size(),
                       base::BindOnce(&base::DoNothing));
  return bitmap;
}

void OffscreenLayeredUpdater::Draw(const gfx::Rect& damage, base::OnceClosure done) {
  // What the frame's listeners do may end this updater.
  const OffscreenFrameCallback paint_callback = paint_callback_;
  const OffscreenDrawnCallback drawn_callback = drawn_callback_;
  if (active_) {
    if (gfx::Bitmap bitmap = CurrentFrame(); !bitmap.IsEmpty())
      paint_callback.Run(damage, bitmap);
  }
  // The paint callback has returned by now, so its reading of the shared pixels comes before the
  // acknowledgement. No member is touched from here on, since that callback may have ended the
  // updater.
  std::move(done).Run();
  if (drawn_callback)
    drawn_callback.Run(damage);
}

OffscreenDisplayClient::OffscreenDisplayClient(OffscreenFrameCallback paint_callback,
                                               OffscreenDrawnCallback drawn_callback)
    : paint_callback_(std::move(paint_callback)), drawn_callback_(std::move(drawn_callback)) {}

OffscreenDisplayClient::~OffscreenDisplayClient() = default;

void OffscreenDisplayClient::SetActive(bool active) {
  active_ = active;
  if (layered_updater_)
    layered_updater_->SetActive(active);
}

gfx::Bitmap OffscreenDisplayClient::CurrentFrame() const {
  return layered_updater_ ? layered_updater_->CurrentFrame() : gfx::Bitmap();
}

ui::LayeredWindowUpdater* OffscreenDisplayClient::CreateLayeredWindowUpdater() {
  // A second call destroys the former updater, and the pointer returned for it dies too. The new
  // one starts inactive, so the flag must be passed on.
  layered_updater_ = std::make_unique<OffscreenLayeredUpdater>(paint_callback_, drawn_callback_);
  layered_updater_->SetActive(active_);
  return layered_updater_.get();
}

}  // namespace brindlex
