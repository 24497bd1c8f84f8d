/*
 * Judges a TLS server's certificates with the engine's own verifier and turns the outcome into the
 * 1 or 0 that OpenSSL's callback expects. The leaf and the other certificates are copied out of
 * OpenSSL's objects as DER, joined into one chain and verified for the host. Only when that fails
 * is the caller's list of accepted certificates searched.
 */
#include "engine/net/server_chain_check.h"

#include <string>

#include "engine/base/time.h"
#include "engine/net/net_errors.h"

namespace net {
namespace {

// Given a null pointer, i2d_X509 allocates the buffer itself, so it is freed here once copied. An
// empty string means the encoding failed.
std::string DerOf(X509* certificate) {
  unsigned char* bytes = nullptr;
  const int length = i2d_X509(certificate, &bytes);
  if (length <= 0)
    return std::string();
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  OPENSSL_free(bytes);
  return der;
}

}  // namespace

int CheckServerChain(X509_STORE_CTX* store,
                     std::string_view host,
                     const CertVerifier* verifier,
                     const std::vector<AllowedCertificate>& allowed,
                     ServerChainCheck* check) {
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  const std::string leaf_der = leaf ? DerOf(leaf) : std::string();
  std::vector<CertificateBufferRef> intermediates;
  if (STACK_OF(X509)* shown = X509_STORE_CTX_get0_untrusted(store)) {
    for (int i = 0; i < sk_X509_num(shown); ++i) {
      const std::string der = DerOf(sk_X509_value(shown, i));
      // The certificates a server sent include its leaf, which must not be listed again as its own
      // intermediate.
      if (!der.empty() && der != leaf_der)
        intermediates.push_back(CertificateBuffer::Create(der));
    }
  }
  check->shown = leaf_der.empty()
                     ? nullptr
                     : X509Certificate::CreateFromBuffer(CertificateBuffer::Create(leaf_der),
                                                         std::move(intermediates));
  if (!check->shown) {
    check->error = ERR_CERT_INVALID;
  } else if (!verifier) {
    check->error = ERR_CERT_AUTHORITY_INVALID;
  } else {
    CertVerifyResult verify_result;
    check->error = verifier->Verify(check->shown, host, base::Time::Now(), &verify_result);
  }
  if (check->error == OK)
    return 1;
  for (const AllowedCertificate& accepted : allowed) {
    if (accepted.host == host && accepted.leaf_der == leaf_der &&
        accepted.cert_error == check->error) {
      check->error = OK;
      return 1;
    }
  }
  // OpenSSL gets only a general error; the precise code stays in `check`.
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

}  // namespace net
