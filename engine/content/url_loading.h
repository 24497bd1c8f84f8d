// StartURLLoad: how the main process loads what a page asks for, a navigation's document or a
// frame's sub-resource, in this order:
//   1. the browser client's URL-loader throttles see the request (url_loader_throttle.h);
//   2. for a navigation, the browser client's request interceptors may serve it
//      (url_loader_request_interceptor.h);
//   3. otherwise a loader factory serves it: the factory of its scheme in the load's
//      URLLoaderFactoryMap when there is one, else the browser context's chain
//      (url_loader_factory.h) for any scheme but file:, which only a map's factory serves. The
//      chain is reached through a factory that the browser client may take over
//      (WillCreateURLLoaderFactory, asked once per load, after OverrideURLLoaderFactoryParams for
//      a frame's sub-resource), so that it sees every request that goes there;
//   4. the throttles see the response head, and then its body (not after a failure).
// A sub-resource's redirect is followed here, from step 1 with the new URL, up to kMaxRedirects;
// a navigation's comes back as the answer, for the navigator's own redirect stages.
// The map of a navigation starts with the engine's file factory; the map of a sub-resource starts
// with it only for a frame whose document is a file; the browser client adds to both
// (ContentBrowserClient::RegisterNonNetwork...URLLoaderFactories). So a page that is not a file
// reads files only where the embedder lets it: its file: sub-resources fail with
// net::ERR_ACCESS_DENIED.
//
// Threading: UI thread; `callback` runs once, on the UI thread, never inside StartURLLoad().
#ifndef ENGINE_CONTENT_URL_LOADING_H_
#define ENGINE_CONTENT_URL_LOADING_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/content/url_loader_factory.h"
#include "engine/url/url.h"

namespace content {

class BrowserContext;
class FrameHost;

struct URLLoadParams {
  BrowserContext* browser_context = nullptr;
  ResourceRequest request;
  // The frame that navigates or asks; -1 for none.
  int frame_tree_node_id = -1;
  // The navigation's id; 0 for a sub-resource.
  int64_t navigation_id = 0;
  // A sub-resource's frame: its render process, its routing id there and its document's origin.
  int render_process_id = -1;
  int render_frame_id = -1;
  url::Origin initiator_origin;
  // False: a sub-resource's redirect comes back as the answer (its head's redirect_url), for a
  // caller that follows it under rules of its own (a page's fetch).
  bool follow_redirects = true;
};

void StartURLLoad(URLLoadParams params, URLLoaderFactory::Callback callback);

// The browser context's network side (its factory chain) as one factory, after the browser
// client has had the chance to take it over for one requester of `type`
// (ContentBrowserClient::WillCreateURLLoaderFactory): what StartURLLoad() loads through, and what
// a download or a page save loads through (kDownload, `frame` the main frame of the page that
// asked, or null), so that the embedder's interception sees those too. Load() and
// LoadStreaming() both reach the chain. `context` outlives the factory.
std::unique_ptr<URLLoaderFactory> CreateNetworkFactoryForRequester(
    BrowserContext* context,
    FrameHost* frame,
    int render_process_id,
    URLLoaderFactoryType type,
    const url::Origin& request_initiator,
    std::optional<int64_t> navigation_id);

}  // namespace content

#endif  // ENGINE_CONTENT_URL_LOADING_H_
