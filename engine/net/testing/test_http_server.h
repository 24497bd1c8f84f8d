// A small HTTP/1.1 server on 127.0.0.1 for tests of real requests, plain or over TLS, on a
// thread of its own. It answers one connection at a time, one request per connection (it adds
// "Connection: close" to every answer), and never touches anything but the loopback address.
//
//   net::testing::TestHttpServer server([](const net::testing::ReceivedRequest& request) {
//     return net::testing::HttpResponse(200, "OK", {{"Content-Type", "text/plain"}}, "hi");
//   });
//   ... request server.Url("/x") ...
//   server.requests()[0].Header("User-Agent")
//
// Any thread; `respond` runs on the server's thread.
#ifndef ENGINE_NET_TESTING_TEST_HTTP_SERVER_H_
#define ENGINE_NET_TESTING_TEST_HTTP_SERVER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace net::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The request as it came, head and body.
  std::string raw;
  // The DER leaf of the client certificate shown over TLS; empty for none.
  std::string client_certificate_der;

  // The first value of `name` (any case); empty when absent.
  std::string Header(std::string_view name) const;
};

using ResponseFunction = std::function<std::string(const ReceivedRequest& request)>;
// Writes the next part of a response; false once the client has gone.
using ResponseWriter = std::function<bool(std::string_view bytes)>;
// Answers in parts, as a slow producer does: the function writes the whole response itself.
using StreamingResponseFunction =
    std::function<void(const ReceivedRequest& request, const ResponseWriter& write)>;

// The bytes of a response with a Content-Length.
std::string HttpResponse(int status,
                         std::string_view reason,
                         const std::vector<std::pair<std::string, std::string>>& headers,
                         std::string_view body);

// What the server shows over TLS: its chain (DER, the leaf first) and the leaf's key (DER).
// With `client_authorities_der` (DER authority certificates) it asks every client for a
// certificate issued by one of them and names them in its request; a client that shows none is
// refused only when `require_client_certificate` is set, one that shows another always.
// `max_protocol_version` (OpenSSL's number, TLS1_2_VERSION) caps what the server speaks, and the
// two lists (OpenSSL's names, colon-separated) are all it accepts; 0 and empty: OpenSSL's own.
struct TlsIdentity {
  std::vector<std::string> chain_der;
  std::string private_key_der;
  std::vector<std::string> client_authorities_der;
  bool require_client_certificate = false;
  int max_protocol_version = 0;
  std::string cipher_list;
  std::string tls13_ciphersuites;
};

class TestHttpServer {
 public:
  explicit TestHttpServer(ResponseFunction respond, std::optional<TlsIdentity> tls = std::nullopt);
  // Plain HTTP only.
  explicit TestHttpServer(StreamingResponseFunction respond);
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;
  ~TestHttpServer();

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port><path>", https for a TLS server; `host` replaces the address (it
  // must resolve to the loopback address, as "localhost" does).
  std::string Url(std::string_view path, std::string_view host = "127.0.0.1") const;
  std::vector<ReceivedRequest> requests() const;

 private:
  struct Tls;
  void Serve();
  void Answer(int connection);

  ResponseFunction respond_;
  StreamingResponseFunction stream_respond_;
  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex lock_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

// A loopback port that nothing listens on (it was free a moment ago).
uint16_t UnusedLocalPort();

}  // namespace net::testing

#endif  // ENGINE_NET_TESTING_TEST_HTTP_SERVER_H_
