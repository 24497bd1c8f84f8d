/*
 * Turns a Value into JSON text by a recursive walk that appends to the caller's string. Write()
 * and WriteJson() both lead to WriteWithOptions(), which empties the string, lets a Writer fill it
 * and empties it again if the walk fails, so a caller sees the whole text or none. Inside Writer,
 * WriteValue() picks the form by type, and WriteDict() and WriteList() call it back one level
 * deeper. The first false stops the walk and passes up through the open containers.
 */
#include "engine/base/json_writer.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace base {

namespace {

constexpr std::string_view kIndent = "   ";
constexpr char kHexDigits[] = "0123456789abcdef";
// 2^53: every integer below it has an exact double.
constexpr double kMaxExactInteger = 9007199254740992.0;

void AppendUnicodeEscape(uint32_t code_unit, std::string* out) {
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4)
    out->push_back(kHexDigits[(code_unit >> shift) & 0xF]);
}

// Appends `text` as a quoted JSON string.
void AppendQuotedString(std::string_view text, std::string* out) {
  out->push_back('"');
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t c = bytes[i];
    if (c < 0x80) {
      switch (c) {
        case '"':
          out->append("\\\"");
          break;
        case '\\':
          out->append("\\\\");
          break;
        case '\b':
          out->append("\\b");
          break;
        case '\f':
          out->append("\\f");
          break;
        case '\n':
          out->append("\\n");
          break;
        case '\r':
          out->append("\\r");
          break;
        case '\t':
          out->append("\\t");
          break;
        default:
          // Catches the control characters without a short form, NUL included, since the loop runs
          // by size and not to a terminator.
          if (c < 0x20)
            AppendUnicodeEscape(c, out);
          else
            out->push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    int32_t consumed = 0;
    // Bounded by the bytes left so that U8_NEXT does not read past the end, and by the length of
    // one sequence so that the cast fits however long the text is.
    int32_t length = static_cast<int32_t>(std::min<size_t>(text.size() - i, U8_MAX_LENGTH));
    UChar32 code_point = 0;
    // Moves `consumed` forward by at least one byte even on a broken sequence, where it sets
    // `code_point` negative, so the loop always advances.
    U8_NEXT(bytes + i, consumed, length, code_point);
    if (code_point < 0)
      out->append("\xEF\xBF\xBD");  // U+FFFD
    else if (code_point == 0x2028 || code_point == 0x2029)
      AppendUnicodeEscape(static_cast<uint32_t>(code_point), out);
    else
      out->append(text.substr(i, static_cast<size_t>(consumed)));
    i += static_cast<size_t>(consumed);
  }
  out->push_back('"');
}

// Only appends, so after a failure the partial text stays in `out_` for WriteWithOptions() to
// clear.
class Writer {
 public:
  Writer(int options, std::string* out)
      : omit_binary_(options & JSONWriter::OPTIONS_OMIT_BINARY_VALUES),
        omit_double_type_(options & JSONWriter::OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION),
        pretty_(options & JSONWriter::OPTIONS_PRETTY_PRINT),
        out_(out) {}

  bool WriteRoot(const Value& node) {
    // The same test in WriteDict() and WriteList() covers only their elements; without this one a
    // BINARY root would fail in WriteValue(). The result is success with no text, not even the
    // final newline.
    if (node.is_blob() && omit_binary_)
      return true;
    if (!WriteValue(node, 0))
      return false;
    if (pretty_)
      out_->push_back('\n');
    return true;
  }

 private:
  bool WriteValue(const Value& node, size_t depth) {
    switch (node.type()) {
      case Value::Type::NONE:
        out_->append("null");
        return true;
      case Value::Type::BOOLEAN:
        out_->append(node.GetBool() ? "true" : "false");
        return true;
      case Value::Type::INTEGER:
        out_->append(std::to_string(node.GetInt()));
        return true;
      case Value::Type::DOUBLE:
        return WriteDouble(node.GetDouble());
      case Value::Type::STRING:
        AppendQuotedString(node.GetString(), out_);
        return true;
      case Value::Type::BINARY:
        // Reached only without OPTIONS_OMIT_BINARY_VALUES: JSON has no form for bytes.
        return false;
      case Value::Type::DICT:
        return WriteDict(node.GetDict(), depth);
      case Value::Type::LIST:
        return WriteList(node.GetList(), depth);
    }
    return false;
  }

  bool WriteDouble(double value) {
    // Must come first: std::to_chars would write "inf" or "nan", which are not JSON.
    if (!std::isfinite(value))
      return false;
    // Whole numbers that a double holds exactly are written in full ("3000000000.0", not
    // "3e+09"): counts, sizes and times stay readable in the files people open.
    bool whole_and_exact = std::trunc(value) == value && std::fabs(value) < kMaxExactInteger;
    // Below 2^53 a whole number takes at most 16 digits and a sign; the shortest form of a double
    // takes at most 24 characters.
    char buffer[32];
    auto [end, ec] = whole_and_exact ? std::to_chars(buffer, buffer + sizeof(buffer), value,
                                                     std::chars_format::fixed)
                                     : std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc())
      return false;
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    out_->append(text);
    // 4.0 leaves to_chars as "4" and needs the suffix to read back as a double; "1e+21" already
    // has an exponent and does not.
    if (!omit_double_type_ && text.find_first_of(".eE") == std::string_view::npos)
      out_->append(".0");
    return true;
  }

  bool WriteDict(const Value::Dict& dict, size_t depth) {
    out_->push_back('{');
    bool first = true;
    for (const auto& [key, value] : dict) {
      // Skipped before StartElement(), so that no comma or key is left behind.
      if (value.is_blob() && omit_binary_)
        continue;
      StartElement(&first, depth + 1);
      AppendQuotedString(key, out_);
      out_->append(pretty_ ? ": " : ":");
      if (!WriteValue(value, depth + 1))
        return false;
    }
    EndContainer(first, depth);
    out_->push_back('}');
    return true;
  }

  bool WriteList(const Value::List& list, size_t depth) {
    out_->push_back('[');
    bool first = true;
    for (const Value& value : list) {
      // Dropping an element moves the later ones down: a blob followed by 2 is written as [2].
      if (value.is_blob() && omit_binary_)
        continue;
      StartElement(&first, depth + 1);
      if (!WriteValue(value, depth + 1))
        return false;
    }
    EndContainer(first, depth);
    out_->push_back(']');
    return true;
  }

  // The comma goes in front of an element, unless it is the first, so none can trail.
  void StartElement(bool* first, size_t depth) {
    if (!*first)
      out_->push_back(',');
    *first = false;
    if (pretty_) {
      out_->push_back('\n');
      Indent(depth);
    }
  }

  // `empty` is true when no element was written: "{}" and "[]" stay on one line.
  void EndContainer(bool empty, size_t depth) {
    if (pretty_ && !empty) {
      out_->push_back('\n');
      Indent(depth);
    }
  }

  void Indent(size_t depth) {
    for (size_t i = 0; i < depth; ++i)
      out_->append(kIndent);
  }

  const bool omit_binary_;
  const bool omit_double_type_;
  const bool pretty_;
  std::string* const out_;
};

}  // namespace

// static
bool JSONWriter::Write(const Value& node, std::string* json) {
  return WriteWithOptions(node, 0, json);
}

// static
bool JSONWriter::WriteWithOptions(const Value& node, int options, std::string* json) {
  json->clear();
  if (Writer(options, json).WriteRoot(node))
    return true;
  json->clear();
  return false;
}

// static
std::optional<std::string> JSONWriter::WriteJson(const Value& node, int options) {
  std::string json;
  // An omitted BINARY root gives an empty string here, not nullopt, since that write succeeded.
  if (!WriteWithOptions(node, options, &json))
    return std::nullopt;
  return json;
}

}  // namespace base
