// The cryptographic operations behind a page's `crypto.subtle`, on OpenSSL: digests, HMAC, the
// AES modes, ECDSA and ECDH, the RSA schemes, PBKDF2 and HKDF, key generation, and keys read
// from and written to their formats.
//
// Each operation takes a WebCryptoRequest that the crypto script's checks have already passed
// (algorithm names normalised, usages and key types checked) and answers a WebCryptoResult; what
// only the operation can find wrong (a bad signature encoding, a failed decryption, key bytes
// that do not parse) is an error result naming the exception the page sees.
//
// Threading: RunWebCryptoOperation() runs on any thread and touches no script engine state;
// requests and key material are not shared with the caller while it runs, except the keys, which
// are immutable.
#ifndef ENGINE_RENDERER_WEB_CRYPTO_OPERATIONS_H_
#define ENGINE_RENDERER_WEB_CRYPTO_OPERATIONS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace content {

using CryptoBytes = std::vector<uint8_t>;

// Bytes an operation reads: its own, or a view into memory that `owner` keeps alive (a page's
// large input is read where the script's copy of it lies, not copied again).
class CryptoInput {
 public:
  CryptoInput();
  explicit CryptoInput(CryptoBytes bytes);
  CryptoInput(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size);
  CryptoInput(const CryptoInput&);
  CryptoInput& operator=(const CryptoInput&);
  ~CryptoInput();

  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  CryptoBytes ToBytes() const { return CryptoBytes(bytes_, bytes_ + size_); }

 private:
  std::shared_ptr<const void> owner_;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

// The secret of a key: bytes for the symmetric algorithms (AES, HMAC, PBKDF2, HKDF), an OpenSSL
// key for the asymmetric ones. The public half of a generated pair shares the pair's OpenSSL key
// and never shows its private parts.
class WebCryptoKeyMaterial {
 public:
  explicit WebCryptoKeyMaterial(CryptoBytes secret);
  // Takes a reference on `key`.
  WebCryptoKeyMaterial(EVP_PKEY* key, bool is_private);
  WebCryptoKeyMaterial(const WebCryptoKeyMaterial&) = delete;
  WebCryptoKeyMaterial& operator=(const WebCryptoKeyMaterial&) = delete;
  ~WebCryptoKeyMaterial();

  const CryptoBytes& secret() const { return secret_; }
  EVP_PKEY* key() const { return key_; }
  bool is_private() const { return is_private_; }

 private:
  const CryptoBytes secret_;
  EVP_PKEY* const key_ = nullptr;
  const bool is_private_ = false;
};

using WebCryptoKey = std::shared_ptr<const WebCryptoKeyMaterial>;

// One operation and its inputs. `operation` names it ("digest", "sign", "importKey"…) and
// `algorithm` the normalised algorithm ("SHA-256", "AES-GCM", "RSA-PSS"…); the other fields are
// read by the operations that use them.
struct WebCryptoRequest {
  WebCryptoRequest();
  WebCryptoRequest(WebCryptoRequest&&);
  WebCryptoRequest& operator=(WebCryptoRequest&&);
  ~WebCryptoRequest();

  std::string operation;
  std::string algorithm;
  std::string hash;
  std::string format;
  std::string named_curve;
  CryptoInput data;
  CryptoBytes signature;
  CryptoBytes iv;
  CryptoBytes additional_data;
  CryptoBytes counter;
  CryptoBytes salt;
  CryptoBytes info;
  CryptoBytes label;
  CryptoBytes public_exponent;
  WebCryptoKey key;
  WebCryptoKey public_key;
  uint32_t tag_length = 128;
  uint32_t counter_length = 0;
  uint32_t salt_length = 0;
  uint32_t iterations = 0;
  uint32_t modulus_length = 0;
  // Bits to derive or bytes to generate; absent: all the operation gives.
  std::optional<uint32_t> length;
  // A JSON Web Key's members, base64url-decoded ("n", "e", "d", "x", …).
  std::map<std::string, CryptoBytes> jwk;
};

struct WebCryptoResult {
  WebCryptoResult();
  WebCryptoResult(WebCryptoResult&&);
  WebCryptoResult& operator=(WebCryptoResult&&);
  ~WebCryptoResult();

  static WebCryptoResult Error(std::string name, std::string message);

  // The DOMException's name ("OperationError", "DataError", …) when the operation failed.
  std::string error_name;
  std::string error_message;

  enum class Kind { kBytes, kBoolean, kKeys, kJwk };
  Kind kind = Kind::kBytes;
  CryptoBytes bytes;
  bool boolean = false;
  // One key, or a generated pair: public first, then private.
  std::vector<WebCryptoKey> keys;
  // An exported key's members, raw (the script encodes them).
  std::map<std::string, CryptoBytes> jwk;

  bool ok() const { return error_name.empty(); }
};

WebCryptoResult RunWebCryptoOperation(const WebCryptoRequest& request);

// What a page reads of an asymmetric key's algorithm: the RSA modulus length in bits and public
// exponent (big-endian, no leading zeros), or the EC curve's standard name ("P-256").
struct WebCryptoKeyFacts {
  uint32_t modulus_length = 0;
  CryptoBytes public_exponent;
  std::string named_curve;
};
WebCryptoKeyFacts DescribeWebCryptoKey(const WebCryptoKeyMaterial& key);

// Fills `size` bytes at `out` from OpenSSL's generator; false when it cannot.
bool FillRandomBytes(uint8_t* out, size_t size);

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_CRYPTO_OPERATIONS_H_
