// PageContentsView: the view of a whole page, which makes the views of the page's widgets and
// says where the page sits. The engine makes its own (a window shows the page) unless the
// embedder hands one in with the page's creation parameters (CreateParams::view), as an
// offscreen page does.
//
// Ownership: the page owns its contents view from its creation on; the views it makes belong to
// their widget hosts. Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_VIEW_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_VIEW_H_

#include "engine/ui/geometry.h"

namespace views {
class ToolkitWindow;
}

namespace content {

class PageContents;
class WidgetHost;
class WidgetHostView;

class PageContentsView {
 public:
  virtual ~PageContentsView() = default;

  // The view of the page's own widget; the widget host's view when it has one already.
  virtual WidgetHostView* CreateViewForWidget(WidgetHost* host) = 0;
  // The view of a popup or child widget of the page.
  virtual WidgetHostView* CreateViewForChildWidget(WidgetHost* host) = 0;
  // Where the page is shown, when it is shown in a window.
  virtual views::ToolkitWindow* GetNativeView() const = 0;
  virtual views::ToolkitWindow* GetTopLevelNativeWindow() const = 0;
  // The page's bounds in its container.
  virtual gfx::Rect GetContainerBounds() const = 0;
  // The page's renderer is ready to draw.
  virtual void RenderViewReady() {}
  // A page was attached into a frame of this one (an embedded guest), or detached from it.
  virtual void InnerPageAttached(PageContents* inner) {}
  virtual void InnerPageDetached(PageContents* inner) {}
};

// The engine's own: the views it makes only keep their state (widget_host_view.h).
class DefaultPageContentsView : public PageContentsView {
 public:
  WidgetHostView* CreateViewForWidget(WidgetHost* host) override;
  WidgetHostView* CreateViewForChildWidget(WidgetHost* host) override;
  // TODO: the toolkit window of the window that shows the page.
  views::ToolkitWindow* GetNativeView() const override { return nullptr; }
  views::ToolkitWindow* GetTopLevelNativeWindow() const override { return nullptr; }
  gfx::Rect GetContainerBounds() const override { return gfx::Rect(); }
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_VIEW_H_
