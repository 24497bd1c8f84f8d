/*
 * Turns a key text into a key code and, when the text implies Shift, the character typed with it.
 * KeyboardCodeFromText hands the text to KeyOfText, which branches on its length: one byte goes to
 * the ranges and character tables of KeyOfCharacter, anything else is looked up by name in
 * kNamedKeys. Both branches give a NamedKey or nullopt, and only the entry point turns nullopt
 * into a warning and VKEY_UNKNOWN.
 */
#include "src/bindings/keyboard_code_text.h"

#include <array>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "src/bindings/named_value_table.h"

namespace brindlex {

namespace {

using ui::KeyboardCode;

// What both lookups return. shifted_char is set only where the text stands for a character that
// needs Shift, as "?" and "plus" do.
struct NamedKey {
  KeyboardCode code;
  std::optional<char16_t> shifted_char;

  constexpr bool operator==(const NamedKey&) const = default;
};

// Takes a byte, so that table rows can give plain codes such as 0x70 beside the VKEY names; a code
// above 255 would not fit.
constexpr NamedKey Key(uint8_t code) {
  return NamedKey{static_cast<KeyboardCode>(code), std::nullopt};
}
constexpr NamedKey ShiftedKey(uint8_t code, char16_t shifted_char) {
  return NamedKey{static_cast<KeyboardCode>(code), shifted_char};
}

// Lower-case names in byte order. The modifier names carry the codes that the accelerator parser
// turns into modifier flags (16 Shift, 17 Control, 18 Alt, 91 Command, 225 AltGr); on this
// platform "cmdorctrl" is Control.
constexpr auto kNamedKeys = std::to_array<NamedValue<NamedKey>>({
    {"alt", Key(ui::VKEY_MENU)},
    {"altgr", Key(ui::VKEY_ALTGR)},
    {"backspace", Key(ui::VKEY_BACK)},
    {"capslock", Key(ui::VKEY_CAPITAL)},
    {"cmd", Key(ui::VKEY_COMMAND)},
    {"cmdorctrl", Key(ui::VKEY_CONTROL)},
    {"command", Key(ui::VKEY_COMMAND)},
    {"commandorcontrol", Key(ui::VKEY_CONTROL)},
    {"control", Key(ui::VKEY_CONTROL)},
    {"ctrl", Key(ui::VKEY_CONTROL)},
    {"delete", Key(ui::VKEY_DELETE)},
    {"down", Key(ui::VKEY_DOWN)},
    {"end", Key(ui::VKEY_END)},
    {"enter", Key(ui::VKEY_RETURN)},
    {"esc", Key(ui::VKEY_ESCAPE)},
    {"escape", Key(ui::VKEY_ESCAPE)},
    {"f1", Key(0x70)},
    {"f10", Key(0x79)},
    {"f11", Key(0x7A)},
    {"f12", Key(0x7B)},
    {"f13", Key(0x7C)},
    {"f14", Key(0x7D)},
    {"f15", Key(0x7E)},
    {"f16", Key(0x7F)},
    {"f17", Key(0x80)},
    {"f18", Key(0x81)},
    {"f19", Key(0x82)},
    {"f2", Key(0x71)},
    {"f20", Key(0x83)},
    {"f21", Key(0x84)},
    {"f22", Key(0x85)},
    {"f23", Key(0x86)},
    {"f24", Key(0x87)},
    {"f3", Key(0x72)},
    {"f4", Key(0x73)},
    {"f5", Key(0x74)},
    {"f6", Key(0x75)},
    {"f7", Key(0x76)},
    {"f8", Key(0x77)},
    {"f9", Key(0x78)},
    {"home", Key(ui::VKEY_HOME)},
    {"insert", Key(ui::VKEY_INSERT)},
    {"left", Key(ui::VKEY_LEFT)},
    {"medianexttrack", Key(ui::VKEY_MEDIA_NEXT_TRACK)},
    {"mediaplaypause", Key(ui::VKEY_MEDIA_PLAY_PAUSE)},
    {"mediaprevioustrack", Key(ui::VKEY_MEDIA_PREV_TRACK)},
    {"mediastop", Key(ui::VKEY_MEDIA_STOP)},
    {"meta", Key(ui::VKEY_COMMAND)},
    {"num0", Key(0x60)},
    {"num1", Key(0x61)},
    {"num2", Key(0x62)},
    {"num3", Key(0x63)},
    {"num4", Key(0x64)},
    {"num5", Key(0x65)},
    {"num6", Key(0x66)},
    {"num7", Key(0x67)},
    {"num8", Key(0x68)},
    {"num9", Key(0x69)},
    {"numadd", Key(ui::VKEY_ADD)},
    {"numdec", Key(ui::VKEY_DECIMAL)},
    {"numdiv", Key(ui::VKEY_DIVIDE)},
    {"numlock", Key(ui::VKEY_NUMLOCK)},
    {"nummult", Key(ui::VKEY_MULTIPLY)},
    {"numsub", Key(ui::VKEY_SUBTRACT)},
    {"option", Key(ui::VKEY_MENU)},
    {"pagedown", Key(ui::VKEY_NEXT)},
    {"pageup", Key(ui::VKEY_PRIOR)},
    {"plus", ShiftedKey(ui::VKEY_OEM_PLUS, u'+')},
    {"printscreen", Key(ui::VKEY_SNAPSHOT)},
    {"return", Key(ui::VKEY_RETURN)},
    {"right", Key(ui::VKEY_RIGHT)},
    {"scrolllock", Key(ui::VKEY_SCROLL)},
    {"shift", Key(ui::VKEY_SHIFT)},
    {"space", Key(ui::VKEY_SPACE)},
    {"super", Key(ui::VKEY_COMMAND)},
    {"tab", Key(ui::VKEY_TAB)},
    {"up", Key(ui::VKEY_UP)},
    {"volumedown", Key(ui::VKEY_VOLUME_DOWN)},
    {"volumemute", Key(ui::VKEY_VOLUME_MUTE)},
    {"volumeup", Key(ui::VKEY_VOLUME_UP)},
});
// Adding or removing a row means changing this number too.
static_assert(kNamedKeys.size() == 80);
// Byte order puts "f10" to "f19" before "f2", so a row placed in numeric order stops the build.
static_assert(IsSortedByName(kNamedKeys));

// The punctuation keys of the US layout: the character a key types alone, and with Shift.
struct PunctuationKey {
  char plain;
  char shifted;
  KeyboardCode code;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {';', ':', ui::VKEY_OEM_1},     {'=', '+', ui::VKEY_OEM_PLUS},   {',', '<', ui::VKEY_OEM_COMMA},
    {'-', '_', ui::VKEY_OEM_MINUS}, {'.', '>', ui::VKEY_OEM_PERIOD}, {'/', '?', ui::VKEY_OEM_2},
    {'`', '~', ui::VKEY_OEM_3},     {'[', '{', ui::VKEY_OEM_4},      {'\\', '|', ui::VKEY_OEM_5},
    {']', '}', ui::VKEY_OEM_6},     {'\'', '"', ui::VKEY_OEM_7},
};

// The characters over the digits 0 to 9 of the US layout, in the order of their digits.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

// The control characters that name a key.
constexpr std::pair<char, KeyboardCode> kControlCharacterKeys[] = {
    {'\b', ui::VKEY_BACK},     {'\t', ui::VKEY_TAB},  {'\r', ui::VKEY_RETURN},
    {'\x1b', ui::VKEY_ESCAPE}, {' ', ui::VKEY_SPACE}, {'\x7f', ui::VKEY_DELETE},
};

// The key of one character (letters already lower-cased); nullopt for a character that is no key.
std::optional<NamedKey> KeyOfCharacter(char c) {
  // Letter codes are consecutive, so 'z' is VKEY_A + 25, or 0x41 + 0x19 = 0x5A.
  if (c >= 'a' && c <= 'z')
    return Key(static_cast<uint8_t>(ui::VKEY_A + (c - 'a')));
  if (c >= '0' && c <= '9')
    return Key(static_cast<uint8_t>(ui::VKEY_0 + (c - '0')));
  // The position in the string is the digit: '(' is at index 9 and gives VKEY_0 + 9 = 0x39, with
  // '(' as the shifted character.
  if (size_t digit = kShiftedDigits.find(c); digit != std::string_view::npos)
    return ShiftedKey(static_cast<uint8_t>(ui::VKEY_0 + digit), static_cast<char16_t>(c));
  for (const PunctuationKey& key : kPunctuationKeys) {
    if (c == key.plain)
      return Key(key.code);
    // Same key as the plain character, but the caller learns that Shift is needed: '/' gives
    // VKEY_OEM_2 alone, '?' gives VKEY_OEM_2 with '?'.
    if (c == key.shifted)
      return ShiftedKey(key.code, static_cast<char16_t>(c));
  }
  for (const auto& [character, code] : kControlCharacterKeys) {
    if (c == character)
      return Key(code);
  }
  // Bytes above 0x7F end here, as do control characters outside the table, such as 0x07.
  return std::nullopt;
}

std::optional<NamedKey> KeyOfText(std::string_view text) {
  // Length alone decides, so a one-byte name in kNamedKeys would never be found. A character of
  // several UTF-8 bytes is treated as a name and finds no entry.
  if (text.size() == 1) {
    char c = text[0];
    // An upper-case letter is folded without a shifted character, so "A" and "a" give the same
    // result; only symbols such as "!" imply Shift.
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    return KeyOfCharacter(c);
  }
  // The table holds lower-case names, so "CmdOrCtrl" matches "cmdorctrl". The lowered copy dies
  // with this statement, but the entry points into the table and stays valid. The empty text comes
  // this way too and finds nothing.
  const NamedValue<NamedKey>* entry = FindNamedValue(kNamedKeys, base::ToLowerASCII(text));
  if (!entry)
    return std::nullopt;
  return entry->value;
}

}  // namespace

ui::KeyboardCode KeyboardCodeFromText(std::string_view text,
                                      std::optional<char16_t>* shifted_char) {
  // shifted_char must not be null: both paths below write it, so a value from an earlier call
  // cannot linger.
  std::optional<NamedKey> key = KeyOfText(text);
  if (!key) {
    // Quotes the caller's text rather than the lowered copy, so its letter case can be recognised
    // in the log.
    LOG(WARNING) << kUnknownKeyWarning << text;
    shifted_char->reset();
    return ui::VKEY_UNKNOWN;
  }
  *shifted_char = key->shifted_char;
  return key->code;
}

}  // namespace brindlex
