/*
 * Translates Windows key codes to DomCodes, and DomCodes with modifier flags to DomKeys, then
 * turns either number into its text. Letters are computed by arithmetic; the other keys come from
 * kUsKeys, where a row's position gives its DomCode. Named DomKeys carry an index into kNamedKeys
 * in the same way. The order of both tables is therefore part of the numbering: inserting or
 * moving a row changes the numbers of the rows after it. The tables are constant, so the functions
 * share no mutable state.
 */
#include "engine/ui/dom_keyboard_layout.h"

#include <string_view>

#include "engine/base/utf_string_conversions.h"

namespace ui {

namespace {

// One physical key: its code, the code's text, and what it types alone and with Shift (0 when
// it types no character) or, for the others, the name of its key value.
struct UsKey {
  // An int rather than a KeyboardCode, so rows can give plain numbers such as 0x13 for keys the
  // enumeration does not name.
  int key_code;
  std::string_view code;
  // Zero here marks a named key: DomCodeToUsLayoutDomKey then reads named_key and ignores shifted.
  char16_t plain;
  char16_t shifted;
  // Must match an entry of kNamedKeys exactly, or the key comes out as "Unidentified". Empty for
  // character keys, where it is not read.
  std::string_view named_key;
};

// Named key values, by index (the low bits of a named DomKey).
constexpr std::string_view kNamedKeys[] = {
    "Unidentified",
    "Backspace",
    "Tab",
    "Enter",
    "Shift",
    "Control",
    "Alt",
    "CapsLock",
    "Escape",
    "PageUp",
    "PageDown",
    "End",
    "Home",
    "ArrowLeft",
    "ArrowUp",
    "ArrowRight",
    "ArrowDown",
    "PrintScreen",
    "Insert",
    "Delete",
    "Meta",
    "NumLock",
    "ScrollLock",
    "AudioVolumeMute",
    "AudioVolumeDown",
    "AudioVolumeUp",
    "MediaTrackNext",
    "MediaTrackPrevious",
    "MediaStop",
    "MediaPlayPause",
    "AltGraph",
    "Pause",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "F16",
    "F17",
    "F18",
    "F19",
    "F20",
    "F21",
    "F22",
    "F23",
    "F24",
};

// Letters are absent because their codes are computed. A key code should appear once, as the
// lookup stops at the first match. Keys that type the same with and without Shift, such as Space
// and the keypad, repeat the character in both columns, since a 0 under Shift would yield a
// character with code point 0.
constexpr UsKey kUsKeys[] = {
    {VKEY_BACK, "Backspace", 0, 0, "Backspace"},
    {VKEY_TAB, "Tab", 0, 0, "Tab"},
    {VKEY_RETURN, "Enter", 0, 0, "Enter"},
    {VKEY_SHIFT, "ShiftLeft", 0, 0, "Shift"},
    {VKEY_CONTROL, "ControlLeft", 0, 0, "Control"},
    {VKEY_MENU, "AltLeft", 0, 0, "Alt"},
    {0x13, "Pause", 0, 0, "Pause"},
    {VKEY_CAPITAL, "CapsLock", 0, 0, "CapsLock"},
    {VKEY_ESCAPE, "Escape", 0, 0, "Escape"},
    {VKEY_SPACE, "Space", u' ', u' ', ""},
    {VKEY_PRIOR, "PageUp", 0, 0, "PageUp"},
    {VKEY_NEXT, "PageDown", 0, 0, "PageDown"},
    {VKEY_END, "End", 0, 0, "End"},
    {VKEY_HOME, "Home", 0, 0, "Home"},
    {VKEY_LEFT, "ArrowLeft", 0, 0, "ArrowLeft"},
    {VKEY_UP, "ArrowUp", 0, 0, "ArrowUp"},
    {VKEY_RIGHT, "ArrowRight", 0, 0, "ArrowRight"},
    {VKEY_DOWN, "ArrowDown", 0, 0, "ArrowDown"},
    {VKEY_SNAPSHOT, "PrintScreen", 0, 0, "PrintScreen"},
    {VKEY_INSERT, "Insert", 0, 0, "Insert"},
    {VKEY_DELETE, "Delete", 0, 0, "Delete"},
    {0x30, "Digit0", u'0', u')', ""},
    {0x31, "Digit1", u'1', u'!', ""},
    {0x32, "Digit2", u'2', u'@', ""},
    {0x33, "Digit3", u'3', u'#', ""},
    {0x34, "Digit4", u'4', u'$', ""},
    {0x35, "Digit5", u'5', u'%', ""},
    {0x36, "Digit6", u'6', u'^', ""},
    {0x37, "Digit7", u'7', u'&', ""},
    {0x38, "Digit8", u'8', u'*', ""},
    {0x39, "Digit9", u'9', u'(', ""},
    {VKEY_COMMAND, "MetaLeft", 0, 0, "Meta"},
    {0x60, "Numpad0", u'0', u'0', ""},
    {0x61, "Numpad1", u'1', u'1', ""},
    {0x62, "Numpad2", u'2', u'2', ""},
    {0x63, "Numpad3", u'3', u'3', ""},
    {0x64, "Numpad4", u'4', u'4', ""},
    {0x65, "Numpad5", u'5', u'5', ""},
    {0x66, "Numpad6", u'6', u'6', ""},
    {0x67, "Numpad7", u'7', u'7', ""},
    {0x68, "Numpad8", u'8', u'8', ""},
    {0x69, "Numpad9", u'9', u'9', ""},
    {VKEY_MULTIPLY, "NumpadMultiply", u'*', u'*', ""},
    {VKEY_ADD, "NumpadAdd", u'+', u'+', ""},
    {VKEY_SUBTRACT, "NumpadSubtract", u'-', u'-', ""},
    {VKEY_DECIMAL, "NumpadDecimal", u'.', u'.', ""},
    {VKEY_DIVIDE, "NumpadDivide", u'/', u'/', ""},
    {0x70, "F1", 0, 0, "F1"},
    {0x71, "F2", 0, 0, "F2"},
    {0x72, "F3", 0, 0, "F3"},
    {0x73, "F4", 0, 0, "F4"},
    {0x74, "F5", 0, 0, "F5"},
    {0x75, "F6", 0, 0, "F6"},
    {0x76, "F7", 0, 0, "F7"},
    {0x77, "F8", 0, 0, "F8"},
    {0x78, "F9", 0, 0, "F9"},
    {0x79, "F10", 0, 0, "F10"},
    {0x7A, "F11", 0, 0, "F11"},
    {0x7B, "F12", 0, 0, "F12"},
    {0x7C, "F13", 0, 0, "F13"},
    {0x7D, "F14", 0, 0, "F14"},
    {0x7E, "F15", 0, 0, "F15"},
    {0x7F, "F16", 0, 0, "F16"},
    {0x80, "F17", 0, 0, "F17"},
    {0x81, "F18", 0, 0, "F18"},
    {0x82, "F19", 0, 0, "F19"},
    {0x83, "F20", 0, 0, "F20"},
    {0x84, "F21", 0, 0, "F21"},
    {0x85, "F22", 0, 0, "F22"},
    {0x86, "F23", 0, 0, "F23"},
    {0x87, "F24", 0, 0, "F24"},
    {VKEY_NUMLOCK, "NumLock", 0, 0, "NumLock"},
    {VKEY_SCROLL, "ScrollLock", 0, 0, "ScrollLock"},
    {VKEY_VOLUME_MUTE, "AudioVolumeMute", 0, 0, "AudioVolumeMute"},
    {VKEY_VOLUME_DOWN, "AudioVolumeDown", 0, 0, "AudioVolumeDown"},
    {VKEY_VOLUME_UP, "AudioVolumeUp", 0, 0, "AudioVolumeUp"},
    {VKEY_MEDIA_NEXT_TRACK, "MediaTrackNext", 0, 0, "MediaTrackNext"},
    {VKEY_MEDIA_PREV_TRACK, "MediaTrackPrevious", 0, 0, "MediaTrackPrevious"},
    {VKEY_MEDIA_STOP, "MediaStop", 0, 0, "MediaStop"},
    {VKEY_MEDIA_PLAY_PAUSE, "MediaPlayPause", 0, 0, "MediaPlayPause"},
    {VKEY_OEM_1, "Semicolon", u';', u':', ""},
    {VKEY_OEM_PLUS, "Equal", u'=', u'+', ""},
    {VKEY_OEM_COMMA, "Comma", u',', u'<', ""},
    {VKEY_OEM_MINUS, "Minus", u'-', u'_', ""},
    {VKEY_OEM_PERIOD, "Period", u'.', u'>', ""},
    {VKEY_OEM_2, "Slash", u'/', u'?', ""},
    {VKEY_OEM_3, "Backquote", u'`', u'~', ""},
    {VKEY_OEM_4, "BracketLeft", u'[', u'{', ""},
    {VKEY_OEM_5, "Backslash", u'\\', u'|', ""},
    {VKEY_OEM_6, "BracketRight", u']', u'}', ""},
    {VKEY_OEM_7, "Quote", u'\'', u'"', ""},
    {VKEY_ALTGR, "AltRight", 0, 0, "AltGraph"},
};

// DomCode numbers: the letters A to Z are 1 to 26; the table's keys follow from 27.
constexpr DomCode kFirstTableDomCode = 27;
// Must stay one less than kFirstTableDomCode, so that the letter range 1 to 26 and the table range
// neither overlap nor leave a gap.
constexpr int kLetterCount = 26;
// One past the last table code: 92 rows starting at 27 end at 119, so 118 ("AltRight") is the
// highest valid DomCode.
constexpr DomCode kTableDomCodeEnd = kFirstTableDomCode + static_cast<DomCode>(std::size(kUsKeys));

// Null for 0, negative numbers, letters and codes past the table, so callers handle letters first
// and then test the result.
const UsKey* TableKey(DomCode dom_code) {
  if (dom_code < kFirstTableDomCode || dom_code >= kTableDomCodeEnd)
    return nullptr;
  // For example, 29 gives row 2, "Enter".
  return &kUsKeys[dom_code - kFirstTableDomCode];
}

// Finds the name by linear search and puts its index in the low bits: "Enter" is index 3, giving
// 0x600003. An unlisted name gets index 0, which is why "Unidentified" has to stay first in
// kNamedKeys.
DomKey NamedDomKey(std::string_view name) {
  for (size_t index = 0; index < std::size(kNamedKeys); ++index) {
    if (kNamedKeys[index] == name)
      return kDomKeyCharacter | kDomKeyNamed | static_cast<DomKey>(index);
  }
  return kDomKeyCharacter | kDomKeyNamed;  // Unidentified.
}

}  // namespace

// Letters are handled before the search because the table lacks them: VKEY_A + 2 gives 3, the code
// of "KeyC". VKEY_BACK matches row 0 and gives 27.
DomCode UsLayoutKeyboardCodeToDomCode(KeyboardCode key_code) {
  if (key_code >= VKEY_A && key_code <= VKEY_Z)
    return 1 + (key_code - VKEY_A);
  for (size_t index = 0; index < std::size(kUsKeys); ++index) {
    if (kUsKeys[index].key_code == key_code)
      return kFirstTableDomCode + static_cast<DomCode>(index);
  }
  return 0;
}

// Only Shift and Caps Lock are looked at; Control, Alt and Num Lock do not change the result. On
// false, *dom_key is left untouched.
bool DomCodeToUsLayoutDomKey(DomCode dom_code, int flags, DomKey* dom_key) {
  const bool shift = flags & EF_SHIFT_DOWN;
  if (dom_code >= 1 && dom_code <= kLetterCount) {
    // Shift and Caps Lock cancel out: code 3 gives 'C' with either one and 'c' with both or
    // neither. The cast to bool matters, because the raw Caps Lock bit is 512 and would never
    // equal a bool.
    const bool upper = shift != static_cast<bool>(flags & EF_CAPS_LOCK_ON);
    *dom_key = kDomKeyCharacter | ((upper ? 'A' : 'a') + (dom_code - 1));
    return true;
  }
  const UsKey* key = TableKey(dom_code);
  if (!key)
    return false;
  // Caps Lock has no effect outside the letters: "Digit1" stays '1' with it and becomes '!' only
  // with Shift.
  if (key->plain)
    *dom_key = kDomKeyCharacter | (shift ? key->shifted : key->plain);
  else
    *dom_key = NamedDomKey(key->named_key);
  return true;
}

std::string DomCodeToCodeString(DomCode dom_code) {
  if (dom_code >= 1 && dom_code <= kLetterCount)
    return std::string("Key") + static_cast<char>('A' + (dom_code - 1));
  const UsKey* key = TableKey(dom_code);
  return key ? std::string(key->code) : std::string();
}

std::string DomKeyToKeyString(DomKey dom_key) {
  if (DomKeyIsCharacter(dom_key)) {
    return base::UTF16ToUTF8(
        std::u16string(1, static_cast<char16_t>(dom_key & kDomKeyCodePointMask)));
  }
  // Not a character and without the character bit, so no key value, as with 0.
  if (!(dom_key & kDomKeyCharacter))
    return "";
  // The mask strips both flag bits and leaves the index that NamedDomKey stored.
  const size_t index = static_cast<size_t>(dom_key & kDomKeyCodePointMask);
  // A DomKey is a plain integer, so its index may lie past the table; such a key has no name.
  return index < std::size(kNamedKeys) ? std::string(kNamedKeys[index]) : "";
}

// Matches on the name rather than the index, so reordering kNamedKeys does not affect it. Other
// named keys, such as "ArrowLeft", give 0.
char16_t DomKeyControlCharacter(DomKey dom_key) {
  const std::string name = DomKeyToKeyString(dom_key);
  if (DomKeyIsCharacter(dom_key))
    return 0;
  if (name == "Enter")
    return u'\r';
  if (name == "Tab")
    return u'\t';
  if (name == "Backspace")
    return u'\b';
  if (name == "Escape")
    return u'\x1b';
  if (name == "Delete")
    return u'\x7f';
  return 0;
}

}  // namespace ui
