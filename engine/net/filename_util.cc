/*
 * Turns a URL, a Content-Disposition header and hints into one plain file name, and a path into a
 * file: URL. GenerateFileName tries the header, the suggested name, the URL's last segment and the
 * default name in that order; each candidate passes through SanitizeFileName, and one with nothing
 * usable left gives way to the next. Percent-decoding comes before that step, so that separators
 * and control bytes written as escapes are seen by it. ParseContentDisposition shares the header
 * reading but not the choice among sources.
 */
#include "engine/net/filename_util.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/net/mime_util.h"

namespace net {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or malformed escape is kept as it stands: "%41" becomes 4 * 16 + 1 = 65, "A",
    // while "%4" and "%zz" stay.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

bool IsIllegalInFileName(unsigned char c) {
  // Bytes from 0x80 up pass, so UTF-8 names keep their characters.
  return c < 0x20 || c == 0x7F ||
         std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// One plain file name made of `name`, or nullopt when nothing usable is left.
std::optional<std::string> SanitizeFileName(std::string_view name) {
  // Only the last part of a path counts, whichever separator it uses.
  const size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos)
    name = name.substr(separator + 1);
  std::string result;
  for (char c : name)
    result.push_back(IsIllegalInFileName(static_cast<unsigned char>(c)) ? '_' : c);
  // Dots and spaces go from both ends, so ".." leaves nothing and " .a.txt. " becomes "a.txt".
  const size_t first = result.find_first_not_of(". ");
  if (first == std::string::npos)
    return std::nullopt;
  const size_t last = result.find_last_not_of(". ");
  result = result.substr(first, last - first + 1);
  if (result.empty())
    return std::nullopt;
  return result;
}

// The value of parameter `name` in a header ("attachment; filename=\"a b.txt\""), unquoted.
std::optional<std::string> HeaderParameter(std::string_view header, std::string_view name) {
  size_t position = 0;
  while (position < header.size()) {
    size_t end = header.find(';', position);
    // A quoted value may hold a semicolon.
    size_t equals = header.find('=', position);
    // Only an equals sign before the next semicolon belongs to this part. In "attachment;
    // filename=x" the semicolon is at 10 and the sign at 20, so "attachment" is passed over.
    if (equals != std::string_view::npos && (end == std::string_view::npos || equals < end)) {
      std::string_view key = base::TrimWhitespaceASCII(header.substr(position, equals - position));
      size_t value_start = equals + 1;
      while (value_start < header.size() && header[value_start] == ' ')
        ++value_start;
      std::string value;
      size_t value_end = value_start;
      if (value_start < header.size() && header[value_start] == '"') {
        for (value_end = value_start + 1; value_end < header.size(); ++value_end) {
          char c = header[value_end];
          // A backslash is dropped and the byte after it taken literally, so an escaped quote does
          // not end the value.
          if (c == '\\' && value_end + 1 < header.size()) {
            value.push_back(header[++value_end]);
          } else if (c == '"') {
            ++value_end;
            break;
          } else {
            value.push_back(c);
          }
        }
        // The semicolon found earlier may lie inside the quotes, so the search starts again behind
        // the value.
        end = header.find(';', value_end);
      } else {
        value_end = end == std::string_view::npos ? header.size() : end;
        value = std::string(
            base::TrimWhitespaceASCII(header.substr(value_start, value_end - value_start)));
      }
      if (base::EqualsCaseInsensitiveASCII(key, name))
        return value;
    }
    if (end == std::string_view::npos)
      break;
    position = end + 1;
  }
  return std::nullopt;
}

// The file name a Content-Disposition header gives, undecoded names of other charsets left out.
std::optional<std::string> DispositionFileName(std::string_view disposition,
                                               std::string_view referrer_charset) {
  // The extended form wins over a plain "filename": UTF-8''a%20b.txt gives "a b.txt". In another
  // charset, or without both quotes, the plain one is tried.
  if (std::optional<std::string> extended = HeaderParameter(disposition, "filename*")) {
    // charset'language'percent-encoded-name
    const size_t first_quote = extended->find('\'');
    const size_t second_quote = first_quote == std::string::npos
                                    ? std::string::npos
                                    : extended->find('\'', first_quote + 1);
    if (second_quote != std::string::npos &&
        base::EqualsCaseInsensitiveASCII(std::string_view(*extended).substr(0, first_quote),
                                         "utf-8")) {
      return PercentDecode(std::string_view(*extended).substr(second_quote + 1));
    }
  }
  std::optional<std::string> plain = HeaderParameter(disposition, "filename");
  if (!plain)
    return std::nullopt;
  // Raw non-ASCII bytes are not taken for UTF-8 when the referrer's charset is another one;
  // GenerateFileName then turns to its next source.
  if (!referrer_charset.empty() && !base::EqualsCaseInsensitiveASCII(referrer_charset, "utf-8") &&
      !base::IsStringASCII(*plain)) {
    return std::nullopt;
  }
  return PercentDecode(*plain);
}

// The last segment of the URL's path.
std::string UrlFileName(std::string_view url) {
  size_t start = url.find("://");
  // Without "://" the path begins after the first colon, or at 0 when there is none, since npos +
  // 1 wraps to 0. With it, a URL that has no slash after the host gives no file name.
  start = start == std::string_view::npos ? url.find(':') + 1 : url.find('/', start + 3);
  if (start == std::string_view::npos || start > url.size())
    return "";
  std::string_view path = url.substr(start);
  // Cut before the last slash is looked for: in "/a/b.txt?x=/c" the name is "b.txt", not "c".
  path = path.substr(0, path.find_first_of("?#"));
  const size_t slash = path.find_last_of('/');
  return PercentDecode(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

base::FilePath GenerateFileName(std::string_view url,
                                std::string_view content_disposition,
                                std::string_view referrer_charset,
                                std::string_view suggested_name,
                                std::string_view mime_type,
                                std::string_view default_name) {
  std::optional<std::string> name;
  if (std::optional<std::string> disposition =
          DispositionFileName(content_disposition, referrer_charset)) {
    name = SanitizeFileName(*disposition);
  }
  if (!name)
    name = SanitizeFileName(suggested_name);
  if (!name)
    name = SanitizeFileName(UrlFileName(url));
  if (!name)
    name = SanitizeFileName(default_name);
  if (!name)
    name = "download";
  // One dot anywhere counts as an extension, so the MIME type does not alter "notes.v2".
  if (name->find('.') == std::string::npos) {
    std::string_view extension = GetPreferredExtensionForMimeType(mime_type);
    if (!extension.empty())
      *name += "." + std::string(extension);
  }
  return base::FilePath(*name);
}

std::string FilePathToFileURL(const base::FilePath& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path.value()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '%' || c == '#' || c == '?') {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xf];
    } else {
      url += c;
    }
  }
  return url;
}

ContentDisposition ParseContentDisposition(std::string_view header,
                                           std::string_view referrer_charset) {
  ContentDisposition disposition;
  // Without a semicolon, find gives npos and the whole header is the type.
  std::string_view type = header.substr(0, header.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
    type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
    type.remove_suffix(1);
  disposition.is_attachment = base::EqualsCaseInsensitiveASCII(type, "attachment");
  // An absent name and an empty one look alike to the caller.
  disposition.file_name = DispositionFileName(header, referrer_charset).value_or(std::string());
  return disposition;
}

}  // namespace net
