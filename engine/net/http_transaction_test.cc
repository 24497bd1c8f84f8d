/*
 * Runs real transactions against local TLS servers to check which protocol versions and cipher
 * suites a request's configuration lets through, then checks cancel notifications on their own.
 * For a TLS case, a server is built with a certificate from the fixture's root, and a fetch
 * trusting that root blocks on a run loop until the answer comes. The verdict joins both ends: the
 * client's error and body, and the number of requests the server saw. Both tests need a task
 * executor alive on their thread, because answers and notifications arrive as posted tasks.
 */
#include "engine/net/http_transaction.h"

#include <openssl/ssl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/net_errors.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/net/testing/test_http_server.h"
#include "engine/net/tls_config.h"
#include "engine/net/x509_certificate.h"
#include "gtest/gtest.h"

namespace net {
namespace {

// IANA numbers of suites the servers below speak.
constexpr uint16_t kEcdsaAes128Gcm = 0xc02b;    // ECDHE-ECDSA-AES128-GCM-SHA256, TLS 1.2
constexpr uint16_t kEcdsaAes256Gcm = 0xc02c;    // ECDHE-ECDSA-AES256-GCM-SHA384, TLS 1.2
// The table below treats these three as all the TLS 1.3 suites: disabling them together must leave
// TLS 1.3 unusable. If the client could offer another one, the ERR_SSL_VERSION_OR_CIPHER_MISMATCH
// case for a TLS 1.3-only range would no longer hold.
constexpr uint16_t kAes128GcmSha256 = 0x1301;   // TLS 1.3
constexpr uint16_t kAes256GcmSha384 = 0x1302;   // TLS 1.3
constexpr uint16_t kChaCha20Poly1305 = 0x1303;  // TLS 1.3
// No suite has this number.
constexpr uint16_t kUnassigned = 0x0a0a;

class HttpTransactionTlsTest : public ::testing::Test {
 protected:
  enum class Server {
    // TLS 1.2 only, with one suite.
    kTls12OneSuite,
    // TLS 1.3 (and 1.2), with one TLS 1.3 suite.
    kTls13OneSuite,
  };

  std::unique_ptr<testing::TestHttpServer> MakeServer(Server kind) {
    testing::TlsIdentity identity;
    // The leaf names "localhost" because Fetch() asks for that host; another name would fail
    // certificate verification and hide the TLS result under test. The same call fills in the
    // matching private key.
    identity.chain_der = {root_.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                      &identity.private_key_der)};
    if (kind == Server::kTls12OneSuite) {
      identity.max_protocol_version = TLS1_2_VERSION;
      identity.cipher_list = "ECDHE-ECDSA-AES128-GCM-SHA256";
    } else {
      // TLS 1.2 stays available on this server, so the cases that use it set the client's minimum
      // to TLS 1.3. With a lower minimum, disabling 0x1301 could fall back to TLS 1.2 instead of
      // failing.
      identity.tls13_ciphersuites = "TLS_AES_128_GCM_SHA256";
    }
    return std::make_unique<testing::TestHttpServer>(
        [](const testing::ReceivedRequest&) { return testing::HttpResponse(200, "OK", {}, "hi"); },
        std::move(identity));
  }

  // Turns the asynchronous transaction into a blocking call. The callback holds a raw pointer to
  // the local `answer`, which stays valid because Run() returns only after the callback has stored
  // the result and quit the loop.
  HttpTransactionResult Fetch(const testing::TestHttpServer& server, const TlsConfig& config) {
    auto verifier = std::make_shared<CertVerifier>();
    verifier->AddTrustAnchor(X509Certificate::CreateFromBytes(root_.der()));
    HttpRequestInfo request;
    request.url = url::Url(server.Url("/", "localhost"));
    request.cert_verifier = std::move(verifier);
    request.tls_config = config;
    std::optional<HttpTransactionResult> answer;
    base::RunLoop run_loop;
    StartHttpTransaction(std::move(request),
                         base::BindOnce(
                             [](std::optional<HttpTransactionResult>* answer,
                                base::OnceClosure quit, HttpTransactionResult result) {
                               *answer = std::move(result);
                               std::move(quit).Run();
                             },
                             &answer, run_loop.QuitClosure()));
    run_loop.Run();
    return std::move(answer).value_or(HttpTransactionResult());
  }

  base::SingleThreadTaskExecutor executor_;
  testing::TestCertificateAuthority root_{{.common_name = "Test Root"}};
};

TlsConfig Config(TlsVersion lowest, TlsVersion highest, std::vector<uint16_t> disabled = {}) {
  TlsConfig config;
  config.version_min = lowest;
  config.version_max = highest;
  config.disabled_cipher_suites = std::move(disabled);
  return config;
}

TEST_F(HttpTransactionTlsTest, ConnectionsSpeakOnlyTheConfiguredVersionsAndSuites) {
  constexpr TlsVersion k12 = TlsVersion::kTls12;
  constexpr TlsVersion k13 = TlsVersion::kTls13;
  // The two errors tell where a case stops: ERR_SSL_PROTOCOL_ERROR comes from a handshake that
  // found nothing in common, ERR_SSL_VERSION_OR_CIPHER_MISMATCH from a configuration that leaves
  // nothing to offer.
  struct Case {
    const char* what;
    Server server;
    TlsConfig config;
    int net_error;
    // Whether the server saw the request.
    bool reached;
  } cases[] = {
      {"defaults, TLS 1.2 server", Server::kTls12OneSuite, TlsConfig(), OK, true},
      {"TLS 1.3 at least, TLS 1.2 server", Server::kTls12OneSuite, Config(k13, k13),
       ERR_SSL_PROTOCOL_ERROR, false},
      {"the server's one suite disabled", Server::kTls12OneSuite,
       Config(k12, k13, {kEcdsaAes128Gcm}), ERR_SSL_PROTOCOL_ERROR, false},
      {"other suites and an unknown number disabled", Server::kTls12OneSuite,
       Config(k12, k13, {kEcdsaAes256Gcm, kUnassigned}), OK, true},
      {"every TLS 1.3 suite disabled: TLS 1.2 is left", Server::kTls12OneSuite,
       Config(k12, k13, {kAes128GcmSha256, kAes256GcmSha384, kChaCha20Poly1305}), OK, true},
      {"the server's TLS 1.3 suite disabled", Server::kTls13OneSuite,
       Config(k13, k13, {kAes128GcmSha256}), ERR_SSL_PROTOCOL_ERROR, false},
      {"another TLS 1.3 suite disabled", Server::kTls13OneSuite,
       Config(k13, k13, {kChaCha20Poly1305}), OK, true},
      {"lowest above highest", Server::kTls13OneSuite, Config(k13, k12),
       ERR_SSL_VERSION_OR_CIPHER_MISMATCH, false},
      {"TLS 1.3 only, with none of its suites", Server::kTls13OneSuite,
       Config(k13, k13, {kAes128GcmSha256, kAes256GcmSha384, kChaCha20Poly1305}),
       ERR_SSL_VERSION_OR_CIPHER_MISMATCH, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A new server for each case keeps its request count to that case alone, so the expected 1 or
    // 0 needs no reset.
    std::unique_ptr<testing::TestHttpServer> server = MakeServer(test.server);
    const HttpTransactionResult result = Fetch(*server, test.config);
    EXPECT_EQ(result.net_error, test.net_error) << ErrorToString(result.net_error);
    EXPECT_EQ(result.body, test.reached ? "hi" : "");
    EXPECT_EQ(server->requests().size(), test.reached ? 1u : 0u);
  }
}

TEST(TransactionCancelerTest, TellsWhoWaitsOnceFromTheirSequence) {
  base::SingleThreadTaskExecutor executor;
  int told = 0;
  TransactionCanceler canceler;
  canceler.OnCancel(base::BindOnce([](int* told) { ++*told; }, &told));
  canceler.Cancel();
  EXPECT_EQ(told, 0) << "never inside Cancel()";
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(told, 1);
  // A repeated cancel must not run the first callback again: the count goes from 1 to 2 through
  // the late waiter alone, and would reach 3 if the first were kept.
  canceler.Cancel();
  canceler.OnCancel(base::BindOnce([](int* told) { ++*told; }, &told));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(told, 2) << "one who asks after the cancel is told too";
}

}  // namespace
}  // namespace net
