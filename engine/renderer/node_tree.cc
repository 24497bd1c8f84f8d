#include "engine/renderer/node_tree.h"

#include <algorithm>

namespace renderer {

namespace {

const std::string& EmptyText() {
  static const std::string* const empty = new std::string();
  return *empty;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

}  // namespace

NodeTree::NodeTree() {
  Node document;
  document.type = kDocumentNode;
  Add(std::move(document));
}

NodeTree::~NodeTree() = default;

int NodeTree::Add(Node node) {
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size());
}

void NodeTree::AppendParsedDocument(const DomNode& document) {
  for (const auto& child : document.children) {
    const int id = Import(*child);
    if (id)
      InsertBefore(kDocumentId, id, 0);
  }
}

void NodeTree::ImportForParser(const DomNode& source, int parent, std::vector<ParserStep>* steps) {
  for (const auto& child : source.children) {
    const bool whole = child->type == DomNode::Type::kElement &&
                       (child->name == "script" || child->name == "style" ||
                        child->name == "title" || child->name == "textarea");
    if (whole) {
      steps->push_back({Import(*child), parent});
      continue;
    }
    DomNode shallow;
    shallow.type = child->type;
    shallow.name = child->name;
    shallow.text = child->text;
    shallow.attributes = child->attributes;
    const int id = Import(shallow);
    if (!id)
      continue;
    steps->push_back({id, parent});
    // The parser caps nesting, so this recursion is bounded.
    ImportForParser(*child, id, steps);
  }
}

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

int NodeTree::Import(const DomNode& source) {
  Node node;
  switch (source.type) {
    case DomNode::Type::kElement:
      node.type = kElementNode;
      node.name = source.name;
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
    case DomNode::Type::kDocument:
    case DomNode::Type::kDoctype:
      return 0;
  }
  const int id = Add(std::move(node));
  for (const auto& child : source.children) {
    const int child_id = Import(*child);
    if (child_id) {
      // Ids rather than references: Add() may move the nodes.
      Get(child_id)->parent = id;
      Get(id)->children.push_back(child_id);
    }
  }
  return id;
}

int NodeTree::Create(int type, std::string_view name) {
  Node node;
  node.type = type;
  switch (type) {
    case kElementNode:
      node.name = Lower(name);
      break;
    case kTextNode:
    case kCommentNode:
      node.data = std::string(name);
      break;
    case kFragmentNode:
      break;
    default:
      return 0;
  }
  return Add(std::move(node));
}

int NodeTree::Clone(int id, bool deep) {
  if (!IsValid(id) || type(id) == kDocumentNode)
    return 0;
  // Iterative: a script can nest nodes deeper than the native stack would take.
  const int root = CopyOne(id);
  if (!deep)
    return root;
  std::vector<std::pair<int, int>> pending = {{id, root}};
  while (!pending.empty()) {
    const auto [source, copy] = pending.back();
    pending.pop_back();
    const std::vector<int> children = Get(source)->children;
    for (const int child : children) {
      const int child_copy = CopyOne(child);
      Get(child_copy)->parent = copy;
      Get(copy)->children.push_back(child_copy);
      pending.emplace_back(child, child_copy);
    }
  }
  return root;
}

int NodeTree::CopyOne(int id) {
  const Node* source = Get(id);
  Node copy;
  copy.type = source->type;
  copy.name = source->name;
  copy.data = source->data;
  copy.attributes = source->attributes;
  copy.script_started = source->script_started;
  return Add(std::move(copy));
}

int NodeTree::type(int id) const {
  const Node* node = Get(id);
  return node ? node->type : 0;
}

const std::string& NodeTree::name(int id) const {
  const Node* node = Get(id);
  return node && node->type == kElementNode ? node->name : EmptyText();
}

const std::string& NodeTree::data(int id) const {
  const Node* node = Get(id);
  return node ? node->data : EmptyText();
}

void NodeTree::set_data(int id, std::string data) {
  Node* node = Get(id);
  if (node && (node->type == kTextNode || node->type == kCommentNode))
    node->data = std::move(data);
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

void NodeTree::Detach(int id) {
  Node* node = Get(id);
  if (!node->parent)
    return;
  std::vector<int>& siblings = Get(node->parent)->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  node->parent = 0;
}

NodeTree::InsertResult NodeTree::InsertBefore(int parent, int child, int reference) {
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
  if (reference == child)
    return InsertResult::kInserted;
  if (type(child) == kFragmentNode) {
    const std::vector<int> moved = children(child);
    for (const int node : moved)
      InsertBefore(parent, node, reference);
    return InsertResult::kInserted;
  }
  Detach(child);
  std::vector<int>& siblings = Get(parent)->children;
  const auto at =
      reference ? std::find(siblings.begin(), siblings.end(), reference) : siblings.end();
  siblings.insert(at, child);
  Get(child)->parent = parent;
  return InsertResult::kInserted;
}

bool NodeTree::Remove(int parent, int child) {
  if (!IsValid(parent) || !IsValid(child) || this->parent(child) != parent)
    return false;
  Detach(child);
  return true;
}

bool NodeTree::Contains(int ancestor, int node) const {
  if (!IsValid(ancestor))
    return false;
  for (int at = node; IsValid(at); at = parent(at)) {
    if (at == ancestor)
      return true;
  }
  return false;
}

const std::string* NodeTree::GetAttribute(int id, std::string_view name) const {
  const Node* node = Get(id);
  if (!node)
    return nullptr;
  const std::string lower = Lower(name);
  for (const auto& [key, value] : node->attributes) {
    if (key == lower)
      return &value;
  }
  return nullptr;
}

void NodeTree::SetAttribute(int id, std::string_view name, std::string value) {
  Node* node = Get(id);
  if (!node || node->type != kElementNode)
    return;
  const std::string lower = Lower(name);
  for (auto& [key, old] : node->attributes) {
    if (key == lower) {
      old = std::move(value);
      return;
    }
  }
  node->attributes.emplace_back(lower, std::move(value));
}

bool NodeTree::RemoveAttribute(int id, std::string_view name) {
  Node* node = Get(id);
  if (!node)
    return false;
  const std::string lower = Lower(name);
  auto& attributes = node->attributes;
  const auto it = std::find_if(attributes.begin(), attributes.end(),
                               [&](const auto& attribute) { return attribute.first == lower; });
  if (it == attributes.end())
    return false;
  attributes.erase(it);
  return true;
}

const NodeTree::Attributes& NodeTree::attributes(int id) const {
  static const Attributes* const none = new Attributes();
  const Node* node = Get(id);
  return node ? node->attributes : *none;
}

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
    if (node->type == kTextNode) {
      out->append(node->data);
      continue;
    }
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
}

const std::string& NodeTree::resource(int id) const {
  const Node* node = Get(id);
  return node ? node->resource : EmptyText();
}

void NodeTree::set_resource(int id, std::string text) {
  if (Node* node = Get(id))
    node->resource = std::move(text);
}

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
