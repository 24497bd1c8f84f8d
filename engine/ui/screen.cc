/*
 * Keeps the process-wide list of displays and works out which of them a point or rectangle belongs
 * to. A conversion first picks a display, comparing pixel input with pixel bounds and DIP input
 * with DIP bounds, then scales the offset from that display's origin in doubles and clamps the
 * result to int32_t. A change of displays puts the new list in place first, then compares it with
 * the old one by id to decide what observers hear. The test functions at the end act on the same
 * single Screen.
 */
#include "engine/ui/screen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/ui/testing/screen_test_api.h"

namespace display {

namespace {

// Converting NaN or an out-of-range double to int32_t is undefined in C++, so NaN becomes 0 and
// large values stop at the type's limits before the cast. Rounding is towards negative infinity:
// -0.5 gives -1, where a bare cast would give 0.
int32_t ClampedFloor(double value) {
  if (std::isnan(value))
    return 0;
  value = std::floor(value);
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::vector<Display> DefaultDisplays() {
  return {Display(1, gfx::Rect(0, 0, 1920, 1080), gfx::Rect(0, 0, 1920, 1040), 1.0f)};
}

// An axis adds 0 when the point lies within the rectangle's span. The right and bottom edges are
// exclusive, hence the -1: for a rectangle spanning x 0 to 800, a point at x 800 is 1 away, so a
// neighbour starting at 800 wins with 0.
int64_t SquaredDistance(const gfx::Rect& rect, const gfx::Point& point) {
  int64_t dx = std::max<int64_t>(
      {int64_t{rect.x()} - point.x(), 0, int64_t{point.x()} - (int64_t{rect.right()} - 1)});
  int64_t dy = std::max<int64_t>(
      {int64_t{rect.y()} - point.y(), 0, int64_t{point.y()} - (int64_t{rect.bottom()} - 1)});
  return dx * dx + dy * dy;
}

// The list must not be empty, because the first element is taken before the loop. The comparison
// is strict, so on a tie the display earlier in the list wins. The result refers into the list and
// does not outlive its next replacement.
const Display& Nearest(const std::vector<Display>& displays,
                       const gfx::Point& point,
                       gfx::Rect (*bounds_of)(const Display&)) {
  const Display* best = &displays.front();
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (const Display& display : displays) {
    int64_t distance = SquaredDistance(bounds_of(display), point);
    if (distance < best_distance) {
      best = &display;
      best_distance = distance;
    }
  }
  return *best;
}

gfx::Rect DipBoundsOf(const Display& display) {
  return display.bounds();
}
gfx::Rect PixelBoundsOf(const Display& display) {
  return display.GetPixelBounds();
}

// Both extents are tested before multiplying: rectangles apart by 10 on both axes give -10 and
// -10, whose product would otherwise pass for an overlap of 100. Rectangles that only touch share
// 0.
int64_t IntersectionArea(const gfx::Rect& a, const gfx::Rect& b) {
  int64_t width = std::min<int64_t>(a.right(), b.right()) - std::max(a.x(), b.x());
  int64_t height = std::min<int64_t>(a.bottom(), b.bottom()) - std::max(a.y(), b.y());
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

std::string ColorSpace::ToString() const {
  return "{primaries:" + primaries + ", transfer:" + transfer + "}";
}

// Only the size is scaled. A display of 800 × 600 at x 800 with scale 1.5 covers 1200 × 900
// pixels, still starting at x 800.
gfx::Rect Display::GetPixelBounds() const {
  return gfx::Rect(bounds_.x(), bounds_.y(),
                   ClampedFloor(static_cast<double>(bounds_.width()) * device_scale_factor_),
                   ClampedFloor(static_cast<double>(bounds_.height()) * device_scale_factor_));
}

// The object is made on first use and never deleted, so observers can still unregister while the
// process is shutting down.
Screen* Screen::GetScreen() {
  static Screen* screen = new Screen;
  return screen;
}

Screen::Screen() : displays_(DefaultDisplays()) {}

const Display& Screen::GetDisplayNearestPoint(const gfx::Point& point) const {
  return Nearest(displays_, point, &DipBoundsOf);
}

// Only an area above 0 counts, so an empty rectangle, or one off every display, is placed by its
// centre. With displays spanning 0 to 800 and 800 to 1600, a rectangle at x 700 of width 300 has
// 100 columns on the first and 200 on the second, so the second is chosen.
const Display& Screen::GetDisplayMatching(const gfx::Rect& rect) const {
  const Display* best = nullptr;
  int64_t best_area = 0;
  for (const Display& display : displays_) {
    int64_t area = IntersectionArea(display.bounds(), rect);
    if (area > best_area) {
      best = &display;
      best_area = area;
    }
  }
  return best ? *best : GetDisplayNearestPoint(rect.CenterPoint());
}

// Where scaled pixel bounds overlap, a point inside both belongs to the display earlier in the
// list.
const Display& Screen::GetDisplayForPixelPoint(const gfx::Point& pixel_point) const {
  return Nearest(displays_, pixel_point, &PixelBoundsOf);
}

// With an origin of 800 and scale 2, pixel 1001 becomes 800 + 201 / 2 = 900.5, rounded down to
// 900.
gfx::Point Screen::ScreenToDIPPoint(const gfx::Point& pixel_point) const {
  const Display& display = GetDisplayForPixelPoint(pixel_point);
  double scale = display.device_scale_factor();
  gfx::Point origin = display.bounds().origin();
  return gfx::Point(
      ClampedFloor(origin.x() + (static_cast<double>(pixel_point.x()) - origin.x()) / scale),
      ClampedFloor(origin.y() + (static_cast<double>(pixel_point.y()) - origin.y()) / scale));
}

// Rounding makes the round trip lossy: at origin 800 and scale 2, pixel 1001 becomes DIP 900,
// which comes back as 1000.
gfx::Point Screen::DIPToScreenPoint(const gfx::Point& dip_point) const {
  const Display& display = GetDisplayNearestPoint(dip_point);
  double scale = display.device_scale_factor();
  gfx::Point origin = display.bounds().origin();
  return gfx::Point(
      ClampedFloor(origin.x() + (static_cast<double>(dip_point.x()) - origin.x()) * scale),
      ClampedFloor(origin.y() + (static_cast<double>(dip_point.y()) - origin.y()) * scale));
}

// The display is chosen by the top-left pixel alone, whereas DIPToScreenRect chooses by shared
// area.
gfx::Rect Screen::ScreenToDIPRect(const gfx::Rect& pixel_rect) const {
  return ScreenToDIPRectIn(GetDisplayForPixelPoint(pixel_rect.origin()), pixel_rect);
}

gfx::Rect Screen::DIPToScreenRect(const gfx::Rect& dip_rect) const {
  return DIPToScreenRectIn(GetDisplayMatching(dip_rect), dip_rect);
}

// static
gfx::Rect Screen::ScreenToDIPRectIn(const Display& display, const gfx::Rect& pixel_rect) {
  const double scale = display.device_scale_factor();
  const gfx::Point origin = display.bounds().origin();
  // The position rounds down but the size rounds up, so a partly covered DIP still counts: 61
  // pixels at scale 2 give 31 DIPs. After std::ceil, ClampedFloor only limits the range and casts.
  return gfx::Rect(
      ClampedFloor(origin.x() + (static_cast<double>(pixel_rect.x()) - origin.x()) / scale),
      ClampedFloor(origin.y() + (static_cast<double>(pixel_rect.y()) - origin.y()) / scale),
      ClampedFloor(std::ceil(pixel_rect.width() / scale)),
      ClampedFloor(std::ceil(pixel_rect.height() / scale)));
}

// static
gfx::Rect Screen::DIPToScreenRectIn(const Display& display, const gfx::Rect& dip_rect) {
  const double scale = display.device_scale_factor();
  const gfx::Point origin = display.bounds().origin();
  // Here the size rounds down as well: 33 DIPs at scale 1.5 are 49.5 and become 49 pixels.
  return gfx::Rect(
      ClampedFloor(origin.x() + (static_cast<double>(dip_rect.x()) - origin.x()) * scale),
      ClampedFloor(origin.y() + (static_cast<double>(dip_rect.y()) - origin.y()) * scale),
      ClampedFloor(dip_rect.width() * scale), ClampedFloor(dip_rect.height() * scale));
}

// Adding an observer twice keeps one entry, so it is told once and a single removal is enough.
void Screen::AddObserver(DisplayObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void Screen::RemoveObserver(DisplayObserver* observer) {
  std::erase(observers_, observer);
}

void Screen::SetDisplays(std::vector<Display> displays) {
  // The swap comes before any notification, so an observer that queries the screen sees the new
  // displays. The old list stays alive until the end because removed displays are passed by
  // reference from it. An empty list becomes the default display, which keeps displays_ non-empty.
  std::vector<Display> old_displays =
      std::exchange(displays_, displays.empty() ? DefaultDisplays() : std::move(displays));
  // A copy: an observer may remove itself.
  const std::vector<DisplayObserver*> observers = observers_;
  auto tell = [&observers](auto&& notify) {
    for (DisplayObserver* observer : observers)
      notify(observer);
  };
  auto find = [](const std::vector<Display>& list, int64_t id) -> const Display* {
    auto it = std::find_if(list.begin(), list.end(),
                           [id](const Display& display) { return display.id() == id; });
    return it == list.end() ? nullptr : &*it;
  };
  for (const Display& old_display : old_displays) {
    if (!find(displays_, old_display.id()))
      tell([&](DisplayObserver* observer) { observer->OnDisplayRemoved(old_display); });
  }
  for (const Display& display : displays_) {
    if (!find(old_displays, display.id()))
      tell([&](DisplayObserver* observer) { observer->OnDisplayAdded(display); });
  }
  // Displays without an old counterpart were already told as added. A difference outside the four
  // metrics below, such as a label, sets no bit and is heard only through OnDisplaysChanged.
  for (const Display& display : displays_) {
    const Display* before = find(old_displays, display.id());
    if (!before)
      continue;
    uint32_t changed = 0;
    if (before->bounds() != display.bounds())
      changed |= kDisplayMetricBounds;
    if (before->work_area() != display.work_area())
      changed |= kDisplayMetricWorkArea;
    if (before->device_scale_factor() != display.device_scale_factor())
      changed |= kDisplayMetricDeviceScaleFactor;
    if (before->rotation() != display.rotation())
      changed |= kDisplayMetricRotation;
    if (changed)
      tell([&](DisplayObserver* observer) { observer->OnDisplayMetricsChanged(display, changed); });
  }
  // Sent even when the new list equals the old one.
  tell([](DisplayObserver* observer) { observer->OnDisplaysChanged(); });
}

void ScreenTestApi::SetDisplays(std::vector<Display> displays) {
  Screen::GetScreen()->SetDisplays(std::move(displays));
}

// The taskbar height comes off the bottom: 1080 with a taskbar of 40 leaves a work area 1040 high.
// The id is the default display's, so replacing the default is told as a metrics change, not as a
// removal and an addition.
void ScreenTestApi::SetSingleDisplay(const gfx::Rect& bounds, float scale, int32_t taskbar_height) {
  gfx::Rect work_area(bounds.x(), bounds.y(), bounds.width(), bounds.height() - taskbar_height);
  SetDisplays({Display(1, bounds, work_area, scale)});
}

void ScreenTestApi::SetCursorScreenPoint(const gfx::Point& point) {
  Screen::GetScreen()->cursor_ = point;
}

// Writes the members directly, so observers are not told, and those registered stay registered.
void ScreenTestApi::Reset() {
  Screen* screen = Screen::GetScreen();
  screen->displays_ = DefaultDisplays();
  screen->cursor_ = gfx::Point();
}

}  // namespace display
