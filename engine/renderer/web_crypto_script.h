// The script side of a page's cryptography (web_crypto.h): Crypto, SubtleCrypto and CryptoKey
// as the Web Cryptography API defines them, with its argument conversions, algorithm
// normalisation, key usage and format checks, in the standard's order. The operations go to the
// native functions it is given:
//   run(id, request)        starts an operation; its result comes to the completion function
//   setCompletion(fn)       fn(id, errorName, valueOrMessage) settles operation `id`
//   randomFill(view)        fills an integer array with random bytes
//   keyFacts(handle)        what a key's algorithm shows (modulus length, exponent, curve)
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEB_CRYPTO_SCRIPT_H_
#define ENGINE_RENDERER_WEB_CRYPTO_SCRIPT_H_

namespace content {

// A script whose completion value is a function (natives, secure context) that defines the
// interfaces on the global object.
extern const char kWebCryptoScript[];

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_CRYPTO_SCRIPT_H_
