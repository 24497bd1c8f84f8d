// The views that fill a widget: the NonClientView holds the frame view (title bar, borders) and,
// inside it, the ClientView (the embedder's contents).
//
// NonClientFrameView is the embedder-replaceable frame: it places the client view, converts
// between client and window bounds, answers the non-client hit test and chooses which view takes
// a located event. The default frame is the system's own when the widget uses the native frame
// (window bounds from the system's frame metrics) and none otherwise (client = window).
//
// ClientView asks whether the window may close.
//
// Ownership: the widget owns the non-client view, which owns the frame and client views.
// Threading: UI thread.
#ifndef ENGINE_UI_NON_CLIENT_VIEW_H_
#define ENGINE_UI_NON_CLIENT_VIEW_H_

#include <memory>

#include "engine/ui/hit_testing.h"
#include "engine/ui/view.h"

namespace views {

class Widget;

class ClientView : public View {
 public:
  ClientView(Widget* widget, View* contents_view);

  // False keeps the window open: the widget does not close.
  virtual bool CanClose() { return true; }
  View* contents_view() const { return contents_view_; }
  Widget* widget() const { return widget_; }

  // View:
  void Layout() override;
  gfx::Size GetMinimumSize() const override;
  gfx::Size GetMaximumSize() const override;
  const char* GetClassName() const override { return "ClientView"; }

 private:
  Widget* widget_;
  View* contents_view_;
};

class NonClientFrameView : public View {
 public:
  NonClientFrameView() = default;

  // The client view's bounds in this view.
  virtual gfx::Rect GetBoundsForClientView() const { return GetLocalBounds(); }
  // Window bounds (screen pixels) for client bounds (screen pixels).
  virtual gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const;
  // A ui::HitTestCode for a point in this view.
  virtual int NonClientHitTest(const gfx::Point& point) { return ui::HTCLIENT; }
  // The view that takes a located event in `rect` of `root` (this view); the default: the deepest
  // visible child holding the rectangle's origin.
  virtual View* GetEventHandlerForRect(View* root, const gfx::Rect& rect);
  const char* GetClassName() const override { return "NonClientFrameView"; }

  // The ordinary targeting, for frames that override it.
  View* DefaultEventHandlerForRect(View* root, const gfx::Rect& rect);
};

class NonClientView : public View {
 public:
  NonClientView() = default;

  void SetFrameView(std::unique_ptr<NonClientFrameView> frame_view);
  void SetClientView(std::unique_ptr<ClientView> client_view);
  NonClientFrameView* frame_view() const { return frame_view_; }
  ClientView* client_view() const { return client_view_; }

  bool CanClose() { return !client_view_ || client_view_->CanClose(); }
  int NonClientHitTest(const gfx::Point& point);
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const;

  // View:
  void Layout() override;
  gfx::Size GetMinimumSize() const override;
  gfx::Size GetMaximumSize() const override;
  const char* GetClassName() const override { return "NonClientView"; }

 private:
  NonClientFrameView* frame_view_ = nullptr;
  ClientView* client_view_ = nullptr;
};

}  // namespace views

#endif  // ENGINE_UI_NON_CLIENT_VIEW_H_
