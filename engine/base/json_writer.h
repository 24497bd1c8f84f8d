// Writes a `base::Value` as JSON text.
//
// Output is UTF-8. Strings escape '"', '\', every control character and U+2028 / U+2029 (line
// separators that would end a script line if the text were embedded in a script); a byte
// sequence that is not valid UTF-8 is written as U+FFFD so that the output always reads back.
// Dictionary keys come out in the dictionary's order (ascending bytes). Doubles take the shortest
// form that reads back to the same double, except that whole numbers below 2^53 are written in
// full ("3000000000.0", not "3e+09"); integral doubles keep a ".0" so that they read back as
// DOUBLE, not INTEGER.
//
// Thread-safety: every function is static and keeps no state; call from any thread.
#ifndef ENGINE_BASE_JSON_WRITER_H_
#define ENGINE_BASE_JSON_WRITER_H_

#include <optional>
#include <string>

#include "engine/base/values.h"

namespace base {

class JSONWriter {
 public:
  enum Options : int {
    // BINARY values are left out (with their dictionary key, or as a list element) instead of
    // failing the write. A BINARY root then writes nothing.
    OPTIONS_OMIT_BINARY_VALUES = 1 << 0,
    // Integral doubles are written without ".0" ("3" instead of "3.0"), so those that fit in 32
    // bits read back as INTEGER.
    OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION = 1 << 1,
    // One entry per line, indented by three spaces per level, ending with a newline.
    OPTIONS_PRETTY_PRINT = 1 << 2,
  };

  JSONWriter() = delete;

  // Replaces `*json` with the text of `node`. Returns false, leaving `*json` empty, when `node`
  // holds a BINARY value (without OPTIONS_OMIT_BINARY_VALUES) or a double that JSON cannot
  // express (infinite or NaN).
  static bool Write(const Value& node, std::string* json);
  static bool WriteWithOptions(const Value& node, int options, std::string* json);

  // The same, returning the text or nullopt.
  static std::optional<std::string> WriteJson(const Value& node, int options = 0);
};

}  // namespace base

#endif  // ENGINE_BASE_JSON_WRITER_H_
