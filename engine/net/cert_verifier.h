// CertVerifier: checks a server's certificate chain for a host name, as the network service does
// before it trusts a connection, with OpenSSL.
//
//   net::CertVerifier verifier;
//   verifier.AddSystemRoots();                        // the platform's trusted roots
//   net::CertVerifyResult result;
//   int error = verifier.Verify(server_certificate, "example.com", base::Time::Now(), &result);
//   if (error != net::OK) ...                          // ERR_CERT_* (net_errors.h)
//
// The chain is built from the certificate's intermediates up to a trust anchor (a system root
// or one added with AddTrustAnchor()) and checked as a whole; the host name must be one of the
// leaf's DNS names (wildcards in the left-most label) or, for an address, one of its IP
// addresses. The subject's common name is never taken for a host name. When several checks fail
// the result is the most serious one: ERR_CERT_INVALID (a bad signature, an unreadable chain),
// then ERR_CERT_AUTHORITY_INVALID (no trusted root), ERR_CERT_COMMON_NAME_INVALID (the host is
// not named), ERR_CERT_DATE_INVALID (expired, or not yet valid).
//
// Threading: the verifier is a value that may be used on one thread at a time; Verify() blocks
// on nothing.
#ifndef ENGINE_NET_CERT_VERIFIER_H_
#define ENGINE_NET_CERT_VERIFIER_H_

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/net/x509_certificate.h"

namespace net {

struct CertVerifyResult {
  CertVerifyResult();
  CertVerifyResult(const CertVerifyResult&);
  CertVerifyResult& operator=(const CertVerifyResult&);
  ~CertVerifyResult();

  // OK or an ERR_CERT_* code; Verify() answers the same.
  int error = 0;
  // The chain as it was built: the leaf with the certificates above it, the trust anchor last
  // when one was reached. The presented certificate itself when no chain could be built.
  X509CertificateRef verified_cert;
  // The chain ends in one of the platform's roots, not in an anchor added by the application.
  bool is_issued_by_known_root = false;
};

class CertVerifier {
 public:
  CertVerifier();
  CertVerifier(const CertVerifier&) = delete;
  CertVerifier& operator=(const CertVerifier&) = delete;
  ~CertVerifier();

  // The platform's own trusted roots (its default certificate folders and file).
  void AddSystemRoots();
  // `anchor` is trusted as a root. False when it is null.
  bool AddTrustAnchor(const X509CertificateRef& anchor);

  // Checks `certificate` (with its intermediates) for `hostname` at `now`; fills `result`.
  int Verify(const X509CertificateRef& certificate,
             std::string_view hostname,
             base::Time now,
             CertVerifyResult* result) const;

 private:
  bool use_system_roots_ = false;
  std::vector<X509CertificateRef> anchors_;
  // The DER bytes of the anchors added here: a chain that ends in one is not a known root's.
  std::set<std::string, std::less<>> added_anchor_ders_;
};

}  // namespace net

#endif  // ENGINE_NET_CERT_VERIFIER_H_
