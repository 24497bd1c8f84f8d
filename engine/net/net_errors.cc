#include "engine/net/net_errors.h"

#include <string_view>

namespace net {

namespace {

struct ErrorName {
  int code;
  std::string_view name;
};

constexpr ErrorName kErrorNames[] = {
    {OK, "OK"},
    {ERR_FAILED, "ERR_FAILED"},
    {ERR_ABORTED, "ERR_ABORTED"},
    {ERR_CERT_COMMON_NAME_INVALID, "ERR_CERT_COMMON_NAME_INVALID"},
    {ERR_CERT_DATE_INVALID, "ERR_CERT_DATE_INVALID"},
    {ERR_CERT_AUTHORITY_INVALID, "ERR_CERT_AUTHORITY_INVALID"},
    {ERR_CERT_CONTAINS_ERRORS, "ERR_CERT_CONTAINS_ERRORS"},
    {ERR_CERT_NO_REVOCATION_MECHANISM, "ERR_CERT_NO_REVOCATION_MECHANISM"},
    {ERR_CERT_UNABLE_TO_CHECK_REVOCATION, "ERR_CERT_UNABLE_TO_CHECK_REVOCATION"},
    {ERR_CERT_REVOKED, "ERR_CERT_REVOKED"},
    {ERR_CERT_INVALID, "ERR_CERT_INVALID"},
    {ERR_CERT_WEAK_SIGNATURE_ALGORITHM, "ERR_CERT_WEAK_SIGNATURE_ALGORITHM"},
    {ERR_CERT_NON_UNIQUE_NAME, "ERR_CERT_NON_UNIQUE_NAME"},
    {ERR_CERT_WEAK_KEY, "ERR_CERT_WEAK_KEY"},
    {ERR_CERT_NAME_CONSTRAINT_VIOLATION, "ERR_CERT_NAME_CONSTRAINT_VIOLATION"},
    {ERR_CERT_VALIDITY_TOO_LONG, "ERR_CERT_VALIDITY_TOO_LONG"},
};

}  // namespace

std::string ErrorToString(int error) {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == error)
      return "net::" + std::string(entry.name);
  }
  return "net::ERR_" + std::to_string(error);
}

}  // namespace net
