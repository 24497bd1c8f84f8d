#include "engine/os_crypt/os_crypt.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/file.h"
#include "engine/base/files.h"
#include "engine/base/lock.h"
#include "engine/base/logging.h"

namespace os_crypt {
namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr mode_t kOwnerOnly = 0600;
constexpr std::string_view kDamagedSuffix = ".bad";
constexpr std::string_view kNewFileSuffix = ".new-XXXXXX";

struct KeyState {
  base::Lock lock;
  base::FilePath key_file;
  // Empty until the key is read, made or handed over.
  std::string key;
};

KeyState& State() {
  static KeyState* const state = new KeyState;
  return *state;
}

void ForgetKey(std::string* key) {
  OPENSSL_cleanse(key->data(), key->size());
  key->clear();
}

enum class ReadResult { kRead, kMissing, kDamaged, kFailed };

ReadResult ReadKeyFile(const base::FilePath& path, std::string* key) {
  base::File file(HANDLE_EINTR(open(path.value().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)));
  if (!file.IsValid()) {
    if (errno == ENOENT)
      return ReadResult::kMissing;
    // A link in the key's place is not the file this component made.
    return errno == ELOOP ? ReadResult::kDamaged : ReadResult::kFailed;
  }
  struct stat info;
  ReadResult result = ReadResult::kRead;
  std::string bytes(kEncryptionKeySize, '\0');
  const int fd = file.GetPlatformFile();
  if (fstat(fd, &info) != 0) {
    result = ReadResult::kFailed;
  } else if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kEncryptionKeySize)) {
    result = ReadResult::kDamaged;
  } else if ((info.st_mode & 077) != 0 && fchmod(fd, kOwnerOnly) != 0) {
    // A key file others may read becomes the owner's; one that cannot is not used.
    result = ReadResult::kFailed;
  } else if (file.ReadAtCurrentPos(bytes.data(), static_cast<int>(bytes.size())) !=
             static_cast<int>(bytes.size())) {
    result = ReadResult::kFailed;
  }
  file.Close();
  if (result == ReadResult::kRead)
    *key = std::move(bytes);
  else
    ForgetKey(&bytes);
  return result;
}

// Puts a new key in place at `path`, or takes the one another process put there first.
bool MakeKeyFile(const base::FilePath& path, std::string* key) {
  if (!base::CreateDirectory(path.DirName()))
    return false;
  std::string bytes(kEncryptionKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()) != 1)
    return false;
  std::string new_file = path.value() + std::string(kNewFileSuffix);
  // mkstemp makes the file for its owner alone.
  base::File file(mkostemp(new_file.data(), O_CLOEXEC));
  if (!file.IsValid()) {
    ForgetKey(&bytes);
    return false;
  }
  const bool written = file.WriteAtCurrentPos(bytes.data(), static_cast<int>(bytes.size())) ==
                           static_cast<int>(bytes.size()) &&
                       file.Flush();
  file.Close();
  bool made = false;
  if (written && link(new_file.c_str(), path.value().c_str()) == 0) {
    *key = std::move(bytes);
    made = true;
  } else if (written && errno == EEXIST) {
    made = ReadKeyFile(path, key) == ReadResult::kRead;
  } else if (written && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)) {
    // A file system without hard links: the file is put in place all the same, only a second
    // process making a key at this very moment could then replace it.
    if (rename(new_file.c_str(), path.value().c_str()) == 0) {
      *key = std::move(bytes);
      made = true;
    }
  }
  unlink(new_file.c_str());
  ForgetKey(&bytes);
  return made;
}

void MoveAside(const base::FilePath& path) {
  const base::FilePath damaged(path.value() + std::string(kDamagedSuffix));
  LOG(ERROR) << "the encryption key file " << path.value() << " is not a key; kept as "
             << damaged.value() << ", what it encrypted cannot be read";
  base::Move(path, damaged);
}

// Whether State().key holds the key afterwards. Called under the lock.
bool EnsureKeyLocked(bool make) {
  KeyState& state = State();
  if (!state.key.empty())
    return true;
  if (state.key_file.empty())
    return false;
  switch (ReadKeyFile(state.key_file, &state.key)) {
    case ReadResult::kRead:
      return true;
    case ReadResult::kMissing:
      break;
    case ReadResult::kDamaged:
      if (!make)
        return false;
      MoveAside(state.key_file);
      break;
    case ReadResult::kFailed:
      LOG(ERROR) << "cannot read the encryption key file " << state.key_file.value();
      return false;
  }
  if (!make)
    return false;
  if (!MakeKeyFile(state.key_file, &state.key)) {
    LOG(ERROR) << "cannot make the encryption key file " << state.key_file.value();
    return false;
  }
  return true;
}

// A copy of the key, or empty.
std::string KeyCopy(bool make) {
  KeyState& state = State();
  base::AutoLock hold(state.lock);
  return EnsureKeyLocked(make) ? state.key : std::string();
}

struct FreeCipherContext {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, FreeCipherContext>;

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}
unsigned char* Bytes(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

bool Seal(const std::string& key, std::string_view plaintext, std::string* sealed) {
  std::string out(kEncryptionVersionPrefix);
  out.resize(kEncryptionVersionPrefix.size() + kNonceSize + plaintext.size() + kTagSize);
  unsigned char* nonce = Bytes(out) + kEncryptionVersionPrefix.size();
  unsigned char* body = nonce + kNonceSize;
  if (RAND_bytes(nonce, kNonceSize) != 1)
    return false;
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  int final_length = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), nonce) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(kEncryptionVersionPrefix),
                        kEncryptionVersionPrefix.size()) != 1 ||
      EVP_EncryptUpdate(context.get(), body, &length, Bytes(plaintext),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), body + length, &final_length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plaintext.size()) !=
          1) {
    return false;
  }
  *sealed = std::move(out);
  return true;
}

// Texts sealed under the current or the legacy prefix open: the prefix they carry is the one
// they authenticate.
bool Open(const std::string& key, std::string_view sealed, std::string* plaintext) {
  static_assert(kLegacyEncryptionVersionPrefix.size() == kEncryptionVersionPrefix.size());
  if (sealed.size() < kEncryptionVersionPrefix.size() + kNonceSize + kTagSize ||
      !(sealed.starts_with(kEncryptionVersionPrefix) ||
        sealed.starts_with(kLegacyEncryptionVersionPrefix))) {
    return false;
  }
  const std::string_view prefix = sealed.substr(0, kEncryptionVersionPrefix.size());
  const unsigned char* nonce = Bytes(sealed) + prefix.size();
  const unsigned char* body = nonce + kNonceSize;
  const size_t body_size = sealed.size() - prefix.size() - kNonceSize - kTagSize;
  std::string out(body_size, '\0');
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  int final_length = 0;
  const bool opened =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), nonce) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(prefix), prefix.size()) == 1 &&
      EVP_DecryptUpdate(context.get(), Bytes(out), &length, body, static_cast<int>(body_size)) ==
          1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, Bytes(tag)) == 1 &&
      EVP_DecryptFinal_ex(context.get(), Bytes(out) + length, &final_length) == 1;
  if (!opened) {
    OPENSSL_cleanse(out.data(), out.size());
    return false;
  }
  *plaintext = std::move(out);
  return true;
}

}  // namespace

// static
void OSCrypt::Init(base::FilePath key_file) {
  KeyState& state = State();
  base::AutoLock hold(state.lock);
  state.key_file = std::move(key_file);
  ForgetKey(&state.key);
}

// static
std::string OSCrypt::GetRawEncryptionKey() {
  return KeyCopy(/*make=*/true);
}

// static
bool OSCrypt::SetRawEncryptionKey(std::string key) {
  if (key.size() != kEncryptionKeySize) {
    ForgetKey(&key);
    return false;
  }
  KeyState& state = State();
  base::AutoLock hold(state.lock);
  ForgetKey(&state.key);
  state.key = std::move(key);
  return true;
}

// static
bool OSCrypt::MakeKeyAvailable() {
  std::string key = KeyCopy(/*make=*/true);
  const bool available = !key.empty();
  ForgetKey(&key);
  return available;
}

// static
bool OSCrypt::HasKnownVersionPrefix(std::string_view ciphertext) {
  return ciphertext.starts_with(kEncryptionVersionPrefix) ||
         ciphertext.starts_with(kNextEncryptionVersionPrefix) ||
         ciphertext.starts_with(kLegacyEncryptionVersionPrefix);
}

// static
bool OSCrypt::IsEncryptionAvailable() {
  std::string key = KeyCopy(/*make=*/false);
  const bool available = !key.empty();
  ForgetKey(&key);
  return available;
}

// static
bool OSCrypt::EncryptString(std::string_view plaintext, std::string* ciphertext) {
  std::string key = KeyCopy(/*make=*/true);
  const bool sealed = !key.empty() && Seal(key, plaintext, ciphertext);
  ForgetKey(&key);
  return sealed;
}

// static
bool OSCrypt::DecryptString(std::string_view ciphertext, std::string* plaintext) {
  std::string key = KeyCopy(/*make=*/false);
  const bool opened = !key.empty() && Open(key, ciphertext, plaintext);
  ForgetKey(&key);
  return opened;
}

}  // namespace os_crypt
