#include "engine/os_crypt/os_crypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <string>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"

namespace os_crypt {
namespace {

class OSCryptTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    key_file_ = temp_dir_.GetPath().Append("keys").Append("encryption-key");
    OSCrypt::Init(key_file_);
  }
  void TearDown() override { OSCrypt::Init(base::FilePath()); }

  std::string Encrypt(std::string_view plaintext) {
    std::string ciphertext;
    EXPECT_TRUE(OSCrypt::EncryptString(plaintext, &ciphertext));
    return ciphertext;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath key_file_;
};

// The key is made with the first encryption, for its owner alone; what it seals reads back in a
// later process, and every sealing looks different.
TEST_F(OSCryptTest, TheFirstEncryptionMakesAnOwnerOnlyKey) {
  EXPECT_FALSE(OSCrypt::IsEncryptionAvailable());
  EXPECT_FALSE(base::PathExists(key_file_));

  const std::string sealed = Encrypt("value=secret");
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(key_file_, &mode));
  EXPECT_EQ(mode & 0777, 0600);
  int64_t size = 0;
  ASSERT_TRUE(base::GetFileSize(key_file_, &size));
  EXPECT_EQ(size, static_cast<int64_t>(kEncryptionKeySize));
  EXPECT_TRUE(sealed.starts_with(kEncryptionVersionPrefix));
  EXPECT_EQ(sealed.find("secret"), std::string::npos);
  EXPECT_NE(Encrypt("value=secret"), sealed);

  OSCrypt::Init(key_file_);
  EXPECT_TRUE(OSCrypt::IsEncryptionAvailable());
  std::string opened;
  ASSERT_TRUE(OSCrypt::DecryptString(sealed, &opened));
  EXPECT_EQ(opened, "value=secret");
  ASSERT_TRUE(OSCrypt::DecryptString(Encrypt(""), &opened));
  EXPECT_EQ(opened, "");
}

// Nothing but an unchanged text of this key opens, and a failure leaves the output alone.
TEST_F(OSCryptTest, OnlyAnUnchangedTextOfTheKeyOpens) {
  const std::string sealed = Encrypt("secret");
  std::string changed_body = sealed;
  changed_body[kEncryptionVersionPrefix.size() + 12] ^= 1;
  std::string changed_tag = sealed;
  changed_tag.back() ^= 1;
  std::string other_version = sealed;
  other_version[0] ^= 1;
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"a changed byte", changed_body},
      {"a changed tag", changed_tag},
      {"another version", other_version},
      {"cut short", sealed.substr(0, sealed.size() - 1)},
      {"the prefix alone", std::string(kEncryptionVersionPrefix)},
      {"plain text", "secret"},
      {"empty", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    std::string opened = "untouched";
    EXPECT_FALSE(OSCrypt::DecryptString(test.text, &opened));
    EXPECT_EQ(opened, "untouched");
  }

  OSCrypt::Init(temp_dir_.GetPath().Append("another-key"));
  Encrypt("makes the other key");
  std::string opened;
  EXPECT_FALSE(OSCrypt::DecryptString(sealed, &opened));
}

// Reading never makes a key: without one nothing opens and no file appears.
TEST_F(OSCryptTest, DecryptionNeverMakesAKey) {
  std::string opened;
  EXPECT_FALSE(OSCrypt::DecryptString(std::string(kEncryptionVersionPrefix) + std::string(40, 'x'),
                                      &opened));
  EXPECT_FALSE(OSCrypt::IsEncryptionAvailable());
  EXPECT_FALSE(base::PathExists(key_file_));

  OSCrypt::Init(base::FilePath());
  std::string sealed;
  EXPECT_FALSE(OSCrypt::EncryptString("secret", &sealed));
  EXPECT_TRUE(OSCrypt::GetRawEncryptionKey().empty());
}

// A key file others may read is made the owner's; one that holds no key is kept aside and
// replaced when a key is needed, but only then.
TEST_F(OSCryptTest, KeyFilesThatAreNotRightAreMendedOrKeptAside) {
  const std::string sealed = Encrypt("secret");
  ASSERT_TRUE(base::SetPosixFilePermissions(key_file_, 0644));
  OSCrypt::Init(key_file_);
  std::string opened;
  ASSERT_TRUE(OSCrypt::DecryptString(sealed, &opened));
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(key_file_, &mode));
  EXPECT_EQ(mode & 0777, 0600);

  ASSERT_TRUE(base::WriteFile(key_file_, "short"));
  OSCrypt::Init(key_file_);
  EXPECT_FALSE(OSCrypt::DecryptString(sealed, &opened));
  EXPECT_FALSE(base::PathExists(base::FilePath(key_file_.value() + ".bad")));
  const std::string resealed = Encrypt("secret");
  std::string kept;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(key_file_.value() + ".bad"), &kept));
  EXPECT_EQ(kept, "short");
  ASSERT_TRUE(OSCrypt::DecryptString(resealed, &opened));
  EXPECT_FALSE(OSCrypt::DecryptString(sealed, &opened));
}

// A process without the file is handed the key: a key of another size is refused, the right one
// opens what the file's key sealed.
TEST_F(OSCryptTest, AHandedOverKeyOpensWhatTheFileKeySealed) {
  const std::string sealed = Encrypt("secret");
  const std::string key = OSCrypt::GetRawEncryptionKey();
  ASSERT_EQ(key.size(), kEncryptionKeySize);

  OSCrypt::Init(base::FilePath());
  EXPECT_FALSE(OSCrypt::SetRawEncryptionKey(std::string(kEncryptionKeySize - 1, 'k')));
  EXPECT_FALSE(OSCrypt::IsEncryptionAvailable());
  ASSERT_TRUE(OSCrypt::SetRawEncryptionKey(key));
  std::string opened;
  ASSERT_TRUE(OSCrypt::DecryptString(sealed, &opened));
  EXPECT_EQ(opened, "secret");
}

// A text in the layout as it was written before the prefix was settled: the legacy prefix, a
// nonce, the AES-256-GCM body and tag, with the prefix authenticated.
std::string SealWithLegacyPrefix(const std::string& key, std::string_view plaintext) {
  std::string sealed(kLegacyEncryptionVersionPrefix);
  unsigned char nonce[12];
  RAND_bytes(nonce, sizeof(nonce));
  sealed.append(reinterpret_cast<const char*>(nonce), sizeof(nonce));
  std::string body(plaintext.size(), '\0');
  unsigned char tag[16];
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0;
  EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr,
                     reinterpret_cast<const unsigned char*>(key.data()), nonce);
  EVP_EncryptUpdate(context, nullptr, &length,
                    reinterpret_cast<const unsigned char*>(kLegacyEncryptionVersionPrefix.data()),
                    kLegacyEncryptionVersionPrefix.size());
  EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(body.data()), &length,
                    reinterpret_cast<const unsigned char*>(plaintext.data()),
                    static_cast<int>(plaintext.size()));
  EVP_EncryptFinal_ex(context, nullptr, &length);
  EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, sizeof(tag), tag);
  EVP_CIPHER_CTX_free(context);
  return sealed + body + std::string(reinterpret_cast<const char*>(tag), sizeof(tag));
}

// Texts written under the legacy prefix still open with their key; one relabelled with the new
// prefix does not, since the prefix is authenticated. New texts carry the new prefix.
TEST_F(OSCryptTest, TextsOfTheLegacyPrefixStillOpen) {
  EXPECT_TRUE(Encrypt("new").starts_with(kEncryptionVersionPrefix));
  const std::string legacy = SealWithLegacyPrefix(OSCrypt::GetRawEncryptionKey(), "old cookie");
  EXPECT_TRUE(OSCrypt::HasKnownVersionPrefix(legacy));
  std::string opened;
  ASSERT_TRUE(OSCrypt::DecryptString(legacy, &opened));
  EXPECT_EQ(opened, "old cookie");
  std::string relabelled = legacy;
  relabelled.replace(0, kEncryptionVersionPrefix.size(), kEncryptionVersionPrefix);
  EXPECT_FALSE(OSCrypt::DecryptString(relabelled, &opened));
  EXPECT_FALSE(OSCrypt::HasKnownVersionPrefix("v12" + legacy.substr(3)));
  const std::string next = std::string(kNextEncryptionVersionPrefix) + legacy.substr(3);
  EXPECT_TRUE(OSCrypt::HasKnownVersionPrefix(next));
  EXPECT_FALSE(OSCrypt::DecryptString(next, &opened));
}

}  // namespace
}  // namespace os_crypt
