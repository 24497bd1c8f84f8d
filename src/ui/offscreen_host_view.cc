/*
 * Runs a compositor without a window, copies each finished frame into a bitmap and hands it to the
 * paint callback. Frames enter through AcceptOffscreenFrame, from the capture sink or the display
 * client, and go on to ComposeOffscreenFrame; while the callback runs, new sizes are held, and a
 * task posted afterwards applies them. RefreshOffscreenSurfaces brings layer, compositor and
 * widget host in line with the size. Frame rate and painting changes pass down the tree of guests,
 * and wheel events descend the same tree.
 */
#include "src/ui/offscreen_host_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/content/gpu_data_manager.h"
#include "engine/content/widget_host.h"
#include "engine/ui/screen.h"
#include "src/ui/offscreen_capture_sink.h"

namespace brindlex {

namespace {

constexpr uint32_t kOpaqueAlpha = 0xFF000000u;

// Alpha is the top byte, so one comparison is enough: 0xFF336699 passes as opaque, 0x80FF0000 does
// not.
bool IsOpaque(uint32_t argb) {
  return argb >= kOpaqueAlpha;
}

int32_t ClampFrameRate(int32_t rate) {
  return std::clamp(rate, 1, kMaxOffscreenFrameRate);
}

// The whole pixels that `rect` covers at `scale`.
gfx::Rect ScaleToEnclosingRect(const gfx::Rect& rect, float scale) {
  // Left and top round down, right and bottom round up, so a pixel covered only in part is
  // included: at scale 1.5, x 1 with width 1 spans 1.5 to 3 and gives x 1, width 2.
  const auto x = static_cast<int32_t>(std::floor(rect.x() * scale));
  const auto y = static_cast<int32_t>(std::floor(rect.y() * scale));
  const auto right = static_cast<int32_t>(std::ceil(rect.right() * scale));
  const auto bottom = static_cast<int32_t>(std::ceil(rect.bottom() * scale));
  return gfx::Rect(x, y, right - x, bottom - y);
}

// The point an event is routed by: its position in the widget, truncated towards zero.
gfx::Point RoutingPoint(const content::WebMouseEvent& event) {
  // 19.9 becomes 19 and still lies inside a view 20 wide; -0.5 becomes 0.
  return gfx::Point(static_cast<int32_t>(event.position_in_widget.x()),
                    static_cast<int32_t>(event.position_in_widget.y()));
}

}  // namespace

OffscreenHostView::OffscreenHostView(bool transparent,
                                     bool painting,
                                     int32_t frame_rate,
                                     OffscreenPaintCallback paint_callback,
                                     content::WidgetHost* widget_host,
                                     OffscreenHostView* parent,
                                     const gfx::Size& size)
    : content::WidgetHostView(widget_host),
      parent_(parent),
      transparent_(transparent),
      paint_callback_(std::move(paint_callback)),
      frame_rate_(ClampFrameRate(frame_rate)),
      size_(size),
      painting_(painting),
      background_color_(transparent ? 0x00000000u : 0xFFFFFFFFu) {
  set_device_scale_factor(1);
  root_layer_.SetFillsBoundsOpaquely(IsOpaque(background_color_));
  root_layer_.SetColor(background_color_);
  compositor_ = std::make_unique<ui::Compositor>(base::SingleThreadTaskRunner::GetCurrentDefault());
  compositor_->SetDelegate(this);
  compositor_->SetRootLayer(&root_layer_);
  // The compositor must exist by now: this first refresh also computes the frame interval, which
  // is still 0, and passes it to the compositor as its vertical sync.
  RefreshOffscreenSurfaces(/*force=*/false);
  if (content::GpuDataManager::Get()->HardwareAccelerationEnabled()) {
    video_consumer_ = std::make_unique<OffscreenCaptureSink>(
        this, base::BindRepeating(&OffscreenHostView::AcceptOffscreenFrame, GetWeakPtr()));
    video_consumer_->SetActive(painting_);
    video_consumer_->SetFrameRate(frame_rate_);
  }
}

OffscreenHostView::~OffscreenHostView() {
  // Frame callbacks and a posted resize hold weak pointers to this view; cutting them first keeps
  // them from running on a view that is half gone. The sink holds a plain pointer, so it goes
  // next, while the other members are still whole.
  weak_factory_.InvalidateWeakPtrs();
  video_consumer_.reset();
  LeaveParent();
  // A guest may live longer than this view, and its LeaveParent would otherwise reach into a set
  // that no longer exists.
  for (OffscreenHostView* guest : guests_)
    guest->parent_ = nullptr;
  guests_.clear();
  // The compositor goes before the layer it draws.
  compositor_.reset();
}

void OffscreenHostView::RecomputeFrameInterval() {
  // The division drops the fraction: 60 gives 16666 and 240 gives 4166. It can't divide by zero,
  // because a rate comes from ClampFrameRate, directly or by way of the parent.
  frame_interval_us_ = 1000000 / frame_rate_;
  if (compositor_) {
    compositor_->SetDisplayVSyncParameters(base::TimeTicks::Now(),
                                           base::Microseconds(frame_interval_us_));
  }
}

void OffscreenHostView::SetOffscreenFrameRate(int32_t rate) {
  // With a parent the argument counts for nothing: asking for 90 on the guest of a view at 30
  // leaves 30. Equal rates end the walk here.
  if (parent_) {
    if (parent_->frame_rate_ == frame_rate_)
      return;
    frame_rate_ = parent_->frame_rate_;
  } else {
    frame_rate_ = ClampFrameRate(rate);
  }
  RecomputeFrameInterval();
  if (video_consumer_)
    video_consumer_->SetFrameRate(frame_rate_);
  // This view's rate is already stored, which matters because each guest reads it from parent_ and
  // not from the argument.
  for (OffscreenHostView* guest : guests_)
    guest->SetOffscreenFrameRate(rate);
}

void OffscreenHostView::SetOffscreenPaintingEnabled(bool on) {
  // Compared before painting_ is overwritten, so switching on twice asks for no second full
  // redraw.
  const bool resumed = on && !painting_;
  painting_ = on;
  for (OffscreenHostView* guest : guests_)
    guest->SetOffscreenPaintingEnabled(on);
  // With a capturer the display client stays inactive; waking both would deliver the same frame
  // twice.
  if (video_consumer_)
    video_consumer_->SetActive(on);
  else if (display_client_)
    display_client_->SetActive(on);
  // The frames missed while painting was off are not replayed: one whole frame brings the
  // output up to date (the capturer's first frame after its start is one).
  if (resumed && compositor_ && !video_consumer_)
    compositor_->ScheduleFullRedraw();
}

void OffscreenHostView::SetOffscreenViewSize(const gfx::Size& size) {
  // The size is stored even while a paint holds resizes, so the view's bounds show it at once and
  // the compositor follows later.
  size_ = size;
  ApplyOffscreenSize();
}

gfx::Rect OffscreenHostView::GetOffscreenViewBounds() const {
  return gfx::Rect(origin_, size_);
}

// A view built with a parent but never passed to AddGuestView is missing from guests_, and keeps
// its origin at (0, 0).
void OffscreenHostView::SetBounds(const gfx::Rect& bounds) {
  // Wheels reach a guest only over its place, and in its own coordinates.
  origin_ = parent_ && parent_->guests_.count(this) ? bounds.origin() : gfx::Point();
  SetOffscreenViewSize(bounds.size());
}

gfx::Size OffscreenHostView::GetOffscreenPixelSize() const {
  const gfx::Size size = GetOffscreenViewBounds().size();
  const float scale = device_scale_factor();
  // Rounded down, so no pixel lies partly outside the view: 101 units at scale 1.5 are 151.5 and
  // give 151.
  return gfx::Size(static_cast<int32_t>(std::floor(size.width() * scale)),
                   static_cast<int32_t>(std::floor(size.height() * scale)));
}

bool OffscreenHostView::ApplyOffscreenTransparency() {
  if (!transparent_)
    return false;
  SetOffscreenBackgroundColor(0);
  compositor_->SetBackgroundColor(0);
  return true;
}

void OffscreenHostView::SetOffscreenBackgroundColor(uint32_t argb) {
  if (argb == background_color_)
    return;
  background_color_ = argb;
  root_layer_.SetFillsBoundsOpaquely(IsOpaque(argb));
  root_layer_.SetColor(argb);
}

void OffscreenHostView::InvalidateOffscreenRect(const gfx::Rect& rect) {
  if (compositor_)
    compositor_->ScheduleRedrawRect(ScaleToEnclosingRect(rect, device_scale_factor()));
}

void OffscreenHostView::RefreshOffscreenSurfaces(bool force) {
  // Zero can only mean that no interval was computed yet, since the highest rate still gives 4166.
  if (frame_interval_us_ == 0)
    RecomputeFrameInterval();
  const float new_scale = display::Screen::GetScreen()->GetPrimaryDisplay().device_scale_factor();
  const float old_scale = device_scale_factor();
  set_device_scale_factor(new_scale);
  const gfx::Size size_dip = GetOffscreenViewBounds().size();
  if (!force && new_scale == old_scale && size_dip == root_layer_.bounds().size())
    return;
  root_layer_.SetBounds(gfx::Rect(size_dip));
  // The compositor takes the scale it had until now; a changed display scale reaches it at the
  // next refresh.
  const gfx::Size pixel_size(static_cast<int32_t>(std::floor(size_dip.width() * old_scale)),
                             static_cast<int32_t>(std::floor(size_dip.height() * old_scale)));
  if (compositor_)
    compositor_->SetScaleAndSize(old_scale, pixel_size);
  if (content::WidgetHost* host = GetWidgetHost())
    host->SynchronizeVisualProperties();
}

void OffscreenHostView::ApplyOffscreenSize() {
  // Only the flag is needed here: size_ already holds the latest size, so many changes end in one
  // refresh.
  if (resize_held_) {
    resize_pending_ = true;
    return;
  }
  RefreshOffscreenSurfaces(/*force=*/true);
}

void OffscreenHostView::AcceptOffscreenFrame(const gfx::Rect& damage, const gfx::Bitmap& bitmap) {
  gfx::Bitmap backing;
  // The view decides the alpha type, not the incoming bitmap: the display client labels its frames
  // premultiplied even for an opaque view.
  const gfx::ImageInfo info{
      bitmap.width(), bitmap.height(),
      transparent_ ? gfx::AlphaType::kPremultiplied : gfx::AlphaType::kOpaque};
  if (!bitmap.IsEmpty() && backing.AllocatePixels(info) && bitmap.HasPixels()) {
    backing.WritePixels(info, {bitmap.pixels(), bitmap.ComputeByteSize()}, bitmap.row_bytes(), 0,
                        0);
  }
  // Replaced even when nothing was copied, so an empty incoming bitmap leaves an empty backing and
  // not the previous frame.
  backing_ = std::move(backing);
  ComposeOffscreenFrame(damage);
}

void OffscreenHostView::ComposeOffscreenFrame(const gfx::Rect& damage) {
  // Until ReleaseResizeHold, a size set by a listener is only noted, so the compositor is not
  // resized in the middle of the callback.
  resize_held_ = true;
  // TODO: popups and toolkit overlays composed over the backing; with neither, the frame is the
  // backing itself.
  const gfx::Rect clipped = gfx::IntersectRects(gfx::Rect(GetOffscreenPixelSize()), damage);
  // The listeners may end the page, and this view with it: the callback and the frame must
  // outlive the call.
  base::WeakPtr<OffscreenHostView> self = GetWeakPtr();
  const OffscreenPaintCallback callback = paint_callback_;
  const gfx::Bitmap frame = backing_;
  callback.Run(clipped, frame);
  if (self)
    ReleaseResizeHold();
}

void OffscreenHostView::ReleaseResizeHold() {
  if (!resize_held_)
    return;
  resize_held_ = false;
  if (!resize_pending_)
    return;
  // The posted task goes through ApplyOffscreenSize, so if another paint holds resizes by then, it
  // sets this flag again and waits for that paint's end.
  resize_pending_ = false;
  // After the paint callback, once, however many sizes came meanwhile.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&OffscreenHostView::ApplyOffscreenSize, GetWeakPtr()));
}

// No guest is looked up here, unlike for wheels: the event goes to this view's own widget with its
// position unchanged.
void OffscreenHostView::OffscreenForwardMouseEvent(const content::WebMouseEvent& event) {
  // TODO: toolkit overlays and popups under the point take the event first.
  if (content::WidgetHost* host = GetWidgetHost())
    host->ForwardMouseEvent(event);
}

void OffscreenHostView::OffscreenForwardWheelEvent(const content::WebMouseWheelEvent& event) {
  // TODO: toolkit overlays and popups under the point, and the scroll phases a touchpad adds.
  const gfx::Point point = RoutingPoint(event);
  for (OffscreenHostView* guest : guests_) {
    content::WidgetHost* guest_host = guest->GetWidgetHost();
    if (!guest_host || !guest_host->GetView())
      continue;
    const gfx::Rect bounds = guest_host->GetView()->GetViewBounds();
    if (!bounds.Contains(point))
      continue;
    // The caller's event is const, so a copy is moved into the guest's coordinates: (55, 45) over
    // a guest at (50, 40) becomes (5, 5). The untruncated position is used, which keeps fractions.
    content::WebMouseWheelEvent moved = event;
    moved.position_in_widget = gfx::PointF(event.position_in_widget.x() - bounds.x(),
                                           event.position_in_widget.y() - bounds.y());
    moved.position_in_screen = moved.position_in_widget;
    // The guest searches its own guests in turn, which is why the position must be relative to it
    // already.
    guest->OffscreenForwardWheelEvent(moved);
    return;
  }
  if (content::WidgetHost* host = GetWidgetHost())
    host->ForwardWheelEvent(event);
}

void OffscreenHostView::AddGuestView(OffscreenHostView* guest) {
  // A view that was its own guest would make the rate and painting walks call themselves without
  // end.
  if (!guest || guest == this)
    return;
  // Leaving first keeps a guest out of two sets; the former parent would otherwise go on steering
  // it.
  guest->LeaveParent();
  guest->parent_ = this;
  guests_.insert(guest);
  // Needs parent_ set above, because the guest takes the rate from there.
  guest->SetOffscreenFrameRate(frame_rate_);
  guest->SetOffscreenPaintingEnabled(painting_);
}

void OffscreenHostView::LeaveParent() {
  if (parent_)
    parent_->guests_.erase(this);
  parent_ = nullptr;
  // The origin was a place in the parent's view and means nothing without one.
  origin_ = gfx::Point();
}

void OffscreenHostView::Show() {
  if (showing_)
    return;
  showing_ = true;
  compositor_->SetVisible(true);
  if (content::WidgetHost* host = GetWidgetHost())
    host->WasShown();
}

void OffscreenHostView::Hide() {
  if (!showing_)
    return;
  // The reverse of Show: the widget host hears of the hiding while the compositor is still
  // visible.
  if (content::WidgetHost* host = GetWidgetHost())
    host->WasHidden();
  compositor_->SetVisible(false);
  showing_ = false;
}

void OffscreenHostView::DidNavigate() {
  // Forced, because scale and size are often unchanged by a navigation and the refresh would then
  // return early.
  RefreshOffscreenSurfaces(/*force=*/true);
  // A new document: the whole view changes.
  compositor_->ScheduleFullRedraw();
}

void OffscreenHostView::Destroy() {
  if (!destroyed_) {
    destroyed_ = true;
    // The ties to parent and guests are cut before Hide calls out to the widget host. The
    // destructor repeats these steps on an empty set, without effect.
    LeaveParent();
    for (OffscreenHostView* guest : guests_)
      guest->parent_ = nullptr;
    guests_.clear();
    Hide();
  }
  delete this;
}

std::unique_ptr<ui::HostDisplayClient> OffscreenHostView::CreateHostDisplayClient() {
  // Both callbacks are bound weakly, since the client belongs to the compositor. The second one
  // reports draws even while the client is inactive, which is how a capturer learns of new pixels.
  auto client = std::make_unique<OffscreenDisplayClient>(
      base::BindRepeating(&OffscreenHostView::AcceptOffscreenFrame, GetWeakPtr()),
      base::BindRepeating(&OffscreenHostView::NotifyCaptureSourceDamaged, GetWeakPtr()));
  display_client_ = client.get();
  // With a capturer the software output only draws: the capturer hands the frames on.
  display_client_->SetActive(painting_ && !video_consumer_);
  return client;
}

std::unique_ptr<content::FrameSinkVideoCapturer> OffscreenHostView::CreateVideoCapturer() {
  return std::make_unique<content::FrameSinkVideoCapturer>(this);
}

gfx::Bitmap OffscreenHostView::GetCaptureFrame() const {
  // Works for an inactive client too, as CurrentFrame does not look at the active flag; before a
  // client exists the frame is empty.
  return display_client_ ? display_client_->CurrentFrame() : gfx::Bitmap();
}

}  // namespace brindlex
