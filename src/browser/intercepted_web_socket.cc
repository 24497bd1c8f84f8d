#include "src/browser/intercepted_web_socket.h"

#include <utility>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/content/render_process_host.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "src/browser/script_request_interceptor.h"

namespace brindlex {

namespace {

// The interceptor of the session of `frame`'s render process.
ScriptRequestInterceptor* InterceptorOfFrame(content::FrameHost* frame) {
  if (!frame)
    return nullptr;
  content::RenderProcessHost* process = frame->GetProcess();
  if (!process)
    process = content::RenderProcessHost::FromID(frame->GetGlobalId().process_id);
  return process ? ScriptRequestInterceptor::ForSession(process->GetBrowserContext()) : nullptr;
}

void Fail(std::unique_ptr<content::WebSocketHandshakeClient> client, int net_error) {
  net::WebSocketHandshakeResult failure;
  failure.net_error = net_error;
  client->OnFailure(net_error, failure);
}

}  // namespace

bool WebSocketInterceptionWanted(content::FrameHost* frame) {
  ScriptRequestInterceptor* interceptor = InterceptorOfFrame(frame);
  return interceptor && interceptor->HasAnyListener();
}

void WebSocketCreate(content::FrameHost* frame,
                     content::WebSocketFactory factory,
                     const url::Url& url,
                     const url::Url& site_for_cookies,
                     const std::optional<std::string>& user_agent,
                     std::unique_ptr<content::WebSocketHandshakeClient> handshake_client) {
  InterceptedWebSocketStart(InterceptorOfFrame(frame), std::move(factory), url, user_agent,
                            std::move(handshake_client));
}

void InterceptedWebSocketStart(
    ScriptRequestInterceptor* interceptor,
    content::WebSocketFactory factory,
    const url::Url& url,
    const std::optional<std::string>& user_agent,
    std::unique_ptr<content::WebSocketHandshakeClient> handshake_client) {
  std::vector<std::pair<std::string, std::string>> headers;
  if (user_agent && !user_agent->empty())
    headers.emplace_back(net::kUserAgentHeader, *user_agent);
  if (!interceptor) {
    std::move(factory).Run(url, std::move(headers), std::move(handshake_client));
    return;
  }
  content::ResourceRequest request;
  request.url = url;
  request.is_navigation = false;
  for (const auto& [name, value] : headers)
    request.headers[name] = value;
  interceptor->OnBeforeRequest(
      request,
      base::BindOnce(
          [](content::WebSocketFactory factory, url::Url url,
             std::vector<std::pair<std::string, std::string>> headers,
             std::unique_ptr<content::WebSocketHandshakeClient> client, RequestVerdict verdict) {
            if (verdict.cancel)
              return Fail(std::move(client), net::ERR_BLOCKED_BY_CLIENT);
            // A web socket cannot be redirected: the answer's redirect is ignored.
            std::move(factory).Run(url, std::move(headers), std::move(client));
          },
          std::move(factory), url, std::move(headers), std::move(handshake_client)));
}

}  // namespace brindlex
