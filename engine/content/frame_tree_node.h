// FrameTreeNode: one slot of a page's frame tree: the main frame or an <iframe>. The node
// outlives the frame hosts that show its documents: a navigation to another process gives the
// node a new (speculative, then current) host, and the node's id stays.
//
// Ownership: a page owns its root node; a node owns its children, its current and speculative
// frame hosts and its navigation in progress. Threading: UI thread.
#ifndef ENGINE_CONTENT_FRAME_TREE_NODE_H_
#define ENGINE_CONTENT_FRAME_TREE_NODE_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ui/geometry.h"

namespace content {

class FrameHost;
class NavigationHandle;
class PageContents;

class FrameTreeNode {
 public:
  FrameTreeNode(PageContents* page_contents, FrameTreeNode* parent, std::string name);
  FrameTreeNode(const FrameTreeNode&) = delete;
  FrameTreeNode& operator=(const FrameTreeNode&) = delete;
  // Deletes the children first, then the hosts (each told to its page's observers), then tells
  // the observers that the node is gone (FrameDeleted).
  ~FrameTreeNode();

  // The live node with `id`, or null.
  static FrameTreeNode* GloballyFindByID(int id);
  // The root node of every live page, oldest first.
  static std::vector<FrameTreeNode*> GetAllRootNodes();

  // Unique among the nodes of the process, never reused; 1 or more.
  int frame_tree_node_id() const { return id_; }
  PageContents* page_contents() const { return page_contents_; }
  FrameTreeNode* parent() const { return parent_; }
  bool IsMainFrame() const { return parent_ == nullptr; }
  const std::string& frame_name() const { return name_; }
  void set_frame_name(std::string name) { name_ = std::move(name); }
  // The frame's place in its page, as session history names it: the same for the frame that a
  // document made again makes again (its parent's unique name, then its own frame name when it
  // was made with one, else its place among its parent's frames). Empty for the main frame;
  // fixed for the node's life, whatever names its documents take later.
  const std::string& unique_name() const { return unique_name_; }

  // The session history entry that the node's document came from (back, forward, reload); 0 when
  // it came from none. The frames that document makes load the documents the entry keeps for
  // them rather than their own src.
  int history_entry_id() const { return history_entry_id_; }
  void set_history_entry_id(int entry_id) { history_entry_id_ = entry_id; }

  const std::vector<std::unique_ptr<FrameTreeNode>>& children() const { return children_; }
  FrameTreeNode* AddChild(std::string name);
  // A <fencedframe>'s node: the root of a frame tree its embedder cannot look into, whose
  // documents the engine treats as cut off from the page (no permissions, among others).
  bool IsFencedFrameRoot() const { return is_fenced_frame_root_; }
  void set_is_fenced_frame_root(bool fenced) { is_fenced_frame_root_ = fenced; }
  // This node or one of its ancestors is a fenced frame's root.
  bool IsInFencedFrameTree() const;
  // Deletes `child` and its subtree.
  void RemoveChild(FrameTreeNode* child);

  FrameHost* current_frame_host() const { return current_frame_host_.get(); }
  FrameHost* speculative_frame_host() const { return speculative_frame_host_.get(); }
  void SetCurrentFrameHost(std::unique_ptr<FrameHost> host);
  void SetSpeculativeFrameHost(std::unique_ptr<FrameHost> host);
  std::unique_ptr<FrameHost> TakeSpeculativeFrameHost();
  // Makes the speculative host current; the old current host is handed back.
  std::unique_ptr<FrameHost> SwapInSpeculativeFrameHost();

  NavigationHandle* navigation_handle() const { return navigation_.get(); }
  void SetNavigation(std::unique_ptr<NavigationHandle> navigation);
  std::unique_ptr<NavigationHandle> TakeNavigation();

  // Where the frame's element sits in its page's main view, as the page's renderer laid it out;
  // unset until reported (the stand-in's renderer does no layout: tests report it).
  const std::optional<gfx::Rect>& rect_in_page() const { return rect_in_page_; }
  void set_rect_in_page(const gfx::Rect& rect) { rect_in_page_ = rect; }

  // True from the commit of the node's document until it finished (or failed) loading.
  bool is_loading_document() const { return is_loading_document_; }
  void set_is_loading_document(bool loading) { is_loading_document_ = loading; }

  // This node and every node below it, depth first, parents before children.
  void ForEachNode(const base::RepeatingCallback<void(FrameTreeNode*)>& callback);

 private:
  bool HasChildWithUniqueName(const std::string& unique_name) const;

  const int id_;
  PageContents* const page_contents_;
  FrameTreeNode* const parent_;
  std::string name_;
  std::string unique_name_;
  bool is_fenced_frame_root_ = false;
  int history_entry_id_ = 0;
  std::vector<std::unique_ptr<FrameTreeNode>> children_;
  std::unique_ptr<FrameHost> current_frame_host_;
  std::unique_ptr<FrameHost> speculative_frame_host_;
  std::unique_ptr<NavigationHandle> navigation_;
  bool is_loading_document_ = false;
  std::optional<gfx::Rect> rect_in_page_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_FRAME_TREE_NODE_H_
