// TlsConfig: the TLS settings of a network context's connections: the lowest and highest protocol
// version it may speak, and the cipher suites it never offers. A network context is made with one
// (NetworkContextParams::initial_tls_config) and switches to each one its TLS-configuration client
// hears of (tls_config_client.h); connections made from then on follow it.
//
//   net::TlsConfig config;                          // the engine's defaults: TLS 1.2 to 1.3
//   config.version_min = net::TlsVersion::kTls13;
//   config.disabled_cipher_suites = {0xc02b};       // IANA numbers
//
// A plain value; any thread.
#ifndef ENGINE_NET_TLS_CONFIG_H_
#define ENGINE_NET_TLS_CONFIG_H_

#include <cstdint>
#include <vector>

namespace net {

// The protocol versions a connection may speak, in order; the numbers travel between processes.
enum class TlsVersion : int32_t {
  kTls12 = 0,
  kTls13 = 1,
};
inline constexpr TlsVersion kLowestTlsVersion = TlsVersion::kTls12;
inline constexpr TlsVersion kHighestTlsVersion = TlsVersion::kTls13;

// Whether `number` names one of the versions above.
constexpr bool IsTlsVersionNumber(int32_t number) {
  return number >= static_cast<int32_t>(kLowestTlsVersion) &&
         number <= static_cast<int32_t>(kHighestTlsVersion);
}

struct TlsConfig {
  TlsConfig();
  TlsConfig(const TlsConfig&);
  TlsConfig& operator=(const TlsConfig&);
  TlsConfig(TlsConfig&&) noexcept;
  TlsConfig& operator=(TlsConfig&&) noexcept;
  ~TlsConfig();

  friend bool operator==(const TlsConfig&, const TlsConfig&) = default;

  TlsVersion version_min = kLowestTlsVersion;
  TlsVersion version_max = kHighestTlsVersion;
  // IANA numbers of the suites never offered, of any protocol version; numbers the transport does
  // not know are ignored. A version range with no suite left, or a minimum above the maximum,
  // fails every TLS connection with ERR_SSL_VERSION_OR_CIPHER_MISMATCH.
  std::vector<uint16_t> disabled_cipher_suites;
};

}  // namespace net

#endif  // ENGINE_NET_TLS_CONFIG_H_
