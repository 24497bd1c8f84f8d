#include "engine/net/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace net {
namespace {

TEST(Base64Test, EncodesTheStandardVectors) {
  // RFC 4648, section 10, and bytes that use the last two letters of the alphabet.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "+/8="},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(Base64Encode(bytes), text);
}

TEST(Base64Test, LongInputIsOneUnbrokenText) {
  // Longer than the block that is encoded at a time, and not a multiple of three.
  std::string bytes(3 * (1 << 20) * 2 + 5, '\0');
  for (size_t index = 0; index < bytes.size(); ++index)
    bytes[index] = static_cast<char>(index * 7);
  const std::string text = Base64Encode(bytes);
  ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(text.find_first_of("\n="), text.size() - 1) << "one padding character, no breaks";
  std::string decoded(text.size(), '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  ASSERT_GE(length, 0);
  // The decoder counts the padding's zero bytes too.
  EXPECT_EQ(decoded.substr(0, bytes.size()), bytes);
}

TEST(Base64Test, DecodesWithAndWithoutPadding) {
  struct Case {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"", true, ""},
      {"Zg==", true, "f"},
      {"Zg", true, "f"},
      {"Zm9vYmFy", true, "foobar"},
      {"Zm9v YmE=", true, "fooba"},
      {"Z", false, ""},
      {"Zg=a", false, ""},
      {"Zm9v!", false, ""},
      {"Zg===", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes = "untouched";
    EXPECT_EQ(Base64Decode(c.text, &bytes), c.ok);
    EXPECT_EQ(bytes, c.ok ? c.bytes : "untouched");
  }
}

}  // namespace
}  // namespace net
