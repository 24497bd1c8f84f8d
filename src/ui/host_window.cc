/*
 * Implements the common part of a host window: its option-driven state, its size limits, its hit
 * testing and the relay of window events to observers. The constructor reads the options that
 * shape the window, and HostWindowInitFromOptions later applies the rest through the window's
 * setters. Closing asks the observers twice, then calls CloseWindowNow, and NotifyClosed reports
 * the end once. Hit-test providers and flag sources are held as bare pointers and must unregister
 * before they die, while observers keep weak pointers back to their windows so that either side
 * can go first.
 */
#include "src/ui/host_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/content/page_contents.h"
#include "engine/ui/compositor.h"
#include "engine/ui/screen.h"
#include "engine/ui/widget.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/color_text.h"
#include "src/ui/contents_flag_source.h"
#include "src/ui/frameless_frame_view.h"
#include "src/ui/hit_test_provider.h"
#include "src/ui/owner_window_record.h"

namespace brindlex {

namespace {

int32_t g_host_window_count = 0;

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Clamps to the int32 range; callers add in 64 bits first, so the sum itself cannot overflow.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), kInt32Max));
}

// (x, y, w', h') with x + w' and y + h' inside the int32 range.
gfx::Rect SaturatedRect(const gfx::Point& origin, const gfx::Size& size) {
  // The far edge is clamped and the width derived from it. With x = 2147483000 and a width of
  // 1000, the edge stops at 2147483647 and the width becomes 647. A negative width becomes 0.
  int32_t width =
      std::max(0, Saturate(int64_t{Saturate(int64_t{origin.x()} + size.width())} - origin.x()));
  int32_t height =
      std::max(0, Saturate(int64_t{Saturate(int64_t{origin.y()} + size.height())} - origin.y()));
  return gfx::Rect(origin.x(), origin.y(), width, height);
}

}  // namespace

// Writes kind, id and window id, for example "window:12:0". A kind other than window or screen
// leaves the first part empty, and FromText rejects such text.
std::string CaptureSourceId::ToText() const {
  const char* kind_text = kind == kKindWindow ? "window" : kind == kKindScreen ? "screen" : "";
  return std::string(kind_text) + ":" + std::to_string(id) + ":" + std::to_string(window_id);
}

std::optional<CaptureSourceId> CaptureSourceId::FromText(std::string_view text) {
  std::vector<std::string_view> parts =
      base::SplitStringPiece(text, ":", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  // Empty parts are kept by the split, so exactly two colons are required: "window:12" has two
  // parts and fails here, while "window::0" gets through to the number parsing.
  if (parts.size() != 3)
    return std::nullopt;
  CaptureSourceId result;
  if (parts[0] == "window")
    result.kind = kKindWindow;
  else if (parts[0] == "screen")
    result.kind = kKindScreen;
  else
    return std::nullopt;
  int64_t id = 0;
  int window_id = 0;
  // Both numbers must parse, or there is no result at all; a half-filled id is not returned.
  if (!base::StringToInt64(parts[1], &id) || !base::StringToInt(parts[2], &window_id))
    return std::nullopt;
  result.id = static_cast<intptr_t>(id);
  result.window_id = window_id;
  return result;
}

int32_t HostWindowCount() {
  return g_host_window_count;
}

HostWindowObserver::HostWindowObserver() = default;

HostWindowObserver::~HostWindowObserver() {
  // The list is moved out first because RemoveObserver erases from observed_windows_, which would
  // invalidate a loop over the member. Windows that are already gone show up as null and are
  // skipped.
  std::vector<base::WeakPtr<HostWindow>> windows = std::move(observed_windows_);
  for (const base::WeakPtr<HostWindow>& window : windows) {
    if (window)
      window->RemoveObserver(this);
  }
}

// An option that is absent leaves the member at its default. The window adds itself to the open
// windows as its last step, and NotifyClosed takes it out again.
HostWindow::HostWindow(const WindowOptions& options, HostWindow* parent)
    : widget_(std::make_unique<views::Widget>()), parent_(parent) {
  ++g_host_window_count;
  options.Get(kOptionFrame, &has_frame_);
  options.Get(kOptionTransparent, &transparent_);
  options.Get(kOptionLargerThanScreen, &larger_than_screen_);
  std::string caption_style;
  if (options.Get(kOptionCaptionStyle, &caption_style) && caption_style == kCaptionStyleHidden)
    caption_style_ = CaptionStyle::kHidden;
  options.Get(kOptionBackgroundMaterial, &background_material_);
  if (const base::Value* overlay = options.GetRaw(kOptionCaptionButtonOverlay)) {
    // The overlay option is either a plain switch or a dictionary. A dictionary turns the overlay
    // on by being there, and may also give its height.
    if (overlay->is_bool()) {
      overlay_ = overlay->GetBool();
    } else if (overlay->is_dict()) {
      overlay_ = true;
      WindowOptions overlay_options(overlay->GetDict().Clone());
      overlay_options.Get(kOverlayHeight, &overlay_height_);
    }
  }
  // Modal has a meaning only relative to a parent, so without one the option is not read.
  if (parent_)
    options.Get(kOptionModal, &modal_);
  AddOpenWindow(this);
}

HostWindow::~HostWindow() {
  // The widget lets go of its delegate before the window's parts go.
  if (widget_ && widget_->widget_delegate() == this)
    widget_->CloseNow();
  // Must run while the observers are still registered, or they would miss OnClosed. If closing the
  // widget has already reported it, closed_ makes this call do nothing.
  NotifyClosed();
  // From here on, an observer that is destroyed later finds a null pointer and does not call back
  // into this window.
  weak_factory_.InvalidateWeakPtrs();
  observers_.Clear();
  hit_test_providers_.clear();
  page_views_.clear();
  contents_flag_sources_.clear();
  parent_ = nullptr;
  content_view_ = nullptr;
  widget_.reset();
}

// Transparency alone is enough. Otherwise a background material decides, where both an empty name
// and "none" mean there is no material.
bool HostWindow::IsTranslucent() const {
  if (transparent_)
    return true;
  return !background_material_.empty() && background_material_ != "none";
}

// A provider is held once, at the place of its first registration. Order matters, since
// NonClientHitTest stops at the first provider that answers.
void HostWindow::AddHitTestProvider(HitTestProvider* provider) {
  if (std::find(hit_test_providers_.begin(), hit_test_providers_.end(), provider) ==
      hit_test_providers_.end())
    hit_test_providers_.push_back(provider);
}

void HostWindow::RemoveHitTestProvider(HitTestProvider* provider) {
  std::erase(hit_test_providers_, provider);
}

int HostWindow::NonClientHitTest(const gfx::Point& point) {
  // The border of a frameless, resizable window is asked before the providers, so a draggable
  // region that reaches the window's edge does not take the resize handles away.
  if (!has_frame_ && IsWindowResizable() && frameless_frame_view_) {
    if (int code = frameless_frame_view_->FramelessResizeBorderHitTest(point))
      return code;
  }
  // Fullscreen windows cannot be dragged, so the providers are not asked.
  if (widget_ && widget_->IsFullscreen())
    return 0;
  // A copy: a provider may remove itself.
  std::vector<HitTestProvider*> providers = hit_test_providers_;
  for (HitTestProvider* provider : providers) {
    if (int code = provider->NonClientHitTest(point))
      return code;
  }
  return 0;
}

void HostWindow::AddContentsFlagSource(ContentsFlagSource* source) {
  contents_flag_sources_.insert(source);
  // Adding or removing a source can change the combined answer, so it is worked out again at once.
  RecomputeContentsFlag();
}

void HostWindow::RemoveContentsFlagSource(ContentsFlagSource* source) {
  contents_flag_sources_.erase(source);
  RecomputeContentsFlag();
}

// Combines the sources' flags for the compositor. Nothing is remembered when there is no
// compositor yet, so the flag has to be computed again once one exists.
void HostWindow::RecomputeContentsFlag() {
  ui::Compositor* compositor = widget_ ? widget_->GetCompositor() : nullptr;
  if (!compositor)
    return;
  // One page that refuses is enough to keep the window unthrottled: true and false give false.
  // With no sources the result is true, so a window without pages may be throttled.
  bool throttle = std::all_of(contents_flag_sources_.begin(), contents_flag_sources_.end(),
                              [](ContentsFlagSource* source) { return source->ContentsFlagGet(); });
  compositor->SetThrottleWhenHidden(throttle);
}

void HostWindow::AttachWindowUserData(content::PageContents* page_contents,
                                      base::WeakPtr<HostWindow> window) {
  // The first owner stays. If the page already has a record, the new window is ignored and the old
  // record is kept.
  if (page_contents->GetUserData(&OwnerWindowRecord::kOwnerWindowKey))
    return;
  page_contents->SetUserData(&OwnerWindowRecord::kOwnerWindowKey,
                             std::make_unique<OwnerWindowRecord>(page_contents, std::move(window)));
}

void HostWindow::AddObserver(HostWindowObserver* observer) {
  // Registration is kept on both sides: the window lists the observer, and the observer lists the
  // window so that its destructor can unregister. A duplicate is refused here, or the observer
  // would be called twice for one event.
  if (!observer || observers_.HasObserver(observer))
    return;
  observers_.AddObserver(observer);
  observer->observed_windows_.push_back(GetWeakPtr());
}

void HostWindow::RemoveObserver(HostWindowObserver* observer) {
  if (!observer)
    return;
  observers_.RemoveObserver(observer);
  // Also sweeps out windows that have died since, so the observer's list does not fill up with
  // null entries.
  std::erase_if(observer->observed_windows_, [this](const base::WeakPtr<HostWindow>& window) {
    return !window || window.get() == this;
  });
}

bool HostWindow::HasObserver(const HostWindowObserver* observer) const {
  return observers_.HasObserver(observer);
}

// Notifications --------------------------------------------------------------------------------

void HostWindow::NotifyCloseRequest() {
  // Closing takes two rounds. In the first, the observers are all asked even after one has
  // objected, and an objection is reported as a cancelled close. The second round starts only if
  // nobody objected, and an objection there ends the close without that report.
  bool prevent = false;
  for (HostWindowObserver& observer : observers_)
    observer.OnCloseQuery(&prevent);
  if (prevent) {
    ReportWindowCloseCancelled(this);
    return;
  }
  for (HostWindowObserver& observer : observers_)
    observer.OnCloseRequested(&prevent);
  if (prevent)
    return;
  // Reached only with both rounds passed; OnClosed comes separately, through NotifyClosed.
  CloseWindowNow();
}

void HostWindow::NotifyClosed() {
  if (closed_)
    return;
  // Set before the observers run, so a nested call from one of them returns at once. The window
  // leaves the open list only after they have all been told.
  closed_ = true;
  for (HostWindowObserver& observer : observers_)
    observer.OnClosed();
  RemoveOpenWindow(this);
}

// Defines a notification that carries no data: it calls one observer method on each observer in
// turn. Events with arguments or extra steps are written out below.
#define BRINDLEX_NOTIFY(Notify, On)                  \
  void HostWindow::Notify() {                        \
    for (HostWindowObserver & observer : observers_) \
      observer.On();                                 \
  }
BRINDLEX_NOTIFY(NotifySystemShutdown, OnSystemShutdown)
BRINDLEX_NOTIFY(NotifyFocusLost, OnFocusLost)
BRINDLEX_NOTIFY(NotifyFocusGained, OnFocusGained)
BRINDLEX_NOTIFY(NotifyShown, OnShown)
BRINDLEX_NOTIFY(NotifyHidden, OnHidden)
BRINDLEX_NOTIFY(NotifyMaximized, OnMaximized)
BRINDLEX_NOTIFY(NotifyUnmaximized, OnUnmaximized)
BRINDLEX_NOTIFY(NotifyMinimized, OnMinimized)
BRINDLEX_NOTIFY(NotifyRestored, OnRestored)
BRINDLEX_NOTIFY(NotifyResizeFinished, OnResizeFinished)
BRINDLEX_NOTIFY(NotifyMoved, OnMoved)
BRINDLEX_NOTIFY(NotifyMoveFinished, OnMoveFinished)
BRINDLEX_NOTIFY(NotifyPageFullscreenEntered, OnPageFullscreenEntered)
BRINDLEX_NOTIFY(NotifyPageFullscreenLeft, OnPageFullscreenLeft)
BRINDLEX_NOTIFY(NotifyAlwaysOnTopChanged, OnAlwaysOnTopChanged)
#undef BRINDLEX_NOTIFY

void HostWindow::NotifyResizing(const gfx::Rect& bounds, ResizeEdge edge, bool* prevent) {
  for (HostWindowObserver& observer : observers_)
    observer.OnResizing(bounds, edge, prevent);
}

void HostWindow::NotifyResized() {
  // A new size can move the caption area, so observers learn of that area before they handle the
  // resize. The fullscreen notifications follow the same order.
  NotifyCaptionAreaChanged();
  for (HostWindowObserver& observer : observers_)
    observer.OnResized();
}

void HostWindow::NotifyMoving(const gfx::Rect& bounds, bool* prevent) {
  for (HostWindowObserver& observer : observers_)
    observer.OnMoving(bounds, prevent);
}

void HostWindow::BeginFullscreenTransition(bool entering) {
  transition_state_ =
      entering ? FullscreenTransitionState::kEntering : FullscreenTransitionState::kExiting;
  // A type chosen before the transition began is kept; native is just the fallback.
  // EndFullscreenTransition clears both fields, so the choice holds for one transition.
  if (transition_type_ == FullscreenTransitionType::kNone)
    transition_type_ = FullscreenTransitionType::kNative;
}

void HostWindow::EndFullscreenTransition() {
  transition_state_ = FullscreenTransitionState::kNone;
  transition_type_ = FullscreenTransitionType::kNone;
}

void HostWindow::NotifyFullscreenEntered() {
  NotifyCaptionAreaChanged();
  for (HostWindowObserver& observer : observers_)
    observer.OnFullscreenEntered();
}

void HostWindow::NotifyFullscreenLeft() {
  NotifyCaptionAreaChanged();
  for (HostWindowObserver& observer : observers_)
    observer.OnFullscreenLeft();
}

void HostWindow::NotifySystemMenuRequested(int32_t x, int32_t y, bool* prevent) {
  for (HostWindowObserver& observer : observers_)
    observer.OnSystemMenuRequested(x, y, prevent);
}

void HostWindow::NotifyRawWindowMessage(uint32_t message, uintptr_t first, intptr_t second) {
  for (HostWindowObserver& observer : observers_)
    observer.OnRawWindowMessage(message, first, second);
}

void HostWindow::NotifyAppCommand(const std::string& command_name) {
  for (HostWindowObserver& observer : observers_)
    observer.OnAppCommand(command_name);
}

void HostWindow::NotifyCaptionAreaChanged() {
  // A copy, so that every observer gets the same rectangle even if one of them causes
  // caption_area_ to change during the loop.
  gfx::Rect area = caption_area_;
  for (HostWindowObserver& observer : observers_)
    observer.OnCaptionAreaChanged(area);
}

// Base operations ------------------------------------------------------------------------------

void HostWindow::SetWindowSize(const gfx::Size& size, bool animate) {
  // The position stays as it is; a size that would push the far edge past the int32 range is cut
  // down.
  SetWindowBounds(SaturatedRect(GetWindowPosition(), size), animate);
}

gfx::Size HostWindow::GetWindowSize() const {
  return GetWindowBounds().size();
}

void HostWindow::SetWindowPosition(const gfx::Point& position, bool animate) {
  SetWindowBounds(SaturatedRect(position, GetWindowSize()), animate);
}

gfx::Point HostWindow::GetWindowPosition() const {
  return GetWindowBounds().origin();
}

void HostWindow::SetContentAreaSize(const gfx::Size& size, bool animate) {
  // Only the size of the converted rectangle is used, so the window stays where it is.
  // SetContentAreaBounds, in contrast, passes the converted origin on as well.
  SetWindowSize(ContentAreaToWindowBounds(gfx::Rect(size)).size(), animate);
}

gfx::Size HostWindow::GetContentAreaSize() const {
  return GetContentAreaBounds().size();
}

void HostWindow::SetContentAreaBounds(const gfx::Rect& bounds, bool animate) {
  SetWindowBounds(ContentAreaToWindowBounds(bounds), animate);
}

gfx::Rect HostWindow::GetContentAreaBounds() const {
  return WindowToContentAreaBounds(GetWindowBounds());
}

bool HostWindow::IsInNormalState() const {
  return !IsWindowMinimized() && !IsWindowMaximized() && !IsWindowFullscreen();
}

// At most one of the two limit fields is set. The last setter wins and clears the other, and the
// getters convert on demand, so a limit on the content area follows later changes in how content
// maps to window bounds.
void HostWindow::SetWindowSizeLimits(const gfx::SizeLimits& limits) {
  window_size_limits_ = limits;
  content_area_limits_.reset();
}

gfx::SizeLimits HostWindow::GetWindowSizeLimits() const {
  if (window_size_limits_)
    return *window_size_limits_;
  gfx::SizeLimits limits;
  if (!content_area_limits_)
    return limits;
  // Each bound is converted only if it exists. Converting a missing one would turn "no limit" into
  // a real size, namely that of the frame around empty content.
  if (content_area_limits_->HasMaximumSize()) {
    limits.SetMaximumSize(
        ContentAreaToWindowBounds(gfx::Rect(content_area_limits_->GetMaximumSize())).size());
  }
  if (content_area_limits_->HasMinimumSize()) {
    limits.SetMinimumSize(
        ContentAreaToWindowBounds(gfx::Rect(content_area_limits_->GetMinimumSize())).size());
  }
  return limits;
}

void HostWindow::SetContentAreaLimits(const gfx::SizeLimits& limits) {
  content_area_limits_ = limits;
  window_size_limits_.reset();
}

// The mirror image of GetWindowSizeLimits: a stored content limit is returned as it is, and a
// window limit is converted inwards.
gfx::SizeLimits HostWindow::GetContentAreaLimits() const {
  if (content_area_limits_)
    return *content_area_limits_;
  gfx::SizeLimits limits;
  if (!window_size_limits_)
    return limits;
  if (window_size_limits_->HasMaximumSize()) {
    limits.SetMaximumSize(
        WindowToContentAreaBounds(gfx::Rect(window_size_limits_->GetMaximumSize())).size());
  }
  if (window_size_limits_->HasMinimumSize()) {
    limits.SetMinimumSize(
        WindowToContentAreaBounds(gfx::Rect(window_size_limits_->GetMinimumSize())).size());
  }
  return limits;
}

void HostWindow::SetMinWindowSize(const gfx::Size& size) {
  // Reads the current limits, replaces one bound and stores the result, which preserves the
  // maximum. Limits that were set for the content area are converted here and are window limits
  // from then on.
  gfx::SizeLimits limits = GetWindowSizeLimits();
  limits.SetMinimumSize(size);
  SetWindowSizeLimits(limits);
}

gfx::Size HostWindow::GetMinWindowSize() const {
  return GetWindowSizeLimits().GetMinimumSize();
}

void HostWindow::SetMaxWindowSize(const gfx::Size& size) {
  gfx::SizeLimits limits = GetWindowSizeLimits();
  limits.SetMaximumSize(size);
  SetWindowSizeLimits(limits);
}

gfx::Size HostWindow::GetMaxWindowSize() const {
  return GetWindowSizeLimits().GetMaximumSize();
}

gfx::Size HostWindow::GetMinContentAreaSize() const {
  return GetContentAreaLimits().GetMinimumSize();
}

gfx::Size HostWindow::GetMaxContentAreaSize() const {
  gfx::SizeLimits limits = GetContentAreaLimits();
  gfx::Size maximum = limits.GetMaximumSize();
  // The floor below applies only to a transparent window that has a maximum; a missing maximum
  // must not become a limit of 64 pixels.
  if (!limits.HasMaximumSize() || !transparent_)
    return maximum;
  // A transparent window keeps at least a small physical size, or the system draws nothing.
  const display::Display& display =
      display::Screen::GetScreen()->GetDisplayMatching(GetWindowBounds());
  // At a scale factor of 1.5 the floor is 96, so a maximum of 50x200 is returned as 96x200.
  int32_t floor = static_cast<int32_t>(std::lround(64 * display.device_scale_factor()));
  return gfx::Size(std::max(maximum.width(), floor), std::max(maximum.height(), floor));
}

void HostWindow::SetOffsetPair(double first, double second) {
  // A value that is no number keeps the one before.
  if (!std::isnan(first))
    offset_first_ = first;
  if (!std::isnan(second))
    offset_second_ = second;
}

double HostWindow::GetOffsetFirst() const {
  return offset_first_;
}

double HostWindow::GetOffsetSecond() const {
  return offset_second_;
}

void HostWindow::ChangeParentWindow(HostWindow* parent) {
  parent_ = parent;
}

void HostWindow::ApplyBackgroundMaterial(const std::string& material) {
  background_material_ = material;
}

void HostWindow::KeepAspectRatio(double ratio, const gfx::Size& extra_size) {
  aspect_ratio_ = ratio;
  aspect_extra_size_ = extra_size;
}

// Options --------------------------------------------------------------------------------------

namespace {

// Minimum and maximum from the options over `limits`; see HostWindowInitFromOptions.
gfx::SizeLimits SizeLimitsFromOptions(gfx::SizeLimits limits, const WindowOptions& options) {
  // The minimum starts from the existing limits, and an option replaces just its own dimension.
  // Values below 1 become 0, so a width of -5 sets no minimum width.
  gfx::Size minimum = limits.GetMinimumSize();
  int32_t min_width = minimum.width();
  int32_t min_height = minimum.height();
  options.Get(kOptionMinWidth, &min_width);
  options.Get(kOptionMinHeight, &min_height);
  limits.SetMinimumSize(gfx::Size(min_width < 1 ? 0 : min_width, min_height < 1 ? 0 : min_height));

  gfx::Size previous = limits.GetMaximumSize();
  // For the maximum, a dimension below 1 means unlimited and is stored as the largest int32. With
  // a maximum width of 800 as the only option and no earlier limit, the result is 800 by int32
  // max.
  int32_t max_width = previous.width() < 1 ? kInt32Max : previous.width();
  int32_t max_height = previous.height() < 1 ? kInt32Max : previous.height();
  bool has_max_width = options.Get(kOptionMaxWidth, &max_width);
  bool has_max_height = options.Get(kOptionMaxHeight, &max_height);
  if (has_max_width && max_width < 1)
    max_width = kInt32Max;
  if (has_max_height && max_height < 1)
    max_height = kInt32Max;
  // With no option given and no complete earlier maximum, none is set, so the limits do not gain
  // one made of two unlimited dimensions.
  if (has_max_width || has_max_height || (previous.width() != 0 && previous.height() != 0))
    limits.SetMaximumSize(gfx::Size(max_width, max_height));
  return limits;
}

}  // namespace

// Applies the options to a constructed window through its setters. The order matters in places:
// the material comes before the colour that depends on it, and showing comes last.
void HostWindowInitFromOptions(HostWindow* window, const WindowOptions& options) {
  int32_t x = -1;
  int32_t y = -1;
  bool center = false;
  // A position needs both coordinates. With x alone, it is ignored and the centre option is looked
  // at instead.
  if (options.Get(kOptionX, &x) && options.Get(kOptionY, &y)) {
    // Twice: the first move can land on another display and change the scale the size is
    // converted with.
    window->SetWindowPosition(gfx::Point(x, y), false);
    window->SetWindowPosition(gfx::Point(x, y), false);
  } else if (options.Get(kOptionCenter, &center) && center) {
    window->CenterWindow();
  }

  bool use_content_size = false;
  options.Get(kOptionUseContentSize, &use_content_size);
  // The limits are read, changed and written back in one coordinate space. Mixing the two would
  // add or drop the frame's size.
  gfx::SizeLimits limits =
      use_content_size ? window->GetContentAreaLimits() : window->GetWindowSizeLimits();
  limits = SizeLimitsFromOptions(limits, options);
  if (use_content_size)
    window->SetContentAreaLimits(limits);
  else
    window->SetWindowSizeLimits(limits);

  // Shared by the options below. It is used only after a successful Get, so a value left over from
  // an earlier option has no effect.
  bool value = false;
  if (options.Get(kOptionClosable, &value))
    window->SetWindowClosable(value);
  if (options.Get(kOptionMovable, &value))
    window->SetWindowMovable(value);
  if (options.Get(kOptionShadow, &value))
    window->SetWindowShadow(value);
  double opacity = 0;
  if (options.Get(kOptionOpacity, &opacity))
    window->SetWindowOpacity(opacity);
  // Only true acts here; an explicit false leaves the window's level alone.
  if (options.Get(kOptionAlwaysOnTop, &value) && value)
    window->SetAlwaysOnTopLevel(1, "floating", 0);
  bool fullscreen = false;
  options.Get(kOptionFullscreen, &fullscreen);
  bool fullscreenable = true;
  options.Get(kOptionFullscreenable, &fullscreenable);
  // Applied even when the option is absent, with true as the default, and before fullscreen itself
  // is requested.
  window->SetWindowFullscreenable(fullscreenable);
  if (fullscreen)
    window->SetWindowFullscreen(true);
  if (options.Get(kOptionResizable, &value))
    window->SetWindowResizable(value);
  if (options.Get(kOptionSkipTaskbar, &value))
    window->SetTaskbarSkipped(value);
  if (options.Get(kOptionPresentation, &value) && value)
    window->SetSpecialMode(true);
  std::string material;
  if (options.Get(kOptionBackgroundMaterial, &material))
    window->ApplyBackgroundMaterial(material);

  std::string color_text;
  // Chosen after the material is applied, because IsTranslucent depends on it. A translucent
  // window starts fully transparent and others opaque white; a colour given in the options
  // replaces either.
  uint32_t color = window->IsTranslucent() ? 0x00000000u : 0xFFFFFFFFu;
  if (options.Get(kOptionBackgroundColor, &color_text))
    color = ParseHexColor(color_text);
  window->SetWindowBackgroundColor(color);

  std::string title;
  // The application's name is the fallback title, and the title option overrides it. With neither,
  // the title is set to an empty text.
  if (LifecycleController* lifecycle = LifecycleControllerGet())
    title = lifecycle->LifecycleGetName();
  options.Get(kOptionTitle, &title);
  window->SetWindowTitle(title);

  // A window is shown unless the options say otherwise, and by now its size limits, colour and
  // title are in place.
  bool show = true;
  options.Get(kOptionShow, &show);
  if (show)
    window->ShowWindow();
}

// OwnerWindowRecord ----------------------------------------------------------------------------

const char OwnerWindowRecord::kOwnerWindowKey = 0;

OwnerWindowRecord::OwnerWindowRecord(content::PageContents* page_contents,
                                     base::WeakPtr<HostWindow> window)
    : page_contents_(page_contents), window_(std::move(window)) {}

OwnerWindowRecord::~OwnerWindowRecord() {
  window_.reset();
  page_contents_ = nullptr;
}

HostWindow* OwnerWindowRecord::FindOwnerWindow(content::PageContents* page_contents) {
  // The key is the address of kOwnerWindowKey, under which AttachWindowUserData stores an
  // OwnerWindowRecord; the cast relies on nothing else being stored there.
  auto* record = static_cast<OwnerWindowRecord*>(
      page_contents->GetUserData(&OwnerWindowRecord::kOwnerWindowKey));
  // Null when the page was never attached to a window, so callers have to check the result.
  return record ? record->window() : nullptr;
}

}  // namespace brindlex
