/*
 * Converts bytes to Base64 text and back. Encoding hands OpenSSL one block at a time and joins the
 * pieces; decoding shifts six bits per symbol into an accumulator and takes out a byte whenever
 * eight are ready.
 */
#include "engine/net/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/base/logging.h"

namespace net {
namespace {

// OpenSSL encodes int-sized blocks; whole groups of three bytes keep the pieces joinable.
constexpr size_t kBlockSize = 3 * (1 << 20);

}  // namespace

std::string Base64Encode(const void* bytes, size_t size) {
  const auto* input = static_cast<const unsigned char*>(bytes);
  std::string text;
  // Every started group of three bytes gives four characters: 5 bytes give (5 + 2) / 3 * 4 = 8.
  text.reserve((size + 2) / 3 * 4);
  std::string block;
  for (size_t offset = 0; offset < size; offset += kBlockSize) {
    const size_t length = std::min(kBlockSize, size - offset);
    // Room for the encoding and the terminating zero OpenSSL writes.
    block.resize((length + 2) / 3 * 4 + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(block.data()),
                                        input + offset, static_cast<int>(length));
    CHECK(written >= 0 && static_cast<size_t>(written) < block.size()) << "Base64 encoding failed ";
    // The count leaves out the terminating zero, so none ends up inside the joined text.
    text.append(block.data(), static_cast<size_t>(written));
  }
  return text;
}

std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(bytes.data(), bytes.size());
}

bool Base64Decode(std::string_view text, std::string* bytes) {
  std::string decoded;
  decoded.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int bits = 0;
  size_t padding = 0;
  size_t symbols = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
      continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0)
      return false;
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else
      return false;
    ++symbols;
    // For "Zg", 25 and 32 make 1632 in 12 bits; shifting out the lower 4 gives 102, "f", and those
    // 4 bits are dropped. Older bits stay in `group`, and the mask below hides them.
    group = (group << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      decoded.push_back(static_cast<char>((group >> bits) & 0xff));
    }
  }
  // One symbol beyond a full group holds 6 bits, too few for a byte. Padding may be absent, but if
  // present must complete the group: "Zg==" passes, "Zg=" does not.
  if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0))
    return false;
  *bytes = std::move(decoded);
  return true;
}

}  // namespace net
