/*
 * Turns a shortcut text, key names joined by "+", into a ui::Accelerator. Each part is looked up
 * as a key code; modifier keys are gathered as flags, and an ordinary key becomes the
 * accelerator's key. ScriptToAccelerator does the same for a script value, once it has been
 * converted to a string.
 */
#include "src/bindings/accelerator_converter.h"

#include <optional>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/string_split.h"
#include "src/bindings/keyboard_code_text.h"

namespace brindlex {

namespace {

// The modifier flag a key stands for in a shortcut, or EF_NONE for an ordinary key.
int ModifierOfKey(ui::KeyboardCode code) {
  switch (code) {
    case ui::VKEY_SHIFT:
      return ui::EF_SHIFT_DOWN;
    case ui::VKEY_CONTROL:
      return ui::EF_CONTROL_DOWN;
    case ui::VKEY_MENU:
      return ui::EF_ALT_DOWN;
    case ui::VKEY_COMMAND:
      return ui::EF_COMMAND_DOWN;
    case ui::VKEY_ALTGR:
      return ui::EF_ALTGR_DOWN;
    default:
      return ui::EF_NONE;
  }
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where `char` is signed and would pass
    // as ASCII.
    if (static_cast<unsigned char>(c) > 0x7F)
      return false;
  }
  return true;
}

}  // namespace

bool ParseAccelerator(std::string_view text, ui::Accelerator* accelerator) {
  if (!IsAscii(text)) {
    LOG(ERROR) << "The accelerator is not ASCII: " << text;
    return false;
  }
  ui::KeyboardCode key = ui::VKEY_UNKNOWN;
  int modifiers = ui::EF_NONE;
  std::optional<char16_t> shifted_char;
  for (std::string_view part :
       base::SplitStringPiece(text, "+", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    ui::KeyboardCode code = KeyboardCodeFromText(part, &shifted_char);
    // A character that is typed with Shift brings the modifier along, even when the text does not
    // name it.
    if (shifted_char)
      modifiers |= ui::EF_SHIFT_DOWN;
    // With two ordinary keys, the later one wins.
    if (int modifier = ModifierOfKey(code); modifier != ui::EF_NONE)
      modifiers |= modifier;
    else
      key = code;
  }
  // Also reached for an empty text, "+" alone or modifiers alone; `*accelerator` is then left
  // unchanged.
  if (key == ui::VKEY_UNKNOWN) {
    LOG(WARNING) << "The accelerator names no key: " << text;
    return false;
  }
  *accelerator = ui::Accelerator(key, modifiers);
  accelerator->set_shifted_char(shifted_char);
  return true;
}

bool ScriptToAccelerator(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         ui::Accelerator* accelerator) {
  std::string text;
  if (!v8_helpers::ConvertFromV8(isolate, value, &text))
    return false;
  return ParseAccelerator(text, accelerator);
}

}  // namespace brindlex
