/*
 * Exercises RunWebCryptoOperation() and DecodeImageSize() at the limits of what they accept. Each
 * crypto test fills a WebCryptoRequest by hand, with no script in front of it, so the errors seen
 * are the operation's own. The AES-CTR cases share CtrRequest(), which encrypts zeros under one
 * fixed key, and compare outputs with each other instead of with stored vectors. The remaining
 * cases check result lengths, error names and the image sizes read from raw bytes.
 */
#include "engine/renderer/web_crypto_operations.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/renderer/image_element.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Takes two digits a byte, so "04ff" gives 0x04, 0xff; an odd last digit is dropped and an empty
// string gives no bytes.
CryptoBytes FromHex(const std::string& hex) {
  CryptoBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

WebCryptoKey SecretKey(const std::string& hex) {
  return std::make_shared<const WebCryptoKeyMaterial>(FromHex(hex));
}

// The data is `size` zero bytes. CTR mode XORs the key stream into the data, so the ciphertext is
// the key stream itself.
WebCryptoRequest CtrRequest(const std::string& counter, uint32_t bits, size_t size) {
  WebCryptoRequest request;
  request.operation = "encrypt";
  request.algorithm = "AES-CTR";
  request.key = SecretKey("2b3f4c92420bce57e3989dce43c2c7c5");
  request.counter = FromHex(counter);
  request.counter_length = bits;
  request.data = CryptoInput(CryptoBytes(size));
  return request;
}

// The key stream of one block from `counter`.
CryptoBytes KeyStreamBlock(const std::string& counter) {
  return RunWebCryptoOperation(CtrRequest(counter, 128, 16)).bytes;
}

// Where the counter's own bits wrap, the next block's counter has them all zero and the bits
// above unchanged; the whole block wraps as one 128-bit number.
TEST(WebCryptoOperationsTest, AesCtrWrapsOnlyTheCountersBits) {
  // The last case does not wrap (fe becomes ff) and guards the plain increment.
  const struct {
    const char* counter;
    uint32_t bits;
    const char* second_block_counter;
  } kCases[] = {
      {"0000000000000000000000000000ffff", 16, "00000000000000000000000000000000"},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaff", 8, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa00"},
      {"0102030405060708ffffffffffffffff", 64, "01020304050607080000000000000000"},
      {"ffffffffffffffffffffffffffffffff", 128, "00000000000000000000000000000000"},
      {"000000000000000000000000000000fe", 8, "000000000000000000000000000000ff"},
  };
  for (const auto& c : kCases) {
    WebCryptoResult both = RunWebCryptoOperation(CtrRequest(c.counter, c.bits, 32));
    ASSERT_TRUE(both.ok()) << c.counter;
    // Bytes 16 to 31 are the second block, made from the stepped counter. The expected value comes
    // from a run of a single block, where no step happens.
    CryptoBytes second(both.bytes.begin() + 16, both.bytes.end());
    EXPECT_EQ(second, KeyStreamBlock(c.second_block_counter)) << c.counter << " / " << c.bits;
  }
}

// More blocks than the counter's bits can number would repeat the key stream.
TEST(WebCryptoOperationsTest, AesCtrRefusesACounterThatWouldRepeat) {
  // One counter bit numbers two blocks, 2 * 16 = 32 bytes; byte 33 would need a third.
  EXPECT_TRUE(RunWebCryptoOperation(CtrRequest("00000000000000000000000000000000", 1, 32)).ok());
  WebCryptoResult refused =
      RunWebCryptoOperation(CtrRequest("00000000000000000000000000000000", 1, 33));
  EXPECT_EQ(refused.error_name, "OperationError");
}

TEST(WebCryptoOperationsTest, DerivationsKeepToTheirLengths) {
  WebCryptoRequest hkdf;
  hkdf.operation = "deriveBits";
  hkdf.algorithm = "HKDF";
  hkdf.hash = "SHA-256";
  hkdf.key = SecretKey("0b0b0b0b");
  // HKDF gives at most 255 hash outputs: 255 * 32 bytes for SHA-256, or 65280 bits. Eight bits
  // more would need a 256th.
  hkdf.length = 255 * 32 * 8;
  EXPECT_TRUE(RunWebCryptoOperation(hkdf).ok());
  hkdf.length = 255 * 32 * 8 + 8;
  EXPECT_EQ(RunWebCryptoOperation(hkdf).error_name, "OperationError");
  // Zero is a length that was given, unlike an absent one, which asks for all the operation gives.
  hkdf.length = 0;
  WebCryptoResult none = RunWebCryptoOperation(hkdf);
  EXPECT_TRUE(none.ok());
  EXPECT_TRUE(none.bytes.empty());
}

// Bytes that are not the key the format says give DataError, never a crash.
TEST(WebCryptoOperationsTest, MalformedKeysAreDataErrors) {
  // The raw cases are cut short: an uncompressed P-256 point takes 1 + 32 + 32 = 65 bytes, and
  // these have 1 and 5.
  const struct {
    const char* format;
    const char* algorithm;
    const char* hex;
  } kCases[] = {
      {"spki", "ECDSA", ""}, {"spki", "ECDSA", "3000"},     {"pkcs8", "RSA-PSS", "30820100"},
      {"raw", "ECDH", "04"}, {"raw", "ECDH", "0400112233"},
  };
  for (const auto& c : kCases) {
    WebCryptoRequest request;
    request.operation = "importKey";
    request.algorithm = c.algorithm;
    request.format = c.format;
    request.named_curve = "P-256";
    request.data = CryptoInput(FromHex(c.hex));
    EXPECT_EQ(RunWebCryptoOperation(request).error_name, "DataError") << c.format << " " << c.hex;
  }
}

TEST(ImageSizeTest, OnlyPicturesHaveSizes) {
  // A 1 by 1 PNG (grey, 8 bits).
  const CryptoBytes png = FromHex(
      "89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b550000000a4944415478"
      "9c636800000082008177cd72b60000000049454e44ae426082");
  const std::optional<ImageSize> size = DecodeImageSize(png);
  // Must be an ASSERT: the lines below dereference the optional.
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1);
  EXPECT_EQ(size->height, 1);
  for (const char* hex : {"", "89504e47", "ffd8ff00", "3c68746d6c3e"})
    EXPECT_FALSE(DecodeImageSize(FromHex(hex))) << hex;
}

}  // namespace
}  // namespace content
