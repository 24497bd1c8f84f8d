/*
 * Defines TlsConfig's constructors, assignments and destructor out of line, all defaulted, so
 * copies and moves work member by member.
 */
#include "engine/net/tls_config.h"

namespace net {

TlsConfig::TlsConfig() = default;
TlsConfig::TlsConfig(const TlsConfig&) = default;
TlsConfig& TlsConfig::operator=(const TlsConfig&) = default;
TlsConfig::TlsConfig(TlsConfig&&) noexcept = default;
TlsConfig& TlsConfig::operator=(TlsConfig&&) noexcept = default;
TlsConfig::~TlsConfig() = default;

}  // namespace net
