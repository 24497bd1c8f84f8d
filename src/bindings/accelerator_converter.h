// Accelerators: keyboard shortcuts that scripts write as text ("CmdOrCtrl+Shift+Z").
//
//   ui::Accelerator accelerator;
//   if (!ScriptToAccelerator(isolate, value, &accelerator))
//     return args->ThrowTypeError(...);            // not a string, or names no shortcut
//
// The text is split on "+"; white space around each part is dropped, and so are empty parts.
// Each part is a key text (keyboard_code_text.h). The parts that name Shift, Control, Alt,
// Command or AltGr add that modifier; a character typed with Shift ("?") adds Shift; every other
// part names the shortcut's key, the last one winning (so a last part that names no key leaves
// none). A text that is not ASCII, or that leaves no key, names no shortcut: false, with an error
// (non-ASCII) or a warning (no key) in the log. Because
// "+" separates the parts, the plus key is written "Plus".
//
// Threading: any thread for ParseAccelerator; the script conversion on the isolate's thread, in a
// handle scope with a context entered. No state.
#ifndef SRC_BINDINGS_ACCELERATOR_CONVERTER_H_
#define SRC_BINDINGS_ACCELERATOR_CONVERTER_H_

#include <v8.h>

#include <string_view>

#include "engine/ui/accelerator.h"
#include "engine/v8/converter.h"

namespace brindlex {

// True, with `accelerator` filled, when `text` names a shortcut; false and `accelerator`
// untouched otherwise.
bool ParseAccelerator(std::string_view text, ui::Accelerator* accelerator);

// ParseAccelerator of `value`'s text; false, `accelerator` untouched, for anything but a string.
// Never throws.
bool ScriptToAccelerator(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         ui::Accelerator* accelerator);

}  // namespace brindlex

// So that bound native methods take accelerators as arguments.
template <>
struct v8_helpers::Converter<ui::Accelerator> {
  static constexpr std::string_view kExpected = "an accelerator string";
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, ui::Accelerator* out) {
    return brindlex::ScriptToAccelerator(isolate, value, out);
  }
};

#endif  // SRC_BINDINGS_ACCELERATOR_CONVERTER_H_
