#include "engine/base/json_reader.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "engine/base/string_util.h"

namespace base {

// The parser is written here rather than taken from a Debian JSON library: none of them offers
// this exact set of leniencies (comments, raw control characters, "\v" and "\x" escapes, optional
// trailing commas) together with 32-bit integers, lone-surrogate failure or replacement, and a
// depth limit checked before descending. UTF-8 decoding comes from ICU's header macros.
namespace {

using ErrorCode = JSONReader::ErrorCode;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr UChar32 kReplacementCharacter = 0xFFFD;

// What an unquoted key would most likely start with; only picks the error to report.
bool IsAsciiWordCharacter(char c) {
  return IsAsciiDigit(c) || IsAsciiAlpha(c) || c == '_' || c == '$';
}

bool IsHighSurrogate(uint32_t code_unit) {
  return code_unit >= 0xD800 && code_unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t code_unit) {
  return code_unit >= 0xDC00 && code_unit <= 0xDFFF;
}

void AppendCodePoint(UChar32 code_point, std::string* out) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, code_point);
  out->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

// from_chars reports underflow and overflow alike as out of range; an underflow is a tiny number
// that reads as zero, only an overflow is an error. `number` has passed the grammar check: it
// is "-"? digits ("." digits)? ([eE] [+-]? digits)?. The magnitude is below 1 exactly when the
// first significant digit stands at a negative decimal position.
bool UnderflowsToZero(std::string_view number) {
  size_t i = number.starts_with('-') ? 1 : 0;
  // Decimal position of the digit at `i`, before the exponent is applied.
  size_t integer_digits = 0;
  while (i + integer_digits < number.size() && IsAsciiDigit(number[i + integer_digits]))
    ++integer_digits;
  int64_t position = static_cast<int64_t>(integer_digits) - 1;
  int64_t first_significant = INT64_MIN;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.')
      continue;
    if (number[i] != '0') {
      first_significant = position;
      break;
    }
    --position;
  }
  if (first_significant == INT64_MIN)
    return true;  // All zeros: from_chars does not get here, but zero is no overflow.
  size_t e = number.find_first_of("eE");
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    size_t j = e + 1;
    bool negative = number[j] == '-';
    if (number[j] == '-' || number[j] == '+')
      ++j;
    // Saturate: beyond this no digit count can bring the magnitude back across 1.
    constexpr int64_t kSaturation = int64_t{1} << 53;
    for (; j < number.size(); ++j)
      exponent = std::min(kSaturation, exponent * 10 + (number[j] - '0'));
    if (negative)
      exponent = -exponent;
  }
  return first_significant + exponent < 0;
}

class JSONParser {
 public:
  JSONParser(std::string_view input, int options, size_t max_depth)
      : input_(input), options_(options), max_depth_(max_depth) {}

  JSONParser(const JSONParser&) = delete;
  JSONParser& operator=(const JSONParser&) = delete;

  std::optional<Value> Parse() {
    if (input_.starts_with(kByteOrderMark))
      pos_ = kByteOrderMark.size();
    if (!SkipWhitespaceAndComments())
      return std::nullopt;
    std::optional<Value> root = ParseValue(/*depth=*/0);
    if (!root || !SkipWhitespaceAndComments())
      return std::nullopt;
    if (!AtEnd())
      return Fail(ErrorCode::kUnexpectedDataAfterRoot);
    return root;
  }

  ErrorCode error_code() const { return error_code_; }
  size_t error_position() const { return error_position_; }

 private:
  bool Has(int option) const { return (options_ & option) != 0; }
  bool AtEnd() const { return pos_ >= input_.size(); }
  // The byte at the cursor; only valid when !AtEnd().
  char Peek() const { return input_[pos_]; }
  bool PeekIs(char c) const { return !AtEnd() && Peek() == c; }

  // Records the first error (at the cursor unless told otherwise) and returns an empty result.
  std::nullopt_t Fail(ErrorCode code) { return FailAt(code, pos_); }
  std::nullopt_t FailAt(ErrorCode code, size_t position) {
    if (error_code_ == ErrorCode::kNoError) {
      error_code_ = code;
      error_position_ = std::min(position, input_.size());
    }
    return std::nullopt;
  }
  // For a byte that does not belong where it stands: at the end of the input that is a
  // truncation rather than a bad token.
  std::nullopt_t FailUnexpected() {
    return Fail(AtEnd() ? ErrorCode::kUnexpectedEndOfInput : ErrorCode::kUnexpectedToken);
  }

  // Returns false (with the error recorded) on a malformed comment.
  bool SkipWhitespaceAndComments() {
    while (!AtEnd()) {
      char c = Peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (c == '/' && Has(JSON_ALLOW_COMMENTS)) {
        if (!SkipComment())
          return false;
      } else {
        break;
      }
    }
    return true;
  }

  bool SkipComment() {
    size_t start = pos_;
    std::string_view rest = input_.substr(pos_);
    if (rest.starts_with("//")) {
      size_t line_end = input_.find_first_of("\n\r", pos_ + 2);
      pos_ = line_end == std::string_view::npos ? input_.size() : line_end;
      return true;
    }
    if (rest.starts_with("/*")) {
      size_t close = input_.find("*/", pos_ + 2);
      if (close == std::string_view::npos) {
        FailAt(ErrorCode::kSyntaxError, start);
        return false;
      }
      pos_ = close + 2;
      return true;
    }
    FailAt(ErrorCode::kSyntaxError, start);
    return false;
  }

  // Expects the cursor on the first byte of a value (white space already skipped). `depth` is
  // the number of containers around the value.
  std::optional<Value> ParseValue(size_t depth) {
    if (AtEnd())
      return Fail(ErrorCode::kUnexpectedEndOfInput);
    switch (Peek()) {
      case '{':
        if (depth >= max_depth_)
          return Fail(ErrorCode::kTooMuchNesting);
        return ParseObject(depth + 1);
      case '[':
        if (depth >= max_depth_)
          return Fail(ErrorCode::kTooMuchNesting);
        return ParseArray(depth + 1);
      case '"': {
        std::string text;
        if (!ParseString(&text))
          return std::nullopt;
        return Value(std::move(text));
      }
      case 't':
        return ParseLiteral("true", Value(true));
      case 'f':
        return ParseLiteral("false", Value(false));
      case 'n':
        return ParseLiteral("null", Value());
      default:
        if (Peek() == '-' || IsAsciiDigit(Peek()))
          return ParseNumber();
        return Fail(ErrorCode::kUnexpectedToken);
    }
  }

  std::optional<Value> ParseLiteral(std::string_view literal, Value value) {
    if (input_.substr(pos_, literal.size()) != literal)
      return Fail(ErrorCode::kSyntaxError);
    pos_ += literal.size();
    return value;
  }

  // `depth` counts this object.
  std::optional<Value> ParseObject(size_t depth) {
    ++pos_;  // '{'
    Value::Dict dict;
    if (!SkipWhitespaceAndComments())
      return std::nullopt;
    if (PeekIs('}')) {
      ++pos_;
      return Value(std::move(dict));
    }
    while (true) {
      if (!PeekIs('"')) {
        if (!AtEnd() && IsAsciiWordCharacter(Peek()))
          return Fail(ErrorCode::kUnquotedDictionaryKey);
        return FailUnexpected();
      }
      std::string key;
      if (!ParseString(&key) || !SkipWhitespaceAndComments())
        return std::nullopt;
      if (!PeekIs(':'))
        return FailUnexpected();
      ++pos_;
      if (!SkipWhitespaceAndComments())
        return std::nullopt;
      std::optional<Value> value = ParseValue(depth);
      if (!value)
        return std::nullopt;
      // A repeated key replaces the earlier value: the last one wins.
      dict.Set(key, std::move(*value));
      if (!SkipWhitespaceAndComments())
        return std::nullopt;
      if (PeekIs('}')) {
        ++pos_;
        return Value(std::move(dict));
      }
      if (!PeekIs(','))
        return FailUnexpected();
      size_t comma = pos_++;
      if (!SkipWhitespaceAndComments())
        return std::nullopt;
      if (PeekIs('}')) {
        if (!Has(JSON_ALLOW_TRAILING_COMMAS))
          return FailAt(ErrorCode::kTrailingComma, comma);
        ++pos_;
        return Value(std::move(dict));
      }
    }
  }

  // `depth` counts this array.
  std::optional<Value> ParseArray(size_t depth) {
    ++pos_;  // '['
    Value::List list;
    if (!SkipWhitespaceAndComments())
      return std::nullopt;
    if (PeekIs(']')) {
      ++pos_;
      return Value(std::move(list));
    }
    while (true) {
      std::optional<Value> value = ParseValue(depth);
      if (!value)
        return std::nullopt;
      list.Append(std::move(*value));
      if (!SkipWhitespaceAndComments())
        return std::nullopt;
      if (PeekIs(']')) {
        ++pos_;
        return Value(std::move(list));
      }
      if (!PeekIs(','))
        return FailUnexpected();
      size_t comma = pos_++;
      if (!SkipWhitespaceAndComments())
        return std::nullopt;
      if (PeekIs(']')) {
        if (!Has(JSON_ALLOW_TRAILING_COMMAS))
          return FailAt(ErrorCode::kTrailingComma, comma);
        ++pos_;
        return Value(std::move(list));
      }
    }
  }

  // Consumes a run of digits; returns how many.
  size_t SkipDigits() {
    size_t start = pos_;
    while (!AtEnd() && IsAsciiDigit(Peek()))
      ++pos_;
    return pos_ - start;
  }

  std::optional<Value> ParseNumber() {
    size_t start = pos_;
    if (PeekIs('-'))
      ++pos_;
    if (PeekIs('0')) {
      ++pos_;
      if (!AtEnd() && IsAsciiDigit(Peek()))
        return FailAt(ErrorCode::kSyntaxError, start);  // Leading zero.
    } else if (SkipDigits() == 0) {
      return FailAt(ErrorCode::kSyntaxError, start);
    }
    bool is_integer = true;
    if (PeekIs('.')) {
      ++pos_;
      is_integer = false;
      if (SkipDigits() == 0)
        return FailAt(ErrorCode::kSyntaxError, start);
    }
    if (PeekIs('e') || PeekIs('E')) {
      ++pos_;
      is_integer = false;
      if (PeekIs('+') || PeekIs('-'))
        ++pos_;
      if (SkipDigits() == 0)
        return FailAt(ErrorCode::kSyntaxError, start);
    }
    std::string_view number = input_.substr(start, pos_ - start);
    const char* first = number.data();
    const char* last = number.data() + number.size();

    if (is_integer) {
      int integer = 0;
      auto [end, ec] = std::from_chars(first, last, integer);
      if (ec == std::errc() && end == last)
        return Value(integer);
      // Out of the 32-bit range: read it as a double below.
    }
    double real = 0.0;
    auto [end, ec] = std::from_chars(first, last, real);
    if (ec == std::errc::result_out_of_range && UnderflowsToZero(number))
      return Value(number.starts_with('-') ? -0.0 : 0.0);
    if (ec != std::errc() || end != last)
      return FailAt(ErrorCode::kUnrepresentableNumber, start);
    return Value(real);
  }

  // Expects the cursor on the opening quote; leaves it after the closing one.
  bool ParseString(std::string* out) {
    ++pos_;  // '"'
    while (true) {
      AppendPlainRun(out);
      if (AtEnd()) {
        Fail(ErrorCode::kUnexpectedEndOfInput);
        return false;
      }
      unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!ParseEscape(out))
          return false;
      } else if (c < 0x20) {
        if (!Has(JSON_ALLOW_CONTROL_CHARS)) {
          Fail(ErrorCode::kUnescapedControlCharacter);
          return false;
        }
        out->push_back(static_cast<char>(c));
        ++pos_;
      } else if (!AppendUtf8Sequence(out)) {
        return false;
      }
    }
  }

  // Copies printable ASCII up to the next byte that needs a closer look.
  void AppendPlainRun(std::string* out) {
    size_t start = pos_;
    while (!AtEnd()) {
      unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
        break;
      ++pos_;
    }
    out->append(input_.substr(start, pos_ - start));
  }

  // Expects the cursor on a byte of 0x80 or more.
  bool AppendUtf8Sequence(std::string* out) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input_.data() + pos_);
    int32_t length = static_cast<int32_t>(std::min<size_t>(input_.size() - pos_, U8_MAX_LENGTH));
    int32_t consumed = 0;
    UChar32 code_point = 0;
    U8_NEXT(bytes, consumed, length, code_point);
    if (code_point < 0) {
      if (!Has(JSON_REPLACE_INVALID_CHARACTERS)) {
        Fail(ErrorCode::kInvalidUtf8);
        return false;
      }
      AppendCodePoint(kReplacementCharacter, out);
    } else {
      out->append(input_.substr(pos_, static_cast<size_t>(consumed)));
    }
    pos_ += static_cast<size_t>(consumed);
    return true;
  }

  // Reads `digits` hexadecimal digits at `position`; nullopt when they are not all there.
  std::optional<uint32_t> ReadHex(size_t position, size_t digits) const {
    if (input_.size() - std::min(position, input_.size()) < digits)
      return std::nullopt;
    uint32_t result = 0;
    for (size_t i = 0; i < digits; ++i) {
      int digit = HexDigitToInt(input_[position + i]);
      if (digit < 0)
        return std::nullopt;
      result = result * 16 + static_cast<uint32_t>(digit);
    }
    return result;
  }

  // Expects the cursor on the backslash.
  bool ParseEscape(std::string* out) {
    size_t start = pos_;
    if (pos_ + 1 >= input_.size()) {
      Fail(ErrorCode::kUnexpectedEndOfInput);
      return false;
    }
    char kind = input_[pos_ + 1];
    pos_ += 2;
    switch (kind) {
      case '"':
      case '\\':
      case '/':
        out->push_back(kind);
        return true;
      case 'b':
        out->push_back('\b');
        return true;
      case 'f':
        out->push_back('\f');
        return true;
      case 'n':
        out->push_back('\n');
        return true;
      case 'r':
        out->push_back('\r');
        return true;
      case 't':
        out->push_back('\t');
        return true;
      case 'v':
        if (!Has(JSON_ALLOW_VERT_TAB))
          break;
        out->push_back('\v');
        return true;
      case 'x':
        if (!Has(JSON_ALLOW_X_ESCAPES))
          break;
        if (std::optional<uint32_t> byte = ReadHex(pos_, 2)) {
          pos_ += 2;
          AppendCodePoint(static_cast<UChar32>(*byte), out);
          return true;
        }
        break;
      case 'u':
        return ParseUnicodeEscape(start, out);
      default:
        break;
    }
    FailAt(ErrorCode::kInvalidEscape, start);
    return false;
  }

  // The cursor is after "\u"; `start` is the backslash.
  bool ParseUnicodeEscape(size_t start, std::string* out) {
    std::optional<uint32_t> unit = ReadHex(pos_, 4);
    if (!unit) {
      FailAt(ErrorCode::kInvalidEscape, start);
      return false;
    }
    pos_ += 4;
    if (!IsHighSurrogate(*unit) && !IsLowSurrogate(*unit)) {
      AppendCodePoint(static_cast<UChar32>(*unit), out);
      return true;
    }
    if (IsHighSurrogate(*unit) && input_.substr(pos_, 2) == "\\u") {
      std::optional<uint32_t> low = ReadHex(pos_ + 2, 4);
      if (low && IsLowSurrogate(*low)) {
        pos_ += 6;
        AppendCodePoint(static_cast<UChar32>(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00)),
                        out);
        return true;
      }
    }
    // A lone surrogate: the escape that follows, if any, is read on its own.
    if (!Has(JSON_REPLACE_INVALID_CHARACTERS)) {
      FailAt(ErrorCode::kInvalidCodePoint, start);
      return false;
    }
    AppendCodePoint(kReplacementCharacter, out);
    return true;
  }

  const std::string_view input_;
  const int options_;
  const size_t max_depth_;
  size_t pos_ = 0;
  ErrorCode error_code_ = ErrorCode::kNoError;
  size_t error_position_ = 0;
};

// 1-based line and byte column of `position`.
std::pair<int, int> LineAndColumn(std::string_view input, size_t position) {
  std::string_view before = input.substr(0, position);
  size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  size_t last_newline = before.rfind('\n');
  size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  size_t column = position - line_start + 1;
  auto clamp = [](size_t n) { return static_cast<int>(std::min<size_t>(n, INT32_MAX)); };
  return {clamp(line), clamp(column)};
}

}  // namespace

JSONReader::Result::Result() = default;
JSONReader::Result::Result(Result&&) noexcept = default;
JSONReader::Result& JSONReader::Result::operator=(Result&&) noexcept = default;
JSONReader::Result::~Result() = default;

// static
std::optional<Value> JSONReader::Read(std::string_view json, int options, size_t max_depth) {
  return JSONParser(json, options, max_depth).Parse();
}

// static
std::optional<Value::Dict> JSONReader::ReadDict(std::string_view json,
                                                int options,
                                                size_t max_depth) {
  std::optional<Value> value = Read(json, options, max_depth);
  if (!value || !value->is_dict())
    return std::nullopt;
  return std::move(*value).TakeDict();
}

// static
JSONReader::Result JSONReader::ReadAndReturnValueWithError(std::string_view json,
                                                           int options,
                                                           size_t max_depth) {
  JSONParser parser(json, options, max_depth);
  Result result;
  result.value = parser.Parse();
  if (result.value)
    return result;
  result.error_code = parser.error_code();
  auto [line, column] = LineAndColumn(json, parser.error_position());
  result.error_line = line;
  result.error_column = column;
  result.error_message = "Line: " + std::to_string(line) + ", column: " + std::to_string(column) +
                         ", " + ErrorCodeToString(result.error_code);
  return result;
}

// static
const char* JSONReader::ErrorCodeToString(ErrorCode error_code) {
  switch (error_code) {
    case ErrorCode::kNoError:
      return "No error.";
    case ErrorCode::kUnexpectedToken:
      return "Unexpected token.";
    case ErrorCode::kUnexpectedEndOfInput:
      return "Unexpected end of input.";
    case ErrorCode::kSyntaxError:
      return "Syntax error.";
    case ErrorCode::kTrailingComma:
      return "Trailing comma not allowed.";
    case ErrorCode::kTooMuchNesting:
      return "Too much nesting.";
    case ErrorCode::kUnexpectedDataAfterRoot:
      return "Unexpected data after root element.";
    case ErrorCode::kUnquotedDictionaryKey:
      return "Dictionary keys must be quoted.";
    case ErrorCode::kInvalidEscape:
      return "Invalid escape sequence.";
    case ErrorCode::kInvalidCodePoint:
      return "Invalid code point (lone surrogate).";
    case ErrorCode::kInvalidUtf8:
      return "Invalid UTF-8 sequence.";
    case ErrorCode::kUnescapedControlCharacter:
      return "Unescaped control character.";
    case ErrorCode::kUnrepresentableNumber:
      return "Number out of range.";
  }
  return "Unknown error.";
}

}  // namespace base
