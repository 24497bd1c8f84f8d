// CheckServerChain: what the network service makes of the chain a TLS server shows, for every
// connection it opens (an https: transaction, a wss: handshake): the chain is checked by the
// network context's CertVerifier for the host, never by OpenSSL's own roots, and a chain that
// fails goes on only when the caller accepted that very leaf for that host and that error.
//
//   SSL_CTX_set_cert_verify_callback(context, &OnVerify, &state);
//   // in OnVerify: return net::CheckServerChain(store, host, verifier, allowed, &state.check);
//
// Threading: a pure function of its arguments; the thread of the TLS handshake.
#ifndef ENGINE_NET_SERVER_CHAIN_CHECK_H_
#define ENGINE_NET_SERVER_CHAIN_CHECK_H_

#include <openssl/x509.h>

#include <string_view>
#include <vector>

#include "engine/net/cert_verifier.h"
#include "engine/net/http_transaction.h"
#include "engine/net/x509_certificate.h"

namespace net {

struct ServerChainCheck {
  // The leaf the server showed, with the intermediates it sent; null when it showed none that
  // parses.
  X509CertificateRef shown;
  // OK (a trusted chain, or one the caller accepted), or the ERR_CERT_* code that ends the
  // handshake.
  int error = 0;
};

// For OpenSSL's certificate-verify callback: checks the chain of `store` for `host` with
// `verifier` (none: ERR_CERT_AUTHORITY_INVALID) and fills `check`. Answers 1 to go on with the
// handshake, 0 (the store's error set) to end it.
int CheckServerChain(X509_STORE_CTX* store,
                     std::string_view host,
                     const CertVerifier* verifier,
                     const std::vector<AllowedCertificate>& allowed,
                     ServerChainCheck* check);

}  // namespace net

#endif  // ENGINE_NET_SERVER_CHAIN_CHECK_H_
