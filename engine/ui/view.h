// View: one rectangle of a widget's view tree. A view has a parent, children in drawing order
// (the last child is drawn on top), bounds in its parent's coordinates, a layout step, an
// optional solid background, and a place in keyboard focus and accelerator handling.
//
// Nothing is drawn: Paint() only runs OnPaint() into a recording canvas, and SchedulePaint()
// counts, so tests can see what a view would draw and when.
//
// Ownership: a parent owns its children unless a child is marked owned-by-client, in which case
// whoever made it deletes it (and it leaves its parent then). A view removed from its parent is
// handed back to the caller.
// Threading: UI thread.
#ifndef ENGINE_UI_VIEW_H_
#define ENGINE_UI_VIEW_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ui/accelerator.h"
#include "engine/ui/geometry.h"

namespace views {

class FocusManager;
class Widget;

// What a view recorded when it was painted.
class Canvas {
 public:
  struct Line {
    gfx::Point from;
    gfx::Point to;
    uint32_t color = 0;
    bool operator==(const Line&) const = default;
  };

  void DrawLine(const gfx::Point& from, const gfx::Point& to, uint32_t color) {
    lines_.push_back({from, to, color});
  }
  const std::vector<Line>& lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
};

class View : public ui::AcceleratorTarget {
 public:
  enum class FocusBehavior { kNever, kAlways, kAccessibleOnly };

  View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  // Deletes the children it owns; the others are detached.
  ~View() override;

  // Tree. Adding a view that has a parent moves it. `index` past the end appends.
  View* AddChildView(View* view);
  template <typename T>
  T* AddChildView(std::unique_ptr<T> view) {
    return static_cast<T*>(AddChildView(static_cast<View*>(view.release())));
  }
  View* AddChildViewAt(View* view, size_t index);
  // Detaches `view` (nothing for a view that is not a child); the caller owns it from then on
  // unless it is owned by its client.
  void RemoveChildView(View* view);
  std::unique_ptr<View> RemoveChildViewT(View* view);
  void RemoveAllChildViews();
  // Moves a child to `index` (past the end: last).
  void ReorderChildView(View* view, size_t index);
  const std::vector<View*>& children() const { return children_; }
  View* parent() const { return parent_; }
  bool Contains(const View* view) const;
  std::optional<size_t> GetIndexOf(const View* view) const;
  void set_owned_by_client() { owned_by_client_ = true; }
  bool owned_by_client() const { return owned_by_client_; }

  // Identity.
  int GetID() const { return id_; }
  void SetID(int id) { id_ = id; }
  virtual const char* GetClassName() const;

  // Geometry, in the parent's coordinates.
  void SetBoundsRect(const gfx::Rect& bounds);
  void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    SetBoundsRect(gfx::Rect(x, y, width, height));
  }
  void SetSize(const gfx::Size& size) { SetBoundsRect(gfx::Rect(bounds_.origin(), size)); }
  const gfx::Rect& bounds() const { return bounds_; }
  int32_t x() const { return bounds_.x(); }
  int32_t y() const { return bounds_.y(); }
  int32_t width() const { return bounds_.width(); }
  int32_t height() const { return bounds_.height(); }
  gfx::Size size() const { return bounds_.size(); }
  gfx::Rect GetLocalBounds() const { return gfx::Rect(bounds_.size()); }
  // Screen coordinates (DIPs) through the widget's client area; the widget-relative bounds when
  // the view is in no widget.
  gfx::Rect GetBoundsInScreen() const;
  static void ConvertPointToScreen(const View* view, gfx::Point* point);
  static void ConvertPointFromScreen(const View* view, gfx::Point* point);

  virtual gfx::Size GetPreferredSize() const { return gfx::Size(); }
  virtual gfx::Size GetMinimumSize() const { return GetPreferredSize(); }
  virtual gfx::Size GetMaximumSize() const { return gfx::Size(); }

  // Layout: Layout() places the children; the default lays out each child again.
  virtual void Layout();
  void InvalidateLayout();
  bool needs_layout() const { return needs_layout_; }
  int layout_count() const { return layout_count_; }

  void SetVisible(bool visible);
  bool GetVisible() const { return visible_; }

  // Background: a solid colour, optionally the theme's colour of `color_id` (read again when the
  // theme changes).
  void SetBackgroundColor(uint32_t argb);
  void SetThemedBackground(int color_id);
  void ClearBackground();
  std::optional<uint32_t> GetBackgroundColor() const { return background_color_; }
  std::optional<int> GetBackgroundColorId() const { return background_color_id_; }
  void NotifyThemeChanged();

  // Painting (recorded, see above).
  void SchedulePaint() { ++paint_requests_; }
  int paint_requests() const { return paint_requests_; }
  void Paint(Canvas* canvas);

  // The widget of the root of this view's tree, or null.
  Widget* GetWidget() const;
  FocusManager* GetFocusManager() const;

  // Focus.
  void SetFocusBehavior(FocusBehavior behavior) { focus_behavior_ = behavior; }
  FocusBehavior GetFocusBehavior() const { return focus_behavior_; }
  bool IsFocusable() const { return focus_behavior_ != FocusBehavior::kNever && visible_; }
  void RequestFocus();
  bool HasFocus() const;

  // Accessibility: the role number the toolkit reports for the view.
  virtual int GetAccessibleRole() const { return 0; }

  // ui::AcceleratorTarget: views handle none by default.
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override { return false; }
  bool CanHandleAccelerators() const override;

  base::WeakPtr<View> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 protected:
  virtual void OnPaint(Canvas* canvas) {}
  virtual void OnBoundsChanged(const gfx::Rect& previous_bounds) {}
  virtual void OnFocus() {}
  virtual void OnBlur() {}
  virtual void OnThemeChanged() {}
  // The widget of this view's tree, for a root view that a widget holds.
  void set_widget(Widget* widget) { widget_ = widget; }

 private:
  friend class FocusManager;
  friend class Widget;

  View* parent_ = nullptr;
  std::vector<View*> children_;
  bool owned_by_client_ = false;
  Widget* widget_ = nullptr;
  int id_ = 0;
  gfx::Rect bounds_;
  bool visible_ = true;
  bool needs_layout_ = true;
  int layout_count_ = 0;
  std::optional<uint32_t> background_color_;
  std::optional<int> background_color_id_;
  int paint_requests_ = 0;
  FocusBehavior focus_behavior_ = FocusBehavior::kNever;
  base::WeakPtrFactory<View> weak_factory_{this};
};

// Follows one view while it lives.
class ViewTracker {
 public:
  ViewTracker() = default;
  explicit ViewTracker(View* view) { SetView(view); }

  void SetView(View* view) { view_ = view ? view->GetWeakPtr() : nullptr; }
  // Null once the view is gone.
  View* view() const { return view_.get(); }

 private:
  base::WeakPtr<View> view_;
};

}  // namespace views

#endif  // ENGINE_UI_VIEW_H_
