/*
 * Answers MIME and HTTP status questions from constant tables searched from top to bottom. Both
 * extension lookups first bring the caller's type to the table's spelling through Normalise, then
 * compare it with each row; one gathers extensions, the other stops at the first match. Splitting
 * a Content-Type header and finding a reason phrase use neither that table nor each other.
 */
#include "engine/net/mime_util.h"

#include "engine/base/string_util.h"

namespace net {

namespace {

struct MimeExtensions {
  std::string_view mime_type;
  std::vector<std::string_view> extensions;
};

// Types here must be lower case, because a normalised type is compared with them exactly. A row
// needs at least one extension, and its first is the preferred one: "image/jpeg" gives "jpg". The
// table is never freed, so views into it stay valid.
const std::vector<MimeExtensions>& MimeTable() {
  static const auto* table = new std::vector<MimeExtensions>{
      {"application/json", {"json"}},
      {"application/pdf", {"pdf"}},
      {"application/zip", {"zip"}},
      {"audio/mpeg", {"mp3"}},
      {"audio/ogg", {"oga", "ogg", "opus"}},
      {"audio/wav", {"wav"}},
      {"audio/webm", {"weba"}},
      {"image/bmp", {"bmp"}},
      {"image/gif", {"gif"}},
      {"image/jpeg", {"jpg", "jpeg", "jpe", "jfif"}},
      {"image/png", {"png"}},
      {"image/svg+xml", {"svg", "svgz"}},
      {"image/webp", {"webp"}},
      {"text/css", {"css"}},
      {"text/csv", {"csv"}},
      {"text/html", {"html", "htm"}},
      {"text/javascript", {"js", "mjs"}},
      {"text/plain", {"txt", "text"}},
      {"video/mp4", {"mp4", "m4v"}},
      {"video/ogg", {"ogv"}},
      {"video/webm", {"webm"}},
  };
  return *table;
}

// Without a semicolon, find gives npos and substr keeps the whole text. " Text/HTML ; charset=x"
// becomes "text/html".
std::string Normalise(std::string_view mime_type) {
  return base::ToLowerASCII(base::TrimWhitespaceASCII(mime_type.substr(0, mime_type.find(';'))));
}

}  // namespace

std::vector<std::string> GetExtensionsForMimeType(std::string_view mime_type) {
  const std::string type = Normalise(mime_type);
  const bool whole_kind = type.ends_with("/*");
  const std::string_view kind = std::string_view(type).substr(0, type.find('/') + 1);
  std::vector<std::string> extensions;
  for (const MimeExtensions& entry : MimeTable()) {
    if (whole_kind ? entry.mime_type.starts_with(kind) : entry.mime_type == type) {
      for (std::string_view extension : entry.extensions)
        extensions.emplace_back(extension);
    }
  }
  return extensions;
}

std::string_view GetPreferredExtensionForMimeType(std::string_view mime_type) {
  const std::string type = Normalise(mime_type);
  for (const MimeExtensions& entry : MimeTable()) {
    if (entry.mime_type == type)
      return entry.extensions.front();
  }
  return "";
}

// `content_type` must not view either output string, since both are written before the parameters
// are read.
void SplitContentType(std::string_view content_type, std::string* mime_type, std::string* charset) {
  const size_t semicolon = content_type.find(';');
  *mime_type = base::ToLowerASCII(
      base::TrimWhitespaceASCII(content_type.substr(0, semicolon), base::TRIM_ALL));
  // Cleared before the early returns, so a charset left from an earlier call cannot pass for this
  // header's.
  charset->clear();
  if (semicolon == std::string_view::npos)
    return;
  const std::string parameters = base::ToLowerASCII(content_type.substr(semicolon + 1));
  const size_t at = parameters.find("charset=");
  if (at == std::string::npos)
    return;
  // 8 is the length of "charset=". The value runs to the next semicolon or the end: ";
  // charset=UTF-8; a=b" gives "utf-8".
  std::string_view value = std::string_view(parameters).substr(at + 8);
  value = base::TrimWhitespaceASCII(value.substr(0, value.find(';')), base::TRIM_ALL);
  // Quotes are removed only as a pair; the size check keeps a lone quote from counting as both
  // ends.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  *charset = std::string(value);
}

std::string_view HttpReasonPhrase(int status_code) {
  struct Phrase {
    int code;
    std::string_view text;
  };
  static constexpr Phrase kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Request Entity Too Large"},
      {414, "Request-URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Requested Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {421, "Misdirected Request"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {511, "Network Authentication Required"},
  };
  // A code without a row, such as 299, gets an empty view and not the phrase of its class.
  for (const Phrase& phrase : kPhrases) {
    if (phrase.code == status_code)
      return phrase.text;
  }
  return {};
}

}  // namespace net
