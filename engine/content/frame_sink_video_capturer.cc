/*
 * Turns a source's pictures into frames in shared memory, paced by posted tasks. Start(), a
 * refresh request and damage from the source only record what is wanted and post one task; that
 * task copies the picture, scaled, into a new region and hands it to the consumer with a hold.
 * Releasing the hold lowers the in-flight count and, if a capture was skipped while the count was
 * full, asks for a whole frame. MapCapturedFrame is the consumer's end: it ties the mapping and
 * the hold to a bitmap's lifetime.
 */
#include "engine/content/frame_sink_video_capturer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"

namespace content {

namespace {

// Where a frame's pixel (x, y) of `frame_size` comes from in a picture of `source_size`.
int32_t SourceIndex(int32_t at, int32_t frame_extent, int32_t source_extent) {
  // The product is taken in 64 bits so that large extents do not overflow. For `at` below
  // `frame_extent` the result stays below `source_extent`: with 4 source pixels in a frame of 8,
  // pixel 7 reads 7 * 4 / 8 = 3.
  return static_cast<int32_t>(static_cast<int64_t>(at) * source_extent / frame_extent);
}

// The part of a frame of `frame_size` that `damage` of a picture of `source_size` covers, in
// whole pixels.
gfx::Rect ScaleDamage(const gfx::Rect& damage,
                      const gfx::Size& source_size,
                      const gfx::Size& frame_size) {
  if (source_size == frame_size)
    return damage;
  auto floor_scale = [](int32_t value, int32_t to, int32_t from) {
    return static_cast<int32_t>(static_cast<int64_t>(value) * to / from);
  };
  auto ceil_scale = [](int32_t value, int32_t to, int32_t from) {
    return static_cast<int32_t>((static_cast<int64_t>(value) * to + from - 1) / from);
  };
  // The near edges round down and the far edges up, so a frame pixel that samples a changed source
  // pixel stays inside. From width 10 to 4, damage from 3 to 5 gives 12 / 10 = 1 and (20 + 9) / 10
  // = 2, which is frame pixel 1.
  const int32_t x = floor_scale(damage.x(), frame_size.width(), source_size.width());
  const int32_t y = floor_scale(damage.y(), frame_size.height(), source_size.height());
  const int32_t right = ceil_scale(damage.right(), frame_size.width(), source_size.width());
  const int32_t bottom = ceil_scale(damage.bottom(), frame_size.height(), source_size.height());
  return gfx::IntersectRects(gfx::Rect(frame_size), gfx::Rect(x, y, right - x, bottom - y));
}

}  // namespace

size_t FrameRowBytes(int32_t pixel_format, int32_t coded_width) {
  if (pixel_format != kPixelFormatArgb || coded_width < 0)
    return 0;
  return static_cast<size_t>(coded_width) * gfx::kBytesPerPixel;
}

size_t FrameAllocationSize(int32_t pixel_format, const gfx::Size& coded_size) {
  const size_t row_bytes = FrameRowBytes(pixel_format, coded_size.width());
  // The division tests for overflow before the multiplication is done; a zero height skips it, as
  // it would divide by zero.
  if (coded_size.height() < 0 ||
      (coded_size.height() > 0 &&
       row_bytes > std::numeric_limits<size_t>::max() / static_cast<size_t>(coded_size.height()))) {
    return 0;
  }
  return row_bytes * static_cast<size_t>(coded_size.height());
}

gfx::Bitmap MapCapturedFrame(const base::SharedMemoryRegion& data,
                             const CapturedFrameInfo& info,
                             const gfx::Rect& content_rect,
                             std::unique_ptr<CapturedFrameHold> hold) {
  gfx::Bitmap bitmap;
  // On the early returns `hold` is destroyed with the parameters, which gives the buffer back.
  if (!data.IsValid())
    return bitmap;
  base::SharedMemoryMapping mapping = data.Map();
  if (!mapping.IsValid() ||
      mapping.size() < FrameAllocationSize(info.pixel_format, info.coded_size)) {
    return bitmap;
  }
  // The address and size are read before the mapping is moved into the callback below.
  uint8_t* pixels = mapping.memory().data();
  const size_t byte_size = mapping.size();
  // The mapping and the hold go with the bitmap's last copy.
  auto pin = [](base::SharedMemoryMapping mapping, std::unique_ptr<CapturedFrameHold> hold) {
    hold->Done();
  };
  bitmap.InstallPixels(
      gfx::ImageInfo{content_rect.width(), content_rect.height(), gfx::AlphaType::kPremultiplied},
      pixels, FrameRowBytes(info.pixel_format, info.coded_size.width()), byte_size,
      base::BindOnce(pin, std::move(mapping), std::move(hold)));
  return bitmap;
}

// Each capturer drops its pointer here, so its own destructor will not call RemoveCapturer on a
// source that is gone.
CaptureSource::~CaptureSource() {
  for (FrameSinkVideoCapturer& capturer : capturers_)
    capturer.OnSourceGone();
}

void CaptureSource::NotifyCaptureSourceDamaged(const gfx::Rect& damage) {
  for (FrameSinkVideoCapturer& capturer : capturers_)
    capturer.OnSourceDamaged(damage);
}

FrameSinkVideoCapturer::FrameSinkVideoCapturer(CaptureSource* source) : source_(source) {
  if (source_)
    source_->AddCapturer(this);
}

FrameSinkVideoCapturer::~FrameSinkVideoCapturer() {
  if (source_)
    source_->RemoveCapturer(this);
}

void FrameSinkVideoCapturer::SetResolutionConstraints(const gfx::Size& min_size,
                                                      const gfx::Size& max_size,
                                                      bool fixed_aspect_ratio) {
  min_size_ = min_size;
  max_size_ = max_size;
  fixed_aspect_ratio_ = fixed_aspect_ratio;
}

// Setting `refresh_` makes the first frame whole, whatever damage gathered earlier. A task still
// pending from before a Stop() is used again.
void FrameSinkVideoCapturer::Start(FrameSinkVideoConsumer* consumer) {
  consumer_ = consumer;
  refresh_ = true;
  ScheduleFrame();
}

// A task already posted still runs, but finds no consumer and makes nothing. Frames already handed
// out keep counting as in flight until they return.
void FrameSinkVideoCapturer::Stop() {
  consumer_ = nullptr;
}

void FrameSinkVideoCapturer::RequestRefreshFrame() {
  refresh_ = true;
  ScheduleFrame();
}

// Damage gathers even with no consumer or with a task pending; the next frame reports one
// rectangle around it.
void FrameSinkVideoCapturer::OnSourceDamaged(const gfx::Rect& damage) {
  damage_ = damage_ ? gfx::UnionRects(*damage_, damage) : damage;
  ScheduleFrame();
}

// At most one task is pending, so a burst of changes ends in one frame. With a period of 60 ms and
// 10 ms gone since the last frame, the task waits 50 ms; before the first frame there is no wait.
void FrameSinkVideoCapturer::ScheduleFrame() {
  if (!consumer_ || frame_scheduled_)
    return;
  frame_scheduled_ = true;
  // No sooner than a period after the last frame.
  base::TimeDelta delay;
  if (!last_frame_time_.is_null()) {
    const base::TimeDelta since = base::TimeTicks::Now() - last_frame_time_;
    if (since < min_capture_period_)
      delay = min_capture_period_ - since;
  }
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE, base::BindOnce(&FrameSinkVideoCapturer::CaptureFrame, weak_factory_.GetWeakPtr()),
      delay);
}

void FrameSinkVideoCapturer::CaptureFrame() {
  // Cleared before the early returns; left set, it would keep ScheduleFrame from posting again.
  frame_scheduled_ = false;
  if (!consumer_ || !source_ || (!refresh_ && !damage_))
    return;
  // `refresh_` and `damage_` are kept, and the flag tells OnFrameReturned that a capture is owed.
  if (in_flight_ >= kMaxInFlightFrames) {
    dropped_while_full_ = true;
    return;
  }
  const gfx::Bitmap picture = source_->GetCaptureFrame();
  // Nothing is consumed here either: the wish for a frame stays, and the next damage or refresh
  // request tries again.
  if (picture.IsEmpty())
    return;
  const gfx::Size source_size(picture.width(), picture.height());
  const gfx::Size frame_size = max_size_.IsEmpty() ? source_size : max_size_;
  const size_t row_bytes = FrameRowBytes(pixel_format_, frame_size.width());
  const size_t byte_size = FrameAllocationSize(pixel_format_, frame_size);
  // A byte size of 0 (unsupported format or overflow) makes no region, so the mapping stays
  // invalid and the capture ends below.
  std::optional<base::SharedMemoryRegion> region =
      byte_size ? base::SharedMemoryRegion::Create(byte_size) : std::nullopt;
  base::SharedMemoryMapping mapping = region ? region->Map() : base::SharedMemoryMapping();
  if (!mapping.IsValid())
    return;
  // Nearest-pixel scaling of the picture to the frame.
  uint8_t* out = mapping.memory().data();
  for (int32_t y = 0; y < frame_size.height(); ++y) {
    const uint8_t* in = picture.row(SourceIndex(y, frame_size.height(), source_size.height()));
    for (int32_t x = 0; x < frame_size.width(); ++x) {
      const int32_t from = SourceIndex(x, frame_size.width(), source_size.width());
      std::copy_n(
          in + static_cast<size_t>(from) * gfx::kBytesPerPixel, gfx::kBytesPerPixel,
          out + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x) * gfx::kBytesPerPixel);
    }
  }
  CapturedFrameInfo info;
  info.pixel_format = pixel_format_;
  info.coded_size = frame_size;
  // The update rectangle must be worked out before `damage_` is reset; a refresh leaves it unset
  // even when there is damage.
  if (!refresh_ && damage_)
    info.capture_update_rect = ScaleDamage(*damage_, source_size, frame_size);
  // State is settled before the consumer is called, because it may release the hold or request a
  // refresh inside the call. The weak pointer lets a hold outlive the capturer.
  refresh_ = false;
  damage_.reset();
  last_frame_time_ = base::TimeTicks::Now();
  ++in_flight_;
  consumer_->OnFrameCaptured(
      std::move(*region), info, gfx::Rect(frame_size),
      std::make_unique<CapturedFrameHold>(
          base::BindOnce(&FrameSinkVideoCapturer::OnFrameReturned, weak_factory_.GetWeakPtr())));
}

void FrameSinkVideoCapturer::OnFrameReturned() {
  --in_flight_;
  // Without this the skipped change would wait for the next damage. The new frame still keeps to
  // the minimum period.
  if (std::exchange(dropped_while_full_, false)) {
    refresh_ = true;
    ScheduleFrame();
  }
}

}  // namespace content
