/*
 * Keeps a tree of views linked by plain pointers, and passes layout, theme and paint down it while
 * invalidation climbs up. Only the root's widget pointer is consulted, so a view reaches its
 * widget and focus manager by walking its parents. That is why focus is settled before a view is
 * unlinked. Geometry changes mark layout as pending, and a view's next resize, move or layout pass
 * does the work.
 */
#include "engine/ui/view.h"

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/ui/focus_manager.h"
#include "engine/ui/native_theme.h"
#include "engine/ui/widget.h"

namespace views {

View::View() = default;

View::~View() {
  // Must come before unlinking, while the parent chain still leads to the focus manager.
  if (FocusManager* focus_manager = GetFocusManager())
    focus_manager->ViewRemoved(this);
  if (parent_)
    std::erase(parent_->children_, this);
  // The list is moved out and each parent pointer cleared, so a child's destructor does not edit
  // the list being walked.
  std::vector<View*> children = std::move(children_);
  for (View* child : children) {
    child->parent_ = nullptr;
    if (!child->owned_by_client_)
      delete child;
  }
}

View* View::AddChildView(View* view) {
  return AddChildViewAt(view, children_.size());
}

View* View::AddChildViewAt(View* view, size_t index) {
  CHECK(view);
  // A cycle would make every walk up the parents endless.
  CHECK(view != this && !view->Contains(this)) << "a view cannot hold itself ";
  if (view->parent_ == this) {
    ReorderChildView(view, index);
    return view;
  }
  if (view->parent_)
    view->parent_->RemoveChildView(view);
  // Clamped after any detaching.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->parent_ = this;
  InvalidateLayout();
  return view;
}

void View::RemoveChildView(View* view) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end())
    return;
  // Runs while the view is still attached, so the focus manager can still be found from it.
  if (FocusManager* focus_manager = GetFocusManager())
    focus_manager->ViewRemoved(view);
  children_.erase(it);
  view->parent_ = nullptr;
  InvalidateLayout();
}

std::unique_ptr<View> View::RemoveChildViewT(View* view) {
  // A view that is not a child yields null, so the caller never gets ownership of something held
  // elsewhere.
  if (!GetIndexOf(view))
    return nullptr;
  RemoveChildView(view);
  return std::unique_ptr<View>(view);
}

void View::RemoveAllChildViews() {
  while (!children_.empty()) {
    View* child = children_.back();
    RemoveChildView(child);
    if (!child->owned_by_client_)
      delete child;
  }
}

void View::ReorderChildView(View* view, size_t index) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end())
    return;
  children_.erase(it);
  // Clamped after the erase: with children A, B, C, re-adding A passes index 3, which becomes 2
  // and gives B, C, A.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), view);
  SchedulePaint();
}

// A view contains itself; null is contained by none.
bool View::Contains(const View* view) const {
  for (const View* v = view; v; v = v->parent_) {
    if (v == this)
      return true;
  }
  return false;
}

std::optional<size_t> View::GetIndexOf(const View* view) const {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end())
    return std::nullopt;
  return static_cast<size_t>(it - children_.begin());
}

const char* View::GetClassName() const {
  return "View";
}

void View::SetBoundsRect(const gfx::Rect& bounds) {
  if (bounds == bounds_)
    return;
  gfx::Rect previous = bounds_;
  bounds_ = bounds;
  // A pure move leaves the layout valid. The hook below sees the new bounds and runs before any
  // pending layout.
  if (previous.size() != bounds.size())
    InvalidateLayout();
  OnBoundsChanged(previous);
  SchedulePaint();
  if (needs_layout_)
    Layout();
}

gfx::Rect View::GetBoundsInScreen() const {
  gfx::Point origin;
  ConvertPointToScreen(this, &origin);
  return gfx::Rect(origin, size());
}

// Adds up the offsets to the root, then the client area's origin. With a view at (5, 6) in a root
// at (0, 0) and a client area at (100, 200), point (1, 1) becomes (106, 207).
void View::ConvertPointToScreen(const View* view, gfx::Point* point) {
  const View* v = view;
  const View* root = view;
  for (; v; v = v->parent_) {
    point->Offset(v->x(), v->y());
    root = v;
  }
  if (root->widget_) {
    gfx::Rect client = root->widget_->GetClientAreaBoundsInScreen();
    point->Offset(client.x(), client.y());
  }
}

void View::ConvertPointFromScreen(const View* view, gfx::Point* point) {
  gfx::Point origin;
  ConvertPointToScreen(view, &origin);
  point->Offset(-origin.x(), -origin.y());
}

void View::Layout() {
  // An override should place its children first and then call this, because resizing a child marks
  // its ancestors again.
  needs_layout_ = false;
  ++layout_count_;
  for (View* child : children_) {
    if (child->needs_layout_)
      child->Layout();
  }
}

void View::InvalidateLayout() {
  for (View* v = this; v; v = v->parent_) {
    // Stops at a marked ancestor, taking those above it as marked too. The starting view is exempt
    // because new views begin marked, and its parents may not be.
    if (v->needs_layout_ && v != this)
      break;
    v->needs_layout_ = true;
  }
}

void View::SetVisible(bool visible) {
  if (visible == visible_)
    return;
  visible_ = visible;
  // Focus must not stay inside a hidden subtree, so a focused descendant loses it too.
  if (!visible)
    if (FocusManager* focus_manager = GetFocusManager())
      if (Contains(focus_manager->GetFocusedView()))
        focus_manager->ClearFocus();
  if (parent_)
    parent_->InvalidateLayout();
  SchedulePaint();
}

void View::SetBackgroundColor(uint32_t argb) {
  background_color_ = argb;
  // Dropping the theme id keeps a later theme change from overwriting this colour.
  background_color_id_.reset();
  SchedulePaint();
}

void View::SetThemedBackground(int color_id) {
  background_color_id_ = color_id;
  background_color_ = ui::GetThemeColor(color_id);
  SchedulePaint();
}

void View::ClearBackground() {
  background_color_.reset();
  background_color_id_.reset();
  SchedulePaint();
}

void View::NotifyThemeChanged() {
  // The colour is refreshed before the hook, so an override reads the new one.
  if (background_color_id_)
    background_color_ = ui::GetThemeColor(*background_color_id_);
  OnThemeChanged();
  // A copy, since a hook may change the child list.
  std::vector<View*> children = children_;
  for (View* child : children)
    child->NotifyThemeChanged();
}

void View::Paint(Canvas* canvas) {
  // A hidden view hides its whole subtree, whatever the children's own flags say.
  if (!visible_)
    return;
  OnPaint(canvas);
  for (View* child : children_)
    child->Paint(canvas);
}

Widget* View::GetWidget() const {
  const View* root = this;
  while (root->parent_)
    root = root->parent_;
  return root->widget_;
}

FocusManager* View::GetFocusManager() const {
  Widget* widget = GetWidget();
  return widget ? widget->GetFocusManager() : nullptr;
}

void View::RequestFocus() {
  if (FocusManager* focus_manager = GetFocusManager())
    focus_manager->SetFocusedView(this);
}

bool View::HasFocus() const {
  FocusManager* focus_manager = GetFocusManager();
  return focus_manager && focus_manager->GetFocusedView() == this;
}

bool View::CanHandleAccelerators() const {
  Widget* widget = GetWidget();
  return widget && widget->IsVisible() && visible_;
}

}  // namespace views
