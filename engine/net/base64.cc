#include "engine/net/base64.h"

#include <openssl/evp.h>

#include <algorithm>

#include "engine/base/logging.h"

namespace net {
namespace {

// OpenSSL encodes int-sized blocks; whole groups of three bytes keep the pieces joinable.
constexpr size_t kBlockSize = 3 * (1 << 20);

}  // namespace

std::string Base64Encode(const void* bytes, size_t size) {
  const auto* input = static_cast<const unsigned char*>(bytes);
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  std::string block;
  for (size_t offset = 0; offset < size; offset += kBlockSize) {
    const size_t length = std::min(kBlockSize, size - offset);
    // Room for the encoding and the terminating zero OpenSSL writes.
    block.resize((length + 2) / 3 * 4 + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(block.data()),
                                        input + offset, static_cast<int>(length));
    CHECK(written >= 0 && static_cast<size_t>(written) < block.size()) << "Base64 encoding failed ";
    text.append(block.data(), static_cast<size_t>(written));
  }
  return text;
}

std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(bytes.data(), bytes.size());
}

}  // namespace net
