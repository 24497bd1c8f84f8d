// The built-in document viewer's part in navigations and loads: how a document that the viewer
// shows reaches it instead of its frame's renderer.
//
// 1. PluginResponseThrottle (one per load) sees a frame's response of a type that has a plug-in
//    or a handler (ContentBrowserClient::GetPluginMimeTypesWithExternalHandlers: the viewer's own
//    type among them). It takes the response over as a DocumentViewerStream, kept by the
//    embedder's DocumentViewerStreamDelegate for that frame, and the frame gets the viewer's
//    embedding document in its place: a page titled with the document's file name whose one
//    child frame shows the viewer's own page (kDocumentViewerPageUrl).
// 2. That child frame's navigation is the one the viewer serves, and the only one that gets the
//    viewer's navigation throttle (DocumentViewerNavigationThrottleMaybeCreate: the viewer's page
//    never loads as a page's main frame), its stream throttle
//    (DocumentViewerStreamThrottleMaybeCreate: nor in a frame whose parent has no stream) and its
//    request interceptor (DocumentViewerRequestInterceptorMaybeCreate), which serves the viewer's
//    page from the stream of the frame's parent.
// Any other response, a sub-resource's (a script's) among them, passes through untouched; a frame
// whose document is such a response loses the stream it had, so that the viewer's page never
// shows a document the frame has left.
//
// TODO: the viewer's rendering of the document itself (its renderer side, the guest page of
// document_viewer_guest.h and the stream it reads); the viewer's page tells what it was given.
//
// Ownership: the navigation or load owns what it was given; a throttle or interceptor owns its
// stream delegate. Threading: UI thread.
#ifndef ENGINE_CONTENT_DOCUMENT_VIEWER_THROTTLES_H_
#define ENGINE_CONTENT_DOCUMENT_VIEWER_THROTTLES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/navigation_throttle.h"
#include "engine/content/url_loader_request_interceptor.h"
#include "engine/content/url_loader_throttle.h"
#include "engine/url/url.h"

namespace content {

class NavigationHandle;

// The viewer's own page, which only the viewer's request interceptor serves.
inline constexpr char kDocumentViewerPageUrl[] = "brindlex-internal://document-viewer/";

// A response that the viewer shows, taken before the frame's renderer saw it.
struct DocumentViewerStream {
  url::Url original_url;
  std::string mime_type;
  std::string data;
};

// Where the stream of a document that the viewer shows is kept for the frame whose response it
// was (the embedder's). Streams outlive the delegate objects, which are made per throttle.
class DocumentViewerStreamDelegate {
 public:
  virtual ~DocumentViewerStreamDelegate() = default;
  // Keeps `stream` for frame tree node `frame_tree_node_id`, in place of one kept before.
  virtual void KeepStream(int frame_tree_node_id, DocumentViewerStream stream) = 0;
  // The stream kept for that frame; null when none is.
  virtual const DocumentViewerStream* GetStream(int frame_tree_node_id) = 0;
  // The frame is given a document of its own: the stream it had, if any, goes.
  virtual void ForgetStream(int frame_tree_node_id) = 0;
};

// Each null for a navigation that the viewer does not serve.
std::unique_ptr<NavigationThrottle> DocumentViewerNavigationThrottleMaybeCreate(
    NavigationHandle* navigation);
std::unique_ptr<NavigationThrottle> DocumentViewerStreamThrottleMaybeCreate(
    NavigationHandle* navigation,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate);
// Null for a frame whose parent has no stream kept.
std::unique_ptr<URLLoaderRequestInterceptor> DocumentViewerRequestInterceptorMaybeCreate(
    int frame_tree_node_id,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate);

class PluginResponseThrottle : public URLLoaderThrottle {
 public:
  // `destination`: the request's; only a document's, an <embed>'s and an <object>'s responses are
  // taken over. `frame_tree_node_id`: the frame that loads, -1 for none (whose responses pass
  // through).
  PluginResponseThrottle(RequestDestination destination,
                         int frame_tree_node_id,
                         std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate);
  ~PluginResponseThrottle() override;

  RequestDestination destination() const { return destination_; }
  int frame_tree_node_id() const { return frame_tree_node_id_; }

  // URLLoaderThrottle:
  void WillPassResponseBody(const url::Url& response_url,
                            ResponseHead* head,
                            std::string* body) override;
  const char* GetNameForLogging() override;

 private:
  // Whether the frame's session has a plug-in or handler for `mime_type`.
  bool HasHandler(const std::string& mime_type) const;

  const RequestDestination destination_;
  const int frame_tree_node_id_;
  const std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_DOCUMENT_VIEWER_THROTTLES_H_
