// StartPageFetch: the main process's side of a page's own request (fetch(), XMLHttpRequest).
// The request goes through the same loaders as the frame's other sub-resources (StartURLLoad:
// throttles, the embedder's factories, script-served schemes, the network), under the
// cross-origin rules (cors.h): a request to another origin is refused in same-origin mode, gets
// an opaque answer in no-cors mode, and in cors mode goes only where the server agrees, asked
// first by a preflight (whose answers the browser context keeps for as long as they allow) when
// its method or headers need one; redirects are followed here, as the request's redirect mode
// says, each hop held to the same rules. A page whose web preferences turn web security off
// reads every answer as its own origin's. What the page may not read never leaves the main
// process: a refused request ends with net::ERR_FAILED and a console message for the frame,
// an opaque answer carries no status, headers or body.
//
// Threading: UI thread; `callback` runs once, on the UI thread, never inside StartPageFetch().
#ifndef ENGINE_CONTENT_PAGE_FETCH_H_
#define ENGINE_CONTENT_PAGE_FETCH_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/net/http_transaction.h"

namespace content {

class FrameHost;

using PageFetchCallback = base::OnceCallback<void(mojom::FetchResult result)>;

// Fetches `params` for the document of `frame`. `canceler` (not null) stops it; it then ends
// with net::ERR_ABORTED.
void StartPageFetch(FrameHost* frame,
                    mojom::FetchRequestParams params,
                    std::shared_ptr<net::TransactionCanceler> canceler,
                    PageFetchCallback callback);

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_FETCH_H_
