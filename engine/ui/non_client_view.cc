#include "engine/ui/non_client_view.h"

#include "engine/ui/native_widget.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_delegate.h"

namespace views {

ClientView::ClientView(Widget* widget, View* contents_view)
    : widget_(widget), contents_view_(contents_view) {
  if (contents_view_)
    AddChildView(contents_view_);
}

void ClientView::Layout() {
  if (contents_view_)
    contents_view_->SetBoundsRect(GetLocalBounds());
  View::Layout();
}

gfx::Size ClientView::GetMinimumSize() const {
  return contents_view_ ? contents_view_->GetMinimumSize() : gfx::Size();
}

gfx::Size ClientView::GetMaximumSize() const {
  return contents_view_ ? contents_view_->GetMaximumSize() : gfx::Size();
}

gfx::Rect NonClientFrameView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  Widget* widget = GetWidget();
  if (!widget || !widget->native_widget())
    return client_bounds;
  return widget->native_widget()->GetWindowBoundsForClientBounds(client_bounds);
}

View* NonClientFrameView::GetEventHandlerForRect(View* root, const gfx::Rect& rect) {
  return DefaultEventHandlerForRect(root, rect);
}

View* NonClientFrameView::DefaultEventHandlerForRect(View* root, const gfx::Rect& rect) {
  View* target = root;
  gfx::Point point = rect.origin();
  for (bool descended = true; descended;) {
    descended = false;
    const auto& children = target->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      View* child = *it;
      if (!child->GetVisible() || !child->bounds().Contains(point))
        continue;
      point.Offset(-child->x(), -child->y());
      target = child;
      descended = true;
      break;
    }
  }
  return target;
}

void NonClientView::SetFrameView(std::unique_ptr<NonClientFrameView> frame_view) {
  if (frame_view_)
    delete RemoveChildViewT(frame_view_).release();
  frame_view_ = frame_view.get();
  // The frame is drawn under the client view.
  AddChildViewAt(frame_view.release(), 0);
  InvalidateLayout();
}

void NonClientView::SetClientView(std::unique_ptr<ClientView> client_view) {
  if (client_view_)
    delete RemoveChildViewT(client_view_).release();
  client_view_ = client_view.get();
  AddChildView(client_view.release());
  InvalidateLayout();
}

int NonClientView::NonClientHitTest(const gfx::Point& point) {
  return frame_view_ ? frame_view_->NonClientHitTest(point) : ui::HTCLIENT;
}

gfx::Rect NonClientView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  return frame_view_ ? frame_view_->GetWindowBoundsForClientBounds(client_bounds) : client_bounds;
}

void NonClientView::Layout() {
  if (frame_view_)
    frame_view_->SetBoundsRect(GetLocalBounds());
  if (client_view_)
    client_view_->SetBoundsRect(frame_view_ ? frame_view_->GetBoundsForClientView()
                                            : GetLocalBounds());
  View::Layout();
}

gfx::Size NonClientView::GetMinimumSize() const {
  return frame_view_ ? frame_view_->GetMinimumSize() : gfx::Size();
}

gfx::Size NonClientView::GetMaximumSize() const {
  return frame_view_ ? frame_view_->GetMaximumSize() : gfx::Size();
}

}  // namespace views
