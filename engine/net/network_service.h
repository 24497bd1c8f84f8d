// NetworkService: the process's network service, as far as its embedder configures it: the HTTP
// authentication settings every transaction follows, the key under which its contexts encrypt
// what they store (SetEncryptionKey), and the parameter records each network context (one per
// browser context) is made with.
//
//   net::NetworkService* service = net::NetworkService::Get();   // started on first use
//   service->SetHttpAuthDynamicParams(params);
//   service->IsAllowedAuthScheme("basic");
//
// Ownership: one process-wide service, never destroyed. Threading: configured on the UI thread;
// read on any thread (under its lock).
#ifndef ENGINE_NET_NETWORK_SERVICE_H_
#define ENGINE_NET_NETWORK_SERVICE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/lock.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/net/origin_access_list.h"
#include "engine/net/proxy_config.h"
#include "engine/net/tls_config.h"
#include "engine/net/tls_config_client.h"

namespace net {

// The authentication settings that may change while the service runs.
struct HttpAuthDynamicParams {
  HttpAuthDynamicParams();
  HttpAuthDynamicParams(const HttpAuthDynamicParams&);
  HttpAuthDynamicParams& operator=(const HttpAuthDynamicParams&);
  ~HttpAuthDynamicParams();

  // Lower-case scheme names ("basic", "digest", ...) whose challenges may be answered.
  std::vector<std::string> allowed_schemes;
  // Comma-separated host patterns for integrated authentication, and for delegating it.
  std::string server_allowlist;
  std::string delegate_allowlist;
  // Whether a Negotiate service name carries a non-standard port.
  bool enable_negotiate_port = false;
  bool ntlm_v2_enabled = true;
};

// The receiving end of a pipe inside a copyable record. Only the one network context made from
// the record may take it, so a copy of the record holds no end (and a record assigned a copy
// drops its own); moving the record moves the end.
template <typename Interface>
class NetworkContextPipeEnd {
 public:
  NetworkContextPipeEnd() = default;
  explicit NetworkContextPipeEnd(ipc::PendingReceiver<Interface> end) : end_(std::move(end)) {}
  NetworkContextPipeEnd(const NetworkContextPipeEnd&) {}
  NetworkContextPipeEnd& operator=(const NetworkContextPipeEnd& other) {
    if (this != &other)
      end_.reset();
    return *this;
  }
  NetworkContextPipeEnd(NetworkContextPipeEnd&&) noexcept = default;
  NetworkContextPipeEnd& operator=(NetworkContextPipeEnd&&) noexcept = default;

  bool is_valid() const { return end_.is_valid(); }
  ipc::PendingReceiver<Interface> Take() { return std::move(end_); }

 private:
  ipc::PendingReceiver<Interface> end_;
};

// The settings a browser context's network context is made with.
struct NetworkContextParams {
  NetworkContextParams();
  NetworkContextParams(const NetworkContextParams&);
  NetworkContextParams& operator=(const NetworkContextParams&);
  NetworkContextParams(NetworkContextParams&&) noexcept;
  NetworkContextParams& operator=(NetworkContextParams&&) noexcept;
  ~NetworkContextParams();

  // Sent by requests that name no agent of their own; empty: the browser client's.
  std::string user_agent;
  // Sent as Accept-Language by requests that name none; empty: none sent.
  std::string accept_language;
  bool enable_brotli = false;
  bool enable_referrers = false;
  bool http_cache_enabled = true;
  // 0: the service's own limit.
  int64_t http_cache_max_size = 0;
  // Empty for a context that keeps nothing on disk.
  base::FilePath data_directory;
  // Inside `data_directory`: where the context's cookies are kept between runs; empty: in
  // memory only.
  base::FilePath cookie_file_name;
  base::FilePath http_cache_directory;
  bool enable_encrypted_cookies = false;
  bool restore_old_session_cookies = false;
  bool persist_session_cookies = false;
  // How the context's loads reach their servers; the owner may change it later
  // (NetworkURLLoaderFactory::SetProxyConfig).
  ProxyConfig proxy_config;
  // What the context's TLS connections follow until its client (when it has one) hears of
  // another configuration.
  TlsConfig initial_tls_config;
  NetworkContextPipeEnd<TlsConfigClient> tls_config_client_receiver;
  // Which origins the documents of each source origin may reach across the cross-origin rules.
  std::vector<CorsOriginAccessPatterns> cors_origin_access_list;
};

// How the context's certificate verifier is made; the service's defaults only, for now.
struct CertVerifierCreationParams {};

class NetworkService {
 public:
  // The service, started on first use.
  static NetworkService* Get();

  NetworkService(const NetworkService&) = delete;
  NetworkService& operator=(const NetworkService&) = delete;

  void SetHttpAuthDynamicParams(HttpAuthDynamicParams params);
  HttpAuthDynamicParams GetHttpAuthDynamicParams();
  // Whether a challenge of `scheme` (any case) may be answered. Until the embedder configures
  // the service, every scheme the transport speaks may.
  bool IsAllowedAuthScheme(std::string_view scheme);

  // The key the encryption of stored secrets uses in this service (engine/os_crypt), from a main
  // process that keeps it; one of another size is refused (logged) and the service keeps the key
  // it had. The key is never logged.
  void SetEncryptionKey(std::string key);

 private:
  NetworkService();
  ~NetworkService();

  base::Lock lock_;
  bool configured_ = false;
  HttpAuthDynamicParams http_auth_params_;
};

}  // namespace net

#endif  // ENGINE_NET_NETWORK_SERVICE_H_
