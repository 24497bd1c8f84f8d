#include "engine/net/auth_challenge_info.h"

#include <cstring>

#include "engine/base/string_util.h"

namespace net {
namespace {

constexpr std::string_view kRealmParameter = "realm";

bool IsTokenCharacter(char c) {
  return base::IsAsciiAlpha(c) || base::IsAsciiDigit(c) ||
         (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// Control characters other than tab have no place in a header value; CR and LF would be a
// header injected into another.
bool HasForbiddenCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7f)
      return true;
  }
  return false;
}

// Reads over `text` from `position`; every read stops at the end of the text.
class HeaderCursor {
 public:
  explicit HeaderCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
  void Advance() { ++position_; }

  void SkipWhitespace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t'))
      Advance();
  }

  std::string_view ReadToken() {
    const size_t start = position_;
    while (!AtEnd() && IsTokenCharacter(Peek()))
      Advance();
    return text_.substr(start, position_ - start);
  }

  // A quoted string at the cursor, its escapes undone; false when it does not end.
  bool ReadQuotedString(std::string* out) {
    Advance();  // The opening quote.
    std::string value;
    while (!AtEnd()) {
      const char c = Peek();
      Advance();
      if (c == '"') {
        *out = std::move(value);
        return true;
      }
      if (c == '\\') {
        if (AtEnd())
          return false;
        value.push_back(Peek());
        Advance();
        continue;
      }
      value.push_back(c);
    }
    return false;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// The parameters after the scheme, up to the next challenge. False for a quoted string that does
// not end.
bool ReadRealm(HeaderCursor* cursor, std::string* realm) {
  bool realm_found = false;
  while (!cursor->AtEnd()) {
    cursor->SkipWhitespace();
    if (cursor->Peek() == ',') {
      cursor->Advance();  // Empty list elements are allowed.
      continue;
    }
    const std::string_view name = cursor->ReadToken();
    cursor->SkipWhitespace();
    if (name.empty() || cursor->Peek() != '=')
      return true;  // The next challenge, or something that is no parameter.
    cursor->Advance();
    cursor->SkipWhitespace();
    std::string value;
    if (cursor->Peek() == '"') {
      if (!cursor->ReadQuotedString(&value))
        return false;
    } else {
      value = std::string(cursor->ReadToken());
      if (value.empty())
        return true;  // A token68 credential ("abc=="): no parameters follow.
    }
    if (!realm_found && base::EqualsCaseInsensitiveASCII(name, kRealmParameter)) {
      *realm = std::move(value);
      realm_found = true;
    }
    cursor->SkipWhitespace();
    if (cursor->Peek() != ',')
      return true;
    cursor->Advance();
  }
  return true;
}

}  // namespace

AuthChallengeInfo::AuthChallengeInfo() = default;
AuthChallengeInfo::AuthChallengeInfo(const AuthChallengeInfo&) = default;
AuthChallengeInfo::AuthChallengeInfo(AuthChallengeInfo&&) noexcept = default;
AuthChallengeInfo& AuthChallengeInfo::operator=(const AuthChallengeInfo&) = default;
AuthChallengeInfo& AuthChallengeInfo::operator=(AuthChallengeInfo&&) noexcept = default;
AuthChallengeInfo::~AuthChallengeInfo() = default;

std::optional<AuthChallengeInfo> ParseAuthChallenge(bool is_proxy,
                                                    std::string_view challenger_host,
                                                    uint16_t challenger_port,
                                                    std::string_view header_value) {
  if (HasForbiddenCharacter(header_value))
    return std::nullopt;
  HeaderCursor cursor(header_value);
  // Leading empty list elements are allowed.
  while (!cursor.AtEnd() && (cursor.Peek() == ' ' || cursor.Peek() == '\t' || cursor.Peek() == ','))
    cursor.Advance();
  const std::string_view scheme = cursor.ReadToken();
  if (scheme.empty())
    return std::nullopt;
  if (!cursor.AtEnd() && cursor.Peek() != ' ' && cursor.Peek() != '\t' && cursor.Peek() != ',')
    return std::nullopt;  // "Basic/x": the scheme runs into something that is not a token.

  AuthChallengeInfo challenge;
  challenge.is_proxy = is_proxy;
  challenge.challenger_host = std::string(challenger_host);
  challenge.challenger_port = challenger_port;
  challenge.scheme = base::ToLowerASCII(scheme);
  if (cursor.Peek() != ',' && !ReadRealm(&cursor, &challenge.realm))
    return std::nullopt;
  return challenge;
}

}  // namespace net
