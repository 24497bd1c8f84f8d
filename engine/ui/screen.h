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
#include <vector>

#include "engine/ui/geometry.h"

namespace display {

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

  bool operator==(const Display&) const = default;

 private:
  int64_t id_ = 0;
  gfx::Rect bounds_;
  gfx::Rect work_area_;
  float device_scale_factor_ = 1.0f;
};

class DisplayObserver {
 public:
  virtual void OnDisplaysChanged() = 0;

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
