// OSCrypt: the engine's encryption of the secrets it keeps on disk (cookie values), under a key
// that belongs to the user. Where the operating system would guard that key, this build keeps
// kEncryptionKeySize random bytes in an owner-only file that the embedder names (Init), made on
// first use. The key is never logged, and it leaves the component only for a network service in
// a process of its own (GetRawEncryptionKey, SetRawEncryptionKey).
//
// A ciphertext is kEncryptionVersionPrefix, a random 12-byte nonce, the AES-256-GCM ciphertext
// and its 16-byte tag; the prefix is authenticated with the rest, so that a later layout can tell
// its texts from these. The cookie store and the script's secret storage share this one layout.
// Texts written before the prefix was settled carry kLegacyEncryptionVersionPrefix in the same
// layout; they still decrypt (their prefix is the one they authenticate), and new texts always
// get kEncryptionVersionPrefix.
//
// Key file: a file of another size or kind is kept aside as "<name>.bad" (logged, never read
// out) when a new key is needed, since what it encrypted cannot be read anyway. Two processes
// making the key at once agree on one: the first to put its file in place wins.
//
//   os_crypt::OSCrypt::Init(user_data.Append("encryption-key"));
//   std::string stored;
//   os_crypt::OSCrypt::EncryptString("secret", &stored);
//
// Threading: every function may be called on any thread; they block on the disk the first time
// the key is needed.
#ifndef ENGINE_OS_CRYPT_OS_CRYPT_H_
#define ENGINE_OS_CRYPT_OS_CRYPT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"

namespace os_crypt {

inline constexpr size_t kEncryptionKeySize = 32;
inline constexpr std::string_view kEncryptionVersionPrefix = "v10";
inline constexpr std::string_view kLegacyEncryptionVersionPrefix = "bx1";
// Reserved for the texts of a later key in this layout: recognised as this layout's, never opened
// by this key.
inline constexpr std::string_view kNextEncryptionVersionPrefix = "v11";

class OSCrypt {
 public:
  OSCrypt() = delete;

  // Keeps the key in `key_file` (read when first needed; an empty path: in no file); the key
  // held before, read or handed over, is dropped.
  static void Init(base::FilePath key_file);

  // The key, made when there is none yet; empty when it can be neither read nor made (logged).
  static std::string GetRawEncryptionKey();
  // Uses `key` from now on (a network service that the main process hands it to); false, and
  // nothing changed, unless it has kEncryptionKeySize bytes.
  static bool SetRawEncryptionKey(std::string key);
  // Whether a key is at hand: handed over, or in the file that Init named. Never makes one.
  static bool IsEncryptionAvailable();
  // Reads the key, or makes it when there is none yet; whether one is at hand afterwards.
  static bool MakeKeyAvailable();
  // Whether `ciphertext` begins with a prefix of this layout, the reserved one included (it may
  // still not decrypt).
  static bool HasKnownVersionPrefix(std::string_view ciphertext);

  // False (and `ciphertext` untouched) when no key can be had.
  static bool EncryptString(std::string_view plaintext, std::string* ciphertext);
  // False (and `plaintext` untouched) for a text that is not one of ours, that was changed, or
  // that another key encrypted, and when there is no key; a missing key is not made here.
  static bool DecryptString(std::string_view ciphertext, std::string* plaintext);
};

}  // namespace os_crypt

#endif  // ENGINE_OS_CRYPT_OS_CRYPT_H_
