/*
 * Sets up one frame's navigation, answers questions about its place in the page from its frame
 * tree node, and cancels its request on destruction. The getters ask the node at each call, so it
 * must outlive their use.
 */
#include "engine/content/navigation_handle.h"

#include "engine/base/logging.h"
#include "engine/content/frame_tree_node.h"

namespace content {

namespace {

int64_t NextNavigationId() {
  static int64_t last_id = 0;
  return ++last_id;
}

}  // namespace

NavigationHandle::NavigationHandle(FrameTreeNode* frame_tree_node,
                                   url::Url url,
                                   uint32_t transition,
                                   bool is_same_document,
                                   bool is_renderer_initiated)
    : navigation_id_(NextNavigationId()),
      frame_tree_node_(frame_tree_node),
      transition_(transition),
      is_same_document_(is_same_document),
      is_renderer_initiated_(is_renderer_initiated) {
  // The chain is never empty, which GetURL() relies on; WasServerRedirect() turns true when
  // AddRedirect() brings the size to 2.
  redirect_chain_.push_back(std::move(url));
}

NavigationHandle::~NavigationHandle() {
  if (load_canceler_)
    load_canceler_->Cancel();
}

PageContents* NavigationHandle::GetPageContents() const {
  return frame_tree_node_->page_contents();
}

int NavigationHandle::GetFrameTreeNodeId() const {
  return frame_tree_node_->frame_tree_node_id();
}

bool NavigationHandle::IsInMainFrame() const {
  return frame_tree_node_->IsMainFrame();
}

// Looked up anew at each call, so the answer changes when the node gains or loses its speculative
// host.
FrameHost* NavigationHandle::GetFrameHost() const {
  if (FrameHost* speculative = frame_tree_node_->speculative_frame_host())
    return speculative;
  return frame_tree_node_->current_frame_host();
}

}  // namespace content
