/*
 * Takes a page's WebSocket handshake past the session's web-request listeners before and after it
 * goes to the network. WebSocketCreate() describes the handshake as a request; with no listener it
 * runs the factory with the page's own client, otherwise an InterceptedWebSocket takes over. That
 * object runs the start and request-headers stages, opens the handshake, runs the response-headers
 * stage on the server's answer and then gives the page one result, established or failed. After
 * that it deletes itself in a later task and takes no part in the connection's traffic.
 */
#include "src/browser/intercepted_web_socket.h"

#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/render_process_host.h"
#include "engine/extensions/request_info_record.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "src/browser/request_stage_handler.h"

namespace brindlex {

namespace {

// A frame without a process of its own is looked up by the process id in its global id. The result
// can still be null.
content::RenderProcessHost* ProcessOfFrame(content::FrameHost* frame) {
  if (!frame)
    return nullptr;
  content::RenderProcessHost* process = frame->GetProcess();
  return process ? process : content::RenderProcessHost::FromID(frame->GetGlobalId().process_id);
}

// The stage handler of the session of `frame`'s render process, when it has a listener.
RequestStageHandler* ListeningHandlerOfFrame(content::FrameHost* frame) {
  content::RenderProcessHost* process = ProcessOfFrame(frame);
  RequestStageHandler* stages =
      process ? RequestStageHandlerForSession(process->GetBrowserContext()) : nullptr;
  return stages && stages->HasAnyListener() ? stages : nullptr;
}

class InterceptedWebSocket {
 public:
  // info_ is built from the member request_, as the parameter has been moved from by then. That
  // works because request_ is declared, and so initialised, before info_.
  InterceptedWebSocket(RequestStageHandler* stages,
                       content::WebSocketFactory factory,
                       content::ResourceRequest request,
                       extensions::RequestInfoSource source,
                       std::unique_ptr<content::WebSocketHandshakeClient> page_client)
      : handler_(stages->GetWeakPtr()),
        factory_(std::move(factory)),
        request_(std::move(request)),
        page_client_(std::move(page_client)),
        info_(extensions::RequestInfoRecordCreate(source, request_)) {}

  ~InterceptedWebSocket() {
    if (RequestStageHandler* stages = handler_.get())
      stages->ForgetBlockedRequest(info_);
  }

  void RunRequestStartStage() {
    RequestStageHandler* stages = handler_.get();
    // A redirect answer has nothing to act on: the slot is read by nobody.
    const int result = stages ? stages->InterceptRequestStart(
                                    info_, request_,
                                    base::BindOnce(&InterceptedWebSocket::RunRequestHeadersStage,
                                                   weak_factory_.GetWeakPtr()),
                                    &ignored_redirect_url_)
                              : kStageGoOn;
    // Any other value means the handler will run the callback later, and the handshake waits until
    // then.
    if (result == kStageGoOn)
      RunRequestHeadersStage(net::OK);
  }

 private:
  // Hears the network's end of the handshake and hands it back to its socket.
  class NetworkClient : public content::WebSocketHandshakeClient {
   public:
    explicit NetworkClient(base::WeakPtr<InterceptedWebSocket> socket)
        : socket_(std::move(socket)) {}
    void OnConnectionEstablished(net::WebSocketHandshakeResult result) override {
      if (InterceptedWebSocket* socket = socket_.get())
        socket->OnEstablished(std::move(result));
    }
    void OnFailure(int net_error, const net::WebSocketHandshakeResult& result) override {
      if (InterceptedWebSocket* socket = socket_.get())
        socket->OnNetworkFailure(net_error, result);
    }

   private:
    const base::WeakPtr<InterceptedWebSocket> socket_;
  };

  void RunRequestHeadersStage(int net_error) {
    // A listener's refusal comes before any server has answered, so the page gets an empty
    // handshake result with the error.
    if (net_error != net::OK)
      return Fail(net_error, net::WebSocketHandshakeResult());
    RequestStageHandler* stages = handler_.get();
    const int result =
        stages
            ? stages->InterceptRequestHeaders(
                  info_, request_,
                  base::BindOnce(&InterceptedWebSocket::OpenHandshake, weak_factory_.GetWeakPtr()),
                  &request_.headers)
            : kStageGoOn;
    if (result == kStageGoOn)
      OpenHandshake(net::OK);
  }

  void OpenHandshake(int net_error) {
    if (net_error != net::OK)
      return Fail(net_error, net::WebSocketHandshakeResult());
    if (RequestStageHandler* stages = handler_.get())
      stages->NotifyHeadersSent(info_, request_, request_.headers);
    // Copied after the request-headers stage, so the handshake carries what the listener left in
    // request_.headers.
    std::vector<std::pair<std::string, std::string>> headers(request_.headers.begin(),
                                                             request_.headers.end());
    // The factory is a callback used up by running it, so this step can be taken once per socket.
    std::move(factory_).Run(request_.url, std::move(headers),
                            std::make_unique<NetworkClient>(weak_factory_.GetWeakPtr()));
  }

  void OnEstablished(net::WebSocketHandshakeResult result) {
    established_ = std::move(result);
    content::ResponseHead head;
    head.http_status = established_.status_code;
    head.status_text = established_.status_text;
    for (const auto& [name, value] : established_.headers) {
      std::string& kept = head.headers[name];
      // A header given twice, as "a" and "b", becomes "a, b", since a response head has one entry
      // per name.
      kept = kept.empty() ? value : kept + ", " + value;
    }
    info_.RefreshResponse(head);
    RequestStageHandler* stages = handler_.get();
    const int stage = stages ? stages->InterceptResponseHeaders(
                                   info_, request_,
                                   base::BindOnce(&InterceptedWebSocket::AfterResponseHeaders,
                                                  weak_factory_.GetWeakPtr()),
                                   info_.response_headers.get(), &override_headers_)
                             : kStageGoOn;
    if (stage == kStageGoOn)
      AfterResponseHeaders(net::OK);
  }

  void AfterResponseHeaders(int net_error) {
    if (net_error != net::OK) {
      // The server accepted, the listener did not: the connection closes unused.
      established_.connection.reset();
      // The empty result keeps the server's status and headers from the page, which learns the
      // error alone.
      return Fail(net_error, net::WebSocketHandshakeResult());
    }
    if (RequestStageHandler* stages = handler_.get()) {
      stages->NotifyResponseStarted(info_, request_);
      // The request ends here in success, but with ERR_WS_UPGRADE and not net::OK: the HTTP
      // exchange has turned into a WebSocket connection.
      stages->NotifyRequestCompleted(info_, request_, net::ERR_WS_UPGRADE);
    }
    std::unique_ptr<content::WebSocketHandshakeClient> client = std::move(page_client_);
    client->OnConnectionEstablished(std::move(established_));
    End();
  }

  void OnNetworkFailure(int net_error, const net::WebSocketHandshakeResult& result) {
    Fail(net_error, result);
  }

  // Serves listener refusals and network failures alike. Listeners are told before the page, the
  // reverse of InterceptedRequest::Fail().
  void Fail(int net_error, const net::WebSocketHandshakeResult& result) {
    if (RequestStageHandler* stages = handler_.get())
      stages->NotifyRequestFailed(info_, request_, net_error);
    net::WebSocketHandshakeResult failure;
    // Set from the argument, because a listener's refusal arrives with an empty result. The
    // connection is not among the copied fields.
    failure.net_error = net_error;
    failure.status_code = result.status_code;
    failure.status_text = result.status_text;
    failure.headers = result.headers;
    failure.server_certificate = result.server_certificate;
    std::unique_ptr<content::WebSocketHandshakeClient> client = std::move(page_client_);
    client->OnFailure(net_error, failure);
    End();
  }

  void End() {
    // Invalidated first, so no late answer enters the object before the posted task deletes it.
    // The deletion is posted because a member function is still running on the stack.
    weak_factory_.InvalidateWeakPtrs();
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce([](InterceptedWebSocket* socket) { delete socket; }, this));
  }

  const base::WeakPtr<RequestStageHandler> handler_;
  content::WebSocketFactory factory_;
  content::ResourceRequest request_;
  std::unique_ptr<content::WebSocketHandshakeClient> page_client_;
  RequestInfoRecord info_;
  url::Url ignored_redirect_url_;
  std::shared_ptr<net::HttpResponseHeaders> override_headers_;
  net::WebSocketHandshakeResult established_;
  // Declared last and so destroyed first: weak pointers are dead before the other members go.
  base::WeakPtrFactory<InterceptedWebSocket> weak_factory_{this};
};

}  // namespace

bool WebSocketInterceptionWanted(content::FrameHost* frame) {
  return ListeningHandlerOfFrame(frame) != nullptr;
}

void WebSocketCreate(content::FrameHost* frame,
                     content::WebSocketFactory factory,
                     const url::Url& url,
                     const url::Url& site_for_cookies,
                     const std::optional<std::string>& user_agent,
                     std::unique_ptr<content::WebSocketHandshakeClient> handshake_client) {
  content::ResourceRequest request;
  request.url = url;
  request.is_navigation = false;
  request.site_for_cookies = site_for_cookies;
  if (frame)
    request.request_initiator = frame->GetLastCommittedOrigin();
  // An empty user agent is treated as none given. Otherwise it goes in as a header, where
  // listeners can read and replace it.
  if (user_agent && !user_agent->empty())
    request.headers[std::string(net::kUserAgentHeader)] = *user_agent;
  // Looked up afresh, so the answer need not match an earlier WebSocketInterceptionWanted(): with
  // the last listener gone, the handshake goes directly to the network.
  RequestStageHandler* stages = ListeningHandlerOfFrame(frame);
  if (!stages) {
    std::vector<std::pair<std::string, std::string>> headers(request.headers.begin(),
                                                             request.headers.end());
    std::move(factory).Run(url, std::move(headers), std::move(handshake_client));
    return;
  }
  extensions::RequestInfoSource source;
  source.id = RequestIdSourceNext();
  source.is_web_socket = true;
  if (frame) {
    source.render_process_id = frame->GetGlobalId().process_id;
    source.frame_routing_id = frame->GetRoutingID();
  }
  auto* socket = new InterceptedWebSocket(stages, std::move(factory), std::move(request), source,
                                          std::move(handshake_client));
  // The pointer is not kept: the socket owns itself from here until End().
  socket->RunRequestStartStage();
}

}  // namespace brindlex
