// Base64 text of bytes (RFC 4648 alphabet with '+' and '/', '=' padding, no line breaks), as the
// network service writes fingerprints and key pins.
//
//   std::string text = net::Base64Encode(digest_bytes);
//
// Encoded with OpenSSL. Pure; safe on any thread.
#ifndef ENGINE_NET_BASE64_H_
#define ENGINE_NET_BASE64_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

std::string Base64Encode(const void* bytes, size_t size);
std::string Base64Encode(std::string_view bytes);

}  // namespace net

#endif  // ENGINE_NET_BASE64_H_
