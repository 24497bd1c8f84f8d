/*
 * Lets script turn a text into an encrypted buffer and back, leaving the cryptography to OSCrypt.
 * Both operations pass CheckAvailable before they touch their input, and a failure is thrown to
 * script with no value returned. No state is kept here: readiness and the key are asked for on
 * every call, so a script refused too early can simply try again.
 */
#include "src/api/secret_storage_module.h"

#include <string>

#include "engine/os_crypt/os_crypt.h"
#include "engine/v8/arguments.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {
namespace {

// A missing lifecycle controller counts as not ready, so a very early call gets an answer and not
// a null dereference.
bool IsReady() {
  LifecycleController* lifecycle = LifecycleControllerGet();
  return lifecycle && lifecycle->is_ready();
}

// The user's key is set up once the application is ready; until then there is none to use.
bool IsEncryptionAvailable() {
  // The order matters: until the application is ready the short circuit keeps OSCrypt from being
  // asked for a key.
  return IsReady() && os_crypt::OSCrypt::MakeKeyAvailable();
}

// False, with the error thrown, when there is no key.
bool CheckAvailable(v8::Isolate* isolate, std::string_view unavailable_error) {
  if (IsEncryptionAvailable())
    return true;
  // Readiness is asked again to tell the two causes apart: too early gives the before-ready error,
  // while ready without a key gives the caller's own text.
  ScriptErrorThrower(isolate).ThrowError(IsReady() ? unavailable_error
                                                   : kSecretStorageBeforeReadyError);
  return false;
}

void EncryptString(v8_helpers::Arguments* args, const std::string& plaintext) {
  v8::Isolate* isolate = args->isolate();
  if (!CheckAvailable(isolate, kEncryptionUnavailableError))
    return;
  std::string ciphertext;
  if (!os_crypt::OSCrypt::EncryptString(plaintext, &ciphertext))
    return ScriptErrorThrower(isolate).ThrowError(kEncryptionFailedError);
  v8::Local<v8::Object> buffer;
  // The ciphertext is binary and may hold zero bytes, so it goes over with its explicit size. If
  // no buffer can be made, the return value stays unset.
  if (ScriptRuntimeMakeBufferCopy(
          isolate,
          std::span(reinterpret_cast<const uint8_t*>(ciphertext.data()), ciphertext.size()))
          .ToLocal(&buffer)) {
    args->Return(buffer);
  }
}

void DecryptString(v8_helpers::Arguments* args, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = args->isolate();
  ScriptErrorThrower thrower(isolate);
  if (!CheckAvailable(isolate, kDecryptionUnavailableError))
    return;
  // The type is checked first because the next step reads the value's memory as a buffer.
  if (!ScriptRuntimeIsBuffer(value))
    return thrower.ThrowError(kCiphertextNotABufferError);
  const std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(value);
  const std::string ciphertext(bytes.begin(), bytes.end());
  // Checking the prefix separately gives foreign data its own error, leaving the decryption error
  // for text that looks right but was changed or sealed under another key.
  if (!os_crypt::OSCrypt::HasKnownVersionPrefix(ciphertext))
    return thrower.ThrowError(kUnknownVersionPrefixError);
  std::string plaintext;
  if (!os_crypt::OSCrypt::DecryptString(ciphertext, &plaintext))
    return thrower.ThrowError(kDecryptionFailedError);
  args->Return(plaintext);
}

// Texts are always encrypted here; there is no plain-text fallback to choose.
void SetUsePlainTextEncryption(bool use) {}

}  // namespace

void InitializeSecretStorageModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, kIsEncryptionAvailableFunction, &IsEncryptionAvailable);
  SetScriptMethod(dictionary, kEncryptStringFunction, &EncryptString);
  SetScriptMethod(dictionary, kDecryptStringFunction, &DecryptString);
  SetScriptMethod(dictionary, kSetUsePlainTextEncryptionFunction, &SetUsePlainTextEncryption);
}

void RegisterSecretStorageModule() {
  ProvideBuiltinModule(kSecretStorageModuleName, &InitializeSecretStorageModule);
}

}  // namespace brindlex
