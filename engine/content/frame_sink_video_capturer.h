// FrameSinkVideoCapturer: captures what a view draws as a stream of frames in shared memory, the
// way a screen recorder or a page's frame subscription reads a page. Its source (a widget's view,
// or an offscreen view's compositor output) says how big it is, copies out its current picture
// and tells the capturer when part of it changed.
//
// Frames are 32-bit blue, green, red, alpha (premultiplied) at the largest size the resolution
// constraints allow: a source of another size is scaled to it (nearest pixel), so a consumer that
// wants the source's own size sets the constraints to it. A frame comes after Start(), after
// RequestRefreshFrame() and after each change of the source, at most one per minimum capture
// period; it is made from a task, never inside the call that asked for it. Each frame's buffer
// stays the consumer's while it holds the frame (CapturedFrameHold); while kMaxInFlightFrames are
// held, new frames wait until a buffer returns.
//
//   auto capturer = view->CreateVideoCapturer();
//   capturer->SetFormat(content::kPixelFormatArgb);
//   capturer->SetResolutionConstraints(size, size, /*fixed_aspect_ratio=*/true);
//   capturer->SetMinCapturePeriod(base::Microseconds(33333));
//   capturer->Start(&consumer);
//
// Ownership: the caller owns the capturer; the source and the consumer outlive it or are
// forgotten (SourceGone, Stop). Threading: UI thread; frames arrive from its tasks.
#ifndef ENGINE_CONTENT_FRAME_SINK_VIDEO_CAPTURER_H_
#define ENGINE_CONTENT_FRAME_SINK_VIDEO_CAPTURER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/observer_list.h"
#include "engine/base/shared_memory.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/geometry.h"

namespace content {

// The one pixel format frames come in: 32-bit ARGB, stored blue, green, red, alpha.
inline constexpr int32_t kPixelFormatArgb = 10;

// The bytes a frame of `coded_size` in `pixel_format` takes, its row length of plane 0; 0 for a
// format other than kPixelFormatArgb or a size that overflows.
size_t FrameAllocationSize(int32_t pixel_format, const gfx::Size& coded_size);
size_t FrameRowBytes(int32_t pixel_format, int32_t coded_width);

struct CapturedFrameInfo {
  int32_t pixel_format = kPixelFormatArgb;
  gfx::Size coded_size;
  // The part of the frame that changed since the frame before; none for a frame made whole (the
  // first one, a refresh, a new size).
  std::optional<gfx::Rect> capture_update_rect;
};

// A consumer's hold on one frame's buffer: the buffer returns to its capturer when Done() runs
// or the hold goes, whichever comes first.
class CapturedFrameHold {
 public:
  explicit CapturedFrameHold(base::OnceClosure returned) : returned_(std::move(returned)) {}
  CapturedFrameHold(const CapturedFrameHold&) = delete;
  CapturedFrameHold& operator=(const CapturedFrameHold&) = delete;
  ~CapturedFrameHold() { Done(); }

  void Done() {
    if (returned_)
      std::move(returned_).Run();
  }

 private:
  base::OnceClosure returned_;
};

class FrameSinkVideoConsumer {
 public:
  // A new frame: `data` holds its pixels, `content_rect` says where the source's picture is in
  // it; `hold` keeps the buffer the consumer's.
  virtual void OnFrameCaptured(base::SharedMemoryRegion data,
                               const CapturedFrameInfo& info,
                               const gfx::Rect& content_rect,
                               std::unique_ptr<CapturedFrameHold> hold) = 0;

 protected:
  virtual ~FrameSinkVideoConsumer() = default;
};

// The pixels of a captured frame's content rectangle as a bitmap over the frame's memory, mapped
// from `data` (no copy): the frame stays held while the bitmap or a copy of it lives. Empty, and
// the frame returned, when the memory cannot be mapped or is too small for the frame.
gfx::Bitmap MapCapturedFrame(const base::SharedMemoryRegion& data,
                             const CapturedFrameInfo& info,
                             const gfx::Rect& content_rect,
                             std::unique_ptr<CapturedFrameHold> hold);

class FrameSinkVideoCapturer;

// What a capturer reads.
class CaptureSource {
 public:
  // The source's picture now, in pixels; empty when there is nothing to capture yet.
  virtual gfx::Bitmap GetCaptureFrame() const = 0;

  void AddCapturer(FrameSinkVideoCapturer* capturer) { capturers_.AddObserver(capturer); }
  void RemoveCapturer(FrameSinkVideoCapturer* capturer) { capturers_.RemoveObserver(capturer); }

 protected:
  virtual ~CaptureSource();
  // Tells the capturers that `damage` (pixels) of the picture changed.
  void NotifyCaptureSourceDamaged(const gfx::Rect& damage);

 private:
  base::ObserverList<FrameSinkVideoCapturer> capturers_;
};

class FrameSinkVideoCapturer {
 public:
  static constexpr int kMaxInFlightFrames = 10;

  explicit FrameSinkVideoCapturer(CaptureSource* source);
  FrameSinkVideoCapturer(const FrameSinkVideoCapturer&) = delete;
  FrameSinkVideoCapturer& operator=(const FrameSinkVideoCapturer&) = delete;
  ~FrameSinkVideoCapturer();

  void SetFormat(int32_t pixel_format) { pixel_format_ = pixel_format; }
  void SetAutoThrottlingEnabled(bool enabled) { auto_throttling_ = enabled; }
  void SetMinSizeChangePeriod(base::TimeDelta period) { min_size_change_period_ = period; }
  void SetResolutionConstraints(const gfx::Size& min_size,
                                const gfx::Size& max_size,
                                bool fixed_aspect_ratio);
  void SetMinCapturePeriod(base::TimeDelta period) { min_capture_period_ = period; }

  int32_t pixel_format() const { return pixel_format_; }
  bool auto_throttling_enabled() const { return auto_throttling_; }
  base::TimeDelta min_size_change_period() const { return min_size_change_period_; }
  const gfx::Size& min_size() const { return min_size_; }
  const gfx::Size& max_size() const { return max_size_; }
  bool fixed_aspect_ratio() const { return fixed_aspect_ratio_; }
  base::TimeDelta min_capture_period() const { return min_capture_period_; }

  void Start(FrameSinkVideoConsumer* consumer);
  void Stop();
  bool started() const { return consumer_ != nullptr; }
  // The next frame is made whole.
  void RequestRefreshFrame();

  // From the source.
  void OnSourceDamaged(const gfx::Rect& damage);
  void OnSourceGone() { source_ = nullptr; }

 private:
  void ScheduleFrame();
  void CaptureFrame();
  void OnFrameReturned();

  CaptureSource* source_;
  FrameSinkVideoConsumer* consumer_ = nullptr;
  int32_t pixel_format_ = kPixelFormatArgb;
  bool auto_throttling_ = true;
  base::TimeDelta min_size_change_period_;
  gfx::Size min_size_;
  gfx::Size max_size_;
  bool fixed_aspect_ratio_ = false;
  base::TimeDelta min_capture_period_;
  std::optional<gfx::Rect> damage_;
  bool refresh_ = true;
  bool frame_scheduled_ = false;
  base::TimeTicks last_frame_time_;
  int in_flight_ = 0;
  bool dropped_while_full_ = false;
  base::WeakPtrFactory<FrameSinkVideoCapturer> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_FRAME_SINK_VIDEO_CAPTURER_H_
