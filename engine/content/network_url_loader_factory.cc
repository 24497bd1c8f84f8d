#include "engine/content/network_url_loader_factory.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/browser_context.h"
#include "engine/content/client_certificate_delegate.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/login_delegate.h"
#include "engine/content/storage_partition.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/client_cert_store.h"
#include "engine/net/cookie_lines.h"
#include "engine/net/cookie_manager.h"
#include "engine/net/http_headers.h"
#include "engine/net/http_transaction.h"
#include "engine/net/mime_util.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_service.h"

namespace content {

struct NetworkURLLoaderFactory::SharedState {
  BrowserContext* browser_context = nullptr;
  std::shared_ptr<const net::CertVerifier> cert_verifier;
  net::NetworkContextParams params;
  net::TlsConfig tls_config;
  // The certificate errors the browser client let pass, for the rest of the factory's life.
  std::vector<net::AllowedCertificate> allowed_certificates;
  // The client certificate chosen for each "host:port", for the rest of the factory's life.
  std::map<std::string, net::ClientCertificateChoice> client_certificates;
  NetworkURLLoaderFactory::EmulatedConditions emulated;
};

namespace {

ContentBrowserClient* BrowserClient() {
  ContentClient* client = GetContentClient();
  return client ? client->browser() : nullptr;
}

constexpr char kAcceptLanguageHeader[] = "Accept-Language";
// What a chunked request body may hold between its getter and the transfer.
constexpr size_t kStreamedBodyPipeCapacity = 64 * 1024;

std::optional<std::string> FindHeader(const std::vector<std::pair<std::string, std::string>>& lines,
                                      std::string_view name) {
  for (const auto& [key, value] : lines) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return value;
  }
  return std::nullopt;
}

URLLoaderResult ResultFromTransaction(const url::Url& url, net::HttpTransactionResult response) {
  if (response.net_error != net::OK)
    return URLLoaderFailure(response.net_error);
  URLLoaderResult result;
  result.head.http_status = response.status_code;
  result.head.status_text = std::move(response.status_text);
  result.head.remote_address = std::move(response.remote_address);
  result.head.http_version = response.http_version;
  result.head.raw_headers = response.headers;
  for (const auto& [name, value] : response.headers) {
    std::string& kept = result.head.headers[name];
    kept = kept.empty() ? value : kept + ", " + value;
  }
  if (std::optional<std::string> type = FindHeader(response.headers, "Content-Type"))
    net::SplitContentType(*type, &result.head.mime_type, &result.head.charset);
  if (response.status_code >= 300 && response.status_code < 400) {
    if (std::optional<std::string> location = FindHeader(response.headers, "Location")) {
      result.head.redirect_url = url.Resolve(*location);
      if (!result.head.redirect_url.is_valid())
        return URLLoaderFailure(net::ERR_INVALID_REDIRECT);
      // A server names where its redirect goes; it must not reach the machine's files or any
      // other scheme a network page could not load itself.
      if (!result.head.redirect_url.SchemeIsHTTPOrHTTPS())
        return URLLoaderFailure(net::ERR_UNSAFE_REDIRECT);
      return result;
    }
  }
  result.body = std::move(response.body);
  return result;
}

// The route of a load to `url`: unset leaves it to the transport's environment, empty is direct.
std::optional<std::string> ProxyUriFor(const net::ProxyConfig& config, const url::Url& url) {
  switch (config.mode()) {
    case net::ProxyConfig::Mode::kDirect:
      return std::string();
    case net::ProxyConfig::Mode::kFixedServers: {
      const std::optional<net::ProxyServer> proxy =
          config.ProxyFor(url.scheme(), url.host(), url.EffectivePort());
      return proxy ? proxy->ToUri() : std::string();
    }
    case net::ProxyConfig::Mode::kSystem:
    case net::ProxyConfig::Mode::kPacScript:
    case net::ProxyConfig::Mode::kAutoDetect:
      return std::nullopt;
  }
  return std::nullopt;
}

// The challenge of a 401 (the server's) or 407 (a proxy's) response; none for any other.
std::optional<net::AuthChallengeInfo> ChallengeOf(const url::Url& url,
                                                  const net::HttpTransactionResult& response) {
  const bool is_proxy = response.status_code == 407;
  if (response.status_code != 401 && !is_proxy)
    return std::nullopt;
  const std::optional<std::string> value =
      FindHeader(response.headers, is_proxy ? "Proxy-Authenticate" : "WWW-Authenticate");
  if (!value)
    return std::nullopt;
  const std::string host = is_proxy ? response.remote_address : url.host();
  const uint16_t port =
      is_proxy ? response.remote_port : static_cast<uint16_t>(url.EffectivePort());
  return net::ParseAuthChallenge(is_proxy, host, port, *value);
}

std::shared_ptr<const net::HttpResponseHeaders> HeadersForLogin(
    const net::HttpTransactionResult& response) {
  auto headers =
      std::make_shared<net::HttpResponseHeaders>(response.status_code, response.status_text);
  for (const auto& [name, value] : response.headers)
    headers->AddHeader(name, value);
  return headers;
}

// One load from its first transaction to its answer, through any certificate and login
// questions. It lives in the callbacks it hands out.
// The context's cookie store; none without a context (nothing is sent or kept then).
// TODO: the partition of the request's frame, once a page can live in one of its own.
net::CookieManager* CookiesOf(BrowserContext* context) {
  StoragePartition* partition = context ? context->GetDefaultStoragePartition() : nullptr;
  return partition ? partition->GetCookieManagerForBrowserProcess() : nullptr;
}

// The Cookie line of a request to `url` (see net::ComputeSameSiteContext for the rest); empty
// when it carries none.
std::string CookieLineOf(BrowserContext* context,
                         const url::Url& url,
                         const url::Url& site_for_cookies,
                         const std::optional<url::Origin>& initiator,
                         bool top_level_navigation,
                         std::string_view method) {
  net::CookieManager* cookies = CookiesOf(context);
  if (!cookies)
    return std::string();
  const net::SameSiteContext same_site =
      net::ComputeSameSiteContext(url, site_for_cookies, initiator, top_level_navigation, method);
  return cookies->GetCookieLineForRequest(url, same_site);
}

// Keeps the cookies of a response's Set-Cookie lines; a line the parser refuses, or one the
// response's same-site context may not set, is dropped alone.
void StoreResponseCookies(BrowserContext* context,
                          const url::Url& url,
                          const url::Url& site_for_cookies,
                          const std::optional<url::Origin>& initiator,
                          bool top_level_navigation,
                          const std::vector<std::pair<std::string, std::string>>& headers) {
  net::CookieManager* cookies = CookiesOf(context);
  if (!cookies)
    return;
  const base::Time now = base::Time::Now();
  const net::SameSiteContext same_site = net::ComputeSameSiteContextForResponse(
      url, site_for_cookies, initiator, top_level_navigation);
  for (const auto& [name, value] : headers) {
    if (!base::EqualsCaseInsensitiveASCII(name, net::kSetCookieHeader))
      continue;
    std::optional<net::CanonicalCookie> cookie = net::ParseSetCookieLine(url, value, now);
    if (cookie && net::IsCookieSetPermitted(*cookie, same_site))
      cookies->SetCanonicalCookie(std::move(*cookie));
  }
}

// The http: or https: URL whose cookies a ws: or wss: URL shares.
url::Url CookieURLOfWebSocket(const url::Url& url) {
  const std::string& href = url.href();
  return url::Url("http" + href.substr(std::string_view("ws").size()));
}

class NetworkLoad : public std::enable_shared_from_this<NetworkLoad> {
 public:
  NetworkLoad(ResourceRequest request,
              URLLoaderFactory::Callback callback,
              std::unique_ptr<URLLoaderClient> client,
              std::shared_ptr<NetworkURLLoaderFactory::SharedState> state)
      : request_(std::move(request)),
        callback_(std::move(callback)),
        client_(std::move(client)),
        state_(std::move(state)),
        runner_(base::SequencedTaskRunner::GetCurrentDefault()) {}

  void Start() {
    // A load stopped while it waited for an answer goes no further.
    if (request_.canceler && request_.canceler->IsCancelled())
      return Finish(URLLoaderFailure(net::ERR_ABORTED));
    if (state_->emulated.offline)
      return Finish(URLLoaderFailure(net::ERR_INTERNET_DISCONNECTED));
    if (state_->emulated.latency.is_positive() && !waited_latency_) {
      waited_latency_ = true;
      runner_->PostDelayedTask(
          FROM_HERE,
          base::BindOnce([](std::shared_ptr<NetworkLoad> load) { load->Start(); },
                         shared_from_this()),
          state_->emulated.latency);
      return;
    }
    // Each request of the load (a redirect's, an authenticated retry) waits again.
    waited_latency_ = false;
    net::HttpRequestInfo transaction;
    transaction.url = request_.url;
    transaction.method = request_.method;
    for (const auto& [name, value] : request_.headers)
      transaction.headers.emplace_back(name, value);
    if (!FindHeader(transaction.headers, net::kUserAgentHeader)) {
      std::string user_agent = state_->params.user_agent;
      if (ContentBrowserClient* client = BrowserClient(); client && user_agent.empty())
        user_agent = client->GetUserAgent();
      if (!user_agent.empty())
        transaction.headers.emplace_back(net::kUserAgentHeader, std::move(user_agent));
    }
    if (!state_->params.accept_language.empty() &&
        !FindHeader(transaction.headers, kAcceptLanguageHeader)) {
      transaction.headers.emplace_back(kAcceptLanguageHeader, state_->params.accept_language);
    }
    AddCookieLine(transaction);
    transaction.body = request_.body;
    if (request_.chunked_body) {
      transaction.streamed_body = StartStreamedBody();
      if (!transaction.streamed_body)
        return Finish(URLLoaderFailure(net::ERR_FAILED));
      transaction.on_upload_progress = request_.on_upload_progress;
    }
    transaction.body_pacer = request_.body_pacer;
    transaction.cert_verifier = state_->cert_verifier;
    transaction.allowed_certificates = state_->allowed_certificates;
    transaction.server_auth = std::exchange(server_auth_, std::nullopt);
    transaction.proxy_auth = std::exchange(proxy_auth_, std::nullopt);
    if (const auto chosen = state_->client_certificates.find(HostAndPort());
        chosen != state_->client_certificates.end()) {
      transaction.client_certificate = chosen->second;
    }
    transaction.proxy_uri = ProxyUriFor(state_->params.proxy_config, request_.url);
    transaction.tls_config = state_->tls_config;
    // TODO: the cross-origin check of a page's request against the context's access list
    // (params.cors_origin_access_list), once requests carry the mode their page asked for.
    transaction.canceler = request_.canceler;
    if (client_) {
      // Weak: the transaction drops its copies on the network thread, where the load must not
      // end.
      std::weak_ptr<NetworkLoad> self = weak_from_this();
      transaction.on_response_started = base::BindRepeating(
          [](std::weak_ptr<NetworkLoad> self, const net::HttpTransactionResult& response) {
            if (std::shared_ptr<NetworkLoad> load = self.lock())
              load->OnResponseStarted(response);
          },
          self);
      transaction.on_body_chunk = base::BindRepeating(
          [](std::weak_ptr<NetworkLoad> self, std::string chunk) {
            if (std::shared_ptr<NetworkLoad> load = self.lock(); load && load->client_)
              load->client_->OnReceiveBodyChunk(chunk);
          },
          self);
    }
    net::StartHttpTransaction(std::move(transaction),
                              base::BindOnce(&NetworkLoad::OnTransactionDone, shared_from_this()));
  }

 private:
  // Holds the load for an answer the browser client gives later; an answer let go unrun still
  // reaches the load, as `if_dropped`.
  template <typename Answer>
  struct PendingAnswer {
    using Handler = void (NetworkLoad::*)(Answer answer);
    PendingAnswer(std::shared_ptr<NetworkLoad> load, Handler handler, Answer if_dropped)
        : load(std::move(load)), handler(handler), if_dropped(std::move(if_dropped)) {}
    ~PendingAnswer() {
      if (load)
        Give(std::move(if_dropped));
    }
    // The load goes on in a task of its own: the asker may still be inside its answer.
    void Give(Answer answer) {
      std::shared_ptr<NetworkLoad> taken = std::move(load);
      taken->runner_->PostTask(
          FROM_HERE, base::BindOnce([](std::shared_ptr<NetworkLoad> load, Handler handler,
                                       Answer answer) { ((*load).*handler)(std::move(answer)); },
                                    taken, handler, std::move(answer)));
    }
    std::shared_ptr<NetworkLoad> load;
    Handler handler;
    Answer if_dropped;
  };

  // What a client-certificate answer brings: a choice, or nothing at all (the delegate let go
  // unanswered).
  struct ClientCertificateAnswer {
    bool answered = false;
    net::ClientCertificateChoice choice;
  };

  // The browser client's means of answering a client-certificate question.
  class ClientCertificateQuestion : public ClientCertificateDelegate {
   public:
    explicit ClientCertificateQuestion(std::unique_ptr<PendingAnswer<ClientCertificateAnswer>> load)
        : load_(std::move(load)) {}
    void ContinueWithCertificate(net::X509CertificateRef certificate,
                                 net::SSLPrivateKeyRef key) override {
      if (!load_)
        return;
      load_->Give(ClientCertificateAnswer{true, {std::move(certificate), std::move(key)}});
      load_.reset();
    }

   private:
    std::unique_ptr<PendingAnswer<ClientCertificateAnswer>> load_;
  };

  // What a login answer brings: credentials, none, or nothing at all (let go unrun).
  struct LoginAnswer {
    bool answered = false;
    std::optional<net::AuthCredentials> credentials;
  };

  FrameTreeNode* Node() const {
    return FrameTreeNode::GloballyFindByID(request_.frame_tree_node_id);
  }

  // The request's own observer answers its questions, once it was given one (even when it is
  // gone by now).
  bool HasObserver() const {
    return request_.url_loader_observer || request_.url_loader_observer.WasInvalidated();
  }

  // Has the getter of the request's chunked body write into a new pipe, which the transfer reads.
  // Each start reads the body anew (an authenticated retry sends it again). Null without a getter.
  std::shared_ptr<net::StreamedUploadBody> StartStreamedBody() {
    for (const net::UploadElement& element : request_.chunked_body->elements()) {
      if (element.kind != net::UploadElement::Kind::kChunkedDataPipe ||
          !element.chunked_data_pipe_getter) {
        continue;
      }
      ipc::DataPipeProducer producer;
      ipc::DataPipeConsumer consumer;
      if (!ipc::CreateDataPipe(kStreamedBodyPipeCapacity, &producer, &consumer))
        return nullptr;
      auto body = std::make_shared<net::StreamedUploadBody>(std::move(consumer));
      upload_getter_ = element.chunked_data_pipe_getter->Clone();
      auto set_size = [](std::weak_ptr<net::StreamedUploadBody> body, int32_t status,
                         uint64_t size) {
        if (std::shared_ptr<net::StreamedUploadBody> taken = body.lock())
          taken->SetSize(status, size);
      };
      // A getter that goes before it said the size leaves the body broken.
      upload_getter_.set_disconnect_handler(
          base::BindOnce(set_size, std::weak_ptr<net::StreamedUploadBody>(body),
                         static_cast<int32_t>(net::ERR_FAILED), uint64_t{0}));
      upload_getter_.GetSize(
          base::BindOnce(set_size, std::weak_ptr<net::StreamedUploadBody>(body)));
      upload_getter_.StartReading(std::move(producer));
      return body;
    }
    return nullptr;
  }
  PageContents* Page() const {
    FrameTreeNode* node = Node();
    return node ? node->page_contents() : nullptr;
  }
  std::string HostAndPort() const {
    return request_.url.host() + ":" + std::to_string(request_.url.EffectivePort());
  }
  bool IsMainFrameRequest() const {
    FrameTreeNode* node = Node();
    return request_.is_navigation && node && node->IsMainFrame();
  }

  // A Cookie line the request names itself is sent as it is.
  void AddCookieLine(net::HttpRequestInfo& transaction) const {
    if (!request_.allow_credentials || FindHeader(transaction.headers, net::kCookieHeader))
      return;
    std::string line =
        CookieLineOf(state_->browser_context, request_.url, request_.site_for_cookies,
                     request_.request_initiator, IsTopLevelNavigation(), request_.method);
    if (!line.empty())
      transaction.headers.emplace_back(net::kCookieHeader, std::move(line));
  }

  // Every response keeps its cookies, a redirect's and a challenge's too: the next hop or the
  // retry may need them.
  void StoreCookies(const net::HttpTransactionResult& response) const {
    if (response.status_code == 0 || !request_.allow_credentials)
      return;
    StoreResponseCookies(state_->browser_context, request_.url, request_.site_for_cookies,
                         request_.request_initiator, IsTopLevelNavigation(), response.headers);
  }

  bool IsTopLevelNavigation() const {
    return request_.is_navigation && request_.is_outermost_main_frame;
  }

  void OnResponseStarted(const net::HttpTransactionResult& response) {
    net::HttpTransactionResult head;
    head.status_code = response.status_code;
    head.status_text = response.status_text;
    head.http_version = response.http_version;
    head.headers = response.headers;
    head.remote_address = response.remote_address;
    if (client_)
      client_->OnReceiveResponse(ResultFromTransaction(request_.url, std::move(head)).head);
  }

  void OnTransactionDone(net::HttpTransactionResult response) {
    StoreCookies(response);
    if (response.body_streamed) {
      if (std::unique_ptr<URLLoaderClient> client = std::move(client_))
        client->OnComplete(response.net_error);
      return;
    }
    if (response.server_certificate && net::IsCertificateError(response.net_error))
      return AskAboutCertificate(std::move(response));
    if (response.net_error == net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED && response.client_cert_request)
      return AskForClientCertificate(*response.client_cert_request);
    if (std::optional<net::AuthChallengeInfo> challenge = ChallengeOf(request_.url, response)) {
      // A scheme the service does not allow is never answered: its challenge is the response.
      if (net::NetworkService::Get()->IsAllowedAuthScheme(challenge->scheme))
        return AskForCredentials(*challenge, std::move(response));
    }
    Finish(ResultFromTransaction(request_.url, std::move(response)));
  }

  void AskAboutCertificate(net::HttpTransactionResult response) {
    if (HasObserver())
      return AskObserverAboutCertificate(std::move(response));
    ContentBrowserClient* client = BrowserClient();
    if (!client)
      return Finish(URLLoaderFailure(response.net_error));
    cert_error_ = response.net_error;
    server_certificate_ = response.server_certificate;
    using CertificateAnswer = PendingAnswer<CertificateRequestResult>;
    client->AllowCertificateError(
        Page(), cert_error_, server_certificate_, request_.url.href(), IsMainFrameRequest(),
        /*strict_enforcement=*/false,
        base::BindOnce([](std::unique_ptr<CertificateAnswer> pending,
                          CertificateRequestResult result) { pending->Give(result); },
                       std::make_unique<CertificateAnswer>(shared_from_this(),
                                                           &NetworkLoad::OnCertificateDecision,
                                                           CertificateRequestResult::kDeny)));
  }

  void OnCertificateDecision(CertificateRequestResult result) {
    switch (result) {
      case CertificateRequestResult::kContinue:
        state_->allowed_certificates.push_back(net::AllowedCertificate{
            request_.url.host(), std::string(server_certificate_->der()), cert_error_});
        return Start();
      case CertificateRequestResult::kCancel:
        return Finish(URLLoaderFailure(net::ERR_ABORTED));
      case CertificateRequestResult::kDeny:
        return Finish(URLLoaderFailure(cert_error_));
    }
  }

  void AskObserverAboutCertificate(net::HttpTransactionResult response) {
    URLLoaderObserver* observer = request_.url_loader_observer.get();
    if (!observer)
      return Finish(URLLoaderFailure(net::ERR_ABORTED));
    cert_error_ = response.net_error;
    server_certificate_ = response.server_certificate;
    using ObserverAnswer = PendingAnswer<int>;
    observer->OnSSLCertificateError(
        request_.url, cert_error_, server_certificate_,
        base::BindOnce(
            [](std::unique_ptr<ObserverAnswer> pending, int net_error) {
              pending->Give(net_error);
            },
            std::make_unique<ObserverAnswer>(
                shared_from_this(), &NetworkLoad::OnObserverCertificateAnswer, cert_error_)));
  }

  void OnObserverCertificateAnswer(int net_error) {
    OnCertificateDecision(net_error == net::OK ? CertificateRequestResult::kContinue
                                               : CertificateRequestResult::kDeny);
  }

  // The platform's identities that the server accepts go to the browser client; its choice holds
  // for the server's "host:port" from then on. A question let go unanswered cancels the load: it
  // never waits, and it never shows a certificate nobody chose.
  void AskForClientCertificate(const net::SSLCertRequestInfo& asked) {
    net::ClientCertIdentityList identities =
        net::ClientCertStore::GetInstance()->GetClientCerts(asked);
    auto question = std::make_unique<ClientCertificateQuestion>(
        std::make_unique<PendingAnswer<ClientCertificateAnswer>>(
            shared_from_this(), &NetworkLoad::OnClientCertificateAnswer,
            ClientCertificateAnswer()));
    ContentBrowserClient* client = BrowserClient();
    if (!client) {
      question->ContinueWithCertificate(nullptr, nullptr);
      return;
    }
    cancel_client_certificate_selection_ = client->SelectClientCertificate(
        state_->browser_context, Page(), asked, std::move(identities), std::move(question));
  }

  void OnClientCertificateAnswer(ClientCertificateAnswer answer) {
    cancel_client_certificate_selection_ = base::OnceClosure();
    if (!answer.answered)
      return Finish(URLLoaderFailure(net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED));
    if (answer.choice.certificate && (!answer.choice.key || !answer.choice.key->GetOpenSslKey())) {
      return Finish(URLLoaderFailure(net::ERR_SSL_CLIENT_AUTH_CERT_NO_PRIVATE_KEY));
    }
    state_->client_certificates[HostAndPort()] = std::move(answer.choice);
    Start();
  }

  void AskForCredentials(const net::AuthChallengeInfo& challenge,
                         net::HttpTransactionResult response) {
    ContentBrowserClient* client = BrowserClient();
    challenge_ = challenge;
    using PendingLogin = PendingAnswer<LoginAnswer>;
    std::shared_ptr<const net::HttpResponseHeaders> headers = HeadersForLogin(response);
    challenge_response_ = std::move(response);
    LoginAuthRequiredCallback answer = base::BindOnce(
        [](std::unique_ptr<PendingLogin> pending,
           const std::optional<net::AuthCredentials>& credentials) {
          pending->Give(LoginAnswer{true, credentials});
        },
        std::make_unique<PendingLogin>(shared_from_this(), &NetworkLoad::OnLoginAnswer,
                                       LoginAnswer()));
    static int64_t next_request_id = 0;
    if (HasObserver()) {
      URLLoaderObserver* observer = request_.url_loader_observer.get();
      if (!observer)
        return Finish(URLLoaderFailure(net::ERR_ABORTED));
      login_unasked_ = false;
      observer->OnAuthRequired(request_.url, first_auth_attempt_, challenge, std::move(headers),
                               std::move(answer));
      return;
    }
    if (client) {
      login_delegate_ = client->CreateLoginDelegate(
          challenge, Page(), state_->browser_context, ++next_request_id, IsMainFrameRequest(),
          request_.url, std::move(headers), first_auth_attempt_, std::move(answer));
    }
    // Without a delegate nobody asks: the load goes on as if answered with no credentials
    // (the client let the callback go with its null answer).
    login_unasked_ = !login_delegate_;
    if (answer)
      std::move(answer).Run(std::nullopt);
  }

  void OnLoginAnswer(LoginAnswer answer) {
    login_delegate_.reset();
    if (!answer.answered && !login_unasked_)
      return Finish(URLLoaderFailure(net::ERR_ABORTED));
    if (!answer.credentials) {
      net::HttpTransactionResult response = std::move(*challenge_response_);
      challenge_response_.reset();
      return Finish(ResultFromTransaction(request_.url, std::move(response)));
    }
    challenge_response_.reset();
    first_auth_attempt_ = false;
    net::HttpAuthAnswer auth{challenge_->scheme, std::move(*answer.credentials)};
    (challenge_->is_proxy ? proxy_auth_ : server_auth_) = std::move(auth);
    Start();
  }

  void Finish(URLLoaderResult result) {
    if (callback_)
      return std::move(callback_).Run(std::move(result));
    std::unique_ptr<URLLoaderClient> client = std::move(client_);
    if (!client)
      return;
    if (result.net_error == net::OK) {
      client->OnReceiveResponse(result.head);
      if (!result.body.empty())
        client->OnReceiveBodyChunk(result.body);
    }
    client->OnComplete(result.net_error);
  }

  ResourceRequest request_;
  // One of the two is set: the answer whole, or streamed.
  URLLoaderFactory::Callback callback_;
  std::unique_ptr<URLLoaderClient> client_;
  std::shared_ptr<NetworkURLLoaderFactory::SharedState> state_;
  std::shared_ptr<base::SequencedTaskRunner> runner_;

  int cert_error_ = net::OK;
  net::X509CertificateRef server_certificate_;
  base::OnceClosure cancel_client_certificate_selection_;
  // The connection to the chunked body's getter while the body streams.
  net::ChunkedDataPipeGetterRemote upload_getter_;

  bool first_auth_attempt_ = true;
  std::optional<net::AuthChallengeInfo> challenge_;
  std::optional<net::HttpTransactionResult> challenge_response_;
  std::unique_ptr<LoginDelegate> login_delegate_;
  bool login_unasked_ = false;
  std::optional<net::HttpAuthAnswer> server_auth_;
  std::optional<net::HttpAuthAnswer> proxy_auth_;
  // The emulated latency of the request about to go has passed.
  bool waited_latency_ = false;
};

// One web socket from its first handshake to its answer, asking about a certificate on the way
// as a load does.
class WebSocketOpening : public std::enable_shared_from_this<WebSocketOpening> {
 public:
  WebSocketOpening(net::WebSocketHandshakeRequest request,
                   NetworkURLLoaderFactory::WebSocketRequester requester,
                   net::WebSocketHandshakeCallback done,
                   std::shared_ptr<NetworkURLLoaderFactory::SharedState> state)
      : request_(std::move(request)),
        requester_(std::move(requester)),
        cookie_url_(CookieURLOfWebSocket(request_.url)),
        done_(std::move(done)),
        state_(std::move(state)) {}

  void Start() {
    net::WebSocketHandshakeRequest handshake = request_;
    handshake.cert_verifier = state_->cert_verifier;
    handshake.allowed_certificates = state_->allowed_certificates;
    handshake.tls_config = state_->tls_config;
    if (!FindHeader(handshake.headers, net::kCookieHeader)) {
      std::string line = CookieLineOf(state_->browser_context, cookie_url_,
                                      requester_.site_for_cookies, requester_.initiator,
                                      /*top_level_navigation=*/false, "GET");
      if (!line.empty())
        handshake.headers.emplace_back(net::kCookieHeader, std::move(line));
    }
    net::StartWebSocketHandshake(
        std::move(handshake), base::BindOnce(&WebSocketOpening::OnHandshake, shared_from_this()));
  }

 private:
  // Denies when the browser client lets its callback go unrun.
  struct CertificateQuestion {
    ~CertificateQuestion() {
      if (opening)
        Answer(CertificateRequestResult::kDeny);
    }
    // In a task of its own: the browser client may still be inside its answer.
    void Answer(CertificateRequestResult result) {
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(&WebSocketOpening::OnCertificateDecision, std::move(opening), result));
    }
    std::shared_ptr<WebSocketOpening> opening;
  };

  void OnHandshake(net::WebSocketHandshakeResult result) {
    if (result.status_code != 0) {
      StoreResponseCookies(state_->browser_context, cookie_url_, requester_.site_for_cookies,
                           requester_.initiator, /*top_level_navigation=*/false, result.headers);
    }
    ContentBrowserClient* client = BrowserClient();
    if (!client || !result.server_certificate || !net::IsCertificateError(result.net_error))
      return std::move(done_).Run(std::move(result));
    cert_error_ = result.net_error;
    server_certificate_ = result.server_certificate;
    FrameTreeNode* node = FrameTreeNode::GloballyFindByID(requester_.frame_tree_node_id);
    auto question = std::make_unique<CertificateQuestion>();
    question->opening = shared_from_this();
    client->AllowCertificateError(
        node ? node->page_contents() : nullptr, cert_error_, server_certificate_,
        request_.url.href(), /*is_main_frame_request=*/false, /*strict_enforcement=*/false,
        base::BindOnce([](std::unique_ptr<CertificateQuestion> question,
                          CertificateRequestResult result) { question->Answer(result); },
                       std::move(question)));
  }

  void OnCertificateDecision(CertificateRequestResult result) {
    switch (result) {
      case CertificateRequestResult::kContinue:
        state_->allowed_certificates.push_back(net::AllowedCertificate{
            request_.url.host(), std::string(server_certificate_->der()), cert_error_});
        return Start();
      case CertificateRequestResult::kCancel:
        return Fail(net::ERR_ABORTED);
      case CertificateRequestResult::kDeny:
        return Fail(cert_error_);
    }
  }

  void Fail(int net_error) {
    net::WebSocketHandshakeResult failure;
    failure.net_error = net_error;
    std::move(done_).Run(std::move(failure));
  }

  const net::WebSocketHandshakeRequest request_;
  const NetworkURLLoaderFactory::WebSocketRequester requester_;
  // Where the socket's cookies belong.
  const url::Url cookie_url_;
  net::WebSocketHandshakeCallback done_;
  std::shared_ptr<NetworkURLLoaderFactory::SharedState> state_;
  int cert_error_ = net::OK;
  net::X509CertificateRef server_certificate_;
};

}  // namespace

// static
std::shared_ptr<const net::CertVerifier> NetworkURLLoaderFactory::CreateSystemCertVerifier() {
  auto verifier = std::make_shared<net::CertVerifier>();
  verifier->AddSystemRoots();
  return verifier;
}

// The context's end of its TLS-configuration client pipe: each configuration it hears of
// replaces the one the context's connections follow.
class NetworkURLLoaderFactory::TlsConfigClientImpl : public net::TlsConfigClient {
 public:
  TlsConfigClientImpl(SharedState* state, ipc::PendingReceiver<net::TlsConfigClient> receiver)
      : state_(state), receiver_(this, std::move(receiver)) {}

  // net::TlsConfigClient:
  void OnTlsConfigUpdated(const net::TlsConfig& config) override { state_->tls_config = config; }

 private:
  // Owned by the factory, which owns this object.
  SharedState* const state_;
  ipc::Receiver<net::TlsConfigClient> receiver_;
};

NetworkURLLoaderFactory::NetworkURLLoaderFactory(
    BrowserContext* browser_context,
    std::shared_ptr<const net::CertVerifier> cert_verifier,
    net::NetworkContextParams params)
    : state_(std::make_shared<SharedState>()) {
  state_->browser_context = browser_context;
  state_->cert_verifier = std::move(cert_verifier);
  state_->tls_config = params.initial_tls_config;
  if (params.tls_config_client_receiver.is_valid()) {
    tls_config_client_ = std::make_unique<TlsConfigClientImpl>(
        state_.get(), params.tls_config_client_receiver.Take());
  }
  state_->params = std::move(params);
}

NetworkURLLoaderFactory::~NetworkURLLoaderFactory() = default;

bool NetworkURLLoaderFactory::CanServe(const ResourceRequest& request) {
  return request.url.SchemeIs(url::kHttpScheme) || request.url.SchemeIs(url::kHttpsScheme);
}

void NetworkURLLoaderFactory::Load(const ResourceRequest& request, Callback callback) {
  std::make_shared<NetworkLoad>(request, std::move(callback), nullptr, state_)->Start();
}

void NetworkURLLoaderFactory::LoadStreaming(const ResourceRequest& request,
                                            std::unique_ptr<URLLoaderClient> client) {
  std::make_shared<NetworkLoad>(request, URLLoaderFactory::Callback(), std::move(client), state_)
      ->Start();
}

void NetworkURLLoaderFactory::ConnectWebSocket(net::WebSocketHandshakeRequest request,
                                               WebSocketRequester requester,
                                               net::WebSocketHandshakeCallback done) {
  std::make_shared<WebSocketOpening>(std::move(request), std::move(requester), std::move(done),
                                     state_)
      ->Start();
}

}  // namespace content

namespace content {

void NetworkURLLoaderFactory::SetEmulatedConditions(EmulatedConditions conditions) {
  state_->emulated = conditions;
}

void NetworkURLLoaderFactory::SetProxyConfig(net::ProxyConfig config) {
  state_->params.proxy_config = std::move(config);
}

const net::ProxyConfig& NetworkURLLoaderFactory::proxy_config() const {
  return state_->params.proxy_config;
}

const net::TlsConfig& NetworkURLLoaderFactory::tls_config() const {
  return state_->tls_config;
}

}  // namespace content
