#include "engine/url/url.h"

#include <cctype>
#include <vector>

namespace url {

namespace {

constexpr struct {
  std::string_view scheme;
  int port;
} kSpecialSchemes[] = {
    {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}, {"file", -1},
};

bool IsSpecial(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.scheme == scheme)
      return true;
  }
  return false;
}

int DefaultPortFor(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.scheme == scheme)
      return special.port;
  }
  return -1;
}

// Leading and trailing C0 controls and spaces go, and tabs and newlines anywhere, as a browser's
// URL parser drops them.
std::string Clean(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
    --end;
  std::string cleaned;
  cleaned.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
      cleaned.push_back(text[i]);
  }
  return cleaned;
}

// The scheme's length (before ':'), or 0 when the text does not start with one.
size_t SchemeLength(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
    return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':')
      return i;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return 0;
  }
  return 0;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Resolves "." and ".." segments; keeps a trailing slash where the last segment was a dot one.
std::string RemoveDotSegments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t pos = 1;  // past the leading '/'
  bool trailing_slash = false;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos)
      next = path.size();
    const std::string_view segment = path.substr(pos, next - pos);
    const bool last = next == path.size();
    if (segment == "." || segment == "%2e" || segment == "%2E") {
      trailing_slash = last;
    } else if (segment == ".." || segment == "%2e%2e" || segment == "%2E%2E") {
      if (!out.empty())
        out.pop_back();
      trailing_slash = last;
    } else {
      out.push_back(segment);
      trailing_slash = false;
    }
    pos = next + 1;
  }
  std::string result;
  for (const std::string_view segment : out) {
    result.push_back('/');
    result.append(segment);
  }
  if (trailing_slash || result.empty())
    result.push_back('/');
  return result;
}

// Characters that a path keeps as they are; others are %-escaped (spaces, quotes, controls).
std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '"' || c == '<' || c == '>' || c == '`' ||
        byte >= 0x80) {
      escaped.push_back('%');
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 15]);
    } else if (c == '\\') {
      escaped.push_back('/');
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

bool ParsePort(std::string_view text, int* port) {
  if (text.empty()) {
    *port = -1;
    return true;
  }
  if (text.size() > 5)
    return false;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535)
    return false;
  *port = value;
  return true;
}

bool ValidHost(std::string_view host) {
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || c == '/' || c == '\\' || c == '?' || c == '#' || c == '@' || c == '<' ||
        c == '>' || c == '^' || c == '|' || c == '%')
      return false;
  }
  return true;
}

}  // namespace

Url::Url(std::string_view text) {
  if (!Parse(text)) {
    *this = Url();
    href_ = std::string(text);
    return;
  }
  valid_ = true;
  Serialize();
}

bool Url::Parse(std::string_view raw) {
  const std::string text = Clean(raw);
  const size_t scheme_length = SchemeLength(text);
  if (scheme_length == 0)
    return false;
  scheme_ = Lower(std::string_view(text).substr(0, scheme_length));
  std::string_view rest = std::string_view(text).substr(scheme_length + 1);

  // The fragment, then the query, come off the end first.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    has_fragment_ = true;
    fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    has_query_ = true;
    query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  const bool special = IsSpecial(scheme_);
  const bool has_authority = rest.size() >= 2 && (rest[0] == '/' || rest[0] == '\\') &&
                             (rest[1] == '/' || rest[1] == '\\');
  if (!special && !has_authority) {
    hierarchical_ = false;
    path_ = std::string(rest);
    return true;
  }
  hierarchical_ = true;
  // Special schemes take any number of slashes before the host, as browsers do.
  size_t skip = 0;
  while (skip < rest.size() && (rest[skip] == '/' || rest[skip] == '\\'))
    ++skip;
  if (scheme_ == kFileScheme) {
    // file:///a, file:/a and file://host/a all name a path; the host is kept only when written
    // with exactly two slashes.
    if (skip != 2) {
      path_ = RemoveDotSegments(EscapePath("/" + std::string(rest.substr(skip))));
      return true;
    }
  } else if (!special && skip != 2) {
    return false;
  }
  rest = rest.substr(skip);
  size_t authority_end = 0;
  while (authority_end < rest.size() && rest[authority_end] != '/' && rest[authority_end] != '\\')
    ++authority_end;
  std::string_view authority = rest.substr(0, authority_end);
  const std::string_view path = rest.substr(authority_end);
  // User information is dropped: a page never sees it.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view host = authority;
  if (size_t colon = authority.rfind(':');
      colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    if (!ParsePort(authority.substr(colon + 1), &port_))
      return false;
    host = authority.substr(0, colon);
  }
  host_ = Lower(PercentDecode(host));
  if (!ValidHost(host_))
    return false;
  if (host_.empty() && scheme_ != kFileScheme)
    return false;
  if (port_ == DefaultPortFor(scheme_))
    port_ = -1;
  path_ = path.empty() ? std::string("/") : RemoveDotSegments(EscapePath(path));
  return true;
}

void Url::Serialize() {
  href_ = scheme_ + ":";
  if (hierarchical_) {
    href_ += "//" + host_;
    if (port_ >= 0)
      href_ += ":" + std::to_string(port_);
  }
  href_ += path_;
  if (has_query_)
    href_ += "?" + query_;
  if (has_fragment_)
    href_ += "#" + fragment_;
}

int Url::EffectivePort() const {
  return port_ >= 0 ? port_ : DefaultPortFor(scheme_);
}

bool Url::IsAboutBlank() const {
  return SchemeIs(kAboutScheme) && path_ == "blank";
}

Url Url::Resolve(std::string_view raw_relative) const {
  const std::string relative = Clean(raw_relative);
  if (SchemeLength(relative) > 0) {
    // "http:foo" against an http base is relative in browsers; written with a scheme of another
    // kind, or with "//", it stands alone.
    const size_t length = SchemeLength(relative);
    const std::string scheme = Lower(std::string_view(relative).substr(0, length));
    const std::string_view after = std::string_view(relative).substr(length + 1);
    if (!(valid_ && hierarchical_ && scheme == scheme_ && IsSpecial(scheme) &&
          !(after.size() >= 1 && (after[0] == '/' || after[0] == '\\')))) {
      return Url(relative);
    }
    return Resolve(after);
  }
  if (!valid_)
    return Url();
  if (relative.empty())
    return WithoutFragment();
  if (relative[0] == '#') {
    Url base = WithoutFragment();
    return Url(base.href() + relative);
  }
  if (!hierarchical_)
    return Url();
  if (relative.size() >= 2 && (relative[0] == '/' || relative[0] == '\\') &&
      (relative[1] == '/' || relative[1] == '\\')) {
    return Url(scheme_ + ":" + relative);
  }
  std::string prefix = scheme_ + "://" + host_;
  if (port_ >= 0)
    prefix += ":" + std::to_string(port_);
  if (relative[0] == '/' || relative[0] == '\\')
    return Url(prefix + relative);
  if (relative[0] == '?')
    return Url(prefix + path_ + relative);
  const size_t last_slash = path_.rfind('/');
  const std::string directory = path_.substr(0, last_slash + 1);
  return Url(prefix + directory + relative);
}

Url Url::WithoutFragment() const {
  if (!valid_ || !has_fragment_)
    return *this;
  Url copy = *this;
  copy.has_fragment_ = false;
  copy.fragment_.clear();
  copy.Serialize();
  return copy;
}

std::string Url::ExtractFileName() const {
  if (!valid_ || !hierarchical_)
    return std::string();
  const size_t last_slash = path_.rfind('/');
  return PercentDecode(std::string_view(path_).substr(last_slash + 1));
}

Origin Url::GetOrigin() const {
  if (!valid_ || !hierarchical_)
    return Origin();
  if (scheme_ == kFileScheme)
    return Origin(scheme_, std::string(), -1);
  if (host_.empty())
    return Origin();
  return Origin(scheme_, host_, EffectivePort());
}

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

bool Origin::IsSameOriginWith(const Origin& other) const {
  return !opaque_ && !other.opaque_ && scheme_ == other.scheme_ && host_ == other.host_ &&
         port_ == other.port_;
}

std::string PercentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex(text[i + 1]);
      const int low = hex(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

}  // namespace url
