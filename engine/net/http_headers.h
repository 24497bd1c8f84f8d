// The network service's header records: a request's headers (one value per name, in the order
// they were set) and a response's header lines (names may repeat, in line order).
//
// Neither takes a name or value that could change what is sent: a name must be an HTTP token
// and a value must hold no CR, LF or NUL, so that no text from a page or a script can end a
// header line early and add lines of its own. The setters refuse such input and change nothing.
//
// Threading: any; each record is used by one thread at a time.
#ifndef ENGINE_NET_HTTP_HEADERS_H_
#define ENGINE_NET_HTTP_HEADERS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// The header the engine fills with the page's or the client's agent when a request has none.
inline constexpr std::string_view kUserAgentHeader = "User-Agent";
inline constexpr std::string_view kRefererHeader = "Referer";

// An HTTP token (RFC 9110): visible ASCII without separators, not empty.
bool IsValidHeaderName(std::string_view name);
// No CR, LF or NUL.
bool IsValidHeaderValue(std::string_view value);

class HttpRequestHeaders {
 public:
  using Header = std::pair<std::string, std::string>;

  // Sets `name` (compared without regard to ASCII case) to `value`, keeping the place of a
  // header set before; false, and nothing changed, for a name or value that is not valid.
  bool SetHeader(std::string_view name, std::string_view value);
  // Sets each "Name: value" line of `text` (lines end with LF or CR LF; empty lines are
  // skipped; the value is trimmed of spaces and tabs). False, and nothing changed, when a line
  // has no colon or a name or value that is not valid.
  bool AddHeadersFromString(std::string_view text);
  // The value of `name`, or null.
  const std::string* GetHeader(std::string_view name) const;
  void RemoveHeader(std::string_view name);
  const std::vector<Header>& headers() const { return headers_; }
  bool empty() const { return headers_.empty(); }

 private:
  std::vector<Header> headers_;
};

class HttpResponseHeaders {
 public:
  using Line = std::pair<std::string, std::string>;

  HttpResponseHeaders(int status_code, std::string status_text);

  // Appends a line; false, and nothing changed, for a name or value that is not valid.
  bool AddHeader(std::string_view name, std::string_view value);
  int status_code() const { return status_code_; }
  const std::string& status_text() const { return status_text_; }
  const std::vector<Line>& lines() const { return lines_; }

 private:
  int status_code_;
  std::string status_text_;
  std::vector<Line> lines_;
};

}  // namespace net

#endif  // ENGINE_NET_HTTP_HEADERS_H_
