// Url: the engine's parsed URL, read by the URL standard's parser (the one pages know from their
// URL class): surrounding C0 controls and spaces and embedded tabs and newlines are dropped;
// special schemes (http, https, ws, wss, ftp, file) have their hosts read as domains (mapped to
// ASCII through IDNA), IPv4 or IPv6 addresses, and their paths' dot segments resolved; other
// schemes keep an opaque host as written (percent-encoded) or an opaque path ("about:blank",
// "data:…"). A text the parser refuses is invalid.
//
// Two shapes:
//   hierarchical  scheme://[user[:password]@]host[:port]/path?query#fragment, or a path of
//                 segments without a host ("sc:/a/b")
//   opaque        scheme:path?query#fragment                 (about:, data:, javascript:, …)
//
// Origin: where a document comes from. Hierarchical URLs with a host (and every file: URL) have
// a tuple origin, a blob: URL its inner URL's; every other URL an opaque one, which serialises
// as "null".
//
// Threading: values; any thread.
#ifndef ENGINE_URL_URL_H_
#define ENGINE_URL_URL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace url {

// The longest URL a page may be navigated to: anything longer (a data: URL of megabytes, most
// often) fails the navigation instead of travelling to a renderer in one message.
inline constexpr size_t kMaxURLChars = 2 * 1024 * 1024;

inline constexpr char kAboutBlankURL[] = "about:blank";
inline constexpr char kAboutScheme[] = "about";
inline constexpr char kBlobScheme[] = "blob";
inline constexpr char kDataScheme[] = "data";
inline constexpr char kFileScheme[] = "file";
inline constexpr char kHttpScheme[] = "http";
inline constexpr char kHttpsScheme[] = "https";
inline constexpr char kJavaScriptScheme[] = "javascript";

class Origin;

// Where each part of a valid URL's href lies, as the URL class's getters read them: [begin, end)
// byte offsets into href(). `port` is -1 when the URL has none.
struct UrlComponents {
  size_t scheme_end = 0;  // past the ':'
  size_t username_begin = 0;
  size_t username_end = 0;
  size_t password_begin = 0;
  size_t password_end = 0;
  size_t host_begin = 0;
  size_t host_end = 0;
  int port = -1;
  size_t path_begin = 0;
  size_t path_end = 0;
  size_t query_begin = 0;  // at the '?'; == query_end when there is no query
  size_t query_end = 0;
  size_t fragment_begin = 0;  // at the '#'; == href size when there is no fragment
};

// The URL setters a page's URL object has, each one the parser run from the part's own state.
enum class UrlPart {
  kProtocol,
  kUsername,
  kPassword,
  kHost,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
};

class Url {
 public:
  // The invalid URL.
  Url() = default;
  explicit Url(std::string_view text);

  bool is_valid() const { return valid_; }
  // The canonical text; the input as given when invalid.
  const std::string& href() const { return href_; }

  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  // The serialised host ("example.com", "192.0.2.1", "[::1]"); empty when there is none.
  const std::string& host() const { return host_; }
  // False for "about:blank", "sc:/a" and the like; true for "file:///a" (an empty host).
  bool has_host() const { return has_host_; }
  // -1 when none is written (or it is the scheme's default).
  int port() const { return port_; }
  // The scheme's default port when none is written; -1 when the scheme has none.
  int EffectivePort() const;
  // The serialised path: "/a/b" for a hierarchical URL, the opaque path as written otherwise.
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }
  bool has_query() const { return has_query_; }
  bool has_fragment() const { return has_fragment_; }
  bool is_hierarchical() const { return hierarchical_; }
  // One of http, https, ws, wss, ftp, file.
  bool IsSpecial() const;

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
  // Where the parts lie in href(); all zero for an invalid URL.
  UrlComponents Components() const;
  // Runs the setter of `part` with `value`, as a URL object's setter does: a value the part's
  // parser refuses leaves the URL as it was (or as far as the parser got, where the standard
  // keeps that). No effect on an invalid URL.
  void SetPart(UrlPart part, std::string_view value);

  Origin GetOrigin() const;
  // The site: scheme and host ("https://example.com", "file://"); the URL's text for an opaque
  // URL. Documents of one site share a process.
  std::string GetSite() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }
  friend bool operator<(const Url& a, const Url& b) { return a.href_ < b.href_; }

 private:
  friend struct UrlRecordAccess;

  bool valid_ = false;
  bool hierarchical_ = false;
  bool has_host_ = false;
  bool has_query_ = false;
  bool has_fragment_ = false;
  int port_ = -1;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::string host_;
  std::string path_;
  std::string query_;
  std::string fragment_;
  std::string href_;
};

class Origin {
 public:
  // An opaque origin, the same as no other.
  Origin() = default;
  Origin(std::string scheme, std::string host, int port);
  // An opaque origin that copies of it are the same as (a document's own, which what the document
  // makes, its blob: URLs say, keeps), and no other origin is.
  static Origin CreateUniqueOpaque();

  bool opaque() const { return opaque_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // "https://example.com:8443", "file://", or "null" when opaque.
  std::string Serialize() const;

  // Two opaque origins are the same only when they are copies of one from CreateUniqueOpaque()
  // (each stands for a document of its own).
  bool IsSameOriginWith(const Origin& other) const;

 private:
  bool opaque_ = true;
  // Tells an opaque origin from CreateUniqueOpaque() from every other; 0 for none.
  uint64_t nonce_ = 0;
  std::string scheme_;
  std::string host_;
  int port_ = -1;
};

// Decodes %XX escapes (invalid escapes stay as written).
std::string PercentDecode(std::string_view text);

// The application/x-www-form-urlencoded format of query strings and form bodies: name-value
// pairs split at '&' and '=', '+' read as a space, %XX decoded; bytes that are not UTF-8 read as
// U+FFFD. Both sides are UTF-8.
std::vector<std::pair<std::string, std::string>> ParseFormUrlEncoded(std::string_view text);
std::string SerializeFormUrlEncoded(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace url

#endif  // ENGINE_URL_URL_H_
