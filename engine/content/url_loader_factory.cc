/*
 * Keeps an ordered list of loader factories for a browser context and hands a request to the first
 * whose CanServe() accepts it. A load answers either a callback with the whole result or a client
 * fed in pieces, and two adapters turn one form into the other. Further helpers build failure
 * results, carry blocking loads to the worker pool and cut a body down to a requested range.
 * Failures the chain produces itself are posted to the current sequence, so a caller's own call
 * returns before it is answered.
 */
#include "engine/content/url_loader_factory.h"

#include <map>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"
#include "engine/content/browser_context.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/content/network_service_instance.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/content/storage_partition.h"
#include "engine/net/http_byte_range.h"
#include "engine/net/mime_util.h"
#include "engine/net/net_errors.h"

namespace content {

namespace {

const char kChainKey[] = "content.URLLoaderFactoryChain";

// Wraps the chain in the base type that a context's user data holds, so that the chain is
// destroyed with its context.
struct ChainHolder : base::SupportsUserData::Data {
  explicit ChainHolder(BrowserContext* browser_context) : chain(browser_context) {}
  URLLoaderFactoryChain chain;
};

}  // namespace

URLLoaderFactoryChain::URLLoaderFactoryChain(BrowserContext* browser_context) {
  // The chain's network side is the context's network context: made once, in the started
  // service, with what the embedder says of the context.
  GetNetworkService();
  // A null context has no storage partition to ask, so its network side gets the default
  // parameters.
  net::NetworkContextParams params;
  if (browser_context)
    params = browser_context->GetDefaultStoragePartition()->TakeNetworkContextParams();
  auto network = std::make_unique<NetworkURLLoaderFactory>(
      browser_context, NetworkURLLoaderFactory::CreateSystemCertVerifier(), std::move(params));
  // Taken before the move: moving the unique_ptr leaves the factory at the same address, and
  // factories_ owns it from then on.
  network_context_ = network.get();
  factories_.push_back(std::move(network));
  // Stands last, so it is asked about a request after the network side has declined it.
  factories_.push_back(std::make_unique<DefaultURLLoaderFactory>());
}

// A fresh ResponseHead says 200 and "OK", so both are reset here, or a failure would carry the
// head of a success.
URLLoaderResult URLLoaderFailure(int net_error) {
  URLLoaderResult result;
  result.net_error = net_error;
  result.head.http_status = 0;
  result.head.status_text.clear();
  return result;
}

void PostURLLoaderResult(URLLoaderFactory::Callback callback, URLLoaderResult result) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce([](URLLoaderFactory::Callback callback,
                        URLLoaderResult result) { std::move(callback).Run(std::move(result)); },
                     std::move(callback), std::move(result)));
}

// The callback owns `client` during the load, so a factory that drops the callback destroys the
// client too.
void URLLoaderFactory::LoadStreaming(const ResourceRequest& request,
                                     std::unique_ptr<URLLoaderClient> client) {
  Load(request, WholeResultToClient(std::move(client)));
}

void PostURLLoadToPool(base::OnceCallback<URLLoaderResult()> load,
                       URLLoaderFactory::Callback callback) {
  if (!base::ThreadPoolInstance::Get() || !base::SequencedTaskRunner::HasCurrentDefault()) {
    PostURLLoaderResult(std::move(callback), std::move(load).Run());
    return;
  }
  // Kept here as well as in the reply, so that a refused post still answers.
  struct Pending {
    URLLoaderFactory::Callback callback;
    URLLoaderResult result;
  };
  // Shared by the two tasks without a lock: the worker writes `result`, and the reply, which runs
  // after it, reads it. `callback` is not touched on the worker.
  auto pending = std::make_shared<Pending>();
  pending->callback = std::move(callback);
  const bool posted = base::ThreadPool::PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](base::OnceCallback<URLLoaderResult()> load, std::shared_ptr<Pending> pending) {
            pending->result = std::move(load).Run();
          },
          std::move(load), pending),
      base::BindOnce(
          [](std::shared_ptr<Pending> pending) {
            std::move(pending->callback).Run(std::move(pending->result));
          },
          pending));
  if (!posted)
    PostURLLoaderResult(std::move(pending->callback), URLLoaderFailure(net::ERR_ABORTED));
}

// An empty body yields the head and the end with no chunk between them. If the returned callback
// is destroyed unrun, the client goes with it and gets no OnComplete().
URLLoaderFactory::Callback WholeResultToClient(std::unique_ptr<URLLoaderClient> client) {
  return base::BindOnce(
      [](std::unique_ptr<URLLoaderClient> client, URLLoaderResult result) {
        if (result.net_error == net::OK) {
          client->OnReceiveResponse(result.head);
          if (!result.body.empty())
            client->OnReceiveBodyChunk(result.body);
        }
        client->OnComplete(result.net_error);
      },
      std::move(client));
}

// Scans the map because its keys are ordered with regard to case: a find() of "Range" would miss
// "range". If both spellings are present, "Range" sorts first and wins. The pointer leads into
// `request` and lasts no longer than that header entry.
const std::string* FindRequestHeader(const ResourceRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return &value;
  }
  return nullptr;
}

void ApplyRequestedRange(const ResourceRequest& request, URLLoaderResult* result) {
  const std::string* header = FindRequestHeader(request, "Range");
  // A factory that has already answered 206 is left alone here; cutting its partial body again
  // would return the wrong bytes.
  if (!header || result->net_error != net::OK || result->head.http_status != 200 ||
      result->head.redirect_url.is_valid()) {
    return;
  }
  // Read before the body is cleared or cut, since Content-Range states the size of the whole.
  const uint64_t body_size = result->body.size();
  result->head.headers["Accept-Ranges"] = "bytes";
  net::HttpByteRange range;
  if (!net::ResolveHttpByteRange(*header, body_size, &range)) {
    result->head.http_status = 416;
    result->head.status_text = std::string(net::HttpReasonPhrase(416));
    result->head.headers["Content-Range"] = net::UnsatisfiedContentRange(body_size);
    result->head.headers["Content-Length"] = "0";
    result->body.clear();
    return;
  }
  // For a body of 1000 bytes, "bytes=200-299" gives Content-Range "bytes 200-299/1000",
  // Content-Length "100" and the 100 bytes from offset 200.
  result->head.http_status = 206;
  result->head.status_text = std::string(net::HttpReasonPhrase(206));
  result->head.headers["Content-Range"] = range.ContentRange(body_size);
  result->head.headers["Content-Length"] = std::to_string(range.size());
  result->body = result->body.substr(range.first, range.size());
}

namespace {

// Collects the head and the chunks in result_. A non-null callback_ means that no answer has been
// given yet, which both OnComplete() and the destructor test.
class WholeResultClient : public URLLoaderClient {
 public:
  explicit WholeResultClient(URLLoaderFactory::Callback callback)
      : callback_(std::move(callback)) {}
  ~WholeResultClient() override {
    if (callback_)
      PostURLLoaderResult(std::move(callback_), URLLoaderFailure(net::ERR_ABORTED));
  }

  void OnReceiveResponse(const ResponseHead& head) override { result_.head = head; }
  void OnReceiveBodyChunk(std::string_view chunk) override { result_.body.append(chunk); }
  void OnComplete(int net_error) override {
    if (!callback_)
      return;
    // Throws away the head and any chunks gathered so far, so a load broken off halfway does not
    // pass for a short response.
    if (net_error != net::OK)
      result_ = URLLoaderFailure(net_error);
    result_.net_error = net_error;
    // Runs inside OnComplete(), not from a task. Moving callback_ out empties it, so the
    // destructor does not answer a second time.
    std::move(callback_).Run(std::move(result_));
  }

 private:
  URLLoaderFactory::Callback callback_;
  URLLoaderResult result_;
};

}  // namespace

std::unique_ptr<URLLoaderClient> ClientForWholeResult(URLLoaderFactory::Callback callback) {
  return std::make_unique<WholeResultClient>(std::move(callback));
}

URLLoaderFactoryChain::~URLLoaderFactoryChain() = default;

// After adding A and then B, the order asked is B, A, network, default.
void URLLoaderFactoryChain::AddFactory(std::unique_ptr<URLLoaderFactory> factory) {
  factories_.insert(factories_.begin(), std::move(factory));
}

// The choice rests on CanServe() alone: if the chosen factory's load then fails, the later ones
// are not tried.
void URLLoaderFactoryChain::Load(const ResourceRequest& request,
                                 URLLoaderFactory::Callback callback) {
  for (const std::unique_ptr<URLLoaderFactory>& factory : factories_) {
    if (factory->CanServe(request)) {
      factory->Load(request, std::move(callback));
      return;
    }
  }
  PostURLLoaderResult(std::move(callback),
                      URLLoaderFailure(request.url.is_valid() ? net::ERR_UNKNOWN_URL_SCHEME
                                                              : net::ERR_INVALID_URL));
}

void URLLoaderFactoryChain::LoadStreaming(const ResourceRequest& request,
                                          std::unique_ptr<URLLoaderClient> client) {
  for (const std::unique_ptr<URLLoaderFactory>& factory : factories_) {
    if (factory->CanServe(request))
      return factory->LoadStreaming(request, std::move(client));
  }
  const int error = request.url.is_valid() ? net::ERR_UNKNOWN_URL_SCHEME : net::ERR_INVALID_URL;
  // The task owns the client, which therefore lives through OnComplete() and is destroyed with the
  // task.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce([](std::unique_ptr<URLLoaderClient> client,
                                   int error) { client->OnComplete(error); },
                                std::move(client), error));
}

// The null context's chain is made once and is not destroyed at exit, as just a pointer to it is
// static.
URLLoaderFactoryChain* GetURLLoaderFactoryChain(BrowserContext* browser_context) {
  if (!browser_context) {
    static URLLoaderFactoryChain* const chain = new URLLoaderFactoryChain(nullptr);
    return chain;
  }
  auto* holder = static_cast<ChainHolder*>(browser_context->GetUserData(kChainKey));
  if (!holder) {
    auto owned = std::make_unique<ChainHolder>(browser_context);
    holder = owned.get();
    browser_context->SetUserData(kChainKey, std::move(owned));
  }
  return &holder->chain;
}

// Compares whole types, so `mime_type` must come without parameters: "text/html; charset=utf-8"
// would not match.
bool IsReadBlockedMimeType(std::string_view mime_type) {
  const std::string type = base::ToLowerASCII(mime_type);
  // Has to come before the suffix test below, which "image/svg+xml" would meet through its "+xml".
  if (type == "image/svg+xml")
    return false;
  return type == "text/html" || type == "text/xml" || type == "application/xml" ||
         type == "application/json" || type == "text/json" || type.ends_with("+json") ||
         type.ends_with("+xml");
}

}  // namespace content
