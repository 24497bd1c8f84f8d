// OffscreenContentsView: the page view of an offscreen page. The page's contents object makes it
// (transparency, paint callback) and hands it to the engine with the page's creation parameters;
// the engine asks it for the views of the page's widgets, which are always OffscreenHostViews.
// It keeps the painting switch and the frame rate for views made later, and follows the content
// size of the window that owns the page (SetObservedHostWindow).
//
//   auto* view = new OffscreenContentsView(transparent, paint_callback);
//   params.view = view;                           // the page owns it from here on
//   auto page = content::PageContents::Create(params);
//   view->AttachOffscreenPageContents(page.get());
//
// Ownership: the page owns it. Threading: UI thread.
#ifndef SRC_UI_OFFSCREEN_CONTENTS_VIEW_H_
#define SRC_UI_OFFSCREEN_CONTENTS_VIEW_H_

#include <cstdint>

#include "engine/base/weak_ptr.h"
#include "engine/content/page_contents_view.h"
#include "src/ui/host_window_observer.h"
#include "src/ui/offscreen_host_view.h"

namespace content {
class PageContents;
}

namespace brindlex {

class HostWindow;

class OffscreenContentsView : public content::PageContentsView, public HostWindowObserver {
 public:
  OffscreenContentsView(bool transparent, OffscreenPaintCallback paint_callback);
  ~OffscreenContentsView() override;

  void AttachOffscreenPageContents(content::PageContents* contents);
  // Follows `window`'s content size (none: 0 × 0) from now on.
  void SetObservedHostWindow(HostWindow* window);
  HostWindow* host_window() const { return host_window_.get(); }

  void SetPainting(bool painting);
  bool IsPainting() const;
  // Kept as given for views made later; the page's view clamps it to 1..240.
  void SetFrameRate(int32_t frame_rate);
  int32_t GetFrameRate() const;
  bool transparent() const { return transparent_; }

  // The view of the page's main widget, or null.
  OffscreenHostView* GetPageView() const;

  // content::PageContentsView:
  content::WidgetHostView* CreateViewForWidget(content::WidgetHost* host) override;
  content::WidgetHostView* CreateViewForChildWidget(content::WidgetHost* host) override;
  views::ToolkitWindow* GetNativeView() const override;
  views::ToolkitWindow* GetTopLevelNativeWindow() const override;
  gfx::Rect GetContainerBounds() const override;
  void RenderViewReady() override;
  // A guest painted offscreen follows this page's frame rate and painting switch, and takes the
  // wheels over it.
  void InnerPageAttached(content::PageContents* inner) override;
  void InnerPageDetached(content::PageContents* inner) override;

  // HostWindowObserver:
  void OnResized() override;
  void OnClosed() override;

 private:
  gfx::Size HostWindowContentSize() const;

  base::WeakPtr<HostWindow> host_window_;
  const bool transparent_;
  bool painting_ = true;
  int32_t frame_rate_ = kDefaultOffscreenFrameRate;
  const OffscreenPaintCallback paint_callback_;
  content::PageContents* contents_ = nullptr;
};

}  // namespace brindlex

#endif  // SRC_UI_OFFSCREEN_CONTENTS_VIEW_H_
