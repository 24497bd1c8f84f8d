/*
 * Swaps a document response that a plug-in or external handler claims for a small HTML page
 * framing the viewer, and answers the framed request with a page built from the response that was
 * taken. The two halves meet in the stream delegate: the response throttle stores a stream under
 * the loading frame's tree node id, and the stream throttle and the interceptor, working for the
 * child frame, look it up under the parent's id. The stream is kept before the embedding document
 * is passed on, so it is in place when the child frame starts to navigate. Requests for the
 * viewer's page that do not fit this pairing are blocked or left unserved.
 */
#include "engine/content/document_viewer_throttles.h"

#include <set>
#include <string_view>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/net/net_errors.h"

namespace content {
namespace {

// Text for the viewer's pages: what a URL or a type brings cannot become markup.
std::string EscapeForHtml(std::string_view text) {
  // One pass over the input, so the ampersand of an entity just written is not escaped again: a<b
  // becomes a&lt;b, not a&amp;lt;b. Both quote characters are covered, so the result also fits
  // inside an attribute. Bytes of multi-byte UTF-8 characters fall to the default case and are
  // copied unchanged.
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The match is on the whole serialised URL, so the viewer's address with a query or fragment added
// is not the viewer's page.
bool IsViewerPage(const url::Url& url) {
  return url.is_valid() && url.href() == kDocumentViewerPageUrl;
}

// The frame tree node id of the parent of `frame_tree_node_id`'s frame; -1 for a main frame or
// a node that is gone.
int ParentNodeId(int frame_tree_node_id) {
  // Callers test for a negative result before they ask a delegate for a stream, so -1 is not used
  // as a key.
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(frame_tree_node_id);
  return node && node->parent() ? node->parent()->frame_tree_node_id() : -1;
}

// The document that a frame whose response the viewer took shows in its place.
std::string EmbeddingDocument(const DocumentViewerStream& stream) {
  // A URL that yields no file name gives the page its full text as title.
  std::string name = stream.original_url.ExtractFileName();
  if (name.empty())
    name = stream.original_url.href();
  // Only the name comes from outside and needs escaping; the iframe's address is a constant.
  return "<!DOCTYPE html><html><head><title>" + EscapeForHtml(name) +
         "</title></head><body><iframe src=\"" + kDocumentViewerPageUrl +
         "\"></iframe></body></html>";
}

// The page reports the type and the byte count, not the data: 2048 bytes of text/csv give
// "text/csv" and "2048".
std::string ViewerPage(const DocumentViewerStream& stream) {
  return "<!DOCTYPE html><html><head><title>Document viewer</title></head><body><p id=\"type\">" +
         EscapeForHtml(stream.mime_type) + "</p><p id=\"size\">" +
         std::to_string(stream.data.size()) + "</p></body></html>";
}

// Callers put this in place of the whole head, so nothing of the original response's head goes
// along with the generated HTML.
ResponseHead HtmlHead() {
  ResponseHead head;
  head.mime_type = "text/html";
  head.charset = "utf-8";
  return head;
}

// The viewer's page is some document's viewer, framed by that document's frame.
class ViewerNavigationThrottle : public NavigationThrottle {
 public:
  using NavigationThrottle::NavigationThrottle;

  ThrottleCheckResult WillStartRequest() override { return Check(); }
  ThrottleCheckResult WillRedirectRequest() override { return Check(); }
  const char* GetNameForLogging() override { return "DocumentViewerNavigationThrottle"; }

 private:
  // Shared by the start and redirect hooks, so a navigation that is redirected is tested again.
  // Child frames pass here; whether their parent has a stream is the stream throttle's question.
  ThrottleCheckResult Check() {
    if (navigation_handle()->IsInMainFrame() && IsViewerPage(navigation_handle()->GetURL()))
      return ThrottleCheckResult(kBlockRequest, net::ERR_BLOCKED_BY_CLIENT);
    return kProceed;
  }
};

// Only a frame whose parent's document the viewer took shows the viewer's page.
class ViewerStreamThrottle : public NavigationThrottle {
 public:
  ViewerStreamThrottle(NavigationHandle* navigation,
                       std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate)
      : NavigationThrottle(navigation), stream_delegate_(std::move(stream_delegate)) {}

  ThrottleCheckResult WillStartRequest() override {
    // The stream belongs to the parent, whose response was taken; the navigating frame is the
    // iframe of the embedding document.
    const int parent = ParentNodeId(navigation_handle()->GetFrameTreeNodeId());
    if (parent < 0 || !stream_delegate_->GetStream(parent))
      return ThrottleCheckResult(kBlockRequest, net::ERR_BLOCKED_BY_CLIENT);
    return kProceed;
  }
  const char* GetNameForLogging() override { return "DocumentViewerStreamThrottle"; }

 private:
  const std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate_;
};

class ViewerRequestInterceptor : public URLLoaderRequestInterceptor {
 public:
  ViewerRequestInterceptor(int parent_node_id,
                           std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate)
      : parent_node_id_(parent_node_id), stream_delegate_(std::move(stream_delegate)) {}

  void MaybeCreateLoader(const ResourceRequest& request,
                         BrowserContext* browser_context,
                         LoaderCallback callback) override {
    // Looked up for each request and not held from construction, since the parent may have moved
    // to another document and its stream been forgotten or replaced meanwhile.
    const DocumentViewerStream* stream = stream_delegate_->GetStream(parent_node_id_);
    if (!stream || !IsViewerPage(request.url)) {
      // An empty handler means that this interceptor does not serve the request.
      std::move(callback).Run(RequestHandler());
      return;
    }
    // The page text is built now and owned by the handler, so the handler stays valid if the
    // stream is dropped before it runs.
    std::move(callback).Run(base::BindOnce(
        [](std::string page, const ResourceRequest& request, URLLoaderFactory::Callback done) {
          URLLoaderResult result;
          result.head = HtmlHead();
          result.body = std::move(page);
          std::move(done).Run(std::move(result));
        },
        ViewerPage(*stream)));
  }

 private:
  const int parent_node_id_;
  const std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate_;
};

}  // namespace

std::unique_ptr<NavigationThrottle> DocumentViewerNavigationThrottleMaybeCreate(
    NavigationHandle* navigation) {
  if (!IsViewerPage(navigation->GetURL()))
    return nullptr;
  return std::make_unique<ViewerNavigationThrottle>(navigation);
}

std::unique_ptr<NavigationThrottle> DocumentViewerStreamThrottleMaybeCreate(
    NavigationHandle* navigation,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate) {
  if (!IsViewerPage(navigation->GetURL()) || !stream_delegate)
    return nullptr;
  return std::make_unique<ViewerStreamThrottle>(navigation, std::move(stream_delegate));
}

std::unique_ptr<URLLoaderRequestInterceptor> DocumentViewerRequestInterceptorMaybeCreate(
    int frame_tree_node_id,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate) {
  // The parent's id is resolved once and handed to the interceptor, which is made only if a stream
  // exists at this moment.
  const int parent = ParentNodeId(frame_tree_node_id);
  if (parent < 0 || !stream_delegate || !stream_delegate->GetStream(parent))
    return nullptr;
  return std::make_unique<ViewerRequestInterceptor>(parent, std::move(stream_delegate));
}

PluginResponseThrottle::PluginResponseThrottle(
    RequestDestination destination,
    int frame_tree_node_id,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate)
    : destination_(destination),
      frame_tree_node_id_(frame_tree_node_id),
      stream_delegate_(std::move(stream_delegate)) {}

PluginResponseThrottle::~PluginResponseThrottle() = default;

void PluginResponseThrottle::WillPassResponseBody(const url::Url& response_url,
                                                  ResponseHead* head,
                                                  std::string* body) {
  const bool plugin_destination = destination_ == RequestDestination::kDocument ||
                                  destination_ == RequestDestination::kEmbed ||
                                  destination_ == RequestDestination::kObject;
  // A redirect is left alone before the type is looked at, so it neither stores a stream nor drops
  // the one the frame has.
  if (!plugin_destination || !stream_delegate_ || head->redirect_url.is_valid())
    return;
  if (!HasHandler(head->mime_type)) {
    // Only a new document replaces what the frame shows; an unhandled embed or object response
    // leaves the frame's stream kept.
    if (destination_ == RequestDestination::kDocument)
      stream_delegate_->ForgetStream(frame_tree_node_id_);
    return;
  }
  DocumentViewerStream stream;
  stream.original_url = response_url;
  stream.mime_type = base::ToLowerASCII(head->mime_type);
  // The body is moved out before it is overwritten with the embedding document, which avoids
  // copying a large file.
  stream.data = std::move(*body);
  *head = HtmlHead();
  *body = EmbeddingDocument(stream);
  // Comes last because it gives the stream away, and the embedding document is built from its URL.
  stream_delegate_->KeepStream(frame_tree_node_id_, std::move(stream));
}

bool PluginResponseThrottle::HasHandler(const std::string& mime_type) const {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(frame_tree_node_id_);
  ContentClient* client = GetContentClient();
  // Without a node, page, client or type there is nobody to ask, and the response passes through
  // as unhandled.
  if (!node || !node->page_contents() || !client || !client->browser() || mime_type.empty())
    return false;
  const std::set<std::string> types = client->browser()->GetPluginMimeTypesWithExternalHandlers(
      node->page_contents()->GetBrowserContext());
  // Types are compared in lower case, so "Text/CSV" finds "text/csv"; the client's set has to hold
  // lower-case names.
  return types.contains(base::ToLowerASCII(mime_type));
}

const char* PluginResponseThrottle::GetNameForLogging() {
  return "PluginResponseThrottle";
}

}  // namespace content
