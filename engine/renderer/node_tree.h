// NodeTree: the live node tree of one document: what the parser made (html_document.h), then
// changed by the document's scripts; and what else of the document every world reads alike (its
// ready state and focused element). Every script world of the frame wraps the same nodes (a
// world keeps its own wrapper object per node), so that a change made in one world is seen in
// every other.
//
// The tree holds the frame's document (kDocumentId) and the documents its scripts make
// (document.implementation, the inert documents of template contents); every node belongs to
// one of them, its node document.
//
// Nodes are named by ids: small positive integers, unique within the tree and never reused. A
// node lives as long as its tree (a node a script removed may be inserted again), so an id a
// script holds stays valid; every call checks the ids it is given, and an id that names no node
// has a defined answer (no node, no change).
//
// Threading: the render thread (the frame that owns the tree).
#ifndef ENGINE_RENDERER_NODE_TREE_H_
#define ENGINE_RENDERER_NODE_TREE_H_

#include <memory>
#include <optional>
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
    kCdataSectionNode = 4,
    kProcessingInstructionNode = 7,
    kCommentNode = 8,
    kDocumentNode = 9,
    kDoctypeNode = 10,
    kFragmentNode = 11,
  };
  // The id of the document node, made with the tree.
  static constexpr int kDocumentId = 1;

  enum class InsertResult {
    kInserted,
    // The child is the parent or one of its ancestors, is a document, or the parent holds no
    // children (text, comments, doctypes).
    kHierarchyError,
    // The reference node is not a child of the parent.
    kNotFound,
    kInvalidNode,
  };

  using Attributes = std::vector<Attribute>;

  // A change of the tree as the DOM's mutation records tell it.
  struct MutationRecord {
    enum class Type { kChildList = 0, kAttributes = 1, kCharacterData = 2 };
    Type type = Type::kChildList;
    int target = 0;
    std::vector<int> added;
    std::vector<int> removed;
    int previous_sibling = 0;
    int next_sibling = 0;
    // Attributes: the attribute's local name and namespace (empty: none).
    std::string attribute_name;
    std::string attribute_namespace;
    // The attribute's value before (none when it was added), or the data before.
    std::optional<std::string> old_value;
    // Character data: where the data was replaced, and how much of it, in UTF-16 code units as
    // scripts count them (-1: not told).
    int data_offset = -1;
    int data_count = 0;
  };
  // Hears every change once the tree has one; called on the tree's thread while the tree is
  // changing, so it must not change the tree itself.
  class MutationListener {
   public:
    virtual ~MutationListener() = default;
    virtual void OnMutation(const MutationRecord& record) = 0;
  };

  NodeTree();
  NodeTree(const NodeTree&) = delete;
  NodeTree& operator=(const NodeTree&) = delete;
  ~NodeTree();

  // Appends copies of the children of the parsed `document` to the document node.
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
  // A new node of the frame's document (not in it yet) from a parsed node and its subtree; 0
  // for a parsed document. A template's parsed children become its contents.
  int Import(const DomNode& node);
  // A new node of the frame's document: an HTML element (`name` lower-cased), text or comment
  // (`name` its data), or an empty fragment; 0 for another type.
  int Create(int type, std::string_view name);
  // New nodes of `document`, not in it yet; 0 when `document` is not a document. Names are
  // taken as they are (the DOM script checks and lower-cases them). An empty namespace is none.
  int CreateElement(int document,
                    std::string_view namespace_uri,
                    std::string_view prefix,
                    std::string_view local_name);
  // Text, CDATA sections and comments.
  int CreateCharacterData(int document, int type, std::string_view data);
  int CreateProcessingInstruction(int document, std::string_view target, std::string_view data);
  int CreateDoctype(int document,
                    std::string_view name,
                    std::string_view public_id,
                    std::string_view system_id);
  int CreateFragment(int document);
  // A new document of its own: an HTML document, or an XML one of `content_type`.
  int CreateDocument(bool html, std::string_view content_type);
  // A copy of the node (and, when `deep`, of its subtree, a template's contents with it), of
  // `document` (0: the node's own), not in a tree; 0 for an invalid id. A document copies as a
  // new document of its kind.
  int Clone(int id, bool deep, int document = 0);

  bool IsValid(int id) const { return id > 0 && static_cast<size_t>(id) <= nodes_.size(); }
  // 0 for an invalid id.
  int type(int id) const;
  // An element's local name (lower-case for HTML elements), a doctype's name, a processing
  // instruction's target; empty for other nodes.
  const std::string& name(int id) const;
  // An element's namespace and prefix; empty when none.
  const std::string& namespace_uri(int id) const;
  const std::string& prefix(int id) const;
  // The data of text, comments and processing instructions; a doctype's public id; a
  // document's content type; empty for others.
  const std::string& data(int id) const;
  // `replaced_offset` and `replaced_count` say which part of the data (in UTF-16 code units) the
  // change replaced, for the record (-1: not told).
  void set_data(int id, std::string data, int replaced_offset = -1, int replaced_count = 0);
  // A doctype's system id.
  const std::string& system_id(int id) const;

  // The node document (a document's own id for a document); 0 for an invalid id.
  int document(int id) const;
  // Whether the document of the node is an HTML document (not an XML one).
  bool IsHtmlDocument(int id) const;
  // Makes `document` the node document of the node and its subtree.
  void Adopt(int id, int document);
  // A template element's contents: a fragment of its document's inert template document, made
  // on first use; 0 for another node.
  int TemplateContent(int id);
  // The topmost ancestor (the node itself when it has no parent).
  int Root(int id) const;
  // Counts every change to the tree's structure, data and attributes: a script may keep what it
  // worked out while the count stays.
  unsigned version() const { return version_; }
  // 0 when the node has no parent (or the id is invalid).
  int parent(int id) const;
  const std::vector<int>& children(int id) const;
  // The sibling before or after the node (0: none).
  int PreviousSibling(int id) const;
  int NextSibling(int id) const;

  // Inserts `child` into `parent` before `reference` (0: at the end), taking it from its old
  // parent first and adopting it into the parent's document. A fragment gives its children
  // instead, in order, and is left empty. The DOM's finer rules (what a document may hold) are
  // the DOM script's to check.
  //
  // The records of the change: the child's removal from its old parent; for a fragment, the
  // removal of its children from it; and, unless `notify` is false (the caller then tells the
  // change as one record of its own: NotifyChildList()), the insertion.
  InsertResult InsertBefore(int parent, int child, int reference, bool notify = true);
  // The DOM's checks before `node` goes into `parent` before `child` (0: at the end) or, when
  // `replacing`, in the place of `child`: what the parent may hold (a document one element,
  // after at most one doctype, and no text), that the node is no ancestor of the parent (nor of
  // its template), and that the child is the parent's. An id that names no node counts as a
  // node of no insertable kind. kInserted when it may go there.
  InsertResult CheckInsertion(int parent, int node, int child, bool replacing) const;
  // Takes `child` out of `parent`; false when it is not its child. Its record is told unless
  // `notify` is false.
  bool Remove(int parent, int child, bool notify = true);
  // Tells the record of a change of `parent`'s children that its steps did not tell.
  void NotifyChildList(int parent,
                       std::vector<int> added,
                       std::vector<int> removed,
                       int previous_sibling,
                       int next_sibling);

  // The listener of every change from now on, owned by the tree; none at first.
  void set_mutation_listener(std::unique_ptr<MutationListener> listener) {
    mutation_listener_ = std::move(listener);
  }
  bool has_mutation_listener() const { return mutation_listener_ != nullptr; }
  // Whether `node` is `ancestor` or below it.
  bool Contains(int ancestor, int node) const;
  // Whether the node is in the document.
  bool IsConnected(int id) const { return Contains(kDocumentId, id); }

  // Attributes by qualified name: the first that has it. On an HTML element of an HTML document
  // the name is lower-cased first. Setting an attribute that is not there adds it with no
  // namespace.
  const std::string* GetAttribute(int id, std::string_view name) const;
  void SetAttribute(int id, std::string_view name, std::string value);
  bool RemoveAttribute(int id, std::string_view name);
  // Attributes by namespace (empty: none) and local name. Setting one that is there changes its
  // value only.
  const std::string* GetAttributeNS(int id,
                                    std::string_view namespace_uri,
                                    std::string_view local_name) const;
  void SetAttributeNS(int id,
                      std::string_view namespace_uri,
                      std::string_view prefix,
                      std::string_view local_name,
                      std::string value);
  bool RemoveAttributeNS(int id, std::string_view namespace_uri, std::string_view local_name);
  const Attributes& attributes(int id) const;

  // The concatenated data of every text node (and CDATA section) below the node.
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
  // The element given focus; 0 while none is (the body is then active without focus).
  int focused_element() const { return active_element_; }
  void set_active_element(int id) { active_element_ = IsValid(id) ? id : 0; }

 private:
  struct Node {
    int type = kElementNode;
    // See name(), namespace_uri(), prefix(), data() and system_id(). The namespace is an index
    // into namespaces_: a tree holds few, and every element names one.
    std::string name;
    int namespace_index = 0;
    std::string prefix;
    std::string data;
    std::string system_id;
    Attributes attributes;
    int document = kDocumentId;
    int parent = 0;
    std::vector<int> children;
    // A template's contents; for a document, its inert template document; for a template's
    // contents, the template.
    int template_content = 0;
    // For a document: whether it is an HTML document.
    bool html = true;
    int frame = 0;
    std::string resource;
    bool script_started = false;
  };

  int Add(Node node);
  // Adds `source` (parsed) and its subtree under `parent` (0: none), iteratively.
  int ImportTree(const DomNode& source, int parent);
  // A new node of `document` from the one parsed node, without its children.
  int ImportOne(const DomNode& source, int document);
  // CheckInsertion()'s rules for what a document holds.
  InsertResult CheckDocumentChild(int document, int node, int child, bool replacing) const;
  // The attribute's index by qualified name (see GetAttribute()), or -1.
  int FindAttribute(int id, std::string_view name) const;
  int FindAttributeNS(int id, std::string_view namespace_uri, std::string_view local_name) const;
  // A copy of the one node, of `document`, without its children.
  int CopyOne(int id, int document);
  Node* Get(int id) { return IsValid(id) ? &nodes_[static_cast<size_t>(id) - 1] : nullptr; }
  const Node* Get(int id) const {
    return IsValid(id) ? &nodes_[static_cast<size_t>(id) - 1] : nullptr;
  }
  void Detach(int id);
  // Callers build the record only when there is a listener.
  void Notify(const MutationRecord& record) { mutation_listener_->OnMutation(record); }
  void NotifyAttribute(int id, const Attribute& attribute, std::optional<std::string> old_value);
  void AppendText(int id, std::string* out) const;
  // The <body> of the document's root element; 0 when there is none.
  int Body() const;

  // The index of `namespace_uri` in namespaces_, added when new.
  int NamespaceIndex(std::string_view namespace_uri);
  bool IsHtmlElement(const Node& node) const { return node.namespace_index == kHtmlIndex; }

  static constexpr int kHtmlIndex = 1;
  std::vector<Node> nodes_;
  // None, then HTML's.
  std::vector<std::string> namespaces_ = {"", kHtmlNamespace};
  unsigned version_ = 0;
  std::vector<InsertedStyleSheet> inserted_sheets_;
  std::string ready_state_ = "loading";
  int active_element_ = 0;
  std::unique_ptr<MutationListener> mutation_listener_;
};

}  // namespace renderer

#endif  // ENGINE_RENDERER_NODE_TREE_H_
