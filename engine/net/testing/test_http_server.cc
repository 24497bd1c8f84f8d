/*
 * Runs a small blocking HTTP server on POSIX sockets, with OpenSSL for TLS. The constructor sets
 * up TLS, binds and listens, then starts one thread, which accepts a connection, reads one
 * request, records it, answers and closes before it accepts the next. The recorded requests are
 * shared with the test's threads under lock_. The destructor shuts the listener down to end the
 * accept loop and joins the thread before it closes the descriptor.
 */
#include "engine/net/testing/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/base/logging.h"
#include "engine/base/string_util.h"

namespace net::testing {

namespace {

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Asks the kernel for the port it chose when the socket was bound to port 0, and converts it from
// network byte order.
uint16_t BoundPort(int socket_fd) {
  sockaddr_in address = {};
  socklen_t length = sizeof(address);
  CHECK(getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0);
  return ntohs(address.sin_port);
}

// Reads and writes one connection, plain or through TLS.
class Connection {
 public:
  // Takes over both `fd` and `ssl`; a null `ssl` means plain HTTP.
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() {
    if (ssl_) {
      // Sends the TLS close alert while the socket is still open, so the client can tell the end
      // of the answer from a cut connection. SSL_set_fd leaves the descriptor to its caller, hence
      // the separate close.
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    close(fd_);
  }
  // Zero or less means the end of the stream or an error, in both modes.
  long Read(char* buffer, size_t size) {
    return ssl_ ? SSL_read(ssl_, buffer, static_cast<int>(size)) : read(fd_, buffer, size);
  }
  // False once the peer has gone (never a signal).
  bool TryWrite(std::string_view bytes) {
    while (!bytes.empty()) {
      const long wrote = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                              : send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (wrote <= 0)
        return false;
      // One call may take only part of the bytes: if 4 of 10 are taken, the loop goes on with the
      // other 6.
      bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
  }
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const long wrote = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                              : write(fd_, bytes.data(), bytes.size());
      if (wrote <= 0)
        return;
      bytes.remove_prefix(static_cast<size_t>(wrote));
    }
  }

 private:
  const int fd_;
  SSL* const ssl_;
};

// Reads up to the blank line that ends the head, parses it, then reads the body that
// Content-Length announces. Gives nullopt when the connection ends before the head is complete.
std::optional<ReceivedRequest> ReadRequest(Connection& connection) {
  std::string raw;
  char buffer[4096];
  size_t head_end = std::string::npos;
  // Searches all of `raw` again after each read, since the four bytes of the separator may be
  // split between two reads.
  while ((head_end = raw.find("\r\n\r\n")) == std::string::npos) {
    const long got = connection.Read(buffer, sizeof(buffer));
    if (got <= 0)
      return std::nullopt;
    raw.append(buffer, static_cast<size_t>(got));
  }
  ReceivedRequest request;
  const std::string_view head = std::string_view(raw).substr(0, head_end);
  size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const size_t first_space = request_line.find(' ');
  const size_t second_space = request_line.find(' ', first_space + 1);
  request.method = std::string(request_line.substr(0, first_space));
  // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // from position 4.
  request.target =
      std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  while (line_end != std::string_view::npos && line_end < head.size()) {
    const size_t start = line_end + 2;
    // The head excludes its final line break, so the last header finds none: line_end becomes
    // npos, substr takes the rest and the loop ends.
    line_end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, line_end - start);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    request.headers.emplace_back(
        std::string(line.substr(0, colon)),
        std::string(base::TrimWhitespaceASCII(line.substr(colon + 1), base::TRIM_ALL)));
  }
  const std::string length_text = request.Header("Content-Length");
  const size_t wanted = length_text.empty() ? 0 : std::stoul(length_text);
  // The first reads may already have brought part of the body, so the total is what counts: with
  // head_end 50 and a length of 5, reading goes on until 59 bytes. A client that stops early
  // leaves a shorter body, and the request is still returned.
  while (raw.size() < head_end + 4 + wanted) {
    const long got = connection.Read(buffer, sizeof(buffer));
    if (got <= 0)
      break;
    raw.append(buffer, static_cast<size_t>(got));
  }
  request.body = raw.substr(head_end + 4);
  request.raw = std::move(raw);
  return request;
}

// Every answer ends its connection, whatever the test's response says.
std::string WithConnectionClose(std::string response) {
  const size_t status_end = response.find("\r\n");
  // The header goes right after the status line, before the response's own headers. Text without a
  // line break is left as it is.
  if (status_end != std::string::npos)
    response.insert(status_end + 2, "Connection: close\r\n");
  return response;
}

}  // namespace

std::string ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return value;
  }
  return std::string();
}

std::string HttpResponse(int status,
                         std::string_view reason,
                         const std::vector<std::pair<std::string, std::string>>& headers,
                         std::string_view body) {
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : headers)
    response += name + ": " + value + "\r\n";
  // Added after the caller's headers, from the body's size in bytes: "hi" gives 2.
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  response += body;
  return response;
}

struct TestHttpServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

TestHttpServer::TestHttpServer(ResponseFunction respond, std::optional<TlsIdentity> tls)
    : respond_(std::move(respond)) {
  if (tls) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    CHECK(tls_->context);
    CHECK(!tls->chain_der.empty());
    const std::string& leaf = tls->chain_der.front();
    CHECK(SSL_CTX_use_certificate_ASN1(tls_->context, static_cast<int>(leaf.size()),
                                       reinterpret_cast<const unsigned char*>(leaf.data())) == 1);
    for (size_t i = 1; i < tls->chain_der.size(); ++i) {
      // d2i_X509 advances the pointer it is given, so it gets a local one.
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(tls->chain_der[i].data());
      X509* extra = d2i_X509(nullptr, &bytes, static_cast<long>(tls->chain_der[i].size()));
      // On success the context owns `extra`, so it is not freed here.
      CHECK(extra && SSL_CTX_add_extra_chain_cert(tls_->context, extra) == 1);
    }
    const unsigned char* key_bytes =
        reinterpret_cast<const unsigned char*>(tls->private_key_der.data());
    EVP_PKEY* key =
        d2i_AutoPrivateKey(nullptr, &key_bytes, static_cast<long>(tls->private_key_der.size()));
    // OpenSSL checks the key against the certificate already set, so the leaf must be loaded
    // first. The context takes its own reference, and ours is released below.
    CHECK(key && SSL_CTX_use_PrivateKey(tls_->context, key) == 1);
    EVP_PKEY_free(key);
    if (tls->max_protocol_version)
      CHECK(SSL_CTX_set_max_proto_version(tls_->context, tls->max_protocol_version) == 1);
    // This list governs TLS 1.2 and below; the TLS 1.3 suites are a separate setting, made next.
    if (!tls->cipher_list.empty())
      CHECK(SSL_CTX_set_cipher_list(tls_->context, tls->cipher_list.c_str()) == 1);
    if (!tls->tls13_ciphersuites.empty())
      CHECK(SSL_CTX_set_ciphersuites(tls_->context, tls->tls13_ciphersuites.c_str()) == 1);
    if (!tls->client_authorities_der.empty()) {
      X509_STORE* trusted = SSL_CTX_get_cert_store(tls_->context);
      for (const std::string& der : tls->client_authorities_der) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.data());
        X509* authority = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
        // The store decides which client certificates verify, while the list below only supplies
        // the names sent in the request. Both keep what they need, so `authority` is freed
        // afterwards.
        CHECK(authority && X509_STORE_add_cert(trusted, authority) == 1);
        CHECK(SSL_CTX_add_client_CA(tls_->context, authority) == 1);
        X509_free(authority);
      }
      // SSL_VERIFY_PEER alone asks for a certificate but lets a client without one through; the
      // second flag makes that fail the handshake.
      SSL_CTX_set_verify(
          tls_->context,
          SSL_VERIFY_PEER | (tls->require_client_certificate ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0),
          nullptr);
    }
  }
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  CHECK(listener_ >= 0);
  sockaddr_in address = LoopbackAddress(0);
  CHECK(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns; connections wait in the backlog while another is served.
  CHECK(listen(listener_, 16) == 0);
  port_ = BoundPort(listener_);
  thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::TestHttpServer(StreamingResponseFunction respond)
    : TestHttpServer(ResponseFunction()) {
  stream_respond_ = std::move(respond);
}

TestHttpServer::~TestHttpServer() {
  // Wakes the thread blocked in accept(), which then fails and ends Serve(). The join also waits
  // for an answer in progress, and closing last keeps the descriptor's number from being reused
  // while the thread may still use it.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
}

std::string TestHttpServer::Url(std::string_view path, std::string_view host) const {
  return std::string(tls_ ? "https://" : "http://") + std::string(host) + ":" +
         std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> TestHttpServer::requests() const {
  // Returns a copy made under the lock, since the server's thread may be adding a request.
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

void TestHttpServer::Serve() {
  for (;;) {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0)
      return;
    Answer(fd);
  }
}

// Owns `fd` from here: either the failed handshake closes it or Connection does on return.
void TestHttpServer::Answer(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_->context);
    SSL_set_fd(ssl, fd);
    // A client that refuses the chain ends the handshake; that is what some tests look for.
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      close(fd);
      return;
    }
  }
  Connection connection(fd, ssl);
  std::optional<ReceivedRequest> request = ReadRequest(connection);
  if (!request)
    return;
  // The certificate is borrowed from `ssl` and not freed; only the encoded buffer is ours. Null
  // for plain HTTP or a client that showed none.
  if (X509* shown = ssl ? SSL_get0_peer_certificate(ssl) : nullptr) {
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(shown, &bytes);
    if (length > 0)
      request->client_certificate_der.assign(reinterpret_cast<const char*>(bytes), length);
    OPENSSL_free(bytes);
  }
  {
    // Recorded before the answer is sent, so a client that has its response finds the request in
    // requests(). The lock is released before the response function runs, which may therefore call
    // requests() itself.
    std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(*request);
  }
  if (stream_respond_) {
    // The writer refers to the local connection, so it must not be kept after the function
    // returns.
    stream_respond_(*request,
                    [&connection](std::string_view bytes) { return connection.TryWrite(bytes); });
    return;
  }
  connection.Write(WithConnectionClose(respond_(*request)));
}

uint16_t UnusedLocalPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  CHECK(probe >= 0);
  sockaddr_in address = LoopbackAddress(0);
  CHECK(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
  // The probe is bound but never listens, and closing it frees the port. Nothing reserves the
  // number afterwards, so another socket may take it later.
  const uint16_t port = BoundPort(probe);
  close(probe);
  return port;
}

}  // namespace net::testing
