// Parses JSON text into a `base::Value`.
//
// The default is strict RFC 8259 JSON. Option bits allow the leniencies that the engine's own
// files use (comments, raw control characters, `\v` and `\xHH` escapes, trailing commas) and the
// replacement of invalid characters instead of a failure. Whatever the options:
// - a UTF-8 byte order mark at the very start is skipped;
// - numbers follow RFC 8259 (no leading zeros, "+", hexadecimal, NaN or Infinity); an integer
//   that fits in 32 signed bits becomes an INTEGER, every other number a DOUBLE, and a number
//   too large for a double fails;
// - when a key appears twice in one object, the last one wins;
// - the input must be exactly one value, followed only by white space (and comments when they
//   are allowed);
// - nesting deeper than `max_depth` fails before the parser descends, so hostile input cannot
//   exhaust the stack.
//
// Thread-safety: every function is static and keeps no state; call from any thread.
#ifndef ENGINE_BASE_JSON_READER_H_
#define ENGINE_BASE_JSON_READER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/values.h"

namespace base {

enum JSONParserOptions : int {
  // Strict RFC 8259.
  JSON_PARSE_RFC = 0,
  // "[1,]" and "{"a":1,}".
  JSON_ALLOW_TRAILING_COMMAS = 1 << 0,
  // A lone surrogate escape or an invalid UTF-8 sequence inside a string becomes U+FFFD instead
  // of failing the parse.
  JSON_REPLACE_INVALID_CHARACTERS = 1 << 1,
  // "// line" and "/* block */" comments wherever white space may stand.
  JSON_ALLOW_COMMENTS = 1 << 2,
  // Raw bytes below 0x20 inside strings, kept as they are.
  JSON_ALLOW_CONTROL_CHARS = 1 << 3,
  // The escape "\v" (U+000B).
  JSON_ALLOW_VERT_TAB = 1 << 4,
  // The escape "\xHH": the code point U+00HH.
  JSON_ALLOW_X_ESCAPES = 1 << 5,
  // What the engine's own files are read with (60): comments, control characters, "\v" and
  // "\x" escapes; trailing commas and invalid characters still fail.
  JSON_PARSE_ENGINE_EXTENSIONS =
      JSON_ALLOW_COMMENTS | JSON_ALLOW_CONTROL_CHARS | JSON_ALLOW_VERT_TAB | JSON_ALLOW_X_ESCAPES,
};

class JSONReader {
 public:
  // Deep enough for any document the runtime writes, shallow enough for any thread's stack.
  static constexpr size_t kMaxDepth = 200;

  enum class ErrorCode {
    kNoError = 0,
    // A byte that cannot start or continue JSON here.
    kUnexpectedToken,
    // The input ended inside a value (or was empty).
    kUnexpectedEndOfInput,
    // A malformed "true", "false", "null", number, comment or separator.
    kSyntaxError,
    kTrailingComma,
    kTooMuchNesting,
    kUnexpectedDataAfterRoot,
    kUnquotedDictionaryKey,
    // An unknown or malformed escape, or "\v" / "\x" without their options.
    kInvalidEscape,
    // A "\u" escape naming a lone surrogate.
    kInvalidCodePoint,
    // Bytes inside a string that are not valid UTF-8.
    kInvalidUtf8,
    // A raw byte below 0x20 inside a string without JSON_ALLOW_CONTROL_CHARS.
    kUnescapedControlCharacter,
    // A number beyond the range of a double.
    kUnrepresentableNumber,
  };

  struct Result {
    Result();
    Result(Result&&) noexcept;
    Result& operator=(Result&&) noexcept;
    ~Result();

    bool has_value() const { return value.has_value(); }

    // Set when the parse succeeded; everything below is then empty or zero.
    std::optional<Value> value;
    ErrorCode error_code = ErrorCode::kNoError;
    // "Line: L, column: C, <what went wrong>".
    std::string error_message;
    // 1-based; the column counts bytes from the start of the line.
    int error_line = 0;
    int error_column = 0;
  };

  JSONReader() = delete;

  // `options` is a combination of JSONParserOptions. Returns nullopt on any error.
  static std::optional<Value> Read(std::string_view json,
                                   int options = JSON_PARSE_RFC,
                                   size_t max_depth = kMaxDepth);

  // Like Read(), and fails as well when the root is not an object.
  static std::optional<Value::Dict> ReadDict(std::string_view json,
                                             int options = JSON_PARSE_RFC,
                                             size_t max_depth = kMaxDepth);

  // Like Read(), telling what failed and where.
  static Result ReadAndReturnValueWithError(std::string_view json,
                                            int options = JSON_PARSE_RFC,
                                            size_t max_depth = kMaxDepth);

  // A short English description of `error_code`.
  static const char* ErrorCodeToString(ErrorCode error_code);
};

}  // namespace base

#endif  // ENGINE_BASE_JSON_READER_H_
