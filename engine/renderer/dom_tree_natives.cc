#include "engine/renderer/dom_tree_natives.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/renderer/html_document.h"
#include "engine/renderer/node_tree.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/selector.h"

namespace content {

namespace {

using renderer::NodeTree;
using Info = v8::FunctionCallbackInfo<v8::Value>;

v8::Local<v8::String> V8String(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, static_cast<size_t>(text.length())) : std::string();
}

RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// The tree of the caller's document; null once the document has gone (the call then answers
// as for a node that does not exist).
NodeTree* TreeOf(const Info& info) {
  RenderFrame* frame = LinkOf(info)->frame;
  return frame ? frame->node_tree() : nullptr;
}

int Id(const Info& info, int index) {
  return info[index]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
}

// What the main world's DOM script hears of a change another world made.
enum class TreeChange { kInserted = 0, kRemoved = 1, kAttribute = 2 };

void PassOnChange(const Info& info, TreeChange change, int id, v8::Local<v8::Value> name) {
  RenderFrame::NativeLink* link = LinkOf(info);
  if (!link->frame || link->world_id == kMainWorldId)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  link->frame->CallHook("treeChanged", {v8::Integer::New(isolate, static_cast<int>(change)),
                                        v8::Integer::New(isolate, id), name});
}

void Type(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->type(Id(info, 0)) : 0);
}

void Name(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(V8String(info.GetIsolate(), tree ? tree->name(Id(info, 0)) : ""));
}

void Data(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(V8String(info.GetIsolate(), tree ? tree->data(Id(info, 0)) : ""));
}

// (id, data, replaced offset, replaced count): the last two, when given, say what part the new
// data replaced.
void SetData(const Info& info) {
  if (NodeTree* tree = TreeOf(info)) {
    tree->set_data(Id(info, 0), Utf8(info.GetIsolate(), info[1]),
                   info[2]->IsNumber() ? Id(info, 2) : -1, info[3]->IsNumber() ? Id(info, 3) : 0);
  }
}

void Parent(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->parent(Id(info, 0)) : 0);
}

void Children(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      IdArray(info.GetIsolate(), tree ? tree->children(Id(info, 0)) : std::vector<int>()));
}

// Every element at or below the node, in document order: the walks of selectors and of the
// engine's own document scans, done here rather than one child list at a time.
void Elements(const Info& info) {
  NodeTree* tree = TreeOf(info);
  std::vector<int> elements;
  if (tree) {
    std::vector<int> pending = {Id(info, 0)};
    while (!pending.empty()) {
      const int id = pending.back();
      pending.pop_back();
      if (tree->type(id) == NodeTree::kElementNode)
        elements.push_back(id);
      const std::vector<int>& children = tree->children(id);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
  info.GetReturnValue().Set(IdArray(info.GetIsolate(), elements));
}

// (root, names, attribute, value, first): the elements below the root, in document order, that
// the engine and the document's own lookups look for, found here rather than by a walk of every
// element in script. `names` (space-separated) keeps only HTML elements of those local names;
// `attribute` keeps those that have it, with `value` when that is a string; `first` stops at the
// first found.
void Select(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<int> found;
  if (!tree) {
    info.GetReturnValue().Set(IdArray(isolate, found));
    return;
  }
  const int root = Id(info, 0);
  std::vector<std::string> names;
  {
    const std::string list = Utf8(isolate, info[1]);
    for (size_t at = 0; at < list.size();) {
      const size_t end = std::min(list.find(' ', at), list.size());
      if (end > at)
        names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  }
  const std::string attribute = Utf8(isolate, info[2]);
  const bool match_value = info[3]->IsString();
  const std::string value = match_value ? Utf8(isolate, info[3]) : std::string();
  const bool first = info[4]->BooleanValue(isolate);
  std::vector<int> pending(tree->children(root).rbegin(), tree->children(root).rend());
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    if (tree->type(id) != NodeTree::kElementNode)
      continue;
    const std::vector<int>& children = tree->children(id);
    pending.insert(pending.end(), children.rbegin(), children.rend());
    if (!names.empty() && (tree->namespace_uri(id) != renderer::kHtmlNamespace ||
                           std::find(names.begin(), names.end(), tree->name(id)) == names.end())) {
      continue;
    }
    if (!attribute.empty()) {
      const std::string* actual = tree->GetAttribute(id, attribute);
      if (!actual || (match_value && *actual != value))
        continue;
    }
    found.push_back(id);
    if (first)
      break;
  }
  info.GetReturnValue().Set(IdArray(isolate, found));
}

// The selector list of argument `index`, parsed (or kept from before); null with the answer
// set to null when the text is no selector list, for the script to throw its SyntaxError.
std::shared_ptr<const renderer::SelectorList> SelectorArgument(const Info& info, int index) {
  std::shared_ptr<const renderer::SelectorList> list =
      renderer::SelectorList::ParseCached(Utf8(info.GetIsolate(), info[index]));
  if (!list)
    info.GetReturnValue().SetNull();
  return list;
}

// (root, selectors, first): the ids of the elements below the root that match, in tree order.
void SelectAll(const Info& info) {
  NodeTree* tree = TreeOf(info);
  std::shared_ptr<const renderer::SelectorList> list = SelectorArgument(info, 1);
  if (!list)
    return;
  info.GetReturnValue().Set(
      IdArray(info.GetIsolate(),
              tree ? list->Select(*tree, Id(info, 0), info[2]->BooleanValue(info.GetIsolate()))
                   : std::vector<int>()));
}

// (element, selectors): whether the element matches, scoped to itself.
void MatchesSelector(const Info& info) {
  NodeTree* tree = TreeOf(info);
  std::shared_ptr<const renderer::SelectorList> list = SelectorArgument(info, 1);
  if (!list)
    return;
  const int id = Id(info, 0);
  info.GetReturnValue().Set(tree && list->Matches(*tree, id, id));
}

// (element, selectors): the nearest inclusive ancestor that matches; 0 when none.
void Closest(const Info& info) {
  NodeTree* tree = TreeOf(info);
  std::shared_ptr<const renderer::SelectorList> list = SelectorArgument(info, 1);
  if (!list)
    return;
  info.GetReturnValue().Set(tree ? list->Closest(*tree, Id(info, 0)) : 0);
}

// (selectors): the specificity of each of its complex selectors, for the cascade.
void SelectorSpecificities(const Info& info) {
  std::shared_ptr<const renderer::SelectorList> list = SelectorArgument(info, 0);
  if (!list)
    return;
  std::vector<int> specificities;
  for (size_t i = 0; i < list->size(); ++i)
    specificities.push_back(static_cast<int>(list->specificity(i)));
  info.GetReturnValue().Set(IdArray(info.GetIsolate(), specificities));
}

// (element, selectors, index): whether complex selector `index` of the list matches the
// element, as a style rule's selector does (unscoped).
void MatchesSelectorAt(const Info& info) {
  NodeTree* tree = TreeOf(info);
  std::shared_ptr<const renderer::SelectorList> list = SelectorArgument(info, 1);
  if (!list)
    return;
  info.GetReturnValue().Set(
      tree &&
      list->MatchesOne(*tree, static_cast<size_t>(std::max(0, Id(info, 2))), Id(info, 0), 0));
}

void Create(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->Create(Id(info, 0), Utf8(info.GetIsolate(), info[1])) : 0);
}

// (document, namespace, prefix, local name): an element of another document than the frame's
// own, or of another namespace than HTML's.
void CreateElement(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().Set(tree ? tree->CreateElement(Id(info, 0), Utf8(isolate, info[1]),
                                                       Utf8(isolate, info[2]),
                                                       Utf8(isolate, info[3]))
                                 : 0);
}

// (document, type, data): text, a CDATA section or a comment.
void CreateData(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      tree ? tree->CreateCharacterData(Id(info, 0), Id(info, 1), Utf8(info.GetIsolate(), info[2]))
           : 0);
}

// (document, target, data)
void CreateProcessingInstruction(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().Set(tree ? tree->CreateProcessingInstruction(
                                       Id(info, 0), Utf8(isolate, info[1]), Utf8(isolate, info[2]))
                                 : 0);
}

// (document, name, public id, system id)
void CreateDoctype(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().Set(tree ? tree->CreateDoctype(Id(info, 0), Utf8(isolate, info[1]),
                                                       Utf8(isolate, info[2]),
                                                       Utf8(isolate, info[3]))
                                 : 0);
}

void CreateFragment(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->CreateFragment(Id(info, 0)) : 0);
}

// (html, content type)
void CreateDocument(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().Set(
      tree ? tree->CreateDocument(info[0]->BooleanValue(isolate), Utf8(isolate, info[1])) : 0);
}

// (id, deep, document: 0 the node's own)
void Clone(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      tree ? tree->Clone(Id(info, 0), info[1]->BooleanValue(info.GetIsolate()), Id(info, 2)) : 0);
}

void NamespaceUri(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      V8String(info.GetIsolate(), tree ? tree->namespace_uri(Id(info, 0)) : ""));
}

void Prefix(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(V8String(info.GetIsolate(), tree ? tree->prefix(Id(info, 0)) : ""));
}

void SystemId(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(V8String(info.GetIsolate(), tree ? tree->system_id(Id(info, 0)) : ""));
}

void Document(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->document(Id(info, 0)) : 0);
}

void IsHtmlDocument(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree && tree->IsHtmlDocument(Id(info, 0)));
}

void Adopt(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->Adopt(Id(info, 0), Id(info, 1));
}

void TemplateContent(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->TemplateContent(Id(info, 0)) : 0);
}

void Root(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->Root(Id(info, 0)) : 0);
}

void Version(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->version() : 0u);
}

// The sibling of the node on one side: +1 the next, -1 the previous; 0 when none.
void Sibling(const Info& info) {
  NodeTree* tree = TreeOf(info);
  const int id = Id(info, 0);
  const int parent = tree ? tree->parent(id) : 0;
  if (!parent) {
    info.GetReturnValue().Set(0);
    return;
  }
  const std::vector<int>& siblings = tree->children(parent);
  const auto at = std::find(siblings.begin(), siblings.end(), id);
  const bool next = Id(info, 1) > 0;
  if (next)
    info.GetReturnValue().Set(at + 1 < siblings.end() ? *(at + 1) : 0);
  else
    info.GetReturnValue().Set(at != siblings.begin() ? *(at - 1) : 0);
}

// The index-th child; 0 when none.
void ChildAt(const Info& info) {
  NodeTree* tree = TreeOf(info);
  const std::vector<int>& children = tree ? tree->children(Id(info, 0)) : std::vector<int>();
  const int index = Id(info, 1);
  info.GetReturnValue().Set(index >= 0 && static_cast<size_t>(index) < children.size()
                                ? children[static_cast<size_t>(index)]
                                : 0);
}

void ChildCount(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? static_cast<int>(tree->children(Id(info, 0)).size()) : 0);
}

void Insert(const Info& info) {
  NodeTree* tree = TreeOf(info);
  if (!tree) {
    info.GetReturnValue().Set(static_cast<int>(NodeTree::InsertResult::kInvalidNode));
    return;
  }
  const int child = Id(info, 1);
  // A fragment's children, taken before they move: those are what the document gains.
  const std::vector<int> inserted = tree->type(child) == NodeTree::kFragmentNode
                                        ? tree->children(child)
                                        : std::vector<int>{child};
  const NodeTree::InsertResult result = tree->InsertBefore(Id(info, 0), child, Id(info, 2));
  info.GetReturnValue().Set(static_cast<int>(result));
  if (result != NodeTree::InsertResult::kInserted)
    return;
  for (const int id : inserted)
    PassOnChange(info, TreeChange::kInserted, id, v8::Undefined(info.GetIsolate()));
}

// What a DOM insertion tells the DOM script: the outcome (NodeTree::InsertResult) in the low
// bits, then whether the node left a tree of the frame's document and whether the parent is in
// it, so that the main world follows frames and scripts without asking again.
constexpr int kLeftDocument = 4;
constexpr int kParentConnected = 8;

// Takes `node` out of its parent for a DOM insertion; kLeftDocument when that was in the frame's
// document.
int TakeOut(const Info& info, NodeTree* tree, int node, bool notify) {
  const int parent = tree->parent(node);
  if (!parent)
    return 0;
  const bool connected = tree->IsConnected(parent);
  tree->Remove(parent, node, notify);
  PassOnChange(info, TreeChange::kRemoved, node, v8::Undefined(info.GetIsolate()));
  return connected ? kLeftDocument : 0;
}

// Puts `node` (a fragment: its children) into `parent` before `reference`; the flags of an
// insertion. Its record is told unless `notify` is false; the node's removal from its old parent
// is always told.
int PutIn(const Info& info, NodeTree* tree, int parent, int node, int reference, bool notify) {
  const std::vector<int> inserted =
      tree->type(node) == NodeTree::kFragmentNode ? tree->children(node) : std::vector<int>{node};
  const int flags =
      tree->type(node) == NodeTree::kFragmentNode ? 0 : TakeOut(info, tree, node, true);
  tree->InsertBefore(parent, node, reference, notify);
  for (const int id : inserted)
    PassOnChange(info, TreeChange::kInserted, id, v8::Undefined(info.GetIsolate()));
  return flags | (tree->IsConnected(parent) ? kParentConnected : 0);
}

// (parent, node, child, replacing): CheckInsertion()'s outcome.
void CheckInsert(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      static_cast<int>(tree ? tree->CheckInsertion(Id(info, 0), Id(info, 1), Id(info, 2),
                                                   info[3]->BooleanValue(info.GetIsolate()))
                            : NodeTree::InsertResult::kInvalidNode));
}

// (parent, node, child, quiet): the DOM's pre-insert, checks and all, whose record is kept back
// when `quiet` (the caller tells its own); or, when `replacing`, its replace, whose flags also say
// whether the child left the frame's document, and whose record is one for the child and node.
void Insertion(const Info& info, bool replacing) {
  NodeTree* tree = TreeOf(info);
  if (!tree) {
    info.GetReturnValue().Set(static_cast<int>(NodeTree::InsertResult::kInvalidNode));
    return;
  }
  const int parent = Id(info, 0);
  const int node = Id(info, 1);
  const int child = Id(info, 2);
  const NodeTree::InsertResult result = tree->CheckInsertion(parent, node, child, replacing);
  if (result != NodeTree::InsertResult::kInserted) {
    info.GetReturnValue().Set(static_cast<int>(result));
    return;
  }
  if (!replacing) {
    // Before itself means before what follows it.
    const int reference = child == node ? tree->NextSibling(node) : child;
    info.GetReturnValue().Set(
        PutIn(info, tree, parent, node, reference, !info[3]->BooleanValue(info.GetIsolate())));
    return;
  }
  if (child == node) {
    info.GetReturnValue().Set(tree->IsConnected(parent) ? kParentConnected : 0);
    return;
  }
  int reference = tree->NextSibling(child);
  if (reference == node)
    reference = tree->NextSibling(node);
  const int previous = tree->PreviousSibling(child);
  std::vector<int> nodes =
      tree->type(node) == NodeTree::kFragmentNode ? tree->children(node) : std::vector<int>{node};
  const int flags = TakeOut(info, tree, child, false);
  info.GetReturnValue().Set(flags | PutIn(info, tree, parent, node, reference, false));
  tree->NotifyChildList(parent, std::move(nodes), {child}, previous, reference);
}

void PreInsert(const Info& info) {
  Insertion(info, false);
}

void Replace(const Info& info) {
  Insertion(info, true);
}

void Remove(const Info& info) {
  NodeTree* tree = TreeOf(info);
  const int child = Id(info, 1);
  const bool removed =
      tree && tree->Remove(Id(info, 0), child, !info[2]->BooleanValue(info.GetIsolate()));
  info.GetReturnValue().Set(removed);
  if (removed)
    PassOnChange(info, TreeChange::kRemoved, child, v8::Undefined(info.GetIsolate()));
}

std::vector<int> IdsOf(const Info& info, int index) {
  std::vector<int> ids;
  if (!info[index]->IsArray())
    return ids;
  v8::Local<v8::Array> list = info[index].As<v8::Array>();
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> value;
    if (list->Get(context, i).ToLocal(&value))
      ids.push_back(value->Int32Value(context).FromMaybe(0));
  }
  return ids;
}

// (parent, added, removed, previous, next): the record of a change of the parent's children that
// its quiet steps did not tell.
void NotifyChildList(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->NotifyChildList(Id(info, 0), IdsOf(info, 1), IdsOf(info, 2), Id(info, 3), Id(info, 4));
}

void Attribute(const Info& info) {
  NodeTree* tree = TreeOf(info);
  const std::string* value =
      tree ? tree->GetAttribute(Id(info, 0), Utf8(info.GetIsolate(), info[1])) : nullptr;
  if (value)
    info.GetReturnValue().Set(V8String(info.GetIsolate(), *value));
  else
    info.GetReturnValue().SetNull();
}

// What follows a change of the attribute `name` of element `id`.
void AttributeChanged(const Info& info, int id, const std::string& name) {
  PassOnChange(info, TreeChange::kAttribute, id, V8String(info.GetIsolate(), name));
  if (RenderFrame* frame = LinkOf(info)->frame)
    frame->DidChangeAttribute(name);
}

void SetAttribute(const Info& info) {
  NodeTree* tree = TreeOf(info);
  if (!tree)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  const int id = Id(info, 0);
  const std::string name = Utf8(isolate, info[1]);
  tree->SetAttribute(id, name, Utf8(isolate, info[2]));
  AttributeChanged(info, id, name);
  info.GetReturnValue().Set(tree->IsConnected(id));
}

void RemoveAttribute(const Info& info) {
  NodeTree* tree = TreeOf(info);
  const int id = Id(info, 0);
  const std::string name = Utf8(info.GetIsolate(), info[1]);
  const bool removed = tree && tree->RemoveAttribute(id, name);
  info.GetReturnValue().Set(removed);
  if (removed)
    AttributeChanged(info, id, name);
}

// [namespace, prefix, local name, value, …], in order; an empty namespace or prefix is none.
void Attributes(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<v8::Local<v8::Value>> values;
  if (tree) {
    for (const renderer::Attribute& attribute : tree->attributes(Id(info, 0))) {
      values.push_back(V8String(isolate, attribute.namespace_uri));
      values.push_back(V8String(isolate, attribute.prefix));
      values.push_back(V8String(isolate, attribute.name));
      values.push_back(V8String(isolate, attribute.value));
    }
  }
  info.GetReturnValue().Set(v8::Array::New(isolate, values.data(), values.size()));
}

void AttributeNS(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  const std::string* value =
      tree ? tree->GetAttributeNS(Id(info, 0), Utf8(isolate, info[1]), Utf8(isolate, info[2]))
           : nullptr;
  if (value)
    info.GetReturnValue().Set(V8String(isolate, *value));
  else
    info.GetReturnValue().SetNull();
}

// (id, namespace, prefix, local name, value)
void SetAttributeNS(const Info& info) {
  NodeTree* tree = TreeOf(info);
  if (!tree)
    return;
  v8::Isolate* isolate = info.GetIsolate();
  const int id = Id(info, 0);
  const std::string local_name = Utf8(isolate, info[3]);
  tree->SetAttributeNS(id, Utf8(isolate, info[1]), Utf8(isolate, info[2]), local_name,
                       Utf8(isolate, info[4]));
  AttributeChanged(info, id, local_name);
}

void RemoveAttributeNS(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  const int id = Id(info, 0);
  const std::string local_name = Utf8(isolate, info[2]);
  const bool removed = tree && tree->RemoveAttributeNS(id, Utf8(isolate, info[1]), local_name);
  info.GetReturnValue().Set(removed);
  if (removed)
    AttributeChanged(info, id, local_name);
}

void TextContent(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      V8String(info.GetIsolate(), tree ? tree->TextContent(Id(info, 0)) : std::string()));
}

void Connected(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree && tree->IsConnected(Id(info, 0)));
}

void Contains(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree && tree->Contains(Id(info, 0), Id(info, 1)));
}

void ScriptStarted(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree && tree->script_started(Id(info, 0)));
}

void SetScriptStarted(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->set_script_started(Id(info, 0));
}

void Frame(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->frame(Id(info, 0)) : 0);
}

void SetFrame(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->set_frame(Id(info, 0), Id(info, 1));
}

void Resource(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(
      V8String(info.GetIsolate(), tree ? tree->resource(Id(info, 0)) : std::string()));
}

void SetResource(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->set_resource(Id(info, 0), Utf8(info.GetIsolate(), info[1]));
}

// [text, "author" or "user", …]
void InsertedSheets(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<v8::Local<v8::Value>> values;
  if (tree) {
    for (const NodeTree::InsertedStyleSheet& sheet : tree->inserted_style_sheets()) {
      values.push_back(V8String(isolate, sheet.text));
      values.push_back(V8String(isolate, sheet.user_origin ? "user" : "author"));
    }
  }
  info.GetReturnValue().Set(v8::Array::New(isolate, values.data(), values.size()));
}

void ActiveElement(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(tree ? tree->active_element() : 0);
}

void SetActiveElement(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->set_active_element(Id(info, 0));
}

// The nodes of `html` parsed as the contents of a <`context`> element of `namespace`
// (innerHTML), not in the document yet. Their scripts are marked started: markup set into a
// document never runs script.
void ParseFragment(const Info& info) {
  NodeTree* tree = TreeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<int> ids;
  if (tree) {
    const std::vector<std::unique_ptr<renderer::DomNode>> nodes =
        renderer::ParseHtmlFragment(renderer::DecodeToUtf8(Utf8(isolate, info[0]), ""),
                                    Utf8(isolate, info[1]), Utf8(isolate, info[2]));
    for (const auto& node : nodes) {
      if (const int id = tree->Import(*node)) {
        tree->MarkScriptsStarted(id);
        ids.push_back(id);
      }
    }
  }
  info.GetReturnValue().Set(IdArray(isolate, ids));
}

void ReadyState(const Info& info) {
  NodeTree* tree = TreeOf(info);
  info.GetReturnValue().Set(V8String(info.GetIsolate(), tree ? tree->ready_state() : "loading"));
}

void SetReadyState(const Info& info) {
  if (NodeTree* tree = TreeOf(info))
    tree->set_ready_state(Utf8(info.GetIsolate(), info[0]));
}

void Url(const Info& info) {
  RenderFrame* frame = LinkOf(info)->frame;
  info.GetReturnValue().Set(V8String(info.GetIsolate(), frame ? frame->url() : ""));
}

void Hidden(const Info& info) {
  RenderFrame* frame = LinkOf(info)->frame;
  info.GetReturnValue().Set(frame && frame->hidden());
}

// Calls `hook` with the caller's four arguments in every other world of the frame; true when a
// listener of one of them cancelled the event. A listener may end the frame: the walk stops there.
bool FireInOtherWorlds(const Info& info, const char* hook) {
  RenderFrame::NativeLink* link = LinkOf(info);
  RenderFrame* frame = link->frame;
  if (!frame)
    return false;
  v8::Isolate* isolate = info.GetIsolate();
  bool cancelled = false;
  for (const int world_id : frame->GetWorldIds()) {
    if (world_id == link->world_id)
      continue;
    v8::Local<v8::Value> result;
    if (frame->CallWorldHook(world_id, hook, {info[0], info[1], info[2], info[3]})
            .ToLocal(&result) &&
        result->BooleanValue(isolate)) {
      cancelled = true;
    }
    if (!link->frame)
      break;
  }
  return cancelled;
}

// Input dispatched in the caller's world on node (id; 0 the window), fired in every other world
// of the frame too: (id, event class name, type, init as JSON). True when a listener of another
// world cancelled it.
void ShareNodeEvent(const Info& info) {
  info.GetReturnValue().Set(FireInOtherWorlds(info, "sharedNodeEvent"));
}

// document.write(): 0 written where the parser is, 1 replacing the document after load, 2
// ignored.
void Write(const Info& info) {
  RenderFrame* frame = LinkOf(info)->frame;
  if (!frame) {
    info.GetReturnValue().Set(2);
    return;
  }
  const RenderFrame::WriteOutcome outcome = frame->DocumentWrite(Utf8(info.GetIsolate(), info[0]));
  info.GetReturnValue().Set(outcome == RenderFrame::WriteOutcome::kInserted    ? 0
                            : outcome == RenderFrame::WriteOutcome::kReplacing ? 1
                                                                               : 2);
}

// An event the engine fired in the caller's world (the main world), fired in every other world
// of the frame too: (target: 0 the document, 1 the window; type; bubbles; cancelable). True when
// a listener of another world cancelled it.
void ShareEvent(const Info& info) {
  info.GetReturnValue().Set(FireInOtherWorlds(info, "sharedEvent"));
}

}  // namespace

v8::Local<v8::Object> MakeDomTreeNatives(v8::Isolate* isolate, RenderFrame::NativeLink* link) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::External> data = v8::External::New(isolate, link);
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } kNatives[] = {
      {"type", &Type},
      {"name", &Name},
      {"data", &Data},
      {"setData", &SetData},
      {"parent", &Parent},
      {"children", &Children},
      {"elements", &Elements},
      {"select", &Select},
      {"selectAll", &SelectAll},
      {"matchesSelector", &MatchesSelector},
      {"closest", &Closest},
      {"selectorSpecificities", &SelectorSpecificities},
      {"matchesSelectorAt", &MatchesSelectorAt},
      {"create", &Create},
      {"clone", &Clone},
      {"createElement", &CreateElement},
      {"createData", &CreateData},
      {"createPI", &CreateProcessingInstruction},
      {"createDoctype", &CreateDoctype},
      {"createFragment", &CreateFragment},
      {"createDocument", &CreateDocument},
      {"ns", &NamespaceUri},
      {"prefix", &Prefix},
      {"systemId", &SystemId},
      {"doc", &Document},
      {"isHtml", &IsHtmlDocument},
      {"adopt", &Adopt},
      {"templateContent", &TemplateContent},
      {"root", &Root},
      {"version", &Version},
      {"sibling", &Sibling},
      {"childAt", &ChildAt},
      {"childCount", &ChildCount},
      {"insert", &Insert},
      {"checkInsert", &CheckInsert},
      {"preInsert", &PreInsert},
      {"replace", &Replace},
      {"remove", &Remove},
      {"notifyChildList", &NotifyChildList},
      {"attr", &Attribute},
      {"setAttr", &SetAttribute},
      {"removeAttr", &RemoveAttribute},
      {"attrs", &Attributes},
      {"attrNS", &AttributeNS},
      {"setAttrNS", &SetAttributeNS},
      {"removeAttrNS", &RemoveAttributeNS},
      {"text", &TextContent},
      {"connected", &Connected},
      {"contains", &Contains},
      {"scriptStarted", &ScriptStarted},
      {"setScriptStarted", &SetScriptStarted},
      {"frame", &Frame},
      {"setFrame", &SetFrame},
      {"resource", &Resource},
      {"setResource", &SetResource},
      {"insertedSheets", &InsertedSheets},
      {"active", &ActiveElement},
      {"setActive", &SetActiveElement},
      {"parseFragment", &ParseFragment},
      {"readyState", &ReadyState},
      {"setReadyState", &SetReadyState},
      {"url", &Url},
      {"hidden", &Hidden},
      {"shareEvent", &ShareEvent},
      {"write", &Write},
      {"shareNodeEvent", &ShareNodeEvent},
  };
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  for (const auto& entry : kNatives) {
    v8::Local<v8::Function> function =
        v8::Function::New(context, entry.callback, data).ToLocalChecked();
    natives->Set(context, V8String(isolate, entry.name), function).Check();
  }
  return natives;
}

}  // namespace content
