/*
 * Performs a web socket handshake in two stages. ConnectWebSocket collects what the frame knows
 * (user agent, browser context, initiator) and binds it into a factory that runs once.
 * PerformHandshake, run by that factory, turns it into a network request and reports the outcome
 * to the handshake client. In between, the browser client may take over both the factory and the
 * handshake client, and then nothing here runs them.
 */
#include "engine/content/websocket_connector.h"

#include <optional>

#include "engine/base/string_util.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/content/page_contents.h"
#include "engine/content/url_loader_factory.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"

namespace content {

namespace {

// ConnectWebSocket binds the first three parameters in advance; the last three come from whoever
// runs the factory.
void PerformHandshake(BrowserContext* context,
                      NetworkURLLoaderFactory::WebSocketRequester requester,
                      std::optional<std::string> user_agent,
                      const url::Url& url,
                      std::vector<std::pair<std::string, std::string>> headers,
                      std::unique_ptr<WebSocketHandshakeClient> client) {
  net::WebSocketHandshakeRequest request;
  request.url = url;
  request.headers = std::move(headers);
  // A user agent line already among the headers, in any letter case, keeps the page's own from
  // being added beside it.
  bool names_agent = false;
  for (const auto& [name, value] : request.headers)
    names_agent |= base::EqualsCaseInsensitiveASCII(name, net::kUserAgentHeader);
  if (user_agent && !user_agent->empty() && !names_agent)
    request.headers.emplace_back(net::kUserAgentHeader, *user_agent);
  // The reply callback owns the handshake client while the handshake runs and deletes it after its
  // one notification.
  GetURLLoaderFactoryChain(context)->network_context()->ConnectWebSocket(
      std::move(request), std::move(requester),
      base::BindOnce(
          [](std::unique_ptr<WebSocketHandshakeClient> client,
             net::WebSocketHandshakeResult result) {
            if (result.net_error == net::OK)
              client->OnConnectionEstablished(std::move(result));
            else
              client->OnFailure(result.net_error, result);
          },
          std::move(client)));
}

}  // namespace

void ConnectWebSocket(FrameHost* frame,
                      const url::Url& url,
                      const url::Url& site_for_cookies,
                      std::unique_ptr<WebSocketHandshakeClient> client,
                      std::vector<std::pair<std::string, std::string>> headers) {
  std::optional<std::string> user_agent;
  BrowserContext* context = nullptr;
  // A null frame, or one without a page, leaves the user agent unset and the context null.
  if (PageContents* page = frame ? frame->GetPageContents() : nullptr) {
    user_agent = page->GetUserAgent();
    context = page->GetBrowserContext();
  }
  NetworkURLLoaderFactory::WebSocketRequester requester;
  if (FrameTreeNode* node = frame ? frame->frame_tree_node() : nullptr)
    requester.frame_tree_node_id = node->frame_tree_node_id();
  requester.site_for_cookies = site_for_cookies;
  if (frame)
    requester.initiator = frame->GetLastCommittedOrigin();
  // The context outlives its pages' sockets: it goes only after every page of it.
  WebSocketFactory factory =
      base::BindOnce(&PerformHandshake, context, std::move(requester), user_agent);
  // Wraps the factory so that it carries the caller's headers itself and whoever runs it passes
  // just the additions. With Origin given here and X-Test added at the run, PerformHandshake gets
  // Origin, then X-Test.
  if (!headers.empty()) {
    factory = base::BindOnce(
        [](WebSocketFactory inner, std::vector<std::pair<std::string, std::string>> first,
           const url::Url& url, std::vector<std::pair<std::string, std::string>> added,
           std::unique_ptr<WebSocketHandshakeClient> client) {
          first.insert(first.end(), added.begin(), added.end());
          std::move(inner).Run(url, std::move(first), std::move(client));
        },
        std::move(factory), std::move(headers));
  }
  ContentClient* content_client = GetContentClient();
  ContentBrowserClient* browser = content_client ? content_client->browser() : nullptr;
  if (browser && browser->WillInterceptWebSocket(frame)) {
    browser->CreateWebSocket(frame, std::move(factory), url, site_for_cookies, user_agent,
                             std::move(client));
    // The factory and the handshake client have both been moved away by now, so the direct run
    // below must not be reached.
    return;
  }
  std::move(factory).Run(url, {}, std::move(client));
}

}  // namespace content
