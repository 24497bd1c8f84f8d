#include "engine/net/idn.h"

#include <idn2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/base/string_util.h"

namespace net {
namespace {

bool IsASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `flags`' conversion of `host`, or empty where it refuses the name.
std::string ConvertWith(const std::string& host, int flags) {
  char* converted = nullptr;
  if (idn2_to_ascii_8z(host.c_str(), &converted, flags) != IDN2_OK)
    return std::string();
  const std::unique_ptr<char, decltype(&idn2_free)> owned(converted, &idn2_free);
  return base::ToLowerASCII(converted);
}

}  // namespace

std::string ToASCIIHost(std::string_view host) {
  if (IsASCII(host) || host.find('\0') != std::string_view::npos)
    return base::ToLowerASCII(host);
  const std::string text(host);
  // IDNA2008 first; the transitional mapping of the older standard for the few names that
  // only it accepts (registries listed some before IDNA2008).
  std::string ascii = ConvertWith(text, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (ascii.empty())
    ascii = ConvertWith(text, IDN2_NFC_INPUT | IDN2_TRANSITIONAL);
  return ascii.empty() ? base::ToLowerASCII(host) : ascii;
}

}  // namespace net
