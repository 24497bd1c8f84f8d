// WidgetDelegate: what a widget asks of its embedder: title, contents, the initially focused view,
// abilities, the client and frame views, and whether events go down to a child view. It also
// hears that the widget moved, and when the widget lets go of it.
//
// Ownership: the widget owns the delegate when SetOwnedByWidget(true) (the default) and deletes it
// in DeleteDelegate(); otherwise the embedder owns it and hears DeleteDelegate() through the
// callbacks it registered.
// Threading: UI thread.
#ifndef ENGINE_UI_WIDGET_DELEGATE_H_
#define ENGINE_UI_WIDGET_DELEGATE_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"

namespace views {

class ClientView;
class NonClientFrameView;
class View;
class Widget;

class WidgetDelegate {
 public:
  WidgetDelegate();
  WidgetDelegate(const WidgetDelegate&) = delete;
  WidgetDelegate& operator=(const WidgetDelegate&) = delete;
  virtual ~WidgetDelegate();

  // The widget this delegate serves, set by Widget::Init.
  Widget* GetWidget() const { return widget_; }

  virtual std::u16string GetWidgetTitle() const { return std::u16string(); }
  // The view that fills the client area; null for none.
  virtual View* GetContentsView() { return nullptr; }
  virtual View* GetInitiallyFocusedView() { return nullptr; }

  virtual bool CanMaximize() const { return can_maximize_; }
  virtual bool CanMinimize() const { return can_minimize_; }
  virtual bool CanResize() const { return can_resize_; }
  virtual bool CanActivate() const { return can_activate_; }
  void SetCanMaximize(bool can) { can_maximize_ = can; }
  void SetCanMinimize(bool can) { can_minimize_ = can; }
  // Tells the widget that the size constraints may have changed.
  void SetCanResize(bool can);
  void SetCanActivate(bool can) { can_activate_ = can; }

  // Whether a located event at `location` (root coordinates) goes down into `child`.
  virtual bool ShouldDescendIntoChildForEventHandling(View* child, const gfx::Point& location) {
    return true;
  }

  // The widget owns what these return. Null: the toolkit's default.
  virtual std::unique_ptr<ClientView> CreateClientView(Widget* widget);
  virtual std::unique_ptr<NonClientFrameView> CreateNonClientFrameView(Widget* widget);

  virtual void OnWidgetMove() {}
  // The widget is closing.
  virtual void WindowClosing() {}

  void SetOwnedByWidget(bool owned) { owned_by_widget_ = owned; }
  bool owned_by_widget() const { return owned_by_widget_; }
  // Run once, in order, when the widget lets go of the delegate.
  void RegisterDeleteDelegateCallback(base::OnceClosure callback);

  base::WeakPtr<WidgetDelegate> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  friend class Widget;
  // Runs the delete-delegate callbacks, then deletes the delegate when the widget owns it.
  void DeleteDelegate();

  Widget* widget_ = nullptr;
  bool can_maximize_ = false;
  bool can_minimize_ = false;
  bool can_resize_ = false;
  bool can_activate_ = true;
  bool owned_by_widget_ = true;
  std::vector<base::OnceClosure> delete_delegate_callbacks_;
  base::WeakPtrFactory<WidgetDelegate> weak_factory_{this};
};

}  // namespace views

#endif  // ENGINE_UI_WIDGET_DELEGATE_H_
