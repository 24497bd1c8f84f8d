// OffscreenHostView: the view of a render widget of an offscreen page. It has no window: it keeps
// a compositor of its own (engine/ui/compositor.h) whose frames come back as bitmaps, keeps the
// last one (the backing) and hands each to the page's paint callback with the rectangle that
// changed. The frames come from one of two sources: while the engine reports hardware
// acceleration, a frame capturer reads the compositor's output (offscreen_capture_sink.h);
// otherwise the software output hands over each drawn frame (offscreen_display_client.h). Input
// comes from the page's contents object as synthetic mouse and wheel events, routed to the guest
// views under the point before the page's own widget.
//
// Views form a tree: a guest page's view has its embedder's view as parent and follows its frame
// rate and painting switch.
//
// Frame rate: 1 to 240 frames per second, 60 by default; the compositor's vertical sync follows
// it, so no more frames than that come per second. Painting off: no frames at all.
//
// Ownership: made by the offscreen contents view for a widget host, registered with it; the
// widget host ends it (Destroy()). A parent does not own its guests. Threading: UI thread.
#ifndef SRC_UI_OFFSCREEN_HOST_VIEW_H_
#define SRC_UI_OFFSCREEN_HOST_VIEW_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "engine/base/weak_ptr.h"
#include "engine/content/frame_sink_video_capturer.h"
#include "engine/content/widget_host_view.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/compositor.h"
#include "engine/ui/geometry.h"
#include "engine/ui/layer.h"
#include "src/ui/offscreen_display_client.h"

namespace content {
class WidgetHost;
}

namespace brindlex {

// (damage rectangle in pixels, inside the bitmap; the whole view's bitmap, 32-bit blue, green,
// red, alpha in memory, premultiplied).
using OffscreenPaintCallback = OffscreenFrameCallback;

inline constexpr int32_t kDefaultOffscreenFrameRate = 60;
inline constexpr int32_t kMaxOffscreenFrameRate = 240;

class OffscreenCaptureSink;

class OffscreenHostView : public content::WidgetHostView,
                          public ui::CompositorDelegate,
                          public content::CaptureSource {
 public:
  // A `frame_rate` below 1 counts as 1.
  OffscreenHostView(bool transparent,
                    bool painting,
                    int32_t frame_rate,
                    OffscreenPaintCallback paint_callback,
                    content::WidgetHost* widget_host,
                    OffscreenHostView* parent,
                    const gfx::Size& size);
  ~OffscreenHostView() override;

  // Clamped to 1..240 without a parent; a view with a parent takes its parent's rate. Guests
  // follow.
  void SetOffscreenFrameRate(int32_t rate);
  int32_t frame_rate() const { return frame_rate_; }
  int32_t frame_interval_us() const { return frame_interval_us_; }
  // Guests follow.
  void SetOffscreenPaintingEnabled(bool on);
  bool painting() const { return painting_; }
  void SetOffscreenViewSize(const gfx::Size& size);
  gfx::Rect GetOffscreenViewBounds() const;
  gfx::Size GetOffscreenPixelSize() const;
  // A transparent view's background becomes transparent: true. An opaque one changes nothing.
  bool ApplyOffscreenTransparency();
  void SetOffscreenBackgroundColor(uint32_t argb);
  // Asks for a new frame of `rect` (in the view's coordinates).
  void InvalidateOffscreenRect(const gfx::Rect& rect);
  // A new frame from the compositor's output.
  void AcceptOffscreenFrame(const gfx::Rect& damage, const gfx::Bitmap& bitmap);

  // Synthetic input, to the guest under the point (wheels) or the view's own widget.
  void OffscreenForwardMouseEvent(const content::WebMouseEvent& event);
  void OffscreenForwardWheelEvent(const content::WebMouseWheelEvent& event);

  // A guest page's view, which this view's frame rate and painting switch reach.
  void AddGuestView(OffscreenHostView* guest);
  // Ends this view's place among its parent's guests.
  void LeaveParent();
  OffscreenHostView* parent() const { return parent_; }
  const gfx::Bitmap& backing() const { return backing_; }
  bool transparent() const { return transparent_; }
  ui::Compositor* compositor() const { return compositor_.get(); }
  // The capture output; null while the software output delivers the frames.
  OffscreenCaptureSink* video_consumer() const { return video_consumer_.get(); }
  base::WeakPtr<OffscreenHostView> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // content::WidgetHostView:
  void Show() override;
  void Hide() override;
  bool IsShowing() const override { return showing_; }
  void SetSize(const gfx::Size& size) override { SetOffscreenViewSize(size); }
  // Only a guest's view has a place of its own: where its frame is in its parent's view.
  void SetBounds(const gfx::Rect& bounds) override;
  gfx::Rect GetViewBounds() const override { return GetOffscreenViewBounds(); }
  void SetBackgroundColor(uint32_t argb) override { SetOffscreenBackgroundColor(argb); }
  std::optional<uint32_t> GetBackgroundColor() const override { return background_color_; }
  void DidNavigate() override;
  void Destroy() override;
  // A capturer of the compositor's output.
  std::unique_ptr<content::FrameSinkVideoCapturer> CreateVideoCapturer() override;

  // ui::CompositorDelegate:
  std::unique_ptr<ui::HostDisplayClient> CreateHostDisplayClient() override;

  // content::CaptureSource:
  gfx::Bitmap GetCaptureFrame() const override;

 private:
  void RecomputeFrameInterval();
  // Re-derives scale, root layer and compositor size from the view's size.
  void RefreshOffscreenSurfaces(bool force);
  void ApplyOffscreenSize();
  void ComposeOffscreenFrame(const gfx::Rect& damage);
  void ReleaseResizeHold();

  OffscreenHostView* parent_;
  std::set<OffscreenHostView*> guests_;
  const bool transparent_;
  const OffscreenPaintCallback paint_callback_;
  int32_t frame_rate_;
  int32_t frame_interval_us_ = 0;
  // A guest's place in its parent's view; (0, 0) for every other view.
  gfx::Point origin_;
  gfx::Size size_;
  bool painting_;
  bool showing_ = false;
  bool destroyed_ = false;
  bool resize_held_ = false;
  bool resize_pending_ = false;
  // An opaque view starts white, as an opaque page does; a transparent one starts clear.
  uint32_t background_color_;
  ui::Layer root_layer_;
  std::unique_ptr<ui::Compositor> compositor_;
  // Owned by the compositor.
  OffscreenDisplayClient* display_client_ = nullptr;
  std::unique_ptr<OffscreenCaptureSink> video_consumer_;
  gfx::Bitmap backing_;
  base::WeakPtrFactory<OffscreenHostView> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_UI_OFFSCREEN_HOST_VIEW_H_
