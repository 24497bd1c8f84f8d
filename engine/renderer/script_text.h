// Texts between scripts and the engine: script strings read as UTF-8 (lone surrogates become
// U+FFFD, as a USVString's are) and UTF-8 made into script strings.
//
// Threading: the isolate's thread.
#ifndef ENGINE_RENDERER_SCRIPT_TEXT_H_
#define ENGINE_RENDERER_SCRIPT_TEXT_H_

#include <v8.h>

#include <string>
#include <string_view>

namespace content {

// `value` converted to a string (ToString's rules) and written as UTF-8; false with an exception
// pending when the conversion throws.
bool ScriptToUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out);

// Empty (with a RangeError pending) when the text is longer than a script string can be.
v8::MaybeLocal<v8::String> Utf8ToScript(v8::Isolate* isolate, std::string_view text);

}  // namespace content

#endif  // ENGINE_RENDERER_SCRIPT_TEXT_H_
