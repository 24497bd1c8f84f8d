// DOM key codes and key values of the US keyboard layout, as the toolkit gives them to pages.
//
// A DomCode names a physical key ("KeyA", "Digit1", "Enter"); 0 is no key. A DomKey is what the
// key means with the modifiers held: a printable character or a named key. Its number follows
// the toolkit's encoding: a character is kDomKeyCharacter | code point; a named key is
// kDomKeyCharacter | kDomKeyNamed | index; 0 is no key value.
//
// Threading: any thread; constant tables.
#ifndef ENGINE_UI_DOM_KEYBOARD_LAYOUT_H_
#define ENGINE_UI_DOM_KEYBOARD_LAYOUT_H_

#include <cstdint>
#include <string>

#include "engine/ui/events.h"

namespace ui {

using DomCode = int32_t;
using DomKey = int32_t;

inline constexpr DomKey kDomKeyCharacter = 1 << 22;
inline constexpr DomKey kDomKeyNamed = 1 << 21;
inline constexpr DomKey kDomKeyCodePointMask = (1 << 21) - 1;

// True when `key` is a printable character; its code point is then `key & kDomKeyCodePointMask`.
constexpr bool DomKeyIsCharacter(DomKey key) {
  return (key & kDomKeyCharacter) && !(key & kDomKeyNamed);
}

// The physical key of the US layout that has `key_code`; 0 for a code no key has.
DomCode UsLayoutKeyboardCodeToDomCode(KeyboardCode key_code);

// What `dom_code` means with the EventFlags `flags` (Shift and Caps Lock choose the character);
// false when `dom_code` is no key.
bool DomCodeToUsLayoutDomKey(DomCode dom_code, int flags, DomKey* dom_key);

// "KeyA", "Enter", …; "" for 0 or an unknown code.
std::string DomCodeToCodeString(DomCode dom_code);
// The character in UTF-8, or the key's name ("Enter", "ArrowLeft"); "" for no key value.
std::string DomKeyToKeyString(DomKey dom_key);
// The control character a named key types ("\r" for Enter, "\t" for Tab, "\b" for Backspace,
// "\x1b" for Escape, "\x7f" for Delete); 0 for a key that types none.
char16_t DomKeyControlCharacter(DomKey dom_key);

}  // namespace ui

#endif  // ENGINE_UI_DOM_KEYBOARD_LAYOUT_H_
