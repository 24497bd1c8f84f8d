#include "src/browser/intercepting_responder_factory.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/net/net_errors.h"
#include "src/browser/script_request_interceptor.h"

namespace brindlex {

namespace {

// The process's one counter of request ids.
uint64_t g_last_request_id = 0;

void PostResult(content::URLLoaderFactory::Callback callback, content::URLLoaderResult result) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](content::URLLoaderFactory::Callback callback, content::URLLoaderResult result) {
            std::move(callback).Run(std::move(result));
          },
          std::move(callback), std::move(result)));
}

content::URLLoaderResult Blocked() {
  content::URLLoaderResult result;
  result.net_error = net::ERR_BLOCKED_BY_CLIENT;
  result.head.http_status = 0;
  result.head.status_text.clear();
  return result;
}

}  // namespace

InterceptingResponderFactory::InterceptingResponderFactory(
    ScriptRequestInterceptor* interceptor,
    int render_process_id,
    int frame_routing_id,
    std::optional<int64_t> navigation_id,
    int factory_type,
    std::unique_ptr<content::URLLoaderFactory> network_factory)
    : interceptor_(interceptor),
      render_process_id_(render_process_id),
      frame_routing_id_(frame_routing_id),
      navigation_id_(navigation_id),
      factory_type_(factory_type),
      network_factory_(std::move(network_factory)) {}

InterceptingResponderFactory::~InterceptingResponderFactory() = default;

bool InterceptingResponderFactory::CanServe(const content::ResourceRequest& request) {
  if (interceptor_ && interceptor_->intercepted_schemes().contains(request.url.scheme()))
    return true;
  return network_factory_ && network_factory_->CanServe(request);
}

void InterceptingResponderFactory::Load(const content::ResourceRequest& request,
                                        Callback callback) {
  if (interceptor_) {
    const auto& schemes = interceptor_->intercepted_schemes();
    if (const auto handler = schemes.find(request.url.scheme()); handler != schemes.end()) {
      // A copy: the handler may change the table while it answers.
      ScriptRequestInterceptor::SchemeHandler run = handler->second;
      return run.Run(request, std::move(callback));
    }
  }
  // TODO: service-worker scripts (factory type 5) of file URLs from the archive-aware loader.
  if (!interceptor_ || !interceptor_->HasAnyListener())
    return LoadFromNetwork(request, std::move(callback));
  ++g_last_request_id;
  std::weak_ptr<content::URLLoaderFactory> network = network_factory_;
  interceptor_->OnBeforeRequest(
      request, base::BindOnce(
                   [](std::weak_ptr<content::URLLoaderFactory> network,
                      content::ResourceRequest request, Callback callback, RequestVerdict verdict) {
                     if (verdict.cancel)
                       return PostResult(std::move(callback), Blocked());
                     if (verdict.redirect_url.is_valid()) {
                       content::URLLoaderResult redirect;
                       redirect.head.http_status = 307;
                       redirect.head.status_text = "Internal Redirect";
                       redirect.head.redirect_url = std::move(verdict.redirect_url);
                       return PostResult(std::move(callback), std::move(redirect));
                     }
                     std::shared_ptr<content::URLLoaderFactory> target = network.lock();
                     if (!target || !target->CanServe(request)) {
                       content::URLLoaderResult failure;
                       failure.net_error = net::ERR_ABORTED;
                       failure.head.http_status = 0;
                       return PostResult(std::move(callback), std::move(failure));
                     }
                     target->Load(request, std::move(callback));
                   },
                   network, request, std::move(callback)));
}

void InterceptingResponderFactory::LoadFromNetwork(const content::ResourceRequest& request,
                                                   Callback callback) {
  if (!network_factory_ || !network_factory_->CanServe(request)) {
    content::URLLoaderResult failure;
    failure.net_error = net::ERR_UNKNOWN_URL_SCHEME;
    failure.head.http_status = 0;
    return PostResult(std::move(callback), std::move(failure));
  }
  network_factory_->Load(request, std::move(callback));
}

}  // namespace brindlex
