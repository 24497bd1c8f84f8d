// NetworkURLLoaderFactory: the network side of every browser context's chain
// (url_loader_factory.h): http: and https: requests, made for real (net/http_transaction.h) on
// the network thread, so the UI thread never waits on a socket.
//
//   - The request goes as given: its method, its headers, its body; without a User-Agent header
//     the network context's user agent is sent (the browser client's when the context has
//     none), and without an Accept-Language header the context's, when it has one. A header or
//     method that could add lines of its own fails the load with net::ERR_INVALID_ARGUMENT before
//     anything is sent. A chunked body (ResourceRequest::chunked_body) streams from its getter
//     as it is produced, read anew by each start of the load; a streaming load with a body pacer
//     reads from its socket only while its client keeps up.
//   - A request with a URL-loader observer (url_loader_observer.h) asks it, not the browser
//     client, about its login challenges and failed chains; one whose observer is gone by then
//     ends with net::ERR_ABORTED.
//   - Redirects are not followed: a 3xx response with a Location answers with head.redirect_url
//     (resolved against the request's URL), so that whoever loads sees every hop (a
//     navigation's throttles and observers, for one). A Location that is not http: or https:
//     (a file:, a data:, an application's own scheme) fails the load with
//     net::ERR_UNSAFE_REDIRECT.
//   - A server's chain is checked by the factory's certificate verifier. A chain that fails asks
//     the browser client (AllowCertificateError) for the request's page: kContinue accepts that
//     leaf for that host and error for the rest of the factory's life and loads again; kDeny
//     fails the load with the certificate error, kCancel with net::ERR_ABORTED, and a question
//     whose callback is let go unanswered is denied.
//   - A server that asks for a client certificate is shown the one chosen for its host and port
//     earlier in the factory's life. Until one is chosen the browser client is asked
//     (SelectClientCertificate) with the platform's identities that the server accepts
//     (net::ClientCertStore); its choice (a certificate, or none) holds for that host and port and
//     the load starts again with it. A question let go unanswered fails the load with
//     net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED; a certificate without a usable key with
//     net::ERR_SSL_CLIENT_AUTH_CERT_NO_PRIVATE_KEY; a server that refuses what it was shown with
//     net::ERR_BAD_SSL_CLIENT_AUTH_CERT.
//   - A 401 or 407 with a challenge of a scheme the network service allows asks the browser client
//   for a login delegate
//     (CreateLoginDelegate). Credentials load again with them, and a further challenge asks
//     again with first_auth_attempt false; no credentials (or no delegate) answer with the
//     challenge's own response; an answer let go unrun fails the load with net::ERR_ABORTED.
//     Credentials live only in the retried transaction; they are never logged.
//   - The browser context's cookies (its storage partition's cookie manager) that match the URL
//     go in a Cookie line, unless the request names one itself; every response's Set-Cookie
//     lines are kept there, a redirect's too, and a line the parser refuses (cookie_lines.h) is
//     dropped. A secure cookie never goes over http:, and a SameSite cookie is sent, or set by a
//     response, only where the request's same-site context lets it (its site for cookies and
//     initiator).
//   - Every TLS connection (https: loads, wss: handshakes) follows the context's TLS
//     configuration (net::TlsConfig): the one it
//     was made with (params.initial_tls_config) until its TLS-configuration client
//     (params.tls_config_client_receiver) hears of another; loads that start from then on, and
//     loads under way when they connect again, follow the new one.
//   - The context's proxy settings decide each load's route when it starts
//     (net::ProxyConfig::ProxyFor): through the proxy they name, or direct; system settings leave
//     it to the transport's environment.
//   - Load() reads the body whole (net::kMaxResponseBodyBytes); LoadStreaming() hands the final
//     response's body to its client in chunks as they arrive, with no limit. A response header
//     given on several lines keeps its values joined with ", ". Transport failures map to
//     network errors. A request whose canceler is cancelled stops its transfer at once and
//     answers net::ERR_ABORTED.
//
//   - ConnectWebSocket() opens a ws: or wss: socket of the context (net/websocket_handshake.h).
//     Its handshake carries, and its answer sets, the cookies of the matching http: or https:
//     URL as a frame's sub-resource request does (never as a navigation). A wss: server's chain
//     is checked by the same verifier, and a chain that fails asks the
//     browser client as a request's does (never as a main-frame request), with the same answers:
//     kContinue accepts it for the rest of the factory's life (its https: loads too) and opens
//     again, kDeny fails the socket with the certificate error, kCancel with net::ERR_ABORTED.
//
// Threading: UI thread; every answer comes later, on the UI thread.
#ifndef ENGINE_CONTENT_NETWORK_URL_LOADER_FACTORY_H_
#define ENGINE_CONTENT_NETWORK_URL_LOADER_FACTORY_H_

#include <memory>
#include <optional>

#include "engine/base/time.h"
#include "engine/content/url_loader_factory.h"
#include "engine/ipc/receiver.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/network_service.h"
#include "engine/net/tls_config.h"
#include "engine/net/tls_config_client.h"
#include "engine/net/websocket_handshake.h"

namespace content {

class BrowserContext;

class NetworkURLLoaderFactory : public URLLoaderFactory {
 public:
  // A verifier that trusts the platform's roots.
  static std::shared_ptr<const net::CertVerifier> CreateSystemCertVerifier();

  // `browser_context` (may be null) is what login questions name; it outlives the factory.
  // `params`: the settings of the context's network context (its user agent and
  // Accept-Language go with requests that name none of their own). A TLS-configuration client
  // receiver in them is bound on the current sequence (it needs the process's IPC support).
  NetworkURLLoaderFactory(BrowserContext* browser_context,
                          std::shared_ptr<const net::CertVerifier> cert_verifier,
                          net::NetworkContextParams params = net::NetworkContextParams());
  ~NetworkURLLoaderFactory() override;

  // URLLoaderFactory:
  bool CanServe(const ResourceRequest& request) override;
  void Load(const ResourceRequest& request, Callback callback) override;
  void LoadStreaming(const ResourceRequest& request,
                     std::unique_ptr<URLLoaderClient> client) override;

  // Who a web socket is opened for.
  struct WebSocketRequester {
    // The frame; -1 for none.
    int frame_tree_node_id = -1;
    // The frame's top page, for the socket's SameSite cookies; invalid: the socket is the
    // application's own.
    url::Url site_for_cookies;
    // The document that opens it; none: the application.
    std::optional<url::Origin> initiator;
  };

  // Opens `request`'s web socket for `requester`; `done` runs once, later.
  void ConnectWebSocket(net::WebSocketHandshakeRequest request,
                        WebSocketRequester requester,
                        net::WebSocketHandshakeCallback done);

  // Loads that start from now on follow `config`; those under way keep their route.
  void SetProxyConfig(net::ProxyConfig config);
  const net::ProxyConfig& proxy_config() const;

  // The network as an emulation makes it look to loads that start from now on: none gets out
  // while it is offline, and each request waits `latency` before it goes.
  struct EmulatedConditions {
    bool offline = false;
    base::TimeDelta latency;
  };
  void SetEmulatedConditions(EmulatedConditions conditions);

  // What TLS connections made from now on follow.
  const net::TlsConfig& tls_config() const;

  // What loads of this factory share, and may outlive it with (defined with the loads).
  struct SharedState;

 private:
  class TlsConfigClientImpl;

  std::shared_ptr<SharedState> state_;
  std::unique_ptr<TlsConfigClientImpl> tls_config_client_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_NETWORK_URL_LOADER_FACTORY_H_
