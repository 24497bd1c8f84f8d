/*
 * Turns error codes into names by scanning one table that both functions share. They differ in the
 * "net::" prefix and in what a code without a row becomes: the long form keeps the number, while
 * the short form folds it into the general failure name.
 */
#include "engine/net/net_errors.h"

#include <string_view>

namespace net {

namespace {

struct ErrorName {
  int code;
  std::string_view name;
};

// A code is named only through its row here; adding one to the Error enum alone leaves it to the
// fallbacks below. Row order does not affect the result, as the codes are distinct.
constexpr ErrorName kErrorNames[] = {
    {OK, "OK"},
    {ERR_IO_PENDING, "ERR_IO_PENDING"},
    {ERR_FAILED, "ERR_FAILED"},
    {ERR_ABORTED, "ERR_ABORTED"},
    {ERR_INVALID_ARGUMENT, "ERR_INVALID_ARGUMENT"},
    {ERR_FILE_NOT_FOUND, "ERR_FILE_NOT_FOUND"},
    {ERR_FILE_TOO_BIG, "ERR_FILE_TOO_BIG"},
    {ERR_ACCESS_DENIED, "ERR_ACCESS_DENIED"},
    {ERR_INSUFFICIENT_RESOURCES, "ERR_INSUFFICIENT_RESOURCES"},
    {ERR_BLOCKED_BY_CLIENT, "ERR_BLOCKED_BY_CLIENT"},
    {ERR_BLOCKED_BY_RESPONSE, "ERR_BLOCKED_BY_RESPONSE"},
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
    {ERR_INVALID_URL, "ERR_INVALID_URL"},
    {ERR_DISALLOWED_URL_SCHEME, "ERR_DISALLOWED_URL_SCHEME"},
    {ERR_UNKNOWN_URL_SCHEME, "ERR_UNKNOWN_URL_SCHEME"},
    {ERR_TOO_MANY_REDIRECTS, "ERR_TOO_MANY_REDIRECTS"},
    {ERR_INVALID_RESPONSE, "ERR_INVALID_RESPONSE"},
};

}  // namespace

std::string ErrorToString(int error) {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == error)
      return "net::" + std::string(entry.name);
  }
  // The sign stays in the text: -999 gives "net::ERR_-999".
  return "net::ERR_" + std::to_string(error);
}

std::string ErrorToShortString(int error) {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == error)
      return std::string(entry.name);
  }
  // The number is lost here, so a caller cannot tell an unlisted code from ERR_FAILED itself;
  // ErrorToString keeps them apart.
  return "ERR_FAILED";
}

}  // namespace net
