// Base64 text of bytes (RFC 4648 alphabet with '+' and '/', '=' padding, no line breaks), as the
// network service writes fingerprints and key pins.
//
//   std::string text = net::Base64Encode(digest_bytes);
//
// Encoded with OpenSSL, decoded by hand (OpenSSL's decoder takes no unpadded input). Pure; safe on
// any thread.
#ifndef ENGINE_NET_BASE64_H_
#define ENGINE_NET_BASE64_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

std::string Base64Encode(const void* bytes, size_t size);
std::string Base64Encode(std::string_view bytes);

// The bytes of `text`, which may leave out its padding and hold ASCII whitespace (as a data: URL
// may); false, with `bytes` untouched, for any other character or a length that cannot be.
bool Base64Decode(std::string_view text, std::string* bytes);

}  // namespace net

#endif  // ENGINE_NET_BASE64_H_
