#include "src/ui/offscreen_display_client.h"

#include <utility>

namespace brindlex {

OffscreenLayeredUpdater::OffscreenLayeredUpdater(OffscreenFrameCallback paint_callback)
    : paint_callback_(std::move(paint_callback)) {}

OffscreenLayeredUpdater::~OffscreenLayeredUpdater() = default;

void OffscreenLayeredUpdater::OnAllocatedSharedMemory(const gfx::Size& pixel_size,
                                                      base::SharedMemoryRegion region) {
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

void OffscreenLayeredUpdater::Draw(const gfx::Rect& damage, base::OnceClosure done) {
  if (active_ && mapping_.IsValid()) {
    // TODO: a bitmap installed over the shared pixels instead of this copy, once bitmaps can
    // hold memory they do not own.
    gfx::Bitmap bitmap;
    const gfx::ImageInfo info{pixel_size_.width(), pixel_size_.height(),
                              gfx::AlphaType::kPremultiplied};
    if (bitmap.AllocatePixels(info) &&
        bitmap.WritePixels(info, mapping_.memory(), info.MinRowBytes(), 0, 0)) {
      // What the frame's listeners do may end this updater.
      const OffscreenFrameCallback callback = paint_callback_;
      callback.Run(damage, bitmap);
    }
  }
  std::move(done).Run();
}

OffscreenDisplayClient::OffscreenDisplayClient(OffscreenFrameCallback paint_callback)
    : paint_callback_(std::move(paint_callback)) {}

OffscreenDisplayClient::~OffscreenDisplayClient() = default;

void OffscreenDisplayClient::SetActive(bool active) {
  active_ = active;
  if (layered_updater_)
    layered_updater_->SetActive(active);
}

ui::LayeredWindowUpdater* OffscreenDisplayClient::CreateLayeredWindowUpdater() {
  layered_updater_ = std::make_unique<OffscreenLayeredUpdater>(paint_callback_);
  layered_updater_->SetActive(active_);
  return layered_updater_.get();
}

}  // namespace brindlex
