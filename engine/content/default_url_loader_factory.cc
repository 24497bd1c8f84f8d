/*
 * Answers about:blank, data: and file: requests with a URLLoaderResult, filled by Success() or
 * made by URLLoaderFailure(). Load() splits the work: a valid file: URL becomes a path and is read
 * on the worker pool, while any other request is answered by LoadNow() on the calling thread and
 * only its result is posted. LoadNow() covers file: too, reading on the thread that calls it. A
 * file's MIME type comes from its name alone, a data: URL's from its header.
 */
#include "engine/content/default_url_loader_factory.h"

#include <cctype>
#include <utility>

#include "engine/base/file.h"
#include "engine/base/file_path.h"
#include "engine/base/task_runner.h"
#include "engine/net/base64.h"
#include "engine/net/net_errors.h"

namespace content {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The header is built from the fields of `result.head`, not from the parameters, which have been
// moved from by then. "text/plain" with "utf-8" gives "text/plain;charset=utf-8"; an empty charset
// adds no parameter.
URLLoaderResult Success(std::string mime_type, std::string charset, std::string body) {
  URLLoaderResult result;
  result.head.mime_type = std::move(mime_type);
  result.head.charset = std::move(charset);
  result.head.headers["Content-Type"] =
      result.head.mime_type +
      (result.head.charset.empty() ? std::string() : ";charset=" + result.head.charset);
  result.body = std::move(body);
  return result;
}

}  // namespace

// static
URLLoaderResult DefaultURLLoaderFactory::LoadFileNow(const base::FilePath& path) {
  // Regular files only, opened without waiting: a FIFO, a socket or a device named by a page
  // (file:///proc/self/fd/N) would block the read, or stream without end.
  base::File file(
      path, base::File::FLAG_OPEN | base::File::FLAG_READ | base::File::FLAG_REGULAR_FILE_ONLY);
  if (!file.IsValid()) {
    // Something that exists but is not a regular file, such as a folder, is reported like a
    // missing one; every other failure to open becomes ERR_ACCESS_DENIED.
    switch (file.error_details()) {
      case base::File::FILE_ERROR_NOT_FOUND:
      case base::File::FILE_ERROR_NOT_A_FILE:
        return URLLoaderFailure(net::ERR_FILE_NOT_FOUND);
      default:
        return URLLoaderFailure(net::ERR_ACCESS_DENIED);
    }
  }
  // Read to the end rather than to the size the file system reports, which is 0 for the files
  // of /proc; the bound holds either way.
  std::string body;
  constexpr size_t kChunk = 64 * 1024;
  while (true) {
    const size_t at = body.size();
    // Tested before each read, so a file of exactly kMaxLocalFileBytes passes and gets the one
    // further read that finds its end. A larger one fails after overshooting by at most one chunk,
    // which bounds the memory used.
    if (at > kMaxLocalFileBytes)
      return URLLoaderFailure(net::ERR_FILE_TOO_BIG);
    // The string grows by a whole chunk so that the read lands in its own storage, then shrinks to
    // what arrived. A short read is therefore no error: the next one starts at the new size. At
    // the end of the file, `read` is 0 and the spare chunk is dropped.
    body.resize(at + kChunk);
    const int read = file.Read(static_cast<int64_t>(at), body.data() + at, kChunk);
    if (read < 0)
      return URLLoaderFailure(net::ERR_ACCESS_DENIED);
    body.resize(at + static_cast<size_t>(read));
    if (read == 0)
      break;
  }
  return Success(MimeTypeForFileName(path.BaseName().value()), std::string(), std::move(body));
}

std::string MimeTypeForFileName(std::string_view file_name) {
  // "archive.tar.gz" is looked up as "gz". A name without a dot, or ending in one, gives an empty
  // extension, which matches no row of the table.
  const size_t dot = file_name.rfind('.');
  return MimeTypeForFileExtension(dot == std::string_view::npos ? std::string_view()
                                                                : file_name.substr(dot + 1));
}

std::string MimeTypeForFileExtension(std::string_view extension) {
  static constexpr struct {
    std::string_view extension;
    std::string_view mime_type;
  } kTypes[] = {
      {"html", "text/html"},        {"htm", "text/html"},       {"xhtml", "application/xhtml+xml"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"}, {"css", "text/css"},
      {"json", "application/json"}, {"txt", "text/plain"},      {"text", "text/plain"},
      {"xml", "text/xml"},          {"svg", "image/svg+xml"},   {"png", "image/png"},
      {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
      {"webp", "image/webp"},       {"ico", "image/x-icon"},    {"bmp", "image/bmp"},
      {"wasm", "application/wasm"}, {"pdf", "application/pdf"}, {"mp4", "video/mp4"},
      {"webm", "video/webm"},       {"mp3", "audio/mpeg"},      {"wav", "audio/wav"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},
  };
  // The table's extensions are all lower case, so lowering the argument is enough for "HTML" to
  // match.
  const std::string lower = Lower(extension);
  for (const auto& type : kTypes) {
    if (type.extension == lower)
      return std::string(type.mime_type);
  }
  return "application/octet-stream";
}

bool ParseDataUrl(const url::Url& data_url,
                  std::string* mime_type,
                  std::string* charset,
                  std::string* body) {
  // Everything after "data:", the query included: it belongs to the data.
  std::string_view content = data_url.href();
  // The size of the scheme's array includes its terminating zero, which makes up for the colon: 4
  // + 1 characters for "data:". The caller must have checked the scheme.
  content.remove_prefix(sizeof(url::kDataScheme));
  // The fragment goes before the comma is looked for, so a comma that stands only after '#' does
  // not count.
  if (const size_t hash = content.find('#'); hash != std::string_view::npos)
    content = content.substr(0, hash);
  const size_t comma = content.find(',');
  if (comma == std::string_view::npos)
    return false;
  std::string_view header = content.substr(0, comma);
  const std::string_view data = content.substr(comma + 1);

  bool base64 = false;
  std::string type;
  std::string type_charset;
  size_t index = 0;
  while (true) {
    const size_t semicolon = header.find(';');
    // Without a semicolon, substr(0, npos) takes the rest of the header, so the last part runs
    // through the same code before the loop ends.
    const std::string_view part = Trim(header.substr(0, semicolon));
    // The first part is taken as the media type whatever it says, so "base64" counts as a flag
    // only after a semicolon.
    if (index == 0) {
      type = Lower(part);
    } else if (Lower(part) == "base64") {
      base64 = true;
    } else if (Lower(part.substr(0, 8)) == "charset=") {
      type_charset = Lower(part.substr(8));
    }
    ++index;
    if (semicolon == std::string_view::npos)
      break;
    header.remove_prefix(semicolon + 1);
  }
  // "data:;charset=utf-8,x" keeps its charset and gains only the type. A header with a usable type
  // but no charset leaves the charset empty, so us-ascii is never put on text/html.
  if (type.empty() || type.find('/') == std::string::npos) {
    type = "text/plain";
    if (type_charset.empty())
      type_charset = "us-ascii";
  }
  // Percent-decoding comes first because base64 characters such as '+' or '=' may be escaped in a
  // URL. The outputs are written only once nothing can fail, so a refused URL leaves them
  // untouched.
  std::string decoded = url::PercentDecode(data);
  if (base64 && !net::Base64Decode(decoded, &decoded))
    return false;
  *mime_type = std::move(type);
  *charset = std::move(type_charset);
  *body = std::move(decoded);
  return true;
}

// Looks at the URL alone: true does not mean that the file exists or that the data: URL parses.
// Those failures come out of the load.
bool DefaultURLLoaderFactory::CanServe(const ResourceRequest& request) {
  return request.url.IsAboutBlank() || request.url.SchemeIs(url::kDataScheme) ||
         request.url.SchemeIsFile();
}

void DefaultURLLoaderFactory::Load(const ResourceRequest& request, Callback callback) {
  // An invalid file: URL skips this branch, so that no path is made from it, and gets
  // ERR_INVALID_URL from LoadNow().
  if (request.url.is_valid() && request.url.SchemeIsFile()) {
    // The path is worked out here, before posting, so the pool's task carries its own path and
    // does not depend on `request` living on.
    PostURLLoadToPool(base::BindOnce(&LoadFileNow, FilePathForFileURL(request.url)),
                      std::move(callback));
    return;
  }
  PostURLLoaderResult(std::move(callback), LoadNow(request));
}

// static
base::FilePath DefaultURLLoaderFactory::FilePathForFileURL(const url::Url& file_url) {
  // A path of "/a%20b.txt" names the file "/a b.txt" on disk.
  return base::FilePath(url::PercentDecode(file_url.path()));
}

// static
URLLoaderResult DefaultURLLoaderFactory::LoadNow(const ResourceRequest& request) {
  const url::Url& request_url = request.url;
  if (!request_url.is_valid())
    return URLLoaderFailure(net::ERR_INVALID_URL);
  if (request_url.IsAboutBlank())
    return Success("text/html", "utf-8", std::string());
  if (request_url.SchemeIs(url::kDataScheme)) {
    std::string mime_type, charset, body;
    if (!ParseDataUrl(request_url, &mime_type, &charset, &body))
      return URLLoaderFailure(net::ERR_INVALID_URL);
    return Success(std::move(mime_type), std::move(charset), std::move(body));
  }
  if (request_url.SchemeIsFile())
    return LoadFileNow(FilePathForFileURL(request_url));
  return URLLoaderFailure(net::ERR_UNKNOWN_URL_SCHEME);
}

}  // namespace content
