/*
 * Supplies the default answers a widget gets from its delegate, a plain client view around the
 * contents and no frame view, and ends the delegate's service to its widget.
 */
#include "engine/ui/widget_delegate.h"

#include "engine/ui/non_client_view.h"
#include "engine/ui/widget.h"

namespace views {

WidgetDelegate::WidgetDelegate() = default;

WidgetDelegate::~WidgetDelegate() = default;

void WidgetDelegate::SetCanResize(bool can) {
  can_resize_ = can;
  if (widget_)
    widget_->OnSizeConstraintsChanged();
}

std::unique_ptr<ClientView> WidgetDelegate::CreateClientView(Widget* widget) {
  return std::make_unique<ClientView>(widget, GetContentsView());
}

std::unique_ptr<NonClientFrameView> WidgetDelegate::CreateNonClientFrameView(Widget* widget) {
  return nullptr;
}

void WidgetDelegate::RegisterDeleteDelegateCallback(base::OnceClosure callback) {
  delete_delegate_callbacks_.push_back(std::move(callback));
}

// The flag and callbacks move to locals first, because a callback may destroy this object;
// afterwards the loop and the test touch locals alone.
void WidgetDelegate::DeleteDelegate() {
  bool owned = owned_by_widget_;
  std::vector<base::OnceClosure> callbacks = std::move(delete_delegate_callbacks_);
  widget_ = nullptr;
  // The callbacks may delete this delegate when the widget does not own it.
  for (base::OnceClosure& callback : callbacks)
    std::move(callback).Run();
  if (owned)
    delete this;
}

}  // namespace views
