// URLPattern: the extension system's match patterns, the URL filters of web-request listeners.
//
//   "<all_urls>"                       every URL of an allowed scheme
//   "<scheme>://<host><path>"          scheme: a name, or "*" for http, https, ws and wss;
//                                      host: "*", "*." followed by a domain (that domain and every
//                                      name below it), or a host as written; an optional ":port"
//                                      (a number, or "*" for any port; without one any port
//                                      matches); file: patterns have no host ("file:///*");
//                                      path: begins with "/", "*" stands for any run of bytes,
//                                      matched against the URL's path and query.
//
// Patterns compare (and sort) by their text; two with the same text are one pattern.
//
// Threading: any; a pattern is a value.
#ifndef ENGINE_EXTENSIONS_URL_PATTERN_H_
#define ENGINE_EXTENSIONS_URL_PATTERN_H_

#include <string>
#include <string_view>

#include "engine/url/url.h"

namespace extensions {

class URLPattern {
 public:
  // Which schemes a pattern may name.
  enum SchemeMask : int {
    kSchemeHttp = 1 << 0,
    kSchemeHttps = 1 << 1,
    kSchemeWs = 1 << 2,
    kSchemeWss = 1 << 3,
    kSchemeFile = 1 << 4,
    // Every scheme, the engine's own and those an application serves.
    kSchemeAll = -1,
  };

  enum class ParseResult {
    kSuccess,
    kMissingSchemeSeparator,
    kInvalidScheme,
    kWrongSchemeSeparator,
    kEmptyHost,
    kInvalidHostWildcard,
    kEmptyPath,
    kInvalidPort,
  };

  // The pattern library's text for a failure, for error messages.
  static std::string_view GetParseResultString(ParseResult result);

  explicit URLPattern(int valid_schemes = kSchemeAll);

  // Reads `pattern` into this one; on failure this pattern is left matching nothing.
  ParseResult Parse(std::string_view pattern);

  bool MatchesURL(const url::Url& url) const;

  const std::string& GetAsString() const { return text_; }

  bool operator<(const URLPattern& other) const { return text_ < other.text_; }
  bool operator==(const URLPattern& other) const { return text_ == other.text_; }

 private:
  bool MatchesScheme(std::string_view scheme) const;
  bool MatchesHost(const url::Url& url) const;
  bool MatchesPort(const url::Url& url) const;
  bool IsAllowedScheme(std::string_view scheme) const;

  int valid_schemes_;
  bool parsed_ = false;
  bool match_all_urls_ = false;
  std::string text_;
  std::string scheme_;
  std::string host_;
  bool match_subdomains_ = false;
  // Empty: any port.
  std::string port_;
  std::string path_;
};

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_URL_PATTERN_H_
