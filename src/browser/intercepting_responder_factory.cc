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
    const SchemeHandlerRegistry::Table* intercepted_schemes,
    int render_process_id,
    int frame_routing_id,
    std::optional<int64_t> navigation_id,
    int factory_type,
    std::unique_ptr<content::URLLoaderFactory> network_factory)
    : interceptor_(interceptor),
      intercepted_schemes_(intercepted_schemes),
      render_process_id_(render_process_id),
      frame_routing_id_(frame_routing_id),
      navigation_id_(navigation_id),
      factory_type_(factory_type),
      network_factory_(std::move(network_factory)) {}

InterceptingResponderFactory::~InterceptingResponderFactory() = default;

bool InterceptingResponderFactory::CanServe(const content::ResourceRequest& request) {
  if (intercepted_schemes_ && intercepted_schemes_->contains(request.url.scheme()))
    return true;
  return network_factory_ && network_factory_->CanServe(request);
}

void InterceptingResponderFactory::Load(const content::ResourceRequest& request,
                                        Callback callback) {
  Route(request, Answer(std::move(callback)));
}

void InterceptingResponderFactory::LoadStreaming(const content::ResourceRequest& request,
                                                 std::unique_ptr<content::URLLoaderClient> client) {
  Route(request, Answer(std::move(client)));
}

void InterceptingResponderFactory::Route(const content::ResourceRequest& request, Answer answer) {
  if (intercepted_schemes_) {
    const auto& schemes = *intercepted_schemes_;
    if (const auto entry = schemes.find(request.url.scheme()); entry != schemes.end()) {
      // A copy: the handler may change the table while it answers.
      SchemeHandler run = entry->second.handler;
      return run.Run(request, std::move(answer).AsClient());
    }
  }
  // TODO: service-worker scripts (factory type 5) of file URLs from the archive-aware loader.
  if (!interceptor_ || !interceptor_->HasAnyListener())
    return LoadFromNetwork(network_factory_.get(), request, std::move(answer),
                           net::ERR_UNKNOWN_URL_SCHEME);
  ++g_last_request_id;
  std::weak_ptr<content::URLLoaderFactory> network = network_factory_;
  interceptor_->OnBeforeRequest(
      request, base::BindOnce(
                   [](std::weak_ptr<content::URLLoaderFactory> network,
                      content::ResourceRequest request, Answer answer, RequestVerdict verdict) {
                     if (verdict.cancel)
                       return std::move(answer).Post(Blocked());
                     if (verdict.redirect_url.is_valid()) {
                       content::URLLoaderResult redirect;
                       redirect.head.http_status = 307;
                       redirect.head.status_text = "Internal Redirect";
                       redirect.head.redirect_url = std::move(verdict.redirect_url);
                       return std::move(answer).Post(std::move(redirect));
                     }
                     std::shared_ptr<content::URLLoaderFactory> target = network.lock();
                     LoadFromNetwork(target.get(), request, std::move(answer), net::ERR_ABORTED);
                   },
                   network, request, std::move(answer)));
}

// static
void InterceptingResponderFactory::LoadFromNetwork(content::URLLoaderFactory* network,
                                                   const content::ResourceRequest& request,
                                                   Answer answer,
                                                   int error_without_network) {
  if (!network || !network->CanServe(request)) {
    content::URLLoaderResult failure;
    failure.net_error = error_without_network;
    failure.head.http_status = 0;
    return std::move(answer).Post(std::move(failure));
  }
  std::move(answer).LoadFrom(*network, request);
}

// Answer --------------------------------------------------------------------------------------

InterceptingResponderFactory::Answer::Answer(Callback callback) : callback_(std::move(callback)) {}
InterceptingResponderFactory::Answer::Answer(std::unique_ptr<content::URLLoaderClient> client)
    : client_(std::move(client)) {}
InterceptingResponderFactory::Answer::Answer(Answer&&) noexcept = default;
InterceptingResponderFactory::Answer& InterceptingResponderFactory::Answer::operator=(
    Answer&&) noexcept = default;
InterceptingResponderFactory::Answer::~Answer() = default;

content::URLLoaderFactory::Callback InterceptingResponderFactory::Answer::AsCallback() && {
  return client_ ? content::WholeResultToClient(std::move(client_)) : std::move(callback_);
}

std::unique_ptr<content::URLLoaderClient> InterceptingResponderFactory::Answer::AsClient() && {
  return client_ ? std::move(client_) : content::ClientForWholeResult(std::move(callback_));
}

void InterceptingResponderFactory::Answer::Post(content::URLLoaderResult result) && {
  content::PostURLLoaderResult(std::move(*this).AsCallback(), std::move(result));
}

void InterceptingResponderFactory::Answer::LoadFrom(content::URLLoaderFactory& network,
                                                    const content::ResourceRequest& request) && {
  if (client_)
    return network.LoadStreaming(request, std::move(client_));
  network.Load(request, std::move(callback_));
}

}  // namespace brindlex
