// CertificatePrincipal: the names of a certificate's subject or issuer.
//
//   const net::CertificatePrincipal& issuer = certificate->issuer();
//   std::string shown = issuer.GetDisplayName();   // "Example Root CA"
//
// Filled from a distinguished name by X509Certificate (x509_certificate.h); every text is UTF-8,
// converted from whatever string type the certificate used. An attribute that may appear once
// (common name, locality, state or province, country) keeps its first occurrence; organisations
// and organisational units keep every occurrence, in the certificate's order.
//
// A plain value: copyable, safe to read on any thread.
#ifndef ENGINE_NET_CERTIFICATE_PRINCIPAL_H_
#define ENGINE_NET_CERTIFICATE_PRINCIPAL_H_

#include <string>
#include <vector>

namespace net {

struct CertificatePrincipal {
  CertificatePrincipal();
  CertificatePrincipal(const CertificatePrincipal&);
  CertificatePrincipal(CertificatePrincipal&&) noexcept;
  CertificatePrincipal& operator=(const CertificatePrincipal&);
  CertificatePrincipal& operator=(CertificatePrincipal&&) noexcept;
  ~CertificatePrincipal();

  bool operator==(const CertificatePrincipal&) const = default;

  // The name a user would recognise: the common name, else the first organisation, else the first
  // organisational unit, else the empty text.
  std::string GetDisplayName() const;

  std::string common_name;
  std::vector<std::string> organization_names;
  std::vector<std::string> organization_unit_names;
  std::string locality_name;
  std::string state_or_province_name;
  std::string country_name;
};

}  // namespace net

#endif  // ENGINE_NET_CERTIFICATE_PRINCIPAL_H_
