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

// Windows virtual-key codes the toolkit names.
enum KeyboardCode : int {
  VKEY_UNKNOWN = 0,
  VKEY_RETURN = 0x0D,
  VKEY_MENU = 0x12,  // Alt
  VKEY_ESCAPE = 0x1B,
  VKEY_LEFT = 0x25,
  VKEY_UP = 0x26,
  VKEY_RIGHT = 0x27,
  VKEY_DOWN = 0x28,
  VKEY_A = 0x41,
  VKEY_Z = 0x5A,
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
