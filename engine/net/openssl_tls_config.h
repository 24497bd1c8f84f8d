// OpenSslTlsConfig: a TLS configuration (tls_config.h) as OpenSSL takes it, shared by every TLS
// client of the network service (https: transactions, wss: handshakes), so that they speak the
// same versions and suites:
//
//   std::optional<net::OpenSslTlsConfig> openssl = net::OpenSslTlsConfigFor(config);
//   if (!openssl) return net::ERR_SSL_VERSION_OR_CIPHER_MISMATCH;
//   net::ApplyOpenSslTlsConfig(*openssl, ssl_context);
//
// The suites left are those OpenSSL offers by default less the disabled ones. OpenSSL knows each
// suite by its IANA number, so a number it does not know matches nothing. A version whose suites
// are all disabled is left out of the range.
//
// Threading: any thread.
#ifndef ENGINE_NET_OPENSSL_TLS_CONFIG_H_
#define ENGINE_NET_OPENSSL_TLS_CONFIG_H_

#include <openssl/types.h>

#include <optional>
#include <string>

#include "engine/net/tls_config.h"

namespace net {

struct OpenSslTlsConfig {
  // OpenSSL's version numbers (TLS1_2_VERSION, TLS1_3_VERSION).
  int min_version = 0;
  int max_version = 0;
  // OpenSSL's names, colon-separated; empty: OpenSSL's own list (nothing is disabled).
  std::string cipher_list;
  std::string tls13_ciphersuites;
};

// None when the configuration leaves no version with a suite to offer.
std::optional<OpenSslTlsConfig> OpenSslTlsConfigFor(const TlsConfig& config);

// Sets `config` on `context`; false when OpenSSL refuses a part of it.
bool ApplyOpenSslTlsConfig(const OpenSslTlsConfig& config, SSL_CTX* context);

}  // namespace net

#endif  // ENGINE_NET_OPENSSL_TLS_CONFIG_H_
