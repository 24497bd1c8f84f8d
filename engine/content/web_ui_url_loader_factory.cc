/*
 * Answers requests under one scheme with an error picked by host: CanServe claims by scheme alone,
 * so a request for a host outside the set is claimed too and then refused in Load, which hands its
 * result to a posted task.
 */
#include "engine/content/web_ui_url_loader_factory.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/net/net_errors.h"

namespace content {

WebUiURLLoaderFactory::WebUiURLLoaderFactory(std::string scheme,
                                             std::set<std::string> allowed_hosts)
    : scheme_(std::move(scheme)), allowed_hosts_(std::move(allowed_hosts)) {}

bool WebUiURLLoaderFactory::CanServe(const ResourceRequest& request) {
  return request.url.SchemeIs(scheme_);
}

void WebUiURLLoaderFactory::Load(const ResourceRequest& request, Callback callback) {
  URLLoaderResult result;
  result.head.http_status = 0;
  result.head.status_text.clear();
  // Load tests the scheme again, so its answer does not depend on CanServe having been asked
  // first.
  result.net_error = request.url.SchemeIs(scheme_) && allowed_hosts_.contains(request.url.host())
                         ? net::ERR_FILE_NOT_FOUND
                         : net::ERR_ACCESS_DENIED;
  PostURLLoaderResult(std::move(callback), std::move(result));
}

std::unique_ptr<URLLoaderFactory> CreateWebUiURLLoaderFactory(std::string scheme,
                                                              std::set<std::string> allowed_hosts) {
  return std::make_unique<WebUiURLLoaderFactory>(std::move(scheme), std::move(allowed_hosts));
}

}  // namespace content
