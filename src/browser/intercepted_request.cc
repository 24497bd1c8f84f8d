/*
 * Carries an intercepted request from the requester to the network and back, stopping at the
 * listener stages on the way. A stage either returns kStageGoOn, and the next step is called at
 * once, or answers later through its callback, which enters the same step. The response travels as
 * current_response_, which override headers may rewrite before the client sees it. A request
 * finishes through DeliverRedirect(), Complete() or Fail(), which give client_ its end and call
 * End() to delete the object in a later task. A table shared between requests passes the id of a
 * redirected hop on to the next.
 */
#include "src/browser/intercepted_request.h"

#include <map>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/net/mime_util.h"
#include "engine/net/net_errors.h"

namespace brindlex {

namespace {

constexpr char kLocationHeader[] = "Location";
constexpr char kContentTypeHeader[] = "Content-Type";
constexpr char kNonAuthoritativeReasonHeader[] = "Non-Authoritative-Reason";
constexpr char kListenerRedirectReason[] = "Web request listener";

// FollowedRedirects: the hops a requester is about to make after a redirect, so that the next
// hop keeps the request's id. A navigation's hops are known by its id, any other request's by its
// canceler, which the requester keeps across its hops. A hop that never comes leaves its entry
// until the table is full.
struct FollowedRedirect {
  url::Url to;
  uint64_t id = 0;
  // The key holds the canceler's bare address, which a later canceler may reuse. This reference
  // shows whether the entry's own canceler is still the one at that address.
  std::weak_ptr<net::TransactionCanceler> canceler;
};
using RedirectKey = std::pair<int64_t, const void*>;
constexpr size_t kMaxFollowedRedirects = 256;

std::map<RedirectKey, FollowedRedirect>& FollowedRedirects() {
  static std::map<RedirectKey, FollowedRedirect> redirects;
  return redirects;
}

// A navigation id wins over a canceler: navigation 7 gives (7, null), another request gives (0,
// canceler address). With neither there is nothing to know the next hop by, so it starts with a
// new id.
std::optional<RedirectKey> RedirectKeyOf(const std::optional<int64_t>& navigation_id,
                                         const content::ResourceRequest& request) {
  if (navigation_id)
    return RedirectKey(*navigation_id, nullptr);
  if (request.canceler)
    return RedirectKey(0, request.canceler.get());
  return std::nullopt;
}

void RememberFollowedRedirect(const std::optional<int64_t>& navigation_id,
                              const content::ResourceRequest& request,
                              const url::Url& to,
                              uint64_t id) {
  const std::optional<RedirectKey> key = RedirectKeyOf(navigation_id, request);
  if (!key)
    return;
  auto& redirects = FollowedRedirects();
  // At 256 entries a new key pushes out the first entry in key order, not the oldest; a key
  // already present needs no room and is overwritten below.
  if (redirects.size() >= kMaxFollowedRedirects && !redirects.contains(*key))
    redirects.erase(redirects.begin());
  redirects[*key] = FollowedRedirect{to, id, request.canceler};
}

// The id of the request whose redirect `request` follows; 0 for a new request.
uint64_t TakeFollowedRedirect(const std::optional<int64_t>& navigation_id,
                              const content::ResourceRequest& request) {
  const std::optional<RedirectKey> key = RedirectKeyOf(navigation_id, request);
  if (!key)
    return 0;
  auto& redirects = FollowedRedirects();
  const auto entry = redirects.find(*key);
  if (entry == redirects.end())
    return 0;
  // Taken out before the erase destroys it. The entry is used up even if the checks below reject
  // it, so one redirect passes its id on at most once.
  const FollowedRedirect followed = std::move(entry->second);
  redirects.erase(entry);
  const bool same_requester =
      navigation_id || followed.canceler.lock().get() == request.canceler.get();
  return same_requester && followed.to == request.url ? followed.id : 0;
}

// The header lines of `headers` as a head's map: one entry per name, values joined as the
// network joins a header given on several lines.
std::map<std::string, std::string> HeaderMapOf(const net::HttpResponseHeaders& headers) {
  std::map<std::string, std::string> map;
  for (const auto& [name, value] : headers.lines()) {
    // Lines "a" and "b" under one name become "a, b"; a value that is empty so far is replaced,
    // which keeps a leading comma out.
    std::string& kept = map[name];
    kept = kept.empty() ? value : kept + ", " + value;
  }
  return map;
}

// Names keep the spelling they arrived with, so the map is searched without regard to case. The
// result points into head.headers and lasts until that map changes; it is null when no name
// matches.
const std::string* FindResponseHeader(const content::ResponseHead& head, std::string_view name) {
  for (const auto& [key, value] : head.headers) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return &value;
  }
  return nullptr;
}

// Runs `closure` from a task of its own: nothing answers a requester inside its own Load().
void PostToSelf(base::OnceClosure closure) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE, std::move(closure));
}

}  // namespace

// The network load's client: relays to the request while it listens.
class InterceptedRequest::NetworkClient : public content::URLLoaderClient {
 public:
  explicit NetworkClient(base::WeakPtr<InterceptedRequest> request)
      : request_(std::move(request)) {}

  void OnReceiveResponse(const content::ResponseHead& head) override {
    if (InterceptedRequest* request = request_.get())
      request->OnNetworkResponse(head);
  }
  void OnReceiveBodyChunk(std::string_view chunk) override {
    if (InterceptedRequest* request = request_.get())
      request->OnNetworkBodyChunk(std::string(chunk));
  }
  void OnComplete(int net_error) override {
    if (InterceptedRequest* request = request_.get())
      request->OnNetworkComplete(net_error);
  }

 private:
  const base::WeakPtr<InterceptedRequest> request_;
};

InterceptedRequest::Params::Params() = default;
InterceptedRequest::Params::Params(Params&&) noexcept = default;
InterceptedRequest::Params& InterceptedRequest::Params::operator=(Params&&) noexcept = default;
InterceptedRequest::Params::~Params() = default;

// static
void InterceptedRequest::Start(Params params,
                               const content::ResourceRequest& request,
                               std::unique_ptr<content::URLLoaderClient> client) {
  // A hop that follows a remembered redirect gets that request's id; 0 means there was none, and a
  // new id is drawn.
  params.source.id = TakeFollowedRedirect(params.navigation_id, request);
  if (params.source.id == 0)
    params.source.id = RequestIdSourceNext();
  auto* made = new InterceptedRequest(std::move(params), request, std::move(client));
  // The stages may run to the end inside this call. The object still exists when it returns,
  // because End() posts the deletion.
  made->RunRequestStartStage();
}

InterceptedRequest::InterceptedRequest(Params params,
                                       const content::ResourceRequest& request,
                                       std::unique_ptr<content::URLLoaderClient> client)
    : handler_(std::move(params.handler)),
      network_(std::move(params.network)),
      navigation_id_(params.navigation_id),
      whole_body_(params.whole_body),
      request_(request),
      client_(std::move(client)),
      info_(extensions::RequestInfoRecordCreate(params.source, request)) {
  // The requester's going ends the request wherever it waits.
  if (request_.canceler) {
    request_.canceler->OnCancel(
        base::BindOnce(&InterceptedRequest::Fail, weak_factory_.GetWeakPtr(), net::ERR_ABORTED));
  }
}

InterceptedRequest::~InterceptedRequest() {
  // The handler was given pointers into this object, such as &redirect_url_ and &request_.headers,
  // so it has to drop a stage still waiting before the members go.
  if (RequestStageHandler* stages = handler())
    stages->ForgetBlockedRequest(info_);
  DropNetworkLoad();
}

void InterceptedRequest::RunRequestStartStage() {
  redirect_url_ = url::Url();
  RequestStageHandler* stages = handler();
  // Without a handler the stage counts as passed, so requests still go through when the handler
  // has gone.
  const int result = stages ? stages->InterceptRequestStart(
                                  info_, request_,
                                  base::BindOnce(&InterceptedRequest::RunRequestHeadersStage,
                                                 weak_factory_.GetWeakPtr()),
                                  &redirect_url_)
                            : kStageGoOn;
  if (result == kStageGoOn)
    RunRequestHeadersStage(net::OK);
}

void InterceptedRequest::RunRequestHeadersStage(int net_error) {
  if (net_error != net::OK)
    return Fail(net_error);
  if (redirect_url_.is_valid())
    return AnswerInternalRedirect();
  RequestStageHandler* stages = handler();
  // The listener edits request_.headers in place; the headers-sent notice and the network load
  // below both read the result.
  const int result = stages ? stages->InterceptRequestHeaders(
                                  info_, request_,
                                  base::BindOnce(&InterceptedRequest::AfterRequestHeadersStage,
                                                 weak_factory_.GetWeakPtr()),
                                  &request_.headers)
                            : kStageGoOn;
  if (result == kStageGoOn)
    AfterRequestHeadersStage(net::OK);
}

void InterceptedRequest::AfterRequestHeadersStage(int net_error) {
  if (net_error != net::OK)
    return Fail(net_error);
  if (RequestStageHandler* stages = handler())
    stages->NotifyHeadersSent(info_, request_, request_.headers);
  StartNetworkLoad();
}

void InterceptedRequest::StartNetworkLoad() {
  // Keeps a second stage answer from starting a second load.
  if (network_started_)
    return;
  network_started_ = true;
  if (!network_ || !network_->CanServe(request_)) {
    // As the factory answers a request it has no network for: later, never inside Load().
    const int error = network_ ? net::ERR_UNKNOWN_URL_SCHEME : net::ERR_ABORTED;
    return PostToSelf(base::BindOnce(&InterceptedRequest::Fail, weak_factory_.GetWeakPtr(), error));
  }
  content::ResourceRequest network_request = request_;
  // The network gets a canceler of its own in place of the requester's. That lets this request
  // stop the load without cancelling the requester, and a requester's cancel comes through Fail()
  // first.
  network_canceler_ = std::make_shared<net::TransactionCanceler>();
  network_request.canceler = network_canceler_;
  // Taken from the network's own factory, so dropping the load silences its messages but leaves
  // waiting stage callbacks alive.
  auto client = std::make_unique<NetworkClient>(network_weak_factory_.GetWeakPtr());
  if (whole_body_)
    network_->Load(network_request, content::WholeResultToClient(std::move(client)));
  else
    network_->LoadStreaming(network_request, std::move(client));
}

void InterceptedRequest::AnswerInternalRedirect() {
  DropNetworkLoad();
  content::ResponseHead head;
  head.http_status = kInternalRedirectStatus;
  head.status_text = kInternalRedirectStatusText;
  head.headers[kLocationHeader] = redirect_url_.href();
  head.headers[kNonAuthoritativeReasonHeader] = kListenerRedirectReason;
  head.redirect_url = redirect_url_;
  current_response_ = std::move(head);
  DeliverRedirect();
}

void InterceptedRequest::OnNetworkResponse(const content::ResponseHead& head) {
  current_response_ = head;
  RunResponseHeadersStage();
}

void InterceptedRequest::OnNetworkBodyChunk(std::string chunk) {
  if (response_held_) {
    // Chunks are joined, so "ab" and "cd" arriving during the wait reach the client as one chunk,
    // "abcd".
    held_body_ += chunk;
    return;
  }
  if (client_)
    client_->OnReceiveBodyChunk(chunk);
}

void InterceptedRequest::OnNetworkComplete(int net_error) {
  if (response_held_) {
    held_completion_ = net_error;
    return;
  }
  if (net_error != net::OK)
    return Fail(net_error);
  // A redirect ended its hop when it was delivered; the network's end of it says nothing more.
  Complete();
}

void InterceptedRequest::RunResponseHeadersStage() {
  override_headers_.reset();
  info_.RefreshResponse(current_response_);
  // Set before the handler is asked, since body and end may arrive while it is deciding.
  response_held_ = true;
  RequestStageHandler* stages = handler();
  const int result = stages ? stages->InterceptResponseHeaders(
                                  info_, request_,
                                  base::BindOnce(&InterceptedRequest::AfterResponseHeadersStage,
                                                 weak_factory_.GetWeakPtr()),
                                  info_.response_headers.get(), &override_headers_)
                            : kStageGoOn;
  if (result == kStageGoOn)
    AfterResponseHeadersStage(net::OK);
}

void InterceptedRequest::AfterResponseHeadersStage(int net_error) {
  if (net_error != net::OK)
    return Fail(net_error);
  if (override_headers_) {
    ApplyOverrideHeaders();
    // ApplyOverrideHeaders() reports a bad Location by failing the request, and the sign of that
    // is the emptied client_.
    if (!client_)
      return;
    // Override headers still present mean a listener's redirect; for an ordinary response
    // ApplyOverrideHeaders() has reset them.
    if (override_headers_ && current_response_.redirect_url.is_valid()) {
      // The listener's redirect answers in place of whatever the network said.
      DropNetworkLoad();
      return DeliverRedirect();
    }
  }
  if (current_response_.redirect_url.is_valid())
    return DeliverRedirect();
  DeliverResponse();
}

void InterceptedRequest::ApplyOverrideHeaders() {
  const net::HttpResponseHeaders& headers = *override_headers_;
  current_response_.http_status = headers.status_code();
  current_response_.status_text = headers.status_text();
  current_response_.headers = HeaderMapOf(headers);
  if (const std::string* type = FindResponseHeader(current_response_, kContentTypeHeader))
    net::SplitContentType(*type, &current_response_.mime_type, &current_response_.charset);
  // Cleared first, so a network 302 that a listener turns into a 200 is delivered as a response.
  current_response_.redirect_url = url::Url();
  const std::string* location = FindResponseHeader(current_response_, kLocationHeader);
  // A redirect takes both a 3xx status and a Location: 302 with one goes on, while 302 without one
  // and 200 with one are ordinary responses carrying the new headers.
  if (headers.status_code() < 300 || headers.status_code() > 399 || !location) {
    override_headers_.reset();
    return;
  }
  // A listener's Location is taken as the absolute URL it names, and like a server's it may not
  // lead a request out of the web.
  const url::Url to(*location);
  if (!to.is_valid() || !to.SchemeIsHTTPOrHTTPS()) {
    override_headers_.reset();
    Fail(to.is_valid() ? net::ERR_UNSAFE_REDIRECT : net::ERR_INVALID_REDIRECT);
    return;
  }
  current_response_.redirect_url = to;
}

void InterceptedRequest::DeliverRedirect() {
  response_held_ = false;
  held_body_.clear();
  held_completion_.reset();
  // The network's part of this hop is over: its end says nothing more.
  network_weak_factory_.InvalidateWeakPtrs();
  info_.RefreshResponse(current_response_);
  const url::Url to = current_response_.redirect_url;
  if (RequestStageHandler* stages = handler())
    stages->NotifyRedirect(info_, request_, to);
  // Stored before the client hears of the redirect, because it may start the next hop from within
  // that call, and Start() looks the id up at once.
  RememberFollowedRedirect(navigation_id_, request_, to, info_.id);
  if (std::unique_ptr<content::URLLoaderClient> client = std::move(client_)) {
    client->OnReceiveResponse(current_response_);
    client->OnComplete(net::OK);
  }
  End();
}

void InterceptedRequest::DeliverResponse() {
  info_.RefreshResponse(current_response_);
  if (RequestStageHandler* stages = handler())
    stages->NotifyResponseStarted(info_, request_);
  // Has to be cleared before the replay below, or OnNetworkBodyChunk() would put the body back
  // into held_body_ and OnNetworkComplete() would store the end again.
  response_held_ = false;
  if (!client_)
    return;
  client_->OnReceiveResponse(current_response_);
  if (!held_body_.empty()) {
    std::string body = std::move(held_body_);
    held_body_.clear();
    OnNetworkBodyChunk(std::move(body));
  }
  if (std::optional<int> completion = std::exchange(held_completion_, std::nullopt))
    OnNetworkComplete(*completion);
}

void InterceptedRequest::Complete() {
  if (std::unique_ptr<content::URLLoaderClient> client = std::move(client_))
    client->OnComplete(net::OK);
  if (RequestStageHandler* stages = handler())
    stages->NotifyRequestCompleted(info_, request_, net::OK);
  End();
}

void InterceptedRequest::Fail(int net_error) {
  DropNetworkLoad();
  if (std::unique_ptr<content::URLLoaderClient> client = std::move(client_))
    client->OnComplete(net_error);
  if (RequestStageHandler* stages = handler())
    stages->NotifyRequestFailed(info_, request_, net_error);
  End();
}

void InterceptedRequest::DropNetworkLoad() {
  // The order matters: cancelling may make the load report an error, and with the pointers still
  // valid that would come back as a failure of this request. A second call finds no canceler and
  // cancels nothing.
  network_weak_factory_.InvalidateWeakPtrs();
  if (network_canceler_)
    std::exchange(network_canceler_, nullptr)->Cancel();
}

void InterceptedRequest::End() {
  // Every message that could still reach this request holds a weak reference; none runs after.
  weak_factory_.InvalidateWeakPtrs();
  network_weak_factory_.InvalidateWeakPtrs();
  // Deletion waits for a task of its own because callers further up the stack still use the
  // object: AfterResponseHeadersStage() reads client_ after ApplyOverrideHeaders() has failed the
  // request.
  PostToSelf(base::BindOnce([](InterceptedRequest* request) { delete request; }, this));
}

}  // namespace brindlex
