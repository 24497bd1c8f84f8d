/*
 * Runs the factory against real HTTP, TLS, proxy and web socket servers on the local machine, and
 * checks both ends: what a load answered and what the server received. TestBrowserClient supplies
 * the embedder's answers, which a test sets before it loads, and keeps the questions it was asked.
 * The fixtures build on each other, from plain HTTP to a TLS server to one that asks for client
 * certificates. Answers come as later tasks, so the helpers run a loop until they are in. The
 * content client, identity store, allowed login schemes and http_proxy variable belong to the
 * whole process, so a test that changes one must undo it.
 */
#include "engine/content/network_url_loader_factory.h"

#include <openssl/ssl.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/browser_context.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/storage_partition.h"
#include "engine/content/testing/url_loader_testing.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/remote.h"
#include "engine/net/client_cert_store.h"
#include "engine/net/cookie_manager.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_service.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/net/testing/test_http_server.h"
#include "gtest/gtest.h"

namespace content {
namespace {

using net::testing::HttpResponse;
using net::testing::ReceivedRequest;
using net::testing::TestHttpServer;

// Answers by path:
//   /page     200, an HTML page with a charset and a header given on two lines
//   /echo     200, the request's method, body and X-B header
//   /moved    302 to /page
//   /to?X     302 to X
//   /private  401 with a Basic challenge unless it carries "user:secret"
//   else      404
std::string Respond(const ReceivedRequest& request) {
  // The response is written out by hand, so its length must be kept in step with its body: 3 + 2 +
  // 4 = 9 bytes. MakesRealRequests expects the two X-A lines back as "1, 2" and the charset in
  // lower case.
  if (request.target == "/page") {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nX-A: 1\r\nX-A: 2\r\n"
           "Content-Length: 9\r\n\r\n<p>hi</p>";
  }
  // One string shows how all three parts arrived: a plain GET gives "GET||", a POST of "a" with
  // X-B "y" gives "POST|a|y".
  if (request.target == "/echo")
    return HttpResponse(200, "OK", {},
                        request.method + "|" + request.body + "|" + request.Header("X-B"));
  // The Location is relative, so a test that reads an absolute redirect_url also shows that it was
  // resolved against the request's URL.
  if (request.target == "/moved")
    return HttpResponse(302, "Found", {{"Location", "/page"}}, "");
  // /to?<where>: 302 to <where>.
  if (request.target.starts_with("/to?"))
    return HttpResponse(302, "Found", {{"Location", request.target.substr(4)}}, "");
  // The header is compared whole, so wrong credentials get the same 401 as none at all. That
  // second 401 is what brings the factory to ask again with first_auth_attempt false.
  if (request.target == "/private") {
    // "user:secret"
    if (request.Header("Authorization") == "Basic dXNlcjpzZWNyZXQ=")
      return HttpResponse(200, "OK", {}, "welcome");
    return HttpResponse(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"Staff\""}},
                        "who are you");
  }
  // Any path not matched above ends here, so a test that wants a missing page can make up a path.
  return HttpResponse(404, "Not Found", {}, "gone");
}

// Adds nothing to LoginDelegate. The answer travels through the callback; the object only has to
// be non-null, which is how the factory tells "a delegate was made" from "there is none".
class ScriptedLoginDelegate : public LoginDelegate {};

// The browser client's answers, as each test scripts them.
class TestBrowserClient : public ContentBrowserClient {
 public:
  // What one CreateLoginDelegate call was told, held by value so that a test can read it after the
  // load and its headers are gone.
  struct LoginQuestion {
    net::AuthChallengeInfo challenge;
    bool first_auth_attempt = false;
    int status = 0;
  };

  // Reads the field at each call, so a test can change the agent between two loads of the same
  // factory.
  std::string GetUserAgent() override { return user_agent; }

  // The question is noted before it is answered, so a test can count it even when no answer
  // follows. A scripted answer runs inside this call, so the factory has to cope with being
  // answered before the call returns.
  void AllowCertificateError(PageContents* page,
                             int cert_error,
                             const net::X509CertificateRef& certificate,
                             const std::string& request_url,
                             bool is_main_frame_request,
                             bool strict_enforcement,
                             base::OnceCallback<void(CertificateRequestResult)> callback) override {
    certificate_errors.push_back(cert_error);
    asked_certificate = certificate;
    if (certificate_answer)
      std::move(callback).Run(*certificate_answer);
    // No answer: the callback is let go here.
  }

  // Notes the question, then takes one of three ways: null without a delegate, a delegate whose
  // callback is dropped, or a delegate after the next scripted answer has run. With the answers
  // {wrong, right} the first question uses up wrong and the second right; a third would find the
  // list empty and drop its callback.
  std::unique_ptr<LoginDelegate> CreateLoginDelegate(
      const net::AuthChallengeInfo& challenge,
      PageContents* page,
      BrowserContext* browser_context,
      int64_t request_id,
      bool is_main_frame,
      const url::Url& url,
      std::shared_ptr<const net::HttpResponseHeaders> response_headers,
      bool first_auth_attempt,
      LoginAuthRequiredCallback callback) override {
    logins.push_back({challenge, first_auth_attempt, response_headers->status_code()});
    // The callback dies unrun here as well, yet the load must end differently: without a delegate
    // it answers with the 401 itself, while a delegate with a dropped callback ends it with
    // ERR_ABORTED.
    if (!make_login_delegate)
      return nullptr;
    // Answered inside the call, as a listener that answers at once does.
    if (login_answers.empty())
      return std::make_unique<ScriptedLoginDelegate>();  // `callback` is let go unrun.
    // Taken off the list before the callback runs, so a question that follows from this answer
    // meets the next one. An entry of nullopt is an answer too, "no credentials", and is not the
    // same as an empty list.
    std::optional<net::AuthCredentials> answer = login_answers.front();
    login_answers.erase(login_answers.begin());
    std::move(callback).Run(answer);
    return std::make_unique<ScriptedLoginDelegate>();
  }

  // Notes the server and the offered names, then follows client_certificate_pick: unset drops the
  // delegate, an index outside the list goes on without a certificate, and one inside it fetches
  // that identity's key and goes on with both.
  base::OnceClosure SelectClientCertificate(
      BrowserContext* browser_context,
      PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<ClientCertificateDelegate> delegate) override {
    std::vector<std::string> names;
    for (const auto& identity : identities)
      names.push_back(identity->certificate()->subject().common_name);
    client_certificate_questions.push_back({request.host_and_port, std::move(names)});
    if (!client_certificate_pick)
      return base::OnceClosure();  // `delegate` is let go unanswered.
    // The sign is tested first, so the cast sees only zero or more. With one identity offered, 0
    // picks it, while -1 and 1 both mean none.
    if (*client_certificate_pick < 0 ||
        static_cast<size_t>(*client_certificate_pick) >= identities.size()) {
      // Two nulls are a real answer, "show no certificate", which the factory keeps for this host
      // and port. Dropping the delegate instead would fail the load.
      delegate->ContinueWithCertificate(nullptr, nullptr);
      return base::OnceClosure();
    }
    net::ClientCertIdentity& identity = *identities[*client_certificate_pick];
    // The callback owns the delegate and holds its own reference to the certificate, so it needs
    // nothing from `identities`, which is destroyed when this method returns.
    identity.AcquirePrivateKey(base::BindOnce(
        [](std::unique_ptr<ClientCertificateDelegate> delegate, net::X509CertificateRef certificate,
           net::SSLPrivateKeyRef key) {
          delegate->ContinueWithCertificate(std::move(certificate), std::move(key));
        },
        std::move(delegate), identity.certificate()));
    return base::OnceClosure();
  }

  struct ClientCertificateQuestion {
    std::string host_and_port;
    // The common names of the identities offered.
    std::vector<std::string> offered;
  };

  std::string user_agent = "Test/1";
  // The index of the identity to pick (out of range: none); unset: the question is let go.
  std::optional<int> client_certificate_pick;
  // One entry for each call, so its size tells how often the factory asked. Tests that run several
  // cases clear it between them.
  std::vector<ClientCertificateQuestion> client_certificate_questions;
  // Unset means that the callback is dropped. Unlike login_answers this is not used up: it answers
  // every question until a test changes it.
  std::optional<CertificateRequestResult> certificate_answer;
  std::vector<int> certificate_errors;
  // The certificate of the latest question. It is not cleared with certificate_errors, so on its
  // own it does not show that a question was asked.
  net::X509CertificateRef asked_certificate;
  bool make_login_delegate = true;
  // Used from the front, one for each question that gets a delegate. What a load leaves over stays
  // for the next one, which AChallengeOfASchemeTheServiceRefusesIsNeverAnswered makes use of.
  std::vector<std::optional<net::AuthCredentials>> login_answers;
  std::vector<LoginQuestion> logins;
};

// A context whose cookies live in memory only.
class InMemoryBrowserContext : public BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// Installs the scripted browser client for one test and offers a factory that trusts no
// certificate authority. Members are destroyed in reverse order, so factory_ goes first, while the
// clients and the executor it works with are still there.
class NetworkURLLoaderFactoryTest : public ::testing::Test {
 protected:
  // This body runs after all members are built, factory_ among them. The factory is therefore made
  // before the content client is installed, and has to look it up when it loads, not when it is
  // constructed.
  NetworkURLLoaderFactoryTest() {
    content_client_.set_browser(&browser_client_);
    SetContentClient(&content_client_);
  }
  // Runs before the members are destroyed, so the process-wide pointer is cleared while
  // content_client_ still exists.
  ~NetworkURLLoaderFactoryTest() override { SetContentClient(nullptr); }

  URLLoaderResult Load(URLLoaderFactory& factory, ResourceRequest request) {
    return content::testing::LoadAndWait(factory, request);
  }

  // Only the URL is set, so the request goes as a GET with no body, no headers of its own and no
  // initiator. Tests that need more fill in a ResourceRequest and call Load().
  URLLoaderResult Get(URLLoaderFactory& factory, const std::string& url) {
    ResourceRequest request;
    request.url = url::Url(url);
    return Load(factory, std::move(request));
  }

  // Declared ahead of factory_, so that this thread can run tasks before the factory exists and
  // until after it is gone. Answers reach the test as such tasks.
  base::SingleThreadTaskExecutor executor_;
  TestBrowserClient browser_client_;
  ContentClient content_client_;
  // The verifier has no trust anchors, so a TLS chain fails here with ERR_CERT_AUTHORITY_INVALID
  // unless the browser client lets it pass. Tests that need trust, cookies or context settings
  // make a factory of their own.
  NetworkURLLoaderFactory factory_{nullptr, std::make_shared<net::CertVerifier>()};
};

// Makes four loads on one server whose request list only grows, so the indexes and counts below
// depend on the order of the loads.
TEST_F(NetworkURLLoaderFactoryTest, MakesRealRequests) {
  TestHttpServer server(&Respond);
  const URLLoaderResult page = Get(factory_, server.Url("/page"));
  EXPECT_EQ(page.net_error, net::OK);
  EXPECT_EQ(page.head.http_status, 200);
  EXPECT_EQ(page.head.status_text, "OK");
  EXPECT_EQ(page.head.mime_type, "text/html");
  EXPECT_EQ(page.head.charset, "utf-8");
  EXPECT_EQ(page.head.headers.at("X-A"), "1, 2");
  EXPECT_EQ(page.body, "<p>hi</p>");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].Header("User-Agent"), "Test/1");

  ResourceRequest post;
  post.url = url::Url(server.Url("/echo"));
  post.method = "POST";
  // The length is passed because a plain C string would end at the NUL. The body is 5 bytes, and
  // the echo 12: "POST|" is 5, the body 5, and "|y" 2.
  post.body = std::string("a=1\0b", 5);
  post.headers["X-B"] = "y";
  // The name is in lower case, yet it must still count as the request's User-Agent. If names were
  // compared by case, the default agent would be sent as well.
  post.headers["user-agent"] = "Mine/2";
  EXPECT_EQ(Load(factory_, post).body, std::string("POST|a=1\0b|y", 12));
  const ReceivedRequest upload = server.requests()[1];
  EXPECT_EQ(upload.Header("User-Agent"), "Mine/2");
  EXPECT_EQ(upload.Header("Content-Type"), "") << "no type the request did not have";
  // Searches the raw request rather than one header, so a second User-Agent line with the default
  // agent would be found too.
  EXPECT_EQ(upload.raw.find("Test/1"), std::string::npos);

  const URLLoaderResult moved = Get(factory_, server.Url("/moved"));
  EXPECT_EQ(moved.net_error, net::OK);
  EXPECT_EQ(moved.head.http_status, 302);
  EXPECT_EQ(moved.head.redirect_url.href(), server.Url("/page"));
  // The page, the POST and the redirect make three. Had the factory followed the Location, a
  // second request for /page would make it four.
  EXPECT_EQ(server.requests().size(), 3u) << "a redirect is not followed";

  const URLLoaderResult missing = Get(factory_, server.Url("/nothing"));
  // An HTTP error status is not a failed load: net_error stays OK and the error page's body is
  // delivered. Callers have to look at http_status to tell.
  EXPECT_EQ(missing.net_error, net::OK);
  EXPECT_EQ(missing.head.http_status, 404);
  EXPECT_EQ(missing.body, "gone");
}

// A server may send a page anywhere on the web, never into the machine's files.
TEST_F(NetworkURLLoaderFactoryTest, RedirectsLeaveOnlyForTheWeb) {
  TestHttpServer server(&Respond);
  // The first location is used as it is, and the one that begins with two slashes takes http: from
  // the request's URL. The other three resolve to schemes outside the web and must fail without a
  // redirect_url.
  struct Case {
    const char* location;
    int net_error;
    const char* redirect_url;
  } cases[] = {
      {"https://example.com/next", net::OK, "https://example.com/next"},
      {"//example.com/x", net::OK, "http://example.com/x"},
      {"file:///etc/passwd", net::ERR_UNSAFE_REDIRECT, ""},
      {"data:text/html,hi", net::ERR_UNSAFE_REDIRECT, ""},
      {"javascript:alert(1)", net::ERR_UNSAFE_REDIRECT, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.location);
    const URLLoaderResult result = Get(factory_, server.Url(std::string("/to?") + test.location));
    EXPECT_EQ(result.net_error, test.net_error);
    // An invalid URL is read as an empty string, so cases with and without a redirect share one
    // comparison.
    EXPECT_EQ(result.head.redirect_url.is_valid() ? result.head.redirect_url.href() : "",
              test.redirect_url);
  }
}

TEST_F(NetworkURLLoaderFactoryTest, HeadersThatWouldAddLinesAreNeverSent) {
  TestHttpServer server(&Respond);
  // Each case spoils one field and keeps the others valid, so a failure can be put down to that
  // field alone.
  struct Case {
    const char* name;
    std::string header_name;
    std::string header_value;
    std::string method;
    std::string user_agent;
  } cases[] = {
      {"a CR LF in a value", "X-Evil", "a\r\nX-Injected: 1", "GET", "UA"},
      {"a lone LF in a value", "X-Evil", "a\nX-Injected: 1", "GET", "UA"},
      {"a lone CR in a value", "X-Evil", "a\rX-Injected: 1", "GET", "UA"},
      {"a NUL in a value", "X-Evil", std::string("a\0b", 3), "GET", "UA"},
      {"a name that is no token", "X Evil:", "1", "GET", "UA"},
      {"a line break in a name", "X-A\r\nX-B", "1", "GET", "UA"},
      {"an empty name", "", "1", "GET", "UA"},
      {"a method with a line break", "X-Ok", "1", "GET /other HTTP/1.1\r\nX:", "UA"},
      {"a user agent with a line break", "X-Ok", "1", "GET", "UA\r\nX-Injected: 1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // This value comes from the browser client, not from the request, so the last case shows that
    // a line the factory adds itself is checked as the caller's headers are.
    browser_client_.user_agent = test.user_agent;
    ResourceRequest request;
    request.url = url::Url(server.Url("/page"));
    request.headers[test.header_name] = test.header_value;
    request.method = test.method;
    const URLLoaderResult result = Load(factory_, request);
    EXPECT_EQ(result.net_error, net::ERR_INVALID_ARGUMENT);
    EXPECT_EQ(result.body, "");
  }
  // The server would have answered any of these, so an empty list shows that the loads failed
  // before sending, not because the server refused them.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetworkURLLoaderFactoryTest, TransportFailuresAreNetworkErrors) {
  // Nothing listens on the port, so the connection itself fails and no response exists:
  // http_status keeps its 0.
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(net::testing::UnusedLocalPort()) + "/";
  const URLLoaderResult refused = Get(factory_, closed);
  EXPECT_EQ(refused.net_error, net::ERR_CONNECTION_REFUSED);
  EXPECT_EQ(refused.head.http_status, 0);

  // Here the connection is made and the request is read, but the server sends back no bytes. That
  // must be told apart from a refused connection.
  TestHttpServer silent([](const ReceivedRequest&) { return std::string(); });
  EXPECT_EQ(Get(factory_, silent.Url("/")).net_error, net::ERR_EMPTY_RESPONSE);

  // CanServe() is asked directly, with no load behind it, so the URLs need not lead anywhere.
  EXPECT_FALSE(factory_.CanServe(ResourceRequest{.url = url::Url("file:///etc/hostname")}));
  EXPECT_TRUE(factory_.CanServe(ResourceRequest{.url = url::Url("https://example.com/")}));
}

TEST_F(NetworkURLLoaderFactoryTest, ChallengesAskTheBrowserClient) {
  const net::AuthCredentials right{u"user", u"secret"};
  const net::AuthCredentials wrong{u"user", u"guess"};
  // `answers` is what the browser client will say in turn, and `first_attempts` the flag expected
  // with each question, so its length is also the number of questions expected.
  struct Case {
    const char* name;
    bool make_delegate;
    std::vector<std::optional<net::AuthCredentials>> answers;
    int net_error;
    int status;
    std::string body;
    std::vector<bool> first_attempts;
  } cases[] = {
      {"answered", true, {right}, net::OK, 200, "welcome", {true}},
      {"wrong, then right", true, {wrong, right}, net::OK, 200, "welcome", {true, false}},
      {"no credentials", true, {std::nullopt}, net::OK, 401, "who are you", {true}},
      {"no delegate", false, {}, net::OK, 401, "who are you", {true}},
      {"let go unanswered", true, {}, net::ERR_ABORTED, 0, "", {true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new server for each case starts the request count at zero, which the sum at the end of the
    // loop relies on.
    TestHttpServer server(&Respond);
    browser_client_.make_login_delegate = test.make_delegate;
    browser_client_.login_answers = test.answers;
    browser_client_.logins.clear();
    const URLLoaderResult result = Get(factory_, server.Url("/private"));
    EXPECT_EQ(result.net_error, test.net_error);
    EXPECT_EQ(result.head.http_status, test.status);
    EXPECT_EQ(result.body, test.body);
    std::vector<bool> first_attempts;
    for (const TestBrowserClient::LoginQuestion& question : browser_client_.logins) {
      first_attempts.push_back(question.first_auth_attempt);
      EXPECT_EQ(question.challenge.scheme, "basic");
      EXPECT_EQ(question.challenge.realm, "Staff");
      EXPECT_FALSE(question.challenge.is_proxy);
      EXPECT_EQ(question.challenge.challenger_port, server.port());
      EXPECT_EQ(question.status, 401);
    }
    EXPECT_EQ(first_attempts, test.first_attempts);
    // One request goes without credentials, and one more for each answer that holds some. A
    // nullopt, which can only be last here, sends nothing and is taken off again: {wrong, right}
    // gives 2 + 1 - 0 = 3, {nullopt} gives 1 + 1 - 1 = 1, and an empty list 0 + 1 - 0 = 1.
    EXPECT_EQ(server.requests().size(),
              test.answers.size() + 1 - (!test.answers.empty() && !test.answers.back()));
  }
}

// The platform's proxy setting (the http_proxy variable) sends plain-http requests to a proxy
// that asks for its own credentials: the question names the proxy, and the retry carries them to
// the proxy alone.
TEST_F(NetworkURLLoaderFactoryTest, TheContextsSettingsGoWithRequestsThatNameNoneOfTheirOwn) {
  // Three loads show which setting wins: the context's goes when the request names none, the
  // request's own replaces it, and the browser client's agent fills in where the context has none.
  TestHttpServer server(&Respond);
  net::NetworkContextParams params;
  params.user_agent = "Context/2";
  params.accept_language = "fr,de;q=0.9";
  NetworkURLLoaderFactory factory(nullptr, std::make_shared<net::CertVerifier>(), params);
  EXPECT_EQ(Get(factory, server.Url("/page")).net_error, net::OK);
  ResourceRequest own;
  own.url = url::Url(server.Url("/page"));
  // Lower-case names again, which must keep the context's values from being added beside them.
  own.headers["user-agent"] = "Own/3";
  own.headers["accept-language"] = "en";
  EXPECT_EQ(Load(factory, own).net_error, net::OK);
  // A context without settings of its own sends the browser client's agent and no language.
  EXPECT_EQ(Get(factory_, server.Url("/page")).net_error, net::OK);

  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Header("User-Agent"), "Context/2");
  EXPECT_EQ(requests[0].Header("Accept-Language"), "fr,de;q=0.9");
  EXPECT_EQ(requests[1].Header("User-Agent"), "Own/3");
  EXPECT_EQ(requests[1].Header("Accept-Language"), "en");
  EXPECT_EQ(requests[2].Header("User-Agent"), "Test/1");
  EXPECT_EQ(requests[2].Header("Accept-Language"), "");
}

TEST_F(NetworkURLLoaderFactoryTest, AChallengeOfASchemeTheServiceRefusesIsNeverAnswered) {
  TestHttpServer server(&Respond);
  net::HttpAuthDynamicParams only_digest;
  only_digest.allowed_schemes = {"digest"};
  // The allowed schemes belong to the one NetworkService of the process, not to this factory. They
  // are widened again straight after the load, so that later loads and tests do not meet the
  // narrow list.
  net::NetworkService::Get()->SetHttpAuthDynamicParams(only_digest);
  // An answer lies ready, so the first load would succeed if it asked. It must leave the answer
  // unused, and the second load then takes it.
  browser_client_.login_answers = {net::AuthCredentials{u"user", u"secret"}};
  const URLLoaderResult refused = Get(factory_, server.Url("/private"));
  net::HttpAuthDynamicParams every_scheme;
  every_scheme.allowed_schemes = {"basic", "digest", "ntlm", "negotiate"};
  net::NetworkService::Get()->SetHttpAuthDynamicParams(every_scheme);
  EXPECT_EQ(refused.head.http_status, 401);
  EXPECT_EQ(refused.body, "who are you");
  EXPECT_TRUE(browser_client_.logins.empty());

  // The same factory asks now, so the allowed schemes are looked up when a challenge arrives and
  // not kept from the factory's creation.
  EXPECT_EQ(Get(factory_, server.Url("/private")).body, "welcome");
  EXPECT_EQ(browser_client_.logins.size(), 1u);
}

// What a streamed load told its client, in order.
struct StreamLog {
  std::vector<std::string> chunks;
  // Unset until a response arrives; a load that fails before that leaves it unset, which tells it
  // from one that was answered.
  std::optional<ResponseHead> head;
  std::optional<int> completed;
};

// Copies each call into a StreamLog it does not own. The factory takes ownership of the client, so
// the test cannot read results from it; the log stays with the test and must outlive the client.
class RecordingClient : public URLLoaderClient {
 public:
  RecordingClient(StreamLog* log, base::RepeatingClosure on_chunk, base::OnceClosure on_complete)
      : log_(log), on_chunk_(std::move(on_chunk)), on_complete_(std::move(on_complete)) {}
  void OnReceiveResponse(const ResponseHead& head) override { log_->head = head; }
  void OnReceiveBodyChunk(std::string_view chunk) override {
    // The chunk is only a view, so it is copied before anything else runs. on_chunk_ comes after,
    // because it may let the server go on or cancel the load, and the log should hold the chunk by
    // then.
    log_->chunks.emplace_back(chunk);
    on_chunk_.Run();
  }
  void OnComplete(int net_error) override {
    // The result is stored before the closure runs, since the closure ends the loop the test waits
    // in. It is a OnceClosure, so a client can be completed only once.
    log_->completed = net_error;
    std::move(on_complete_).Run();
  }

 private:
  StreamLog* const log_;
  base::RepeatingClosure on_chunk_;
  base::OnceClosure on_complete_;
};

// Streams `request` and runs the loop until it completes; `on_chunk` runs at each chunk.
StreamLog Stream(URLLoaderFactory& factory,
                 ResourceRequest request,
                 base::RepeatingClosure on_chunk = base::BindRepeating(&base::DoNothing)) {
  // The client writes to this local through a pointer. That works because the loop runs until
  // OnComplete(), which has to be the last call the client gets.
  StreamLog log;
  base::RunLoop run_loop;
  factory.LoadStreaming(request, std::make_unique<RecordingClient>(&log, std::move(on_chunk),
                                                                   run_loop.QuitClosure()));
  run_loop.Run();
  return log;
}

TEST_F(NetworkURLLoaderFactoryTest, ABodyReachesItsClientInChunksAsTheServerSendsThem) {
  // The server sends its second part only once the client has the first: a body read whole
  // would wait here for as long as the server does.
  std::promise<void> first_part_seen;
  // Taken before the server exists, because the handler waits on it from the server's side as soon
  // as a request comes.
  std::future<void> first_part_future = first_part_seen.get_future();
  TestHttpServer server(net::testing::StreamingResponseFunction(
      [&first_part_future](const ReceivedRequest&, const net::testing::ResponseWriter& write) {
        // The length of 12 is 5 for "first" and 7 for " second", so the body is not complete after
        // this write and the load has to stay open. A write that returns false means the client
        // has gone.
        if (!write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n"
                   "Connection: close\r\n\r\nfirst"))
          return;
        // The wait has a limit, so a load that held the first part back would not hang the test:
        // after ten seconds the rest is sent anyway.
        first_part_future.wait_for(std::chrono::seconds(10));
        write(" second");
      }));
  bool told = false;
  ResourceRequest request;
  request.url = url::Url(server.Url("/"));
  const StreamLog log = Stream(factory_, request,
                               base::BindRepeating(
                                   [](std::promise<void>* seen, bool* told) {
                                     // This runs at each chunk, but a promise throws when it is
                                     // set twice. The exchange returns the old value, so only the
                                     // first chunk gets through.
                                     if (!std::exchange(*told, true))
                                       seen->set_value();
                                   },
                                   &first_part_seen, &told));
  ASSERT_TRUE(log.head);
  EXPECT_EQ(log.head->http_status, 200);
  EXPECT_EQ(log.head->mime_type, "text/plain");
  // At least two, not exactly two, because the second part may arrive in pieces. The first chunk
  // can hold nothing beyond "first", as the server had sent no more by then.
  ASSERT_GE(log.chunks.size(), 2u);
  EXPECT_EQ(log.chunks.front(), "first");
  std::string body;
  for (const std::string& chunk : log.chunks)
    body += chunk;
  EXPECT_EQ(body, "first second");
  EXPECT_EQ(log.completed, net::OK);
}

TEST_F(NetworkURLLoaderFactoryTest, RedirectsAndFailuresStreamNoBody) {
  TestHttpServer server(&Respond);
  ResourceRequest moved;
  moved.url = url::Url(server.Url("/moved"));
  // A redirect still counts as a success: the client gets the head, no chunks, and OK. What the
  // server sent as its body is not passed on.
  const StreamLog redirect = Stream(factory_, moved);
  ASSERT_TRUE(redirect.head);
  EXPECT_EQ(redirect.head->redirect_url.href(), server.Url("/page"));
  EXPECT_TRUE(redirect.chunks.empty());
  EXPECT_EQ(redirect.completed, net::OK);

  ResourceRequest refused;
  refused.url = url::Url("http://127.0.0.1:" + std::to_string(net::testing::UnusedLocalPort()));
  const StreamLog failure = Stream(factory_, refused);
  // No response was received, so OnReceiveResponse() is never called and the error comes through
  // OnComplete() alone.
  EXPECT_FALSE(failure.head);
  EXPECT_EQ(failure.completed, net::ERR_CONNECTION_REFUSED);
}

TEST_F(NetworkURLLoaderFactoryTest, ACancelledLoadBreaksItsTransferOff) {
  // A body that would take the server ten seconds; it notes when the client has gone.
  std::atomic<bool> client_left{false};
  TestHttpServer server(net::testing::StreamingResponseFunction(
      [&client_left](const ReceivedRequest&, const net::testing::ResponseWriter& write) {
        // The promised length is far above the 5 + 1000 bytes the handler can send, so the client
        // cannot take the body as finished. Only the cancellation can end the load with
        // ERR_ABORTED.
        if (!write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nstart"))
          return;
        for (int i = 0; i < 1000; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!write(".")) {
            client_left = true;
            return;
          }
        }
      }));
  ResourceRequest request;
  request.url = url::Url(server.Url("/"));
  request.canceler = std::make_shared<net::TransactionCanceler>();
  // Cancels from inside the chunk callback, while the client is still being called. The callback
  // holds a bare pointer, which stays good because `request` keeps the canceler for the whole
  // call.
  const StreamLog log =
      Stream(factory_, request,
             base::BindRepeating([](net::TransactionCanceler* canceler) { canceler->Cancel(); },
                                 request.canceler.get()));
  EXPECT_EQ(log.completed, net::ERR_ABORTED);
  ASSERT_FALSE(log.chunks.empty());
  // The server's next dot may come before the first piece is read, on a loaded machine.
  EXPECT_TRUE(log.chunks.front().starts_with("start")) << log.chunks.front();
  // Wait for the server to notice (its writes fail once the connection is gone).
  for (int i = 0; i < 500 && !client_left; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above waits 500 times 10 ms, about 5 seconds, which is less than the 10 seconds of
  // dots. A server that was still writing happily by then would leave the flag unset.
  EXPECT_TRUE(client_left) << "the transfer ran on after its load was cancelled";

  // Cancelled before it starts, a load sends nothing.
  ResourceRequest early;
  early.url = url::Url(server.Url("/"));
  early.canceler = std::make_shared<net::TransactionCanceler>();
  early.canceler->Cancel();
  EXPECT_EQ(Load(factory_, early).net_error, net::ERR_ABORTED);
  // Still the one request of the first load. The canceler was already cancelled when the second
  // load began, so that one never reached the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(NetworkURLLoaderFactoryTest, AProxyChallengeAsksForTheProxysCredentials) {
  // A client that talks to a proxy sends the full URL as the request's target, so echoing the
  // target shows that the request was made in that form.
  TestHttpServer proxy([](const ReceivedRequest& request) {
    // "proxy:pass"
    if (request.Header("Proxy-Authorization") != "Basic cHJveHk6cGFzcw==") {
      return HttpResponse(407, "Proxy Authentication Required",
                          {{"Proxy-Authenticate", "Basic realm=\"Gate\""}}, "");
    }
    return HttpResponse(200, "OK", {}, "through " + request.target);
  });
  // A name under .invalid never resolves, so an answer can only have come through the proxy. The
  // variable affects the whole process, and is therefore unset right after the load, before an
  // assertion could end the test.
  ASSERT_EQ(setenv("http_proxy", proxy.Url("").c_str(), 1), 0);
  browser_client_.login_answers = {net::AuthCredentials{u"proxy", u"pass"}};
  const URLLoaderResult result = Get(factory_, "http://site.invalid/x");
  unsetenv("http_proxy");
  EXPECT_EQ(result.net_error, net::OK);
  EXPECT_EQ(result.body, "through http://site.invalid/x");
  ASSERT_EQ(browser_client_.logins.size(), 1u);
  const net::AuthChallengeInfo& challenge = browser_client_.logins[0].challenge;
  EXPECT_TRUE(challenge.is_proxy);
  EXPECT_EQ(challenge.realm, "Gate");
  EXPECT_EQ(challenge.challenger_host, "127.0.0.1");
  EXPECT_EQ(challenge.challenger_port, proxy.port());
  EXPECT_EQ(browser_client_.logins[0].status, 407);
  ASSERT_EQ(proxy.requests().size(), 2u);
  // The retry carries the credentials in Proxy-Authorization. In Authorization they would be meant
  // for the site behind the proxy, which must not learn them.
  EXPECT_EQ(proxy.requests()[1].Header("Authorization"), "");
}

// The context's proxy settings route each load as it starts, and rule over the environment's.
TEST_F(NetworkURLLoaderFactoryTest, TheContextsProxySettingsRouteItsLoads) {
  TestHttpServer proxy([](const ReceivedRequest& request) {
    return HttpResponse(200, "OK", {}, "proxied " + request.target);
  });
  TestHttpServer origin(&Respond);
  // The rule names http: alone, which is enough because all loads of this test are plain http:.
  const std::string proxy_rules = "http=127.0.0.1:" + std::to_string(proxy.port());
  net::NetworkContextParams params;
  std::string error;
  // "localhost" is given as the exception to the proxy rule. The first load below therefore goes
  // through the proxy, while the second, from the same factory, reaches the origin directly.
  ASSERT_TRUE(
      net::ProxyConfig::ParseFixedServers(proxy_rules, "localhost", &params.proxy_config, &error));
  NetworkURLLoaderFactory factory(nullptr, std::make_shared<net::CertVerifier>(), params);

  EXPECT_EQ(Get(factory, "http://site.invalid/x").body, "proxied http://site.invalid/x");
  EXPECT_EQ(Get(factory, origin.Url("/page", "localhost")).body, "<p>hi</p>");

  // Direct settings ignore a proxy of the environment; system settings follow it.
  ASSERT_EQ(setenv("http_proxy", proxy.Url("").c_str(), 1), 0);
  // From here the same factory changes its route between loads. The environment now names the
  // proxy, so reaching the origin shows that Direct() overrules it and not merely that no proxy
  // was set.
  factory.SetProxyConfig(net::ProxyConfig::Direct());
  EXPECT_EQ(Get(factory, origin.Url("/page")).body, "<p>hi</p>");
  factory.SetProxyConfig(net::ProxyConfig::System());
  EXPECT_EQ(Get(factory, "http://site.invalid/y").body, "proxied http://site.invalid/y");
  unsetenv("http_proxy");
  // Of the four loads, /x by the fixed rule and /y by the system settings used the proxy. The
  // localhost load and the direct one did not.
  EXPECT_EQ(proxy.requests().size(), 2u);
}

// Cookies a response sets, a redirect's among them, go with the next request to their URL; a
// malformed line and a secure cookie from http: are not kept, and a secure cookie already kept
// never goes over http:.
TEST_F(NetworkURLLoaderFactoryTest, CookiesGoBackToWhereTheyCameFrom) {
  // /set answers with a redirect that carries three cookie lines, of which only hop=1 may be kept.
  // Every other path sets page=2, so each later response adds or renews that one.
  TestHttpServer server([](const ReceivedRequest& request) {
    if (request.target == "/set") {
      return HttpResponse(302, "Found",
                          {{"Location", "/next"},
                           {"Set-Cookie", "hop=1"},
                           {"Set-Cookie", "malformed"},
                           {"Set-Cookie", "over_http=1; Secure"}},
                          "");
    }
    return HttpResponse(200, "OK", {{"Set-Cookie", "page=2; HttpOnly"}}, "");
  });
  // Declared before the factory, because the context has to outlive it; the cookie manager used
  // below belongs to the context's storage partition.
  InMemoryBrowserContext context;
  NetworkURLLoaderFactory factory(&context, std::make_shared<net::CertVerifier>());
  net::CookieManager* cookies =
      context.GetDefaultStoragePartition()->GetCookieManagerForBrowserProcess();
  // Put into the store directly, since a response over http: cannot set a secure cookie. It
  // matches the server's host, so it would show in the Cookie lines below if the scheme were not
  // checked.
  net::CanonicalCookie secure;
  secure.name = "secure";
  secure.value = "1";
  secure.domain = "127.0.0.1";
  secure.secure = true;
  ASSERT_TRUE(cookies->SetCanonicalCookie(secure));

  EXPECT_EQ(Get(factory, server.Url("/set")).head.redirect_url.href(), server.Url("/next"));
  EXPECT_EQ(Get(factory, server.Url("/next")).net_error, net::OK);
  EXPECT_EQ(Get(factory, server.Url("/again")).net_error, net::OK);
  // A request that names its own Cookie line sends that line alone: the stored cookies are neither
  // added to it nor merged with it.
  ResourceRequest own_line;
  own_line.url = url::Url(server.Url("/own"));
  own_line.headers["cookie"] = "mine=1";
  EXPECT_EQ(Load(factory, own_line).net_error, net::OK);

  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  // The store fills as the loads go: nothing before the first request, hop from the redirect for
  // the second, and page from the second's response for the third. The fourth sends its own line
  // although both are stored.
  EXPECT_EQ(requests[0].Header("Cookie"), "");
  EXPECT_EQ(requests[1].Header("Cookie"), "hop=1");
  EXPECT_EQ(requests[2].Header("Cookie"), "hop=1; page=2");
  EXPECT_EQ(requests[3].Header("Cookie"), "mine=1");
  std::vector<std::string> kept;
  for (const net::CanonicalCookie& cookie : cookies->GetAllCookies())
    kept.push_back(cookie.name);
  // Shows what was kept, not only what was sent: over_http and the malformed line are absent,
  // while the secure cookie is still stored though no request carried it.
  EXPECT_EQ(kept, (std::vector<std::string>{"secure", "hop", "page"}));
}

// A web socket's handshake carries its http: URL's cookies, and its answer sets them, as a
// frame's sub-resource request would: another site's page neither sends nor sets Lax ones.
TEST_F(NetworkURLLoaderFactoryTest, WebSocketsCarryAndSetCookiesAsSubResourcesDo) {
  // Each answer is computed from the key of its own request. A fixed value would not match, and
  // the client would reject the handshake before the cookies could be checked.
  TestHttpServer sockets([](const ReceivedRequest& request) -> std::string {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Set-Cookie: from-socket=1; SameSite=Lax\r\nSec-WebSocket-Accept: " +
           net::WebSocketAcceptFor(request.Header("Sec-WebSocket-Key")) + "\r\n\r\n";
  });
  InMemoryBrowserContext context;
  NetworkURLLoaderFactory factory(&context, std::make_shared<net::CertVerifier>());
  net::CookieManager* cookies =
      context.GetDefaultStoragePartition()->GetCookieManagerForBrowserProcess();
  net::CanonicalCookie kept;
  kept.name = "session";
  kept.value = "1";
  // The domain carries no port, and cookies are not bound to one, so this matches the server
  // whatever port it was given.
  kept.domain = "localhost";
  kept.same_site = net::CookieSameSite::kLaxMode;
  ASSERT_TRUE(cookies->SetCanonicalCookie(kept));

  const std::string port = std::to_string(sockets.port());
  const url::Url page("http://localhost:" + port + "/page");
  const url::Url other_page("http://other.example/page");
  // Both cases share one cookie store, so their order matters. The other site's page goes first,
  // while only session is stored; once the second case has set from-socket, its absence could no
  // longer be checked.
  struct Case {
    const char* what;
    url::Url site_for_cookies;
    url::Origin initiator;
    const char* line;
    std::vector<std::string> kept_after;
  } cases[] = {
      {"another site's page", other_page, other_page.GetOrigin(), "", {"session"}},
      {"the socket's own site", page, page.GetOrigin(), "session=1", {"session", "from-socket"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    net::WebSocketHandshakeRequest request;
    request.url = url::Url("ws://localhost:" + port + "/socket");
    std::optional<int> net_error;
    base::RunLoop run_loop;
    // The callback writes through pointers to locals of this loop body, which stay in place
    // because run_loop runs until the callback has quit it.
    factory.ConnectWebSocket(std::move(request), {-1, test.site_for_cookies, test.initiator},
                             base::BindOnce(
                                 [](std::optional<int>* net_error, base::OnceClosure quit,
                                    net::WebSocketHandshakeResult result) {
                                   *net_error = result.net_error;
                                   std::move(quit).Run();
                                 },
                                 &net_error, run_loop.QuitClosure()));
    run_loop.Run();
    EXPECT_EQ(net_error, net::OK);
    EXPECT_EQ(sockets.requests().back().Header("Cookie"), test.line);
    std::vector<std::string> names;
    for (const net::CanonicalCookie& cookie : cookies->GetAllCookies())
      names.push_back(cookie.name);
    EXPECT_EQ(names, test.kept_after);
  }
}

// A TLS server for "localhost" whose chain ends in a root of the test's own.
class NetworkURLLoaderFactoryTlsTest : public NetworkURLLoaderFactoryTest {
 protected:
  // Issue() returns the certificate and writes its private key into the same identity, so the two
  // belong together. The chain holds the leaf alone; a client has to know root_ already to accept
  // it.
  NetworkURLLoaderFactoryTlsTest() {
    net::testing::TlsIdentity identity;
    identity.chain_der = {root_.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                      &identity.private_key_der)};
    server_.emplace(&Respond, std::move(identity));
  }

  // Makes a verifier whose one anchor is this test's root. It still checks the name, so a URL with
  // another host than "localhost" fails even with a trusted chain.
  std::shared_ptr<const net::CertVerifier> TrustingRoot() const {
    auto verifier = std::make_shared<net::CertVerifier>();
    verifier->AddTrustAnchor(net::X509Certificate::CreateFromBytes(root_.der()));
    return verifier;
  }

  net::testing::TestCertificateAuthority root_{{.common_name = "Test Root"}};
  // Optional because the identity has to be issued before the server can be made, and because
  // StartServer() replaces it.
  std::optional<TestHttpServer> server_;
};

TEST_F(NetworkURLLoaderFactoryTlsTest, TrustedChainsLoad) {
  // A factory of its own, as factory_ trusts no root and would ask the browser client about this
  // chain.
  NetworkURLLoaderFactory factory(nullptr, TrustingRoot());
  const URLLoaderResult page = Get(factory, server_->Url("/page", "localhost"));
  EXPECT_EQ(page.net_error, net::OK);
  EXPECT_EQ(page.body, "<p>hi</p>");
  EXPECT_TRUE(browser_client_.certificate_errors.empty());

  // The same chain does not name the address.
  EXPECT_EQ(Get(factory, server_->Url("/page")).net_error, net::ERR_CERT_COMMON_NAME_INVALID);
}

// A network context's TLS connections follow the configuration it was made with, and switch to
// each one its client sends, without a new context.
TEST_F(NetworkURLLoaderFactoryTlsTest, ConnectionsFollowTheTlsConfigurationAsItChanges) {
  // Comes first because the pipe made below needs IPC support, and so that it is destroyed after
  // both ends of that pipe.
  ipc::ScopedIpcSupport ipc_support;
  net::testing::TlsIdentity identity;
  identity.chain_der = {root_.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                    &identity.private_key_der)};
  // The server goes no higher than TLS 1.2, while the factory starts with 1.3 as its lowest. They
  // share no version, so the first handshake must fail.
  identity.max_protocol_version = TLS1_2_VERSION;
  TestHttpServer tls12_only(&Respond, std::move(identity));
  const std::string url = tls12_only.Url("/page", "localhost");

  net::TlsConfig tls13_only;
  tls13_only.version_min = net::TlsVersion::kTls13;
  net::NetworkContextParams params;
  params.initial_tls_config = tls13_only;
  ipc::Remote<net::TlsConfigClient> client;
  // The receiving end goes into the parameters and is bound by the factory; the test keeps the
  // sending end, and changes the configuration through it later.
  params.tls_config_client_receiver =
      net::NetworkContextPipeEnd<net::TlsConfigClient>(client.BindNewPipeAndPassReceiver());
  NetworkURLLoaderFactory factory(nullptr, TrustingRoot(), std::move(params));
  EXPECT_EQ(Get(factory, url).net_error, net::ERR_SSL_PROTOCOL_ERROR);

  // The new configuration arrives as a message, not during the call, so this waits in steps of 1
  // ms until the factory reports it. After 5000 steps it gives up and returns false, and the
  // caller's ASSERT_TRUE stops the test.
  auto switch_to = [&](const net::TlsConfig& config) {
    client->OnTlsConfigUpdated(config);
    for (int i = 0; i < 5000 && !(factory.tls_config() == config); ++i) {
      base::RunLoop run_loop;
      // A delayed quit keeps the loop running for about a millisecond, which gives the incoming
      // message a chance to be handled.
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(1));
      run_loop.Run();
    }
    return factory.tls_config() == config;
  };
  // The default configuration still allows TLS 1.2, so the same URL and the same factory now
  // succeed.
  ASSERT_TRUE(switch_to(net::TlsConfig()));
  const URLLoaderResult lowered = Get(factory, url);
  EXPECT_EQ(lowered.net_error, net::OK);
  EXPECT_EQ(lowered.body, "<p>hi</p>");

  // Raises the minimum again after a load that worked, so an accepted TLS 1.2 connection must not
  // carry the next load past the new setting.
  ASSERT_TRUE(switch_to(tls13_only));
  EXPECT_EQ(Get(factory, url).net_error, net::ERR_SSL_PROTOCOL_ERROR);
  // Only the load in the middle got as far as a request; the other two ended in their handshakes.
  EXPECT_EQ(tls12_only.requests().size(), 1u);
}

// Which of a page's cookies go with each kind of request, from the same site as the page and
// from another: Strict only when everything is the same site, Lax (and a cookie of no mode) also
// on another site's link to a top frame, None always.
TEST_F(NetworkURLLoaderFactoryTlsTest, SameSiteCookiesGoOnlyWhereTheirModeAllows) {
  InMemoryBrowserContext context;
  NetworkURLLoaderFactory factory(&context, TrustingRoot());
  net::CookieManager* cookies =
      context.GetDefaultStoragePartition()->GetCookieManagerForBrowserProcess();
  const std::pair<const char*, net::CookieSameSite> modes[] = {
      {"strict", net::CookieSameSite::kStrictMode},
      {"lax", net::CookieSameSite::kLaxMode},
      {"unspecified", net::CookieSameSite::kUnspecified},
      {"none", net::CookieSameSite::kNoRestriction},
  };
  // Creation times one second apart give the cookies a fixed order, older ones first, so each
  // Cookie line can be compared as a whole string.
  base::Time made = base::Time::Now();
  for (const auto& [name, mode] : modes) {
    net::CanonicalCookie cookie;
    cookie.name = name;
    cookie.value = "1";
    cookie.domain = "localhost";
    cookie.secure = true;
    cookie.same_site = mode;
    made = made + base::Seconds(1);
    cookie.creation_time = made;
    ASSERT_TRUE(cookies->SetCanonicalCookie(cookie));
  }

  const url::Url url(server_->Url("/echo", "localhost"));
  const url::Url same_page(server_->Url("/page", "localhost"));
  const url::Url other_page("https://other.example/page");
  // The kinds differ only in the request fields that the loop below derives from them; the factory
  // itself never sees this enum.
  enum Kind { kTopFrame, kTopFramePost, kSubFrame, kSubResource };
  struct Case {
    const char* what;
    Kind kind;
    bool cross_site;
    const char* line;
  } cases[] = {
      {"top frame", kTopFrame, false, "strict=1; lax=1; unspecified=1; none=1"},
      {"top frame, link from another site", kTopFrame, true, "lax=1; unspecified=1; none=1"},
      {"top frame POST", kTopFramePost, false, "strict=1; lax=1; unspecified=1; none=1"},
      {"top frame, another site's form POST", kTopFramePost, true, "none=1"},
      {"frame", kSubFrame, false, "strict=1; lax=1; unspecified=1; none=1"},
      {"frame in another site's page", kSubFrame, true, "none=1"},
      {"sub-resource", kSubResource, false, "strict=1; lax=1; unspecified=1; none=1"},
      {"sub-resource of another site's page", kSubResource, true, "none=1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const url::Url& page = test.cross_site ? other_page : same_page;
    ResourceRequest request;
    request.url = url;
    request.request_initiator = page.GetOrigin();
    request.is_navigation = test.kind != kSubResource;
    request.is_outermost_main_frame = test.kind == kTopFrame || test.kind == kTopFramePost;
    // A top frame is its own top page, so its site for cookies is the URL it goes to, and another
    // site shows only in the initiator. For a frame or sub-resource the page around it decides
    // both.
    request.site_for_cookies = request.is_outermost_main_frame ? url : page;
    // Only the method and body differ from kTopFrame, yet from another site that costs the Lax
    // cookies: the line shrinks from "lax=1; unspecified=1; none=1" to "none=1".
    if (test.kind == kTopFramePost) {
      request.method = "POST";
      request.body = "a=1";
    }
    // All cases share one server, so each counts from where the last one ended. One more request
    // shows that the line checked belongs to this load.
    const size_t before = server_->requests().size();
    ASSERT_EQ(Load(factory, request).net_error, net::OK);
    const std::vector<ReceivedRequest> requests = server_->requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().Header("Cookie"), test.line);
  }
}

TEST_F(NetworkURLLoaderFactoryTlsTest, UntrustedChainsAskTheBrowserClient) {
  // All three cases use factory_, one after the other, and each must be asked anew: a refusal,
  // unlike an acceptance, is not remembered for the next load.
  struct Case {
    const char* name;
    std::optional<CertificateRequestResult> answer;
    int net_error;
  } cases[] = {
      {"denied", CertificateRequestResult::kDeny, net::ERR_CERT_AUTHORITY_INVALID},
      {"cancelled", CertificateRequestResult::kCancel, net::ERR_ABORTED},
      {"let go unanswered", std::nullopt, net::ERR_CERT_AUTHORITY_INVALID},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    browser_client_.certificate_answer = test.answer;
    browser_client_.certificate_errors.clear();
    const URLLoaderResult result = Get(factory_, server_->Url("/page", "localhost"));
    EXPECT_EQ(result.net_error, test.net_error);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(browser_client_.certificate_errors,
              std::vector<int>{net::ERR_CERT_AUTHORITY_INVALID});
    ASSERT_TRUE(browser_client_.asked_certificate);
    EXPECT_EQ(browser_client_.asked_certificate->subject().common_name, "localhost");
  }
  EXPECT_TRUE(server_->requests().empty()) << "nothing is sent to a server not trusted";

  // Has to follow the refusals. Once the factory has accepted this certificate it keeps doing so
  // for the rest of its life, and the cases above would no longer be asked.
  browser_client_.certificate_answer = CertificateRequestResult::kContinue;
  browser_client_.certificate_errors.clear();
  EXPECT_EQ(Get(factory_, server_->Url("/page", "localhost")).body, "<p>hi</p>");
  EXPECT_EQ(Get(factory_, server_->Url("/echo", "localhost")).body, "GET||");
  EXPECT_EQ(browser_client_.certificate_errors.size(), 1u) << "a chain let pass is not asked again";
  EXPECT_EQ(server_->requests().size(), 2u);
}

// A wss: server's chain meets the factory's verifier and the browser client as an https:
// server's does, and a chain let through for a socket is let through for loads too.
TEST_F(NetworkURLLoaderFactoryTlsTest, WebSocketsOverTlsAreCheckedAsLoadsAre) {
  net::testing::TlsIdentity identity;
  identity.chain_der = {root_.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                    &identity.private_key_der)};
  TestHttpServer sockets(
      [](const ReceivedRequest& request) -> std::string {
        // One server plays both parts: without an Upgrade header it answers as a plain page, so
        // the https: load at the end can go to the same host and port as the sockets.
        if (request.Header("Upgrade").empty())
          return HttpResponse(200, "OK", {}, "plain");
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
               net::WebSocketAcceptFor(request.Header("Sec-WebSocket-Key")) + "\r\n\r\n";
      },
      std::move(identity));
  const std::string wss = "wss://localhost:" + std::to_string(sockets.port()) + "/socket";
  // Opens a socket and waits for its result. The callback stores the result before it quits the
  // loop, so `answer` is set when it is read, and it is moved out because the caller takes over
  // the connection.
  auto connect = [](NetworkURLLoaderFactory& factory, const std::string& url) {
    net::WebSocketHandshakeRequest request;
    request.url = url::Url(url);
    std::optional<net::WebSocketHandshakeResult> answer;
    base::RunLoop run_loop;
    factory.ConnectWebSocket(std::move(request), {},
                             base::BindOnce(
                                 [](std::optional<net::WebSocketHandshakeResult>* answer,
                                    base::OnceClosure quit, net::WebSocketHandshakeResult result) {
                                   *answer = std::move(result);
                                   std::move(quit).Run();
                                 },
                                 &answer, run_loop.QuitClosure()));
    run_loop.Run();
    return std::move(*answer);
  };

  NetworkURLLoaderFactory trusting(nullptr, TrustingRoot());
  const net::WebSocketHandshakeResult trusted = connect(trusting, wss);
  EXPECT_EQ(trusted.net_error, net::OK);
  ASSERT_TRUE(trusted.connection);
  EXPECT_TRUE(trusted.connection->is_secure());
  // The certificate names only "localhost", so reaching the same server by its address fails
  // although the root is trusted. No answer is scripted yet, so the question is dropped and the
  // error stands.
  EXPECT_EQ(connect(trusting, "wss://127.0.0.1:" + std::to_string(sockets.port()) + "/").net_error,
            net::ERR_CERT_COMMON_NAME_INVALID);
  // Exactly one question so far, which also shows that the trusted socket before it asked nothing.
  EXPECT_EQ(browser_client_.certificate_errors,
            std::vector<int>{net::ERR_CERT_COMMON_NAME_INVALID});

  struct Case {
    const char* name;
    std::optional<CertificateRequestResult> answer;
    int net_error;
  } cases[] = {
      {"denied", CertificateRequestResult::kDeny, net::ERR_CERT_AUTHORITY_INVALID},
      {"cancelled", CertificateRequestResult::kCancel, net::ERR_ABORTED},
      {"let go unanswered", std::nullopt, net::ERR_CERT_AUTHORITY_INVALID},
  };
  // The trusted socket has already sent its handshake request, so the refused ones are measured
  // against this count and not against zero.
  const size_t sent_before = sockets.requests().size();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    browser_client_.certificate_answer = test.answer;
    browser_client_.certificate_errors.clear();
    const net::WebSocketHandshakeResult result = connect(factory_, wss);
    EXPECT_EQ(result.net_error, test.net_error);
    EXPECT_FALSE(result.connection);
    EXPECT_EQ(browser_client_.certificate_errors,
              std::vector<int>{net::ERR_CERT_AUTHORITY_INVALID});
  }
  EXPECT_EQ(sockets.requests().size(), sent_before) << "nothing is sent to a server not trusted";

  // Set last for the same reason as with loads: an accepted certificate stays accepted in
  // factory_. The first socket asks, while the second socket and the https: load go by that
  // answer.
  browser_client_.certificate_answer = CertificateRequestResult::kContinue;
  browser_client_.certificate_errors.clear();
  EXPECT_EQ(connect(factory_, wss).net_error, net::OK);
  EXPECT_EQ(connect(factory_, wss).net_error, net::OK);
  EXPECT_EQ(Get(factory_, "https://localhost:" + std::to_string(sockets.port()) + "/").body,
            "plain");
  EXPECT_EQ(browser_client_.certificate_errors.size(), 1u) << "a chain let pass is not asked again";
}

// A TLS server that asks for a client certificate issued by `client_root_`, and the platform's
// identities: one it accepts ("alice", through an intermediate), one it does not ("mallory").
class NetworkURLLoaderFactoryClientCertificateTest : public NetworkURLLoaderFactoryTlsTest {
 protected:
  // Issue() overwrites `key`, so each identity must be added before the next one is issued.
  // Alice's chain includes the intermediate, because the server names only client_root_ and the
  // link from her certificate to it would otherwise be missing.
  NetworkURLLoaderFactoryClientCertificateTest() {
    std::string key;
    std::unique_ptr<net::testing::TestCertificateAuthority> intermediate =
        client_root_.IssueAuthority({.common_name = "Client Intermediate"});
    alice_der_ = intermediate->Issue({.common_name = "alice"}, &key);
    EXPECT_TRUE(
        net::ClientCertStore::GetInstance()->AddIdentity({alice_der_, intermediate->der()}, key));
    const std::string mallory = other_root_.Issue({.common_name = "mallory"}, &key);
    EXPECT_TRUE(net::ClientCertStore::GetInstance()->AddIdentity({mallory}, key));
  }
  // The store is shared by the whole process, so identities left here would be offered in later
  // tests.
  ~NetworkURLLoaderFactoryClientCertificateTest() override {
    net::ClientCertStore::GetInstance()->RemoveAllIdentities();
  }

  // Replaces the server of the base fixture with one that asks for a client certificate. The new
  // server has a port of its own choosing, so URLs have to be built after this call.
  void StartServer(bool require_certificate) {
    net::testing::TlsIdentity identity;
    identity.chain_der = {root_.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                      &identity.private_key_der)};
    identity.client_authorities_der = {client_root_.der()};
    identity.require_client_certificate = require_certificate;
    server_.reset();
    server_.emplace(&Respond, std::move(identity));
  }

  net::testing::TestCertificateAuthority client_root_{{.common_name = "Client Root"}};
  net::testing::TestCertificateAuthority other_root_{{.common_name = "Other Root"}};
  std::string alice_der_;
};

TEST_F(NetworkURLLoaderFactoryClientCertificateTest, TheBrowserClientChoosesOncePerServer) {
  // `pick` separates two ways of not choosing: -1 is an answer, "none", and the server then
  // decides whether that will do, while nullopt leaves the question open and fails the load before
  // the server can.
  struct Case {
    const char* name;
    bool require_certificate;
    std::optional<int> pick;
    int net_error;
    // What the server saw: alice's certificate, or none.
    bool server_saw_alice;
  } cases[] = {
      {"alice chosen", true, 0, net::OK, true},
      {"none chosen, none required", false, -1, net::OK, false},
      {"none chosen, one required", true, -1, net::ERR_BAD_SSL_CLIENT_AUTH_CERT, false},
      {"let go unanswered", true, std::nullopt, net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StartServer(test.require_certificate);
    browser_client_.client_certificate_pick = test.pick;
    browser_client_.client_certificate_questions.clear();
    // A new factory for each case, since the choice made for a host and port lasts as long as the
    // factory and would otherwise carry over.
    NetworkURLLoaderFactory factory(nullptr, TrustingRoot());
    const std::string url = server_->Url("/page", "localhost");
    EXPECT_EQ(Get(factory, url).net_error, test.net_error);
    ASSERT_EQ(browser_client_.client_certificate_questions.size(), 1u);
    EXPECT_EQ(browser_client_.client_certificate_questions[0].host_and_port,
              "localhost:" + std::to_string(server_->port()));
    EXPECT_EQ(browser_client_.client_certificate_questions[0].offered,
              std::vector<std::string>{"alice"})
        << "only identities the server accepts are offered";
    const std::vector<ReceivedRequest> requests = server_->requests();
    // In a failing case the server must not have seen any request, and the checks below need one,
    // so the case ends here.
    if (test.net_error != net::OK) {
      EXPECT_TRUE(requests.empty());
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].client_certificate_der, test.server_saw_alice ? alice_der_ : "");

    // The choice holds for the server: the next load shows the same without asking.
    EXPECT_EQ(Get(factory, server_->Url("/echo", "localhost")).net_error, net::OK);
    EXPECT_EQ(browser_client_.client_certificate_questions.size(), 1u);
    // The second request is compared with the first, so a kept choice of "none" is checked in the
    // same way as a kept certificate.
    ASSERT_EQ(server_->requests().size(), 2u);
    EXPECT_EQ(server_->requests()[1].client_certificate_der, requests[0].client_certificate_der);
  }
}

TEST_F(NetworkURLLoaderFactoryClientCertificateTest, WithoutABrowserClientNoCertificateIsShown) {
  // The server asks but does not insist, so a load that goes on without a certificate can still
  // succeed.
  StartServer(/*require_certificate=*/false);
  // Taken away just for this load and put back straight after it. The platform still holds an
  // identity the server would accept, so an empty certificate shows that none is sent unless
  // someone chose it.
  SetContentClient(nullptr);
  NetworkURLLoaderFactory factory(nullptr, TrustingRoot());
  const URLLoaderResult result = Get(factory, server_->Url("/page", "localhost"));
  SetContentClient(&content_client_);
  EXPECT_EQ(result.net_error, net::OK);
  ASSERT_EQ(server_->requests().size(), 1u);
  EXPECT_EQ(server_->requests()[0].client_certificate_der, "");
}

}  // namespace
}  // namespace content
