// Key texts: the names scripts give keys, in shortcuts ("CmdOrCtrl+Shift+Z") and in synthesised
// keyboard events ({keyCode: "PageDown"}).
//
//   std::optional<char16_t> shifted;
//   ui::KeyboardCode code = KeyboardCodeFromText("?", &shifted);  // VKEY_OEM_2, shifted "?"
//
// A text of one byte is a character: a letter (either case), a digit, a US-layout punctuation
// mark, or one of the control characters backspace, tab, carriage return, escape, space and
// delete. A character typed with Shift on the US layout (the 21 symbols over the digits and
// punctuation keys) gives its key together with that character as the shifted character, which
// tells the caller to add Shift. Any other text is a key name, looked up without regard to ASCII
// letter case in kNamedKeys (docs/api/accelerators.md lists them). A text that is neither gives
// VKEY_UNKNOWN and logs a warning that quotes it.
//
// Threading: any thread; no state.
#ifndef SRC_BINDINGS_KEYBOARD_CODE_TEXT_H_
#define SRC_BINDINGS_KEYBOARD_CODE_TEXT_H_

#include <optional>
#include <string_view>

#include "engine/ui/events.h"

namespace brindlex {

// The warning logged for a text that names no key; the text follows it as given.
inline constexpr std::string_view kUnknownKeyWarning = "Unrecognised keyboard key: ";

// The key that `text` names, with the shifted character it implies (emptied when none); 0 and
// an empty shifted character when `text` names no key.
ui::KeyboardCode KeyboardCodeFromText(std::string_view text, std::optional<char16_t>* shifted_char);

}  // namespace brindlex

#endif  // SRC_BINDINGS_KEYBOARD_CODE_TEXT_H_
