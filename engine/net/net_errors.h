// Network error codes (0 or negative) and their names.
//
// Threading: any thread.
#ifndef ENGINE_NET_NET_ERRORS_H_
#define ENGINE_NET_NET_ERRORS_H_

#include <string>

namespace net {

enum Error : int {
  OK = 0,
  // An operation that completes later (never reported as a result).
  ERR_IO_PENDING = -1,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_FILE_TOO_BIG = -8,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_ACCESS_DENIED = -10,
  ERR_INSUFFICIENT_RESOURCES = -12,
  ERR_BLOCKED_BY_CLIENT = -20,
  ERR_BLOCKED_BY_RESPONSE = -27,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_NAME_NOT_RESOLVED = -105,
  // The network is off (a session's network emulation says so).
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  // The server asked for a client certificate and none has been chosen for it yet.
  ERR_SSL_CLIENT_AUTH_CERT_NEEDED = -110,
  // The client's TLS settings leave no protocol version and cipher suite to connect with.
  ERR_SSL_VERSION_OR_CIPHER_MISMATCH = -113,
  // The server refused the client certificate it was given (or the lack of one).
  ERR_BAD_SSL_CLIENT_AUTH_CERT = -117,
  // A client certificate was chosen whose private key the platform cannot give.
  ERR_SSL_CLIENT_AUTH_CERT_NO_PRIVATE_KEY = -135,
  // Not a failure: the end of a web socket's handshake that upgraded the connection.
  ERR_WS_UPGRADE = -173,
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_CONTAINS_ERRORS = -203,
  ERR_CERT_NO_REVOCATION_MECHANISM = -204,
  ERR_CERT_UNABLE_TO_CHECK_REVOCATION = -205,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  ERR_CERT_WEAK_SIGNATURE_ALGORITHM = -208,
  ERR_CERT_NON_UNIQUE_NAME = -210,
  ERR_CERT_WEAK_KEY = -211,
  ERR_CERT_NAME_CONSTRAINT_VIOLATION = -212,
  ERR_CERT_VALIDITY_TOO_LONG = -213,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_INVALID_REDIRECT = -303,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_INVALID_RESPONSE = -320,
  ERR_EMPTY_RESPONSE = -324,
  ERR_REQUESTED_RANGE_NOT_SATISFIABLE = -328,
  ERR_CONTENT_LENGTH_MISMATCH = -354,
  ERR_INVALID_HTTP_RESPONSE = -370,
};

// Whether `error` is one of the ERR_CERT_* codes (a server certificate that was not trusted).
constexpr bool IsCertificateError(int error) {
  return error <= ERR_CERT_COMMON_NAME_INVALID && error > -300;
}

// "net::ERR_CERT_DATE_INVALID" for a known code; "net::ERR_<code>" for any other, "net::OK" for 0.
std::string ErrorToString(int error);
// The short form pages and the embedder's events report: "ERR_FILE_NOT_FOUND", "OK"; "ERR_FAILED"
// for a code it does not know.
std::string ErrorToShortString(int error);

}  // namespace net

#endif  // ENGINE_NET_NET_ERRORS_H_
