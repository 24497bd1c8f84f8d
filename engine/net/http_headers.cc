#include "engine/net/http_headers.h"

#include <algorithm>

#include "engine/base/string_util.h"

namespace net {
namespace {

bool IsTokenChar(char c) {
  if (c <= 0x20 || c >= 0x7f)
    return false;
  constexpr std::string_view kSeparators = "\"(),/:;<=>?@[\\]{}";
  return kSeparators.find(c) == std::string_view::npos;
}

}  // namespace

bool IsValidHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsTokenChar);
}

bool IsValidHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool HttpRequestHeaders::SetHeader(std::string_view name, std::string_view value) {
  if (!IsValidHeaderName(name) || !IsValidHeaderValue(value))
    return false;
  for (Header& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.first, name)) {
      header.second = std::string(value);
      return true;
    }
  }
  headers_.emplace_back(std::string(name), std::string(value));
  return true;
}

bool HttpRequestHeaders::AddHeadersFromString(std::string_view text) {
  HttpRequestHeaders parsed = *this;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (line.empty())
      continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      return false;
    const std::string_view value = base::TrimString(line.substr(colon + 1), " \t", base::TRIM_ALL);
    if (!parsed.SetHeader(line.substr(0, colon), value))
      return false;
  }
  *this = std::move(parsed);
  return true;
}

const std::string* HttpRequestHeaders::GetHeader(std::string_view name) const {
  for (const Header& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.first, name))
      return &header.second;
  }
  return nullptr;
}

void HttpRequestHeaders::RemoveHeader(std::string_view name) {
  std::erase_if(headers_, [name](const Header& header) {
    return base::EqualsCaseInsensitiveASCII(header.first, name);
  });
}

HttpResponseHeaders::HttpResponseHeaders(int status_code, std::string status_text)
    : status_code_(status_code), status_text_(std::move(status_text)) {}

bool HttpResponseHeaders::AddHeader(std::string_view name, std::string_view value) {
  if (!IsValidHeaderName(name) || !IsValidHeaderValue(value))
    return false;
  lines_.emplace_back(std::string(name), std::string(value));
  return true;
}

}  // namespace net
