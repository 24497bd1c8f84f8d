#include "engine/renderer/node_tree.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace renderer {
namespace {

// The tree below `id` as text: elements by name with their children in brackets, text quoted.
std::string Shape(const NodeTree& tree, int id) {
  std::string shape =
      tree.type(id) == NodeTree::kTextNode ? "'" + tree.data(id) + "'" : tree.name(id);
  if (tree.children(id).empty())
    return shape;
  shape += "[";
  for (const int child : tree.children(id))
    shape += (shape.back() == '[' ? "" : " ") + Shape(tree, child);
  return shape + "]";
}

TEST(NodeTreeTest, TheParsedDocumentBecomesTheLiveTree) {
  NodeTree tree;
  tree.AppendParsedDocument(
      *ParseHtmlDocument("<!doctype html><title>T</title><body id=B><p>one</p>two"));
  // The doctype (named html) comes first.
  EXPECT_EQ(Shape(tree, NodeTree::kDocumentId),
            "[html html[head[title['T']] body[p['one'] 'two']]]");
  const int body = tree.active_element();
  EXPECT_EQ(tree.name(body), "body");
  ASSERT_NE(tree.GetAttribute(body, "ID"), nullptr);
  EXPECT_EQ(*tree.GetAttribute(body, "id"), "B");
  EXPECT_EQ(tree.TextContent(NodeTree::kDocumentId), "Tonetwo");
  EXPECT_EQ(tree.ready_state(), "loading");
}

TEST(NodeTreeTest, InsertionKeepsATreeAndRefusesWhatWouldBreakIt) {
  NodeTree tree;
  const int outer = tree.Create(NodeTree::kElementNode, "DIV");
  const int inner = tree.Create(NodeTree::kElementNode, "span");
  const int text = tree.Create(NodeTree::kTextNode, "t");
  const int fragment = tree.Create(NodeTree::kFragmentNode, "");
  EXPECT_EQ(tree.name(outer), "div");
  using Result = NodeTree::InsertResult;
  EXPECT_EQ(tree.InsertBefore(NodeTree::kDocumentId, outer, 0), Result::kInserted);
  EXPECT_EQ(tree.InsertBefore(outer, inner, 0), Result::kInserted);
  // A node cannot go inside itself or its own child, a text node holds no children, the
  // document goes nowhere, and the reference must be a child.
  EXPECT_EQ(tree.InsertBefore(inner, outer, 0), Result::kHierarchyError);
  EXPECT_EQ(tree.InsertBefore(outer, outer, 0), Result::kHierarchyError);
  EXPECT_EQ(tree.InsertBefore(text, inner, 0), Result::kHierarchyError);
  EXPECT_EQ(tree.InsertBefore(outer, NodeTree::kDocumentId, 0), Result::kHierarchyError);
  EXPECT_EQ(tree.InsertBefore(inner, text, outer), Result::kNotFound);
  EXPECT_EQ(tree.InsertBefore(outer, 999, 0), Result::kInvalidNode);
  EXPECT_EQ(Shape(tree, NodeTree::kDocumentId), "[div[span]]");

  // A fragment gives its children, in order, before the reference; moving a node takes it from
  // its old parent.
  const int a = tree.Create(NodeTree::kElementNode, "a");
  const int b = tree.Create(NodeTree::kElementNode, "b");
  tree.InsertBefore(fragment, a, 0);
  tree.InsertBefore(fragment, b, 0);
  EXPECT_EQ(tree.InsertBefore(outer, fragment, inner), Result::kInserted);
  EXPECT_TRUE(tree.children(fragment).empty());
  EXPECT_EQ(tree.InsertBefore(inner, text, 0), Result::kInserted);
  EXPECT_EQ(tree.InsertBefore(inner, b, text), Result::kInserted);
  EXPECT_EQ(Shape(tree, NodeTree::kDocumentId), "[div[a span[b 't']]]");
  EXPECT_TRUE(tree.IsConnected(text));

  EXPECT_FALSE(tree.Remove(outer, text));
  EXPECT_TRUE(tree.Remove(outer, inner));
  EXPECT_FALSE(tree.IsConnected(text));
  EXPECT_EQ(tree.parent(inner), 0);
  // A removed node lives on and can come back.
  EXPECT_EQ(tree.InsertBefore(outer, inner, a), Result::kInserted);
  EXPECT_EQ(Shape(tree, NodeTree::kDocumentId), "[div[span[b 't'] a]]");
}

TEST(NodeTreeTest, ClonesAndTextWalksTakeDeepTrees) {
  NodeTree tree;
  // Deeper than a native stack would take, as a script can make it.
  constexpr int kDepth = 200000;
  // Built from the inside out: each step wraps the tree so far.
  int top = tree.Create(NodeTree::kElementNode, "div");
  tree.InsertBefore(top, tree.Create(NodeTree::kTextNode, "deep"), 0);
  for (int i = 0; i < kDepth; ++i) {
    const int parent = tree.Create(NodeTree::kElementNode, "div");
    tree.InsertBefore(parent, top, 0);
    top = parent;
  }
  tree.SetAttribute(top, "Class", "x");
  EXPECT_EQ(tree.TextContent(top), "deep");
  const int copy = tree.Clone(top, true);
  EXPECT_EQ(tree.TextContent(copy), "deep");
  EXPECT_EQ(*tree.GetAttribute(copy, "class"), "x");
  const int shallow = tree.Clone(top, false);
  EXPECT_TRUE(tree.children(shallow).empty());
  // A document copies as a new document; an id that names nothing copies as nothing.
  EXPECT_EQ(tree.type(tree.Clone(NodeTree::kDocumentId, false)), NodeTree::kDocumentNode);
  EXPECT_EQ(tree.Clone(999999999, true), 0);
  EXPECT_TRUE(tree.RemoveAttribute(copy, "CLASS"));
  EXPECT_FALSE(tree.RemoveAttribute(copy, "class"));
  EXPECT_EQ(tree.GetAttribute(copy, "class"), nullptr);
  EXPECT_NE(tree.GetAttribute(top, "class"), nullptr);
}

// The parsed doctype is a node; a template's parsed children are its contents, a fragment of
// the document's inert template document, and a deep copy copies them.
TEST(NodeTreeTest, KeepsDoctypesAndTemplateContents) {
  NodeTree tree;
  tree.AppendParsedDocument(*ParseHtmlDocument("<!doctype html><template><b>x</b></template>"));
  const std::vector<int>& top = tree.children(NodeTree::kDocumentId);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(tree.type(top[0]), NodeTree::kDoctypeNode);
  EXPECT_EQ(tree.name(top[0]), "html");
  const int head = tree.children(top[1])[0];
  const int element = tree.children(head)[0];
  ASSERT_EQ(tree.name(element), "template");
  EXPECT_TRUE(tree.children(element).empty());
  const int contents = tree.TemplateContent(element);
  EXPECT_EQ(tree.TemplateContent(element), contents);
  EXPECT_EQ(Shape(tree, contents), "[b['x']]");
  const int inert = tree.document(contents);
  EXPECT_NE(inert, NodeTree::kDocumentId);
  EXPECT_EQ(tree.type(inert), NodeTree::kDocumentNode);
  const int copy = tree.Clone(element, true);
  EXPECT_NE(tree.TemplateContent(copy), contents);
  EXPECT_EQ(Shape(tree, tree.TemplateContent(copy)), "[b['x']]");
  EXPECT_EQ(tree.TemplateContent(head), 0);
}

// Attribute names fold to lower case only on HTML elements of HTML documents; the NS calls
// find attributes by namespace and local name and keep the prefix a first setting gave.
TEST(NodeTreeTest, AttributesByNameAndByNamespace) {
  NodeTree tree;
  const int html = tree.CreateElement(NodeTree::kDocumentId, kHtmlNamespace, "", "div");
  const int svg = tree.CreateElement(NodeTree::kDocumentId, kSvgNamespace, "", "svg");
  const int xml = tree.CreateDocument(false, "application/xml");
  const int foreign = tree.CreateElement(xml, kHtmlNamespace, "", "div");
  for (const int id : {html, svg, foreign})
    tree.SetAttribute(id, "viewBox", "1");
  EXPECT_EQ(tree.attributes(html)[0].name, "viewbox");
  EXPECT_EQ(tree.attributes(svg)[0].name, "viewBox");
  EXPECT_EQ(tree.attributes(foreign)[0].name, "viewBox");
  EXPECT_EQ(tree.GetAttribute(svg, "viewbox"), nullptr);
  EXPECT_NE(tree.GetAttribute(html, "VIEWBOX"), nullptr);

  tree.SetAttributeNS(svg, kXLinkNamespace, "xlink", "href", "a");
  tree.SetAttributeNS(svg, kXLinkNamespace, "other", "href", "b");
  ASSERT_EQ(tree.attributes(svg).size(), 2u);
  EXPECT_EQ(tree.attributes(svg)[1].QualifiedName(), "xlink:href");
  EXPECT_EQ(*tree.GetAttributeNS(svg, kXLinkNamespace, "href"), "b");
  EXPECT_EQ(*tree.GetAttribute(svg, "xlink:href"), "b");
  EXPECT_EQ(tree.GetAttributeNS(svg, "", "href"), nullptr);
  EXPECT_TRUE(tree.RemoveAttributeNS(svg, kXLinkNamespace, "href"));
  EXPECT_FALSE(tree.RemoveAttributeNS(svg, kXLinkNamespace, "href"));
}

// A node inserted into another document's node becomes that document's, with its subtree; the
// version counts the changes.
TEST(NodeTreeTest, InsertionAdoptsIntoTheParentsDocument) {
  NodeTree tree;
  const int other = tree.CreateDocument(true, "text/html");
  const int parent = tree.CreateElement(other, kHtmlNamespace, "", "p");
  const int child = tree.Create(NodeTree::kElementNode, "b");
  const int text = tree.Create(NodeTree::kTextNode, "t");
  tree.InsertBefore(child, text, 0);
  const unsigned before = tree.version();
  EXPECT_EQ(tree.InsertBefore(parent, child, 0), NodeTree::InsertResult::kInserted);
  EXPECT_GT(tree.version(), before);
  EXPECT_EQ(tree.document(child), other);
  EXPECT_EQ(tree.document(text), other);
  EXPECT_EQ(tree.Root(text), parent);
  EXPECT_EQ(tree.document(other), other);
  EXPECT_EQ(tree.InsertBefore(parent, other, 0), NodeTree::InsertResult::kHierarchyError);
}

TEST(NodeTreeTest, StartedScriptsStayStartedWhereverTheyGo) {
  NodeTree tree;
  const int box = tree.Create(NodeTree::kElementNode, "div");
  const std::vector<std::unique_ptr<DomNode>> parsed =
      ParseHtmlFragment("<p><script>a()</script></p><script>b()</script><i>c</i>", "div");
  std::vector<int> ids;
  for (const auto& node : parsed) {
    ids.push_back(tree.Import(*node));
    tree.MarkScriptsStarted(ids.back());
    tree.InsertBefore(box, ids.back(), 0);
  }
  ASSERT_EQ(ids.size(), 3u);
  const int nested = tree.children(ids[0])[0];
  EXPECT_TRUE(tree.script_started(nested));
  EXPECT_TRUE(tree.script_started(ids[1]));
  EXPECT_FALSE(tree.script_started(ids[2]));
  // A copy is as started as its source, deep or not; a new script is not.
  EXPECT_TRUE(tree.script_started(tree.children(tree.Clone(box, true))[1]));
  EXPECT_TRUE(tree.script_started(tree.Clone(ids[1], false)));
  const int made = tree.Create(NodeTree::kElementNode, "script");
  EXPECT_FALSE(tree.script_started(made));
  tree.set_script_started(made);
  EXPECT_TRUE(tree.script_started(made));
  EXPECT_FALSE(tree.script_started(999));
}

}  // namespace
}  // namespace renderer
