// What a server's request for a client certificate carries: the identities (a certificate and
// the private key that goes with it) that the platform offers, and the request's own details.
//
// Ownership: the network service makes the identities and hands their list to whoever answers
// the request. Threading: the UI thread; AcquirePrivateKey() may answer later, on the UI thread.
#ifndef ENGINE_NET_CLIENT_CERT_IDENTITY_H_
#define ENGINE_NET_CLIENT_CERT_IDENTITY_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <openssl/types.h>

#include "engine/base/callback.h"
#include "engine/net/x509_certificate.h"

namespace net {

// A private key the platform keeps; what it holds is the platform's.
class SSLPrivateKey {
 public:
  virtual ~SSLPrivateKey() = default;
  // The key for the TLS handshake to sign with, owned by this object; null for a key the
  // handshake cannot use (the connection then fails rather than sending the certificate alone).
  virtual EVP_PKEY* GetOpenSslKey() const { return nullptr; }
};
using SSLPrivateKeyRef = std::shared_ptr<SSLPrivateKey>;

class ClientCertIdentity {
 public:
  using PrivateKeyCallback = base::OnceCallback<void(SSLPrivateKeyRef key)>;

  explicit ClientCertIdentity(X509CertificateRef certificate)
      : certificate_(std::move(certificate)) {}
  virtual ~ClientCertIdentity() = default;

  // With its intermediates.
  const X509CertificateRef& certificate() const { return certificate_; }
  // Runs `callback` with the key (null when the platform cannot give it), perhaps later.
  virtual void AcquirePrivateKey(PrivateKeyCallback callback) = 0;

 private:
  X509CertificateRef certificate_;
};
using ClientCertIdentityList = std::vector<std::unique_ptr<ClientCertIdentity>>;

struct SSLCertRequestInfo {
  // "host:port" of the server that asks.
  std::string host_and_port;
  // The DER names of the authorities whose certificates the server accepts; empty: any.
  std::vector<std::string> cert_authorities;
};

}  // namespace net

#endif  // ENGINE_NET_CLIENT_CERT_IDENTITY_H_
