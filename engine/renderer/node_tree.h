// NodeTree: the live node tree of one document: what the parser made (html_document.h), then
// changed by the document's scripts; and what else of the document every world reads alike (its
// ready state and focused element). Every script world of the frame wraps the same nodes (a
// world keeps its own wrapper object per node), so that a change made in one world is seen in
// every other.
//
// Nodes are named by ids: small positive integers, unique within the tree and never reused. A
// node lives as long as its tree (a node a script removed may be inserted again), so an id a
// script holds stays valid; every call checks the ids it is given, and an id that names no node
// has a defined answer (no node, no change).
//
// Threading: the render thread (the frame that owns the tree).
#ifndef ENGINE_RENDERER_NODE_TREE_H_
#define ENGINE_RENDERER_NODE_TREE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/renderer/html_document.h"

namespace renderer {

class NodeTree {
 public:
  // The DOM's node types, as scripts read them from nodeType.
  enum NodeType : int {
    kElementNode = 1,
    kTextNode = 3,
    kCommentNode = 8,
    kDocumentNode = 9,
    kFragmentNode = 11,
  };
  // The id of the document node, made with the tree.
  static constexpr int kDocumentId = 1;

  enum class InsertResult {
    kInserted,
    // The child is the parent or one of its ancestors, is the document, or the parent holds no
    // children (text and comments).
    kHierarchyError,
    // The reference node is not a child of the parent.
    kNotFound,
    kInvalidNode,
  };

  using Attributes = std::vector<std::pair<std::string, std::string>>;

  NodeTree();
  NodeTree(const NodeTree&) = delete;
  NodeTree& operator=(const NodeTree&) = delete;
  ~NodeTree();

  // Appends copies of the children of the parsed `document` to the document node (a doctype is
  // not kept).
  void AppendParsedDocument(const DomNode& document);
  // What the parser appends, one node at a time, in document order: `node` goes at the end of
  // `parent`'s children.
  struct ParserStep {
    int node = 0;
    int parent = 0;
  };
  // Copies of the children of `source` (and below), not in the tree yet, with the steps that put
  // them under `parent`. A node's children are steps of their own, after it, but for elements
  // whose content is text the parser does not break up (script, style, title, textarea), which
  // come whole with their element.
  void ImportForParser(const DomNode& source, int parent, std::vector<ParserStep>* steps);
  // A new node (not in the document yet) from a parsed node and its subtree; 0 for a doctype.
  int Import(const DomNode& node);
  // A new element (`name` lower-cased), text or comment (`name` its data), or an empty fragment;
  // 0 for another type.
  int Create(int type, std::string_view name);
  // A copy of the node (and, when `deep`, of its subtree), not in the document; 0 for the
  // document or an invalid id.
  int Clone(int id, bool deep);

  bool IsValid(int id) const { return id > 0 && static_cast<size_t>(id) <= nodes_.size(); }
  // 0 for an invalid id.
  int type(int id) const;
  // An element's lower-case name; empty for other nodes.
  const std::string& name(int id) const;
  // The data of a text or comment node; empty for others.
  const std::string& data(int id) const;
  void set_data(int id, std::string data);
  // 0 when the node has no parent (or the id is invalid).
  int parent(int id) const;
  const std::vector<int>& children(int id) const;

  // Inserts `child` into `parent` before `reference` (0: at the end), taking it from its old
  // parent first. A fragment gives its children instead, in order, and is left empty.
  InsertResult InsertBefore(int parent, int child, int reference);
  // Takes `child` out of `parent`; false when it is not its child.
  bool Remove(int parent, int child);
  // Whether `node` is `ancestor` or below it.
  bool Contains(int ancestor, int node) const;
  // Whether the node is in the document.
  bool IsConnected(int id) const { return Contains(kDocumentId, id); }

  // Attribute names are compared and stored lower-case.
  const std::string* GetAttribute(int id, std::string_view name) const;
  void SetAttribute(int id, std::string_view name, std::string value);
  bool RemoveAttribute(int id, std::string_view name);
  const Attributes& attributes(int id) const;

  // The concatenated data of every text node below the node (the node's own for text).
  std::string TextContent(int id) const;

  // What a node loaded: the text of a <link rel=stylesheet>'s sheet; empty when none.
  const std::string& resource(int id) const;
  void set_resource(int id, std::string text);

  // The style sheets the embedder added to the document, in order, by key.
  struct InsertedStyleSheet {
    std::string key;
    std::string text;
    // The user's origin rather than the author's: its rules give way to the document's.
    bool user_origin = false;
  };
  const std::vector<InsertedStyleSheet>& inserted_style_sheets() const { return inserted_sheets_; }
  void InsertStyleSheet(InsertedStyleSheet sheet) { inserted_sheets_.push_back(std::move(sheet)); }
  // False when no sheet has the key.
  bool RemoveInsertedStyleSheet(std::string_view key);

  // Whether a <script> element has started (run, or been refused); a started script never runs
  // again, wherever it moves. Kept with the node, so that every world's wrapper reads the one
  // mark, and copied by Clone().
  bool script_started(int id) const;
  void set_script_started(int id);
  // Marks every <script> element at or below `root` started: the scripts that markup parsed
  // into an existing document (innerHTML) brings must never run.
  void MarkScriptsStarted(int root);

  // The routing id of the frame that an <iframe> element holds; 0 when none.
  int frame(int id) const;
  void set_frame(int id, int routing_id);

  // The document's readyState: "loading", "interactive", "complete".
  const std::string& ready_state() const { return ready_state_; }
  void set_ready_state(std::string state) { ready_state_ = std::move(state); }

  // The element that has focus; the document's body by default (0 when none).
  int active_element() const { return active_element_ ? active_element_ : Body(); }
  void set_active_element(int id) { active_element_ = IsValid(id) ? id : 0; }

 private:
  struct Node {
    int type = kElementNode;
    // An element's name, or the data of text and comments.
    std::string name;
    std::string data;
    Attributes attributes;
    int parent = 0;
    std::vector<int> children;
    int frame = 0;
    std::string resource;
    bool script_started = false;
  };

  int Add(Node node);
  // A copy of the one node, without its children.
  int CopyOne(int id);
  Node* Get(int id) { return IsValid(id) ? &nodes_[static_cast<size_t>(id) - 1] : nullptr; }
  const Node* Get(int id) const {
    return IsValid(id) ? &nodes_[static_cast<size_t>(id) - 1] : nullptr;
  }
  void Detach(int id);
  void AppendText(int id, std::string* out) const;
  // The <body> of the document's root element; 0 when there is none.
  int Body() const;

  std::vector<Node> nodes_;
  std::vector<InsertedStyleSheet> inserted_sheets_;
  std::string ready_state_ = "loading";
  int active_element_ = 0;
};

}  // namespace renderer

#endif  // ENGINE_RENDERER_NODE_TREE_H_
