// ClientCertificateDelegate: the answer to a server's request for a client certificate. The
// embedder continues it once, with a certificate and its key or with none (a null certificate).
//
// Ownership: handed to the embedder, which destroys it after answering; destroying it unanswered
// is the embedder's fault (the request would wait), so embedders answer "no certificate" first.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_CLIENT_CERTIFICATE_DELEGATE_H_
#define ENGINE_CONTENT_CLIENT_CERTIFICATE_DELEGATE_H_

#include "engine/net/client_cert_identity.h"
#include "engine/net/x509_certificate.h"

namespace content {

class ClientCertificateDelegate {
 public:
  virtual ~ClientCertificateDelegate() = default;
  virtual void ContinueWithCertificate(net::X509CertificateRef certificate,
                                       net::SSLPrivateKeyRef key) = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_CLIENT_CERTIFICATE_DELEGATE_H_
