// Input events of the UI toolkit as views and event handlers see them: key events (Windows key
// codes), mouse events, and the modifier flags they carry.
//
// Threading: plain values; handlers run on the UI thread.
#ifndef ENGINE_UI_EVENTS_H_
#define ENGINE_UI_EVENTS_H_

#include <cstdint>

#include "engine/base/time.h"
#include "engine/ui/geometry.h"

namespace ui {

enum class EventType {
  kUnknown,
  kKeyPressed,
  kKeyReleased,
  kMousePressed,
  kMouseReleased,
  kMouseMoved,
};

// Modifier and state flags of an event.
enum EventFlags : int {
  EF_NONE = 0,
  EF_IS_SYNTHESIZED = 1 << 0,
  EF_SHIFT_DOWN = 1 << 1,
  EF_CONTROL_DOWN = 1 << 2,
  EF_ALT_DOWN = 1 << 3,
  EF_COMMAND_DOWN = 1 << 4,
  EF_ALTGR_DOWN = 1 << 6,
  EF_NUM_LOCK_ON = 1 << 8,
  EF_CAPS_LOCK_ON = 1 << 9,
  // Which of a pair of modifier keys was used.
  EF_IS_LEFT_SIDE = 1 << 11,
  EF_IS_RIGHT_SIDE = 1 << 12,
  EF_LEFT_MOUSE_BUTTON = 1 << 13,
};

// Windows virtual-key codes the toolkit names. Every number from 1 to 255 is a key all the same
// (the enumeration is not a closed set).
enum KeyboardCode : int {
  VKEY_UNKNOWN = 0,
  VKEY_BACK = 0x08,
  VKEY_TAB = 0x09,
  VKEY_RETURN = 0x0D,
  VKEY_SHIFT = 0x10,
  VKEY_CONTROL = 0x11,
  VKEY_MENU = 0x12,  // Alt
  VKEY_CAPITAL = 0x14,
  VKEY_ESCAPE = 0x1B,
  VKEY_SPACE = 0x20,
  VKEY_PRIOR = 0x21,  // Page up
  VKEY_NEXT = 0x22,   // Page down
  VKEY_END = 0x23,
  VKEY_HOME = 0x24,
  VKEY_LEFT = 0x25,
  VKEY_UP = 0x26,
  VKEY_RIGHT = 0x27,
  VKEY_DOWN = 0x28,
  VKEY_SNAPSHOT = 0x2C,  // Print screen
  VKEY_INSERT = 0x2D,
  VKEY_DELETE = 0x2E,
  VKEY_0 = 0x30,
  VKEY_9 = 0x39,
  VKEY_A = 0x41,
  VKEY_Z = 0x5A,
  VKEY_COMMAND = 0x5B,  // The left Windows key
  VKEY_NUMPAD0 = 0x60,
  VKEY_NUMPAD9 = 0x69,
  VKEY_MULTIPLY = 0x6A,
  VKEY_ADD = 0x6B,
  VKEY_SUBTRACT = 0x6D,
  VKEY_DECIMAL = 0x6E,
  VKEY_DIVIDE = 0x6F,
  VKEY_F1 = 0x70,
  VKEY_F24 = 0x87,
  VKEY_NUMLOCK = 0x90,
  VKEY_SCROLL = 0x91,
  VKEY_VOLUME_MUTE = 0xAD,
  VKEY_VOLUME_DOWN = 0xAE,
  VKEY_VOLUME_UP = 0xAF,
  VKEY_MEDIA_NEXT_TRACK = 0xB0,
  VKEY_MEDIA_PREV_TRACK = 0xB1,
  VKEY_MEDIA_STOP = 0xB2,
  VKEY_MEDIA_PLAY_PAUSE = 0xB3,
  VKEY_OEM_1 = 0xBA,       // ; and :
  VKEY_OEM_PLUS = 0xBB,    // = and +
  VKEY_OEM_COMMA = 0xBC,   // , and <
  VKEY_OEM_MINUS = 0xBD,   // - and _
  VKEY_OEM_PERIOD = 0xBE,  // . and >
  VKEY_OEM_2 = 0xBF,       // / and ?
  VKEY_OEM_3 = 0xC0,       // ` and ~
  VKEY_OEM_4 = 0xDB,       // [ and {
  VKEY_OEM_5 = 0xDC,       // \ and |
  VKEY_OEM_6 = 0xDD,       // ] and }
  VKEY_OEM_7 = 0xDE,       // ' and "
  VKEY_ALTGR = 0xE1,
};

class KeyEvent;
class MouseEvent;

class Event {
 public:
  virtual ~Event() = default;

  EventType type() const { return type_; }
  int flags() const { return flags_; }
  base::TimeTicks time_stamp() const { return time_stamp_; }
  bool IsKeyEvent() const {
    return type_ == EventType::kKeyPressed || type_ == EventType::kKeyReleased;
  }
  bool IsMouseEvent() const {
    return type_ == EventType::kMousePressed || type_ == EventType::kMouseReleased ||
           type_ == EventType::kMouseMoved;
  }
  bool handled() const { return handled_; }
  void SetHandled() { handled_ = true; }

 protected:
  Event(EventType type, int flags, base::TimeTicks time_stamp)
      : type_(type), flags_(flags), time_stamp_(time_stamp) {}

 private:
  EventType type_;
  int flags_;
  base::TimeTicks time_stamp_;
  bool handled_ = false;
};

class KeyEvent : public Event {
 public:
  // `is_char`: a character event made from a key press, not the raw key itself.
  KeyEvent(EventType type,
           KeyboardCode key_code,
           int flags,
           bool is_char = false,
           base::TimeTicks time_stamp = base::TimeTicks())
      : Event(type, flags, time_stamp), key_code_(key_code), is_char_(is_char) {}

  KeyboardCode key_code() const { return key_code_; }
  bool is_char() const { return is_char_; }
  // The key itself went down (not a character made from it).
  bool IsRawKeyDown() const { return type() == EventType::kKeyPressed && !is_char_; }

 private:
  KeyboardCode key_code_;
  bool is_char_;
};

class MouseEvent : public Event {
 public:
  MouseEvent(EventType type,
             const gfx::Point& location,
             int flags,
             base::TimeTicks time_stamp = base::TimeTicks())
      : Event(type, flags, time_stamp), location_(location) {}

  const gfx::Point& location() const { return location_; }

 private:
  gfx::Point location_;
};

// Sees events before (pre-target) or instead of their target.
class EventHandler {
 public:
  virtual ~EventHandler() = default;

  void OnEvent(Event* event);
  virtual void OnKeyEvent(KeyEvent* event) {}
  virtual void OnMouseEvent(MouseEvent* event) {}
};

inline void EventHandler::OnEvent(Event* event) {
  if (event->IsKeyEvent())
    OnKeyEvent(static_cast<KeyEvent*>(event));
  else if (event->IsMouseEvent())
    OnMouseEvent(static_cast<MouseEvent*>(event));
}

}  // namespace ui

#endif  // ENGINE_UI_EVENTS_H_
