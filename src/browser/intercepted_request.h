// InterceptedRequest: one request of an intercepting factory (intercepting_responder_factory.h)
// on its way past the session's web-request listeners (request_stage_handler.h). Towards the
// requester it is the request's loader: it answers the requester's client. Towards the network it
// is a client of the network factory. At fixed points it runs the listener stages, waits for
// their answers and applies them; everything else it relays unchanged.
//
// The stages, in order:
//   1. request start: a listener may cancel (net::ERR_BLOCKED_BY_CLIENT) or redirect, which
//      answers the requester with a 307 to the listener's URL and ends this hop;
//   2. request headers: a listener may replace the headers the network is sent; then the
//      headers-sent notice, and the network load starts;
//   3. response headers, for a response and for a redirect alike: a listener may cancel or put
//      other headers (and status line) in place of the network's; override headers with a
//      redirect status and a Location make the answer that redirect (an absolute http: or https:
//      URL; any other fails with net::ERR_INVALID_REDIRECT or net::ERR_UNSAFE_REDIRECT) and the
//      network's body is dropped. The body that arrives meanwhile is held back;
//   4. a redirect: the redirect notice, the redirect goes to the requester, and the hop ends (the
//      requester's next hop to the redirect's URL keeps the request's id);
//      a response: the response-started notice, then the response and its body;
//   5. the end: the completed notice, or the failed one for any error, a cancel, or the
//      requester's going (its canceler cancelled: net::ERR_ABORTED).
// The engine's network service has no header channel: a listener's request headers reach the
// network through the request itself, and response headers are changed on their way to the
// requester.
//
// Ownership: it owns itself from Start() to its end; the network factory is shared with the
// factory that made it, and the stage handler held weakly. Threading: UI thread.
#ifndef SRC_BROWSER_INTERCEPTED_REQUEST_H_
#define SRC_BROWSER_INTERCEPTED_REQUEST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/content/url_loader_factory.h"
#include "engine/extensions/request_info_record.h"
#include "engine/net/http_transaction.h"
#include "src/browser/request_stage_handler.h"

namespace brindlex {

// The status and reason of the redirect that answers a listener's redirect at the request start.
inline constexpr int kInternalRedirectStatus = 307;
inline constexpr char kInternalRedirectStatusText[] = "Internal Redirect";

class InterceptedRequest {
 public:
  struct Params {
    Params();
    Params(Params&&) noexcept;
    Params& operator=(Params&&) noexcept;
    ~Params();

    base::WeakPtr<RequestStageHandler> handler;
    std::shared_ptr<content::URLLoaderFactory> network;
    // The request's id is filled in by Start().
    extensions::RequestInfoSource source;
    // Set for a navigation's hops, which keep one id across its redirects.
    std::optional<int64_t> navigation_id;
    // True: the requester wants the body whole (it loaded with Load()), so the network is asked
    // the same way, within the limits of a whole body.
    bool whole_body = false;
  };

  // Starts `request` for `client`; the request ends itself.
  static void Start(Params params,
                    const content::ResourceRequest& request,
                    std::unique_ptr<content::URLLoaderClient> client);

  InterceptedRequest(const InterceptedRequest&) = delete;
  InterceptedRequest& operator=(const InterceptedRequest&) = delete;
  ~InterceptedRequest();

 private:
  class NetworkClient;

  InterceptedRequest(Params params,
                     const content::ResourceRequest& request,
                     std::unique_ptr<content::URLLoaderClient> client);

  RequestStageHandler* handler() const { return handler_.get(); }

  // The stages (see the file comment).
  void RunRequestStartStage();
  void RunRequestHeadersStage(int net_error);
  void AfterRequestHeadersStage(int net_error);
  void StartNetworkLoad();
  void AnswerInternalRedirect();
  void RunResponseHeadersStage();
  void AfterResponseHeadersStage(int net_error);
  void DeliverRedirect();
  void DeliverResponse();

  // The network load's client messages.
  void OnNetworkResponse(const content::ResponseHead& head);
  void OnNetworkBodyChunk(std::string chunk);
  void OnNetworkComplete(int net_error);

  // Puts the listener's override headers in place of the response's.
  void ApplyOverrideHeaders();
  // Ends the request with `net_error` (the requester hears it, then the failed notice).
  void Fail(int net_error);
  // Ends a request that reached the network's end with net::OK.
  void Complete();
  // Stops the network load, if one runs, and hears no more of it.
  void DropNetworkLoad();
  void End();

  const base::WeakPtr<RequestStageHandler> handler_;
  const std::shared_ptr<content::URLLoaderFactory> network_;
  const std::optional<int64_t> navigation_id_;
  const bool whole_body_;
  content::ResourceRequest request_;
  std::unique_ptr<content::URLLoaderClient> client_;
  RequestInfoRecord info_;

  // What a request-start listener redirects to; invalid for none.
  url::Url redirect_url_;
  std::shared_ptr<net::HttpResponseHeaders> override_headers_;
  content::ResponseHead current_response_;

  // The network load: its canceler, and whether its response waits on the response-headers
  // stage, with the body and end that arrived meanwhile.
  std::shared_ptr<net::TransactionCanceler> network_canceler_;
  bool network_started_ = false;
  bool response_held_ = false;
  std::string held_body_;
  std::optional<int> held_completion_;

  // The network load's client holds these; a dropped load's messages go nowhere.
  base::WeakPtrFactory<InterceptedRequest> network_weak_factory_{this};
  base::WeakPtrFactory<InterceptedRequest> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_INTERCEPTED_REQUEST_H_
