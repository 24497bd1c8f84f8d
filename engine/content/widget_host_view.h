// WidgetHostView: what shows a render widget: its bounds, visibility, background colour and
// focus, and the way input from the embedder reaches the widget. The page's contents view
// (page_contents_view.h) makes one for each widget; an embedder that paints pages itself (an
// offscreen page) supplies its own subclass.
//
// The base class keeps the screen information (the device scale factor) and forwards input to
// the widget host; a subclass answers the rest. DefaultWidgetHostView is the engine's own, for
// pages whose embedder gives no contents view: a window shows it, so it only keeps the state.
//
// Ownership: made by the page's contents view, registered with its widget host at construction;
// the widget host ends it with Destroy(), which deletes it unless a subclass says otherwise.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_WIDGET_HOST_VIEW_H_
#define ENGINE_CONTENT_WIDGET_HOST_VIEW_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/content/frame_sink_video_capturer.h"
#include "engine/content/web_input_event.h"
#include "engine/ui/geometry.h"

namespace content {

class WidgetHost;

class WidgetHostView {
 public:
  // Registers with `host` (SetView); `host` may be null for a view that shows nothing yet.
  explicit WidgetHostView(WidgetHost* host);
  WidgetHostView(const WidgetHostView&) = delete;
  WidgetHostView& operator=(const WidgetHostView&) = delete;
  // Leaves its widget host.
  virtual ~WidgetHostView();

  WidgetHost* GetWidgetHost() const { return host_; }

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsShowing() const = 0;
  virtual void SetSize(const gfx::Size& size) = 0;
  // Only the size of `bounds` counts where the view has no place of its own on a screen.
  virtual void SetBounds(const gfx::Rect& bounds) = 0;
  virtual gfx::Rect GetViewBounds() const = 0;
  virtual void SetBackgroundColor(uint32_t argb) = 0;
  virtual std::optional<uint32_t> GetBackgroundColor() const = 0;
  virtual void Focus();
  virtual void Blur();
  virtual bool HasFocus() const;
  // The page's main frame committed a new document.
  virtual void DidNavigate() {}
  // The engine ends the view: deletes it.
  virtual void Destroy();
  // A capturer of what the view shows; null for a view that shows nothing it can read.
  virtual std::unique_ptr<FrameSinkVideoCapturer> CreateVideoCapturer() { return nullptr; }

  // The device scale factor of the screen the view is on (1 until a subclass learns another).
  float device_scale_factor() const { return device_scale_factor_; }
  void set_device_scale_factor(float scale) { device_scale_factor_ = scale; }

  // Input from the embedder, to the widget host.
  virtual void ProcessMouseEvent(const WebMouseEvent& event);
  virtual void ProcessMouseWheelEvent(const WebMouseWheelEvent& event);

 protected:
  // For a subclass whose widget host goes first.
  void ForgetWidgetHost() { host_ = nullptr; }

 private:
  WidgetHost* host_;
  float device_scale_factor_ = 1;
};

// What it shows, to a capturer: the colour the page is drawn on (white until the page says), at
// its size in pixels, the device scale factor rounded up.
class DefaultWidgetHostView : public WidgetHostView, public CaptureSource {
 public:
  explicit DefaultWidgetHostView(WidgetHost* host);
  ~DefaultWidgetHostView() override;

  void Show() override;
  void Hide() override;
  bool IsShowing() const override { return showing_; }
  void SetSize(const gfx::Size& size) override;
  void SetBounds(const gfx::Rect& bounds) override;
  gfx::Rect GetViewBounds() const override { return bounds_; }
  void SetBackgroundColor(uint32_t argb) override;
  std::optional<uint32_t> GetBackgroundColor() const override { return background_color_; }
  std::unique_ptr<FrameSinkVideoCapturer> CreateVideoCapturer() override;

  // CaptureSource:
  gfx::Bitmap GetCaptureFrame() const override;

 private:
  // The whole view changed.
  void NotifyRedrawn();

  bool showing_;
  gfx::Rect bounds_;
  std::optional<uint32_t> background_color_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_WIDGET_HOST_VIEW_H_
