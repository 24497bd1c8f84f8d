#include "engine/content/document_viewer_throttles.h"

namespace content {

std::unique_ptr<NavigationThrottle> DocumentViewerNavigationThrottleMaybeCreate(
    NavigationHandle* navigation) {
  return nullptr;
}

std::unique_ptr<NavigationThrottle> DocumentViewerStreamThrottleMaybeCreate(
    NavigationHandle* navigation,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate) {
  return nullptr;
}

std::unique_ptr<URLLoaderRequestInterceptor> DocumentViewerRequestInterceptorMaybeCreate(
    int frame_tree_node_id,
    std::unique_ptr<DocumentViewerStreamDelegate> stream_delegate) {
  return nullptr;
}

PluginResponseThrottle::PluginResponseThrottle(bool is_navigation, int frame_tree_node_id)
    : is_navigation_(is_navigation), frame_tree_node_id_(frame_tree_node_id) {}

PluginResponseThrottle::~PluginResponseThrottle() = default;

const char* PluginResponseThrottle::GetNameForLogging() {
  return "PluginResponseThrottle";
}

}  // namespace content
