// Url: the engine's parsed URL. Parsing is lenient in the way a browser's address handling is
// (surrounding spaces and embedded tabs and newlines are dropped, the scheme and host are
// lower-cased, dot segments of hierarchical paths are resolved) and strict about structure: a
// text without a scheme, or a hierarchical URL whose authority does not parse, is invalid.
//
// Two shapes:
//   hierarchical  scheme://host[:port]/path?query#fragment   (http, https, ws, wss, ftp, file,
//                 and any scheme written with "//")
//   opaque        scheme:path?query#fragment                 (about:, data:, javascript:, …)
//
// Origin: where a document comes from. Hierarchical URLs with a host (and every file: URL) have
// a tuple origin; every other URL an opaque one, which serialises as "null".
//
// Threading: values; any thread.
#ifndef ENGINE_URL_URL_H_
#define ENGINE_URL_URL_H_

#include <string>
#include <string_view>

namespace url {

inline constexpr char kAboutBlankURL[] = "about:blank";
inline constexpr char kAboutScheme[] = "about";
inline constexpr char kDataScheme[] = "data";
inline constexpr char kFileScheme[] = "file";
inline constexpr char kHttpScheme[] = "http";
inline constexpr char kHttpsScheme[] = "https";
inline constexpr char kJavaScriptScheme[] = "javascript";

class Origin;

class Url {
 public:
  // The invalid URL.
  Url() = default;
  explicit Url(std::string_view text);

  bool is_valid() const { return valid_; }
  // The canonical text; the input as given when invalid.
  const std::string& href() const { return href_; }

  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  // -1 when none is written (or it is the scheme's default).
  int port() const { return port_; }
  // The scheme's default port when none is written; -1 when the scheme has none.
  int EffectivePort() const;
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }
  bool has_query() const { return has_query_; }
  bool has_fragment() const { return has_fragment_; }
  bool is_hierarchical() const { return hierarchical_; }

  bool SchemeIs(std::string_view scheme) const { return valid_ && scheme_ == scheme; }
  bool SchemeIsFile() const { return SchemeIs(kFileScheme); }
  bool SchemeIsHTTPOrHTTPS() const { return SchemeIs(kHttpScheme) || SchemeIs(kHttpsScheme); }
  // about:blank, with or without a query or fragment.
  bool IsAboutBlank() const;

  // `relative` read against this URL, as a link in a document at this URL is; invalid when it
  // cannot be (an invalid base, or a relative path against an opaque URL).
  Url Resolve(std::string_view relative) const;
  // This URL without its fragment.
  Url WithoutFragment() const;
  // The last segment of the path, percent-decoded ("" for a path ending in "/").
  std::string ExtractFileName() const;

  Origin GetOrigin() const;
  // The site: scheme and host ("https://example.com", "file://"); the URL's text for an opaque
  // URL. Documents of one site share a process.
  std::string GetSite() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }
  friend bool operator<(const Url& a, const Url& b) { return a.href_ < b.href_; }

 private:
  bool Parse(std::string_view text);
  void Serialize();

  bool valid_ = false;
  bool hierarchical_ = false;
  bool has_query_ = false;
  bool has_fragment_ = false;
  int port_ = -1;
  std::string scheme_;
  std::string host_;
  std::string path_;
  std::string query_;
  std::string fragment_;
  std::string href_;
};

class Origin {
 public:
  // An opaque origin.
  Origin() = default;
  Origin(std::string scheme, std::string host, int port);

  bool opaque() const { return opaque_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // "https://example.com:8443", "file://", or "null" when opaque.
  std::string Serialize() const;

  // Two opaque origins are never the same (each stands for a document of its own).
  bool IsSameOriginWith(const Origin& other) const;

 private:
  bool opaque_ = true;
  std::string scheme_;
  std::string host_;
  int port_ = -1;
};

// Decodes %XX escapes (invalid escapes stay as written).
std::string PercentDecode(std::string_view text);

}  // namespace url

#endif  // ENGINE_URL_URL_H_
