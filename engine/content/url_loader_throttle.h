// URLLoaderThrottle: a party that sees every load of a document or a sub-resource before its
// request goes to a loader factory and again when its response arrives, and may change the
// request, change the response head, or end the load with a network error. The browser client
// makes a load's throttles when the load starts (ContentBrowserClient::CreateURLLoaderThrottles);
// the load runs them in list order at each stage (url_loading.h). A load that fails in its
// loader factory reaches no response stage.
//
// Ownership: the load owns its throttles and destroys them when it ends. Threading: UI thread.
#ifndef ENGINE_CONTENT_URL_LOADER_THROTTLE_H_
#define ENGINE_CONTENT_URL_LOADER_THROTTLE_H_

#include <string>

#include "engine/content/url_loader_factory.h"
#include "engine/net/net_errors.h"
#include "engine/url/url.h"

namespace content {

class URLLoaderThrottle {
 public:
  URLLoaderThrottle() = default;
  URLLoaderThrottle(const URLLoaderThrottle&) = delete;
  URLLoaderThrottle& operator=(const URLLoaderThrottle&) = delete;
  virtual ~URLLoaderThrottle() = default;

  // Each answers net::OK to let the load go on, or the network error that ends it; the throttles
  // after one that ends it do not run. The engine's answer: net::OK.
  virtual int WillStartRequest(ResourceRequest* request) { return net::OK; }
  // `response_url` is the URL the response is for.
  virtual int WillProcessResponse(const url::Url& response_url, ResponseHead* head) {
    return net::OK;
  }
  // Then, in list order, with the response's body, once every throttle let the response go on:
  // a throttle may take the response over and put one of its own (head and body) in its place,
  // which the throttles after it see. The engine's answer: leave both.
  virtual void WillPassResponseBody(const url::Url& response_url,
                                    ResponseHead* head,
                                    std::string* body) {}

  // A fixed name, for logs.
  virtual const char* GetNameForLogging() = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_URL_LOADER_THROTTLE_H_
