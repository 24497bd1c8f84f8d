/*
 * Translates a TLS configuration into OpenSSL's version range and suite lists, then sets those on
 * a context. Disabled suites are subtracted from OpenSSL's defaults, and a version left with no
 * suites narrows the range. With nothing disabled, both lists stay empty and the context keeps its
 * own.
 */
#include "engine/net/openssl_tls_config.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace net {

namespace {

struct Suite {
  uint16_t number;
  std::string name;
  bool tls13;
};

// What a client context of OpenSSL offers before anything is disabled; read once, since it
// cannot change while the process runs.
const std::vector<Suite>& DefaultSuites() {
  static const std::vector<Suite>* const suites = [] {
    auto* read = new std::vector<Suite>;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                              &SSL_CTX_free);
    // The empty result is kept for the process's life; a configuration that disables any suite
    // then ends in nullopt.
    if (!context)
      return read;
    STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(context.get());
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
      const SSL_CIPHER* cipher = sk_SSL_CIPHER_value(ciphers, i);
      // TLS 1.3 suites are marked because OpenSSL takes them through a separate call,
      // SSL_CTX_set_ciphersuites.
      read->push_back(Suite{SSL_CIPHER_get_protocol_id(cipher), SSL_CIPHER_get_name(cipher),
                            std::strcmp(SSL_CIPHER_get_version(cipher), "TLSv1.3") == 0});
    }
    return read;
  }();
  return *suites;
}

void AppendName(std::string* list, const std::string& name) {
  if (!list->empty())
    *list += ':';
  *list += name;
}

int OpenSslVersion(TlsVersion version) {
  return version == TlsVersion::kTls12 ? TLS1_2_VERSION : TLS1_3_VERSION;
}

}  // namespace

std::optional<OpenSslTlsConfig> OpenSslTlsConfigFor(const TlsConfig& config) {
  TlsVersion lowest = config.version_min;
  TlsVersion highest = config.version_max;
  OpenSslTlsConfig openssl;
  if (!config.disabled_cipher_suites.empty()) {
    const std::vector<uint16_t>& disabled = config.disabled_cipher_suites;
    for (const Suite& suite : DefaultSuites()) {
      if (std::find(disabled.begin(), disabled.end(), suite.number) == disabled.end())
        AppendName(suite.tls13 ? &openssl.tls13_ciphersuites : &openssl.cipher_list, suite.name);
    }
    // OpenSSL refuses an empty list; a version without suites cannot be spoken anyway.
    if (openssl.cipher_list.empty())
      lowest = std::max(lowest, TlsVersion::kTls13);
    if (openssl.tls13_ciphersuites.empty())
      highest = std::min(highest, TlsVersion::kTls12);
  }
  // With both bounds at kTls12 and all its suites disabled, lowest has risen to kTls13 above
  // highest, so nothing is left to offer.
  if (lowest > highest)
    return std::nullopt;
  openssl.min_version = OpenSslVersion(lowest);
  openssl.max_version = OpenSslVersion(highest);
  return openssl;
}

// A false return can come after the versions were already set, leaving `context` partly
// configured.
bool ApplyOpenSslTlsConfig(const OpenSslTlsConfig& config, SSL_CTX* context) {
  if (SSL_CTX_set_min_proto_version(context, config.min_version) != 1 ||
      SSL_CTX_set_max_proto_version(context, config.max_version) != 1) {
    return false;
  }
  // An empty list is skipped in two cases: nothing was disabled, or the range set above already
  // excludes the version it belongs to.
  if (!config.cipher_list.empty() &&
      SSL_CTX_set_cipher_list(context, config.cipher_list.c_str()) != 1)
    return false;
  return config.tls13_ciphersuites.empty() ||
         SSL_CTX_set_ciphersuites(context, config.tls13_ciphersuites.c_str()) == 1;
}

}  // namespace net
