/*
 * Makes the offscreen views of a page's widgets and carries painting, frame rate, transparency and
 * window size to them. Setters store their value and also pass it to the page's current view, if
 * there is one, so the order of setting and view creation does not matter. Getters prefer the live
 * view's answer over the stored one. The window is held weakly and observed, and its content size
 * reaches the view through OnResized.
 */
#include "src/ui/offscreen_contents_view.h"

#include <utility>

#include "engine/content/page_contents.h"
#include "engine/content/widget_host.h"
#include "src/ui/host_window.h"

namespace brindlex {

OffscreenContentsView::OffscreenContentsView(bool transparent,
                                             OffscreenPaintCallback paint_callback)
    : transparent_(transparent), paint_callback_(std::move(paint_callback)) {}

OffscreenContentsView::~OffscreenContentsView() {
  if (HostWindow* window = host_window_.get())
    window->RemoveObserver(this);
}

void OffscreenContentsView::AttachOffscreenPageContents(content::PageContents* contents) {
  contents_ = contents;
  // The main widget may already have its view when the page is attached; if not, RenderViewReady
  // applies the transparency later.
  if (OffscreenHostView* view = GetPageView())
    view->ApplyOffscreenTransparency();
}

void OffscreenContentsView::SetObservedHostWindow(HostWindow* window) {
  // Leaving the old window first keeps this observer registered once, even when the same window is
  // set again.
  if (HostWindow* old_window = host_window_.get())
    old_window->RemoveObserver(this);
  host_window_ = window ? window->GetWeakPtr() : base::WeakPtr<HostWindow>();
  if (window)
    window->AddObserver(this);
  // No resize event comes from merely changing windows, so the new size is pushed here; a null
  // window yields an empty size.
  OnResized();
}

void OffscreenContentsView::SetPainting(bool painting) {
  painting_ = painting;
  if (OffscreenHostView* view = GetPageView())
    view->SetOffscreenPaintingEnabled(painting);
}

bool OffscreenContentsView::IsPainting() const {
  OffscreenHostView* view = GetPageView();
  return view ? view->painting() : painting_;
}

void OffscreenContentsView::SetFrameRate(int32_t frame_rate) {
  frame_rate_ = frame_rate;
  if (OffscreenHostView* view = GetPageView())
    view->SetOffscreenFrameRate(frame_rate);
}

int32_t OffscreenContentsView::GetFrameRate() const {
  OffscreenHostView* view = GetPageView();
  // The two can differ, because the view clamps its rate and the stored one stays as given.
  return view ? view->frame_rate() : frame_rate_;
}

OffscreenHostView* OffscreenContentsView::GetPageView() const {
  // Null before a page is attached, and also while its main widget has no view, so callers check
  // the result.
  if (!contents_)
    return nullptr;
  // Every view this page view makes is an offscreen one.
  return static_cast<OffscreenHostView*>(contents_->GetMainWidgetHostView());
}

content::WidgetHostView* OffscreenContentsView::CreateViewForWidget(content::WidgetHost* host) {
  // A widget that already has a view keeps it; making another would leave two views for one host.
  if (content::WidgetHostView* existing = host->GetView())
    return existing;
  return new OffscreenHostView(transparent_, painting_, GetFrameRate(), paint_callback_, host,
                               /*parent=*/nullptr, HostWindowContentSize());
}

content::WidgetHostView* OffscreenContentsView::CreateViewForChildWidget(
    content::WidgetHost* host) {
  // TODO: the outer page's view when the page is embedded in another one.
  OffscreenHostView* parent = GetPageView();
  // Before the page has a view, the child gets a null parent and the stored frame rate.
  return new OffscreenHostView(transparent_, painting_,
                               parent ? parent->frame_rate() : GetFrameRate(), paint_callback_,
                               host, parent, HostWindowContentSize());
}

views::ToolkitWindow* OffscreenContentsView::GetNativeView() const {
  HostWindow* window = host_window_.get();
  return window ? window->GetToolkitWindow() : nullptr;
}

views::ToolkitWindow* OffscreenContentsView::GetTopLevelNativeWindow() const {
  return GetNativeView();
}

gfx::Rect OffscreenContentsView::GetContainerBounds() const {
  OffscreenHostView* view = GetPageView();
  return view ? view->GetOffscreenViewBounds() : gfx::Rect();
}

void OffscreenContentsView::RenderViewReady() {
  if (OffscreenHostView* view = GetPageView())
    view->ApplyOffscreenTransparency();
}

namespace {

// The offscreen view of an inner page, when it is painted offscreen.
OffscreenHostView* OffscreenViewOf(content::PageContents* page) {
  // The flag guards the cast below: a page created without it may have a view of another type.
  if (!page || !page->create_params().offscreen)
    return nullptr;
  return static_cast<OffscreenHostView*>(page->GetMainWidgetHostView());
}

}  // namespace

void OffscreenContentsView::InnerPageAttached(content::PageContents* inner) {
  OffscreenHostView* view = GetPageView();
  OffscreenHostView* guest = OffscreenViewOf(inner);
  if (view && guest)
    view->AddGuestView(guest);
}

void OffscreenContentsView::InnerPageDetached(content::PageContents* inner) {
  OffscreenHostView* guest = OffscreenViewOf(inner);
  // A guest that now hangs under a different view is left where it is.
  if (guest && guest->parent() == GetPageView())
    guest->LeaveParent();
}

void OffscreenContentsView::OnResized() {
  if (OffscreenHostView* view = GetPageView())
    view->SetOffscreenViewSize(HostWindowContentSize());
}

void OffscreenContentsView::OnClosed() {
  if (HostWindow* window = host_window_.get())
    window->RemoveObserver(this);
  // Clearing the pointer keeps the destructor from removing the observer again. OnResized is not
  // called, so the current view keeps its last size, while views made from now on start at 0 by 0.
  host_window_.reset();
}

gfx::Size OffscreenContentsView::HostWindowContentSize() const {
  HostWindow* window = host_window_.get();
  return window ? window->GetContentAreaBounds().size() : gfx::Size();
}

}  // namespace brindlex
