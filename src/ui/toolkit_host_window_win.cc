/*
 * Implements the platform's host window on top of a views widget and its native handle. The
 * constructor reads the options, initialises the widget with this object as delegate, then sets
 * styles, an empty content view and the position. Later calls go to the widget for bounds, show
 * state and activation, or straight to the system by handle. Several abilities live in the
 * system's style bits or menu, so their setters write there and their getters read back. Widget
 * callbacks are passed on to observers as Notify calls. Bounds are in DIPs and turn into pixels
 * where system frame sizes are needed.
 */
#include "src/ui/toolkit_host_window_win.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/css_color_parser.h"
#include "engine/content/web_input_event.h"
#include "engine/ui/focus_manager.h"
#include "engine/ui/icon_util.h"
#include "engine/ui/native_widget.h"
#include "engine/ui/screen.h"
#include "engine/ui/widget.h"
#include "src/ui/toolkit_frame_view_win.h"
#include "src/ui/toolkit_native_widget_win.h"
#include "src/ui/toolkit_page_view.h"
#include "src/ui/window_menu_bar.h"
#include "winsys/window/dwm.h"
#include "winsys/window/system_metrics.h"
#include "winsys/window/taskbar_list.h"

namespace brindlex {

namespace {

// Frame change without moving, sizing, restacking or activating.
constexpr winsys::UINT kFrameChangeFlags = winsys::SWP_NOMOVE | winsys::SWP_NOSIZE |
                                           winsys::SWP_NOZORDER | winsys::SWP_NOACTIVATE |
                                           winsys::SWP_NOOWNERZORDER | winsys::SWP_FRAMECHANGED;
// Restacking without moving, sizing or activating, showing the window.
constexpr winsys::UINT kRestackFlags =
    winsys::SWP_NOSIZE | winsys::SWP_NOMOVE | winsys::SWP_NOACTIVATE | winsys::SWP_SHOWWINDOW;
// Unlike kRestackFlags this does not show the window, so restacking a hidden window behind the
// taskbar leaves it hidden.
constexpr winsys::UINT kBehindTaskbarFlags =
    winsys::SWP_NOSIZE | winsys::SWP_NOMOVE | winsys::SWP_NOACTIVATE;
constexpr int64_t kShadowElevationOn = 8;
// Setting uses both bits; IsWindowClosable takes either one as disabled.
constexpr winsys::UINT kSystemMenuDisabled = winsys::MF_DISABLED | winsys::MF_GRAYED;

constexpr char kBackdropWarning[] = "Failed to set the system backdrop to ";
// Fixes the message's length at build time: an edit to the text must change the number too.
static_assert(sizeof(kBackdropWarning) - 1 == 37);
constexpr char kCaptionColorWarning[] = "Could not set the window's caption colour.";
static_assert(sizeof(kCaptionColorWarning) - 1 == 42);

// The level names that keep a window just behind the taskbar.
const std::set<std::string>& BehindTaskbarLevelNames() {
  // Built on first use and deliberately never deleted, so no destructor runs at exit.
  static const auto* names =
      new std::set<std::string>{"floating", "torn-off-menu", "modal-panel", "main-menu", "status"};
  return *names;
}

// A name that matches none of the four, whatever it is, leaves the choice to the system.
winsys::DWORD BackdropTypeFromMaterial(const std::string& material) {
  if (material == "none")
    return winsys::DWMSBT_NONE;
  if (material == "mica")
    return winsys::DWMSBT_MAINWINDOW;
  if (material == "acrylic")
    return winsys::DWMSBT_TRANSIENTWINDOW;
  if (material == "tabbed")
    return winsys::DWMSBT_TABBEDWINDOW;
  return winsys::DWMSBT_AUTO;
}

// Rounds halves away from zero (2.5 to 3, -2.5 to -3), turns NaN into 0 and holds values outside
// the range at the nearest limit. The checks come before the cast because casting an out-of-range
// double is undefined.
int32_t RoundToInt32(double value) {
  if (std::isnan(value))
    return 0;
  value = std::round(value);
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The scale of the display nearest the window's top left corner, even if most of the window lies
// on another display. The corner is in pixels and must become a DIP point before the display is
// looked up. Without a handle, or if the rectangle can't be read, the scale is 1.
float ScaleFactorForWindow(winsys::HWND hwnd) {
  winsys::RECT rect;
  if (!hwnd || !winsys::GetWindowRect(hwnd, &rect))
    return 1.0f;
  gfx::Point origin(rect.left, rect.top);
  display::Screen* screen = display::Screen::GetScreen();
  return screen->GetDisplayNearestPoint(screen->ScreenToDIPPoint(origin)).device_scale_factor();
}

// Scales x, y, right and bottom by `factor` with rounding; the size follows from them.
gfx::Rect ScaleEdges(const gfx::Rect& rect, double factor) {
  // Scaling edges rather than sizes keeps neighbouring rectangles joined. With x 3 and width 5 at
  // factor 1.5, x 4.5 rounds to 5 and right is 12, so the width is 7; scaling the width itself
  // would give 8. The subtraction is done in 64 bits so that far apart edges do not overflow.
  int32_t x = RoundToInt32(rect.x() * factor);
  int32_t y = RoundToInt32(rect.y() * factor);
  int32_t right = RoundToInt32(static_cast<double>(rect.right()) * factor);
  int32_t bottom = RoundToInt32(static_cast<double>(rect.bottom()) * factor);
  return gfx::Rect(x, y, static_cast<int32_t>(std::max<int64_t>(0, int64_t{right} - x)),
                   static_cast<int32_t>(std::max<int64_t>(0, int64_t{bottom} - y)));
}

// The client view of a toolkit window: a close request from the system never closes the widget
// directly; it goes through the window's two rounds of observers.
class WindowClientView : public views::ClientView {
 public:
  WindowClientView(views::Widget* widget, views::View* contents, HostWindow* window)
      : views::ClientView(widget, contents), window_(window) {}

  // False keeps the widget open when this returns, whatever the observers do with the request.
  bool CanClose() override {
    window_->NotifyCloseRequest();
    return false;
  }

 private:
  // Not owned. The window's destructor closes the widget first, while this pointer is still good.
  HostWindow* window_;
};

}  // namespace

// The size uses the window's scale, but the origin comes from the screen, since with several
// displays a position is not just pixels divided by one factor. At scale 1.5, 300 by 150 pixels at
// the origin become 200 by 100.
gfx::Rect ScreenRectToDip(gfx::AcceleratedWidget hwnd, const gfx::Rect& pixels) {
  float scale = ScaleFactorForWindow(hwnd);
  gfx::Rect dip = scale == 1.0f ? pixels : ScaleEdges(pixels, 1.0 / scale);
  gfx::Point origin = display::Screen::GetScreen()->ScreenToDIPPoint(pixels.origin());
  return gfx::Rect(origin.x(), origin.y(), dip.width(), dip.height());
}

// The reverse of ScreenRectToDip, but rounding makes a round trip inexact: at scale 1.5 a width of
// 4 pixels at x 0 becomes 3 DIPs (2.67 rounded) and comes back as 5 pixels (4.5 rounded). Avoid
// converting the same rectangle back and forth.
gfx::Rect DipRectToScreen(gfx::AcceleratedWidget hwnd, const gfx::Rect& dip) {
  float scale = ScaleFactorForWindow(hwnd);
  gfx::Rect pixels = scale == 1.0f ? dip : ScaleEdges(dip, scale);
  gfx::Point origin = display::Screen::GetScreen()->DIPToScreenPoint(dip.origin());
  return gfx::Rect(origin.x(), origin.y(), pixels.width(), pixels.height());
}

// The static casts to ToolkitHostWindow in this code and in the frame view rest on host windows
// being made with this type.
std::unique_ptr<HostWindow> CreateHostWindow(const WindowOptions& options, HostWindow* parent) {
  return std::make_unique<ToolkitHostWindow>(options, parent);
}

// Construction --------------------------------------------------------------------------------

ToolkitHostWindow::ToolkitHostWindow(const WindowOptions& options, HostWindow* parent)
    : HostWindow(options, parent), root_view_(this) {
  options.Get(kOptionTitle, &title_);
  bool auto_hide = false;
  if (options.Get(kOptionAutoHideMenuBar, &auto_hide))
    root_view_.SetAutoHideMenuBar(auto_hide);
  options.Get(kOptionResizable, &resizable_);
  options.Get(kOptionMinimizable, &minimizable_);
  options.Get(kOptionMaximizable, &maximizable_);
  options.Get(kOptionThickFrame, &thick_frame_);
  // Settled before the styles are built. From here on a transparent window takes the paths without
  // a thick frame: its styles lose the caption bits, and fullscreen is done by setting bounds.
  if (transparent())
    thick_frame_ = false;

  // The system's button colours are the starting values and the overlay options replace them. This
  // has to happen before the widget is initialised, because the frame view reads
  // overlay_button_color() as soon as it is set up.
  overlay_button_color_ = winsys::ColorRefToArgb(winsys::GetSysColor(winsys::COLOR_BTNFACE));
  overlay_symbol_color_ = winsys::ColorRefToArgb(winsys::GetSysColor(winsys::COLOR_BTNTEXT));
  if (const base::Value* overlay = options.GetRaw(kOptionCaptionButtonOverlay);
      overlay && overlay->is_dict()) {
    WindowOptions overlay_options(overlay->GetDict().Clone());
    std::string color;
    if (overlay_options.Get(kOverlayButtonColor, &color))
      content::ParseCssColor(color, &overlay_button_color_);
    if (overlay_options.Get(kOverlaySymbolColor, &color))
      content::ParseCssColor(color, &overlay_symbol_color_);
  }
  // Must precede the widget's parameters: has_frame() decides below whether the standard frame is
  // removed, and later which styles are set.
  if (caption_style() != CaptionStyle::kStandard)
    set_has_frame(false);
  // The system gives the same number to everyone who registers this name, so the stored value can
  // be compared with incoming messages.
  system_state_.taskbar_created_message = winsys::RegisterWindowMessage(kTaskbarCreatedMessageName);
  if (larger_than_screen()) {
    SetContentAreaLimits(gfx::SizeLimits(
        gfx::Size(0, 0), gfx::Size(kLargerThanScreenMaximum, kLargerThanScreenMaximum)));
  }

  // These sizes hold unless the options give others. A width or height below 1 becomes 0, so -5 is
  // stored as 0.
  int32_t width = 800;
  int32_t height = 600;
  options.Get(kOptionWidth, &width);
  options.Get(kOptionHeight, &height);
  widget_size_ = gfx::Size(width < 1 ? 0 : width, height < 1 ? 0 : height);

  // widget_size_ is set before observing starts, because OnWidgetBoundsChanged measures each
  // change against it.
  widget()->AddObserver(this);
  views::Widget::InitParams params(views::Widget::InitParams::Type::kWindow);
  params.delegate = this;
  params.ownership = views::Widget::InitParams::Ownership::kWidgetOwnsNativeWidget;
  params.bounds = gfx::Rect(widget_size_);
  params.remove_standard_frame = !has_frame();
  if (IsTranslucent())
    params.opacity = views::Widget::InitParams::Opacity::kTranslucent;
  // A translucent window keeps its default shadow type if it has a frame; only a frameless one
  // drops the shadow.
  if (IsTranslucent() && !has_frame())
    params.shadow_type = views::Widget::InitParams::Shadow::kNone;
  bool focusable = true;
  if (options.Get(kOptionFocusable, &focusable) && !focusable)
    params.activatable = views::Widget::InitParams::Activatable::kNo;
  if (parent)
    params.parent = parent->GetToolkitWindow();
  // Handed over by raw pointer: under the ownership set above the widget deletes it. The local
  // pointer is kept just for FollowSystemTheme below.
  auto* native_widget = new ToolkitNativeWidget(this, widget());
  params.native_widget = native_widget;
  widget()->Init(std::move(params));
  SetCanResize(resizable_);

  bool fullscreen = false;
  options.Get(kOptionFullscreen, &fullscreen);
  std::string window_type;
  options.Get(kOptionWindowType, &window_type);

  if (!has_frame()) {
    // Builds the whole style from the abilities instead of editing the current one. The final
    // mask, for a window without a thick frame, keeps nothing but the two box bits: caption, thick
    // frame and minimize box become the minimize box alone. The boxes have to stay, since
    // IsWindowMinimizable and IsWindowMaximizable read them back.
    winsys::DWORD style = winsys::WS_CAPTION;
    if (resizable_)
      style |= winsys::WS_THICKFRAME;
    if (minimizable_)
      style |= winsys::WS_MINIMIZEBOX;
    if (maximizable_)
      style |= winsys::WS_MAXIMIZEBOX;
    if (!thick_frame_)
      style &= winsys::WS_MINIMIZEBOX | winsys::WS_MAXIMIZEBOX;
    SetStyle(style);
  }
  winsys::DWORD ex_style = GetExtendedStyle();
  if (window_type == kWindowTypeToolbar)
    ex_style |= winsys::WS_EX_TOOLWINDOW;
  SetExtendedStyle(ex_style);

  if (has_frame()) {
    widget()->set_frame_type(views::Widget::FrameType::kForceNative);
    widget()->FrameTypeChanged();
    if (!thick_frame_) {
      // The native frame is set up first and then loses its sizing border; the frame change makes
      // the system take up the altered style.
      SetStyle(GetStyle() & ~winsys::WS_THICKFRAME);
      ApplyFrameChange();
    }
  }

  // Owned by this object, not by the view tree, so removing it from the root view does not delete
  // it. It gives the window a content view from the start, which page views and content size
  // queries depend on.
  empty_content_view_ = std::make_unique<views::View>();
  empty_content_view_->set_owned_by_client();
  PlaceContentView(empty_content_view_.get());

  gfx::Size size_to_center = widget_size_;
  options.Get(kOptionUseContentSize, &use_content_size_);
  // With this option the given size means the content, so the frame is added before centring: 800
  // by 600 of content gives a larger window. The conversion needs the window's handle and
  // therefore comes after the widget's initialisation.
  if (has_frame() && use_content_size_)
    size_to_center = ContentAreaToWindowBounds(gfx::Rect(widget_size_)).size();
  widget()->CenterWindow(size_to_center);

  // Only records the state; nothing here switches to fullscreen. SwitchFullscreen keeps the record
  // current later.
  system_state_.last_window_state =
      fullscreen ? views::ShowState::kFullscreen : views::ShowState::kNormal;
  // Lets OnMouseEvent see presses before the views they are aimed at.
  if (views::ToolkitWindow* window = GetToolkitWindow())
    window->AddPreTargetHandler(this);

  // The title bar follows the system's light or dark theme from the window's creation on.
  native_widget->FollowSystemTheme();

  // The holder of the pointer from CreateHostWindow deletes this object, not the widget. The
  // callback is bound weakly, so one that runs after the destructor has dropped the weak pointers
  // does nothing.
  SetOwnedByWidget(false);
  RegisterDeleteDelegateCallback(
      base::BindOnce(&ToolkitHostWindow::OnDeleteDelegate, toolkit_weak_factory_.GetWeakPtr()));
}

ToolkitHostWindow::~ToolkitHostWindow() {
  // The widget lets go of this delegate before the window's parts go.
  if (widget() && widget()->widget_delegate() == this)
    widget()->CloseNow();
  // Comes after CloseNow so that a delete callback run by that close still reaches
  // OnDeleteDelegate. The observer is removed after it too, for the same reason: the widget's last
  // notices must arrive.
  toolkit_weak_factory_.InvalidateWeakPtrs();
  if (widget())
    widget()->RemoveObserver(this);
  SetMouseForwarding(this, false);
  if (views::ToolkitWindow* window = GetToolkitWindow())
    window->RemovePreTargetHandler(this);
  title_.clear();
  // Both icons are copies made by SetWindowIcons, so this object must free them.
  if (app_icon_)
    winsys::DestroyIcon(app_icon_);
  if (window_icon_)
    winsys::DestroyIcon(window_icon_);
  // The content view goes with the root view; HostWindow's destructor must not reach either.
  set_content_view(nullptr);
}

void ToolkitHostWindow::OnDeleteDelegate() {
  // A closing modal window gives its owner back: the owner is counted down, enabled, and only then
  // focused, as the system does not activate a disabled window. Observers are told last, when the
  // owner can be used again.
  if (is_modal() && parent()) {
    ToolkitHostWindow* owner = toolkit_parent();
    owner->modal_children_ = std::max(0, owner->modal_children_ - 1);
    owner->ApplyRealEnabledState();
    owner->FocusWindow(true);
  }
  NotifyClosed();
}

ToolkitHostWindow* ToolkitHostWindow::toolkit_parent() const {
  // Every host window of this platform is a toolkit window.
  return static_cast<ToolkitHostWindow*>(parent());
}

ToolkitFrameView* ToolkitHostWindow::toolkit_frame_view() const {
  // The only frameless frame view a toolkit window makes is its ToolkitFrameView.
  return static_cast<ToolkitFrameView*>(frameless_frame_view());
}

// Combines two independent reasons for being disabled, and has to be called after either changes.
// If the window was disabled by SetWindowEnabled(false) and a modal child then opens and closes,
// the count is back at 0 but enabled_ is still false, so the window stays disabled. The system is
// called only on a real change.
void ToolkitHostWindow::ApplyRealEnabledState() {
  winsys::HWND hwnd = GetWindowHandle();
  if (!hwnd)
    return;
  bool wanted = enabled_ && modal_children_ == 0;
  if (winsys::IsWindowEnabled(hwnd) != wanted)
    winsys::EnableWindow(hwnd, wanted);
}

namespace {

// The toolkit's form of a page's key: a key going down or up, or the character it typed.
std::optional<ui::KeyEvent> ToolkitKeyEventOf(const content::WebKeyboardEvent& event) {
  using Type = content::WebInputEvent::Type;
  ui::EventType type;
  bool is_char = false;
  switch (event.type) {
    case Type::kRawKeyDown:
    case Type::kKeyDown:
      type = ui::EventType::kKeyPressed;
      break;
    // A typed character also counts as a press; is_char is what tells the two apart.
    case Type::kChar:
      type = ui::EventType::kKeyPressed;
      is_char = true;
      break;
    case Type::kKeyUp:
      type = ui::EventType::kKeyReleased;
      break;
    // Other event types have no key form, and the caller drops them.
    default:
      return std::nullopt;
  }
  int flags = ui::EF_NONE;
  if (event.modifiers & content::WebInputEvent::kShiftKey)
    flags |= ui::EF_SHIFT_DOWN;
  if (event.modifiers & content::WebInputEvent::kControlKey)
    flags |= ui::EF_CONTROL_DOWN;
  if (event.modifiers & content::WebInputEvent::kAltKey)
    flags |= ui::EF_ALT_DOWN;
  if (event.modifiers & content::WebInputEvent::kMetaKey)
    flags |= ui::EF_COMMAND_DOWN;
  return ui::KeyEvent(type, static_cast<ui::KeyboardCode>(event.windows_key_code), flags, is_char,
                      event.time_stamp);
}

}  // namespace

void ToolkitHostWindow::HandleKeyboardEvent(content::PageContents* source,
                                            const content::NativeWebKeyboardEvent& event) {
  // Events so marked end here and reach neither the accelerators nor the menu bar's Alt handling.
  if (event.skip_if_unhandled)
    return;
  if (std::optional<ui::KeyEvent> key = ToolkitKeyEventOf(event.event))
    RouteUnhandledKey(source, *key);
}

void ToolkitHostWindow::RouteUnhandledKey(content::PageContents* source,
                                          const ui::KeyEvent& event) {
  // A page can still send keys after the widget is gone, when there is no focus manager or menu
  // bar left to ask.
  if (widget_destroyed_)
    return;
  if (views::FocusManager* focus_manager = root_view_.GetFocusManager()) {
    // Accelerators fire on a press, never on a release. A press that one takes stops here;
    // releases and unclaimed presses go on to the root view, which needs both to tell a lone Alt
    // from Alt with another key.
    if (event.type() == ui::EventType::kKeyPressed &&
        focus_manager->ProcessAccelerator(ui::Accelerator(event)))
      return;
  }
  root_view_.HandleAltKeyEvent(event);
}

void ToolkitHostWindow::PlaceContentView(views::View* view) {
  // The old view leaves the root before the new one enters, so the root holds one content view at
  // a time. focused_view_ moves along with it, or the widget would give its first focus to a view
  // that has left. The layout is immediate, so the content's size can be read on return.
  if (content_view())
    root_view_.RemoveChildView(content_view());
  set_content_view(view);
  focused_view_ = view;
  root_view_.AddChildView(view);
  root_view_.Layout();
}

// views::WidgetDelegate ------------------------------------------------------------------------

std::u16string ToolkitHostWindow::GetWidgetTitle() const {
  return base::UTF8ToUTF16(title_);
}

views::View* ToolkitHostWindow::GetContentsView() {
  return &root_view_;
}

views::View* ToolkitHostWindow::GetInitiallyFocusedView() {
  return focused_view_;
}

bool ToolkitHostWindow::CanMaximize() const {
  // Stricter than IsWindowMaximizable, which looks at the maximize box alone: here a window that
  // cannot be resized cannot be maximized either.
  return resizable_ && maximizable_;
}

bool ToolkitHostWindow::CanMinimize() const {
  return minimizable_;
}

bool ToolkitHostWindow::ShouldDescendIntoChildForEventHandling(views::View* child,
                                                               const gfx::Point& location) {
  // Zero is the system's code for nowhere. A point that the hit test claims, for example as
  // caption for dragging, is kept from the child views.
  return NonClientHitTest(location) == 0;
}

std::unique_ptr<views::ClientView> ToolkitHostWindow::CreateClientView(views::Widget* widget) {
  return std::make_unique<WindowClientView>(widget, GetContentsView(), this);
}

std::unique_ptr<views::NonClientFrameView> ToolkitHostWindow::CreateNonClientFrameView(
    views::Widget* widget) {
  auto frame_view = std::make_unique<ToolkitFrameView>();
  frame_view->Init(this, widget);
  return frame_view;
}

void ToolkitHostWindow::OnWidgetMove() {
  NotifyMoved();
}

// views::WidgetObserver ------------------------------------------------------------------------

void ToolkitHostWindow::OnWidgetActivationChanged(views::Widget* changed, bool active) {
  if (changed != widget())
    return;
  if (active) {
    // Activation brings the window to the front of its level, so its place behind the taskbar has
    // to be restored each time.
    if (behind_taskbar_)
      PlaceBehindTaskbar();
    NotifyFocusGained();
  } else {
    NotifyFocusLost();
    // A menu bar that hides itself goes away when the window loses activation, even if Alt had
    // brought it up.
    if (root_view_.IsMenuBarAutoHide() && root_view_.IsMenuBarVisible())
      root_view_.SetMenuBarVisibility(false);
  }
  // Done on gaining and on losing activation: an Alt press begun in one window must not toggle the
  // menu bar after a switch to another.
  root_view_.ResetAltState();
}

void ToolkitHostWindow::OnWidgetBoundsChanged(views::Widget* changed, const gfx::Rect& bounds) {
  if (changed != widget())
    return;
  gfx::Rect new_bounds = GetWindowBounds();
  // A mere move ends here, so page views and resize observers hear of size changes only.
  if (new_bounds.size() == widget_size_)
    return;
  int32_t width_delta = new_bounds.width() - widget_size_.width();
  int32_t height_delta = new_bounds.height() - widget_size_.height();
  // A copy: a page view may leave the window while it resizes.
  std::vector<ToolkitPageView*> page_views = this->page_views();
  for (ToolkitPageView* page_view : page_views) {
    // The proportions are recorded against the old size and must come before the resize uses them.
    // Going from 800 by 600 to 1000 by 650 passes the deltas 200 and 50.
    page_view->RecordAutoResizeProportions(widget_size_);
    page_view->AutoResizePageView(new_bounds, width_delta, height_delta);
  }
  NotifyResized();
  // Updated last: until here widget_size_ is the old size, which the loop above needs.
  widget_size_ = new_bounds.size();
}

void ToolkitHostWindow::OnWidgetDestroying(views::Widget* changed) {
  if (changed != widget())
    return;
  // Taken off here while the native window can still be reached; by the time the destructor tries
  // again it may be gone.
  if (views::ToolkitWindow* window = GetToolkitWindow())
    window->RemovePreTargetHandler(this);
}

void ToolkitHostWindow::OnWidgetDestroyed(views::Widget* changed) {
  if (changed == widget())
    widget_destroyed_ = true;
}

void ToolkitHostWindow::OnMouseEvent(ui::MouseEvent* event) {
  // Alt+click does not toggle the menu bar.
  if (event->type() == ui::EventType::kMousePressed)
    root_view_.ResetAltState();
}

// Styles ---------------------------------------------------------------------------------------

winsys::DWORD ToolkitHostWindow::GetStyle() const {
  return static_cast<winsys::DWORD>(winsys::GetWindowLongPtr(GetWindowHandle(), winsys::GWL_STYLE));
}

// Replaces the whole style word, so callers that change single bits start from GetStyle. The
// system goes on using its cached frame until ApplyFrameChange is called.
void ToolkitHostWindow::SetStyle(winsys::DWORD style) {
  winsys::SetWindowLongPtr(GetWindowHandle(), winsys::GWL_STYLE, style);
}

winsys::DWORD ToolkitHostWindow::GetExtendedStyle() const {
  return static_cast<winsys::DWORD>(
      winsys::GetWindowLongPtr(GetWindowHandle(), winsys::GWL_EXSTYLE));
}

void ToolkitHostWindow::SetExtendedStyle(winsys::DWORD style) {
  winsys::SetWindowLongPtr(GetWindowHandle(), winsys::GWL_EXSTYLE, style);
}

void ToolkitHostWindow::ApplyFrameChange() {
  // The zeros for position and size are ignored because of the flags; what remains is the order to
  // work out the frame again.
  winsys::SetWindowPos(GetWindowHandle(), nullptr, 0, 0, 0, 0, kFrameChangeFlags);
}

// Visibility, activation and closing -----------------------------------------------------------

void ToolkitHostWindow::CloseWindow() {
  // A refusal is reported, so that whoever waits for the window to close learns that it will not.
  if (!IsWindowClosable()) {
    ReportWindowCloseCancelled(this);
    return;
  }
  widget()->Close();
}

void ToolkitHostWindow::CloseWindowNow() {
  widget()->CloseNow();
}

void ToolkitHostWindow::ShowWindow() {
  // Counts this modal window once against its owner. Showing it again while visible must not add
  // another, or one hide would leave the owner disabled.
  if (is_modal() && parent() && !widget()->IsVisible()) {
    ++toolkit_parent()->modal_children_;
    toolkit_parent()->ApplyRealEnabledState();
  }
  // Maximized wins over fullscreen. A transparent window is maximized only by its bounds, so it is
  // shown in the normal state and keeps them.
  views::ShowState state = views::ShowState::kNormal;
  if (IsWindowMaximized() && !transparent())
    state = views::ShowState::kMaximized;
  else if (IsWindowFullscreen())
    state = views::ShowState::kFullscreen;
  widget()->ShowWithState(state, gfx::Rect());
  widget()->Activate();
  NotifyShown();
}

void ToolkitHostWindow::ShowWindowInactive() {
  widget()->ShowInactive();
  NotifyShown();
}

void ToolkitHostWindow::HideWindow() {
  // The counterpart of ShowWindow's count; the owner is enabled again once no modal child is left.
  // The floor of 0 keeps the count from going negative when the window was not showing.
  if (is_modal() && parent()) {
    ToolkitHostWindow* owner = toolkit_parent();
    owner->modal_children_ = std::max(0, owner->modal_children_ - 1);
    owner->ApplyRealEnabledState();
  }
  widget()->Hide();
  NotifyHidden();
  // The taskbar drops a hidden window's button together with its thumbnail buttons, so they must
  // be added anew rather than updated.
  taskbar_.clear_buttons_added();
}

bool ToolkitHostWindow::IsHostWindowVisible() const {
  // A minimized window still has the visible style, hence the second test.
  return (GetStyle() & winsys::WS_VISIBLE) && !IsWindowMinimized();
}

void ToolkitHostWindow::FocusWindow(bool focus) {
  // A hidden or minimized window is left alone: focusing it does not show or restore it.
  if (!IsHostWindowVisible())
    return;
  if (focus)
    widget()->Activate();
  else
    widget()->Deactivate();
}

bool ToolkitHostWindow::IsWindowFocused() const {
  return widget()->IsActive();
}

void ToolkitHostWindow::SetWindowEnabled(bool enabled) {
  // Compared with the last request, not with the system's state, which may also be disabled
  // because of a modal child.
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  ApplyRealEnabledState();
}

bool ToolkitHostWindow::IsWindowEnabled() const {
  return winsys::IsWindowEnabled(GetWindowHandle());
}

// Maximize, minimize, restore, fullscreen ------------------------------------------------------

bool ToolkitHostWindow::IsWindowMaximized() const {
  if (widget()->IsMaximized())
    return true;
  // A transparent window never enters the system's maximized state; MaximizeWindow gives it the
  // work area's bounds, and it counts as maximized while they match exactly. Moving it by one
  // pixel ends that.
  if (!transparent() || IsWindowMinimized())
    return false;
  gfx::Rect bounds = GetWindowBounds();
  const display::Display& display =
      display::Screen::GetScreen()->GetDisplayNearestPoint(bounds.CenterPoint());
  return bounds == display.work_area();
}

void ToolkitHostWindow::MaximizeWindow() {
  if (transparent()) {
    // Saved before the bounds change, since UnmaximizeWindow and GetNormalStateBounds read them.
    // The notification is sent by hand because the widget's own state does not change on this
    // path.
    restore_bounds_ = GetWindowBounds();
    const display::Display& display =
        display::Screen::GetScreen()->GetDisplayNearestPoint(restore_bounds_.CenterPoint());
    SetWindowBoundsViews(display.work_area(), false);
    NotifyMaximized();
    return;
  }
  if (IsHostWindowVisible()) {
    widget()->Maximize();
    return;
  }
  // A hidden or minimized window is shown maximized in one step, and its observers hear that it
  // was shown.
  widget()->ShowWithState(views::ShowState::kMaximized, gfx::Rect());
  NotifyShown();
}

void ToolkitHostWindow::UnmaximizeWindow() {
  if (!IsWindowMaximized())
    return;
  if (transparent()) {
    SetWindowBoundsViews(restore_bounds_, false);
    NotifyUnmaximized();
  } else {
    widget()->Restore();
  }
  // Maximizing may have given a framed window a sizing border it does not otherwise have; this
  // takes it back.
  RefreshThickFrame();
}

void ToolkitHostWindow::MinimizeWindow() {
  if (IsHostWindowVisible())
    widget()->Minimize();
  else
    widget()->ShowWithState(views::ShowState::kMinimized, gfx::Rect());
}

void ToolkitHostWindow::RestoreWindow() {
  widget()->Restore();
  RefreshThickFrame();
}

bool ToolkitHostWindow::IsWindowMinimized() const {
  return widget()->IsMinimized();
}

void ToolkitHostWindow::SetWindowFullscreen(bool fullscreen) {
  if (!fullscreenable_) {
    // The refused switch was the one a mark was meant for.
    EndFullscreenTransition();
    return;
  }
  BeginFullscreenTransition(fullscreen);
  SwitchFullscreen(fullscreen);
  EndFullscreenTransition();
}

void ToolkitHostWindow::SwitchFullscreen(bool fullscreen) {
  // Read before the switch, as the widget's state changes below.
  bool leaving = IsWindowFullscreen() && !fullscreen;
  if (fullscreen) {
    // The recorded state and the notification come before the resize, so observers hear of the
    // switch while the window still has its old bounds.
    system_state_.last_window_state = views::ShowState::kFullscreen;
    NotifyFullscreenEntered();
  } else {
    system_state_.last_window_state = views::ShowState::kNormal;
    NotifyFullscreenLeft();
  }
  if (!thick_frame_) {
    // Without a thick frame the system does not size the window to the display; it is done here,
    // over the whole display (not its work area).
    if (fullscreen) {
      // Kept for the way back. The display is chosen by the window's origin here, whereas
      // MaximizeWindow goes by its centre.
      restore_bounds_ = GetWindowBounds();
      const display::Display& display =
          display::Screen::GetScreen()->GetDisplayNearestPoint(restore_bounds_.origin());
      SetWindowBoundsViews(display.bounds(), false);
    } else {
      SetWindowBoundsViews(restore_bounds_, false);
    }
    return;
  }
  widget()->SetFullscreen(fullscreen);
  // A window that is not visible after leaving fullscreen gets the visible style put back by hand,
  // with a frame change to make it count.
  if (leaving && !IsHostWindowVisible()) {
    SetStyle(GetStyle() | winsys::WS_VISIBLE);
    ApplyFrameChange();
  }
}

bool ToolkitHostWindow::IsWindowFullscreen() const {
  return widget()->IsFullscreen();
}

void ToolkitHostWindow::SetWindowFullscreenVariant(bool fullscreen) {
  // The variant and the special mode share the one fullscreen state, including the refusal when
  // fullscreenable_ is off.
  SetWindowFullscreen(fullscreen);
}

bool ToolkitHostWindow::IsWindowFullscreenVariant() const {
  return IsWindowFullscreen();
}

void ToolkitHostWindow::SetSpecialMode(bool on) {
  SetWindowFullscreen(on);
}

bool ToolkitHostWindow::IsSpecialMode() const {
  return IsWindowFullscreen();
}

void ToolkitHostWindow::RefreshThickFrame() {
  if (!thick_frame_)
    return;
  // A maximized window gets the sizing border even if it cannot be resized; otherwise a framed
  // window's border follows resizable_. A frameless window that is not maximized keeps its style
  // untouched. Transparent windows do not get this far, as they have no thick frame.
  if (IsWindowMaximized() && !transparent()) {
    SetStyle(GetStyle() | winsys::WS_THICKFRAME);
  } else if (has_frame()) {
    SetStyle(resizable_ ? GetStyle() | winsys::WS_THICKFRAME : GetStyle() & ~winsys::WS_THICKFRAME);
  } else {
    return;
  }
  ApplyFrameChange();
}

// Geometry -------------------------------------------------------------------------------------

void ToolkitHostWindow::SetWindowBounds(const gfx::Rect& bounds, bool animate) {
  SetWindowBoundsViews(bounds, animate);
}

void ToolkitHostWindow::SetWindowBoundsViews(const gfx::Rect& bounds, bool animate) {
  // During a move or resize by the user the wanted bounds are also noted down, beside being
  // applied below.
  if (system_state_.moving || system_state_.resizing)
    system_state_.pending_bounds = bounds;
  // A fixed-size window has equal minimum and maximum sizes. They must move to the new size before
  // SetBounds, or the old ones would hold the window at its former size.
  if (!resizable_) {
    SetMaxWindowSize(bounds.size());
    SetMinWindowSize(bounds.size());
  }
  widget()->SetBounds(bounds);
}

gfx::Rect ToolkitHostWindow::GetWindowBounds() const {
  // The system parks a minimized window off the desktop, so its position there says nothing; the
  // bounds it will return to are given instead.
  if (IsWindowMinimized())
    return widget()->GetRestoredBounds();
  return widget()->GetWindowBoundsInScreen();
}

gfx::Rect ToolkitHostWindow::GetContentAreaBounds() const {
  views::View* content = content_view();
  return content ? content->GetBoundsInScreen() : gfx::Rect();
}

gfx::Size ToolkitHostWindow::GetContentAreaSize() const {
  // While minimized, the size is computed from the restored window bounds rather than read from
  // the content view.
  if (IsWindowMinimized())
    return WindowToContentAreaBounds(GetWindowBounds()).size();
  views::View* content = content_view();
  return content ? content->size() : gfx::Size();
}

gfx::Rect ToolkitHostWindow::GetNormalStateBounds() const {
  if (IsWindowMaximized() && transparent())
    return restore_bounds_;
  return widget()->GetRestoredBounds();
}

void ToolkitHostWindow::SetContentAreaLimits(const gfx::SizeLimits& limits) {
  HostWindow::SetContentAreaLimits(limits);
  // Without a thick frame the limits are stored by the base class but not announced to the widget.
  if (!thick_frame_)
    return;
  // The constructor can set limits before the widget is given its delegate; they are then just
  // stored.
  if (widget() && widget()->widget_delegate())
    widget()->OnSizeConstraintsChanged();
  // Limits set while the window is fixed are its current size and must not replace the ones to
  // return to. SetWindowResizable relies on this when it clears resizable_ before calling here.
  if (resizable_)
    saved_content_limits_ = limits;
}

gfx::SizeLimits ToolkitHostWindow::GetContentAreaLimits() const {
  // Content limits win over window limits. Window limits are converted one bound at a time, so a
  // missing minimum or maximum stays missing; with neither kind set, the result has no limits.
  if (content_area_limits())
    return *content_area_limits();
  if (!window_size_limits())
    return gfx::SizeLimits();
  // Through the system's frame thickness in the window's current state.
  gfx::SizeLimits converted;
  if (window_size_limits()->HasMaximumSize())
    converted.SetMaximumSize(WindowSizeToContentSize(window_size_limits()->GetMaximumSize()));
  if (window_size_limits()->HasMinimumSize())
    converted.SetMinimumSize(WindowSizeToContentSize(window_size_limits()->GetMinimumSize()));
  return converted;
}

gfx::Size ToolkitHostWindow::WindowSizeToContentSize(const gfx::Size& size) const {
  winsys::HWND hwnd = GetWindowHandle();
  winsys::RECT client;
  winsys::RECT window;
  winsys::GetClientRect(hwnd, &client);
  winsys::GetWindowRect(hwnd, &window);
  // The frame is whatever the window has beyond its client area right now. A window of 816 by 639
  // pixels with a client area of 800 by 600 has a frame of 16 by 39, so at scale 1 a limit of 500
  // by 400 becomes 484 by 361. A limit smaller than the frame gives 0.
  int32_t frame_width = (window.right - window.left) - (client.right - client.left);
  int32_t frame_height = (window.bottom - window.top) - (client.bottom - client.top);
  gfx::Rect pixels = DipRectToScreen(hwnd, gfx::Rect(size));
  gfx::Rect content(pixels.x(), pixels.y(), std::max(0, pixels.width() - frame_width),
                    std::max(0, pixels.height() - frame_height));
  return ScreenRectToDip(hwnd, content).size();
}

gfx::Rect ToolkitHostWindow::ContentAreaToWindowBounds(const gfx::Rect& bounds) const {
  if (!has_frame())
    return bounds;
  gfx::Rect window_bounds = bounds;
  winsys::HWND hwnd = GetWindowHandle();
  if (widget()->non_client_view()) {
    // The frame view works in pixels, so the bounds go there and back. The frame is added before
    // the menu bar, which is measured in DIPs.
    gfx::Rect pixels = DipRectToScreen(hwnd, bounds);
    pixels = widget()->non_client_view()->GetWindowBoundsForClientBounds(pixels);
    window_bounds = ScreenRectToDip(hwnd, pixels);
  }
  if (root_view_.HasMenu() && root_view_.IsMenuBarVisible()) {
    // The menu bar sits above the content, so the window grows upwards: content at y 100 and 600
    // high with a bar of 20 gives y 80 and 620.
    int32_t menu = root_view_.GetMenuBarHeight();
    window_bounds = gfx::Rect(window_bounds.x(), window_bounds.y() - menu, window_bounds.width(),
                              window_bounds.height() + menu);
  }
  return window_bounds;
}

gfx::Rect ToolkitHostWindow::WindowToContentAreaBounds(const gfx::Rect& bounds) const {
  if (!has_frame())
    return bounds;
  winsys::HWND hwnd = GetWindowHandle();
  gfx::Rect pixels = DipRectToScreen(hwnd, gfx::Rect(bounds.size()));
  winsys::RECT frame{0, 0, 0, 0};
  // Adjusting an empty rectangle gives the frame alone, with left and top at or below zero: -8,
  // -31, 8, 8 means 16 wide and 39 high. The menu argument is false because the menu bar is a view
  // of the window's own, subtracted below.
  winsys::AdjustWindowRectEx(&frame, GetStyle(), false, GetExtendedStyle());
  gfx::Rect content_pixels(0, 0, std::max(0, pixels.width() - (frame.right - frame.left)),
                           std::max(0, pixels.height() - (frame.bottom - frame.top)));
  gfx::Size content_size = ScreenRectToDip(hwnd, content_pixels).size();
  // Keeps the window's origin and takes the frame off the size only, so this is not an exact
  // reverse of ContentAreaToWindowBounds where positions are concerned.
  gfx::Rect content(bounds.x(), bounds.y(), content_size.width(), content_size.height());
  if (root_view_.HasMenu() && root_view_.IsMenuBarVisible()) {
    int32_t menu = root_view_.GetMenuBarHeight();
    content = gfx::Rect(content.x(), content.y() + menu, content.width(),
                        std::max(0, content.height() - menu));
  }
  return content;
}

void ToolkitHostWindow::CenterWindow() {
  widget()->CenterWindow(GetWindowSize());
}

void ToolkitHostWindow::InvalidateWindow() {
  widget()->SchedulePaintInRect(gfx::Rect(GetWindowBounds().size()));
}

void ToolkitHostWindow::KeepAspectRatio(double ratio, const gfx::Size& extra_size) {
  // A ratio that is no number keeps the one set before.
  if (std::isnan(ratio))
    return;
  HostWindow::KeepAspectRatio(ratio, extra_size);
  // The ratio is passed on as a width over 100: 16 to 9 is about 1.778, giving 178 by 100. Zero
  // and negative ratios give width 0, and the cap keeps a huge ratio within an int.
  int32_t width = ratio > 0 ? RoundToInt32(std::min(ratio * 100, 2147483647.0)) : 0;
  widget()->SetAspectRatio(gfx::Size(width, 100));
}

// Abilities ------------------------------------------------------------------------------------

void ToolkitHostWindow::SetWindowResizable(bool resizable) {
  if (resizable != resizable_) {
    if (resizable) {
      // The flag is set first, because SetContentAreaLimits saves limits only for a resizable
      // window. The maximize box is then set from the stored wish.
      resizable_ = true;
      SetContentAreaLimits(saved_content_limits_);
      SetWindowMaximizable(maximizable_);
    } else {
      // Order matters: the current limits are saved before the flag is cleared, and the fixed size
      // is set after it. Were the flag still on, the fixed size would overwrite the saved limits
      // and a later switch back would leave the window stuck at it.
      saved_content_limits_ = GetContentAreaLimits();
      resizable_ = false;
      gfx::Size size = GetContentAreaSize();
      SetContentAreaLimits(gfx::SizeLimits(size, size));
    }
  }
  resizable_ = resizable;
  SetCanResize(resizable);
  RefreshThickFrame();
}

bool ToolkitHostWindow::IsWindowResizable() const {
  // RefreshThickFrame leaves an unmaximized frameless window's style alone, so the style is a
  // reliable answer only for a framed one.
  if (has_frame())
    return GetStyle() & winsys::WS_THICKFRAME;
  return resizable_;
}

void ToolkitHostWindow::SetWindowMovable(bool movable) {
  movable_ = movable;
}

bool ToolkitHostWindow::IsWindowMovable() const {
  return movable_;
}

void ToolkitHostWindow::UpdateCaptionButtonsIfOverlaid() {
  if (caption_style() != CaptionStyle::kHidden || !caption_button_overlay())
    return;
  if (ToolkitFrameView* frame_view = toolkit_frame_view())
    UpdateCaptionButtons(frame_view->caption_button_container(), this);
}

void ToolkitHostWindow::SetWindowMinimizable(bool minimizable) {
  // The style is written before the caption buttons are updated, since they ask
  // IsWindowMinimizable, which reads this bit. The frame change makes the system redraw its own
  // buttons.
  SetStyle(minimizable ? GetStyle() | winsys::WS_MINIMIZEBOX
                       : GetStyle() & ~winsys::WS_MINIMIZEBOX);
  ApplyFrameChange();
  UpdateCaptionButtonsIfOverlaid();
  minimizable_ = minimizable;
}

bool ToolkitHostWindow::IsWindowMinimizable() const {
  return GetStyle() & winsys::WS_MINIMIZEBOX;
}

void ToolkitHostWindow::SetWindowMaximizable(bool maximizable) {
  // Same order as for minimizing: UpdateCaptionButtons reads the maximize box back from the style.
  SetStyle(maximizable ? GetStyle() | winsys::WS_MAXIMIZEBOX
                       : GetStyle() & ~winsys::WS_MAXIMIZEBOX);
  ApplyFrameChange();
  UpdateCaptionButtonsIfOverlaid();
  maximizable_ = maximizable;
}

bool ToolkitHostWindow::IsWindowMaximizable() const {
  return GetStyle() & winsys::WS_MAXIMIZEBOX;
}

void ToolkitHostWindow::SetWindowFullscreenable(bool fullscreenable) {
  fullscreenable_ = fullscreenable;
}

bool ToolkitHostWindow::IsWindowFullscreenable() const {
  return fullscreenable_;
}

void ToolkitHostWindow::SetWindowClosable(bool closable) {
  // Whether the window can be closed is stored nowhere but in its system menu. False asks for the
  // menu in use rather than resetting it, and disabling the entry also disables the close button
  // of a system frame.
  winsys::HMENU menu = winsys::GetSystemMenu(GetWindowHandle(), false);
  winsys::EnableMenuItem(
      menu, winsys::SC_CLOSE,
      winsys::MF_BYCOMMAND | (closable ? winsys::MF_ENABLED : kSystemMenuDisabled));
  UpdateCaptionButtonsIfOverlaid();
}

bool ToolkitHostWindow::IsWindowClosable() const {
  winsys::HMENU menu = winsys::GetSystemMenu(GetWindowHandle(), false);
  winsys::UINT state = winsys::GetMenuState(menu, winsys::SC_CLOSE, winsys::MF_BYCOMMAND);
  // A menu without a close entry counts as not closable.
  return state != winsys::kMenuItemNotFound && !(state & kSystemMenuDisabled);
}

void ToolkitHostWindow::SetWindowFocusable(bool focusable) {
  SetCanActivate(focusable);
  winsys::DWORD ex_style = GetExtendedStyle();
  SetExtendedStyle(focusable ? ex_style & ~winsys::WS_EX_NOACTIVATE
                             : ex_style | winsys::WS_EX_NOACTIVATE);
  // A window that cannot take focus also leaves the taskbar. It is deactivated in either case,
  // even when it has just become focusable.
  SetTaskbarSkipped(!focusable);
  FocusWindow(false);
}

bool ToolkitHostWindow::IsWindowFocusable() const {
  return CanActivate() && !(GetExtendedStyle() & winsys::WS_EX_NOACTIVATE);
}

// Stacking -------------------------------------------------------------------------------------

void ToolkitHostWindow::SetAlwaysOnTopLevel(int32_t level,
                                            const std::string& level_name,
                                            int32_t relative_level) {
  // Compared before the level is set, so observers hear of real changes only. A call with the same
  // level can still change the place relative to the taskbar.
  bool changed = widget()->GetZOrderLevel() != level;
  widget()->SetZOrderLevel(level);
  behind_taskbar_ = false;
  // The name counts only at a level other than 0: "floating" at level 0 is an ordinary window and
  // is not put behind the taskbar.
  if (level != 0)
    behind_taskbar_ = BehindTaskbarLevelNames().contains(level_name);
  if (behind_taskbar_)
    PlaceBehindTaskbar();
  if (changed)
    NotifyAlwaysOnTopChanged();
}

int32_t ToolkitHostWindow::GetAlwaysOnTopLevel() const {
  return widget()->GetZOrderLevel();
}

void ToolkitHostWindow::PlaceBehindTaskbar() {
  winsys::HWND taskbar = winsys::FindWindow(kTaskbarWindowClass, nullptr);
  // The system puts a window directly below the one given here. A null handle, when no taskbar is
  // found, means the top instead.
  winsys::SetWindowPos(GetWindowHandle(), taskbar, 0, 0, 0, 0, kBehindTaskbarFlags);
}

bool ToolkitHostWindow::PlaceAboveWindow(const std::string& capture_source_id) {
  std::optional<CaptureSourceId> id = CaptureSourceId::FromText(capture_source_id);
  if (!id || id->kind != CaptureSourceId::kKindWindow)
    return false;
  // The id comes from text and its window may have closed since, so the handle is checked before
  // use.
  auto other = reinterpret_cast<winsys::HWND>(id->id);
  if (!winsys::IsWindow(other))
    return false;
  // SetWindowPos can only place a window below another. To land just above the target, this window
  // goes below the one that is now above it; with nothing above the target, it goes to the top.
  winsys::HWND previous = winsys::GetWindow(other, winsys::GW_HWNDPREV);
  winsys::SetWindowPos(GetWindowHandle(), previous ? previous : winsys::HWND_TOP, 0, 0, 0, 0,
                       kRestackFlags);
  return true;
}

void ToolkitHostWindow::RaiseToTop() {
  gfx::Rect pixels = DipRectToScreen(GetWindowHandle(), GetWindowBounds());
  winsys::SetWindowPos(GetWindowHandle(), winsys::HWND_TOP, pixels.x(), pixels.y(), pixels.width(),
                       pixels.height(), kRestackFlags);
}

// Appearance -----------------------------------------------------------------------------------

void ToolkitHostWindow::SetWindowTitle(const std::string& title) {
  title_ = title;
  widget()->UpdateWindowTitle();
}

std::string ToolkitHostWindow::GetWindowTitle() const {
  return title_;
}

void ToolkitHostWindow::SetAttentionFlash(bool flash) {
  if (flash) {
    // Starting goes through the widget; stopping is sent to the system directly, where the count
    // and timeout play no part.
    widget()->FlashFrame(true);
    return;
  }
  winsys::FLASHWINFO info;
  info.cbSize = sizeof(info);
  info.hwnd = GetWindowHandle();
  info.dwFlags = winsys::FLASHW_STOP;
  info.uCount = 0;
  info.dwTimeout = 0;
  winsys::FlashWindowEx(&info);
}

void ToolkitHostWindow::SetWindowBackgroundColor(uint32_t argb) {
  root_view_.SetBackgroundColor(argb);
  // The brush belongs to the window class, which uses it to erase the background. Setting it
  // returns the one it replaces, which is freed so that repeated colour changes do not leak
  // brushes. Invalidating with erase makes the new colour show.
  winsys::HBRUSH brush = winsys::CreateSolidBrush(winsys::ArgbToColorRef(argb));
  auto previous = reinterpret_cast<winsys::HBRUSH>(winsys::SetClassLongPtr(
      GetWindowHandle(), winsys::GCLP_HBRBACKGROUND, reinterpret_cast<uintptr_t>(brush)));
  if (previous)
    winsys::DeleteObject(previous);
  winsys::InvalidateRect(GetWindowHandle(), nullptr, true);
}

uint32_t ToolkitHostWindow::GetWindowBackgroundColor() const {
  // 0 stands for no colour set; it equals fully transparent black.
  return root_view_.GetBackgroundColor().value_or(0);
}

void ToolkitHostWindow::ApplyBackgroundMaterial(const std::string& material) {
  HostWindow::ApplyBackgroundMaterial(material);
  // On a system below this build, only the base class's part takes effect.
  if (winsys::GetSystemBuildNumber() < 22621)
    return;
  winsys::DWORD backdrop = BackdropTypeFromMaterial(material);
  if (!winsys::SUCCEEDED(winsys::DwmSetWindowAttribute(
          GetWindowHandle(), winsys::DWMWA_SYSTEMBACKDROP_TYPE, &backdrop, sizeof(backdrop)))) {
    LOG(WARNING) << kBackdropWarning << material;
  }
  // The comparison holds for mica, acrylic and tabbed, since the automatic type is 0 and none is
  // 1. A frameless window with one of these materials gets no caption colour, so "mica" without a
  // frame gives no colour and "none" restores the default. A failed call is logged and the rest
  // goes on.
  winsys::DWORD caption_color = backdrop > winsys::DWMSBT_NONE && !has_frame()
                                    ? winsys::DWMWA_COLOR_NONE
                                    : winsys::DWMWA_COLOR_DEFAULT;
  if (!winsys::SUCCEEDED(winsys::DwmSetWindowAttribute(
          GetWindowHandle(), winsys::DWMWA_CAPTION_COLOR, &caption_color, sizeof(caption_color)))) {
    LOG(WARNING) << kCaptionColorWarning;
  }
}

void ToolkitHostWindow::SetWindowOpacity(double opacity) {
  // Not a number keeps the opacity set before.
  if (std::isnan(opacity))
    return;
  // Opacity works only on a layered window. layered_ remembers that the style is needed, so
  // SetMousePassThrough does not remove it.
  if (!layered_) {
    SetExtendedStyle(GetExtendedStyle() | winsys::WS_EX_LAYERED);
    layered_ = true;
  }
  double clamped = std::clamp(opacity, 0.0, 1.0);
  // The fraction is cut off: 0.5 gives 127.5 and is set as 127. opacity_ keeps the clamped 0.5, so
  // the getter returns what was asked for, not what the byte can hold.
  winsys::SetLayeredWindowAttributes(GetWindowHandle(), 0, static_cast<uint8_t>(clamped * 255),
                                     winsys::LWA_ALPHA);
  opacity_ = clamped;
}

double ToolkitHostWindow::GetWindowOpacity() const {
  return opacity_;
}

void ToolkitHostWindow::SetWindowShadow(bool shadow) {
  if (views::ToolkitWindow* window = GetToolkitWindow())
    window->SetProperty(views::ToolkitWindow::Property::kShadowElevation,
                        shadow ? kShadowElevationOn : 0);
}

bool ToolkitHostWindow::HasWindowShadow() const {
  views::ToolkitWindow* window = GetToolkitWindow();
  return window && window->GetProperty(views::ToolkitWindow::Property::kShadowElevation) != 0;
}

void ToolkitHostWindow::SetCaptureExclusion(bool excluded) {
  winsys::SetWindowDisplayAffinity(GetWindowHandle(),
                                   excluded ? winsys::WDA_EXCLUDEFROMCAPTURE : winsys::WDA_NONE);
  // The window stays layered when the exclusion ends, since layered_ is not cleared here.
  if (!layered_) {
    SetExtendedStyle(GetExtendedStyle() | winsys::WS_EX_LAYERED);
    layered_ = true;
  }
}

void ToolkitHostWindow::SetMousePassThrough(bool ignore, bool forward) {
  winsys::DWORD ex_style = GetExtendedStyle();
  if (ignore) {
    ex_style |= winsys::WS_EX_TRANSPARENT | winsys::WS_EX_LAYERED;
  } else {
    ex_style &= ~winsys::WS_EX_TRANSPARENT;
    // The layered style was added along with pass-through, but it is taken away only if opacity or
    // capture exclusion does not need it too.
    if (!layered_)
      ex_style &= ~winsys::WS_EX_LAYERED;
  }
  SetExtendedStyle(ex_style);
  // Forwarding makes sense only while the mouse is ignored; turning that off stops forwarding
  // whatever `forward` says.
  SetMouseForwarding(this, ignore && forward);
}

void ToolkitHostWindow::SetWindowIcons(winsys::HICON small_icon, winsys::HICON large_icon) {
  if (window_icon_)
    winsys::DestroyIcon(window_icon_);
  // The window keeps copies, so the caller still owns the icons it passed. Null clears the icon:
  // the message below then carries null as well.
  window_icon_ = small_icon ? winsys::CopyIcon(small_icon) : nullptr;
  if (app_icon_)
    winsys::DestroyIcon(app_icon_);
  app_icon_ = large_icon ? winsys::CopyIcon(large_icon) : nullptr;
  winsys::SendMessage(GetWindowHandle(), winsys::WM_SETICON, winsys::ICON_SMALL,
                      reinterpret_cast<winsys::LPARAM>(window_icon_));
  winsys::SendMessage(GetWindowHandle(), winsys::WM_SETICON, winsys::ICON_BIG,
                      reinterpret_cast<winsys::LPARAM>(app_icon_));
}

// Taskbar and system integration ---------------------------------------------------------------

void ToolkitHostWindow::SetTaskbarSkipped(bool skipped) {
  std::unique_ptr<winsys::TaskbarList> taskbar;
  // If the taskbar cannot be reached, the request is dropped silently.
  if (!winsys::SUCCEEDED(winsys::CreateTaskbarList(&taskbar)) ||
      !winsys::SUCCEEDED(taskbar->HrInit()))
    return;
  if (skipped) {
    taskbar->DeleteTab(GetWindowHandle());
    return;
  }
  taskbar->AddTab(GetWindowHandle());
  // A tab that is added again comes without thumbnail buttons, so they are put back.
  taskbar_.ReapplyThumbnailButtons(GetWindowHandle());
}

void ToolkitHostWindow::SetTaskbarProgress(double progress, ProgressMode mode) {
  taskbar_.SetProgress(GetWindowHandle(), progress, mode);
}

void ToolkitHostWindow::SetTaskbarOverlay(const gfx::MultiScaleImage& icon,
                                          const std::string& description) {
  winsys::HICON overlay = gfx::CreateIconFromBitmap(icon.AsBitmap());
  taskbar_.SetOverlayIcon(GetWindowHandle(), overlay, base::UTF8ToUTF16(description));
  // The icon is made for this one call and must be freed here; the taskbar does not take
  // ownership.
  if (overlay)
    winsys::DestroyIcon(overlay);
}

bool ToolkitHostWindow::InTabletMode() const {
  return winsys::GetSystemMetrics(winsys::SM_TABLETMODE) != 0;
}

CaptureSourceId ToolkitHostWindow::GetCaptureSourceId() const {
  CaptureSourceId id;
  id.kind = CaptureSourceId::kKindWindow;
  // The handle as a number, in the form PlaceAboveWindow turns back into a handle.
  id.id = reinterpret_cast<intptr_t>(GetWindowHandle());
  views::ToolkitWindow* window = GetToolkitWindow();
  id.window_id = window ? window->capture_id() : 0;
  return id;
}

void ToolkitHostWindow::ChangeParentWindow(HostWindow* new_parent) {
  HostWindow::ChangeParentWindow(new_parent);
  winsys::HWND owner = new_parent ? new_parent->GetWindowHandle() : nullptr;
  winsys::HWND hwnd = GetWindowHandle();
  // Nothing to do if the system already has this owner. This also saves a visible window from
  // being hidden and shown below.
  if (owner == winsys::GetWindow(hwnd, winsys::GW_OWNER))
    return;
  winsys::SetWindowLongPtr(hwnd, winsys::GWLP_HWNDPARENT,
                           reinterpret_cast<winsys::LONG_PTR>(owner));
  if (!IsHostWindowVisible())
    return;
  // The system restacks an owned window only when it is shown again.
  winsys::WINDOWPLACEMENT placement;
  winsys::GetWindowPlacement(hwnd, &placement);
  winsys::ShowWindow(hwnd, winsys::SW_HIDE);
  winsys::ShowWindow(hwnd, static_cast<int>(placement.showCmd));
  winsys::SetWindowPos(hwnd, winsys::HWND_TOP, 0, 0, 0, 0, kRestackFlags);
}

views::View* ToolkitHostWindow::GetToolkitView() const {
  return const_cast<WindowRootView*>(&root_view_);
}

views::ToolkitWindow* ToolkitHostWindow::GetToolkitWindow() const {
  return widget() ? widget()->GetNativeWindow() : nullptr;
}

gfx::AcceleratedWidget ToolkitHostWindow::GetWindowHandle() const {
  // Null before the widget has a native window and after it has lost it. ApplyRealEnabledState
  // checks for that.
  views::ToolkitWindow* window = GetToolkitWindow();
  return window ? window->GetHostHandle() : nullptr;
}

gfx::AcceleratedWidget ToolkitHostWindow::GetWindowHandleBytes() const {
  return GetWindowHandle();
}

// Menu and page views --------------------------------------------------------------------------

void ToolkitHostWindow::SetWindowMenu(ui::MenuModel* menu) {
  // Measured before the menu is set, because adding a menu bar changes the space left for the
  // content. The menu's presence is compared beforehand too; replacing one menu with another does
  // not resize the window.
  gfx::Size content_size = GetContentAreaSize();
  bool reset_size = use_content_size_ && has_frame() && !root_view_.IsMenuBarAutoHide() &&
                    (menu != nullptr) != root_view_.HasMenu();
  root_view_.SetRootViewMenu(menu);
  if (!reset_size)
    return;
  // The content keeps its size: the menu bar's height goes to the window.
  int32_t menu_height = root_view_.GetMenuBarHeight();
  gfx::SizeLimits limits = GetContentAreaLimits();
  if (limits.HasMinimumSize()) {
    gfx::Size minimum = limits.GetMinimumSize();
    // A minimum height of 300 with a menu bar of 20 becomes 320.
    int32_t height = minimum.height() + menu_height;
    limits.SetMinimumSize(gfx::Size(minimum.width(), height < 1 ? 0 : height));
  }
  if (limits.HasMaximumSize()) {
    gfx::Size maximum = limits.GetMaximumSize();
    // The sum is made in 64 bits and capped, as a maximum height may already be the largest int
    // and would overflow with the bar added.
    int32_t height = static_cast<int32_t>(
        std::min<int64_t>(int64_t{maximum.height()} + menu_height, 2147483647));
    limits.SetMaximumSize(gfx::Size(maximum.width(), height < 1 ? 0 : height));
  }
  SetContentAreaLimits(limits);
  // The limits are widened first, or the old maximum could stop the window from growing by the
  // bar's height.
  SetContentAreaSize(content_size, false);
}

void ToolkitHostWindow::SetMenuBarAutoHiding(bool auto_hide) {
  root_view_.SetAutoHideMenuBar(auto_hide);
}

bool ToolkitHostWindow::IsMenuBarAutoHiding() const {
  return root_view_.IsMenuBarAutoHide();
}

void ToolkitHostWindow::ShowMenuBar(bool show) {
  root_view_.SetMenuBarVisibility(show);
}

bool ToolkitHostWindow::IsMenuBarShown() const {
  return root_view_.IsMenuBarVisible();
}

void ToolkitHostWindow::AddPageView(ToolkitPageView* page_view) {
  if (!page_view || !content_view())
    return;
  // The list is in stacking order with the topmost last, matching the order of the content view's
  // children. A page view may have no view of its own; it is still listed and takes part in hit
  // tests.
  mutable_page_views().push_back(page_view);
  AddHitTestProvider(page_view);
  if (views::View* view = page_view->GetView())
    content_view()->AddChildView(view);
}

void ToolkitHostWindow::RemovePageView(ToolkitPageView* page_view) {
  if (!page_view || !content_view())
    return;
  if (views::View* view = page_view->GetView())
    content_view()->RemoveChildView(view);
  // Leaves the list and the hit testing together, so that neither keeps a pointer to a page view
  // its owner may delete.
  std::erase(mutable_page_views(), page_view);
  RemoveHitTestProvider(page_view);
}

void ToolkitHostWindow::RaisePageView(ToolkitPageView* page_view) {
  if (!page_view || !content_view())
    return;
  // Moves the page view to the end of the list and its view to the end of the children, keeping
  // both orders the same. Hit testing is not registered again, as AddPageView has done so.
  std::erase(mutable_page_views(), page_view);
  mutable_page_views().push_back(page_view);
  if (views::View* view = page_view->GetView())
    content_view()->ReorderChildView(view, content_view()->children().size());
}

}  // namespace brindlex
