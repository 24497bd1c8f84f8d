// URLLoaderFactory: where the main process fetches what pages load (documents, scripts, frames).
// One chain per browser context: the embedder puts its factories (application archives,
// script-served schemes) in front, each handing a request it does not serve to the
// next, and the engine's own factories end the chain: the network (network_url_loader_factory.h)
// and the default factory (default_url_loader_factory.h).
//
// Ownership: a browser context owns its chain (url_loader_factory_chain below); callers hold the
// chain only for the call. Threading: UI thread; answers run on the UI thread, possibly later.
#ifndef ENGINE_CONTENT_URL_LOADER_FACTORY_H_
#define ENGINE_CONTENT_URL_LOADER_FACTORY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/url_loader_observer.h"
#include "engine/net/http_transaction.h"
#include "engine/net/http_version.h"
#include "engine/net/net_errors.h"
#include "engine/net/streamed_body.h"
#include "engine/net/upload_data.h"
#include "engine/url/url.h"

namespace content {

class BrowserContext;
class NetworkURLLoaderFactory;

// What a load is for: a frame's document, the document of an <embed> or <object>, a script, or
// anything else (a download, a fetch of no element).
enum class RequestDestination : int32_t {
  kEmpty = 0,
  kDocument = 1,
  kEmbed = 2,
  kObject = 3,
  kScript = 4,
};

struct ResourceRequest {
  url::Url url;
  std::string method = "GET";
  // The document that asks (for a navigation, the referrer it was given); empty for none.
  url::Url referrer;
  std::map<std::string, std::string> headers;
  std::string body;
  // Set: the body streams as it is produced, through the chunked data pipe of its one element
  // (net::UploadData), in place of `body`; its length is known only at its end. The network
  // sends it with chunked transfer coding, a script-served scheme's handler reads it.
  std::shared_ptr<const net::UploadData> chunked_body;
  // Set: asked about the request's authentication and certificate questions in place of the
  // browser client (url_loader_observer.h).
  base::WeakPtr<URLLoaderObserver> url_loader_observer;
  // Set for a streaming load: the network holds its transfer back while the client has not
  // consumed a window of the body it was handed (net::BodyPacer; the client says what it took).
  std::shared_ptr<net::BodyPacer> body_pacer;
  // Set for a streaming load with a chunked body: how many of its bytes went, as they go.
  base::RepeatingCallback<void(uint64_t sent)> on_upload_progress;
  // True for a document (a frame's navigation), false for a sub-resource.
  bool is_navigation = true;
  RequestDestination destination = RequestDestination::kEmpty;
  // The frame that navigates or asks (whose page answers questions about the request); -1 for
  // none.
  int frame_tree_node_id = -1;
  // Set: cancelling it stops the load wherever it is (a transfer is broken off); the load then
  // answers net::ERR_ABORTED.
  std::shared_ptr<net::TransactionCanceler> canceler;
  // What SameSite cookies are judged by (net/cookie_lines.h): the URL of the top frame of the
  // page the request is for (a top frame's navigation: the request's own URL, after every
  // redirect); invalid for a request of no page, the application's own, which is first-party.
  url::Url site_for_cookies;
  // The document that asked (for a navigation, the frame that started it); none when the user or
  // the application did.
  std::optional<url::Origin> request_initiator;
  // A navigation of a page's top frame, which may carry Lax cookies from another site's link.
  bool is_outermost_main_frame = false;
  // False: the request neither sends the cookies of its URL nor keeps those of its response (a
  // page's fetch whose credentials mode leaves them out).
  bool allow_credentials = true;
};

// The response head: what a renderer learns of a response beside its body.
struct ResponseHead {
  int http_status = 200;
  std::string status_text = "OK";
  std::string mime_type;
  std::string charset;
  std::map<std::string, std::string> headers;
  // The header lines as received, in order (a network response's; others leave it empty).
  std::vector<std::pair<std::string, std::string>> raw_headers;
  // Of the status line; 0.0 where none was received.
  net::HttpVersion http_version;
  // Set by a factory that answers with a redirect instead of a body.
  url::Url redirect_url;
  // The address (without its port) of whom the network spoke to; empty for a response that did
  // not come over the network.
  std::string remote_address;
};

// Redirects a load may follow before it fails with net::ERR_TOO_MANY_REDIRECTS: a navigation's
// (navigator.h) and a sub-resource's (url_loading.h).
inline constexpr int kMaxRedirects = 20;

// The largest body a page's load hands to its renderer: a document or a script travels to it in
// one message, with room beside it for the URL and the head. A larger body fails the load with
// net::ERR_FILE_TOO_BIG.
inline constexpr size_t kMaxRendererBodyBytes = 120u << 20;

struct URLLoaderResult {
  // 0 or a network error code (net_errors.h).
  int net_error = 0;
  ResponseHead head;
  std::string body;
};

// The consumer of a load whose body comes in chunks as it arrives (LoadStreaming()): the head
// once, then each chunk in order, then the end with 0 or the network error that ended the load.
// A load that fails before it has a head gets OnComplete() alone; a redirect is a head without
// a body. UI thread.
class URLLoaderClient {
 public:
  virtual ~URLLoaderClient() = default;
  virtual void OnReceiveResponse(const ResponseHead& head) = 0;
  virtual void OnReceiveBodyChunk(std::string_view chunk) = 0;
  virtual void OnComplete(int net_error) = 0;
};

class URLLoaderFactory {
 public:
  using Callback = base::OnceCallback<void(URLLoaderResult result)>;

  virtual ~URLLoaderFactory() = default;

  // Whether this factory serves `request`; when it does not, the next in the chain is asked.
  virtual bool CanServe(const ResourceRequest& request) = 0;
  // Serves `request`; `callback` runs exactly once.
  virtual void Load(const ResourceRequest& request, Callback callback) = 0;
  // Serves `request` to `client` (see URLLoaderClient). A factory that cannot stream loads the
  // whole body (Load()) and hands it over as one chunk.
  virtual void LoadStreaming(const ResourceRequest& request,
                             std::unique_ptr<URLLoaderClient> client);
};

// A result that failed with `net_error` before any response came.
URLLoaderResult URLLoaderFailure(int net_error);

// Runs `callback` with `result` from a task posted to the current sequence, so that a factory's
// answer never arrives inside its own Load().
void PostURLLoaderResult(URLLoaderFactory::Callback callback, URLLoaderResult result);

// Runs `load`, which may block on the disk, on the worker pool, then `callback` with its answer
// from a task on the calling sequence, so that no read of a page's choosing stalls the thread
// that loads (a slow disk, a file of /proc). A pool that refuses the task (it is shutting down)
// answers net::ERR_ABORTED. Without a pool or a current sequence (unit tests of a factory's
// callers), `load` runs at once and its answer is posted as PostURLLoaderResult() does.
void PostURLLoadToPool(base::OnceCallback<URLLoaderResult()> load,
                       URLLoaderFactory::Callback callback);

// A callback that hands a whole result to `client` as a streaming load would: the head and the
// body as one chunk, then the end (the end alone for a failure).
URLLoaderFactory::Callback WholeResultToClient(std::unique_ptr<URLLoaderClient> client);

// Answers the Range header of `request`, when it has one, on a whole 200 `result`: the range as
// 206 with Content-Range, or 416 (with "bytes */size") for a range that does not parse or lies
// outside the body (net/http_byte_range.h). Any other result stays as it is. Both answers say
// Accept-Ranges: bytes.
void ApplyRequestedRange(const ResourceRequest& request, URLLoaderResult* result);
// The value of `request`'s header `name`, compared without regard to case; null when absent.
const std::string* FindRequestHeader(const ResourceRequest& request, std::string_view name);

// The other way round: a client that gathers a streamed load and hands `callback` the whole
// result at its end. A client destroyed before the end answers net::ERR_ABORTED (from a task of
// its own), so that whoever waits on the callback is answered even when the load is dropped.
std::unique_ptr<URLLoaderClient> ClientForWholeResult(URLLoaderFactory::Callback callback);

// The factories of one browser context, first to last. A request no factory serves fails with
// net::ERR_UNKNOWN_URL_SCHEME.
class URLLoaderFactoryChain {
 public:
  // `browser_context` (may be null) outlives the chain.
  explicit URLLoaderFactoryChain(BrowserContext* browser_context);
  ~URLLoaderFactoryChain();

  // In front of the factories added before (and of the default one).
  void AddFactory(std::unique_ptr<URLLoaderFactory> factory);
  void Load(const ResourceRequest& request, URLLoaderFactory::Callback callback);
  void LoadStreaming(const ResourceRequest& request, std::unique_ptr<URLLoaderClient> client);

  // The chain's network side: the context's network context, which also opens its web sockets.
  NetworkURLLoaderFactory* network_context() const { return network_context_; }

 private:
  std::vector<std::unique_ptr<URLLoaderFactory>> factories_;
  NetworkURLLoaderFactory* network_context_ = nullptr;
};

// Who a network factory is made for (ContentBrowserClient::WillCreateURLLoaderFactory), in the
// engine's numbering.
enum class URLLoaderFactoryType : int {
  kNavigation = 0,
  kDownload = 1,
  kDocumentSubResource = 2,
  kWorkerSubResource = 3,
  kServiceWorkerSubResource = 4,
  kServiceWorkerScript = 5,
};

// What the network factory of a frame's sub-resources is made with.
struct URLLoaderFactoryParams {
  int process_id = -1;
  // The frame the factory serves; none for a factory of no frame.
  std::optional<int> frame_tree_node_id;
  // Cross-origin responses a document may not read (HTML, XML, JSON) are blocked
  // (IsReadBlockedMimeType). TODO: for the factory's loads; a frame's script fetches are blocked.
  bool is_corb_enabled = true;
  bool disable_web_security = false;
};

// Whether a response of `mime_type` is one that a document may not read from another origin (an
// HTML, XML or JSON document): a cross-origin fetch for a frame gets none of its body, whatever the
// renderer asked for. SVG images stay readable.
bool IsReadBlockedMimeType(std::string_view mime_type);
// The console warning of a frame whose cross-origin fetch was kept from its body, before the type.
inline constexpr char kCrossOriginReadBlockedMessage[] =
    "A cross-origin response was kept from the page: its type is ";

// Loader factories for schemes that do not go to the chain's network side, by scheme: a load whose
// URL has one of these schemes goes to that factory alone (url_loading.h).
using URLLoaderFactoryMap = std::map<std::string, std::unique_ptr<URLLoaderFactory>>;

// The chain of `browser_context` (made on first use); a chain of its own for a null context.
URLLoaderFactoryChain* GetURLLoaderFactoryChain(BrowserContext* browser_context);

}  // namespace content

#endif  // ENGINE_CONTENT_URL_LOADER_FACTORY_H_
