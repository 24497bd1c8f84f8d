// The engine's input events as a page receives them: the common header (type, modifiers, time
// stamp), keyboard, mouse and wheel events; the keyboard event the embedder's window hands the
// engine; and the parameters of device emulation.
//
// Plain records; the page contents forwards them to its focused frame.
//
// Threading: values; UI thread.
#ifndef ENGINE_CONTENT_WEB_INPUT_EVENT_H_
#define ENGINE_CONTENT_WEB_INPUT_EVENT_H_

#include <cstdint>
#include <optional>

#include "engine/base/time.h"
#include "engine/ui/dom_keyboard_layout.h"
#include "engine/ui/geometry.h"

namespace content {

class WebInputEvent {
 public:
  // Mouse events are kMouseDown to kContextMenu, the wheel event kMouseWheel, keyboard events
  // kRawKeyDown to kChar; kRawKeyDown and kChar carry text.
  enum class Type : int32_t {
    kUndefined = -1,
    kMouseDown = 0,
    kMouseUp,
    kMouseMove,
    kMouseEnter,
    kMouseLeave,
    kContextMenu,
    kMouseWheel,
    kRawKeyDown,
    kKeyDown,
    kKeyUp,
    kChar,
    kGestureScrollBegin,
    kGestureScrollEnd,
    kGestureScrollUpdate,
    kGestureFlingStart,
    kGestureFlingCancel,
    kGesturePinchBegin,
    kGesturePinchEnd,
    kGesturePinchUpdate,
    kGestureTapDown,
    kGestureShowPress,
    kGestureTap,
    kGestureTapCancel,
    kGestureShortPress,
    kGestureLongPress,
    kGestureLongTap,
    kGestureTwoFingerTap,
    kGestureTapUnconfirmed,
    kGestureDoubleTap,
    kTouchStart,
    kTouchMove,
    kTouchEnd,
    kTouchCancel,
    kTouchScrollStarted,
    kPointerDown,
    kPointerUp,
    kPointerMove,
    kPointerRawUpdate,
    kPointerCancel,
    kPointerCausedUaAction,
    kLastType = kPointerCausedUaAction,
  };

  enum Modifiers : int32_t {
    kNoModifiers = 0,
    kShiftKey = 1 << 0,
    kControlKey = 1 << 1,
    kAltKey = 1 << 2,
    kMetaKey = 1 << 3,
    kIsKeyPad = 1 << 4,
    kIsAutoRepeat = 1 << 5,
    kLeftButtonDown = 1 << 6,
    kMiddleButtonDown = 1 << 7,
    kRightButtonDown = 1 << 8,
    kCapsLockOn = 1 << 9,
    kNumLockOn = 1 << 10,
    kIsLeft = 1 << 11,
    kIsRight = 1 << 12,
    kIsComposing = 1 << 14,
  };

  static bool IsMouseEventType(Type type) {
    return type >= Type::kMouseDown && type <= Type::kContextMenu;
  }
  static bool IsKeyboardEventType(Type type) {
    return type >= Type::kRawKeyDown && type <= Type::kChar;
  }

  virtual ~WebInputEvent() = default;

  Type type = Type::kUndefined;
  int32_t modifiers = kNoModifiers;
  base::TimeTicks time_stamp;
};

class WebKeyboardEvent : public WebInputEvent {
 public:
  static constexpr size_t kTextLengthCap = 4;

  // A Windows virtual-key code, 0 to 255.
  int32_t windows_key_code = 0;
  ui::DomCode dom_code = 0;
  ui::DomKey dom_key = 0;
  // The characters the key types, with and without the modifiers' effect; zero-terminated.
  char16_t text[kTextLengthCap] = {};
  char16_t unmodified_text[kTextLengthCap] = {};
};

class WebMouseEvent : public WebInputEvent {
 public:
  enum class Button : int32_t { kNoButton = -1, kLeft = 0, kMiddle = 1, kRight = 2 };

  // In the widget, and on the screen.
  gfx::PointF position_in_widget;
  gfx::PointF position_in_screen;
  Button button = Button::kNoButton;
  int32_t movement_x = 0;
  int32_t movement_y = 0;
  int32_t click_count = 0;
};

class WebMouseWheelEvent : public WebMouseEvent {
 public:
  enum class DeltaUnits : uint8_t { kPrecisePixel = 0, kPixel = 1, kPage = 3 };
  // Where a touchpad scroll is: its first event, or its end (which moves nothing).
  enum Phase : int32_t { kPhaseNone = 0, kPhaseBegan = 1 << 0, kPhaseEnded = 1 << 3 };

  float delta_x = 0;
  float delta_y = 0;
  float wheel_ticks_x = 0;
  float wheel_ticks_y = 0;
  float acceleration_ratio_x = 1;
  float acceleration_ratio_y = 1;
  DeltaUnits delta_units = DeltaUnits::kPixel;
  int32_t phase = kPhaseNone;
  bool has_precise_scrolling_deltas = false;
};

// The keyboard event a window hands the engine, with the embedder's own flag.
struct NativeWebKeyboardEvent {
  WebKeyboardEvent event;
  // Not to be handled by the window's own shortcuts when the page leaves it unhandled.
  bool skip_if_unhandled = false;
};

struct DeviceEmulationParams {
  enum class ScreenPosition : int32_t { kDesktop = 0, kMobile = 1 };

  ScreenPosition screen_position = ScreenPosition::kDesktop;
  gfx::Size screen_size;
  std::optional<gfx::Point> view_position;
  float device_scale_factor = 0;
  gfx::Size view_size;
  float scale = 1;
};

}  // namespace content

#endif  // ENGINE_CONTENT_WEB_INPUT_EVENT_H_
