// Accelerators: a key with its modifiers (shift, control, alt, command) and whether it fires on
// press or release, and the targets that handle them.
//
// The shifted character is the character that the shortcut's text named when that character is
// typed with Shift ("?" in "Ctrl+?"): menus show it instead of the key's own character. It takes
// no part in comparisons.
//
// Threading: plain values; targets are called on the UI thread.
#ifndef ENGINE_UI_ACCELERATOR_H_
#define ENGINE_UI_ACCELERATOR_H_

#include <optional>
#include <tuple>

#include "engine/base/time.h"
#include "engine/ui/events.h"

namespace ui {

class Accelerator {
 public:
  enum class KeyState { kPressed, kReleased };

  // The modifier flags an accelerator keeps; every other flag is dropped.
  static constexpr int kModifierMask =
      EF_SHIFT_DOWN | EF_CONTROL_DOWN | EF_ALT_DOWN | EF_COMMAND_DOWN | EF_ALTGR_DOWN;

  Accelerator() = default;
  Accelerator(KeyboardCode key_code,
              int modifiers,
              KeyState key_state = KeyState::kPressed,
              base::TimeTicks time_stamp = base::TimeTicks())
      : key_code_(key_code),
        modifiers_(modifiers & kModifierMask),
        key_state_(key_state),
        time_stamp_(time_stamp) {}
  explicit Accelerator(const KeyEvent& event)
      : Accelerator(
            event.key_code(),
            event.flags(),
            event.type() == EventType::kKeyReleased ? KeyState::kReleased : KeyState::kPressed,
            event.time_stamp()) {}

  KeyboardCode key_code() const { return key_code_; }
  int modifiers() const { return modifiers_; }
  KeyState key_state() const { return key_state_; }
  base::TimeTicks time_stamp() const { return time_stamp_; }
  bool IsAltDown() const { return modifiers_ & EF_ALT_DOWN; }
  const std::optional<char16_t>& shifted_char() const { return shifted_char_; }
  void set_shifted_char(std::optional<char16_t> shifted_char) { shifted_char_ = shifted_char; }

  // The time stamp takes no part in comparisons.
  bool operator==(const Accelerator& other) const {
    return std::tie(key_code_, modifiers_, key_state_) ==
           std::tie(other.key_code_, other.modifiers_, other.key_state_);
  }
  bool operator<(const Accelerator& other) const {
    return std::tie(key_code_, modifiers_, key_state_) <
           std::tie(other.key_code_, other.modifiers_, other.key_state_);
  }

 private:
  KeyboardCode key_code_ = VKEY_UNKNOWN;
  int modifiers_ = 0;
  KeyState key_state_ = KeyState::kPressed;
  base::TimeTicks time_stamp_;
  std::optional<char16_t> shifted_char_;
};

class AcceleratorTarget {
 public:
  // True when the accelerator was handled (the key goes no further).
  virtual bool AcceleratorPressed(const Accelerator& accelerator) = 0;
  virtual bool CanHandleAccelerators() const = 0;

 protected:
  virtual ~AcceleratorTarget() = default;
};

}  // namespace ui

#endif  // ENGINE_UI_ACCELERATOR_H_
