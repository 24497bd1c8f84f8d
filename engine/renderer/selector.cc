/*
 * Parses CSS selector text and matches the result against the elements of a NodeTree, which are
 * named by int ids. Tokenizer turns the text into a token vector, and Parser reads that by index
 * ranges into ComplexSelector values, rows of compounds with a packed specificity. A SelectorList
 * owns them and is shared through pointers to const, both by the cache and by pseudo-classes that
 * take selectors. To match, it sets up a Matcher with a scope, which tests the rightmost compound
 * first and works leftwards through parents and siblings. Parsing gives null on a syntax error, so
 * a caller must check before matching.
 */
#include "engine/renderer/selector.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/renderer/html_document.h"
#include "engine/renderer/node_tree.h"

namespace renderer {

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens: the CSS tokenizer's, as far as selectors use them. Comments make no token.

enum class TokenType {
  kIdent,
  kFunction,  // An identifier followed by "(": the value is the name.
  kHash,
  kString,
  kNumber,  // Digits (and what sticks to them, as in "2n"): only An+B reads them.
  kDelim,
  kWhitespace,
  kColon,
  kComma,
  kLeftBracket,
  kRightBracket,
  kLeftParen,
  kRightParen,
  kBad,  // A string broken by a newline: no selector holds one.
};

// Next() sets the type and the value, with escapes decoded and quotes dropped. Run() adds `source`
// afterwards, since it is the one that remembers where the token began.
struct Token {
  TokenType type;
  std::string value;
  // The source text the token came from (An+B is read from it).
  std::string source;
  // A hash whose name would be an identifier: only those are id selectors.
  bool hash_is_id = false;
  // Gives '\0' for everything but a one-byte delimiter, so callers can compare the result with a
  // character without testing the type first. A string or an escaped name whose value is `>` gives
  // '\0' as well and is not taken for a combinator.
  char delim() const { return type == TokenType::kDelim && value.size() == 1 ? value[0] : '\0'; }
};

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Bytes from 0x80 up count as name characters, so UTF-8 sequences pass through names byte by byte
// without being decoded. The parameter is unsigned because a plain char may be negative for such
// bytes, and the comparison with 0x80 would then fail.
bool IsNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || IsDigit(c) || c == '-';
}
bool IsHex(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Folds A to Z and leaves the bytes of multi-byte characters alone, so accented letters keep their
// case.
std::string AsciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = AsciiLower(c);
  return out;
}
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  return true;
}

// The lead byte takes the high bits and each following byte six more: U+00E9 gives 0xC3 0xA9, and
// U+FFFD gives 0xEF 0xBF 0xBD. No range is checked here; ConsumeEscape() replaces surrogates and
// values above 0x10FFFF before it calls.
void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Works on its own normalised copy of the text, so the tokens do not depend on the caller's view
// staying alive. `at_` is the single cursor: the reading methods leave it just past what they
// took, while Peek(), AtEnd() and the Starts methods do not move it.
class Tokenizer {
 public:
  // The text as CSS reads it: NUL as U+FFFD, and every line break as one newline.
  explicit Tokenizer(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\0') {
        AppendUtf8(0xFFFD, &text_);
      } else if (text[i] == '\r' || text[i] == '\f') {
        // Folding the pair into one newline matters inside strings: a backslash there escapes a
        // single newline, and a second one left over would break the string.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
          ++i;
        text_.push_back('\n');
      } else {
        text_.push_back(text[i]);
      }
    }
  }

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (at_ < text_.size()) {
      // A comment separates its neighbours without being whitespace. Two names with just a comment
      // between them become two adjacent identifiers, which ParseComplex() refuses because it
      // finds no combinator.
      if (SkipComment())
        continue;
      const size_t start = at_;
      Token token = Next();
      token.source = text_.substr(start, at_ - start);
      tokens.push_back(std::move(token));
    }
    return tokens;
  }

 private:
  // Past the end this gives '\0', which cannot be confused with text because the constructor has
  // replaced NUL. That lets the callers look ahead without a bounds check of their own.
  char Peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  bool AtEnd(size_t ahead = 0) const { return at_ + ahead >= text_.size(); }

  bool SkipComment() {
    if (Peek() != '/' || Peek(1) != '*')
      return false;
    // The search starts after the two opening characters, so the opening star cannot also serve as
    // the closing one. A comment left open runs to the end of the text.
    const size_t end = text_.find("*/", at_ + 2);
    at_ = end == std::string_view::npos ? text_.size() : end + 2;
    return true;
  }

  // A backslash not followed by a newline (the end of the text counts as an escape).
  bool StartsEscape(size_t ahead = 0) const {
    return Peek(ahead) == '\\' && Peek(ahead + 1) != '\n';
  }
  // Looks ahead without consuming. A leading hyphen needs a name start, a second hyphen or an
  // escape behind it: `-a` and `--x` start an identifier, `-1` and a lone `-` do not.
  bool StartsIdent(size_t ahead = 0) const {
    const unsigned char c = static_cast<unsigned char>(Peek(ahead));
    if (AtEnd(ahead))
      return false;
    if (c == '-') {
      const unsigned char next = static_cast<unsigned char>(Peek(ahead + 1));
      return (!AtEnd(ahead + 1) && (IsNameStart(next) || next == '-')) || StartsEscape(ahead + 1);
    }
    return IsNameStart(c) || StartsEscape(ahead);
  }

  // After the backslash.
  void ConsumeEscape(std::string* out) {
    if (AtEnd()) {
      AppendUtf8(0xFFFD, out);
      return;
    }
    // One byte is enough here even for a multi-byte character: its other bytes are 0x80 or more,
    // so ConsumeName() and ConsumeString() pick them up as ordinary characters.
    if (!IsHex(static_cast<unsigned char>(Peek()))) {
      out->push_back(text_[at_++]);
      return;
    }
    // Six digits at most keep the value within 0xFFFFFF. One whitespace character after the digits
    // ends the escape and is swallowed, so `\31 23` is the character `1` followed by `23`, which
    // makes the name `123`.
    uint32_t code_point = 0;
    for (int digits = 0; digits < 6 && IsHex(static_cast<unsigned char>(Peek())); ++digits) {
      const char c = text_[at_++];
      code_point = code_point * 16 + static_cast<uint32_t>(IsDigit(static_cast<unsigned char>(c))
                                                               ? c - '0'
                                                               : AsciiLower(c) - 'a' + 10);
    }
    if (IsWhitespace(Peek()))
      ++at_;
    // Zero, surrogates and values beyond Unicode's range become U+FFFD, the same character the
    // constructor puts in place of NUL.
    if (code_point == 0 || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
      code_point = 0xFFFD;
    AppendUtf8(code_point, out);
  }

  // Gives an empty string when no name character or escape is at the cursor, so callers look
  // first. An escaped character loses its special meaning here: `\.a` is an identifier with the
  // value `.a` and not a class selector.
  std::string ConsumeName() {
    std::string name;
    while (!AtEnd()) {
      const unsigned char c = static_cast<unsigned char>(Peek());
      if (IsNameChar(c)) {
        name.push_back(text_[at_++]);
      } else if (StartsEscape()) {
        ++at_;
        ConsumeEscape(&name);
      } else {
        break;
      }
    }
    return name;
  }

  // Expects the cursor on the opening quote. A string still open at the end of the text is
  // accepted as far as it goes, while a bare newline gives kBad, and ParseTop() then refuses the
  // entire text.
  Token ConsumeString(char quote) {
    ++at_;
    Token token{TokenType::kString, ""};
    while (!AtEnd()) {
      const char c = text_[at_];
      if (c == quote) {
        ++at_;
        return token;
      }
      if (c == '\n')
        return Token{TokenType::kBad, ""};
      if (c == '\\') {
        ++at_;
        if (AtEnd())
          break;
        // An escaped newline continues the string on the next line and adds nothing to the value.
        if (Peek() == '\n') {
          ++at_;
          continue;
        }
        ConsumeEscape(&token.value);
        continue;
      }
      token.value.push_back(c);
      ++at_;
    }
    return token;
  }

  Token Next() {
    const char c = Peek();
    if (IsWhitespace(c)) {
      while (IsWhitespace(Peek()))
        ++at_;
      return Token{TokenType::kWhitespace, " "};
    }
    if (c == '"' || c == '\'')
      return ConsumeString(c);
    if (c == '#' && (IsNameChar(static_cast<unsigned char>(Peek(1))) || StartsEscape(1))) {
      ++at_;
      Token token{TokenType::kHash, ""};
      // Must be asked before ConsumeName() moves the cursor. `#a1` could start an identifier and
      // becomes an id selector; `#1a` is still a hash token, but ParseCompound() refuses it.
      token.hash_is_id = StartsIdent();
      token.value = ConsumeName();
      return token;
    }
    // Tried before identifiers and single characters, so that `+1`, `-1` and `.5` become numbers.
    // `2n+1` gives two of them, `2n` and `+1`, but `2n-1` gives one, because the hyphen and the
    // digit belong to the name that follows the `2`. ParsePseudoArguments() joins the sources
    // again, so An+B does not depend on where the cuts fall.
    if (IsDigit(static_cast<unsigned char>(c)) ||
        ((c == '+' || c == '-' || c == '.') && IsDigit(static_cast<unsigned char>(Peek(1))))) {
      Token token{TokenType::kNumber, ""};
      token.value.push_back(text_[at_++]);
      while (IsDigit(static_cast<unsigned char>(Peek())) || Peek() == '.')
        token.value.push_back(text_[at_++]);
      if (StartsIdent())
        token.value += ConsumeName();
      return token;
    }
    if (StartsIdent()) {
      Token token{TokenType::kIdent, ConsumeName()};
      // The parenthesis goes into the function token, so the arguments begin at the very next
      // token and BlockEnd() has to count a function as an opening. In `not (a)` the space
      // prevents this, and `not` stays an identifier.
      if (Peek() == '(') {
        ++at_;
        token.type = TokenType::kFunction;
      }
      return token;
    }
    ++at_;
    switch (c) {
      case ':':
        return Token{TokenType::kColon, ":"};
      case ',':
        return Token{TokenType::kComma, ","};
      case '[':
        return Token{TokenType::kLeftBracket, "["};
      case ']':
        return Token{TokenType::kRightBracket, "]"};
      case '(':
        return Token{TokenType::kLeftParen, "("};
      case ')':
        return Token{TokenType::kRightParen, ")"};
      default:
        break;
    }
    // A lone backslash before a newline, or any other character (a multi-byte one whole).
    Token token{TokenType::kDelim, std::string(1, c)};
    while (!AtEnd() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80)
      token.value.push_back(text_[at_++]);
    return token;
  }

  std::string text_;
  size_t at_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The parsed form.

enum class Pseudo {
  kNot,
  kIs,
  kWhere,
  kHas,
  kNthChild,
  kNthLastChild,
  kNthOfType,
  kNthLastOfType,
  kFirstChild,
  kLastChild,
  kOnlyChild,
  kFirstOfType,
  kLastOfType,
  kOnlyOfType,
  kRoot,
  kEmpty,
  kScope,
  kLink,
  kChecked,
  kDisabled,
  kEnabled,
  kRequired,
  kOptional,
  kReadOnly,
  kReadWrite,
  kPlaceholderShown,
  kDefined,
  kFocus,
  kFocusWithin,
  kLang,
  // States that no element of a page without pointer, history or layout is in.
  kNever,
  // The element a relative selector (of :has) is anchored at.
  kRelativeAnchor,
};

// One condition on one element. `kind` tells which of the other fields mean something; the rest
// keep their defaults. Nested selectors hang on a shared pointer, which lets the type contain
// itself indirectly and lets copies share one parsed list.
struct SimpleSelector {
  enum class Kind { kType, kId, kClass, kAttribute, kPseudoClass, kPseudoElement };
  enum class Namespace { kAny, kNone };
  enum class Operator { kExists, kEquals, kIncludes, kDashMatch, kPrefix, kSuffix, kSubstring };
  enum class Case { kDefault, kInsensitive, kSensitive };

  Kind kind = Kind::kType;
  // Type and attribute selectors: the name ("*" for any type) and its ASCII lower case.
  std::string name;
  std::string lower_name;
  // A type selector without a prefix leaves the namespace open, hence this default.
  // ParseAttribute() changes it to kNone, as an attribute name without a prefix means an attribute
  // in no namespace.
  Namespace ns = Namespace::kAny;
  // Ids, classes and attribute values.
  std::string value;
  Operator op = Operator::kExists;
  Case value_case = Case::kDefault;
  Pseudo pseudo = Pseudo::kNever;
  // An+B.
  int a = 0;
  int b = 0;
  // The selectors of a functional pseudo-class; :lang's ranges in `ranges`.
  std::shared_ptr<const SelectorList> arguments;
  // The parser stores these in lower case, so MatchesLang() has to fold just the element's
  // language.
  std::vector<std::string> ranges;
};

// The simple selectors must hold together on the same element. In a parsed selector `simples` is
// not empty, since the parser takes an empty compound for a failure. The combinator of the first
// compound is not read.
struct Compound {
  // How this compound relates to the one before it (on its left): ' ', '>', '+' or '~'.
  char combinator = ' ';
  std::vector<SimpleSelector> simples;
};

// `a > b c` is stored as `a`, then `b` with '>', then `c` with ' '. At least one compound is
// present after parsing, and MatchesComplex() relies on that when it starts from the last one.
struct ComplexSelector {
  // Left to right. A relative selector's first compound is its anchor.
  std::vector<Compound> compounds;
  uint32_t specificity = 0;
  // Such a selector parses and keeps its specificity, but MatchesComplex() answers false for it,
  // because a pseudo-element is not a node of the tree.
  bool has_pseudo_element = false;
  // Tells MatchesHas() that a match may lie among the siblings after the anchor and not just below
  // it.
  bool has_sibling_combinator = false;
};

namespace {

// ---------------------------------------------------------------------------------------------
// Parsing.

constexpr uint32_t kSpecificityPart = 1023;

// Adds two packed values part by part: ids from bit 20, classes from bit 10, types below that. `#a
// .b c` comes to 1048576 + 1024 + 1 = 1049601, and comparing two such integers compares ids first,
// then classes, then types. Each part stops at 1023 instead of carrying into the next, so even
// 2000 classes weigh less than one id.
uint32_t AddSpecificity(uint32_t a, uint32_t b) {
  const uint32_t ids = std::min(kSpecificityPart, (a >> 20) + (b >> 20));
  const uint32_t classes =
      std::min(kSpecificityPart, ((a >> 10) & kSpecificityPart) + ((b >> 10) & kSpecificityPart));
  const uint32_t types =
      std::min(kSpecificityPart, (a & kSpecificityPart) + (b & kSpecificityPart));
  return (ids << 20) | (classes << 10) | types;
}
constexpr uint32_t kIdSpecificity = 1u << 20;
constexpr uint32_t kClassSpecificity = 1u << 10;
constexpr uint32_t kTypeSpecificity = 1u;

struct PseudoName {
  const char* name;
  Pseudo pseudo;
};

// The parser looks names up in lower case, so the entries must be lower case. A name missing from
// the tables makes its selector invalid, which differs from matching nothing; that is why states
// such as `hover` are listed with kNever. `link` and `any-link` can share one test because
// `visited` matches nothing.
constexpr PseudoName kPlainPseudoClasses[] = {
    {"first-child", Pseudo::kFirstChild},
    {"last-child", Pseudo::kLastChild},
    {"only-child", Pseudo::kOnlyChild},
    {"first-of-type", Pseudo::kFirstOfType},
    {"last-of-type", Pseudo::kLastOfType},
    {"only-of-type", Pseudo::kOnlyOfType},
    {"root", Pseudo::kRoot},
    {"empty", Pseudo::kEmpty},
    {"scope", Pseudo::kScope},
    {"link", Pseudo::kLink},
    {"any-link", Pseudo::kLink},
    {"checked", Pseudo::kChecked},
    {"disabled", Pseudo::kDisabled},
    {"enabled", Pseudo::kEnabled},
    {"required", Pseudo::kRequired},
    {"optional", Pseudo::kOptional},
    {"read-only", Pseudo::kReadOnly},
    {"read-write", Pseudo::kReadWrite},
    {"placeholder-shown", Pseudo::kPlaceholderShown},
    {"defined", Pseudo::kDefined},
    {"focus", Pseudo::kFocus},
    {"focus-within", Pseudo::kFocusWithin},
    {"visited", Pseudo::kNever},
    {"hover", Pseudo::kNever},
    {"active", Pseudo::kNever},
    {"focus-visible", Pseudo::kNever},
};

// Separate from the plain names because the token type picks the table: `:not` without parentheses
// and `:first-child()` with them are both syntax errors.
constexpr PseudoName kFunctionalPseudoClasses[] = {
    {"not", Pseudo::kNot},
    {"is", Pseudo::kIs},
    {"matches", Pseudo::kIs},
    {"where", Pseudo::kWhere},
    {"has", Pseudo::kHas},
    {"nth-child", Pseudo::kNthChild},
    {"nth-last-child", Pseudo::kNthLastChild},
    {"nth-of-type", Pseudo::kNthOfType},
    {"nth-last-of-type", Pseudo::kNthLastOfType},
    {"lang", Pseudo::kLang},
};

// A listed name is accepted and counts like a type in the specificity; an unknown one makes the
// selector invalid.
constexpr const char* kPseudoElements[] = {
    "before",
    "after",
    "first-line",
    "first-letter",
    "marker",
    "placeholder",
    "selection",
    "backdrop",
    "cue",
    "grammar-error",
    "spelling-error",
    "target-text",
    "file-selector-button",
};
// `cue` stands in both lists because it is accepted with and without arguments. ParsePseudo()
// skips the arguments of these up to the closing parenthesis without reading them.
constexpr const char* kFunctionalPseudoElements[] = {"part", "slotted", "cue", "highlight"};
// Pseudo-elements that may also be written with one colon, as CSS 2 wrote them.
constexpr const char* kLegacyPseudoElements[] = {"before", "after", "first-line", "first-letter"};

template <typename List>
bool InList(const List& list, std::string_view lower_name) {
  return std::any_of(std::begin(list), std::end(list),
                     [&](const char* name) { return lower_name == name; });
}

template <typename List>
std::optional<Pseudo> FindPseudo(const List& list, std::string_view lower_name) {
  for (const PseudoName& entry : list) {
    if (lower_name == entry.name)
      return entry.pseudo;
  }
  return std::nullopt;
}

// An+B ("odd", "even", "3", "-n+2", "2n - 1" …), from its tokens' text.
std::optional<std::pair<int, int>> ParseAnPlusB(std::string text) {
  while (!text.empty() && text.front() == ' ')
    text.erase(0, 1);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  text = AsciiLowered(text);
  if (text == "odd")
    return std::make_pair(2, 1);
  if (text == "even")
    return std::make_pair(2, 0);
  // Caps the value at the largest int after each digit, so a long run of digits cannot overflow
  // the long long, and the capped value can still be negated as an int.
  auto read_number = [](std::string_view digits) {
    long long value = 0;
    for (const char c : digits)
      value = std::min<long long>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(value);
  };
  size_t at = 0;
  int sign = 1;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    sign = text[at++] == '-' ? -1 : 1;
  const size_t digits_start = at;
  while (at < text.size() && IsDigit(static_cast<unsigned char>(text[at])))
    ++at;
  const std::string_view digits = std::string_view(text).substr(digits_start, at - digits_start);
  if (at == text.size()) {
    if (digits.empty())
      return std::nullopt;
    return std::make_pair(0, sign * read_number(digits));
  }
  // No space is accepted between the sign, the digits and the `n`, so `2 n` and `+ 3` end here.
  if (text[at] != 'n')
    return std::nullopt;
  // Without digits the step is one: `n` gives 1, and `-n+2` gives the pair (-1, 2).
  const int a = sign * (digits.empty() ? 1 : read_number(digits));
  ++at;
  while (at < text.size() && text[at] == ' ')
    ++at;
  if (at == text.size())
    return std::make_pair(a, 0);
  if (text[at] != '+' && text[at] != '-')
    return std::nullopt;
  const int b_sign = text[at++] == '-' ? -1 : 1;
  while (at < text.size() && text[at] == ' ')
    ++at;
  const size_t b_start = at;
  while (at < text.size() && IsDigit(static_cast<unsigned char>(text[at])))
    ++at;
  // The sign needs digits after it, and they must reach the end of the text: `2n - 1` gives (2,
  // -1), while `2n+` and `2n + -1` are refused.
  if (at == b_start || at != text.size())
    return std::nullopt;
  return std::make_pair(a, b_sign * read_number(std::string_view(text).substr(b_start)));
}

// A recursive descent over half-open index ranges of one token vector, so nested arguments are
// parsed in place without copying tokens. Methods that return an index give the position after
// what they read. Failure is an empty optional, kFailed, false or an emptied compound, depending
// on the method.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::optional<std::vector<ComplexSelector>> ParseTop() {
    // Checked up front for the full text, because the forgiving lists of :is() and :where() would
    // otherwise drop just the item that holds the broken string and accept the rest.
    for (const Token& token : tokens_) {
      if (token.type == TokenType::kBad)
        return std::nullopt;
    }
    return ParseList(0, tokens_.size(), /*forgiving=*/false, /*relative=*/false,
                     /*in_has=*/false);
  }

 private:
  bool IsWhitespaceAt(size_t at, size_t end) const {
    return at < end && tokens_[at].type == TokenType::kWhitespace;
  }
  size_t SkipWhitespace(size_t at, size_t end) const {
    while (IsWhitespaceAt(at, end))
      ++at;
    return at;
  }
  // The index of the ")" that closes the block opened just before `at`; `end` when unclosed
  // (the end of the text closes every open block).
  size_t BlockEnd(size_t at, size_t end) const {
    // One block is open already when the search starts, so the count begins at 1 and the
    // parenthesis that brings it to 0 is the one wanted.
    int depth = 1;
    for (; at < end; ++at) {
      const TokenType type = tokens_[at].type;
      if (type == TokenType::kFunction || type == TokenType::kLeftParen)
        ++depth;
      else if (type == TokenType::kRightParen && --depth == 0)
        return at;
    }
    return end;
  }

  // Cuts the range at commas outside brackets and parses the pieces. The loop takes one step past
  // the last token, so the final piece is handled as if a comma followed it. An empty piece fails
  // like other bad ones: `a,,b` is refused, while `:is(a,,b)` keeps two selectors and `:is()`
  // gives an empty list.
  std::optional<std::vector<ComplexSelector>> ParseList(size_t begin,
                                                        size_t end,
                                                        bool forgiving,
                                                        bool relative,
                                                        bool in_has) {
    std::vector<ComplexSelector> list;
    size_t item = begin;
    int depth = 0;
    for (size_t at = begin; at <= end; ++at) {
      if (at < end) {
        const TokenType type = tokens_[at].type;
        if (type == TokenType::kFunction || type == TokenType::kLeftParen ||
            type == TokenType::kLeftBracket) {
          ++depth;
          continue;
        }
        // A closing token without an opening one stays in its piece, where ParseComplex() fails on
        // it.
        if ((type == TokenType::kRightParen || type == TokenType::kRightBracket) && depth > 0) {
          --depth;
          continue;
        }
        if (type != TokenType::kComma || depth > 0)
          continue;
      }
      std::optional<ComplexSelector> complex = ParseComplex(item, at, relative, in_has);
      if (complex)
        list.push_back(std::move(*complex));
      else if (!forgiving)
        return std::nullopt;
      item = at + 1;
    }
    return list;
  }

  std::optional<ComplexSelector> ParseComplex(size_t begin,
                                              size_t end,
                                              bool relative,
                                              bool in_has) {
    ComplexSelector complex;
    size_t at = SkipWhitespace(begin, end);
    char combinator = ' ';
    // Putting the anchor in front turns a relative selector into an ordinary one that MatchFrom()
    // can handle. `:has(> img)` becomes the anchor, then `img` with '>'; without a leading
    // combinator the next compound is a descendant of the anchor. The anchor adds nothing to the
    // specificity.
    if (relative) {
      Compound anchor;
      SimpleSelector simple;
      simple.kind = SimpleSelector::Kind::kPseudoClass;
      simple.pseudo = Pseudo::kRelativeAnchor;
      anchor.simples.push_back(std::move(simple));
      complex.compounds.push_back(std::move(anchor));
      if (at < end && (tokens_[at].delim() == '>' || tokens_[at].delim() == '+' ||
                       tokens_[at].delim() == '~')) {
        combinator = tokens_[at].delim();
        at = SkipWhitespace(at + 1, end);
      }
    }
    while (true) {
      // Reached with nothing left for an empty selector, and also after a trailing combinator as
      // in `a >`. Both are errors.
      if (at >= end)
        return std::nullopt;
      Compound compound;
      compound.combinator = combinator;
      if (combinator == '+' || combinator == '~')
        complex.has_sibling_combinator = true;
      bool pseudo_element = false;
      at = ParseCompound(at, end, in_has, &compound, &complex.specificity, &pseudo_element);
      if (compound.simples.empty())
        return std::nullopt;
      complex.compounds.push_back(std::move(compound));
      // Whitespace is a combinator just when no other follows. If skipping it moved `at` and no
      // `>`, `+` or `~` comes next, it was the descendant combinator; if `at` did not move, the
      // compound stopped at a token that nothing here can read.
      const size_t after = at;
      at = SkipWhitespace(at, end);
      if (at >= end) {
        complex.has_pseudo_element = pseudo_element;
        // A pseudo-element stands for no element: it may not be an argument of a
        // pseudo-class.
        if (pseudo_element && nested_)
          return std::nullopt;
        return complex;
      }
      // More tokens follow, as in `a::before b`, but a pseudo-element may stand in the last
      // compound only.
      if (pseudo_element)
        return std::nullopt;
      const char delim = tokens_[at].delim();
      if (delim == '>' || delim == '+' || delim == '~') {
        combinator = delim;
        at = SkipWhitespace(at + 1, end);
      } else if (after != at) {
        combinator = ' ';
      } else {
        return std::nullopt;
      }
    }
  }

  // The simple selectors of one compound from `at`; the index after them. An empty compound
  // (or one left at a token it cannot read) is the caller's error.
  size_t ParseCompound(size_t at,
                       size_t end,
                       bool in_has,
                       Compound* compound,
                       uint32_t* specificity,
                       bool* pseudo_element) {
    const size_t start = at;
    at = ParseTypeSelector(at, end, compound, specificity);
    if (at == kFailed)
      return Fail(compound);
    while (at < end) {
      const Token& token = tokens_[at];
      // After a pseudo-element, just things that begin with a colon may come: `a::before:hover` is
      // accepted, `a::before.x` is not.
      if (*pseudo_element && token.type != TokenType::kColon)
        return Fail(compound);
      SimpleSelector simple;
      if (token.type == TokenType::kHash) {
        if (!token.hash_is_id)
          return Fail(compound);
        simple.kind = SimpleSelector::Kind::kId;
        simple.value = token.value;
        *specificity = AddSpecificity(*specificity, kIdSpecificity);
        ++at;
      } else if (token.delim() == '.') {
        // The name must be the very next token, so `. a` is an error. `.5` does not get this far,
        // since the tokenizer makes it a number.
        if (at + 1 >= end || tokens_[at + 1].type != TokenType::kIdent)
          return Fail(compound);
        simple.kind = SimpleSelector::Kind::kClass;
        simple.value = tokens_[at + 1].value;
        *specificity = AddSpecificity(*specificity, kClassSpecificity);
        at += 2;
      } else if (token.type == TokenType::kLeftBracket) {
        at = ParseAttribute(at + 1, end, &simple);
        if (at == kFailed)
          return Fail(compound);
        *specificity = AddSpecificity(*specificity, kClassSpecificity);
      } else if (token.type == TokenType::kColon) {
        at = ParsePseudo(at + 1, end, in_has, &simple, specificity);
        if (at == kFailed)
          return Fail(compound);
        if (simple.kind == SimpleSelector::Kind::kPseudoElement)
          *pseudo_element = true;
      } else {
        break;
      }
      compound->simples.push_back(std::move(simple));
    }
    // Nothing was read, so the range begins with a token that starts no compound, like the `>` of
    // `> a` outside :has().
    if (at == start)
      return Fail(compound);
    return at;
  }

  // ParseComplex() recognises the failure by the emptied compound and not by the index. Clearing
  // also throws away the simple selectors read before the error, so a half-read compound cannot
  // pass for a complete one.
  size_t Fail(Compound* compound) {
    compound->simples.clear();
    return tokens_.size();
  }

  // Larger than the index of a token can be, so it can share the return type with real positions.
  static constexpr size_t kFailed = std::numeric_limits<size_t>::max();

  // [prefix|](name|*) at the start of a compound, if there; kFailed for a namespace prefix,
  // which no querying context declares.
  size_t ParseTypeSelector(size_t at, size_t end, Compound* compound, uint32_t* specificity) {
    auto is_name = [&](size_t i) {
      return i < end && (tokens_[i].type == TokenType::kIdent || tokens_[i].delim() == '*');
    };
    SimpleSelector simple;
    simple.kind = SimpleSelector::Kind::kType;
    size_t name_at = at;
    if (at < end && tokens_[at].delim() == '|') {
      simple.ns = SimpleSelector::Namespace::kNone;
      name_at = at + 1;
    } else if (is_name(at) && at + 1 < end && tokens_[at + 1].delim() == '|') {
      if (tokens_[at].delim() != '*')
        return kFailed;
      name_at = at + 2;
    }
    // A name is required after a `|`. Without one, a missing name merely means that the compound
    // has no type selector, and returning `at` unchanged lets it begin with `.x`, `#x`, `[x]` or
    // `:x`.
    if (name_at != at && !is_name(name_at))
      return kFailed;
    if (!is_name(name_at))
      return at;
    simple.name = tokens_[name_at].type == TokenType::kIdent ? tokens_[name_at].value : "*";
    simple.lower_name = AsciiLowered(simple.name);
    if (simple.name != "*")
      *specificity = AddSpecificity(*specificity, kTypeSpecificity);
    // A universal selector of any namespace asks nothing.
    if (simple.name != "*" || simple.ns != SimpleSelector::Namespace::kAny)
      compound->simples.push_back(std::move(simple));
    else
      compound->simples.push_back(UniversalMarker());
    return name_at + 1;
  }

  // `*` sets no condition but still needs an entry, because an empty compound would be read as an
  // error.
  static SimpleSelector UniversalMarker() {
    SimpleSelector simple;
    simple.kind = SimpleSelector::Kind::kType;
    simple.name = "*";
    simple.lower_name = "*";
    return simple;
  }

  // After "[".
  size_t ParseAttribute(size_t at, size_t end, SimpleSelector* simple) {
    simple->kind = SimpleSelector::Kind::kAttribute;
    simple->ns = SimpleSelector::Namespace::kNone;
    at = SkipWhitespace(at, end);
    auto delim_at = [&](size_t i, char c) { return i < end && tokens_[i].delim() == c; };
    // A `|` either separates a prefix or begins the operator `|=`, and the token after it decides.
    // `[*|a]` accepts the attribute in whatever namespace, `[|a]` in none, `[x|a]` fails, and
    // `[lang|=en]` goes on to the operators below.
    if (delim_at(at, '*') && delim_at(at + 1, '|')) {
      simple->ns = SimpleSelector::Namespace::kAny;
      at += 2;
    } else if (delim_at(at, '|') && !delim_at(at + 1, '=')) {
      at += 1;
    } else if (at < end && tokens_[at].type == TokenType::kIdent && delim_at(at + 1, '|') &&
               !delim_at(at + 2, '=')) {
      return kFailed;
    }
    if (at >= end || tokens_[at].type != TokenType::kIdent)
      return kFailed;
    simple->name = tokens_[at].value;
    simple->lower_name = AsciiLowered(simple->name);
    at = SkipWhitespace(at + 1, end);
    if (at < end && tokens_[at].type == TokenType::kRightBracket)
      return at + 1;
    using Op = SimpleSelector::Operator;
    if (delim_at(at, '=')) {
      simple->op = Op::kEquals;
      at += 1;
    } else {
      // These operators arrive as two delimiter tokens that must be adjacent: `[a^=b]` is read,
      // `[a^ =b]` is not. kExists serves here as the mark for a character that begins no operator.
      const char c = at < end ? tokens_[at].delim() : '\0';
      const Op op = c == '~'   ? Op::kIncludes
                    : c == '|' ? Op::kDashMatch
                    : c == '^' ? Op::kPrefix
                    : c == '$' ? Op::kSuffix
                    : c == '*' ? Op::kSubstring
                               : Op::kExists;
      if (op == Op::kExists || !delim_at(at + 1, '='))
        return kFailed;
      simple->op = op;
      at += 2;
    }
    at = SkipWhitespace(at, end);
    // An unquoted value has to be an identifier. `[a=5]` fails on the number token, while
    // `[a="5"]` passes.
    if (at >= end ||
        (tokens_[at].type != TokenType::kIdent && tokens_[at].type != TokenType::kString)) {
      return kFailed;
    }
    simple->value = tokens_[at].value;
    at = SkipWhitespace(at + 1, end);
    // The optional flag is a separate identifier: `i` ignores case, and `s` compares it even for
    // attributes listed in kCaseInsensitiveAttributes. Other words make the selector invalid.
    if (at < end && tokens_[at].type == TokenType::kIdent) {
      const std::string flag = AsciiLowered(tokens_[at].value);
      if (flag == "i")
        simple->value_case = SimpleSelector::Case::kInsensitive;
      else if (flag == "s")
        simple->value_case = SimpleSelector::Case::kSensitive;
      else
        return kFailed;
      at = SkipWhitespace(at + 1, end);
    }
    // The end of the text closes an open attribute selector.
    if (at == end && end == tokens_.size())
      return at;
    if (at >= end || tokens_[at].type != TokenType::kRightBracket)
      return kFailed;
    return at + 1;
  }

  // After the first ":".
  size_t ParsePseudo(size_t at,
                     size_t end,
                     bool in_has,
                     SimpleSelector* simple,
                     uint32_t* specificity) {
    const bool element = at < end && tokens_[at].type == TokenType::kColon;
    if (element)
      ++at;
    if (at >= end)
      return kFailed;
    const Token& token = tokens_[at];
    const std::string name = AsciiLowered(token.value);
    if (token.type == TokenType::kIdent) {
      // Two colons allow the full list, one colon the four legacy names. The check comes before
      // the pseudo-class table, so `:before` becomes a pseudo-element and not an unknown
      // pseudo-class.
      if (element ? InList(kPseudoElements, name) : InList(kLegacyPseudoElements, name)) {
        simple->kind = SimpleSelector::Kind::kPseudoElement;
        *specificity = AddSpecificity(*specificity, kTypeSpecificity);
        return at + 1;
      }
      if (element)
        return kFailed;
      const std::optional<Pseudo> pseudo = FindPseudo(kPlainPseudoClasses, name);
      if (!pseudo)
        return kFailed;
      simple->kind = SimpleSelector::Kind::kPseudoClass;
      simple->pseudo = *pseudo;
      *specificity = AddSpecificity(*specificity, kClassSpecificity);
      return at + 1;
    }
    if (token.type != TokenType::kFunction)
      return kFailed;
    const size_t close = BlockEnd(at + 1, end);
    // The end of the text closes an open function, but nothing may follow in a nested list.
    if (close == end && end != tokens_.size())
      return kFailed;
    const size_t next = close == end ? end : close + 1;
    if (element) {
      if (!InList(kFunctionalPseudoElements, name))
        return kFailed;
      simple->kind = SimpleSelector::Kind::kPseudoElement;
      *specificity = AddSpecificity(*specificity, kTypeSpecificity);
      return next;
    }
    const std::optional<Pseudo> pseudo = FindPseudo(kFunctionalPseudoClasses, name);
    if (!pseudo)
      return kFailed;
    simple->kind = SimpleSelector::Kind::kPseudoClass;
    simple->pseudo = *pseudo;
    if (!ParsePseudoArguments(at + 1, close, in_has, simple, specificity))
      return kFailed;
    return next;
  }

  // Reads the tokens between the parentheses into the fields that suit the pseudo-class and adds
  // its weight to the specificity. False makes the selector that contains it invalid.
  bool ParsePseudoArguments(size_t begin,
                            size_t end,
                            bool in_has,
                            SimpleSelector* simple,
                            uint32_t* specificity) {
    switch (simple->pseudo) {
      case Pseudo::kNot:
      case Pseudo::kIs:
      case Pseudo::kWhere:
      case Pseudo::kHas: {
        const bool has = simple->pseudo == Pseudo::kHas;
        // :has() may not hold itself.
        if (has && in_has)
          return false;
        // In :is() and :where() a bad item is dropped, and a list left empty matches nothing. A
        // bad item in :not() or :has() makes the pseudo-class itself invalid.
        const bool forgiving = simple->pseudo == Pseudo::kIs || simple->pseudo == Pseudo::kWhere;
        std::optional<std::vector<ComplexSelector>> list =
            Nested([&] { return ParseList(begin, end, forgiving, has, in_has || has); });
        if (!list || (list->empty() && !forgiving))
          return false;
        simple->arguments = std::make_shared<SelectorList>(std::move(*list));
        // The heaviest argument counts, whichever one matches: `:is(#a, .b)` weighs as much as an
        // id even on an element that matched through `.b`. :where() adds nothing.
        if (simple->pseudo != Pseudo::kWhere)
          *specificity = AddSpecificity(*specificity, MaxSpecificity(*simple->arguments));
        return true;
      }
      case Pseudo::kNthChild:
      case Pseudo::kNthLastChild:
      case Pseudo::kNthOfType:
      case Pseudo::kNthLastOfType: {
        size_t of = end;
        const bool takes_of =
            simple->pseudo == Pseudo::kNthChild || simple->pseudo == Pseudo::kNthLastChild;
        // The formula itself holds no identifier `of`, so the first one found ends it. For the
        // of-type forms the search is off, and an `of` stays in the text, where ParseAnPlusB()
        // refuses it.
        for (size_t at = begin; takes_of && at < end; ++at) {
          if (tokens_[at].type == TokenType::kIdent &&
              EqualsIgnoringAsciiCase(tokens_[at].value, "of")) {
            of = at;
            break;
          }
        }
        // The formula is put together from the sources because the tokenizer cuts it in several
        // ways. Whitespace becomes a plain space, the one blank character that ParseAnPlusB()
        // skips.
        std::string text;
        for (size_t at = begin; at < of; ++at)
          text += tokens_[at].type == TokenType::kWhitespace ? " " : tokens_[at].source;
        const std::optional<std::pair<int, int>> an_b = ParseAnPlusB(text);
        if (!an_b)
          return false;
        simple->a = an_b->first;
        simple->b = an_b->second;
        *specificity = AddSpecificity(*specificity, kClassSpecificity);
        if (of == end)
          return true;
        // "of" needs whitespace before it.
        if (of == begin || tokens_[of - 1].type != TokenType::kWhitespace)
          return false;
        std::optional<std::vector<ComplexSelector>> list =
            Nested([&] { return ParseList(of + 1, end, false, false, in_has); });
        if (!list)
          return false;
        simple->arguments = std::make_shared<SelectorList>(std::move(*list));
        *specificity = AddSpecificity(*specificity, MaxSpecificity(*simple->arguments));
        return true;
      }
      case Pseudo::kLang: {
        // Ranges and commas must alternate and end with a range, so `:lang()`, `:lang(en,)` and
        // `:lang(en fr)` are refused.
        bool expect_range = true;
        for (size_t at = SkipWhitespace(begin, end); at < end; at = SkipWhitespace(at + 1, end)) {
          const Token& token = tokens_[at];
          if (expect_range &&
              (token.type == TokenType::kIdent || token.type == TokenType::kString)) {
            simple->ranges.push_back(AsciiLowered(token.value));
            expect_range = false;
          } else if (!expect_range && token.type == TokenType::kComma) {
            expect_range = true;
          } else {
            return false;
          }
        }
        *specificity = AddSpecificity(*specificity, kClassSpecificity);
        return !expect_range;
      }
      default:
        return false;
    }
  }

  // Marks the parse as inside a pseudo-class and then puts the earlier value back rather than
  // false, so leaving an inner list does not unmark an outer one. That is how `:not(a)::before` is
  // accepted while `:not(a::before)` is not.
  template <typename Parse>
  std::optional<std::vector<ComplexSelector>> Nested(Parse parse) {
    const bool was_nested = nested_;
    nested_ = true;
    auto result = parse();
    nested_ = was_nested;
    return result;
  }

  // Gives 0 for an empty list, so `:is()` adds no weight.
  static uint32_t MaxSpecificity(const SelectorList& list) {
    uint32_t best = 0;
    for (size_t i = 0; i < list.size(); ++i)
      best = std::max(best, list.specificity(i));
    return best;
  }

  std::vector<Token> tokens_;
  bool nested_ = false;
};

// ---------------------------------------------------------------------------------------------
// Matching.

// Attributes whose values an HTML document's selectors compare without ASCII case.
constexpr const char* kCaseInsensitiveAttributes[] = {
    "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
    "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
    "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
    "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
    "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
    "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
    "type",       "valign",         "valuetype", "vlink",
};

// Input types whose value a user edits as text (where readonly and placeholder apply).
constexpr const char* kTextInputTypes[] = {"text",  "search",   "url",   "tel",
                                           "email", "password", "number"};
// Apart from the text types because a date field can be edited but shows no placeholder:
// IsReadWrite() consults both lists, IsPlaceholderShown() just the other one.
constexpr const char* kDateInputTypes[] = {"date", "month", "week", "time", "datetime-local"};

// Compares entire words and respects case: `btn` is found in `btn big` but not in `btn-big`. An
// empty token is not found, since words of no length are not compared.
bool ContainsToken(std::string_view list, std::string_view token) {
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && IsWhitespace(list[at]))
      ++at;
    size_t end = at;
    while (end < list.size() && !IsWhitespace(list[end]))
      ++end;
    if (end > at && list.substr(at, end - at) == token)
      return true;
    at = end;
  }
  return false;
}

// Carries what stays fixed while one query is answered: the tree, the scope and the :has() anchor.
// Its methods are const and recurse through nested lists. Id 0 stands for no element, which is why
// the walks run while the id is not zero.
class Matcher {
 public:
  Matcher(const NodeTree& tree, int scope) : tree_(tree), scope_(scope) {}

  bool MatchesComplex(const ComplexSelector& complex, int element) const {
    if (complex.has_pseudo_element)
      return false;
    // The last compound describes the element itself; the ones before it describe its
    // surroundings.
    return MatchFrom(complex, complex.compounds.size() - 1, element);
  }

  // Whether any of the list matches, with this matcher's scope and :has() anchor.
  bool MatchesList(const SelectorList& list, int element) const {
    for (size_t i = 0; i < list.size(); ++i) {
      if (MatchesComplex(list.selector(i), element))
        return true;
    }
    return false;
  }

 private:
  bool IsElement(int id) const { return tree_.type(id) == NodeTree::kElementNode; }
  bool IsHtml(int id) const { return tree_.namespace_uri(id) == kHtmlNamespace; }
  // An HTML element of an HTML document: names and some values compare without ASCII case.
  bool IsHtmlInHtmlDocument(int id) const { return IsHtml(id) && tree_.IsHtmlDocument(id); }
  bool IsHtmlNamed(int id, std::string_view name) const {
    return IsHtml(id) && tree_.name(id) == name;
  }
  // Gives 0 when the parent is a document or another node that is no element, which ends the
  // upward walks at the topmost element.
  int ParentElement(int id) const {
    const int parent = tree_.parent(id);
    return IsElement(parent) ? parent : 0;
  }
  // The element siblings before (direction -1) or after (1) the element.
  int ElementSibling(int id, int direction) const {
    // Finds the node in its parent's child list and steps from there over text and comments. No
    // position is kept between calls, so a walk along the siblings looks the node up again at each
    // step.
    const int parent = tree_.parent(id);
    if (!parent)
      return 0;
    const std::vector<int>& siblings = tree_.children(parent);
    auto at = std::find(siblings.begin(), siblings.end(), id);
    if (at == siblings.end())
      return 0;
    if (direction < 0) {
      while (at != siblings.begin()) {
        --at;
        if (IsElement(*at))
          return *at;
      }
      return 0;
    }
    for (++at; at != siblings.end(); ++at) {
      if (IsElement(*at))
        return *at;
    }
    return 0;
  }
  const std::string* Attribute(int id, std::string_view name) const {
    return tree_.GetAttributeNS(id, "", name);
  }
  bool HasAttribute(int id, std::string_view name) const { return Attribute(id, name) != nullptr; }

  // Tests compounds 0 to `index`, with the last of them at `element`. The descendant combinator
  // and `~` have several candidates and try them from the nearest outwards, going on when the rest
  // of the selector fails: for `a > b c`, a near `b` whose parent is no `a` does not rule out a
  // `b` farther up. `>` and `+` have one candidate and need no loop.
  bool MatchFrom(const ComplexSelector& complex, size_t index, int element) const {
    const Compound& compound = complex.compounds[index];
    if (!MatchesCompound(compound, element))
      return false;
    if (index == 0)
      return true;
    switch (compound.combinator) {
      case '>': {
        const int parent = ParentElement(element);
        return parent && MatchFrom(complex, index - 1, parent);
      }
      case '+': {
        const int previous = ElementSibling(element, -1);
        return previous && MatchFrom(complex, index - 1, previous);
      }
      case '~':
        for (int at = ElementSibling(element, -1); at; at = ElementSibling(at, -1)) {
          if (MatchFrom(complex, index - 1, at))
            return true;
        }
        return false;
      default:
        for (int at = ParentElement(element); at; at = ParentElement(at)) {
          if (MatchFrom(complex, index - 1, at))
            return true;
        }
        return false;
    }
  }

  bool MatchesCompound(const Compound& compound, int element) const {
    for (const SimpleSelector& simple : compound.simples) {
      if (!MatchesSimple(simple, element))
        return false;
    }
    return true;
  }

  bool MatchesSimple(const SimpleSelector& simple, int element) const {
    using Kind = SimpleSelector::Kind;
    switch (simple.kind) {
      case Kind::kType:
        if (simple.ns == SimpleSelector::Namespace::kNone && !tree_.namespace_uri(element).empty())
          return false;
        if (simple.name == "*")
          return true;
        // For an HTML element in an HTML document the lower-case name is compared, so `DIV`
        // matches an element named `div`. Elsewhere the spelling must agree exactly, as with SVG's
        // `linearGradient`.
        return tree_.name(element) ==
               (IsHtmlInHtmlDocument(element) ? simple.lower_name : simple.name);
      case Kind::kId: {
        const std::string* id = Attribute(element, "id");
        return id && *id == simple.value;
      }
      case Kind::kClass: {
        const std::string* classes = Attribute(element, "class");
        return classes && ContainsToken(*classes, simple.value);
      }
      case Kind::kAttribute:
        return MatchesAttribute(simple, element);
      case Kind::kPseudoClass:
        return MatchesPseudoClass(simple, element);
      case Kind::kPseudoElement:
        return false;
    }
    return false;
  }

  bool MatchesAttribute(const SimpleSelector& simple, int element) const {
    const bool html = IsHtmlInHtmlDocument(element);
    const std::string& name = html ? simple.lower_name : simple.name;
    // The type is qualified because the Attribute() method hides its name inside this class. A
    // value that does not match moves the loop on instead of ending it, since another attribute
    // may have the same name in a different namespace.
    for (const renderer::Attribute& attribute : tree_.attributes(element)) {
      if (attribute.name != name)
        continue;
      if (simple.ns == SimpleSelector::Namespace::kNone && !attribute.namespace_uri.empty())
        continue;
      // An explicit flag decides; without one, the list of attribute names does, for HTML
      // elements. `[type=text]` therefore matches `type="TEXT"` there, while `[type=text s]` does
      // not.
      const bool insensitive = simple.value_case == SimpleSelector::Case::kInsensitive ||
                               (simple.value_case == SimpleSelector::Case::kDefault && html &&
                                attribute.namespace_uri.empty() &&
                                InList(kCaseInsensitiveAttributes, simple.lower_name));
      // The strings made here are temporaries that last until the full expression ends, so the
      // views passed to MatchesValue() stay valid during the call.
      if (MatchesValue(simple, insensitive ? AsciiLowered(attribute.value) : attribute.value,
                       insensitive ? AsciiLowered(simple.value) : simple.value)) {
        return true;
      }
    }
    return false;
  }

  static bool MatchesValue(const SimpleSelector& simple,
                           std::string_view actual,
                           std::string_view wanted) {
    using Op = SimpleSelector::Operator;
    switch (simple.op) {
      case Op::kExists:
        return true;
      case Op::kEquals:
        return actual == wanted;
      case Op::kIncludes:
        // A wanted value that is empty or contains whitespace cannot be a single word of a list,
        // so it matches nothing.
        return !wanted.empty() && std::none_of(wanted.begin(), wanted.end(), IsWhitespace) &&
               ContainsToken(actual, wanted);
      case Op::kDashMatch:
        // The hyphen test stops at a subtag boundary: `en` matches `en` and `en-US` but not
        // `english`. The size comparison comes first so that the character at wanted.size()
        // exists.
        return actual == wanted || (actual.size() > wanted.size() && actual.starts_with(wanted) &&
                                    actual[wanted.size()] == '-');
      case Op::kPrefix:
        // Every string starts with the empty one, so without the first test `[a^=""]` would match
        // whenever the attribute is present. The next two operators have the same guard.
        return !wanted.empty() && actual.starts_with(wanted);
      case Op::kSuffix:
        return !wanted.empty() && actual.ends_with(wanted);
      case Op::kSubstring:
        return !wanted.empty() && actual.find(wanted) != std::string_view::npos;
    }
    return false;
  }

  // The 1-based index of the element among its element siblings that `counts` (in document
  // order, or from the end when `from_end`).
  template <typename Counts>
  int IndexAmongSiblings(int element, bool from_end, Counts counts) const {
    // The element counts itself without being asked, so a caller that counts just some siblings
    // must first make sure the element is one of them.
    int index = 1;
    for (int at = ElementSibling(element, from_end ? 1 : -1); at;
         at = ElementSibling(at, from_end ? 1 : -1)) {
      if (counts(at))
        ++index;
    }
    return index;
  }

  // True when index equals a * n + b for some n of 0 or more. With `2n+1`, index 3 leaves 2, which
  // divides by 2 and gives n = 1; with `-n+2`, index 3 leaves 1, and 1 / -1 is negative, so just
  // the first two match. The subtraction is widened because b may lie near the smallest int. A
  // step of 0 is handled apart to avoid dividing by it.
  static bool IsNth(int a, int b, int index) {
    const long long difference = static_cast<long long>(index) - b;
    if (a == 0)
      return difference == 0;
    return difference % a == 0 && difference / a >= 0;
  }

  // The namespace counts too, so an SVG `a` and an HTML `a` are numbered separately.
  bool SameType(int a, int b) const {
    return tree_.name(a) == tree_.name(b) && tree_.namespace_uri(a) == tree_.namespace_uri(b);
  }

  bool MatchesPseudoClass(const SimpleSelector& simple, int element) const {
    auto any_sibling = [](int) { return true; };
    auto same_type = [&](int other) { return SameType(other, element); };
    switch (simple.pseudo) {
      case Pseudo::kNot:
        return !MatchesAny(*simple.arguments, element);
      case Pseudo::kIs:
      case Pseudo::kWhere:
        return MatchesAny(*simple.arguments, element);
      case Pseudo::kHas:
        return MatchesHas(*simple.arguments, element);
      case Pseudo::kNthChild:
      case Pseudo::kNthLastChild: {
        const bool from_end = simple.pseudo == Pseudo::kNthLastChild;
        if (!simple.arguments)
          return IsNth(simple.a, simple.b, IndexAmongSiblings(element, from_end, any_sibling));
        // An element outside the `of` list has no position in it. Among the siblings `li.x`, `li`,
        // `li.x`, the third one is number 2 for `:nth-child(2 of .x)`, and the second one does not
        // match whatever the formula says.
        if (!MatchesAny(*simple.arguments, element))
          return false;
        return IsNth(simple.a, simple.b, IndexAmongSiblings(element, from_end, [&](int other) {
                       return MatchesAny(*simple.arguments, other);
                     }));
      }
      case Pseudo::kNthOfType:
      case Pseudo::kNthLastOfType:
        return IsNth(
            simple.a, simple.b,
            IndexAmongSiblings(element, simple.pseudo == Pseudo::kNthLastOfType, same_type));
      case Pseudo::kFirstChild:
        return !ElementSibling(element, -1);
      case Pseudo::kLastChild:
        return !ElementSibling(element, 1);
      case Pseudo::kOnlyChild:
        return !ElementSibling(element, -1) && !ElementSibling(element, 1);
      case Pseudo::kFirstOfType:
        return IndexAmongSiblings(element, false, same_type) == 1;
      case Pseudo::kLastOfType:
        return IndexAmongSiblings(element, true, same_type) == 1;
      case Pseudo::kOnlyOfType:
        return IndexAmongSiblings(element, false, same_type) == 1 &&
               IndexAmongSiblings(element, true, same_type) == 1;
      case Pseudo::kRoot:
        return tree_.type(tree_.parent(element)) == NodeTree::kDocumentNode;
      case Pseudo::kEmpty:
        return IsEmpty(element);
      case Pseudo::kScope:
        return IsScope(element);
      case Pseudo::kLink:
        return (IsHtmlNamed(element, "a") || IsHtmlNamed(element, "area")) &&
               HasAttribute(element, "href");
      case Pseudo::kChecked:
        return IsChecked(element);
      case Pseudo::kDisabled:
        return IsDisabled(element);
      case Pseudo::kEnabled:
        return CanBeDisabled(element) && !IsDisabled(element);
      case Pseudo::kRequired:
        return IsFormControl(element) && HasAttribute(element, "required");
      case Pseudo::kOptional:
        return IsFormControl(element) && !HasAttribute(element, "required");
      case Pseudo::kReadWrite:
        return IsReadWrite(element);
      case Pseudo::kReadOnly:
        return !IsReadWrite(element);
      case Pseudo::kPlaceholderShown:
        return IsPlaceholderShown(element);
      case Pseudo::kDefined:
        return IsDefined(element);
      case Pseudo::kFocus:
        return tree_.focused_element() == element;
      case Pseudo::kFocusWithin:
        // The first test deals with a tree in which nothing has the focus.
        return tree_.focused_element() && tree_.Contains(element, tree_.focused_element());
      case Pseudo::kLang:
        return MatchesLang(simple.ranges, element);
      case Pseudo::kNever:
        return false;
      case Pseudo::kRelativeAnchor:
        // Can hold just in a matcher set up by MatchesHas(); elsewhere anchor_ keeps its 0, which
        // is not an element's id.
        return element == anchor_;
    }
    return false;
  }

  bool MatchesAny(const SelectorList& list, int element) const {
    return MatchesList(list, element);
  }

  // :has(): an element (below it, or after it and below those for sibling combinators) that
  // the relative selector matches with its anchor at `element`.
  bool MatchesHas(const SelectorList& list, int element) const {
    // A separate matcher carries the new anchor, so this one stays unchanged and the method can be
    // const.
    Matcher anchored(tree_, scope_);
    anchored.anchor_ = element;
    for (size_t i = 0; i < list.size(); ++i) {
      const ComplexSelector& complex = list.selector(i);
      std::vector<int> pending;
      // The siblings go onto the stack in reverse and the children on top of them. Popping then
      // visits the children with their subtrees first and after that the following siblings with
      // theirs, which is document order.
      if (complex.has_sibling_combinator) {
        for (int at = ElementSibling(element, 1); at; at = ElementSibling(at, 1))
          pending.push_back(at);
        std::reverse(pending.begin(), pending.end());
      }
      const std::vector<int>& children = tree_.children(element);
      pending.insert(pending.end(), children.rbegin(), children.rend());
      while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        if (!IsElement(id))
          continue;
        // The candidate is tested as the rightmost compound, and the anchor at the far left must
        // turn out to be `element`. For `:has(> img)`, a deeper `img` is visited but refused,
        // because its parent is not the anchor.
        if (anchored.MatchesComplex(complex, id))
          return true;
        const std::vector<int>& below = tree_.children(id);
        pending.insert(pending.end(), below.rbegin(), below.rend());
      }
    }
    return false;
  }

  // With a document as the scope, or with none, `:scope` is the top element of the document.
  // Otherwise it is the scope node itself, which an element can be but a fragment cannot.
  bool IsScope(int element) const {
    if (!scope_)
      return tree_.type(tree_.parent(element)) == NodeTree::kDocumentNode;
    if (tree_.type(scope_) == NodeTree::kDocumentNode) {
      return tree_.parent(element) == scope_;
    }
    return element == scope_;
  }

  // Comments and text of no length do not count as content, but a text node holding a single space
  // does.
  bool IsEmpty(int element) const {
    for (const int child : tree_.children(element)) {
      const int type = tree_.type(child);
      if (type == NodeTree::kElementNode)
        return false;
      if ((type == NodeTree::kTextNode || type == NodeTree::kCdataSectionNode) &&
          !tree_.data(child).empty()) {
        return false;
      }
    }
    return true;
  }

  // A missing attribute counts as `text`; a present value is put in lower case and otherwise
  // returned as it is.
  std::string InputType(int element) const {
    const std::string* type = Attribute(element, "type");
    return type ? AsciiLowered(*type) : "text";
  }

  bool IsChecked(int element) const {
    if (IsHtmlNamed(element, "input")) {
      const std::string type = InputType(element);
      return (type == "checkbox" || type == "radio") && HasAttribute(element, "checked");
    }
    return IsHtmlNamed(element, "option") && HasAttribute(element, "selected");
  }

  bool IsFormControl(int element) const {
    return IsHtmlNamed(element, "input") || IsHtmlNamed(element, "select") ||
           IsHtmlNamed(element, "textarea");
  }

  bool CanBeDisabled(int element) const {
    if (!IsHtml(element))
      return false;
    const std::string& name = tree_.name(element);
    return name == "button" || name == "input" || name == "select" || name == "textarea" ||
           name == "optgroup" || name == "option" || name == "fieldset";
  }

  // Inside a disabled fieldset, but not inside its first legend.
  bool InDisabledFieldset(int element) const {
    // `child` trails one step behind `at`, so at a disabled fieldset it is that fieldset's own
    // child on the path down to the element. If it is the first legend, this fieldset does not
    // disable the element, but the walk goes on, as an outer one still may. Without a legend
    // first_legend stays 0 and equals no child.
    int child = element;
    for (int at = ParentElement(element); at; child = at, at = ParentElement(at)) {
      if (!IsHtmlNamed(at, "fieldset") || !HasAttribute(at, "disabled"))
        continue;
      int first_legend = 0;
      for (const int id : tree_.children(at)) {
        if (IsHtmlNamed(id, "legend")) {
          first_legend = id;
          break;
        }
      }
      if (child != first_legend)
        return true;
    }
    return false;
  }

  bool IsDisabled(int element) const {
    if (!CanBeDisabled(element))
      return false;
    // An optgroup looks at its own attribute alone, and an option also at an optgroup that is its
    // direct parent. Neither takes its state from a fieldset, so both are settled before the last
    // line.
    const std::string& name = tree_.name(element);
    if (name == "optgroup")
      return HasAttribute(element, "disabled");
    if (name == "option") {
      const int parent = ParentElement(element);
      return HasAttribute(element, "disabled") ||
             (parent && IsHtmlNamed(parent, "optgroup") && HasAttribute(parent, "disabled"));
    }
    return HasAttribute(element, "disabled") || InDisabledFieldset(element);
  }

  // Whether the element is being edited as contenteditable makes it: the nearest ancestor's
  // attribute that says yes or no decides.
  bool IsEditable(int element) const {
    // A value that is none of the known words says nothing and leaves the decision to the parent.
    // If no element up to the top decides, the answer is no.
    for (int at = element; at; at = ParentElement(at)) {
      const std::string* value = IsHtml(at) ? Attribute(at, "contenteditable") : nullptr;
      if (!value)
        continue;
      const std::string lower = AsciiLowered(*value);
      if (lower.empty() || lower == "true" || lower == "plaintext-only")
        return true;
      if (lower == "false")
        return false;
    }
    return false;
  }

  bool IsReadWrite(int element) const {
    if (IsHtmlNamed(element, "input")) {
      const std::string type = InputType(element);
      const bool editable_type =
          InList(kTextInputTypes, type) || InList(kDateInputTypes, type) ||
          !Attribute(element, "type") ||
          // An unknown type is the text type.
          !(type == "hidden" || type == "checkbox" || type == "radio" || type == "file" ||
            type == "submit" || type == "image" || type == "reset" || type == "button" ||
            type == "range" || type == "color");
      // A disabled control cannot be edited, so `:read-only` matches it just as it matches one
      // with the `readonly` attribute.
      return editable_type && !HasAttribute(element, "readonly") && !IsDisabled(element);
    }
    if (IsHtmlNamed(element, "textarea"))
      return !HasAttribute(element, "readonly") && !IsDisabled(element);
    // Outside the two kinds of control above, being editable depends on contenteditable alone, and
    // so `:read-only` matches an ordinary paragraph.
    return IsHtml(element) && IsEditable(element);
  }

  bool IsPlaceholderShown(int element) const {
    if (!HasAttribute(element, "placeholder"))
      return false;
    // The content of a textarea is its text, while an input's is read from its `value` attribute
    // further down.
    if (IsHtmlNamed(element, "textarea"))
      return tree_.TextContent(element).empty();
    if (!IsHtmlNamed(element, "input"))
      return false;
    const std::string type = InputType(element);
    const bool takes_placeholder = InList(kTextInputTypes, type) || !Attribute(element, "type");
    const std::string* value = Attribute(element, "value");
    return takes_placeholder && (!value || value->empty());
  }

  // A custom element's name stays undefined: pages have no registry to define one in.
  bool IsDefined(int element) const {
    if (!IsHtml(element))
      return true;
    const std::string& name = tree_.name(element);
    // The name must have a hyphen and begin with a small letter to count as a custom element's:
    // `my-widget` is undefined, `div` is defined.
    return name.find('-') == std::string::npos || name.empty() ||
           !(name[0] >= 'a' && name[0] <= 'z');
  }

  bool MatchesLang(const std::vector<std::string>& ranges, int element) const {
    const std::string* language = nullptr;
    // The nearest element that declares a language decides, and on the same element xml:lang goes
    // before `lang`. An attribute with an empty value ends the search as well, since its pointer
    // is set.
    for (int at = element; at && !language; at = ParentElement(at)) {
      language = tree_.GetAttributeNS(at, "http://www.w3.org/XML/1998/namespace", "lang");
      if (!language && IsHtml(at))
        language = Attribute(at, "lang");
    }
    if (!language)
      return false;
    const std::string lower = AsciiLowered(*language);
    for (const std::string& range : ranges) {
      // `en` matches `en` and `en-us` but not `eng`, and `*` matches a declared language that is
      // not empty. Both sides are in lower case by now.
      if (range == "*" ? !lower.empty()
                       : lower == range || (lower.size() > range.size() &&
                                            lower.starts_with(range) && lower[range.size()] == '-'))
        return true;
    }
    return false;
  }

  const NodeTree& tree_;
  // 0 when the query names no scope; IsScope() then falls back to the document's top element.
  const int scope_;
  // The element that the relative selectors of the :has() being matched are anchored at.
  int anchor_ = 0;
};

// `list` is null for text that does not parse, so a failure is remembered too and the text is not
// parsed again while the entry lasts.
struct CachedParse {
  std::shared_ptr<const SelectorList> list;
};

}  // namespace

SelectorList::SelectorList(std::vector<ComplexSelector> selectors)
    : selectors_(std::move(selectors)) {}

// Defined here because destroying the vector needs the complete ComplexSelector, which is defined
// in this source file.
SelectorList::~SelectorList() = default;

// Gives null when the text is invalid. The end of the text closes an open function, so `:not(a`
// parses like `:not(a)`.
std::shared_ptr<const SelectorList> SelectorList::Parse(std::string_view text) {
  Parser parser(Tokenizer(text).Run());
  std::optional<std::vector<ComplexSelector>> selectors = parser.ParseTop();
  if (!selectors || selectors->empty())
    return nullptr;
  return std::make_shared<SelectorList>(std::move(*selectors));
}

// The cache belongs to the calling thread, so it needs no lock. Its key is the exact text:
// selectors that differ in spaces alone take two entries.
std::shared_ptr<const SelectorList> SelectorList::ParseCached(std::string_view text) {
  constexpr size_t kMaxCached = 256;
  thread_local std::unordered_map<std::string, CachedParse> cache;
  const std::string key(text);
  if (auto found = cache.find(key); found != cache.end())
    return found->second.list;
  std::shared_ptr<const SelectorList> list = Parse(text);
  // A full cache is emptied in one go instead of evicting single entries. Lists handed out before
  // live on through their shared pointers.
  if (cache.size() >= kMaxCached)
    cache.clear();
  cache.emplace(key, CachedParse{list});
  return list;
}

size_t SelectorList::size() const {
  return selectors_.size();
}

// The index is not checked and must be below size().
const ComplexSelector& SelectorList::selector(size_t index) const {
  return selectors_[index];
}

// Unlike selector(), this accepts an index out of range and gives 0 for it. The number is packed
// as AddSpecificity() describes and can be compared directly.
uint32_t SelectorList::specificity(size_t index) const {
  return index < selectors_.size() ? selectors_[index].specificity : 0;
}

// `scope` is the node that `:scope` refers to, or 0 for none. Nodes that are not elements are
// refused before matching, since the matcher's tests take an element for granted.
bool SelectorList::Matches(const NodeTree& tree, int element, int scope) const {
  if (tree.type(element) != NodeTree::kElementNode)
    return false;
  return Matcher(tree, scope).MatchesList(*this, element);
}

// Takes the same index as specificity(), so a caller can weigh exactly the selector that matched.
bool SelectorList::MatchesOne(const NodeTree& tree, size_t index, int element, int scope) const {
  if (index >= selectors_.size() || tree.type(element) != NodeTree::kElementNode)
    return false;
  return Matcher(tree, scope).MatchesComplex(selectors_[index], element);
}

// Walks the nodes below `root` with an explicit stack; children are pushed in reverse, so results
// come in document order. `root` is not a candidate itself but is the scope, so with an element as
// root `:scope > a` finds its children. Matching is not confined to the subtree: `div p` finds a
// `p` below `root` even when the `div` lies above it.
std::vector<int> SelectorList::Select(const NodeTree& tree, int root, bool first_only) const {
  std::vector<int> found;
  const Matcher matcher(tree, root);
  const std::vector<int>& top = tree.children(root);
  std::vector<int> pending(top.rbegin(), top.rend());
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    if (tree.type(id) != NodeTree::kElementNode)
      continue;
    if (matcher.MatchesList(*this, id)) {
      found.push_back(id);
      // Because of the visiting order, the first hit is also the first match in the document, and
      // the walk can stop there.
      if (first_only)
        break;
    }
    const std::vector<int>& children = tree.children(id);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return found;
}

// Tries the element itself and then its ancestors, and gives 0 when none matches. The scope stays
// the starting element during the climb, so `:scope` does not come to mean the ancestor being
// tested.
int SelectorList::Closest(const NodeTree& tree, int element) const {
  const Matcher matcher(tree, element);
  for (int at = element; tree.type(at) == NodeTree::kElementNode; at = tree.parent(at)) {
    if (matcher.MatchesList(*this, at))
      return at;
  }
  return 0;
}

}  // namespace renderer
