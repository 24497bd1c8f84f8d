// The secret storage module: the main script encrypts texts so that they can be kept on disk and
// read back only by the same user on the same machine, under the user's key of the engine's text
// encryption (engine/os_crypt/os_crypt.h), the one that also guards the cookie store.
//
//   const { secretStorage } = require('brindlex');
//   const sealed = secretStorage.encryptString('token');   // a Buffer that begins with "v10"
//   secretStorage.decryptString(sealed);                   // 'token'
//
// The key is set up once the application is ready (read from the user's data, made the first
// time); before that, encryption is not available and both operations throw
// kSecretStorageBeforeReadyError. decryptString checks, in order: availability, that it got a
// buffer, the version prefix, then the decryption itself (a changed text, or one another key made,
// fails). No text, key or ciphertext is ever logged.
//
// Threading: the main thread.
#ifndef SRC_API_SECRET_STORAGE_MODULE_H_
#define SRC_API_SECRET_STORAGE_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kSecretStorageModuleName[] = "brindlex_secret_storage";

inline constexpr std::string_view kIsEncryptionAvailableFunction = "isEncryptionAvailable";
inline constexpr std::string_view kEncryptStringFunction = "encryptString";
inline constexpr std::string_view kDecryptStringFunction = "decryptString";
inline constexpr std::string_view kSetUsePlainTextEncryptionFunction = "setUsePlainTextEncryption";
static_assert(kIsEncryptionAvailableFunction.size() == 21 && kEncryptStringFunction.size() == 13 &&
              kDecryptStringFunction.size() == 13 &&
              kSetUsePlainTextEncryptionFunction.size() == 25);

inline constexpr std::string_view kSecretStorageBeforeReadyError =
    "Secret storage cannot be used before app ready";
inline constexpr std::string_view kEncryptionUnavailableError =
    "The text could not be encrypted: the system offers no encryption key for this user's secrets "
    "as yet";
inline constexpr std::string_view kDecryptionUnavailableError =
    "The ciphertext could not be decrypted: the system offers no encryption key for this user's "
    "secrets as yet";
inline constexpr std::string_view kCiphertextNotABufferError =
    "The ciphertext to decrypt must be a Buffer (or a typed array)";
inline constexpr std::string_view kUnknownVersionPrefixError =
    "The ciphertext could not be decrypted: it does not begin with a known version prefix, so "
    "encryptString did not make this";
inline constexpr std::string_view kEncryptionFailedError =
    "The text could not be encrypted with the system's key for user secrets";
inline constexpr std::string_view kDecryptionFailedError =
    "The ciphertext could not be decrypted: it was changed or another key made it";
static_assert(kSecretStorageBeforeReadyError.size() == 46 &&
              kEncryptionUnavailableError.size() == 99 &&
              kDecryptionUnavailableError.size() == 105 &&
              kCiphertextNotABufferError.size() == 61 && kUnknownVersionPrefixError.size() == 120 &&
              kEncryptionFailedError.size() == 70 && kDecryptionFailedError.size() == 76);

void InitializeSecretStorageModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterSecretStorageModule();

}  // namespace brindlex

#endif  // SRC_API_SECRET_STORAGE_MODULE_H_
