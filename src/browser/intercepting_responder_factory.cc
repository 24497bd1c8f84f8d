/*
 * An Answer wraps whoever waits for a request, a callback or a client, and Route() moves it to one
 * answerer: a scheme handler, an InterceptedRequest or the network factory. Load() and
 * LoadStreaming() differ only in the Answer they build, so the choice between answerers is written
 * once. The scheme table and the session's listeners are looked up for each request, so a factory
 * already in use follows later changes to both. Answer's rvalue-qualified methods convert between
 * the two forms and use the Answer up.
 */
#include "src/browser/intercepting_responder_factory.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/net/net_errors.h"
#include "src/browser/intercepted_request.h"
#include "src/browser/request_stage_handler.h"

namespace brindlex {

// The network factory arrives with a single owner and becomes shared here, so an
// InterceptedRequest can hold it too. It may be null: CanServe() and LoadFromNetwork() both check
// for that.
InterceptingResponderFactory::InterceptingResponderFactory(
    content::BrowserContext* session,
    const SchemeHandlerRegistry::Table* intercepted_schemes,
    int render_process_id,
    int frame_routing_id,
    std::optional<int64_t> navigation_id,
    int factory_type,
    std::unique_ptr<content::URLLoaderFactory> network_factory)
    : session_(session),
      intercepted_schemes_(intercepted_schemes),
      render_process_id_(render_process_id),
      frame_routing_id_(frame_routing_id),
      navigation_id_(navigation_id),
      factory_type_(factory_type),
      network_factory_(std::move(network_factory)) {}

InterceptingResponderFactory::~InterceptingResponderFactory() = default;

bool InterceptingResponderFactory::CanServe(const content::ResourceRequest& request) {
  // An intercepted scheme counts as served even when the network factory is null or refuses it,
  // because Route() asks the handler first.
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
      // Handlers talk to a client only, so a Load() callback is wrapped by AsClient() before it
      // gets here.
      return run.Run(request, std::move(answer).AsClient());
    }
  }
  // TODO: service-worker scripts (factory type 5) of file URLs from the archive-aware loader.
  RequestStageHandler* stages = RequestStageHandlerForSession(session_);
  // With no listener to meet, the request skips InterceptedRequest. If no network factory takes
  // its scheme either, it ends with ERR_UNKNOWN_URL_SCHEME.
  if (!stages || !stages->HasAnyListener())
    return LoadFromNetwork(network_factory_.get(), request, std::move(answer),
                           net::ERR_UNKNOWN_URL_SCHEME);
  InterceptedRequest::Params params;
  // A weak pointer, because the stages object may go away while the request is still in flight.
  params.handler = stages->GetWeakPtr();
  params.network = network_factory_;
  params.source.render_process_id = render_process_id_;
  params.source.frame_routing_id = frame_routing_id_;
  params.source.is_download =
      factory_type_ == static_cast<int>(content::URLLoaderFactoryType::kDownload);
  params.navigation_id = navigation_id_;
  // Must be read before AsClient() below moves the callback out, since wants_whole_body() tests
  // that very callback.
  params.whole_body = answer.wants_whole_body();
  InterceptedRequest::Start(std::move(params), request, std::move(answer).AsClient());
}

// static
void InterceptingResponderFactory::LoadFromNetwork(content::URLLoaderFactory* network,
                                                   const content::ResourceRequest& request,
                                                   Answer answer,
                                                   int error_without_network) {
  if (!network || !network->CanServe(request)) {
    content::URLLoaderResult failure;
    failure.net_error = error_without_network;
    // No server answered, so the head carries status 0 beside the error.
    failure.head.http_status = 0;
    return std::move(answer).Post(std::move(failure));
  }
  std::move(answer).LoadFrom(*network, request);
}

// Answer --------------------------------------------------------------------------------------

InterceptingResponderFactory::Answer::Answer(Callback callback) : callback_(std::move(callback)) {}
// One of the two members is set, depending on the constructor; the methods below test client_ and
// otherwise fall back to callback_.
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

// Passes on the form the requester came with, unconverted, so a streaming request stays streaming
// and a whole-body request goes through the network's Load().
void InterceptingResponderFactory::Answer::LoadFrom(content::URLLoaderFactory& network,
                                                    const content::ResourceRequest& request) && {
  if (client_)
    return network.LoadStreaming(request, std::move(client_));
  network.Load(request, std::move(callback_));
}

}  // namespace brindlex
