/*
 * Picks the one name to show for a certificate's subject or issuer, trying the fields in a fixed
 * order; the other members are the defaulted copies and moves.
 */
#include "engine/net/certificate_principal.h"

namespace net {

CertificatePrincipal::CertificatePrincipal() = default;
CertificatePrincipal::CertificatePrincipal(const CertificatePrincipal&) = default;
CertificatePrincipal::CertificatePrincipal(CertificatePrincipal&&) noexcept = default;
CertificatePrincipal& CertificatePrincipal::operator=(const CertificatePrincipal&) = default;
CertificatePrincipal& CertificatePrincipal::operator=(CertificatePrincipal&&) noexcept = default;
CertificatePrincipal::~CertificatePrincipal() = default;

// The lists are tested for having entries, not for text, before front() is called.
std::string CertificatePrincipal::GetDisplayName() const {
  if (!common_name.empty())
    return common_name;
  if (!organization_names.empty())
    return organization_names.front();
  if (!organization_unit_names.empty())
    return organization_unit_names.front();
  return std::string();
}

}  // namespace net
