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

#include "engine/renderer/render_frame.h"

namespace content {

// Defines `crypto` and the interfaces Crypto, SubtleCrypto and CryptoKey on the global of
// `context` (the current context, whose document `link` names). Outside a secure context
// `crypto` has getRandomValues() only, and SubtleCrypto does not exist.
void InstallWebCrypto(v8::Local<v8::Context> context,
                      RenderFrame::NativeLink* link,
                      bool secure_context);

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_CRYPTO_H_
