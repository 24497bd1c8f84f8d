/*
 * Turns text into the parts of a URL and back into one normalised string, following the URL
 * standard's state machine. BasicParse fills a Record of separate parts; UrlRecordAccess moves
 * them into the fields of Url and rebuilds href_ from them, so that fields and string agree. A
 * setter goes the other way first: it makes a Record from the Url, changes one part, often by
 * entering the state machine in the middle, and builds the whole Url again. Origins, component
 * offsets and form data are worked out on top of those fields and the shared percent-coding
 * helpers.
 */
#include "engine/url/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "engine/base/utf_string_conversions.h"

namespace url {

namespace {

// The end of input seen as a character. It lies outside the byte range 0 to 255, so a NUL byte in
// the text is not taken for the end, and the ASCII class tests below answer false for it.
constexpr int kEnd = -1;

// A port of -1 means no default port. The scheme file is special all the same, so being in this
// table and having a default port are separate questions.
constexpr struct {
  std::string_view scheme;
  int port;
} kSpecialSchemes[] = {
    {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}, {"file", -1},
};

bool IsSpecialScheme(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.scheme == scheme)
      return true;
  }
  return false;
}

// Gives -1 for file and for schemes outside the table, the same value a URL without a port stores.
int DefaultPortFor(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.scheme == scheme)
      return special.port;
  }
  return -1;
}

bool IsAsciiAlpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(int c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiHexDigit(int c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The caller must have checked that this is a hex digit. Setting bit 0x20 folds upper case into
// lower: 'B' is 0x42, becomes 0x62, and 0x62 - 0x61 + 10 gives 11.
int HexValue(int c) {
  return IsAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
char ToLower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}
// Only `text` is folded, so `lower` must already be in lower case or it will not match.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ToLower(static_cast<unsigned char>(text[i])) != lower[i])
      return false;
  }
  return true;
}

// The percent-encode sets, each a superset of the one before it in the standard's chain.
enum class EncodeSet {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kForm
};

// Control bytes and bytes above 0x7e belong to every set, which leaves kC0Control nothing more to
// list. The percent sign is in the component and form sets alone: with the others an escape
// already in the text, such as %2F, passes through instead of turning into %252F.
bool InEncodeSet(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7e)
    return true;
  auto one_of = [c](std::string_view chars) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
  };
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return one_of(" \"<>`");
    case EncodeSet::kQuery:
      return one_of(" \"#<>");
    case EncodeSet::kSpecialQuery:
      return one_of(" \"#<>'");
    case EncodeSet::kPath:
      return one_of(" \"#<>?`{}");
    case EncodeSet::kUserinfo:
      return one_of(" \"#<>?`{}/:;=@[\\]^|");
    case EncodeSet::kComponent:
      return one_of(" \"#<>?`{}/:;=@[\\]^|$%&+,");
    case EncodeSet::kForm:
      return one_of(" \"#<>?`{}/:;=@[\\]^|$%&+,!'()~");
  }
  return true;
}

// Works on bytes, so a UTF-8 character gives one escape per byte: 0xC3 0xA9 is written %C3%A9,
// where the high nibble of 0xC3 is 12, 'C', and the low one is 3.
void AppendEncoded(std::string* out, unsigned char c, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!InEncodeSet(c, set)) {
    out->push_back(static_cast<char>(c));
    return;
  }
  out->push_back('%');
  out->push_back(kHex[c >> 4]);
  out->push_back(kHex[c & 15]);
}

void AppendEncoded(std::string* out, std::string_view text, EncodeSet set) {
  for (char c : text)
    AppendEncoded(out, static_cast<unsigned char>(c), set);
}

// The URL record of the standard; Url keeps it serialised.
struct Record {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  // -1 when the text gave no port, and also when it gave the default of the scheme, because the
  // parser drops that one.
  int port = -1;
  // When set, the whole path is the string in `opaque` and `path` is empty; otherwise `path` holds
  // the segments without their slashes.
  bool opaque_path = false;
  std::string opaque;
  std::vector<std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool special() const { return IsSpecialScheme(scheme); }
  bool IncludesCredentials() const { return !username.empty() || !password.empty(); }
  bool CannotHaveCredentialsOrPort() const {
    return !host || host->empty() || scheme == kFileScheme;
  }
};

// Hosts.

bool IsForbiddenHostCodePoint(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Domains are percent-decoded before this test, so a percent sign still present came from %25 or a
// broken escape and makes the host fail.
bool IsForbiddenDomainCodePoint(unsigned char c) {
  return IsForbiddenHostCodePoint(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

// Takes the text between the brackets. Pieces are stored from the left as they are read,
// `compress` remembers the index just after "::", and the pieces that followed it are moved to the
// right end once their number is known.
bool ParseIPv6(std::string_view input, uint16_t address[8]) {
  for (int i = 0; i < 8; ++i)
    address[i] = 0;
  int piece_index = 0;
  int compress = -1;
  size_t p = 0;
  auto at = [&](size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : kEnd;
  };
  // A colon at the start is legal only as half of "::". The index moves on by one because "::"
  // stands for at least one zero piece.
  if (at(p) == ':') {
    if (at(p + 1) != ':')
      return false;
    p += 2;
    compress = ++piece_index;
  }
  while (at(p) != kEnd) {
    if (piece_index == 8)
      return false;
    if (at(p) == ':') {
      // A second "::" would make the number of zeros in each gap ambiguous.
      if (compress != -1)
        return false;
      ++p;
      compress = ++piece_index;
      continue;
    }
    int value = 0;
    int length = 0;
    while (length < 4 && IsAsciiHexDigit(at(p))) {
      value = value * 16 + HexValue(at(p));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0)
        return false;
      // The digits were read as a hex piece, but the dot shows that they begin an IPv4 tail, so
      // they are read again as decimal.
      p -= length;
      // The tail fills two pieces, so it can start at index 6 at the latest.
      if (piece_index > 6)
        return false;
      int numbers_seen = 0;
      while (at(p) != kEnd) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return false;
        }
        if (!IsAsciiDigit(at(p)))
          return false;
        while (IsAsciiDigit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return false;
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255)
            return false;
          ++p;
        }
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4)
          ++piece_index;
      }
      if (numbers_seen != 4)
        return false;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon must be followed by something, so "1:" fails, while "1::" passes because
      // its second colon is still there to be read.
      if (at(p) == kEnd)
        return false;
    } else if (at(p) != kEnd) {
      return false;
    }
    address[piece_index++] = static_cast<uint16_t>(value);
  }
  // For 1::2 the loop leaves 1 at index 0, 2 at index 2, compress = 2 and piece_index = 3. One
  // piece followed the gap, so address[2] is swapped with address[7], and the zeros end up in
  // between.
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return false;
  }
  return true;
}

std::string SerializeIPv6(const uint16_t address[8]) {
  // The first longest run of two or more zero pieces is written "::".
  int compress = -1;
  int longest = 1;
  for (int i = 0; i < 8;) {
    int run = 0;
    while (i + run < 8 && address[i + run] == 0)
      ++run;
    if (run > longest) {
      longest = run;
      compress = i;
    }
    // A run that was measured is skipped whole; a piece that is not zero counts as one step.
    i += run > 0 ? run : 1;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0)
      continue;
    ignore0 = false;
    if (compress == i) {
      // Inside the address the piece before has already written one colon, so one more makes "::".
      // At the start there is none yet and both are written.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (address[i] >> shift) & 15;
      // Leading zeros are dropped, but the last digit is written in any case, so that a zero piece
      // reads "0" and not nothing.
      if (digit || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7)
      out.push_back(':');
  }
  return out + "]";
}

// An IPv4 number in decimal, octal (leading 0) or hexadecimal (0x); nullopt when it is not one.
// Values past 2^32 saturate: they fail the caller's range checks all the same.
std::optional<uint64_t> ParseIPv4Number(std::string_view input) {
  if (input.empty())
    return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    // The prefix alone is accepted: "0x" leaves no digits and gives 0.
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char ch : input) {
    const int c = static_cast<unsigned char>(ch);
    int digit;
    if (radix == 16 && IsAsciiHexDigit(c))
      digit = HexValue(c);
    else if (radix == 10 && IsAsciiDigit(c))
      digit = c - '0';
    else if (radix == 8 && c >= '0' && c <= '7')
      digit = c - '0';
    else
      return std::nullopt;
    value = value * radix + digit;
    // The clamp keeps the next step inside 64 bits, as 2^40 * 16 + 15 is far below 2^64, and 2^40
    // is still above 2^32, the largest limit ParseIPv4 tests.
    if (value > (uint64_t{1} << 40))
      value = uint64_t{1} << 40;
  }
  return value;
}

// Gives at least one part, an empty one for empty text, so the callers may use back() without a
// test.
std::vector<std::string_view> SplitOnDots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  while (true) {
    const size_t dot = text.find('.', begin);
    parts.push_back(text.substr(begin, dot == std::string_view::npos ? dot : dot - begin));
    if (dot == std::string_view::npos)
      return parts;
    begin = dot + 1;
  }
}

// Decides whether a host must be an IPv4 address. A last part of plain digits counts even when it
// is no legal number: "a.09" is sent to ParseIPv4 and fails there, where it would otherwise pass
// as a domain name. One trailing dot is ignored.
bool EndsInANumber(std::string_view host) {
  std::vector<std::string_view> parts = SplitOnDots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1)
      return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (char c : last)
    all_digits = all_digits && IsAsciiDigit(static_cast<unsigned char>(c));
  return all_digits || ParseIPv4Number(last).has_value();
}

bool ParseIPv4(std::string_view host, std::string* out) {
  std::vector<std::string_view> parts = SplitOnDots(host);
  if (parts.back().empty() && parts.size() > 1)
    parts.pop_back();
  if (parts.size() > 4)
    return false;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<uint64_t> number = ParseIPv4Number(part);
    if (!number)
      return false;
    numbers.push_back(*number);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255)
      return false;
  }
  // The last number fills all the bytes the earlier ones left. 127.1 has two numbers, so the last
  // must be below 2^24, and the address is (127 << 24) + 1, written 127.0.0.1.
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size()))))
    return false;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    address += numbers[i] << (8 * (3 - i));
  *out = std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
  return true;
}

// The IDNA mapping of the standard's "domain to ASCII" (UTS #46, non-transitional, no hyphen or
// length checks), through ICU.
const UIDNA* Uts46() {
  // Opened once on first use and kept for the life of the process. The result may be null when ICU
  // cannot open it, which DomainToAscii checks.
  static const UIDNA* const idna = [] {
    UErrorCode error = U_ZERO_ERROR;
    return uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                               UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                           &error);
  }();
  return idna;
}

// True for any byte that is not ASCII and for a label that starts with "xn--" in either case,
// since such a label has to be validated by ICU as well.
bool NeedsIdna(std::string_view domain) {
  for (size_t i = 0; i < domain.size(); ++i) {
    if (static_cast<unsigned char>(domain[i]) >= 0x80)
      return true;
    const bool label_start = i == 0 || domain[i - 1] == '.';
    if (label_start && domain.size() - i >= 4 && EqualsIgnoringCase(domain.substr(i, 4), "xn--"))
      return true;
  }
  return false;
}

bool DomainToAscii(std::string_view domain, std::string* out) {
  // Plain ASCII names need no mapping beyond lower case, so they never reach ICU.
  if (!NeedsIdna(domain)) {
    out->resize(domain.size());
    for (size_t i = 0; i < domain.size(); ++i)
      (*out)[i] = ToLower(static_cast<unsigned char>(domain[i]));
  } else {
    const UIDNA* idna = Uts46();
    if (!idna)
      return false;
    // The checks the standard leaves off (hyphens, DNS lengths) are not failures.
    constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                  UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                  UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    // Room for the encoded form, which can be longer than the input; it is cut to the length ICU
    // reports afterwards.
    out->resize(domain.size() * 4 + 64);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               out->data(), static_cast<int32_t>(out->size()), &info, &error);
    if (U_FAILURE(error) || (info.errors & ~kIgnored) != 0)
      return false;
    out->resize(static_cast<size_t>(length));
  }
  if (out->empty())
    return false;
  // Tested on the result and not on the input, because the mapping can turn other characters into
  // forbidden ones.
  for (char c : *out) {
    if (IsForbiddenDomainCodePoint(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

bool ParseOpaqueHost(std::string_view input, std::string* out) {
  out->clear();
  for (char c : input) {
    if (IsForbiddenHostCodePoint(static_cast<unsigned char>(c)))
      return false;
  }
  AppendEncoded(out, input, EncodeSet::kC0Control);
  return true;
}

// Brackets are tested first, so an IPv6 address is read the same way for special and other
// schemes. A special scheme then gets a decoded, mapped domain or an IPv4 address; for the others
// the text is kept, with only control and non-ASCII bytes escaped.
bool ParseHost(std::string_view input, bool is_opaque, std::string* out) {
  if (!input.empty() && input[0] == '[') {
    uint16_t address[8];
    // The test of the last character comes first and also covers a lone "[", for which size() - 2
    // would wrap around.
    if (input.back() != ']' || !ParseIPv6(input.substr(1, input.size() - 2), address))
      return false;
    *out = SerializeIPv6(address);
    return true;
  }
  if (is_opaque)
    return ParseOpaqueHost(input, out);
  std::string ascii;
  if (!DomainToAscii(PercentDecode(input), &ascii))
    return false;
  if (EndsInANumber(ascii))
    return ParseIPv4(ascii, out);
  *out = std::move(ascii);
  return true;
}

// Paths.

bool IsWindowsDriveLetter(std::string_view text) {
  return text.size() == 2 && IsAsciiAlpha(static_cast<unsigned char>(text[0])) &&
         (text[1] == ':' || text[1] == '|');
}
bool IsNormalizedWindowsDriveLetter(std::string_view text) {
  return IsWindowsDriveLetter(text) && text[1] == ':';
}
// The letter must be a whole segment: "C:/x" and "C|" match, "C:x" does not.
bool StartsWithWindowsDriveLetter(std::string_view text) {
  if (text.size() < 2 || !IsWindowsDriveLetter(text.substr(0, 2)))
    return false;
  return text.size() == 2 || text[2] == '/' || text[2] == '\\' || text[2] == '?' || text[2] == '#';
}
bool IsSingleDotSegment(std::string_view segment) {
  return segment == "." || EqualsIgnoringCase(segment, "%2e");
}
bool IsDoubleDotSegment(std::string_view segment) {
  return segment == ".." || EqualsIgnoringCase(segment, ".%2e") ||
         EqualsIgnoringCase(segment, "%2e.") || EqualsIgnoringCase(segment, "%2e%2e");
}

void ShortenPath(Record* url) {
  if (url->scheme == kFileScheme && url->path.size() == 1 &&
      IsNormalizedWindowsDriveLetter(url->path[0])) {
    return;
  }
  if (!url->path.empty())
    url->path.pop_back();
}

// The basic URL parser.

enum class State {
  // Passed by callers that parse a whole URL; BasicParse then starts at kSchemeStart.
  kNone,
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kHostname,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

// Tabs and line breaks go wherever they stand, so "ht\ntp:" reads "http:". Spaces and control
// characters at the ends are trimmed for whole URLs only; a setter's value keeps them.
std::string Preprocess(std::string_view raw, bool trim) {
  size_t begin = 0;
  size_t end = raw.size();
  if (trim) {
    while (begin < end && static_cast<unsigned char>(raw[begin]) <= 0x20)
      ++begin;
    while (end > begin && static_cast<unsigned char>(raw[end - 1]) <= 0x20)
      --end;
  }
  std::string input;
  input.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r')
      input.push_back(raw[i]);
  }
  return input;
}

// Parses `raw` into `url` (a fresh record, or with `state_override` the URL a setter changes);
// false on failure. The steps are the standard's, state by state.
bool BasicParse(std::string_view raw, const Record* base, Record* url, State state_override) {
  // With an override the parse changes one part of an existing record and returns as soon as that
  // part is done, and characters that would start the next part are refused or encoded instead.
  const bool overridden = state_override != State::kNone;
  const std::string input = Preprocess(raw, !overridden);
  const auto size = static_cast<ptrdiff_t>(input.size());
  State state = overridden ? state_override : State::kSchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  int port_value = 0;
  bool port_digits = false;
  auto at = [&](ptrdiff_t i) -> int {
    return i >= 0 && i < size ? static_cast<unsigned char>(input[static_cast<size_t>(i)]) : kEnd;
  };
  auto remaining = [&](ptrdiff_t p) {
    return p + 1 < size ? std::string_view(input).substr(static_cast<size_t>(p + 1))
                        : std::string_view();
  };
  // Each turn reads one character, and the turn at p == size reads kEnd so that a state can finish
  // its part. A state that hands its character on does --p, and the loop's ++p brings it back
  // under the new state. The end test at the bottom sees p after that step, so a handover at the
  // end still gets its turn. The index is signed because a restart sets it to -1.
  for (ptrdiff_t p = 0;; ++p) {
    const int c = at(p);
    switch (state) {
      case State::kNone:
        return false;
      case State::kSchemeStart:
        if (IsAsciiAlpha(c)) {
          buffer.push_back(ToLower(c));
          state = State::kScheme;
        } else if (!overridden) {
          state = State::kNoScheme;
          --p;
        } else {
          return false;
        }
        break;
      case State::kScheme:
        if (IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(ToLower(c));
        } else if (c == ':') {
          if (overridden) {
            // A setter may not cross between special and other schemes, whose hosts and paths
            // follow different rules. The return leaves the scheme as it was, as do the two below,
            // which keep credentials or a port out of a file URL and an empty host out of any
            // other.
            if (url->special() != IsSpecialScheme(buffer))
              return true;
            if ((url->IncludesCredentials() || url->port >= 0) && buffer == kFileScheme)
              return true;
            if (url->scheme == kFileScheme && url->host && url->host->empty())
              return true;
          }
          url->scheme = buffer;
          if (overridden) {
            if (url->port == DefaultPortFor(url->scheme))
              url->port = -1;
            return true;
          }
          buffer.clear();
          if (url->scheme == kFileScheme) {
            state = State::kFile;
          } else if (url->special() && base && base->scheme == url->scheme) {
            state = State::kSpecialRelativeOrAuthority;
          } else if (url->special()) {
            state = State::kSpecialAuthoritySlashes;
          } else if (remaining(p).starts_with('/')) {
            state = State::kPathOrAuthority;
            ++p;
          } else {
            // Nothing like a slash follows the colon, as in mailto:a or data:x, so the rest is one
            // string without segments.
            url->opaque_path = true;
            url->opaque.clear();
            state = State::kOpaquePath;
          }
        } else if (!overridden) {
          // What looked like a scheme was not one, so the text is read again from its first
          // character as a relative reference.
          buffer.clear();
          state = State::kNoScheme;
          p = -1;
        } else {
          return false;
        }
        break;
      case State::kNoScheme:
        // A relative reference needs a base, and a base with an opaque path accepts a fragment
        // alone.
        if (!base || (base->opaque_path && c != '#'))
          return false;
        if (base->opaque_path && c == '#') {
          url->scheme = base->scheme;
          url->opaque_path = true;
          url->opaque = base->opaque;
          url->query = base->query;
          url->fragment = "";
          state = State::kFragment;
        } else if (base->scheme != kFileScheme) {
          state = State::kRelative;
          --p;
        } else {
          state = State::kFile;
          --p;
        }
        break;
      case State::kSpecialRelativeOrAuthority:
        if (c == '/' && remaining(p).starts_with('/')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::kRelative;
          --p;
        }
        break;
      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --p;
        }
        break;
      case State::kRelative:
        // The base is known to be there: the states that lead here have tested it.
        url->scheme = base->scheme;
        if (c == '/' || (url->special() && c == '\\')) {
          state = State::kRelativeSlash;
        } else {
          url->username = base->username;
          url->password = base->password;
          url->host = base->host;
          url->port = base->port;
          url->path = base->path;
          url->query = base->query;
          if (c == '?') {
            url->query = "";
            state = State::kQuery;
          } else if (c == '#') {
            url->fragment = "";
            state = State::kFragment;
          } else if (c != kEnd) {
            url->query.reset();
            ShortenPath(url);
            state = State::kPath;
            --p;
          }
        }
        break;
      case State::kRelativeSlash:
        if (url->special() && (c == '/' || c == '\\')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::kAuthority;
        } else {
          // One slash keeps the base's authority but not its path, which is still empty here, so
          // "/c" starts from the root.
          url->username = base->username;
          url->password = base->password;
          url->host = base->host;
          url->port = base->port;
          state = State::kPath;
          --p;
        }
        break;
      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining(p).starts_with('/'))
          ++p;
        else
          --p;
        break;
      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --p;
        }
        break;
      case State::kAuthority:
        if (c == '@') {
          // An earlier "@" turns out to belong to the credentials. For a@b@h the second round has
          // "b" in the buffer and appends "%40b", which makes the username a%40b.
          if (at_sign_seen)
            buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char ch : buffer) {
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            AppendEncoded(password_token_seen ? &url->password : &url->username,
                          static_cast<unsigned char>(ch), EncodeSet::kUserinfo);
          }
          buffer.clear();
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (url->special() && c == '\\')) {
          if (at_sign_seen && buffer.empty())
            return false;
          // The buffer holds what came after the last "@", which is the host and port. Going back
          // by its size plus one lets the loop's ++p land on its first character, and kHost reads
          // it.
          p -= static_cast<ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::kHost;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;
      case State::kHost:
      case State::kHostname:
        if (overridden && url->scheme == kFileScheme) {
          --p;
          state = State::kFileHost;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty())
            return false;
          if (state_override == State::kHostname)
            return false;
          std::string host;
          if (!ParseHost(buffer, !url->special(), &host))
            return false;
          url->host = std::move(host);
          buffer.clear();
          state = State::kPort;
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (url->special() && c == '\\')) {
          --p;
          if (url->special() && buffer.empty())
            return false;
          // A setter may not empty the host while credentials or a port still depend on it.
          if (overridden && buffer.empty() && (url->IncludesCredentials() || url->port >= 0))
            return false;
          std::string host;
          if (!ParseHost(buffer, !url->special(), &host))
            return false;
          url->host = std::move(host);
          buffer.clear();
          state = State::kPathStart;
          if (overridden)
            return true;
        } else {
          // The flag is all that tells the colons of an address from the one before a port.
          if (c == '[')
            inside_brackets = true;
          if (c == ']')
            inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;
      case State::kPort:
        if (IsAsciiDigit(c)) {
          // Leading zeros are allowed; past 65535 the value stops growing (it is refused).
          port_value = std::min(port_value * 10 + (c - '0'), 65536);
          port_digits = true;
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (url->special() && c == '\\') ||
                   overridden) {
          // A setter takes the leading digits and ignores the rest, so "8080x" sets 8080, while in
          // a whole URL the "x" is a failure. A colon with no digits leaves the port unset.
          if (port_digits) {
            if (port_value > 65535)
              return false;
            url->port = port_value == DefaultPortFor(url->scheme) ? -1 : port_value;
            port_digits = false;
            port_value = 0;
          }
          if (overridden)
            return true;
          state = State::kPathStart;
          --p;
        } else {
          return false;
        }
        break;
      case State::kFile:
        url->scheme = kFileScheme;
        // A file URL has a host even when it is empty, which is what makes it serialise with "//".
        url->host = "";
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else if (base && base->scheme == kFileScheme) {
          url->host = base->host;
          url->path = base->path;
          url->query = base->query;
          if (c == '?') {
            url->query = "";
            state = State::kQuery;
          } else if (c == '#') {
            url->fragment = "";
            state = State::kFragment;
          } else if (c != kEnd) {
            url->query.reset();
            if (!StartsWithWindowsDriveLetter(std::string_view(input).substr(p)))
              ShortenPath(url);
            else
              url->path.clear();
            state = State::kPath;
            --p;
          }
        } else {
          state = State::kPath;
          --p;
        }
        break;
      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          if (base && base->scheme == kFileScheme) {
            url->host = base->host;
            if (!StartsWithWindowsDriveLetter(
                    std::string_view(input).substr(static_cast<size_t>(std::min(p, size)))) &&
                !base->path.empty() && IsNormalizedWindowsDriveLetter(base->path[0])) {
              url->path.push_back(base->path[0]);
            }
          }
          state = State::kPath;
          --p;
        }
        break;
      case State::kFileHost:
        if (c == kEnd || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (!overridden && IsWindowsDriveLetter(buffer)) {
            // The drive letter quirk: the buffer is the path's first segment.
            state = State::kPath;
          } else if (buffer.empty()) {
            url->host = "";
            if (overridden)
              return true;
            state = State::kPathStart;
          } else {
            std::string host;
            if (!ParseHost(buffer, !url->special(), &host))
              return false;
            // For file URLs the name localhost means the same as no host name, so both serialise
            // alike.
            if (host == "localhost")
              host.clear();
            url->host = std::move(host);
            if (overridden)
              return true;
            buffer.clear();
            state = State::kPathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;
      case State::kPathStart:
        if (url->special()) {
          state = State::kPath;
          if (c != '/' && c != '\\')
            --p;
        } else if (!overridden && c == '?') {
          url->query = "";
          state = State::kQuery;
        } else if (!overridden && c == '#') {
          url->fragment = "";
          state = State::kFragment;
        } else if (c != kEnd) {
          state = State::kPath;
          if (c != '/')
            --p;
        } else if (overridden && !url->host) {
          // Emptying the path of a URL without a host leaves one empty segment, so the path still
          // reads "/".
          url->path.emplace_back();
        }
        break;
      case State::kPath: {
        const bool slash = c == '/' || (url->special() && c == '\\');
        if (c == kEnd || slash || (!overridden && (c == '?' || c == '#'))) {
          // The buffer holds encoded text, but "%2e" survives encoding, so the escaped spellings
          // of dots are seen too. Dots that end the path leave an empty segment to keep the final
          // slash: /a/b/.. gives /a/ and /a/. gives /a/ as well.
          if (IsDoubleDotSegment(buffer)) {
            ShortenPath(url);
            if (!slash)
              url->path.emplace_back();
          } else if (IsSingleDotSegment(buffer) && !slash) {
            url->path.emplace_back();
          } else if (!IsSingleDotSegment(buffer)) {
            // Only the first segment of a file path can be a drive letter; its bar form C| is
            // stored as C:.
            if (url->scheme == kFileScheme && url->path.empty() && IsWindowsDriveLetter(buffer))
              buffer[1] = ':';
            url->path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url->query = "";
            state = State::kQuery;
          } else if (c == '#') {
            url->fragment = "";
            state = State::kFragment;
          }
        } else {
          AppendEncoded(&buffer, static_cast<unsigned char>(c), EncodeSet::kPath);
        }
        break;
      }
      case State::kOpaquePath:
        if (c == '?') {
          url->query = "";
          state = State::kQuery;
        } else if (c == '#') {
          url->fragment = "";
          state = State::kFragment;
        } else if (c != kEnd) {
          // Spaces and quotes stay as they are in an opaque path; control and non-ASCII bytes
          // alone are escaped.
          AppendEncoded(&url->opaque, static_cast<unsigned char>(c), EncodeSet::kC0Control);
        }
        break;
      case State::kQuery:
        // A setter has no fragment to look for, so a "#" in its value joins the buffer and is
        // encoded as %23.
        if ((!overridden && c == '#') || c == kEnd) {
          // value() needs the query to be present: each way into this state sets it to an empty
          // string first, and the fragment state relies on the same rule.
          AppendEncoded(&url->query.value(), buffer,
                        url->special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
          buffer.clear();
          if (c == '#') {
            url->fragment = "";
            state = State::kFragment;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;
      case State::kFragment:
        if (c != kEnd)
          AppendEncoded(&url->fragment.value(), static_cast<unsigned char>(c),
                        EncodeSet::kFragment);
        break;
    }
    if (p >= size)
      return true;
  }
}

// Drops the spaces that end an opaque path once nothing follows them (a setter emptied the
// query or fragment): "sc:a #b" without its fragment reads "sc:a".
void StripTrailingSpacesFromOpaquePath(Record* url) {
  if (!url->opaque_path || url->fragment || url->query)
    return;
  while (!url->opaque.empty() && url->opaque.back() == ' ')
    url->opaque.pop_back();
}

std::string_view StripPrefix(std::string_view text, char prefix) {
  if (!text.empty() && text[0] == prefix)
    text.remove_prefix(1);
  return text;
}

}  // namespace

// Moves between the parser's record and the Url's serialised fields.
struct UrlRecordAccess {
  // The inverse of FromRecord. The parts are already encoded, so they are copied as they stand.
  static Record ToRecord(const Url& url) {
    Record record;
    record.scheme = url.scheme_;
    record.username = url.username_;
    record.password = url.password_;
    if (url.has_host_)
      record.host = url.host_;
    record.port = url.port_;
    record.opaque_path = !url.hierarchical_;
    if (record.opaque_path) {
      record.opaque = url.path_;
    } else if (!url.path_.empty()) {
      // The path starts with a slash, hence the 1: "/a/b" gives two segments and "/" gives a
      // single empty one, while an empty path gives none.
      size_t begin = 1;
      while (true) {
        const size_t slash = url.path_.find('/', begin);
        record.path.push_back(url.path_.substr(begin, slash - begin));
        if (slash == std::string::npos)
          break;
        begin = slash + 1;
      }
    }
    if (url.has_query_)
      record.query = url.query_;
    if (url.has_fragment_)
      record.fragment = url.fragment_;
    return record;
  }

  // Takes the record apart, except for its path segments, which the last step still reads to learn
  // whether the path begins with "//".
  static Url FromRecord(Record&& record) {
    Url url;
    url.valid_ = true;
    url.scheme_ = std::move(record.scheme);
    url.username_ = std::move(record.username);
    url.password_ = std::move(record.password);
    url.has_host_ = record.host.has_value();
    url.host_ = record.host ? std::move(*record.host) : std::string();
    url.port_ = record.port;
    url.hierarchical_ = !record.opaque_path;
    if (record.opaque_path) {
      url.path_ = std::move(record.opaque);
    } else {
      for (const std::string& segment : record.path) {
        url.path_.push_back('/');
        url.path_ += segment;
      }
    }
    url.has_query_ = record.query.has_value();
    url.query_ = record.query ? std::move(*record.query) : std::string();
    url.has_fragment_ = record.fragment.has_value();
    url.fragment_ = record.fragment ? std::move(*record.fragment) : std::string();
    Serialize(&url, record.path.size() > 1 && record.path[0].empty());
    return url;
  }

  // The layout written here is recomputed piece by piece in Url::Components and relied on by
  // WithoutFragment, so a change to it has to be made in all three.
  static void Serialize(Url* url, bool path_starts_empty) {
    std::string& href = url->href_;
    href.clear();
    href.reserve(url->scheme_.size() + url->host_.size() + url->path_.size() + url->query_.size() +
                 url->fragment_.size() + 8);
    href += url->scheme_;
    href.push_back(':');
    if (url->has_host_) {
      href += "//";
      if (!url->username_.empty() || !url->password_.empty()) {
        href += url->username_;
        if (!url->password_.empty()) {
          href.push_back(':');
          href += url->password_;
        }
        href.push_back('@');
      }
      href += url->host_;
      if (url->port_ >= 0) {
        href.push_back(':');
        href += std::to_string(url->port_);
      }
    } else if (url->hierarchical_ && path_starts_empty) {
      // "web+demo:/.//not-a-host/" keeps its path from reading as a host.
      href += "/.";
    }
    href += url->path_;
    if (url->has_query_) {
      href.push_back('?');
      href += url->query_;
    }
    if (url->has_fragment_) {
      href.push_back('#');
      href += url->fragment_;
    }
  }

  static Url Parse(std::string_view text, const Url* base) {
    Record record;
    std::optional<Record> base_record;
    // A base that is not valid counts as no base: absolute text still parses and relative text
    // fails.
    if (base && base->valid_)
      base_record = ToRecord(*base);
    if (!BasicParse(text, base_record ? &*base_record : nullptr, &record, State::kNone)) {
      Url invalid;
      // A failed parse keeps the text as it was given, so the caller can still show it.
      invalid.href_ = std::string(text);
      return invalid;
    }
    return FromRecord(std::move(record));
  }

  static void SetPart(Url* url, UrlPart part, std::string_view value) {
    // Works on a copy, and an early return leaves the Url untouched. The results of BasicParse are
    // not tested: scheme, host and port are written only after they passed their checks, so a
    // refused value leaves the old one in place.
    Record record = ToRecord(*url);
    switch (part) {
      case UrlPart::kProtocol:
        BasicParse(std::string(value) + ":", nullptr, &record, State::kSchemeStart);
        break;
      case UrlPart::kUsername:
      case UrlPart::kPassword: {
        if (record.CannotHaveCredentialsOrPort())
          return;
        std::string& field = part == UrlPart::kUsername ? record.username : record.password;
        field.clear();
        AppendEncoded(&field, value, EncodeSet::kUserinfo);
        break;
      }
      case UrlPart::kHost:
      case UrlPart::kHostname:
        if (record.opaque_path)
          return;
        BasicParse(value, nullptr, &record,
                   part == UrlPart::kHost ? State::kHost : State::kHostname);
        break;
      case UrlPart::kPort:
        if (record.CannotHaveCredentialsOrPort())
          return;
        if (value.empty())
          record.port = -1;
        else
          BasicParse(value, nullptr, &record, State::kPort);
        break;
      case UrlPart::kPathname:
        if (record.opaque_path)
          return;
        // Cleared because the path states append segments. These states do not fail, so the old
        // path is not needed again.
        record.path.clear();
        BasicParse(value, nullptr, &record, State::kPathStart);
        break;
      case UrlPart::kSearch:
        // An empty value removes the query with its question mark, while "?" alone leaves an empty
        // query and the mark stays in the string. The hash below behaves the same way.
        if (value.empty()) {
          record.query.reset();
          StripTrailingSpacesFromOpaquePath(&record);
          break;
        }
        record.query = "";
        BasicParse(StripPrefix(value, '?'), nullptr, &record, State::kQuery);
        break;
      case UrlPart::kHash:
        if (value.empty()) {
          record.fragment.reset();
          StripTrailingSpacesFromOpaquePath(&record);
          break;
        }
        record.fragment = "";
        BasicParse(StripPrefix(value, '#'), nullptr, &record, State::kFragment);
        break;
    }
    *url = FromRecord(std::move(record));
  }
};

Url::Url(std::string_view text) {
  *this = UrlRecordAccess::Parse(text, nullptr);
}

bool Url::IsSpecial() const {
  return IsSpecialScheme(scheme_);
}

// An explicit port wins; -1 is left for file and for unknown schemes without one.
int Url::EffectivePort() const {
  return port_ >= 0 ? port_ : DefaultPortFor(scheme_);
}

// Query and fragment are not looked at, so about:blank#x counts too.
bool Url::IsAboutBlank() const {
  return SchemeIs(kAboutScheme) && path_ == "blank";
}

Url Url::Resolve(std::string_view relative) const {
  return UrlRecordAccess::Parse(relative, this);
}

Url Url::WithoutFragment() const {
  if (!valid_ || !has_fragment_)
    return *this;
  Url copy = *this;
  copy.has_fragment_ = false;
  copy.fragment_.clear();
  // The fragment is the last part of the string, so cutting its length and the "#" is enough. The
  // length comes from this object, because the copy's fragment is already cleared.
  copy.href_.resize(copy.href_.size() - fragment_.size() - 1);
  return copy;
}

std::string Url::ExtractFileName() const {
  if (!valid_ || !hierarchical_)
    return std::string();
  // With an empty path rfind gives npos, and npos + 1 wraps to 0, so the result is empty. A path
  // that ends in a slash gives an empty name too.
  const size_t last_slash = path_.rfind('/');
  return PercentDecode(std::string_view(path_).substr(last_slash + 1));
}

UrlComponents Url::Components() const {
  UrlComponents parts;
  if (!valid_)
    return parts;
  size_t pos = scheme_.size() + 1;
  parts.scheme_end = pos;
  if (has_host_) {
    pos += 2;
    parts.username_begin = pos;
    parts.username_end = pos += username_.size();
    parts.password_begin = parts.password_end = pos;
    if (!password_.empty()) {
      parts.password_begin = pos + 1;
      parts.password_end = pos = parts.password_begin + password_.size();
    }
    // Steps over the "@", which is written when either credential is there.
    if (!username_.empty() || !password_.empty())
      ++pos;
    parts.host_begin = pos;
    parts.host_end = pos += host_.size();
    if (port_ >= 0) {
      parts.port = port_;
      pos += 1 + std::to_string(port_).size();
    }
  } else {
    parts.username_begin = parts.username_end = parts.password_begin = parts.password_end =
        parts.host_begin = parts.host_end = pos;
    if (hierarchical_ && path_.starts_with("//"))
      pos += 2;  // the "/." that keeps the path from reading as a host
  }
  parts.path_begin = pos;
  parts.path_end = pos += path_.size();
  // The query range includes its "?", and it is empty when there is none; fragment_begin points at
  // the "#" or at the end of the string.
  parts.query_begin = pos;
  if (has_query_)
    pos += 1 + query_.size();
  parts.query_end = pos;
  parts.fragment_begin = pos;
  return parts;
}

void Url::SetPart(UrlPart part, std::string_view value) {
  if (valid_)
    UrlRecordAccess::SetPart(this, part, value);
}

Origin Url::GetOrigin() const {
  if (SchemeIs(kBlobScheme) && !hierarchical_) {
    // A blob: URL belongs to the document that made it, named by the URL it wraps.
    const Url inner(path_);
    // An inner blob: URL is not followed, so the recursion goes one level deep at most.
    if (inner.is_valid() && !inner.SchemeIs(kBlobScheme))
      return inner.GetOrigin();
    return Origin();
  }
  if (!valid_ || !hierarchical_)
    return Origin();
  // The origin of a file URL leaves out the host, so all file URLs give equal parts here.
  if (scheme_ == kFileScheme)
    return Origin(scheme_, std::string(), -1);
  if (host_.empty())
    return Origin();
  return Origin(scheme_, host_, EffectivePort());
}

// The port is left out, so two ports of one host share a site. A URL without a hierarchical path
// is its own site, the whole string.
std::string Url::GetSite() const {
  if (!valid_ || !hierarchical_)
    return href_;
  return scheme_ + "://" + (scheme_ == kFileScheme ? std::string() : host_);
}

Origin::Origin(std::string scheme, std::string host, int port)
    : opaque_(false), scheme_(std::move(scheme)), host_(std::move(host)), port_(port) {}

std::string Origin::Serialize() const {
  if (opaque_)
    return "null";
  std::string text = scheme_ + "://" + host_;
  if (port_ >= 0 && port_ != DefaultPortFor(scheme_))
    text += ":" + std::to_string(port_);
  return text;
}

// static
Origin Origin::CreateUniqueOpaque() {
  // Atomic, so two threads cannot draw the same number. Counting starts at 1, which leaves 0 to
  // mean that no identity was given.
  static std::atomic<uint64_t> last{0};
  Origin origin;
  origin.nonce_ = ++last;
  return origin;
}

bool Origin::IsSameOriginWith(const Origin& other) const {
  // An opaque origin equals only one with the same nonce, such as its own copy. With a nonce of 0
  // it does not even equal itself.
  if (opaque_ || other.opaque_)
    return opaque_ && other.opaque_ && nonce_ != 0 && nonce_ == other.nonce_;
  return scheme_ == other.scheme_ && host_ == other.host_ && port_ == other.port_;
}

std::string PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape cut short by the end of the text reads kEnd here, fails the digit test and is
    // copied as it stands: "a%4" stays "a%4".
    const int high = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 1]) : kEnd;
    const int low = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : kEnd;
    if (text[i] == '%' && IsAsciiHexDigit(high) && IsAsciiHexDigit(low)) {
      decoded.push_back(static_cast<char>(HexValue(high) * 16 + HexValue(low)));
      i += 2;
      continue;
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

std::vector<std::pair<std::string, std::string>> ParseFormUrlEncoded(std::string_view text) {
  auto decode = [](std::string_view part) {
    // Pluses are replaced before decoding, so that an escaped plus, %2B, comes out as a plus and
    // not as a space.
    std::string plus_as_space(part);
    for (char& c : plus_as_space) {
      if (c == '+')
        c = ' ';
    }
    std::string bytes = PercentDecode(plus_as_space);
    // Decoded bytes need not be UTF-8; those that are not take a round trip through UTF-16 to
    // become a valid string.
    return base::IsStringUTF8(bytes) ? bytes : base::UTF16ToUTF8(base::UTF8ToUTF16(bytes));
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t begin = 0;
  // The last sequence has no "&" after it: end becomes the size, begin goes one past it, and the
  // loop stops.
  while (begin <= text.size()) {
    size_t end = text.find('&', begin);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view sequence = text.substr(begin, end - begin);
    // Empty sequences, as in "a&&b", give no pair. "a" alone gives a pair with an empty value, and
    // "=b" one with an empty name.
    if (!sequence.empty()) {
      const size_t equals = sequence.find('=');
      pairs.emplace_back(
          decode(sequence.substr(0, equals)),
          equals == std::string_view::npos ? std::string() : decode(sequence.substr(equals + 1)));
    }
    begin = end + 1;
  }
  return pairs;
}

std::string SerializeFormUrlEncoded(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  auto append = [&out](std::string_view text) {
    for (char c : text) {
      if (c == ' ')
        out.push_back('+');
      else
        AppendEncoded(&out, static_cast<unsigned char>(c), EncodeSet::kForm);
    }
  };
  for (const auto& [name, value] : pairs) {
    // Even a pair of empty strings writes "=", so a non-empty output does mean that a pair came
    // before.
    if (!out.empty())
      out.push_back('&');
    append(name);
    out.push_back('=');
    append(value);
  }
  return out;
}

}  // namespace url
