#include "engine/renderer/html_document.h"

#include <functional>
#include <string>

#include "gtest/gtest.h"

namespace renderer {
namespace {

// Elements and text as "name(children)" / "'text'", for comparing trees.
std::string Outline(const DomNode& node) {
  switch (node.type) {
    case DomNode::Type::kText:
      return "'" + node.text + "'";
    case DomNode::Type::kComment:
      return "<!" + node.text + ">";
    case DomNode::Type::kDoctype:
      return "!" + node.name;
    default:
      break;
  }
  std::string outline = node.type == DomNode::Type::kDocument ? "#" : node.name;
  if (node.children.empty())
    return outline;
  outline += "(";
  for (size_t i = 0; i < node.children.size(); ++i)
    outline += (i ? "," : "") + Outline(*node.children[i]);
  return outline + ")";
}

TEST(HtmlDocumentTest, ParsesIntoTheEnginesTree) {
  struct Case {
    const char* html;
    const char* outline;
  } cases[] = {
      {"<!doctype html><title>T</title><p>a", "#(!html,html(head(title('T')),body(p('a'))))"},
      {"<p>one<p>two", "#(html(head,body(p('one'),p('two'))))"},
      {"<table><td>x", "#(html(head,body(table(tbody(tr(td('x')))))))"},
      {"<!--c--><b>bold", "#(<!c>,html(head,body(b('bold'))))"},
      {"", "#(html(head,body))"},
      // Text moved out of a table joins the text before it.
      {"<table>a<tr>b</table>", "#(html(head,body('ab',table(tbody(tr)))))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(Outline(*ParseHtmlDocument(c.html)), c.outline);
  }
}

TEST(HtmlDocumentTest, KeepsAttributesAndText) {
  auto document = ParseHtmlDocument("<div id=a class='x y' hidden>t<span>u</span></div>");
  const DomNode& div = *document->children[0]->children[1]->children[0];
  ASSERT_EQ(div.name, "div");
  ASSERT_TRUE(div.GetAttribute("class"));
  EXPECT_EQ(*div.GetAttribute("class"), "x y");
  EXPECT_EQ(*div.GetAttribute("hidden"), "");
  EXPECT_EQ(div.GetAttribute("missing"), nullptr);
  EXPECT_EQ(div.TextContent(), "tu");
}

// Foreign elements keep their namespaces and SVG's adjusted names; the foreign attributes get
// their namespaces and prefixes; the doctype keeps its ids and its place after leading comments.
TEST(HtmlDocumentTest, KeepsNamespacesAndTheDoctype) {
  auto document = ParseHtmlDocument(
      "<!--a--><!DOCTYPE html PUBLIC \"pub\" \"sys\"><svg viewbox=1 xlink:href=h "
      "xmlns:xlink=x><foreignobject/></svg><math definitionurl=d/>");
  ASSERT_EQ(document->children.size(), 3u);
  EXPECT_EQ(document->children[0]->type, DomNode::Type::kComment);
  const DomNode& doctype = *document->children[1];
  ASSERT_EQ(doctype.type, DomNode::Type::kDoctype);
  EXPECT_EQ(doctype.name + " " + doctype.text + " " + doctype.system_id, "html pub sys");
  const DomNode& body = *document->children[2]->children[1];
  const DomNode& svg = *body.children[0];
  EXPECT_EQ(svg.namespace_uri, kSvgNamespace);
  EXPECT_EQ(svg.children[0]->name, "foreignObject");
  struct Expected {
    const char* name;
    const char* namespace_uri;
    const char* prefix;
  } expected[] = {
      {"viewBox", "", ""}, {"href", kXLinkNamespace, "xlink"}, {"xlink", kXmlnsNamespace, "xmlns"}};
  ASSERT_EQ(svg.attributes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(svg.attributes[i].name, expected[i].name);
    EXPECT_EQ(svg.attributes[i].namespace_uri, expected[i].namespace_uri);
    EXPECT_EQ(svg.attributes[i].prefix, expected[i].prefix);
  }
  const DomNode& math = *body.children[1];
  EXPECT_EQ(math.namespace_uri, kMathMLNamespace);
  EXPECT_EQ(math.attributes[0].name, "definitionURL");
  // A doctype-like text inside a leading comment does not move the doctype.
  auto commented = ParseHtmlDocument("<!--<!doctype x>--><!--b--><!doctype html><p>");
  EXPECT_EQ(Outline(*commented), "#(<!<!doctype x>>,<!b>,!html,html(head,body(p)))");
}

TEST(HtmlDocumentTest, DeepNestingIsCapped) {
  std::string html;
  for (int i = 0; i < 5000; ++i)
    html += "<div>";
  html += "deep";
  auto document = ParseHtmlDocument(html);
  EXPECT_LE(document->Height(), kMaxNodeDepth + 1);
  EXPECT_EQ(document->TextContent(), "deep");
}

TEST(HtmlDocumentTest, DecodesBytesThatAreNotUtf8) {
  EXPECT_EQ(DecodeToUtf8("a\xff"
                         "b",
                         ""),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(DecodeToUtf8("\xe9t\xe9", "ISO-8859-1"), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(DecodeToUtf8("\xef\xbb\xbfok", ""), "ok");
  EXPECT_EQ(DecodeToUtf8("\xed\xa0\x80", ""), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(DecodeToUtf8("\xf0\x9f\x98\x80", ""), "\xf0\x9f\x98\x80");
}

TEST(HtmlDocumentTest, FragmentsParseInTheirContext) {
  std::vector<std::unique_ptr<DomNode>> nodes = ParseHtmlFragment("<b>x</b>y<i>", "div");
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(Outline(*nodes[0]), "b('x')");
  EXPECT_EQ(Outline(*nodes[1]), "'y'");
  EXPECT_EQ(Outline(*MakePlainTextDocument("<not markup>")),
            "#(html(head,body(pre('<not markup>'))))");
}

}  // namespace
}  // namespace renderer
