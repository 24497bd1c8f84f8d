// The screen: the displays the system has, with their bounds, work areas and scale factors, and
// the conversions between device-independent pixels (DIPs) and the screen's physical pixels.
//
// Each display's DIP bounds begin where its pixel bounds begin (the origin is shared), and its
// size in pixels is its DIP size times its scale factor. A point converts through the display
// that holds it (the nearest one when none does): pixels = origin + (dip - origin) × scale,
// rounded down, and back.
//
// The model starts with one display of 1920 × 1080 at scale 1 with a 40-pixel taskbar at the
// bottom; tests set their own (engine/ui/testing/screen_test_api.h). Observers hear when the
// displays change.
//
// Threading: UI thread.
#ifndef ENGINE_UI_SCREEN_H_
#define ENGINE_UI_SCREEN_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/geometry.h"

namespace display {

inline constexpr int64_t kInvalidDisplayId = -1;

// Whether a display has a touch screen or an accelerometer.
enum class SupportState : int32_t { kUnknown = 0, kAvailable = 1, kUnavailable = 2 };

// The clockwise rotation of a display's contents.
enum class Rotation : int32_t { kRotate0 = 0, kRotate90 = 1, kRotate180 = 2, kRotate270 = 3 };

// The colour space a display's contents are composed in, by the names of its primaries and
// transfer function ("srgb", "display-p3"; "srgb", "linear", "pq").
struct ColorSpace {
  std::string primaries = "srgb";
  std::string transfer = "srgb";

  // "{primaries:srgb, transfer:srgb}".
  std::string ToString() const;

  bool operator==(const ColorSpace&) const = default;
};

// Besides its geometry, a display carries what the system says about the device behind it; the
// model's answers are the defaults below unless a test sets others.
class Display {
 public:
  Display() = default;
  Display(int64_t id, const gfx::Rect& bounds, const gfx::Rect& work_area, float scale_factor)
      : id_(id), bounds_(bounds), work_area_(work_area), device_scale_factor_(scale_factor) {}

  int64_t id() const { return id_; }
  // DIPs.
  const gfx::Rect& bounds() const { return bounds_; }
  const gfx::Rect& work_area() const { return work_area_; }
  float device_scale_factor() const { return device_scale_factor_; }
  // The bounds in physical pixels.
  gfx::Rect GetPixelBounds() const;

  Rotation rotation() const { return rotation_; }
  void set_rotation(Rotation rotation) { rotation_ = rotation; }
  // 0, 90, 180 or 270.
  int32_t RotationAsDegree() const { return static_cast<int32_t>(rotation_) * 90; }
  SupportState touch_support() const { return touch_support_; }
  void set_touch_support(SupportState state) { touch_support_ = state; }
  SupportState accelerometer_support() const { return accelerometer_support_; }
  void set_accelerometer_support(SupportState state) { accelerometer_support_ = state; }
  const gfx::Size& maximum_cursor_size() const { return maximum_cursor_size_; }
  void set_maximum_cursor_size(const gfx::Size& size) { maximum_cursor_size_ = size; }
  int32_t color_depth() const { return color_depth_; }
  int32_t depth_per_component() const { return depth_per_component_; }
  void set_color_depths(int32_t color_depth, int32_t depth_per_component) {
    color_depth_ = color_depth;
    depth_per_component_ = depth_per_component;
  }
  bool is_monochrome() const { return is_monochrome_; }
  void set_is_monochrome(bool monochrome) { is_monochrome_ = monochrome; }
  bool detected() const { return detected_; }
  void set_detected(bool detected) { detected_ = detected; }
  float display_frequency() const { return display_frequency_; }
  void set_display_frequency(float frequency) { display_frequency_ = frequency; }
  const std::string& label() const { return label_; }
  void set_label(std::string label) { label_ = std::move(label); }
  const ColorSpace& color_space() const { return color_space_; }
  void set_color_space(ColorSpace color_space) { color_space_ = std::move(color_space); }
  // False for kInvalidDisplayId; otherwise whether the screen is built into the device.
  bool IsInternal() const { return id_ != kInvalidDisplayId && built_in_; }
  void set_built_in(bool built_in) { built_in_ = built_in; }

  bool operator==(const Display&) const = default;

 private:
  int64_t id_ = 0;
  gfx::Rect bounds_;
  gfx::Rect work_area_;
  float device_scale_factor_ = 1.0f;
  Rotation rotation_ = Rotation::kRotate0;
  SupportState touch_support_ = SupportState::kUnavailable;
  SupportState accelerometer_support_ = SupportState::kUnavailable;
  gfx::Size maximum_cursor_size_{64, 64};
  int32_t color_depth_ = 24;
  int32_t depth_per_component_ = 8;
  bool is_monochrome_ = false;
  bool detected_ = true;
  float display_frequency_ = 60.0f;
  std::string label_;
  ColorSpace color_space_;
  bool built_in_ = false;
};

// The metrics of a display that a change touched, as bits of OnDisplayMetricsChanged's mask.
enum DisplayMetric : uint32_t {
  kDisplayMetricBounds = 1 << 0,
  kDisplayMetricWorkArea = 1 << 1,
  kDisplayMetricDeviceScaleFactor = 1 << 2,
  kDisplayMetricRotation = 1 << 3,
};

// A change of the displays is told display by display (removed ones first, then added ones, then
// those whose metrics changed, each in the new list's order), then as a whole. Displays are the
// same display across a change when their ids are.
class DisplayObserver {
 public:
  virtual void OnDisplayRemoved(const Display& old_display) {}
  virtual void OnDisplayAdded(const Display& new_display) {}
  // `changed_metrics`: DisplayMetric bits; never 0.
  virtual void OnDisplayMetricsChanged(const Display& display, uint32_t changed_metrics) {}
  virtual void OnDisplaysChanged() {}

 protected:
  virtual ~DisplayObserver() = default;
};

class Screen {
 public:
  static Screen* GetScreen();

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Never empty.
  const std::vector<Display>& GetAllDisplays() const { return displays_; }
  const Display& GetPrimaryDisplay() const { return displays_.front(); }
  // The display holding the DIP point, else the one nearest to it.
  const Display& GetDisplayNearestPoint(const gfx::Point& point) const;
  // The display that shares the most area with the DIP rectangle, else the one nearest its
  // centre.
  const Display& GetDisplayMatching(const gfx::Rect& rect) const;

  gfx::Point ScreenToDIPPoint(const gfx::Point& pixel_point) const;
  gfx::Point DIPToScreenPoint(const gfx::Point& dip_point) const;
  // Through the display matching the rectangle; the size scales with that display.
  gfx::Rect ScreenToDIPRect(const gfx::Rect& pixel_rect) const;
  gfx::Rect DIPToScreenRect(const gfx::Rect& dip_rect) const;
  // Through `display` (a window's, say) rather than the one the rectangle lies on.
  static gfx::Rect ScreenToDIPRectIn(const Display& display, const gfx::Rect& pixel_rect);
  static gfx::Rect DIPToScreenRectIn(const Display& display, const gfx::Rect& dip_rect);

  // DIPs.
  gfx::Point GetCursorScreenPoint() const { return cursor_; }

  void AddObserver(DisplayObserver* observer);
  void RemoveObserver(DisplayObserver* observer);

 private:
  friend class ScreenTestApi;
  Screen();
  ~Screen() = default;

  const Display& GetDisplayForPixelPoint(const gfx::Point& pixel_point) const;
  void SetDisplays(std::vector<Display> displays);

  std::vector<Display> displays_;
  gfx::Point cursor_;
  std::vector<DisplayObserver*> observers_;
};

}  // namespace display

#endif  // ENGINE_UI_SCREEN_H_
