/*
 * Holds the process-wide authentication settings behind one lock and passes the storage key on to
 * OSCrypt, which keeps it outside this object. Until the first settings arrive, the scheme check
 * lets everything through; from then on the list decides.
 */
#include "engine/net/network_service.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/os_crypt/os_crypt.h"

namespace net {

HttpAuthDynamicParams::HttpAuthDynamicParams() = default;
HttpAuthDynamicParams::HttpAuthDynamicParams(const HttpAuthDynamicParams&) = default;
HttpAuthDynamicParams& HttpAuthDynamicParams::operator=(const HttpAuthDynamicParams&) = default;
HttpAuthDynamicParams::~HttpAuthDynamicParams() = default;

NetworkContextParams::NetworkContextParams() = default;
NetworkContextParams::NetworkContextParams(const NetworkContextParams&) = default;
NetworkContextParams& NetworkContextParams::operator=(const NetworkContextParams&) = default;
// The declared copies and destructor suppress implicit moves; without these two, std::move would
// copy the record and leave tls_config_client_receiver empty.
NetworkContextParams::NetworkContextParams(NetworkContextParams&&) noexcept = default;
NetworkContextParams& NetworkContextParams::operator=(NetworkContextParams&&) noexcept = default;
NetworkContextParams::~NetworkContextParams() = default;

// static
NetworkService* NetworkService::Get() {
  static NetworkService* const service = new NetworkService;
  return service;
}

NetworkService::NetworkService() = default;
NetworkService::~NetworkService() = default;

void NetworkService::SetHttpAuthDynamicParams(HttpAuthDynamicParams params) {
  base::AutoLock hold(lock_);
  // Set under the same lock as the settings, so no reader sees the flag with the old list. It is
  // never reset: an empty allowed_schemes afterwards refuses every scheme.
  configured_ = true;
  http_auth_params_ = std::move(params);
}

HttpAuthDynamicParams NetworkService::GetHttpAuthDynamicParams() {
  base::AutoLock hold(lock_);
  // A copy, so changes to it take effect only through SetHttpAuthDynamicParams.
  return http_auth_params_;
}

bool NetworkService::IsAllowedAuthScheme(std::string_view scheme) {
  base::AutoLock hold(lock_);
  if (!configured_)
    return true;
  return std::any_of(http_auth_params_.allowed_schemes.begin(),
                     http_auth_params_.allowed_schemes.end(), [scheme](const std::string& allowed) {
                       return base::EqualsCaseInsensitiveASCII(allowed, scheme);
                     });
}

void NetworkService::SetEncryptionKey(std::string key) {
  if (!os_crypt::OSCrypt::SetRawEncryptionKey(std::move(key)))
    LOG(ERROR) << "the encryption key handed to the network service is not a key";
}

}  // namespace net
