#include "engine/renderer/html_document.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

std::string Repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

int CountElements(const DomNode& node, std::string_view name) {
  int count = node.type == DomNode::Type::kElement && node.name == name ? 1 : 0;
  for (const auto& child : node.children)
    count += CountElements(*child, name);
  return count;
}

// Past the cap, start tags are left out before the parser reads them, and their end tags with
// them: what they held, and what follows them, stays in the document in order. Markup that only
// looks deep (elements a tag of their own name closes, void elements, tags inside comments,
// attribute values and script text) keeps every element.
TEST(HtmlDocumentTest, NestingPastTheCapIsLeftOutBeforeParsing) {
  const std::string deep = Repeat("<div>", 40000) + "deep" + Repeat("</div>", 40000) + "after";
  auto document = ParseHtmlDocument(deep);
  EXPECT_LE(document->Height(), kMaxNodeDepth + 1);
  EXPECT_EQ(document->TextContent(), "deepafter");
  EXPECT_LT(CountElements(*document, "div"), kMaxNodeDepth);

  // A script at the bottom keeps its text as text, whatever tags it holds; the page's last
  // element is a sibling of the outermost span again.
  auto scripted =
      ParseHtmlDocument(Repeat("<span>", 3000) + "<script>if (a<b) x('<div>');</script>" +
                        Repeat("</span>", 3000) + "<p id=last>end");
  EXPECT_NE(scripted->TextContent().find("if (a<b) x('<div>');"), std::string::npos);
  EXPECT_EQ(CountElements(*scripted, "div"), 0);
  EXPECT_LE(scripted->Height(), kMaxNodeDepth + 1);
  const DomNode& body = *scripted->children[0]->children[1];
  EXPECT_EQ(body.children.back()->name, "p");

  struct Case {
    const char* name;
    std::string html;
    const char* element;
    int count;
  } cases[] = {
      {"paragraphs without end tags", Repeat("<p>text", 2000), "p", 2000},
      {"list items without end tags", "<ul>" + Repeat("<li>item", 2000), "li", 2000},
      {"table cells and rows", "<table>" + Repeat("<tr><td>a<td>b", 1000), "td", 2000},
      {"links never closed", Repeat("<a href=x>link", 2000), "a", 2000},
      {"void elements", Repeat("<br><img src=x><input>", 1000), "img", 1000},
      {"self-closing svg shapes", "<svg>" + Repeat("<rect/>", 2000) + "</svg>", "rect", 2000},
      {"tags in comments", "<!--" + Repeat("<div>", 2000) + "-->" + Repeat("<b>x</b>", 2000), "b",
       2000},
      {"tags in attribute values", Repeat("<i title='<div><div>'>x</i>", 2000), "i", 2000},
      {"nested lists within the cap", Repeat("<ul><li>", 200) + "x", "li", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountElements(*ParseHtmlDocument(c.html), c.element), c.count);
  }

  // innerHTML's parser caps the same way.
  std::vector<std::unique_ptr<DomNode>> fragment =
      ParseHtmlFragment(Repeat("<div>", 40000) + "inner", "div");
  ASSERT_EQ(fragment.size(), 1u);
  EXPECT_LE(fragment[0]->Height(), kMaxNodeDepth + 1);
  EXPECT_EQ(fragment[0]->TextContent(), "inner");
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
