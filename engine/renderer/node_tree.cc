/*
 * Keeps nodes in one growing array and names them by id, their position plus one, so that 0 can
 * mean no node. Import, Clone and the Create methods make nodes whose root has no parent;
 * InsertBefore and Remove then join and part them, keeping the parent link and the child list in
 * step. Changes to structure, data and attributes raise version_ and, once a listener is set, go
 * to it as records. Adding a node may move the array, so ids, not Node pointers, must be held
 * across any call that can add one. Readers accept unknown ids and answer with 0, null or an empty
 * value.
 */
#include "engine/renderer/node_tree.h"

#include <algorithm>

namespace renderer {

namespace {

// Gives the readers something to return by reference for an unknown id. The string is never
// destroyed, so the reference holds even while the process exits.
const std::string& EmptyText() {
  static const std::string* const empty = new std::string();
  return *empty;
}

// Lowers A to Z and nothing else, whatever the locale: "DiV" becomes "div", while the bytes of
// multi-byte UTF-8 characters pass through untouched.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

}  // namespace

// The document must be the first node added: that gives it id 1, and methods such as Body() and
// Create() find it by kDocumentId. A document node's data holds its content type.
NodeTree::NodeTree() {
  Node document;
  document.type = kDocumentNode;
  document.data = "text/html";
  Add(std::move(document));
}

NodeTree::~NodeTree() = default;

// The id is the array's size after the push, so the first node gets 1. Detaching a node leaves it
// in the array, which is why a removed node keeps its id and can be inserted again. Pointers from
// Get() may dangle after this call.
int NodeTree::Add(Node node) {
  ++version_;
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size());
}

// Builds each top-level subtree detached and then inserts its root, so a whole subtree arrives
// under the document in one insertion.
void NodeTree::AppendParsedDocument(const DomNode& document) {
  for (const auto& child : document.children) {
    const int id = Import(*child);
    if (id)
      InsertBefore(kDocumentId, id, 0);
  }
}

// Creates the nodes now but leaves them unattached, and lists in document order where each one
// goes. A step's parent comes before the steps of its children, so replaying them in order finds
// every parent ready. For a div holding text, the steps are the div under the given parent, then
// the text under the div.
void NodeTree::ImportForParser(const DomNode& source, int parent, std::vector<ParserStep>* steps) {
  for (const auto& child : source.children) {
    // A template's children are its contents, never the parser's steps.
    const bool whole = child->type == DomNode::Type::kElement &&
                       (child->name == "script" || child->name == "style" ||
                        child->name == "title" || child->name == "textarea" ||
                        (child->name == "template" && child->namespace_uri == kHtmlNamespace));
    if (whole) {
      // These elements arrive with their content already inside, in a single step. A script is
      // thus complete when it is inserted, and no step exists for its text.
      steps->push_back({Import(*child), parent});
      continue;
    }
    const int id = ImportOne(*child, kDocumentId);
    if (!id)
      continue;
    steps->push_back({id, parent});
    // The parser caps nesting, so this recursion is bounded.
    ImportForParser(*child, id, steps);
  }
}

// Looks only inside the document's first element child, and answers 0 if that has no body or if
// the document has no element at all.
int NodeTree::Body() const {
  for (const int root : children(kDocumentId)) {
    if (type(root) != kElementNode)
      continue;
    for (const int child : children(root)) {
      if (name(child) == "body")
        return child;
    }
    return 0;
  }
  return 0;
}

// Copies one parsed node without its children or parent link. A nested document node has no
// counterpart here and gives 0, which callers take as nothing to add.
int NodeTree::ImportOne(const DomNode& source, int document) {
  Node node;
  node.document = document;
  switch (source.type) {
    case DomNode::Type::kElement:
      node.type = kElementNode;
      node.name = source.name;
      node.namespace_index = NamespaceIndex(source.namespace_uri);
      node.attributes = source.attributes;
      break;
    case DomNode::Type::kText:
      node.type = kTextNode;
      node.data = source.text;
      break;
    case DomNode::Type::kComment:
      node.type = kCommentNode;
      node.data = source.text;
      break;
    case DomNode::Type::kDoctype:
      node.type = kDoctypeNode;
      node.name = source.name;
      // A doctype keeps its public id in data, as CreateDoctype() does, and its system id in a
      // field of its own.
      node.data = source.text;
      node.system_id = source.system_id;
      break;
    case DomNode::Type::kDocument:
      return 0;
  }
  return Add(std::move(node));
}

int NodeTree::Import(const DomNode& source) {
  return ImportTree(source, 0);
}

// The owner document is taken from the parent, so nodes inside a template's contents come to
// belong to the inert document rather than the main one. With parent 0 the root belongs to the
// main document and stays detached. The links are written directly, without records.
int NodeTree::ImportTree(const DomNode& source, int parent) {
  const int document = parent ? this->document(parent) : kDocumentId;
  const int id = ImportOne(source, document);
  if (!id)
    return 0;
  if (parent) {
    // Ids rather than references: Add() may move the nodes.
    Get(id)->parent = parent;
    Get(parent)->children.push_back(id);
  }
  const bool is_template = source.type == DomNode::Type::kElement && source.name == "template" &&
                           source.namespace_uri == kHtmlNamespace;
  // A template's parsed children go into its contents fragment, so children() of the template
  // stays empty and walks over the main tree don't enter them.
  const int holder = is_template ? TemplateContent(id) : id;
  // The parser caps nesting, so this recursion is bounded.
  for (const auto& child : source.children)
    ImportTree(*child, holder);
  return id;
}

// A short form for the main document. For text and comments the name argument is their data, and
// for a fragment it is ignored. Other types give 0.
int NodeTree::Create(int type, std::string_view name) {
  switch (type) {
    case kElementNode:
      return CreateElement(kDocumentId, kHtmlNamespace, "", Lower(name));
    case kTextNode:
    case kCommentNode:
      return CreateCharacterData(kDocumentId, type, name);
    case kFragmentNode:
      return CreateFragment(kDocumentId);
    default:
      return 0;
  }
}

// Takes the name as given, so lowering it is up to the caller, as Create() does. Like the other
// creators, it gives 0 unless the document id names a document node. The type is left at Node's
// default.
int NodeTree::CreateElement(int document,
                            std::string_view namespace_uri,
                            std::string_view prefix,
                            std::string_view local_name) {
  if (type(document) != kDocumentNode)
    return 0;
  Node node;
  node.document = document;
  node.name = std::string(local_name);
  node.namespace_index = NamespaceIndex(namespace_uri);
  node.prefix = std::string(prefix);
  return Add(std::move(node));
}

int NodeTree::CreateCharacterData(int document, int type, std::string_view data) {
  if (this->type(document) != kDocumentNode ||
      (type != kTextNode && type != kCdataSectionNode && type != kCommentNode)) {
    return 0;
  }
  Node node;
  node.type = type;
  node.document = document;
  node.data = std::string(data);
  return Add(std::move(node));
}

int NodeTree::CreateProcessingInstruction(int document,
                                          std::string_view target,
                                          std::string_view data) {
  if (type(document) != kDocumentNode)
    return 0;
  Node node;
  node.type = kProcessingInstructionNode;
  node.document = document;
  node.name = std::string(target);
  node.data = std::string(data);
  return Add(std::move(node));
}

int NodeTree::CreateDoctype(int document,
                            std::string_view name,
                            std::string_view public_id,
                            std::string_view system_id) {
  if (type(document) != kDocumentNode)
    return 0;
  Node node;
  node.type = kDoctypeNode;
  node.document = document;
  node.name = std::string(name);
  node.data = std::string(public_id);
  node.system_id = std::string(system_id);
  return Add(std::move(node));
}

int NodeTree::CreateFragment(int document) {
  if (type(document) != kDocumentNode)
    return 0;
  Node node;
  node.type = kFragmentNode;
  node.document = document;
  return Add(std::move(node));
}

// A document is its own owner. Its id is not known until Add() returns, so the owner is set
// afterwards.
int NodeTree::CreateDocument(bool html, std::string_view content_type) {
  Node node;
  node.type = kDocumentNode;
  node.html = html;
  node.data = std::string(content_type);
  const int id = Add(std::move(node));
  Get(id)->document = id;
  return id;
}

// Copies a node, or with deep its whole subtree, and leaves the copy detached. Document 0 means
// the source's own document; any other id must name a document. No records are sent, as the copy
// is not in a tree yet.
int NodeTree::Clone(int id, bool deep, int document) {
  if (!IsValid(id) || (document && type(document) != kDocumentNode))
    return 0;
  if (!document)
    document = this->document(id);
  // Iterative: a script can nest nodes deeper than the native stack would take.
  const int root = CopyOne(id, document);
  if (!deep)
    return root;
  std::vector<std::pair<int, int>> pending = {{id, root}};
  while (!pending.empty()) {
    const auto [source, copy] = pending.back();
    pending.pop_back();
    // Read from the copy rather than taken from the argument: a copied document owns its own
    // children, and copied template contents belong to an inert document.
    const int copy_document = this->document(copy);
    // Copied, not referenced, because CopyOne() adds nodes and may move the one that holds this
    // list.
    const std::vector<int> children = Get(source)->children;
    for (const int child : children) {
      const int child_copy = CopyOne(child, copy_document);
      Get(child_copy)->parent = copy;
      Get(copy)->children.push_back(child_copy);
      pending.emplace_back(child, child_copy);
    }
    // A template's copy gets copies of its contents.
    if (type(source) == kElementNode && Get(source)->template_content) {
      // The element test matters, because fragments and documents use template_content for other
      // links. TemplateContent() first makes an empty fragment for the copy, which the loop then
      // fills like any other pair.
      const int contents = Get(source)->template_content;
      const int copied = TemplateContent(copy);
      pending.emplace_back(contents, copied);
    }
  }
  return root;
}

// Needs a valid id. Parent, children, template contents, resource and frame are not copied. The
// started mark is, so a clone of a script that has started counts as started too.
int NodeTree::CopyOne(int id, int document) {
  const Node* source = Get(id);
  // A document goes through CreateDocument() so that the copy owns itself instead of belonging to
  // the document passed in.
  if (source->type == kDocumentNode)
    return CreateDocument(source->html, source->data);
  Node copy;
  copy.type = source->type;
  copy.document = document;
  copy.name = source->name;
  copy.namespace_index = source->namespace_index;
  copy.prefix = source->prefix;
  copy.data = source->data;
  copy.system_id = source->system_id;
  copy.attributes = source->attributes;
  copy.script_started = source->script_started;
  return Add(std::move(copy));
}

// The answer 0 for an unknown id lets callers test for a wanted type without first checking that
// the id is valid.
int NodeTree::type(int id) const {
  const Node* node = Get(id);
  return node ? node->type : 0;
}

const std::string& NodeTree::name(int id) const {
  const Node* node = Get(id);
  return node && (node->type == kElementNode || node->type == kDoctypeNode ||
                  node->type == kProcessingInstructionNode)
             ? node->name
             : EmptyText();
}

const std::string& NodeTree::namespace_uri(int id) const {
  const Node* node = Get(id);
  return node ? namespaces_[static_cast<size_t>(node->namespace_index)] : EmptyText();
}

const std::string& NodeTree::prefix(int id) const {
  const Node* node = Get(id);
  return node ? node->prefix : EmptyText();
}

const std::string& NodeTree::data(int id) const {
  const Node* node = Get(id);
  return node ? node->data : EmptyText();
}

// Ignores nodes without character data, so a doctype's public id or a document's content type
// can't be changed here. Setting the same text again still counts as a change and is told. The
// replaced offset and count are passed on to the listener as they came.
void NodeTree::set_data(int id, std::string data, int replaced_offset, int replaced_count) {
  Node* node = Get(id);
  if (node && (node->type == kTextNode || node->type == kCdataSectionNode ||
               node->type == kCommentNode || node->type == kProcessingInstructionNode)) {
    // Told once the data is the new one, so that a listener reads it.
    std::optional<std::string> old_value;
    // The old text is copied only if someone listens, because the move below would otherwise lose
    // it.
    if (mutation_listener_)
      old_value = node->data;
    node->data = std::move(data);
    ++version_;
    if (mutation_listener_) {
      Notify({.type = MutationRecord::Type::kCharacterData,
              .target = id,
              .old_value = std::move(old_value),
              .data_offset = replaced_offset,
              .data_count = replaced_count});
    }
  }
}

const std::string& NodeTree::system_id(int id) const {
  const Node* node = Get(id);
  return node ? node->system_id : EmptyText();
}

int NodeTree::document(int id) const {
  const Node* node = Get(id);
  return node ? node->document : 0;
}

// Answers for any node through its owner document, and for a document through itself, as it is its
// own owner.
bool NodeTree::IsHtmlDocument(int id) const {
  const Node* document = Get(this->document(id));
  return document && document->html;
}

// Changes the owner of a node and its descendants without moving them. Documents are refused,
// since each must remain its own owner. It walks child lists only, so template contents stay with
// their inert document.
void NodeTree::Adopt(int id, int document) {
  if (!IsValid(id) || type(document) != kDocumentNode || type(id) == kDocumentNode)
    return;
  std::vector<int> pending = {id};
  while (!pending.empty()) {
    Node* node = Get(pending.back());
    pending.pop_back();
    node->document = document;
    pending.insert(pending.end(), node->children.begin(), node->children.end());
  }
  ++version_;
}

// Gives the contents fragment of an HTML template, making it at the first request, and 0 for other
// nodes. The template_content field has three uses: on a template it names the contents, on the
// contents it names the template, and on a document it names the inert document.
int NodeTree::TemplateContent(int id) {
  Node* node = Get(id);
  if (!node || node->type != kElementNode || node->name != "template" || !IsHtmlElement(*node)) {
    return 0;
  }
  if (node->template_content)
    return node->template_content;
  // The contents belong to an inert document, one per document (the inert one is its own).
  const int document = node->document;
  int inert = Get(document)->template_content;
  if (!inert) {
    inert = CreateDocument(Get(document)->html, Get(document)->data);
    // Pointing the inert document at itself lets templates nested inside template contents reuse
    // it, instead of starting an endless chain of inert documents.
    Get(inert)->template_content = inert;
    Get(document)->template_content = inert;
  }
  const int contents = CreateFragment(inert);
  // Looked up again by id, since creating the document and the fragment may have moved the nodes.
  // The link back from the contents lets CheckInsertion() climb from them to the template.
  Get(id)->template_content = contents;
  Get(contents)->template_content = id;
  return contents;
}

// Stores each namespace once and lets nodes hold a small index. Entries are appended here and not
// removed, so indexes already held by nodes stay right.
int NodeTree::NamespaceIndex(std::string_view namespace_uri) {
  const auto at = std::find(namespaces_.begin(), namespaces_.end(), namespace_uri);
  if (at != namespaces_.end())
    return static_cast<int>(at - namespaces_.begin());
  namespaces_.emplace_back(namespace_uri);
  return static_cast<int>(namespaces_.size() - 1);
}

int NodeTree::Root(int id) const {
  if (!IsValid(id))
    return 0;
  int root = id;
  while (const int up = parent(root))
    root = up;
  return root;
}

int NodeTree::parent(int id) const {
  const Node* node = Get(id);
  return node ? node->parent : 0;
}

const std::vector<int>& NodeTree::children(int id) const {
  static const std::vector<int>* const none = new std::vector<int>();
  const Node* node = Get(id);
  return node ? node->children : *none;
}

// Needs a valid id and does nothing for a node without a parent. It tells no listener: callers
// that send a record must read the siblings first, because they can't be found once the links are
// cut.
void NodeTree::Detach(int id) {
  Node* node = Get(id);
  if (!node->parent)
    return;
  std::vector<int>& siblings = Get(node->parent)->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  node->parent = 0;
  ++version_;
}

// Moves a node before reference, or to the end when reference is 0. It checks only what would
// break the tree itself, such as a cycle or a parent that can't hold children; CheckInsertion()
// holds the DOM's stricter rules. With notify false the record of the insertion is left out, but
// the records for leaving an old place are still sent.
NodeTree::InsertResult NodeTree::InsertBefore(int parent, int child, int reference, bool notify) {
  if (!IsValid(parent) || !IsValid(child) || (reference && !IsValid(reference)))
    return InsertResult::kInvalidNode;
  const int parent_type = type(parent);
  if ((parent_type != kElementNode && parent_type != kDocumentNode &&
       parent_type != kFragmentNode) ||
      type(child) == kDocumentNode || Contains(child, parent)) {
    return InsertResult::kHierarchyError;
  }
  if (reference && this->parent(reference) != parent)
    return InsertResult::kNotFound;
  // The node already stands where it is asked to go, so nothing moves and no record is sent.
  if (reference == child)
    return InsertResult::kInserted;
  // What stood before the place, before anything moves.
  const int previous = reference ? PreviousSibling(reference)
                                 : (children(parent).empty() ? 0 : children(parent).back());
  std::vector<int> inserted;
  if (type(child) == kFragmentNode) {
    // A copy, because each Detach() below shortens the fragment's own list. The fragment stays
    // behind empty, and an empty one changes nothing.
    inserted = children(child);
    if (inserted.empty())
      return InsertResult::kInserted;
    for (const int node : inserted)
      Detach(node);
    if (mutation_listener_)
      Notify({.target = child, .removed = inserted});
  } else {
    if (const int old_parent = this->parent(child); old_parent && mutation_listener_) {
      // Read before Detach(), after which both would be 0.
      const int old_previous = PreviousSibling(child);
      const int old_next = NextSibling(child);
      Detach(child);
      Notify({.target = old_parent,
              .removed = {child},
              .previous_sibling = old_previous,
              .next_sibling = old_next});
    } else {
      Detach(child);
    }
    inserted = {child};
  }
  const int parent_document = document(parent);
  for (const int node : inserted) {
    if (document(node) != parent_document)
      Adopt(node, parent_document);
    std::vector<int>& siblings = Get(parent)->children;
    // Searched again for each node, as an insertion shifts the list and invalidates iterators.
    // With children x, y and reference y, a fragment of a, b gives x, a, y and then x, a, b, y, so
    // the fragment's order is kept.
    const auto at =
        reference ? std::find(siblings.begin(), siblings.end(), reference) : siblings.end();
    siblings.insert(at, node);
    Get(node)->parent = parent;
  }
  ++version_;
  if (notify && mutation_listener_) {
    Notify({.target = parent,
            .added = std::move(inserted),
            .previous_sibling = previous,
            .next_sibling = reference});
  }
  return InsertResult::kInserted;
}

// Tests an insertion before child, or a replacement of it when replacing is set, and changes
// nothing. Here kInserted means that the move is allowed.
NodeTree::InsertResult NodeTree::CheckInsertion(int parent,
                                                int node,
                                                int child,
                                                bool replacing) const {
  const int parent_type = type(parent);
  if (parent_type != kElementNode && parent_type != kDocumentNode && parent_type != kFragmentNode) {
    return InsertResult::kHierarchyError;
  }
  // The node may not hold the parent, across template contents to their templates.
  for (int at = parent; IsValid(at);) {
    if (at == node)
      return InsertResult::kHierarchyError;
    const Node* here = Get(at);
    // A fragment that is a template's contents leads on to that template, so a template can't be
    // put inside its own contents. A plain fragment has no such link and ends the climb.
    at = here->parent ? here->parent : (here->type == kFragmentNode ? here->template_content : 0);
  }
  // Replacing with child 0 also fails here, since node 0 has no parent.
  if ((child || replacing) && this->parent(child) != parent)
    return InsertResult::kNotFound;
  const int node_type = type(node);
  switch (node_type) {
    case kElementNode:
    case kTextNode:
    case kCdataSectionNode:
    case kProcessingInstructionNode:
    case kCommentNode:
    case kDoctypeNode:
    case kFragmentNode:
      break;
    default:
      return InsertResult::kHierarchyError;
  }
  const bool text = node_type == kTextNode || node_type == kCdataSectionNode;
  if ((text && parent_type == kDocumentNode) ||
      (node_type == kDoctypeNode && parent_type != kDocumentNode)) {
    return InsertResult::kHierarchyError;
  }
  if (parent_type != kDocumentNode)
    return InsertResult::kInserted;
  return CheckDocumentChild(parent, node, child, replacing);
}

// Keeps a document to one element and one doctype, with the doctype first. With children doctype,
// html, a second element is refused, but replacing html by another element passes, because the
// replaced child is left out of the count.
NodeTree::InsertResult NodeTree::CheckDocumentChild(int document,
                                                    int node,
                                                    int child,
                                                    bool replacing) const {
  const std::vector<int>& siblings = children(document);
  const auto at = child ? std::find(siblings.begin(), siblings.end(), child) : siblings.end();
  // Of the document's children, those that stay: all but the replaced child.
  const auto counts = [&](int wanted) {
    return std::count_if(siblings.begin(), siblings.end(),
                         [&](int id) { return !(replacing && id == child) && type(id) == wanted; });
  };
  const auto doctype_after = [&] {
    // When inserting, child itself will follow the new node, so a doctype there counts. When
    // replacing, child goes away and the search starts after it.
    const auto from = replacing && at != siblings.end() ? at + 1 : at;
    return std::any_of(from, siblings.end(), [&](int id) { return type(id) == kDoctypeNode; });
  };
  const auto element_before = [&] {
    return std::any_of(siblings.begin(), at, [&](int id) { return type(id) == kElementNode; });
  };
  switch (type(node)) {
    case kFragmentNode: {
      const std::vector<int>& held = children(node);
      const auto elements =
          std::count_if(held.begin(), held.end(), [&](int id) { return type(id) == kElementNode; });
      const bool text = std::any_of(held.begin(), held.end(), [&](int id) {
        return type(id) == kTextNode || type(id) == kCdataSectionNode;
      });
      // A fragment may bring at most one element and no text, and that element must satisfy the
      // same rules as one inserted by itself.
      if (elements > 1 || text || (elements == 1 && (counts(kElementNode) || doctype_after())))
        return InsertResult::kHierarchyError;
      break;
    }
    case kElementNode:
      if (counts(kElementNode) || doctype_after())
        return InsertResult::kHierarchyError;
      break;
    case kDoctypeNode:
      // With child 0 the new doctype goes last, so an element anywhere in the document stands
      // before it and rules it out.
      if (counts(kDoctypeNode) || element_before() ||
          (!child && !replacing && counts(kElementNode))) {
        return InsertResult::kHierarchyError;
      }
      break;
    default:
      break;
  }
  return InsertResult::kInserted;
}

// The parent must be the child's actual parent, otherwise nothing changes and the answer is false.
// The node stays usable under its id afterwards.
bool NodeTree::Remove(int parent, int child, bool notify) {
  if (!IsValid(parent) || !IsValid(child) || this->parent(child) != parent)
    return false;
  if (!notify || !mutation_listener_) {
    Detach(child);
    return true;
  }
  const int previous = PreviousSibling(child);
  const int next = NextSibling(child);
  Detach(child);
  Notify(
      {.target = parent, .removed = {child}, .previous_sibling = previous, .next_sibling = next});
  return true;
}

// Sends one record for nodes both added and removed, which InsertBefore() and Remove() do not do
// on their own. It changes nothing in the tree and is silent when both lists are empty.
void NodeTree::NotifyChildList(int parent,
                               std::vector<int> added,
                               std::vector<int> removed,
                               int previous_sibling,
                               int next_sibling) {
  if (!mutation_listener_ || !IsValid(parent) || (added.empty() && removed.empty()))
    return;
  Notify({.target = parent,
          .added = std::move(added),
          .removed = std::move(removed),
          .previous_sibling = previous_sibling,
          .next_sibling = next_sibling});
}

// Searches the parent's list, so the cost grows with the number of siblings. The first child and a
// detached node both give 0.
int NodeTree::PreviousSibling(int id) const {
  const int parent = this->parent(id);
  if (!parent)
    return 0;
  const std::vector<int>& siblings = children(parent);
  const auto at = std::find(siblings.begin(), siblings.end(), id);
  return at == siblings.begin() || at == siblings.end() ? 0 : *(at - 1);
}

int NodeTree::NextSibling(int id) const {
  const int parent = this->parent(id);
  if (!parent)
    return 0;
  const std::vector<int>& siblings = children(parent);
  const auto at = std::find(siblings.begin(), siblings.end(), id);
  return at == siblings.end() || at + 1 == siblings.end() ? 0 : *(at + 1);
}

// The record carries the local name and namespace, not the prefix. An empty optional as old value
// means that the attribute did not exist before, unlike an empty string.
void NodeTree::NotifyAttribute(int id,
                               const Attribute& attribute,
                               std::optional<std::string> old_value) {
  if (!mutation_listener_)
    return;
  Notify({.type = MutationRecord::Type::kAttributes,
          .target = id,
          .attribute_name = attribute.name,
          .attribute_namespace = attribute.namespace_uri,
          .old_value = std::move(old_value)});
}

// A node contains itself here, which is how InsertBefore() refuses to put a node inside itself.
bool NodeTree::Contains(int ancestor, int node) const {
  if (!IsValid(ancestor))
    return false;
  for (int at = node; IsValid(at); at = parent(at)) {
    if (at == ancestor)
      return true;
  }
  return false;
}

// Finds the first attribute with this qualified name, or -1. On an HTML element in an HTML
// document "HREF" finds "href"; elsewhere case has to match.
int NodeTree::FindAttribute(int id, std::string_view name) const {
  const Node* node = Get(id);
  if (!node || node->type != kElementNode)
    return -1;
  const bool lower =
      IsHtmlElement(*node) && IsHtmlDocument(id) &&
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  std::string lowered;
  // The lowered copy is made only for names with capitals. It is declared outside this branch
  // because wanted is a view into it.
  if (lower)
    lowered = Lower(name);
  const std::string_view wanted = lower ? std::string_view(lowered) : name;
  for (size_t i = 0; i < node->attributes.size(); ++i) {
    const Attribute& attribute = node->attributes[i];
    // Without a prefix the qualified name is the local name, so the comparison needs no joined
    // string.
    const bool match =
        attribute.prefix.empty() ? attribute.name == wanted : attribute.QualifiedName() == wanted;
    if (match)
      return static_cast<int>(i);
  }
  return -1;
}

int NodeTree::FindAttributeNS(int id,
                              std::string_view namespace_uri,
                              std::string_view local_name) const {
  const Node* node = Get(id);
  if (!node || node->type != kElementNode)
    return -1;
  for (size_t i = 0; i < node->attributes.size(); ++i) {
    const Attribute& attribute = node->attributes[i];
    if (attribute.namespace_uri == namespace_uri && attribute.name == local_name)
      return static_cast<int>(i);
  }
  return -1;
}

// Null means no such attribute, while an attribute without text gives a pointer to an empty
// string. The pointer leads into the node, so use it before attributes change or nodes are added.
const std::string* NodeTree::GetAttribute(int id, std::string_view name) const {
  const int index = FindAttribute(id, name);
  return index < 0 ? nullptr : &Get(id)->attributes[static_cast<size_t>(index)].value;
}

// Overwrites the attribute found by qualified name or appends a new one. Setting an equal value
// still raises the version and is told.
void NodeTree::SetAttribute(int id, std::string_view name, std::string value) {
  Node* node = Get(id);
  if (!node || node->type != kElementNode)
    return;
  ++version_;
  const int index = FindAttribute(id, name);
  if (index >= 0) {
    Attribute& attribute = node->attributes[static_cast<size_t>(index)];
    // Sent before the assignment, while attribute.value is still the old text that the record
    // copies.
    NotifyAttribute(id, attribute, attribute.value);
    attribute.value = std::move(value);
    return;
  }
  // A new name is lowered under the same condition that FindAttribute() uses, so that later
  // lookups in any case find it.
  const bool lower = IsHtmlElement(*node) && IsHtmlDocument(id);
  Attribute added{lower ? Lower(name) : std::string(name), std::move(value), "", ""};
  NotifyAttribute(id, added, std::nullopt);
  node->attributes.push_back(std::move(added));
}

bool NodeTree::RemoveAttribute(int id, std::string_view name) {
  const int index = FindAttribute(id, name);
  if (index < 0)
    return false;
  auto& attributes = Get(id)->attributes;
  // Must come before the erase, which destroys the name and value that the record is built from.
  NotifyAttribute(id, attributes[static_cast<size_t>(index)],
                  attributes[static_cast<size_t>(index)].value);
  attributes.erase(attributes.begin() + index);
  ++version_;
  return true;
}

const std::string* NodeTree::GetAttributeNS(int id,
                                            std::string_view namespace_uri,
                                            std::string_view local_name) const {
  const int index = FindAttributeNS(id, namespace_uri, local_name);
  return index < 0 ? nullptr : &Get(id)->attributes[static_cast<size_t>(index)].value;
}

// Matches by namespace and local name, so an existing attribute keeps its prefix and the one
// passed in is used only for a new attribute. The names are taken without changing their case.
void NodeTree::SetAttributeNS(int id,
                              std::string_view namespace_uri,
                              std::string_view prefix,
                              std::string_view local_name,
                              std::string value) {
  Node* node = Get(id);
  if (!node || node->type != kElementNode)
    return;
  ++version_;
  const int index = FindAttributeNS(id, namespace_uri, local_name);
  if (index >= 0) {
    Attribute& attribute = node->attributes[static_cast<size_t>(index)];
    NotifyAttribute(id, attribute, attribute.value);
    attribute.value = std::move(value);
    return;
  }
  Attribute added{std::string(local_name), std::move(value), std::string(namespace_uri),
                  std::string(prefix)};
  NotifyAttribute(id, added, std::nullopt);
  node->attributes.push_back(std::move(added));
}

bool NodeTree::RemoveAttributeNS(int id,
                                 std::string_view namespace_uri,
                                 std::string_view local_name) {
  const int index = FindAttributeNS(id, namespace_uri, local_name);
  if (index < 0)
    return false;
  auto& attributes = Get(id)->attributes;
  NotifyAttribute(id, attributes[static_cast<size_t>(index)],
                  attributes[static_cast<size_t>(index)].value);
  attributes.erase(attributes.begin() + index);
  ++version_;
  return true;
}

const NodeTree::Attributes& NodeTree::attributes(int id) const {
  static const Attributes* const none = new Attributes();
  const Node* node = Get(id);
  return node ? node->attributes : *none;
}

// Joins the text and CDATA below a node in document order, or gives the node's own data if it is
// one of these. Comments add nothing, so "a", a comment and "b" give "ab".
std::string NodeTree::TextContent(int id) const {
  std::string text;
  if (IsValid(id))
    AppendText(id, &text);
  return text;
}

void NodeTree::AppendText(int id, std::string* out) const {
  // Iterative, as Clone().
  std::vector<int> pending = {id};
  while (!pending.empty()) {
    const Node* node = Get(pending.back());
    pending.pop_back();
    if (node->type == kTextNode || node->type == kCdataSectionNode) {
      out->append(node->data);
      continue;
    }
    // Pushed in reverse because the last entry is taken first: children a, b go in as b, a and
    // come out as a, b.
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
}

const std::string& NodeTree::resource(int id) const {
  const Node* node = Get(id);
  return node ? node->resource : EmptyText();
}

// Does not raise version_ and tells no listener, like the setters for the started mark and the
// frame. Unknown ids are ignored.
void NodeTree::set_resource(int id, std::string text) {
  if (Node* node = Get(id))
    node->resource = std::move(text);
}

// Removes the first sheet with this key and leaves any later one with the same key in place, so
// each call undoes at most one insertion.
bool NodeTree::RemoveInsertedStyleSheet(std::string_view key) {
  const auto it = std::find_if(inserted_sheets_.begin(), inserted_sheets_.end(),
                               [&](const InsertedStyleSheet& sheet) { return sheet.key == key; });
  if (it == inserted_sheets_.end())
    return false;
  inserted_sheets_.erase(it);
  return true;
}

bool NodeTree::script_started(int id) const {
  const Node* node = Get(id);
  return node && node->script_started;
}

void NodeTree::set_script_started(int id) {
  if (Node* node = Get(id))
    node->script_started = true;
}

// Marks the scripts in a subtree, the root included, by name and in any namespace. Scripts inside
// template contents are not reached, as those are not in the child lists.
void NodeTree::MarkScriptsStarted(int root) {
  if (!IsValid(root))
    return;
  // Iterative, as Clone().
  std::vector<int> pending = {root};
  while (!pending.empty()) {
    Node* node = Get(pending.back());
    pending.pop_back();
    if (node->type == kElementNode && node->name == "script")
      node->script_started = true;
    pending.insert(pending.end(), node->children.begin(), node->children.end());
  }
}

int NodeTree::frame(int id) const {
  const Node* node = Get(id);
  return node ? node->frame : 0;
}

void NodeTree::set_frame(int id, int routing_id) {
  if (Node* node = Get(id))
    node->frame = routing_id;
}

}  // namespace renderer
