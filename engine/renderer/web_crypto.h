// The page's cryptography: `crypto` with getRandomValues() and, in secure contexts, randomUUID()
// and `crypto.subtle`, with CryptoKey objects, on OpenSSL.
//
// The standard's steps (argument conversion, algorithm normalisation, usage and extractable
// checks, the order of its errors) are the crypto script's (web_crypto_script.h); the operations
// themselves are native (web_crypto_operations.h) and run on the script engine's worker threads,
// so that a long digest or an RSA key generation leaves the page's thread free. Each result comes
// back to the render thread as a task of its own, which settles the operation's promise.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEB_CRYPTO_H_
#define ENGINE_RENDERER_WEB_CRYPTO_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/renderer/render_frame.h"

namespace content {

// Defines `crypto` and the interfaces Crypto, SubtleCrypto and CryptoKey on the global of
// `context` (the current context, whose document `link` names). Outside a secure context
// `crypto` has getRandomValues() only, and SubtleCrypto does not exist.
void InstallWebCrypto(v8::Local<v8::Context> context,
                      RenderFrame::NativeLink* link,
                      bool secure_context);

// A key's material as a structured clone carries it (a kind byte, then the secret's bytes, a
// private key's PKCS #8 or a public key's SPKI), whether or not the key is extractable: a clone
// copies the key itself. False when `handle` is no key's handle.
bool WriteKeyMaterial(v8::Local<v8::Value> handle, std::string* out);
// A key handle of the current context for `material`; empty when the bytes are no key.
v8::MaybeLocal<v8::ArrayBuffer> ReadKeyMaterial(v8::Isolate* isolate, std::string_view material);

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_CRYPTO_H_
