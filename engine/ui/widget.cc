/*
 * Ties a native widget to a view tree, a focus manager and a delegate. Init() must run first;
 * requests then go down to the native widget, mostly as guarded forwards that do nothing before
 * Init() or after closing. Reports come back through the OnNativeWidget methods, which lay out the
 * views and tell observers and the delegate. Closing runs in two steps: the destroying report
 * blocks further close calls, and the destroyed report releases the delegate and perhaps the
 * widget itself.
 */
#include "engine/ui/widget.h"

#include "engine/base/logging.h"
#include "engine/ui/focus_manager.h"
#include "engine/ui/native_widget.h"
#include "engine/ui/non_client_view.h"
#include "engine/ui/screen.h"
#include "engine/ui/view.h"
#include "engine/ui/views_delegate.h"
#include "engine/ui/widget_delegate.h"
#include "engine/ui/widget_observer.h"

namespace views {

namespace {

// The view at the top of a widget's tree.
class RootView : public View {
 public:
  // The root has no parent, so the widget set here is the one every view below finds when it walks
  // up.
  explicit RootView(Widget* widget) { set_widget(widget); }
  const char* GetClassName() const override { return "RootView"; }
  void Layout() override {
    // Each child fills the root. The base call comes last because resizing a child marks the root
    // as needing layout again.
    for (View* child : children())
      child->SetBoundsRect(GetLocalBounds());
    View::Layout();
  }
};

// A delegate for widgets made without one; the widget owns it.
class DefaultWidgetDelegate : public WidgetDelegate {};

}  // namespace

Widget::Widget() = default;

Widget::~Widget() {
  // A widget that is still open closes while its views and focus manager exist.
  if (native_widget_ && !closed_)
    CloseNow();
  // The views go before the focus manager they report to.
  root_view_.reset();
  focus_manager_.reset();
  native_widget_.reset();
}

void Widget::Init(InitParams params) {
  CHECK(!native_widget_) << "a widget is initialised once ";
  // The hook runs before any parameter is read, so its changes take effect, including a native
  // widget it supplies.
  if (ViewsDelegate* views_delegate = ViewsDelegate::GetInstance())
    views_delegate->OnBeforeWidgetInit(&params, this);
  WidgetDelegate* delegate = params.delegate ? params.delegate : new DefaultWidgetDelegate;
  delegate->widget_ = this;
  // Only a weak pointer is kept, so later uses must allow for a delegate that has gone.
  delegate_ = delegate->GetWeakPtr();
  ownership_ = params.ownership;
  type_ = params.type;
  remove_standard_frame_ = params.remove_standard_frame;
  // A supplied native widget becomes owned here. Otherwise a parent in the parameters makes a
  // child and no parent makes a top-level window.
  if (params.native_widget) {
    native_widget_.reset(params.native_widget);
  } else {
    native_widget_ = std::make_unique<NativeWidget>(
        params.parent ? NativeWidget::Kind::kChild : NativeWidget::Kind::kDesktop, this);
  }
  // Both exist before the native widget is initialised, so a bounds report arriving during that
  // call finds a root view to lay out.
  focus_manager_ = std::make_unique<FocusManager>(this);
  root_view_ = std::make_unique<RootView>(this);
  native_widget_->InitNativeWidget(params);
  BuildViewTree();
  LayoutRootView();
  // Focus comes last, once the contents are in the tree and laid out.
  if (View* focused = delegate->GetInitiallyFocusedView())
    focus_manager_->SetFocusedView(focused);
}

void Widget::BuildViewTree() {
  auto non_client_view = std::make_unique<NonClientView>();
  // The root view owns it; this plain pointer is valid only as long as the root view lives.
  non_client_view_ = non_client_view.get();
  root_view_->AddChildView(non_client_view.release());
  WidgetDelegate* delegate = widget_delegate();
  std::unique_ptr<ClientView> client_view = delegate->CreateClientView(this);
  // Without a client view of its own, the delegate's contents view is wrapped in a plain one.
  if (!client_view)
    client_view = std::make_unique<ClientView>(this, delegate->GetContentsView());
  non_client_view_->SetClientView(std::move(client_view));
  FrameTypeChanged();
}

// Asks the delegate for a fresh frame view each time and falls back to the basic one. It does
// nothing until the view tree is built, which itself ends by calling this.
void Widget::FrameTypeChanged() {
  if (!non_client_view_)
    return;
  std::unique_ptr<NonClientFrameView> frame_view;
  if (WidgetDelegate* delegate = widget_delegate())
    frame_view = delegate->CreateNonClientFrameView(this);
  if (!frame_view)
    frame_view = std::make_unique<NonClientFrameView>();
  non_client_view_->SetFrameView(std::move(frame_view));
  LayoutRootView();
}

// A forced type beats everything else. A top-level widget created with its standard frame removed
// gives false, yet gives true under kForceNative.
bool Widget::ShouldUseNativeFrame() const {
  if (frame_type_ == FrameType::kForceNative)
    return true;
  if (frame_type_ == FrameType::kForceCustom)
    return false;
  return !remove_standard_frame_ && is_top_level();
}

Widget* Widget::GetWidgetForNativeView(ToolkitWindow* window) {
  return window ? window->widget() : nullptr;
}

ToolkitWindow* Widget::GetNativeWindow() const {
  return native_widget_ ? native_widget_->toolkit_window() : nullptr;
}

// Falls back to this widget when there is no native window or the root window has no widget.
Widget* Widget::GetTopLevelWidget() {
  ToolkitWindow* window = GetNativeWindow();
  Widget* root = window ? window->GetRootWindow()->widget() : nullptr;
  return root ? root : this;
}

bool Widget::is_top_level() const {
  return native_widget_ && native_widget_->kind() == NativeWidget::Kind::kDesktop;
}

ClientView* Widget::client_view() const {
  return non_client_view_ ? non_client_view_->client_view() : nullptr;
}

View* Widget::GetContentsView() const {
  ClientView* client = client_view();
  return client ? client->contents_view() : nullptr;
}

ui::Compositor* Widget::GetCompositor() const {
  return native_widget_ ? native_widget_->compositor() : nullptr;
}

void Widget::Show() {
  ShowWithState(ShowState::kNormal, gfx::Rect());
}

void Widget::ShowInactive() {
  ShowWithState(ShowState::kInactive, gfx::Rect());
}

void Widget::ShowWithState(ShowState state, const gfx::Rect& restore_bounds) {
  if (closed_ || !native_widget_)
    return;
  native_widget_->Show(state, restore_bounds);
}

void Widget::Hide() {
  if (!closed_ && native_widget_)
    native_widget_->Hide();
}

bool Widget::IsVisible() const {
  return !closed_ && native_widget_ && native_widget_->IsVisible();
}

void Widget::Activate() {
  if (!closed_ && native_widget_ && CanActivate())
    native_widget_->Activate();
}

void Widget::Deactivate() {
  if (!closed_ && native_widget_)
    native_widget_->Deactivate();
}

bool Widget::IsActive() const {
  return !closed_ && native_widget_ && native_widget_->IsActive();
}

// A widget whose delegate has gone cannot be activated.
bool Widget::CanActivate() const {
  WidgetDelegate* delegate = widget_delegate();
  return delegate && delegate->CanActivate();
}

void Widget::Maximize() {
  if (!closed_ && native_widget_)
    native_widget_->Maximize();
}

void Widget::Minimize() {
  if (!closed_ && native_widget_)
    native_widget_->Minimize();
}

void Widget::Restore() {
  if (!closed_ && native_widget_)
    native_widget_->Restore();
}

bool Widget::IsMaximized() const {
  return !closed_ && native_widget_ && native_widget_->IsMaximized();
}

bool Widget::IsMinimized() const {
  return !closed_ && native_widget_ && native_widget_->IsMinimized();
}

void Widget::SetFullscreen(bool fullscreen) {
  if (!closed_ && native_widget_)
    native_widget_->SetFullscreen(fullscreen);
}

bool Widget::IsFullscreen() const {
  return !closed_ && native_widget_ && native_widget_->IsFullscreen();
}

void Widget::SetBounds(const gfx::Rect& bounds) {
  if (!closed_ && native_widget_)
    native_widget_->SetBounds(bounds);
}

// Keeps the current origin and changes only the size.
void Widget::SetSize(const gfx::Size& size) {
  SetBounds(gfx::Rect(GetWindowBoundsInScreen().origin(), size));
}

gfx::Rect Widget::GetWindowBoundsInScreen() const {
  return native_widget_ && !closed_ ? native_widget_->GetWindowBoundsInScreen() : gfx::Rect();
}

gfx::Rect Widget::GetClientAreaBoundsInScreen() const {
  return native_widget_ && !closed_ ? native_widget_->GetClientAreaBoundsInScreen() : gfx::Rect();
}

gfx::Rect Widget::GetRestoredBounds() const {
  return native_widget_ && !closed_ ? native_widget_->GetRestoredBounds() : gfx::Rect();
}

void Widget::CenterWindow(const gfx::Size& size) {
  if (closed_ || !native_widget_)
    return;
  // Centres on the display that matches the window's current bounds, not necessarily the primary
  // one.
  const display::Display& display =
      display::Screen::GetScreen()->GetDisplayMatching(GetWindowBoundsInScreen());
  gfx::Rect work_area = display.work_area();
  // In a 1920 by 1040 work area at (0, 0), a window of 800 by 600 lands at (560, 220). One wider
  // than the area gets a negative offset: 2000 gives x = -40.
  SetBounds(gfx::Rect(work_area.x() + (work_area.width() - size.width()) / 2,
                      work_area.y() + (work_area.height() - size.height()) / 2, size.width(),
                      size.height()));
}

void Widget::SetAspectRatio(const gfx::Size& aspect_ratio) {
  aspect_ratio_ = aspect_ratio;
}

void Widget::SchedulePaintInRect(const gfx::Rect& rect) {
  if (!closed_ && native_widget_)
    native_widget_->SchedulePaintInRect(rect);
}

void Widget::SetZOrderLevel(int level) {
  if (!closed_ && native_widget_)
    native_widget_->SetZOrderLevel(level);
}

int Widget::GetZOrderLevel() const {
  return native_widget_ ? native_widget_->GetZOrderLevel() : 0;
}

void Widget::FlashFrame(bool flash) {
  if (!closed_ && native_widget_)
    native_widget_->FlashFrame(flash);
}

// The title is pulled from the delegate, so this must be called after the delegate's title
// changes.
void Widget::UpdateWindowTitle() {
  WidgetDelegate* delegate = widget_delegate();
  if (!closed_ && native_widget_ && delegate)
    native_widget_->SetTitle(delegate->GetWidgetTitle());
}

void Widget::OnSizeConstraintsChanged() {
  ++size_constraint_changes_;
}

void Widget::Close() {
  if (closed_ || !native_widget_)
    return;
  // The client side may refuse here; CloseNow() skips the question.
  if (non_client_view_ && !non_client_view_->CanClose())
    return;
  CloseNow();
}

void Widget::CloseNow() {
  // The destroying flag stops observers or the delegate from starting a second close while the
  // first is under way.
  if (closed_ || !native_widget_ || destroying_)
    return;
  native_widget_->Close();
}

int Widget::NonClientHitTest(const gfx::Point& point_in_window) {
  return non_client_view_ ? non_client_view_->NonClientHitTest(point_in_window) : ui::HTNOWHERE;
}

void Widget::AddObserver(WidgetObserver* observer) {
  observers_.AddObserver(observer);
}

void Widget::RemoveObserver(WidgetObserver* observer) {
  observers_.RemoveObserver(observer);
}

bool Widget::HasObserver(const WidgetObserver* observer) const {
  return observers_.HasObserver(observer);
}

void Widget::OnNativeWidgetActivationChanged(bool active) {
  for (WidgetObserver& observer : observers_)
    observer.OnWidgetActivationChanged(this, active);
}

void Widget::OnNativeWidgetBoundsChanged() {
  // Layout comes first, so observers see views that already fit the new bounds.
  LayoutRootView();
  gfx::Rect bounds = GetWindowBoundsInScreen();
  for (WidgetObserver& observer : observers_)
    observer.OnWidgetBoundsChanged(this, bounds);
}

void Widget::OnNativeWidgetVisibilityChanged(bool visible) {
  for (WidgetObserver& observer : observers_)
    observer.OnWidgetVisibilityChanged(this, visible);
}

void Widget::OnNativeWidgetMove() {
  if (WidgetDelegate* delegate = widget_delegate())
    delegate->OnWidgetMove();
}

void Widget::OnNativeWidgetCloseRequested() {
  // Goes through Close(), so a request from the system can be refused as well.
  Close();
}

void Widget::OnNativeWidgetDestroying() {
  // Set before anyone is told. The closed flag is still false, so callbacks can read bounds and
  // state.
  destroying_ = true;
  for (WidgetObserver& observer : observers_)
    observer.OnWidgetDestroying(this);
  if (WidgetDelegate* delegate = widget_delegate())
    delegate->WindowClosing();
}

void Widget::OnNativeWidgetDestroyed() {
  // From here on bounds read as empty, and the destructor will not close again.
  closed_ = true;
  // An observer may delete the widget, so members are touched afterwards only if this pointer
  // still holds.
  base::WeakPtr<Widget> self = GetWeakPtr();
  for (WidgetObserver& observer : observers_)
    observer.OnWidgetDestroyed(this);
  if (!self)
    return;
  if (WidgetDelegate* delegate = widget_delegate()) {
    // Cleared first, so code reached from DeleteDelegate() finds no delegate on this widget.
    delegate_.reset();
    delegate->DeleteDelegate();
  }
  // Checked again because deleting the delegate may also have destroyed the widget. Nothing may
  // use members after the delete.
  if (self && ownership_ == InitParams::Ownership::kNativeWidgetOwnsWidget)
    delete this;
}

void Widget::LayoutRootView() {
  if (!root_view_ || closed_)
    return;
  // Only the client size is used: the root stays at (0, 0), and conversion to screen coordinates
  // adds the client origin.
  root_view_->SetBoundsRect(gfx::Rect(GetClientAreaBoundsInScreen().size()));
  // Covers unchanged bounds with layout still pending, as after a frame view is replaced; a change
  // of bounds has already run it.
  if (root_view_->needs_layout())
    root_view_->Layout();
}

}  // namespace views
