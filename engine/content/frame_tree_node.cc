/*
 * Builds, names, finds and tears down the nodes of frame trees. The constructor enters each node
 * in a process-wide map by id, which both static lookups read, and the destructor takes it out.
 * AddChild() works out a child's unique name before the child joins the list, and RemoveChild() is
 * also how the destructor empties that list. Hosts and navigations move in and out as unique
 * pointers, so taking one leaves its slot null.
 */
#include "engine/content/frame_tree_node.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/base/logging.h"
#include "engine/content/frame_host.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_observer.h"

namespace content {

namespace {

// UI thread only, as every node is.
std::map<int, FrameTreeNode*>& LiveNodes() {
  // Allocated once and never freed, so a node that dies during process exit still finds a map to
  // erase itself from.
  static std::map<int, FrameTreeNode*>* const nodes = new std::map<int, FrameTreeNode*>;
  return *nodes;
}

int NextNodeId() {
  static int last_id = 0;
  // Ids never wrap: 0x7fffffff is the last one given out, and the next call stops the process
  // rather than overflow.
  CHECK_LT(last_id, 0x7fffffff);
  return ++last_id;
}

}  // namespace

FrameTreeNode::FrameTreeNode(PageContents* page_contents, FrameTreeNode* parent, std::string name)
    : id_(NextNodeId()), page_contents_(page_contents), parent_(parent), name_(std::move(name)) {
  LiveNodes().emplace(id_, this);
}

FrameTreeNode::~FrameTreeNode() {
  // A page shown in this frame goes while the frame tree around it is still whole.
  if (page_contents_)
    page_contents_->DestroyInnerPagesAt(id_);
  // Each call shortens the list by one, so the loop ends. Going from the back deletes the youngest
  // child first, and erasing shifts no siblings.
  while (!children_.empty())
    RemoveChild(children_.back().get());
  navigation_.reset();
  speculative_frame_host_.reset();
  current_frame_host_.reset();
  // Until here the id still resolves for code that runs while the children and hosts go. The
  // observers told below no longer find the node by it.
  LiveNodes().erase(id_);
  if (page_contents_) {
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.FrameDeleted(id_);
  }
}

// static
FrameTreeNode* FrameTreeNode::GloballyFindByID(int id) {
  const auto it = LiveNodes().find(id);
  return it == LiveNodes().end() ? nullptr : it->second;
}

// static
std::vector<FrameTreeNode*> FrameTreeNode::GetAllRootNodes() {
  std::vector<FrameTreeNode*> roots;
  // Ids only grow and the map iterates in id order, which gives oldest first. Roots without a page
  // are left out.
  for (const auto& [id, node] : LiveNodes()) {
    if (!node->parent_ && node->page_contents_)
      roots.push_back(node);
  }
  return roots;
}

FrameTreeNode* FrameTreeNode::AddChild(std::string name) {
  // An unnamed frame is numbered by the siblings present now, so the third is "<!--frame2-->".
  // With two such frames and the first removed, the count is 1 while "<!--frame1-->" is taken, and
  // the loop below makes "<!--frame1--><!--1-->".
  const std::string own =
      name.empty() ? "<!--frame" + std::to_string(children_.size()) + "-->" : name;
  std::string unique_name = unique_name_ + "/" + own;
  // Two frames of one name, or a frame made where a removed one was: told apart by a count.
  for (int suffix = 1; HasChildWithUniqueName(unique_name); ++suffix)
    unique_name = unique_name_ + "/" + own + "<!--" + std::to_string(suffix) + "-->";
  children_.push_back(std::make_unique<FrameTreeNode>(page_contents_, this, std::move(name)));
  children_.back()->unique_name_ = std::move(unique_name);
  return children_.back().get();
}

bool FrameTreeNode::IsInFencedFrameTree() const {
  for (const FrameTreeNode* node = this; node; node = node->parent_) {
    if (node->is_fenced_frame_root_)
      return true;
  }
  return false;
}

bool FrameTreeNode::HasChildWithUniqueName(const std::string& unique_name) const {
  return std::any_of(children_.begin(), children_.end(),
                     [&](const auto& child) { return child->unique_name_ == unique_name; });
}

void FrameTreeNode::RemoveChild(FrameTreeNode* child) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [child](const auto& owned) { return owned.get() == child; });
  // A node that is not a direct child is ignored, deeper descendants included.
  if (it == children_.end())
    return;
  // Out of the list first, so that walks during the deletion do not see the child.
  std::unique_ptr<FrameTreeNode> owned = std::move(*it);
  children_.erase(it);
  owned.reset();
}

void FrameTreeNode::SetCurrentFrameHost(std::unique_ptr<FrameHost> host) {
  // Assigning destroys the host held before; SwapInSpeculativeFrameHost() is the way to get it
  // back instead.
  current_frame_host_ = std::move(host);
}

void FrameTreeNode::SetSpeculativeFrameHost(std::unique_ptr<FrameHost> host) {
  speculative_frame_host_ = std::move(host);
}

std::unique_ptr<FrameHost> FrameTreeNode::TakeSpeculativeFrameHost() {
  return std::move(speculative_frame_host_);
}

std::unique_ptr<FrameHost> FrameTreeNode::SwapInSpeculativeFrameHost() {
  CHECK(speculative_frame_host_);
  // Moved out first, since assigning over the current host would destroy it before the caller
  // could have it.
  std::unique_ptr<FrameHost> old_host = std::move(current_frame_host_);
  current_frame_host_ = std::move(speculative_frame_host_);
  return old_host;
}

void FrameTreeNode::SetNavigation(std::unique_ptr<NavigationHandle> navigation) {
  navigation_ = std::move(navigation);
}

std::unique_ptr<NavigationHandle> FrameTreeNode::TakeNavigation() {
  return std::move(navigation_);
}

void FrameTreeNode::ForEachNode(const base::RepeatingCallback<void(FrameTreeNode*)>& callback) {
  // The callback must not delete the node it is given: children_ is read once it returns.
  callback.Run(this);
  // By index: a callback may add children to a node it visits.
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->ForEachNode(callback);
}

}  // namespace content
