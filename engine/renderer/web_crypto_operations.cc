/*
 * Carries out cryptographic requests with OpenSSL, without touching the script engine.
 * RunWebCryptoOperation checks that a key is present where one is needed and picks a handler by
 * operation; the handlers choose again by algorithm or key format and return either a value or a
 * named error, so failures travel as results. Key material is fixed once built and shared by
 * reference, either as secret bytes or as an EVP_PKEY marked private or public. Lengths arrive in
 * bits for derivations and tags, but in bytes when a secret is generated.
 */
#include "engine/renderer/web_crypto_operations.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace content {

namespace {

// These names go to script as they are, as the first half of an error result, so their spelling is
// part of the interface.
constexpr char kOperationError[] = "OperationError";
constexpr char kDataError[] = "DataError";
constexpr char kNotSupportedError[] = "NotSupportedError";

// Owners of OpenSSL objects, freed with their own functions.
template <typename T, void (*Free)(T*)>
struct OpenSslDeleter {
  // The free function is a template argument, so the deleter has no state and the smart pointer
  // stays as small as a raw one. unique_ptr calls it only for a non-null object.
  void operator()(T* object) const { Free(object); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSslDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, OpenSslDeleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherCtxPtr =
    std::unique_ptr<EVP_CIPHER_CTX, OpenSslDeleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, OpenSslDeleter<BIGNUM, BN_free>>;
using ParamBldPtr =
    std::unique_ptr<OSSL_PARAM_BLD, OpenSslDeleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, OpenSslDeleter<OSSL_PARAM, OSSL_PARAM_free>>;
using EcGroupPtr = std::unique_ptr<EC_GROUP, OpenSslDeleter<EC_GROUP, EC_GROUP_free>>;
using EcPointPtr = std::unique_ptr<EC_POINT, OpenSslDeleter<EC_POINT, EC_POINT_free>>;
using EcdsaSigPtr = std::unique_ptr<ECDSA_SIG, OpenSslDeleter<ECDSA_SIG, ECDSA_SIG_free>>;
using Pkcs8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO,
                                 OpenSslDeleter<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;

// OpenSSL reads from a pointer even for no bytes.
const uint8_t* NonNull(const uint8_t* bytes) {
  // Static, so that the address stays valid after the return. It stands in for a buffer of length
  // zero and its value is not meant to be read.
  static const uint8_t kNone = 0;
  return bytes ? bytes : &kNone;
}

// An empty container may hand out a null pointer, hence the explicit test for emptiness first.
const uint8_t* BytesOf(const CryptoBytes& bytes) {
  return NonNull(bytes.empty() ? nullptr : bytes.data());
}

const uint8_t* BytesOf(const CryptoInput& bytes) {
  return NonNull(bytes.data());
}

WebCryptoResult Bytes(CryptoBytes bytes) {
  WebCryptoResult result;
  result.kind = WebCryptoResult::Kind::kBytes;
  result.bytes = std::move(bytes);
  return result;
}

WebCryptoResult Boolean(bool value) {
  WebCryptoResult result;
  result.kind = WebCryptoResult::Kind::kBoolean;
  result.boolean = value;
  return result;
}

WebCryptoResult Keys(std::vector<WebCryptoKey> keys) {
  WebCryptoResult result;
  result.kind = WebCryptoResult::Kind::kKeys;
  result.keys = std::move(keys);
  return result;
}

WebCryptoResult OperationFailed(std::string message) {
  return WebCryptoResult::Error(kOperationError, std::move(message));
}

WebCryptoResult DataFailed(std::string message) {
  return WebCryptoResult::Error(kDataError, std::move(message));
}

// Names must match exactly, including case and hyphen. Null means an unknown name, and each caller
// turns that into its own error.
const EVP_MD* DigestNamed(const std::string& name) {
  if (name == "SHA-1")
    return EVP_sha1();
  if (name == "SHA-256")
    return EVP_sha256();
  if (name == "SHA-384")
    return EVP_sha384();
  if (name == "SHA-512")
    return EVP_sha512();
  return nullptr;
}

// The standard's curve names and OpenSSL's.
struct Curve {
  // `field_bytes` fixes the width of coordinates, private scalars and each half of an ECDSA
  // signature. For P-521 it is 66, since 521 bits fill 65 bytes and one bit more.
  const char* name;
  const char* group;
  int nid;
  size_t field_bytes;
};
constexpr Curve kCurves[] = {
    {"P-256", "prime256v1", NID_X9_62_prime256v1, 32},
    {"P-384", "secp384r1", NID_secp384r1, 48},
    {"P-521", "secp521r1", NID_secp521r1, 66},
};

const Curve* CurveNamed(const std::string& name) {
  for (const Curve& curve : kCurves) {
    if (name == curve.name)
      return &curve;
  }
  return nullptr;
}

// Goes from a key back to its table row by OpenSSL's group name. Null covers a key that has no
// group, such as an RSA key, and a curve outside the table.
const Curve* CurveOf(EVP_PKEY* key) {
  char group[64] = {};
  size_t length = 0;
  if (!EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof(group),
                                      &length)) {
    return nullptr;
  }
  for (const Curve& curve : kCurves) {
    if (std::strcmp(group, curve.group) == 0)
      return &curve;
  }
  return nullptr;
}

// With a width, the big-endian number is padded with leading zeros: a P-256 coordinate that fits
// in 31 bytes still gives 32, the first being 0. Without one it is as short as it can be, so the
// exponent 65537 gives the three bytes 1, 0, 1.
CryptoBytes BignumBytes(const BIGNUM* number, size_t width = 0) {
  CryptoBytes bytes(width ? width : static_cast<size_t>(BN_num_bytes(number)));
  if (width)
    BN_bn2binpad(number, bytes.data(), static_cast<int>(width));
  else
    BN_bn2bin(number, bytes.data());
  return bytes;
}

// OpenSSL allocates the number when it is handed a null pointer, so ownership is taken before
// anything else. Nothing comes back when the key lacks the parameter, as a public key lacks its
// private value.
std::optional<CryptoBytes> BignumParam(EVP_PKEY* key, const char* name, size_t width = 0) {
  BIGNUM* number = nullptr;
  if (!EVP_PKEY_get_bn_param(key, name, &number))
    return std::nullopt;
  BignumPtr owned(number);
  return BignumBytes(number, width);
}

// Reads the bytes as one unsigned big-endian number, so leading zeros make no difference. No bytes
// give zero; null means that the allocation failed.
BignumPtr ToBignum(const CryptoBytes& bytes) {
  return BignumPtr(BN_bin2bn(BytesOf(bytes), static_cast<int>(bytes.size()), nullptr));
}

// The flag decides what the material counts as. It is kept apart from the EVP_PKEY because the two
// keys of a generated pair share a single object.
std::shared_ptr<const WebCryptoKeyMaterial> PrivateKey(EVP_PKEY* key) {
  return std::make_shared<const WebCryptoKeyMaterial>(key, true);
}

std::shared_ptr<const WebCryptoKeyMaterial> PublicKey(EVP_PKEY* key) {
  return std::make_shared<const WebCryptoKeyMaterial>(key, false);
}

// Turns the builder's entries into a key of the given type. Numbers pushed as BIGNUMs are held by
// the builder as pointers only, so callers must keep them alive until this call has made the
// parameter array. `selection` tells OpenSSL whether to expect a whole pair or just a public key.
PkeyPtr KeyFromParams(const char* type, OSSL_PARAM_BLD* builder, int selection) {
  ParamsPtr params(OSSL_PARAM_BLD_to_param(builder));
  PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
      EVP_PKEY_fromdata(context.get(), &key, selection, params.get()) <= 0) {
    return nullptr;
  }
  return PkeyPtr(key);
}

// The key's public half is sound (a point on its curve, a usable modulus); with `whole`, the
// private half matches it too.
bool KeyChecks(EVP_PKEY* key, bool whole) {
  PkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context)
    return false;
  // Only exactly 1 counts as sound, because these checks also report errors with values other than
  // 0.
  return whole ? EVP_PKEY_check(context.get()) == 1 : EVP_PKEY_public_check(context.get()) == 1;
}

// Digests.

WebCryptoResult Digest(const WebCryptoRequest& request) {
  // The digest's name comes in `algorithm` here, while the keyed operations find theirs in `hash`.
  const EVP_MD* md = DigestNamed(request.algorithm);
  if (!md)
    return WebCryptoResult::Error(kNotSupportedError, "Unrecognized digest algorithm");
  // Room for the longest digest, cut afterwards to what was written: 20 bytes for SHA-1, 32 for
  // SHA-256.
  CryptoBytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (!EVP_Digest(BytesOf(request.data), request.data.size(), out.data(), &length, md, nullptr))
    return OperationFailed("The digest failed");
  out.resize(length);
  return Bytes(std::move(out));
}

// HMAC.

std::optional<CryptoBytes> Hmac(const EVP_MD* md,
                                const CryptoBytes& key,
                                const uint8_t* data,
                                size_t size) {
  // Shared by HMAC signing and both steps of HKDF. An empty key is allowed and is passed as a
  // valid pointer of length zero, since a null key has a meaning of its own in OpenSSL's HMAC
  // interface.
  CryptoBytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (!HMAC(md, BytesOf(key), static_cast<int>(key.size()), NonNull(data), size, out.data(),
            &length)) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// An unknown hash and a failed computation end in the same error, as neither yields a MAC.
WebCryptoResult HmacSign(const WebCryptoRequest& request) {
  const EVP_MD* md = DigestNamed(request.hash);
  std::optional<CryptoBytes> mac =
      md ? Hmac(md, request.key->secret(), request.data.data(), request.data.size()) : std::nullopt;
  if (!mac)
    return OperationFailed("The HMAC could not be computed");
  return Bytes(std::move(*mac));
}

// Computes the MAC anew and compares. The lengths are compared first, which also keeps the byte
// comparison within the signature. CRYPTO_memcmp takes the same time wherever the bytes differ, so
// the timing does not tell how much of a guess was right.
WebCryptoResult HmacVerify(const WebCryptoRequest& request) {
  WebCryptoResult mac = HmacSign(request);
  if (!mac.ok())
    return mac;
  return Boolean(mac.bytes.size() == request.signature.size() &&
                 CRYPTO_memcmp(mac.bytes.data(), BytesOf(request.signature), mac.bytes.size()) ==
                     0);
}

// AES.

const EVP_CIPHER* AesCipher(const std::string& mode, size_t key_bytes) {
  // Picks the cipher by mode and key length. 16, 24 and 32 bytes give 128, 192 and 256 bits and so
  // columns 0, 1 and 2; any other length gives null, which is where a key of unfit size is caught,
  // since importing does not check it.
  const int bits = static_cast<int>(key_bytes * 8);
  struct Row {
    const char* mode;
    const EVP_CIPHER* (*ciphers[3])();
  };
  static const Row kRows[] = {
      {"AES-CBC", {EVP_aes_128_cbc, EVP_aes_192_cbc, EVP_aes_256_cbc}},
      {"AES-CTR", {EVP_aes_128_ctr, EVP_aes_192_ctr, EVP_aes_256_ctr}},
      {"AES-GCM", {EVP_aes_128_gcm, EVP_aes_192_gcm, EVP_aes_256_gcm}},
      {"AES-KW", {EVP_aes_128_wrap, EVP_aes_192_wrap, EVP_aes_256_wrap}},
  };
  const int index = bits == 128 ? 0 : bits == 192 ? 1 : bits == 256 ? 2 : -1;
  if (index < 0)
    return nullptr;
  for (const Row& row : kRows) {
    if (mode == row.mode)
      return row.ciphers[index]();
  }
  return nullptr;
}

// Runs `cipher` over `input` in one pass; `prepare` sets what the mode needs once the key and
// IV are in.
std::optional<CryptoBytes> RunCipher(const EVP_CIPHER* cipher,
                                     bool encrypt,
                                     const CryptoBytes& key,
                                     const uint8_t* iv,
                                     const uint8_t* input,
                                     size_t size,
                                     const std::function<bool(EVP_CIPHER_CTX*)>& prepare) {
  // Returns nothing on any failure, including a padding or integrity check that fails at the end
  // of a decryption; output produced up to then is discarded.
  CipherCtxPtr context(EVP_CIPHER_CTX_new());
  if (!context)
    return std::nullopt;
  // OpenSSL refuses its key wrap ciphers through this interface unless the flag is set. It has to
  // come before the cipher is chosen and makes no difference to the other modes.
  EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
  if (!EVP_CipherInit_ex(context.get(), cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0))
    return std::nullopt;
  // At this point the cipher is chosen but neither key nor IV is set, so the hook can change
  // settings that these depend on.
  if (prepare && !prepare(context.get()))
    return std::nullopt;
  // The null cipher keeps the one chosen above. A null IV, as key wrapping passes, leaves the
  // mode's default in place.
  if (!EVP_CipherInit_ex(context.get(), nullptr, nullptr, BytesOf(key), iv, encrypt ? 1 : 0))
    return std::nullopt;
  // Leaves room for what a mode adds. Sixteen bytes under AES-CBC get a full block of padding and
  // come out as 32, well within the 16 + 16 + 16 reserved; key wrapping adds 8.
  CryptoBytes out(size + static_cast<size_t>(EVP_CIPHER_get_block_size(cipher)) + 16);
  int written = 0;
  int total = 0;
  // With no input the update is left out, but the final step still runs: an empty text under
  // AES-CBC encrypts to one block of padding.
  if (size > 0) {
    if (!EVP_CipherUpdate(context.get(), out.data(), &written, input, static_cast<int>(size)))
      return std::nullopt;
    total = written;
  }
  if (!EVP_CipherFinal_ex(context.get(), out.data() + total, &written))
    return std::nullopt;
  out.resize(static_cast<size_t>(total + written));
  return out;
}

// Does not use RunCipher, because GCM also has additional data and a tag, each with its own place
// in the sequence. The tag lies after the ciphertext: 20 bytes with a 128-bit tag encrypt to 36,
// and decrypting splits those 36 into 20 and 16 again.
WebCryptoResult AesGcm(const WebCryptoRequest& request, bool encrypt) {
  const CryptoBytes& key = request.key->secret();
  const EVP_CIPHER* cipher = AesCipher("AES-GCM", key.size());
  const size_t tag_bytes = request.tag_length / 8;
  if (!cipher || request.iv.empty())
    return OperationFailed("The AES-GCM parameters are not usable");
  const CryptoInput& data = request.data;
  // Must come before the subtraction below, which would otherwise wrap around, as the sizes are
  // unsigned.
  if (!encrypt && data.size() < tag_bytes)
    return OperationFailed("The data is shorter than its authentication tag");
  const size_t body = encrypt ? data.size() : data.size() - tag_bytes;
  CipherCtxPtr context(EVP_CIPHER_CTX_new());
  int written = 0;
  // The cipher is set first, then the IV's length, then key and IV together. The length has to be
  // known before the IV is read, because OpenSSL would otherwise take its default of 12 bytes.
  if (!context ||
      !EVP_CipherInit_ex(context.get(), cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) ||
      !EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN,
                           static_cast<int>(request.iv.size()), nullptr) ||
      !EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), request.iv.data(),
                         encrypt ? 1 : 0)) {
    return OperationFailed("AES-GCM could not start");
  }
  // A null output pointer marks the bytes as additional data: they are authenticated but produce
  // no output. This has to happen before the first byte of the body.
  if (!request.additional_data.empty() &&
      !EVP_CipherUpdate(context.get(), nullptr, &written, request.additional_data.data(),
                        static_cast<int>(request.additional_data.size()))) {
    return OperationFailed("AES-GCM could not take the additional data");
  }
  CryptoBytes out(body + tag_bytes);
  int total = 0;
  if (body > 0) {
    if (!EVP_CipherUpdate(context.get(), out.data(), &written, data.data(),
                          static_cast<int>(body))) {
      return OperationFailed("AES-GCM failed");
    }
    total = written;
  }
  // The expected tag has to be in place before the final step, which is where it is compared.
  if (!encrypt) {
    CryptoBytes tag(data.data() + body, data.data() + data.size());
    if (!EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_bytes),
                             tag.data())) {
      return OperationFailed("AES-GCM could not take the tag");
    }
  }
  // For decryption this is the authentication. The plaintext already sits in `out`, so returning
  // here is what keeps unauthenticated data from the caller.
  if (!EVP_CipherFinal_ex(context.get(), out.data() + total, &written))
    return OperationFailed("The data could not be decrypted");
  total += written;
  // The tag exists only once the final step has run. It goes directly behind the ciphertext, in
  // the space that was reserved for it.
  if (encrypt) {
    if (!EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_bytes),
                             out.data() + total)) {
      return OperationFailed("AES-GCM could not make the tag");
    }
    total += static_cast<int>(tag_bytes);
  }
  out.resize(static_cast<size_t>(total));
  return Bytes(std::move(out));
}

// The IV must be exactly one block, as RunCipher passes on its address without a length. Bad
// parameters and bad padding end in the same error.
WebCryptoResult AesCbc(const WebCryptoRequest& request, bool encrypt) {
  const CryptoBytes& key = request.key->secret();
  const EVP_CIPHER* cipher = AesCipher("AES-CBC", key.size());
  std::optional<CryptoBytes> out =
      cipher && request.iv.size() == 16
          ? RunCipher(cipher, encrypt, key, request.iv.data(), request.data.data(),
                      request.data.size(), nullptr)
          : std::nullopt;
  if (!out)
    return OperationFailed(encrypt ? "The data could not be encrypted"
                                   : "The data could not be decrypted");
  return Bytes(std::move(*out));
}

// AES-CTR increments only the counter block's low `counter_length` bits, which wrap to zero
// alone; OpenSSL's counter is the whole block, so the input is cut where those bits wrap and the
// rest runs from a block whose counter bits are zero. A counter that would come back to its
// first value is refused, as that would reuse a key stream.
WebCryptoResult AesCtr(const WebCryptoRequest& request) {
  const CryptoBytes& key = request.key->secret();
  const EVP_CIPHER* cipher = AesCipher("AES-CTR", key.size());
  // The width of the counter part in bits; what lies above it in the block is a fixed nonce.
  const uint32_t bits = request.counter_length;
  if (!cipher || request.counter.size() != 16 || bits == 0 || bits > 128)
    return OperationFailed("The AES-CTR parameters are not usable");
  using Wide = unsigned __int128;
  // Reads the 16 bytes as one big-endian number, so that the counter bits can be masked off
  // arithmetically.
  Wide counter = 0;
  for (uint8_t byte : request.counter)
    counter = (counter << 8) | byte;
  // A shift by the full 128 bits would be undefined, so that width gets its all-ones mask
  // separately.
  const Wide mask = bits == 128 ? ~Wide(0) : ((Wide(1) << bits) - 1);
  const Wide low = counter & mask;
  // Rounded up, since a partial last block uses up a counter value too: 100 bytes take 7 blocks.
  const Wide blocks = (request.data.size() + 15) / 16;
  // Blocks left before the counter bits wrap, and the most the counter can give.
  const Wide before_wrap = bits == 128 ? ~Wide(0) - low + 1 : (mask - low) + 1;
  // With 4 counter bits the mask is 15, so at most 16 blocks, or 256 bytes, are accepted. For 128
  // bits `mask + 1` would itself wrap to 0, which is why that width is left out.
  if (bits < 128 && blocks > mask + 1)
    return OperationFailed("The counter would repeat");
  // With 4 counter bits standing at 14, two blocks remain before the wrap. For 100 bytes the first
  // run takes 32 and the second the other 68. A `before_wrap` of 0 arises only for a 128-bit
  // counter that starts at zero; its true value, 2 to the 128th, does not fit, and no cut is
  // needed.
  const size_t first = before_wrap >= blocks || before_wrap == 0
                           ? request.data.size()
                           : static_cast<size_t>(before_wrap) * 16;
  // Encrypting and decrypting are the same operation in this mode, both combining the data with a
  // key stream, hence the fixed direction.
  std::optional<CryptoBytes> out =
      RunCipher(cipher, true, key, request.counter.data(), request.data.data(), first, nullptr);
  if (out && first < request.data.size()) {
    CryptoBytes wrapped(16);
    // Clears the counter bits and keeps the nonce above them. The loop writes the number back in
    // big-endian order, with the lowest byte at index 15.
    const Wide start = counter & ~mask;
    for (int i = 15; i >= 0; --i)
      wrapped[static_cast<size_t>(i)] = static_cast<uint8_t>(start >> (8 * (15 - i)));
    // The first run ends on a block boundary, so the second starts with a fresh key stream block
    // and the two outputs can simply be joined.
    std::optional<CryptoBytes> rest =
        RunCipher(cipher, true, key, wrapped.data(), request.data.data() + first,
                  request.data.size() - first, nullptr);
    if (!rest)
      return OperationFailed("AES-CTR failed");
    out->insert(out->end(), rest->begin(), rest->end());
  }
  if (!out)
    return OperationFailed("AES-CTR failed");
  return Bytes(std::move(*out));
}

// Wrapping adds an 8-byte integrity block, so a 16-byte key becomes 24 bytes and unwrapping 24
// gives 16 back. Unwrapping checks that block, and a wrong key or altered data therefore fails
// instead of giving other bytes.
WebCryptoResult AesKw(const WebCryptoRequest& request, bool wrap) {
  const CryptoBytes& key = request.key->secret();
  const EVP_CIPHER* cipher = AesCipher("AES-KW", key.size());
  const size_t size = request.data.size();
  // The lower bounds are those two sizes: two 8-byte units to wrap, three to unwrap.
  if (!cipher || size % 8 != 0 || size < (wrap ? 16u : 24u))
    return OperationFailed("AES-KW takes a multiple of 8 bytes, at least 16");
  std::optional<CryptoBytes> out =
      RunCipher(cipher, wrap, key, nullptr, request.data.data(), size, nullptr);
  if (!out)
    return OperationFailed(wrap ? "The key could not be wrapped"
                                : "The key could not be unwrapped");
  return Bytes(std::move(*out));
}

// Key generation.

WebCryptoResult GenerateSecret(const WebCryptoRequest& request) {
  // `length` counts bytes here, unlike in the derivations, where the same field counts bits.
  // Passing 256 for a 256-bit key would give one of 256 bytes. Without a length the secret is
  // empty.
  CryptoBytes secret(request.length.value_or(0));
  if (!FillRandomBytes(secret.data(), secret.size()))
    return OperationFailed("No random bytes are available");
  return Keys({std::make_shared<const WebCryptoKeyMaterial>(std::move(secret))});
}

// Serves both ECDSA and ECDH, as their keys differ in nothing but their use.
WebCryptoResult GenerateEc(const WebCryptoRequest& request) {
  const Curve* curve = CurveNamed(request.named_curve);
  if (!curve)
    return WebCryptoResult::Error(kNotSupportedError, "Unrecognized named curve");
  PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve->group));
  if (!key)
    return OperationFailed("The key pair could not be generated");
  // Public key first, which is the order the script receives. Each material takes its own
  // reference to the one EVP_PKEY, so either may outlive the other, and the local owner drops its
  // reference on return.
  return Keys({PublicKey(key.get()), PrivateKey(key.get())});
}

WebCryptoResult GenerateRsa(const WebCryptoRequest& request) {
  // The exponents every implementation takes; others make keys that some peers refuse.
  BignumPtr exponent = ToBignum(request.public_exponent);
  // The test is on the number and not on its bytes, so 65537 is accepted with leading zeros too.
  const bool usual_exponent =
      exponent && (BN_is_word(exponent.get(), 3) || BN_is_word(exponent.get(), 65537));
  const uint32_t bits = request.modulus_length;
  // Sizes are checked before any work, since generation time grows steeply with the modulus.
  // Within these limits OpenSSL may still refuse a size, which then shows as the failure below.
  if (!usual_exponent || bits < 256 || bits > 16384 || bits % 8 != 0)
    return OperationFailed("The modulus length or public exponent is not usable");
  PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* made = nullptr;
  // The set1 call leaves the exponent ours, so its owner still frees it. A null `made` tells
  // OpenSSL to allocate the key.
  if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), static_cast<int>(bits)) <= 0 ||
      EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) <= 0 ||
      EVP_PKEY_generate(context.get(), &made) <= 0) {
    return OperationFailed("The key pair could not be generated");
  }
  PkeyPtr key(made);
  return Keys({PublicKey(key.get()), PrivateKey(key.get())});
}

// Keys in their formats.

// The key must be of `type` ("RSA" or "EC"), and for EC on `named_curve`.
bool KeyIsOf(EVP_PKEY* key, const WebCryptoRequest& request, bool rsa) {
  // Takes only keys marked as plain RSA; one whose encoding limits it to RSA-PSS has a different
  // id and is refused.
  if (rsa)
    return EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC)
    return false;
  const Curve* curve = CurveOf(key);
  return curve && request.named_curve == curve->name;
}

// Reads PKCS #8 for a private key and SPKI for a public one, the format having been narrowed to
// these two by ImportKey. The checks go from the encoding to the algorithm and curve, then to the
// point itself.
WebCryptoResult ImportDer(const WebCryptoRequest& request, bool rsa) {
  const CryptoInput& der = request.data;
  const unsigned char* cursor = BytesOf(der);
  const unsigned char* const end = cursor + der.size();
  PkeyPtr key;
  const bool is_private = request.format == "pkcs8";
  if (is_private) {
    Pkcs8Ptr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(der.size())));
    // The decoder moves the cursor past what it read. Stopping short of the end means that extra
    // bytes follow the structure, and such input is refused.
    if (info && cursor == end)
      key.reset(EVP_PKCS82PKEY(info.get()));
  } else {
    key.reset(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())));
    if (cursor != end)
      key.reset();
  }
  if (!key)
    return DataFailed("The key data could not be read");
  if (!KeyIsOf(key.get(), request, rsa))
    return DataFailed("The key is not of the algorithm asked for");
  // Tests the public half alone, for private keys as well.
  if (!rsa && !KeyChecks(key.get(), false))
    return DataFailed("The key's point is not on its curve");
  return Keys({is_private ? PrivateKey(key.get()) : PublicKey(key.get())});
}

// An EC key from its public point (SEC1 encoded) and, for a private key, its scalar.
PkeyPtr EcKeyFrom(const Curve& curve, const CryptoBytes& point, const BIGNUM* scalar) {
  // A null `scalar` gives a public key. The scalar is not copied by the builder, so it has to live
  // until KeyFromParams returns, which the callers ensure by owning it. Null comes back for a
  // point that cannot be decoded or is not on the curve.
  ParamBldPtr builder(OSSL_PARAM_BLD_new());
  if (!builder ||
      !OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, curve.group, 0) ||
      !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, BytesOf(point),
                                        point.size()) ||
      (scalar && !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar))) {
    return nullptr;
  }
  PkeyPtr key = KeyFromParams("EC", builder.get(), scalar ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY);
  // Covers only the point. Whether the scalar belongs to it is for the caller to establish, as
  // ImportEcJwk does beforehand.
  if (key && !KeyChecks(key.get(), false))
    return nullptr;
  return key;
}

// The uncompressed point of `scalar` times the curve's generator.
std::optional<CryptoBytes> PublicPointOf(const Curve& curve, const BIGNUM* scalar) {
  EcGroupPtr group(EC_GROUP_new_by_curve_name(curve.nid));
  EcPointPtr point(group ? EC_POINT_new(group.get()) : nullptr);
  // The scalar in this position multiplies the generator; the null arguments after it leave out a
  // second point.
  if (!point || !EC_POINT_mul(group.get(), point.get(), scalar, nullptr, nullptr, nullptr))
    return std::nullopt;
  // One format byte and two coordinates: 65 bytes for P-256, 133 for P-521. A scalar of zero gives
  // the point at infinity, which encodes to a single byte, so the size comparison rejects it.
  CryptoBytes out(1 + 2 * curve.field_bytes);
  if (EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, out.data(),
                         out.size(), nullptr) != out.size()) {
    return std::nullopt;
  }
  return out;
}

// The pointer leads into the request's own map and stays valid as long as the request does. Null
// means that the member is absent, which is distinct from one that is present but empty.
const CryptoBytes* JwkMember(const WebCryptoRequest& request, const char* name) {
  auto it = request.jwk.find(name);
  return it == request.jwk.end() ? nullptr : &it->second;
}

// Builds the key from x and y, with d deciding whether it is private. The coordinates must come at
// their full width: 31 bytes for P-256 are refused even where a leading zero would make up the
// difference.
WebCryptoResult ImportEcJwk(const WebCryptoRequest& request) {
  const Curve* curve = CurveNamed(request.named_curve);
  const CryptoBytes* x = JwkMember(request, "x");
  const CryptoBytes* y = JwkMember(request, "y");
  const CryptoBytes* d = JwkMember(request, "d");
  if (!curve || !x || !y || x->size() != curve->field_bytes || y->size() != curve->field_bytes ||
      (d && d->size() != curve->field_bytes)) {
    return DataFailed("The JSON Web Key's coordinates do not fit its curve");
  }
  // The encoding is the byte 4 followed by x and y, the same form PublicPointOf produces, so the
  // two can be compared byte by byte.
  CryptoBytes point = {POINT_CONVERSION_UNCOMPRESSED};
  point.insert(point.end(), x->begin(), x->end());
  point.insert(point.end(), y->begin(), y->end());
  BignumPtr scalar = d ? ToBignum(*d) : nullptr;
  // Multiplies the generator by d and expects the given point. Without this a mismatched pair
  // would pass, since EcKeyFrom checks only the public half.
  if (d) {
    std::optional<CryptoBytes> derived = PublicPointOf(*curve, scalar.get());
    if (!derived || *derived != point)
      return DataFailed("The JSON Web Key's private key does not match its public key");
  }
  PkeyPtr key = EcKeyFrom(*curve, point, scalar.get());
  if (!key)
    return DataFailed("The JSON Web Key is not a key of its curve");
  return Keys({d ? PrivateKey(key.get()) : PublicKey(key.get())});
}

// A raw key is just the encoded point, so the result is always public. An unknown curve and a bad
// point share one error.
WebCryptoResult ImportEcRaw(const WebCryptoRequest& request) {
  const Curve* curve = CurveNamed(request.named_curve);
  PkeyPtr key = curve ? EcKeyFrom(*curve, request.data.ToBytes(), nullptr) : nullptr;
  if (!key)
    return DataFailed("The key data is not a point of the curve");
  return Keys({PublicKey(key.get())});
}

WebCryptoResult ImportRsaJwk(const WebCryptoRequest& request) {
  static constexpr const char* kPrivateMembers[][2] = {
      {"d", OSSL_PKEY_PARAM_RSA_D},          {"p", OSSL_PKEY_PARAM_RSA_FACTOR1},
      {"q", OSSL_PKEY_PARAM_RSA_FACTOR2},    {"dp", OSSL_PKEY_PARAM_RSA_EXPONENT1},
      {"dq", OSSL_PKEY_PARAM_RSA_EXPONENT2}, {"qi", OSSL_PKEY_PARAM_RSA_COEFFICIENT1},
  };
  // Both are required for either kind of key, and d alone then decides whether the rest is read as
  // a private key.
  const CryptoBytes* n = JwkMember(request, "n");
  const CryptoBytes* e = JwkMember(request, "e");
  if (!n || !e || n->empty() || e->empty())
    return DataFailed("The JSON Web Key has no modulus or exponent");
  const bool is_private = JwkMember(request, "d") != nullptr;
  ParamBldPtr builder(OSSL_PARAM_BLD_new());
  // Keeps each number alive until the key is built, as the builder stores only their addresses.
  // Growing the vector moves the owners but not the numbers, so those addresses stay good.
  std::vector<BignumPtr> numbers;
  auto push = [&](const char* name, const CryptoBytes& bytes) {
    numbers.push_back(ToBignum(bytes));
    return numbers.back() && OSSL_PARAM_BLD_push_BN(builder.get(), name, numbers.back().get());
  };
  if (!builder || !push(OSSL_PKEY_PARAM_RSA_N, *n) || !push(OSSL_PKEY_PARAM_RSA_E, *e))
    return OperationFailed("The key could not be built");
  if (is_private) {
    // Only keys with all their factors are taken: the one-factor form is refused as other
    // implementations refuse it.
    for (const auto& [member, param] : kPrivateMembers) {
      // The first member missing, in the table's order, is the one named in the error. An empty
      // value counts as missing.
      const CryptoBytes* value = JwkMember(request, member);
      if (!value || value->empty())
        return DataFailed(std::string("The JSON Web Key has no \"") + member + "\" member");
      if (!push(param, *value))
        return OperationFailed("The key could not be built");
    }
  }
  PkeyPtr key =
      KeyFromParams("RSA", builder.get(), is_private ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY);
  // A private key is checked as a whole, so factors that do not multiply to the modulus are
  // refused; a public key gets the lighter check.
  if (!key || !KeyChecks(key.get(), is_private))
    return DataFailed("The JSON Web Key is not a usable RSA key");
  return Keys({is_private ? PrivateKey(key.get()) : PublicKey(key.get())});
}

// The prefix takes in each AES mode, so a new one needs no change here.
bool IsSecretAlgorithm(const std::string& algorithm) {
  return algorithm.rfind("AES-", 0) == 0 || algorithm == "HMAC" || algorithm == "PBKDF2" ||
         algorithm == "HKDF";
}

// For secrets the data is taken as the key whatever the format says, and its length is not
// examined. The other algorithms split into RSA and elliptic curves by the "RSA" prefix, which
// covers the signature and the encryption schemes alike.
WebCryptoResult ImportKey(const WebCryptoRequest& request) {
  if (IsSecretAlgorithm(request.algorithm))
    return Keys({std::make_shared<const WebCryptoKeyMaterial>(request.data.ToBytes())});
  const bool rsa = request.algorithm.rfind("RSA", 0) == 0;
  if (request.format == "spki" || request.format == "pkcs8")
    return ImportDer(request, rsa);
  if (request.format == "jwk")
    return rsa ? ImportRsaJwk(request) : ImportEcJwk(request);
  // A raw key is a bare curve point, a form RSA does not have, so a raw RSA import ends in the
  // error below.
  if (request.format == "raw" && !rsa)
    return ImportEcRaw(request);
  return WebCryptoResult::Error(kNotSupportedError, "The key format is not supported");
}

template <typename Encoder>
WebCryptoResult Encoded(Encoder encode, EVP_PKEY* key) {
  // Null asks the encoder to allocate the buffer, which is copied and then freed here. An encoder
  // returns zero or less for failure, and the PKCS #8 one uses 0 to say that no structure could be
  // made.
  unsigned char* der = nullptr;
  const int length = encode(key, &der);
  if (length <= 0)
    return OperationFailed("The key could not be exported");
  CryptoBytes bytes(der, der + length);
  OPENSSL_free(der);
  return Bytes(std::move(bytes));
}

// Gives the members as raw bytes under their JSON names; turning them into text is left to the
// receiver. The private members are added only when the material is marked private, because a
// public key of a generated pair shares an EVP_PKEY that holds them as well.
WebCryptoResult ExportJwk(const WebCryptoKeyMaterial& material) {
  EVP_PKEY* key = material.key();
  WebCryptoResult result;
  result.kind = WebCryptoResult::Kind::kJwk;
  std::vector<std::pair<const char*, const char*>> members;
  // Stays 0 for RSA, whose numbers are written without leading zeros. An EC key sets it to the
  // curve's field size, so x, y and d come out at the full width that ImportEcJwk demands.
  size_t width = 0;
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) {
    members = {{"n", OSSL_PKEY_PARAM_RSA_N}, {"e", OSSL_PKEY_PARAM_RSA_E}};
    if (material.is_private()) {
      members.insert(members.end(), {{"d", OSSL_PKEY_PARAM_RSA_D},
                                     {"p", OSSL_PKEY_PARAM_RSA_FACTOR1},
                                     {"q", OSSL_PKEY_PARAM_RSA_FACTOR2},
                                     {"dp", OSSL_PKEY_PARAM_RSA_EXPONENT1},
                                     {"dq", OSSL_PKEY_PARAM_RSA_EXPONENT2},
                                     {"qi", OSSL_PKEY_PARAM_RSA_COEFFICIENT1}});
    }
  } else {
    const Curve* curve = CurveOf(key);
    if (!curve)
      return OperationFailed("The key could not be exported");
    width = curve->field_bytes;
    members = {{"x", OSSL_PKEY_PARAM_EC_PUB_X}, {"y", OSSL_PKEY_PARAM_EC_PUB_Y}};
    if (material.is_private())
      members.emplace_back("d", OSSL_PKEY_PARAM_PRIV_KEY);
  }
  for (const auto& [member, param] : members) {
    std::optional<CryptoBytes> value = BignumParam(key, param, width);
    if (!value)
      return OperationFailed(std::string("The key's \"") + member + "\" could not be read");
    result.jwk[member] = std::move(*value);
  }
  return result;
}

// Each format goes with one kind of key: SPKI and raw with public ones, PKCS #8 with private ones,
// and a JSON Web Key with both. A mismatch falls through to the error at the end. Whether the key
// may be exported at all is not decided here.
WebCryptoResult ExportKey(const WebCryptoRequest& request) {
  const WebCryptoKeyMaterial& material = *request.key;
  EVP_PKEY* key = material.key();
  // No EVP_PKEY means a secret, whose bytes are returned whatever the format.
  if (!key)
    return Bytes(material.secret());
  if (request.format == "spki" && !material.is_private())
    return Encoded([](EVP_PKEY* k, unsigned char** out) { return i2d_PUBKEY(k, out); }, key);
  if (request.format == "pkcs8" && material.is_private()) {
    return Encoded(
        [](EVP_PKEY* k, unsigned char** out) {
          Pkcs8Ptr info(EVP_PKEY2PKCS8(k));
          return info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), out) : 0;
        },
        key);
  }
  if (request.format == "jwk")
    return ExportJwk(material);
  if (request.format == "raw" && !material.is_private() &&
      EVP_PKEY_get_base_id(key) == EVP_PKEY_EC) {
    const Curve* curve = CurveOf(key);
    // Sized for an uncompressed point; without a known curve it stays empty and the next test
    // returns the error before anything is read.
    CryptoBytes point(curve ? 1 + 2 * curve->field_bytes : 0);
    size_t length = 0;
    if (!curve || !EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point.data(),
                                                   point.size(), &length)) {
      return OperationFailed("The key could not be exported");
    }
    point.resize(length);
    return Bytes(std::move(point));
  }
  return WebCryptoResult::Error("InvalidAccessError", "The key cannot be exported in this format");
}

// Signatures.

// Signs or verifies `data` with `key` under `md`; `prepare` sets the RSA padding.
std::optional<CryptoBytes> DigestSign(EVP_PKEY* key,
                                      const EVP_MD* md,
                                      const CryptoInput& data,
                                      const std::function<bool(EVP_PKEY_CTX*)>& prepare) {
  // The padding hook has to run between initialising and signing. It gets a key context that
  // belongs to the digest context, so it must not free it.
  MdCtxPtr context(EVP_MD_CTX_new());
  EVP_PKEY_CTX* key_context = nullptr;
  size_t length = 0;
  if (!context || EVP_DigestSignInit(context.get(), &key_context, md, nullptr, key) <= 0 ||
      (prepare && !prepare(key_context)) ||
      EVP_DigestSign(context.get(), nullptr, &length, BytesOf(data), data.size()) <= 0) {
    return std::nullopt;
  }
  // The first call gave only an upper bound. An ECDSA signature in DER varies in length, so the
  // second call's figure is what the result is cut to.
  CryptoBytes signature(length);
  if (EVP_DigestSign(context.get(), signature.data(), &length, BytesOf(data), data.size()) <= 0)
    return std::nullopt;
  signature.resize(length);
  return signature;
}

bool DigestVerify(EVP_PKEY* key,
                  const EVP_MD* md,
                  const CryptoBytes& signature,
                  const CryptoInput& data,
                  const std::function<bool(EVP_PKEY_CTX*)>& prepare) {
  MdCtxPtr context(EVP_MD_CTX_new());
  EVP_PKEY_CTX* key_context = nullptr;
  // Exactly 1 means a valid signature. A mismatch, a malformed signature and a failed setup all
  // come back as false, so the caller cannot tell them apart.
  return context && EVP_DigestVerifyInit(context.get(), &key_context, md, nullptr, key) > 0 &&
         (!prepare || prepare(key_context)) &&
         EVP_DigestVerify(context.get(), BytesOf(signature), signature.size(), BytesOf(data),
                          data.size()) == 1;
}

// Captures plain values and not the request, so the returned function does not depend on the
// request's lifetime. Signing and verifying both use it, which keeps their settings equal.
std::function<bool(EVP_PKEY_CTX*)> RsaPadding(const WebCryptoRequest& request, const EVP_MD* md) {
  const bool pss = request.algorithm == "RSA-PSS";
  const int salt = static_cast<int>(request.salt_length);
  return [pss, salt, md](EVP_PKEY_CTX* context) {
    if (!pss)
      return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0;
    // The PSS padding must be set first, as OpenSSL takes a salt length only under it. The mask
    // function uses the same hash as the message, and because the salt length is explicit, a
    // signature made with another one does not verify.
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PSS_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(context, salt) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(context, md) > 0;
  };
}

// ECDSA needs a conversion afterwards, since OpenSSL delivers DER and the caller expects two
// numbers of fixed width. RSA signatures are passed on as they are.
WebCryptoResult Sign(const WebCryptoRequest& request) {
  const EVP_MD* md = DigestNamed(request.hash);
  EVP_PKEY* key = request.key->key();
  if (!md || !key)
    return OperationFailed("The signature could not be made");
  if (request.algorithm == "ECDSA") {
    std::optional<CryptoBytes> der = DigestSign(key, md, request.data, nullptr);
    const Curve* curve = CurveOf(key);
    // The decoder advances this pointer, so it gets a copy of the address and not the container's
    // own.
    const unsigned char* cursor = der ? der->data() : nullptr;
    EcdsaSigPtr signature(der ? d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der->size()))
                              : nullptr);
    if (!signature || !curve)
      return OperationFailed("The signature could not be made");
    // The standard's form: r and s, each as wide as the curve's order.
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(signature.get(), &r, &s);
    // Padding each half to full width is what makes the result splittable: 64 bytes for P-256, 132
    // for P-521, however small r or s happens to be.
    CryptoBytes out = BignumBytes(r, curve->field_bytes);
    CryptoBytes s_bytes = BignumBytes(s, curve->field_bytes);
    out.insert(out.end(), s_bytes.begin(), s_bytes.end());
    return Bytes(std::move(out));
  }
  std::optional<CryptoBytes> signature = DigestSign(key, md, request.data, RsaPadding(request, md));
  if (!signature)
    return OperationFailed("The signature could not be made");
  return Bytes(std::move(*signature));
}

// A signature that does not match is an answer, false, while an unusable hash or key is an error.
WebCryptoResult Verify(const WebCryptoRequest& request) {
  const EVP_MD* md = DigestNamed(request.hash);
  EVP_PKEY* key = request.key->key();
  if (!md || !key)
    return OperationFailed("The signature could not be checked");
  if (request.algorithm == "ECDSA") {
    const Curve* curve = CurveOf(key);
    const CryptoBytes& raw = request.signature;
    // Any other length cannot be a valid signature, so this is a plain false. The check also
    // guarantees that both halves can be read below.
    if (!curve || raw.size() != 2 * curve->field_bytes)
      return Boolean(false);
    const int half = static_cast<int>(curve->field_bytes);
    EcdsaSigPtr signature(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(raw.data(), half, nullptr);
    BIGNUM* s = BN_bin2bn(raw.data() + half, half, nullptr);
    // Once ECDSA_SIG_set0 succeeds the signature owns r and s. Only when this condition fails are
    // they still ours to free, and BN_free accepts null for whichever was not made.
    if (!signature || !r || !s || !ECDSA_SIG_set0(signature.get(), r, s)) {
      BN_free(r);
      BN_free(s);
      return OperationFailed("The signature could not be checked");
    }
    // Back to DER, the only form that the verify call reads; the reverse of what Sign does.
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature.get(), &der);
    if (length <= 0)
      return OperationFailed("The signature could not be checked");
    CryptoBytes der_bytes(der, der + length);
    OPENSSL_free(der);
    return Boolean(DigestVerify(key, md, der_bytes, request.data, nullptr));
  }
  return Boolean(DigestVerify(key, md, request.signature, request.data, RsaPadding(request, md)));
}

// RSA-OAEP.

WebCryptoResult RsaOaep(const WebCryptoRequest& request, bool encrypt) {
  const EVP_MD* md = DigestNamed(request.hash);
  EVP_PKEY* key = request.key->key();
  PkeyCtxPtr context(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr) : nullptr);
  // The operation has to be initialised before its parameters are set. The one hash serves both
  // for the label and for the mask function, so both sides must agree on just one name.
  if (!md || !context ||
      (encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) <=
          0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), md) <= 0 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), md) <= 0) {
    return OperationFailed("RSA-OAEP could not start");
  }
  if (!request.label.empty()) {
    // OpenSSL takes the label's memory over.
    void* label = OPENSSL_memdup(request.label.data(), request.label.size());
    // On success the context owns the copy and frees it later; on failure it is still ours, so it
    // is released here. An empty label needs no call, as that is the default.
    if (!label || EVP_PKEY_CTX_set0_rsa_oaep_label(context.get(), label,
                                                   static_cast<int>(request.label.size())) <= 0) {
      OPENSSL_free(label);
      return OperationFailed("RSA-OAEP could not take the label");
    }
  }
  // Called twice, first with a null output to learn the size needed and then to do the work.
  auto run = [&](unsigned char* out, size_t* length) {
    return encrypt ? EVP_PKEY_encrypt(context.get(), out, length, BytesOf(request.data),
                                      request.data.size())
                   : EVP_PKEY_decrypt(context.get(), out, length, BytesOf(request.data),
                                      request.data.size());
  };
  size_t length = 0;
  if (run(nullptr, &length) <= 0)
    return OperationFailed(encrypt ? "The data could not be encrypted"
                                   : "The data could not be decrypted");
  CryptoBytes out(length);
  if (run(out.data(), &length) <= 0)
    return OperationFailed(encrypt ? "The data could not be encrypted"
                                   : "The data could not be decrypted");
  // When decrypting, the first size was only an upper limit set by the modulus; the message itself
  // is shorter.
  out.resize(length);
  return Bytes(std::move(out));
}

// Derivations.

// `bits` of `derived`: whole bytes, the last one's unused low bits cleared.
CryptoBytes TruncateToBits(CryptoBytes derived, uint32_t bits) {
  // For 521 bits this keeps 66 bytes. 521 % 8 is 1, so the last byte is masked with 0xff shifted
  // left by 7, which leaves only its top bit. For 0 bits nothing remains, and the mask is skipped,
  // so `back` is never called on an empty container. Callers make sure that enough bytes are
  // there, since resizing would otherwise add zeros.
  derived.resize((bits + 7) / 8);
  if (bits % 8)
    derived.back() &= static_cast<uint8_t>(0xff << (8 - bits % 8));
  return derived;
}

WebCryptoResult EcdhDerive(const WebCryptoRequest& request) {
  EVP_PKEY* key = request.key->key();
  EVP_PKEY* peer = request.public_key ? request.public_key->key() : nullptr;
  PkeyCtxPtr context(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr) : nullptr);
  size_t length = 0;
  // Setting the peer also fails when its curve differs from the key's, so mismatched keys end in
  // this error.
  if (!context || !peer || EVP_PKEY_derive_init(context.get()) <= 0 ||
      EVP_PKEY_derive_set_peer(context.get(), peer) <= 0 ||
      EVP_PKEY_derive(context.get(), nullptr, &length) <= 0) {
    return OperationFailed("The shared secret could not be derived");
  }
  CryptoBytes secret(length);
  if (EVP_PKEY_derive(context.get(), secret.data(), &length) <= 0)
    return OperationFailed("The shared secret could not be derived");
  secret.resize(length);
  // No length asks for the whole secret, 32 bytes for P-256. A given one may be any number of
  // bits, not just whole bytes.
  if (!request.length)
    return Bytes(std::move(secret));
  // P-521 gives 66 bytes, so up to 528 bits may be asked for there; more is refused and not filled
  // up.
  if (*request.length > secret.size() * 8)
    return OperationFailed("The length is longer than the shared secret");
  return Bytes(TruncateToBits(std::move(secret), *request.length));
}

WebCryptoResult Pbkdf2(const WebCryptoRequest& request) {
  const EVP_MD* md = DigestNamed(request.hash);
  // `length` is in bits and only whole bytes are derived: 256 gives 32 bytes, and a remainder
  // would be dropped.
  const uint32_t bits = request.length.value_or(0);
  CryptoBytes out(bits / 8);
  const CryptoBytes& password = request.key->secret();
  // A length of zero succeeds with an empty result without calling OpenSSL at all, though an
  // unknown hash is still refused first.
  if (!md ||
      (!out.empty() && !PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(BytesOf(password)),
                                          static_cast<int>(password.size()), BytesOf(request.salt),
                                          static_cast<int>(request.salt.size()),
                                          static_cast<int>(request.iterations), md,
                                          static_cast<int>(out.size()), out.data()))) {
    return OperationFailed("PBKDF2 failed");
  }
  return Bytes(std::move(out));
}

// RFC 5869, extract then expand. An empty salt is a zero key of the hash's length, which HMAC
// pads to the same block as no key at all.
WebCryptoResult Hkdf(const WebCryptoRequest& request) {
  const EVP_MD* md = DigestNamed(request.hash);
  if (!md)
    return OperationFailed("HKDF failed");
  const size_t hash_bytes = static_cast<size_t>(EVP_MD_get_size(md));
  const size_t wanted = request.length.value_or(0) / 8;
  // The block counter is one byte, so there are at most 255 blocks: 8160 bytes with SHA-256. This
  // bound is also what ends the loop below before its counter could wrap and repeat.
  if (wanted > 255 * hash_bytes)
    return OperationFailed("HKDF cannot derive that many bits");
  const CryptoBytes& input = request.key->secret();
  // The salt is the HMAC key and the input secret the message, not the other way round.
  std::optional<CryptoBytes> prk = Hmac(md, request.salt, input.data(), input.size());
  if (!prk)
    return OperationFailed("HKDF failed");
  CryptoBytes out;
  CryptoBytes block;
  // Each block is the HMAC of the previous block, the info and the counter; the first has no
  // previous one. For 42 bytes with SHA-256 two rounds give 64, and the resize afterwards cuts
  // them down.
  for (uint8_t counter = 1; out.size() < wanted; ++counter) {
    CryptoBytes message = block;
    message.insert(message.end(), request.info.begin(), request.info.end());
    message.push_back(counter);
    std::optional<CryptoBytes> next = Hmac(md, *prk, message.data(), message.size());
    if (!next)
      return OperationFailed("HKDF failed");
    block = std::move(*next);
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(wanted);
  return Bytes(std::move(out));
}

// Handles both directions, with `encrypt` false for decryption. AES-KW comes through here too,
// where encrypting means wrapping and decrypting means unwrapping. AES-CTR is not told the
// direction, as it has none.
WebCryptoResult Encrypt(const WebCryptoRequest& request, bool encrypt) {
  const std::string& algorithm = request.algorithm;
  if (algorithm == "AES-GCM")
    return AesGcm(request, encrypt);
  if (algorithm == "AES-CBC")
    return AesCbc(request, encrypt);
  if (algorithm == "AES-CTR")
    return AesCtr(request);
  if (algorithm == "AES-KW")
    return AesKw(request, encrypt);
  if (algorithm == "RSA-OAEP")
    return RsaOaep(request, encrypt);
  return WebCryptoResult::Error(kNotSupportedError, "Unrecognized algorithm");
}

// The lengths are read in bits by all three, but only ECDH accepts a length that is absent and
// returns everything; the other two treat it as 0.
WebCryptoResult DeriveBits(const WebCryptoRequest& request) {
  if (request.algorithm == "ECDH")
    return EcdhDerive(request);
  if (request.algorithm == "PBKDF2")
    return Pbkdf2(request);
  if (request.algorithm == "HKDF")
    return Hkdf(request);
  return WebCryptoResult::Error(kNotSupportedError, "Unrecognized algorithm");
}

// A name that is neither elliptic curve nor RSA counts as a secret-key algorithm without further
// check, so there is no unknown-algorithm error here.
WebCryptoResult GenerateKey(const WebCryptoRequest& request) {
  const std::string& algorithm = request.algorithm;
  if (algorithm == "ECDSA" || algorithm == "ECDH")
    return GenerateEc(request);
  if (algorithm.rfind("RSA", 0) == 0)
    return GenerateRsa(request);
  return GenerateSecret(request);
}

}  // namespace

WebCryptoKeyMaterial::WebCryptoKeyMaterial(CryptoBytes secret) : secret_(std::move(secret)) {}

// Takes a reference in addition to the caller's, who remains responsible for releasing its own.
WebCryptoKeyMaterial::WebCryptoKeyMaterial(EVP_PKEY* key, bool is_private)
    : key_(key), is_private_(is_private) {
  EVP_PKEY_up_ref(key_);
}

WebCryptoKeyMaterial::~WebCryptoKeyMaterial() {
  // The secret's bytes do not outlive the key in freed memory.
  if (!secret_.empty())
    OPENSSL_cleanse(const_cast<uint8_t*>(secret_.data()), secret_.size());
  // Null for a secret key, which EVP_PKEY_free ignores. For a generated pair this drops one of the
  // two references, and the EVP_PKEY goes with the last.
  EVP_PKEY_free(key_);
}

CryptoInput::CryptoInput() = default;

// Moves the bytes into shared storage and points at them there. The address has to be taken after
// that move and before the owner's type is erased.
CryptoInput::CryptoInput(CryptoBytes bytes) {
  auto owned = std::make_shared<const CryptoBytes>(std::move(bytes));
  bytes_ = owned->data();
  size_ = owned->size();
  owner_ = std::move(owned);
}

// `owner` is there only to keep the memory alive, while `bytes` may point anywhere inside it, such
// as at the start of a view. The pointer may be null when the size is 0.
CryptoInput::CryptoInput(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size)
    : owner_(std::move(owner)), bytes_(bytes), size_(size) {}

// Copies share the same memory and do not duplicate it, so a large input costs nothing to pass on.
CryptoInput::CryptoInput(const CryptoInput&) = default;
CryptoInput& CryptoInput::operator=(const CryptoInput&) = default;
CryptoInput::~CryptoInput() = default;

WebCryptoRequest::WebCryptoRequest() = default;
// Moving is how a request reaches the worker thread, carrying its buffers and key references
// without copying them.
WebCryptoRequest::WebCryptoRequest(WebCryptoRequest&&) = default;
WebCryptoRequest& WebCryptoRequest::operator=(WebCryptoRequest&&) = default;
WebCryptoRequest::~WebCryptoRequest() = default;

WebCryptoResult::WebCryptoResult() = default;
WebCryptoResult::WebCryptoResult(WebCryptoResult&&) = default;
WebCryptoResult& WebCryptoResult::operator=(WebCryptoResult&&) = default;
WebCryptoResult::~WebCryptoResult() = default;

// static
WebCryptoResult WebCryptoResult::Error(std::string name, std::string message) {
  WebCryptoResult result;
  result.error_name = std::move(name);
  result.error_message = std::move(message);
  return result;
}

WebCryptoResult RunWebCryptoOperation(const WebCryptoRequest& request) {
  const std::string& operation = request.operation;
  // These three are the operations that start from no key: they hash data or produce a key.
  // Anything else, an unknown name included, is held to need one.
  const bool needs_key =
      operation != "digest" && operation != "generateKey" && operation != "importKey";
  // The handlers below dereference `request.key` without a test of their own and rely on this one.
  // ECDH's second key is not covered and is checked where it is used.
  if (needs_key && !request.key)
    return OperationFailed("No key was given");
  if (operation == "digest")
    return Digest(request);
  // HMAC is split off because it works on secret bytes, while Sign and Verify need an EVP_PKEY.
  if (operation == "sign")
    return request.algorithm == "HMAC" ? HmacSign(request) : Sign(request);
  if (operation == "verify")
    return request.algorithm == "HMAC" ? HmacVerify(request) : Verify(request);
  if (operation == "encrypt" || operation == "decrypt")
    return Encrypt(request, operation == "encrypt");
  if (operation == "deriveBits")
    return DeriveBits(request);
  if (operation == "generateKey")
    return GenerateKey(request);
  if (operation == "importKey")
    return ImportKey(request);
  if (operation == "exportKey")
    return ExportKey(request);
  return WebCryptoResult::Error(kNotSupportedError, "Unrecognized operation");
}

WebCryptoKeyFacts DescribeWebCryptoKey(const WebCryptoKeyMaterial& material) {
  WebCryptoKeyFacts facts;
  EVP_PKEY* key = material.key();
  // A secret has neither modulus nor curve, so the defaults are returned.
  if (!key)
    return facts;
  if (EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) {
    // RSA fills in the modulus size in bits and the exponent as short big-endian bytes; an EC key
    // fills in only the curve's standard name.
    facts.modulus_length = static_cast<uint32_t>(EVP_PKEY_get_bits(key));
    facts.public_exponent = BignumParam(key, OSSL_PKEY_PARAM_RSA_E).value_or(CryptoBytes());
  } else if (const Curve* curve = CurveOf(key)) {
    facts.named_curve = curve->name;
  }
  return facts;
}

bool FillRandomBytes(uint8_t* out, size_t size) {
  // Zero bytes succeed without a call, so `out` may then be null. RAND_bytes reports success only
  // by 1, and on failure the buffer must not be used.
  return size == 0 || RAND_bytes(out, static_cast<int>(size)) == 1;
}

}  // namespace content
