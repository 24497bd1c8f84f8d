// URLLoaderRequestInterceptor: a party that may take a navigation's request before the loader
// factories see it, and serve it itself. The browser client makes a navigation's interceptors when
// its request starts (ContentBrowserClient::WillCreateURLLoaderRequestInterceptors); they are asked
// in list order, and the first that answers with a handler serves the request (url_loading.h).
//
// Ownership: the load owns its interceptors until it ends. Threading: UI thread; answers run on
// the UI thread, possibly later.
#ifndef ENGINE_CONTENT_URL_LOADER_REQUEST_INTERCEPTOR_H_
#define ENGINE_CONTENT_URL_LOADER_REQUEST_INTERCEPTOR_H_

#include "engine/base/callback.h"
#include "engine/content/url_loader_factory.h"

namespace content {

class BrowserContext;

class URLLoaderRequestInterceptor {
 public:
  // Serves the request; `callback` runs exactly once.
  using RequestHandler =
      base::OnceCallback<void(const ResourceRequest& request, URLLoaderFactory::Callback callback)>;
  // A null handler: this interceptor leaves the request to the next one.
  using LoaderCallback = base::OnceCallback<void(RequestHandler handler)>;

  URLLoaderRequestInterceptor() = default;
  URLLoaderRequestInterceptor(const URLLoaderRequestInterceptor&) = delete;
  URLLoaderRequestInterceptor& operator=(const URLLoaderRequestInterceptor&) = delete;
  virtual ~URLLoaderRequestInterceptor() = default;

  // Answers `callback` exactly once, now or later.
  virtual void MaybeCreateLoader(const ResourceRequest& request,
                                 BrowserContext* browser_context,
                                 LoaderCallback callback) = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_URL_LOADER_REQUEST_INTERCEPTOR_H_
