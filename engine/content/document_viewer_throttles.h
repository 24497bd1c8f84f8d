// The built-in document viewer's part in navigations and loads: the throttles and the request
// interceptor through which a document that the viewer shows reaches it, and the plug-in response
// throttle that sees every load's response.
//
// - DocumentViewerNavigationThrottleMaybeCreate: the throttle of a frame's navigation to a
//   document the viewer shows in place of the frame's own page.
// - DocumentViewerStreamThrottleMaybeCreate and DocumentViewerRequestInterceptorMaybeCreate: the
//   throttle and the interceptor that hand the viewer's guest the stream of its document, through
//   a DocumentViewerStreamDelegate (the embedder's: where the stream of a frame is kept).
// - PluginResponseThrottle: one per load; a response of a type with a plug-in or a handler (the
//   viewer's type among them) is turned over to it instead of going to the renderer.
//
// TODO: the viewer's embedding of documents (its guest page, the streams it reads and the
// response that embeds it). Until it joins, no navigation needs the viewer's throttles or its
// interceptor (the factories produce none), and the plug-in response throttle lets every
// response through.
//
// Ownership: the navigation or load owns what it was given; a throttle or interceptor owns its
// stream delegate. Threading: UI thread.
#ifndef ENGINE_CONTENT_DOCUMENT_VIEWER_THROTTLES_H_
#define ENGINE_CONTENT_DOCUMENT_VIEWER_THROTTLES_H_

#include <memory>

#include "engine/content/navigation_throttle.h"
#include "engine/content/url_loader_request_interceptor.h"
#include "engine/content/url_loader_throttle.h"

namespace content {

class NavigationHandle;

// Where the stream of a document that the viewer shows is kept for the frame that shows it.
class DocumentViewerStreamDelegate {
 public:
  virtual ~DocumentViewerStreamDelegate() = default;
};

std::unique_ptr<NavigationThrottle> DocumentViewerNavigationThrottleMaybeCreate(
    NavigationHandle* navigation);
std::unique_ptr<NavigationThrottle> DocumentViewerStreamThrottleMaybeCreate(
    NavigationHandle* navigation,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate);
std::unique_ptr<URLLoaderRequestInterceptor> DocumentViewerRequestInterceptorMaybeCreate(
    int frame_tree_node_id,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate);

class PluginResponseThrottle : public URLLoaderThrottle {
 public:
  // `is_navigation`: the load is a frame's document (its destination), not a sub-resource.
  // `frame_tree_node_id`: the frame that loads, -1 for none.
  PluginResponseThrottle(bool is_navigation, int frame_tree_node_id);
  ~PluginResponseThrottle() override;

  bool is_navigation() const { return is_navigation_; }
  int frame_tree_node_id() const { return frame_tree_node_id_; }

  // URLLoaderThrottle:
  const char* GetNameForLogging() override;

 private:
  const bool is_navigation_;
  const int frame_tree_node_id_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_DOCUMENT_VIEWER_THROTTLES_H_
