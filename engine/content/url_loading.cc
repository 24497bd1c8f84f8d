/*
 * Runs one load for a page, from its request to a posted answer. A URLLoadJob gathers factories by
 * scheme and throttles, lets the throttles change or stop the request, offers a navigation to the
 * interceptors, and otherwise picks a factory by the URL's scheme. The result comes back to
 * OnResponse(), which sends a sub-resource's redirect round again or passes the response through
 * the throttles and answers. The job is owned by a unique_ptr that moves from step to step and
 * into the callbacks, so a step must not touch the job after giving it away unless the new holder
 * is known to keep it.
 */
#include "engine/content/url_loading.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/blob_url_registry.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/url_loader_request_interceptor.h"
#include "engine/content/url_loader_throttle.h"
#include "engine/net/net_errors.h"

namespace content {

namespace {

// Null when no content client is set, so callers test the result and go on without the embedder's
// hooks.
ContentBrowserClient* BrowserClient() {
  ContentClient* client = GetContentClient();
  return client ? client->browser() : nullptr;
}

// The browser context's chain, as one factory the embedder can wrap.
class ContextNetworkFactory : public URLLoaderFactory {
 public:
  explicit ContextNetworkFactory(BrowserContext* browser_context)
      : browser_context_(browser_context) {}
  // Accepts whatever it is given, since the chain behind it picks a factory itself and answers
  // with an error when none fits.
  bool CanServe(const ResourceRequest& request) override { return true; }
  void Load(const ResourceRequest& request, Callback callback) override {
    // Looks the chain up for each load, so the chain is first made when a load needs it, not when
    // this wrapper is constructed.
    GetURLLoaderFactoryChain(browser_context_)->Load(request, std::move(callback));
  }
  void LoadStreaming(const ResourceRequest& request,
                     std::unique_ptr<URLLoaderClient> client) override {
    GetURLLoaderFactoryChain(browser_context_)->LoadStreaming(request, std::move(client));
  }

 private:
  // Not owned, and must outlive this factory. Null selects the chain kept for loads without a
  // context.
  BrowserContext* const browser_context_;
};

// One load from start to answer. It travels inside the callbacks it hands out, so a factory or
// interceptor that drops its callback also drops the load.
class URLLoadJob {
 public:
  URLLoadJob(URLLoadParams params, URLLoaderFactory::Callback callback)
      : params_(std::move(params)), callback_(std::move(callback)) {}

  // The order matters: throttles run before the interceptors are made and before a factory is
  // chosen, so a URL or header they change is what both of those see.
  static void Start(std::unique_ptr<URLLoadJob> job) {
    URLLoadJob* self = job.get();
    // Set before the throttles are created, because the client is handed the request at that
    // point.
    self->params_.request.frame_tree_node_id = self->params_.frame_tree_node_id;
    self->MakeFactoriesAndThrottles();
    for (const std::unique_ptr<URLLoaderThrottle>& throttle : self->throttles_) {
      // Leaves the loop at once, because Fail() destroys the job and with it the list being
      // walked.
      if (const int error = throttle->WillStartRequest(&self->params_.request); error != net::OK)
        return Fail(std::move(job), error);
    }
    if (self->params_.navigation_id != 0) {
      if (ContentBrowserClient* client = BrowserClient()) {
        self->interceptors_ = client->WillCreateURLLoaderRequestInterceptors(
            self->params_.frame_tree_node_id, self->params_.navigation_id);
      }
    }
    AskInterceptor(std::move(job), 0);
  }

 private:
  void MakeFactoriesAndThrottles() {
    ContentBrowserClient* client = BrowserClient();
    const bool navigation = params_.navigation_id != 0;
    // Without this entry, and unless the client registers one, LoadFromFactory() refuses file:
    // URLs. A script at a file: URL asked for by an https: page thus ends in
    // net::ERR_ACCESS_DENIED.
    if (navigation || params_.initiator_origin.scheme() == url::kFileScheme)
      factories_[url::kFileScheme] = std::make_unique<DefaultURLLoaderFactory>();
    // blob: URLs answer their own origin's documents only (the factory checks the requester).
    factories_[url::kBlobScheme] = std::make_unique<BlobURLLoaderFactory>();
    // Without a client the load still works with the built-in entries above and no throttles.
    if (!client)
      return;
    if (navigation) {
      client->RegisterNonNetworkNavigationURLLoaderFactories(params_.frame_tree_node_id,
                                                             &factories_);
    } else {
      client->RegisterNonNetworkSubresourceURLLoaderFactories(
          params_.render_process_id, params_.render_frame_id, params_.initiator_origin,
          &factories_);
    }
    throttles_ =
        client->CreateURLLoaderThrottles(params_.request, params_.browser_context,
                                         params_.frame_tree_node_id, params_.navigation_id);
  }

  // Walks the list through its own callback. With two interceptors that both answer a null
  // handler, it is called with 0, 1 and 2, and 2 goes on to the factories. A sub-resource has an
  // empty list and goes there at once.
  static void AskInterceptor(std::unique_ptr<URLLoadJob> job, size_t index) {
    URLLoadJob* self = job.get();
    if (index >= self->interceptors_.size())
      return LoadFromFactory(std::move(job));
    // The callback owns the job, and the job owns both this interceptor and the request passed by
    // reference. An interceptor that answers later must hold on to the callback, and dropping it
    // ends the interceptor too.
    self->interceptors_[index]->MaybeCreateLoader(
        self->params_.request, self->params_.browser_context,
        base::BindOnce(
            [](std::unique_ptr<URLLoadJob> job, size_t index,
               URLLoaderRequestInterceptor::RequestHandler handler) {
              if (!handler)
                return AskInterceptor(std::move(job), index + 1);
              // A copy, because the job moves into the callback below: a handler that runs or
              // drops that callback early may destroy the job while still reading the request.
              const ResourceRequest request = job->params_.request;
              std::move(handler).Run(request,
                                     base::BindOnce(&URLLoadJob::OnResponse, std::move(job)));
            },
            std::move(job), index));
  }

  // A scheme in the map belongs to its factory alone: if that one declines, the load is denied and
  // does not fall through to the network. A scheme that is not in the map, such as https: by
  // default, goes to the network, except file:.
  static void LoadFromFactory(std::unique_ptr<URLLoadJob> job) {
    URLLoadJob* self = job.get();
    const ResourceRequest& request = self->params_.request;
    const std::string& scheme = request.url.scheme();
    // From here `done` owns the job, and `request` and `scheme` point into it, so they are good
    // until `done` is run or dropped.
    URLLoaderFactory::Callback done = base::BindOnce(&URLLoadJob::OnResponse, std::move(job));
    if (const auto it = self->factories_.find(scheme); it != self->factories_.end()) {
      if (it->second->CanServe(request))
        return it->second->Load(request, std::move(done));
    } else if (scheme != url::kFileScheme) {
      // Kept for the job's life, so a redirect that goes to the network again reuses it and the
      // client is not asked to wrap a second one.
      if (!self->network_factory_)
        self->network_factory_ = self->MakeNetworkFactory();
      return self->network_factory_->Load(request, std::move(done));
    }
    // Reached when the scheme's own factory declined or file: has no entry. The refusal passes
    // through OnResponse() like any result, where an error skips the throttles.
    URLLoaderResult denied;
    denied.net_error = net::ERR_ACCESS_DENIED;
    denied.head.http_status = 0;
    PostAnswer(std::move(done), std::move(denied));
  }

  // The context's network side, as the embedder takes it over for this requester.
  std::unique_ptr<URLLoaderFactory> MakeNetworkFactory() {
    const bool navigation = params_.navigation_id != 0;
    // The frame may be gone by now or the id may name none. The factory is then made with a null
    // frame, and the client is not asked about the parameters.
    FrameTreeNode* node = FrameTreeNode::GloballyFindByID(params_.frame_tree_node_id);
    FrameHost* frame = node ? node->current_frame_host() : nullptr;
    ContentBrowserClient* client = BrowserClient();
    if (client && !navigation && frame) {
      factory_params_.process_id = params_.render_process_id;
      factory_params_.frame_tree_node_id = params_.frame_tree_node_id;
      client->OverrideURLLoaderFactoryParams(params_.browser_context, params_.initiator_origin,
                                             /*is_for_isolated_world=*/false, &factory_params_);
    }
    // A navigation id of 0 marks a sub-resource in the load's parameters and becomes an absent
    // value for the client.
    return CreateNetworkFactoryForRequester(
        params_.browser_context, frame, params_.render_process_id,
        navigation ? URLLoaderFactoryType::kNavigation : URLLoaderFactoryType::kDocumentSubResource,
        params_.initiator_origin,
        navigation ? std::optional<int64_t>(params_.navigation_id) : std::nullopt);
  }

  static void FollowRedirect(std::unique_ptr<URLLoadJob> job, url::Url to) {
    URLLoadJob* self = job.get();
    // Counts before comparing, so with a limit of 20 the twentieth redirect is followed and the
    // twenty-first fails.
    if (++self->redirects_ > kMaxRedirects)
      return Fail(std::move(job), net::ERR_TOO_MANY_REDIRECTS);
    self->params_.request.url = std::move(to);
    // The throttles judge each new URL as they did the first, and may stop the load here.
    for (const std::unique_ptr<URLLoaderThrottle>& throttle : self->throttles_) {
      if (const int error = throttle->WillStartRequest(&self->params_.request); error != net::OK)
        return Fail(std::move(job), error);
    }
    // Looks the scheme up afresh, so a redirect to file: meets the same refusal as a direct
    // request for it.
    LoadFromFactory(std::move(job));
  }

  static void OnResponse(std::unique_ptr<URLLoadJob> job, URLLoaderResult result) {
    // A navigation's redirect is not followed here: it goes to the caller as a result with its
    // redirect_url set, as does a sub-resource's when follow_redirects is off.
    const bool is_sub_resource = job->params_.navigation_id == 0;
    if (is_sub_resource && job->params_.follow_redirects && result.net_error == net::OK &&
        result.head.redirect_url.is_valid()) {
      // From a task of its own: the factory that answered may still be inside its Load(), with
      // the request it was given.
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&URLLoadJob::FollowRedirect, std::move(job),
                                    std::move(result.head.redirect_url)));
      return;
    }
    // A body of exactly 125829120 bytes (120 << 20) passes and one byte more fails. The test comes
    // before the throttles, which then see nothing of a refused response.
    if (result.net_error == net::OK && result.body.size() > kMaxRendererBodyBytes) {
      LOG(WARNING) << "a response body of " << result.body.size()
                   << " bytes is too large for a page: the load fails";
      result = URLLoaderResult();
      result.net_error = net::ERR_FILE_TOO_BIG;
      result.head.http_status = 0;
    }
    if (result.net_error == net::OK) {
      const url::Url& url = job->params_.request.url;
      for (const std::unique_ptr<URLLoaderThrottle>& throttle : job->throttles_) {
        if (const int error = throttle->WillProcessResponse(url, &result.head); error != net::OK) {
          // Replaces the whole result, so neither the head nor the body of a stopped response
          // reaches the caller. The error also skips the body stage below.
          result = URLLoaderResult();
          result.net_error = error;
          result.head.http_status = 0;
          break;
        }
      }
      if (result.net_error == net::OK) {
        for (const std::unique_ptr<URLLoaderThrottle>& throttle : job->throttles_)
          throttle->WillPassResponseBody(url, &result.head, &result.body);
      }
    }
    // From a task, as every answer: a factory of the map may have answered from inside its own
    // Load(), itself inside StartURLLoad(). The job, which owns that factory, goes once the call
    // has returned.
    PostAnswer(std::move(job->callback_), std::move(result));
    // Posted after the answer, so the callback runs first and the job is destroyed behind it.
    base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, std::move(job));
  }

  // Ends the load with `error`, from a task of its own: StartURLLoad() never answers inside.
  static void Fail(std::unique_ptr<URLLoadJob> job, int error) {
    // Start() calls this before any Load(), and FollowRedirect() from a task of its own, so no
    // factory of the job is at work and the job can go as this returns.
    URLLoaderResult failure;
    failure.net_error = error;
    failure.head.http_status = 0;
    PostAnswer(std::move(job->callback_), std::move(failure));
  }

  // Takes the callback apart from the job, because LoadFromFactory() passes one that itself owns
  // the job.
  static void PostAnswer(URLLoaderFactory::Callback callback, URLLoaderResult result) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](URLLoaderFactory::Callback callback,
                          URLLoaderResult result) { std::move(callback).Run(std::move(result)); },
                       std::move(callback), std::move(result)));
  }

  URLLoadParams params_;
  // Moved out once, by OnResponse() or Fail(), whichever ends the load.
  URLLoaderFactory::Callback callback_;
  URLLoaderFactoryMap factories_;
  // Made on the first load that goes to the network.
  std::unique_ptr<URLLoaderFactory> network_factory_;
  URLLoaderFactoryParams factory_params_;
  std::vector<std::unique_ptr<URLLoaderThrottle>> throttles_;
  std::vector<std::unique_ptr<URLLoaderRequestInterceptor>> interceptors_;
  // Counts redirects of sub-resources, the ones followed within the job.
  int redirects_ = 0;
};

}  // namespace

std::unique_ptr<URLLoaderFactory> CreateNetworkFactoryForRequester(
    BrowserContext* context,
    FrameHost* frame,
    int render_process_id,
    URLLoaderFactoryType type,
    const url::Origin& request_initiator,
    std::optional<int64_t> navigation_id) {
  // The client receives the address of this pointer, so it may wrap the factory or put another in
  // its place; whatever it leaves there is returned.
  std::unique_ptr<URLLoaderFactory> factory = std::make_unique<ContextNetworkFactory>(context);
  if (ContentBrowserClient* client = BrowserClient()) {
    bool bypass_redirect_checks = false;
    bool disable_secure_dns = false;
    client->WillCreateURLLoaderFactory(context, frame, render_process_id, type, request_initiator,
                                       navigation_id, /*source_id=*/0, &factory,
                                       &bypass_redirect_checks, &disable_secure_dns);
  }
  return factory;
}

// Returns before `callback` runs, since success and failure are both posted. The calling thread
// therefore needs a current default task runner.
void StartURLLoad(URLLoadParams params, URLLoaderFactory::Callback callback) {
  URLLoadJob::Start(std::make_unique<URLLoadJob>(std::move(params), std::move(callback)));
}

}  // namespace content
