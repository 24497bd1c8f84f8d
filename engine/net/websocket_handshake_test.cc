/*
 * Opens ws: and wss: connections to local test servers and compares each outcome with a table of
 * expected error codes. A case goes through the fixture's Handshake, which turns the asynchronous
 * call into a blocking one by running a loop until the result arrives, so the handshakes of a test
 * run one after another. The tests then look at the requests the server recorded, which shows what
 * was really sent and that refused handshakes sent nothing. The servers compute their answers with
 * WebSocketAcceptFor, the function under test, so the last test pins that function to a fixed pair
 * from outside.
 */
#include "engine/net/websocket_handshake.h"

#include <openssl/ssl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/net/net_errors.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/net/testing/test_http_server.h"
#include "engine/net/tls_config.h"
#include "gtest/gtest.h"

namespace net {
namespace {

using testing::ReceivedRequest;
using testing::ResponseWriter;
using testing::StreamingResponseFunction;
using testing::TestCertificateAuthority;
using testing::TestHttpServer;
using testing::TlsIdentity;

// Answers an upgrade by the path: /ok accepts, /wrong-accept answers another key's value, /plain
// answers 200 as a web server would.
void Respond(const ReceivedRequest& request, const ResponseWriter& write) {
  // The accept value depends on the client's random key, so the answer has to be built from each
  // request and cannot be a fixed string.
  const std::string key = request.Header("Sec-WebSocket-Key");
  if (request.target == "/plain") {
    write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi");
    return;
  }
  // The extra "x" makes the value well formed but computed from another key. Only a client that
  // compares the value, and not just its presence, refuses it.
  const std::string accept =
      WebSocketAcceptFor(request.target == "/wrong-accept" ? key + "x" : key);
  write(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      accept + "\r\n\r\n");
}

// Holds what each test needs to wait for an answer: a task executor for this thread and a plain
// ws: server that answers through Respond. The wss: tests start servers of their own beside it,
// because certificate and TLS limits belong to the server.
class WebSocketHandshakeTest : public ::testing::Test {
 protected:
  WebSocketHandshakeResult Handshake(const std::string& url,
                                     std::vector<std::pair<std::string, std::string>> headers) {
    WebSocketHandshakeRequest request;
    request.url = url::Url(url);
    request.headers = std::move(headers);
    return Handshake(std::move(request));
  }

  // Blocks until the handshake has answered. The callback gets plain pointers to locals of this
  // frame, which is sound because Run returns only after the callback has stored the result and
  // run the quit closure.
  WebSocketHandshakeResult Handshake(WebSocketHandshakeRequest request) {
    std::optional<WebSocketHandshakeResult> answer;
    base::RunLoop run_loop;
    StartWebSocketHandshake(std::move(request),
                            base::BindOnce(
                                [](std::optional<WebSocketHandshakeResult>* answer,
                                   base::OnceClosure quit, WebSocketHandshakeResult result) {
                                  *answer = std::move(result);
                                  std::move(quit).Run();
                                },
                                &answer, run_loop.QuitClosure()));
    // The optional is still empty here only if the callback has not run yet. This must be checked
    // before the loop runs, since afterwards it is always filled.
    EXPECT_FALSE(answer) << "answered inside the call";
    run_loop.Run();
    return std::move(*answer);
  }

  // Gives the test thread the current default task runner that StartWebSocketHandshake requires
  // and on which the callback arrives.
  base::SingleThreadTaskExecutor executor_;
  // The explicit wrapper selects the streaming form of handler, which gets a writer; the wss:
  // tests pass a handler that returns the whole response as a string.
  TestHttpServer server_{StreamingResponseFunction(&Respond)};
};

// The rows separate the two halves of the check: /wrong-accept has the right status, 101, and
// still fails, while /plain fails with its status of 200 kept in the result.
TEST_F(WebSocketHandshakeTest, TheServersAnswerMustBelongToTheKey) {
  const std::string ws = "ws://127.0.0.1:" + std::to_string(server_.port());
  const struct {
    const char* path;
    int net_error;
    int status_code;
  } cases[] = {
      {"/ok?room=1", OK, 101},
      {"/wrong-accept", ERR_INVALID_RESPONSE, 101},
      {"/plain", ERR_INVALID_RESPONSE, 200},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const WebSocketHandshakeResult result = Handshake(ws + test.path, {{"X-Room", "blue"}});
    EXPECT_EQ(result.net_error, test.net_error);
    EXPECT_EQ(result.status_code, test.status_code);
    EXPECT_EQ(static_cast<bool>(result.connection), test.net_error == OK);
  }
  const std::vector<ReceivedRequest> requests = server_.requests();
  // Refused answers count as well: the client can judge an answer only after its request has been
  // sent, so three cases leave three requests, in table order.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/ok?room=1");
  EXPECT_EQ(requests[0].Header("Upgrade"), "websocket");
  EXPECT_EQ(requests[0].Header("Sec-WebSocket-Version"), "13");
  EXPECT_EQ(requests[0].Header("X-Room"), "blue");
  // The key is 16 random bytes in base64: six groups of four characters, padding included, make
  // 24. The next line shows that a second handshake does not reuse the first one's key.
  EXPECT_EQ(requests[0].Header("Sec-WebSocket-Key").size(), 24u);
  EXPECT_NE(requests[0].Header("Sec-WebSocket-Key"), requests[1].Header("Sec-WebSocket-Key"));
}

// The three rows fail on the request alone: a value carrying a line break, a name with a space,
// and a scheme that is not a WebSocket one.
TEST_F(WebSocketHandshakeTest, WhatCannotBeSentFailsBeforeAnythingIsSent) {
  const std::string port = std::to_string(server_.port());
  const struct {
    const char* url;
    std::vector<std::pair<std::string, std::string>> headers;
    int net_error;
  } cases[] = {
      {"ws://127.0.0.1:%/ok", {{"X-A", "1\r\nX-Injected: 1"}}, ERR_INVALID_ARGUMENT},
      {"ws://127.0.0.1:%/ok", {{"X A", "1"}}, ERR_INVALID_ARGUMENT},
      {"http://127.0.0.1:%/ok", {}, ERR_DISALLOWED_URL_SCHEME},
  };
  for (const auto& test : cases) {
    std::string url = test.url;
    url.replace(url.find('%'), 1, port);
    SCOPED_TRACE(url);
    EXPECT_EQ(Handshake(url, test.headers).net_error, test.net_error);
  }
  // The server was reachable throughout, so an empty list means the client stopped by itself. The
  // refused connection below goes to a different port and could not show up here.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(
      Handshake("ws://127.0.0.1:" + std::to_string(testing::UnusedLocalPort()) + "/", {}).net_error,
      ERR_CONNECTION_REFUSED);
}

// wss: over TLS: the request's verifier decides, a certificate the caller accepted for its
// error passes, and a handshake that fails sends nothing.
TEST_F(WebSocketHandshakeTest, ATlsServersChainIsCheckedByTheRequestsVerifier) {
  TestCertificateAuthority root({.common_name = "Socket Root"});
  TlsIdentity identity;
  // The chain holds the leaf alone, without the root, so trust can come only from an anchor in the
  // verifier.
  identity.chain_der = {root.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                   &identity.private_key_der)};
  // Copied now because identity is moved into the server below.
  const std::string leaf_der = identity.chain_der[0];
  TestHttpServer tls_server(
      [](const ReceivedRequest& request) {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
               WebSocketAcceptFor(request.Header("Sec-WebSocket-Key")) + "\r\n\r\n";
      },
      std::move(identity));
  auto trusting = std::make_shared<CertVerifier>();
  trusting->AddTrustAnchor(X509Certificate::CreateFromBytes(root.der()));
  const auto trusting_none = std::make_shared<CertVerifier>();
  const std::string port = std::to_string(tls_server.port());
  const std::string wss = "wss://localhost:" + port + "/room";
  const struct {
    const char* name;
    std::string url;
    std::shared_ptr<const CertVerifier> verifier;
    std::vector<AllowedCertificate> allowed;
    int net_error;
  } cases[] = {
      {"trusted", wss, trusting, {}, OK},
      {"no root of its own", wss, trusting_none, {}, ERR_CERT_AUTHORITY_INVALID},
      {"no verifier", wss, nullptr, {}, ERR_CERT_AUTHORITY_INVALID},
      {"another name",
       "wss://127.0.0.1:" + port + "/room",
       trusting,
       {},
       ERR_CERT_COMMON_NAME_INVALID},
      {"accepted for its error",
       wss,
       trusting_none,
       {{"localhost", leaf_der, ERR_CERT_AUTHORITY_INVALID}},
       OK},
      {"accepted for another error",
       wss,
       trusting_none,
       {{"localhost", leaf_der, ERR_CERT_DATE_INVALID}},
       ERR_CERT_AUTHORITY_INVALID},
  };
  size_t accepted = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WebSocketHandshakeRequest request;
    request.url = url::Url(test.url);
    request.cert_verifier = test.verifier;
    request.allowed_certificates = test.allowed;
    const WebSocketHandshakeResult result = Handshake(std::move(request));
    EXPECT_EQ(result.net_error, test.net_error);
    // An ASSERT, because the successful branch dereferences the connection.
    ASSERT_EQ(static_cast<bool>(result.connection), test.net_error == OK);
    if (test.net_error == OK) {
      ++accepted;
      EXPECT_TRUE(result.connection->is_secure());
      EXPECT_EQ(result.status_code, 101);
    } else if (IsCertificateError(test.net_error)) {
      ASSERT_TRUE(result.server_certificate);
      EXPECT_EQ(result.server_certificate->der(), leaf_der);
    }
  }
  // Two of the six rows succeed, so two requests are expected; a client that sent its upgrade
  // before judging the chain would raise the count.
  EXPECT_EQ(tls_server.requests().size(), accepted) << "a refused server hears nothing";
}

// wss: speaks only the request's TLS versions and offers no suite it disables.
TEST_F(WebSocketHandshakeTest, ATlsHandshakeFollowsTheRequestsTlsConfiguration) {
  TestCertificateAuthority root({.common_name = "Socket Root"});
  TlsIdentity identity;
  identity.chain_der = {root.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                   &identity.private_key_der)};
  // The server is pinned to TLS 1.2 and a single suite, so each client setting either meets that
  // one combination or fails.
  identity.max_protocol_version = TLS1_2_VERSION;
  identity.cipher_list = "ECDHE-ECDSA-AES128-GCM-SHA256";
  TestHttpServer tls12_server(
      [](const ReceivedRequest& request) {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
               WebSocketAcceptFor(request.Header("Sec-WebSocket-Key")) + "\r\n\r\n";
      },
      std::move(identity));
  auto trusting = std::make_shared<CertVerifier>();
  trusting->AddTrustAnchor(X509Certificate::CreateFromBytes(root.der()));
  auto config = [](TlsVersion lowest, TlsVersion highest, std::vector<uint16_t> disabled) {
    TlsConfig made;
    made.version_min = lowest;
    made.version_max = highest;
    made.disabled_cipher_suites = std::move(disabled);
    return made;
  };
  constexpr TlsVersion k12 = TlsVersion::kTls12;
  constexpr TlsVersion k13 = TlsVersion::kTls13;
  // With its suite disabled the client may still offer TLS 1.3, which this server does not speak,
  // so nothing is shared. Disabling a different suite leaves the shared one on offer. A lowest
  // version of 1.3 above a highest of 1.2 is an empty range, reported with its own error and not
  // as a failed TLS handshake.
  const struct {
    const char* name;
    TlsConfig tls_config;
    int net_error;
  } cases[] = {
      {"defaults", TlsConfig(), OK},
      {"TLS 1.3 only", config(k13, k13, {}), ERR_SSL_PROTOCOL_ERROR},
      // ECDHE-ECDSA-AES128-GCM-SHA256, the server's one suite.
      {"its suite disabled", config(k12, k13, {0xc02b}), ERR_SSL_PROTOCOL_ERROR},
      {"another suite disabled", config(k12, k13, {0xc02c}), OK},
      {"no version left", config(k13, k12, {}), ERR_SSL_VERSION_OR_CIPHER_MISMATCH},
  };
  size_t accepted = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WebSocketHandshakeRequest request;
    request.url = url::Url("wss://localhost:" + std::to_string(tls12_server.port()) + "/room");
    request.cert_verifier = trusting;
    request.tls_config = test.tls_config;
    const WebSocketHandshakeResult result = Handshake(std::move(request));
    EXPECT_EQ(result.net_error, test.net_error) << ErrorToString(result.net_error);
    EXPECT_EQ(static_cast<bool>(result.connection), test.net_error == OK);
    accepted += test.net_error == OK;
  }
  EXPECT_EQ(tls12_server.requests().size(), accepted) << "a refused server hears nothing";
}

// The other tests use WebSocketAcceptFor on the server's side too, so a mistake in it could cancel
// out there; this fixed pair would expose it.
TEST(WebSocketAcceptTest, TheKeyOfTheProtocolsExampleGivesItsAnswer) {
  EXPECT_EQ(WebSocketAcceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace
}  // namespace net
