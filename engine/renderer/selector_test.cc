/*
 * Runs selector text against one fixed HTML document and compares the elements found with the ids
 * written in it. The fixture parses that document into a fresh tree for every test, so a focused
 * element or an added node in one test does not reach the next. Select() turns a result into a
 * string of ids in tree order, which lets a table row check membership and order at once. The
 * later tests call Matches(), Closest() and specificity() directly, with ById() to find the nodes.
 */
#include "engine/renderer/selector.h"

#include <string>
#include <vector>

#include "engine/renderer/html_document.h"
#include "engine/renderer/node_tree.h"
#include "gtest/gtest.h"

namespace renderer {
namespace {

// A document whose elements carry ids, for the cases to name what they select.
constexpr char kDocument[] = R"(<!doctype html><html id=root lang=en-GB><body id=body>
<div id=d1 class="a b" title="Hello World" data-x="one-two">
  <p id=p1 class=a>one</p><!-- c --><p id=p2 lang=fr>two</p>
  <span id=s1></span><p id=p3 class=last>three</p>
</div>
<ul id=list><li id=l1>1</li><li id=l2 class=odd>2</li><li id=l3>3</li><li id=l4 class=odd>4</li><li id=l5>5</li></ul>
<form id=f><fieldset id=fs disabled><legend id=lg><input id=in1></legend><input id=in2 type=checkbox checked></fieldset>
<input id=in3 type=radio><select id=sel><optgroup id=og disabled><option id=o1 selected>a</option></optgroup><option id=o2>b</option></select>
<textarea id=ta readonly placeholder=x></textarea><input id=in4 placeholder=y required><a id=link href=x></a><a id=nolink></a></form>
<svg id=svg viewBox="0 0 1 1"><foreignObject id=fo></foreignObject></svg><x-custom id=xc></x-custom><em id=empty></em>
</body></html>)";

class SelectorTest : public testing::Test {
 protected:
  void SetUp() override { tree_.AppendParsedDocument(*ParseHtmlDocument(kDocument)); }

  // The ids of what `selector` selects in the document, space-separated; "invalid" when it
  // does not parse.
  std::string Select(const std::string& selector, int root = NodeTree::kDocumentId) {
    const std::shared_ptr<const SelectorList> list = SelectorList::Parse(selector);
    if (!list)
      return "invalid";
    std::string ids;
    for (const int id : list->Select(tree_, root, false)) {
      const std::string* value = tree_.GetAttribute(id, "id");
      // An element without an id is shown by its name, so an unexpected match is visible in the
      // failure.
      ids += (ids.empty() ? "" : " ") + (value ? *value : tree_.name(id));
    }
    return ids;
  }

  // The first element with `id` in tree order, or 0 when there is none. `id` must read as a name
  // after the "#", which one starting with a digit does not, since the parsed list is used without
  // a null check.
  int ById(const std::string& id) {
    const std::shared_ptr<const SelectorList> list = SelectorList::Parse("#" + id);
    const std::vector<int> found = list->Select(tree_, NodeTree::kDocumentId, true);
    return found.empty() ? 0 : found[0];
  }

  NodeTree tree_;
};

// Several rows depend on the markup. in1 sits in the legend of the disabled fieldset and stays
// enabled, while in2 does not; o1 is disabled through its optgroup. 3n - 1 gives 2 and 5 among
// five items, and -n+2 gives 2 and 1. With "2 of .odd" just l2 and l4 are counted, so the second
// is l4. type=CHECKBOX finds in2 because HTML ignores case in that attribute's value, until the s
// flag demands it.
TEST_F(SelectorTest, SelectsByEveryKindOfSelector) {
  struct Case {
    const char* selector;
    // In tree order, whatever the order in the selector: ":is(p, li).odd, :where(#p1)" gives p1
    // first. An empty string means the selector parsed and matched nothing, which Select() keeps
    // apart from "invalid".
    const char* ids;
  } cases[] = {
      // Types, ids and classes, case as HTML compares them.
      {"P", "p1 p2 p3"},
      {"#p1, #P1", "p1"},
      {".a", "d1 p1"},
      {".a.b", "d1"},
      {"*|p.last", "p3"},
      {"|p", ""},
      {"foreignObject", "fo"},
      {"foreignobject", ""},
      // Combinators.
      {"div p", "p1 p2 p3"},
      {"body > p", ""},
      {"#p1 + p", "p2"},
      {"#p1 ~ p", "p2 p3"},
      {"#p2 + span", "s1"},
      {"ul li:first-child + li", "l2"},
      {"div>p.a,ul>li.odd", "p1 l2 l4"},
      // Attributes, with their operators and flags.
      {"[title]", "d1"},
      {"[TITLE='Hello World']", "d1"},
      {"[title='hello world']", ""},
      {"[title='hello world' i]", "d1"},
      {"[title~=World]", "d1"},
      {"[title~='']", ""},
      {"[data-x|=one]", "d1"},
      {"[data-x^=on]", "d1"},
      {"[data-x$=two]", "d1"},
      {"[data-x*=e-t]", "d1"},
      {"[data-x*='']", ""},
      {"[type=CHECKBOX]", "in2"},
      {"[type=CHECKBOX s]", ""},
      {"[*|viewBox]", "svg"},
      {"[viewbox]", ""},
      // Logical pseudo-classes.
      {"li:not(.odd)", "l1 l3 l5"},
      {"li:not(.odd, :first-child)", "l3 l5"},
      {":is(p, li).odd, :where(#p1)", "p1 l2 l4"},
      {":is(:bogus, #p3)", "p3"},
      {"div:has(> span)", "d1"},
      {"p:has(+ span)", "p2"},
      {"p:has(~ .last)", "p1 p2"},
      {"ul:has(li.odd):has(#l5)", "list"},
      {":has(.none)", ""},
      // A forgiving list drops what it cannot read: nothing is left to match.
      {":is(::after)", ""},
      // Structural pseudo-classes.
      {"li:nth-child(odd)", "l1 l3 l5"},
      {"li:nth-child(2n)", "l2 l4"},
      {"li:nth-child(-n+2)", "l1 l2"},
      {"li:nth-child( 3n - 1 )", "l2 l5"},
      {"li:nth-last-child(1)", "l5"},
      {"li:nth-child(2 of .odd)", "l4"},
      {"li:nth-last-child(1 of :not(.odd))", "l5"},
      {"div > :nth-of-type(2)", "p2"},
      {"div > :nth-last-of-type(1)", "s1 p3"},
      {"div > :first-of-type", "p1 s1"},
      {"div > :last-of-type", "s1 p3"},
      {"div > :only-of-type", "s1"},
      {"#list :only-child, :root", "root"},
      {"span:empty, em:empty", "s1 empty"},
      {"p:empty", ""},
      // State of elements.
      {":link", "link"},
      {":any-link, :visited, :hover", "link"},
      {":checked", "in2 o1"},
      {":disabled", "fs in2 og o1"},
      {"input:enabled", "in1 in3 in4"},
      {":required", "in4"},
      {"input:optional", "in1 in2 in3"},
      {"#f :read-write", "in1 in4"},
      {":placeholder-shown", "ta in4"},
      {"body > :not(:defined)", "xc"},
      {"p:lang(fr)", "p2"},
      {"p:lang(en)", "p1 p3"},
      // Pseudo-elements parse, and match nothing.
      {"p::before, p:after", ""},
      {"#p1::first-line", ""},
  };
  for (const Case& test : cases)
    EXPECT_EQ(Select(test.selector), test.ids) << test.selector;
}

// One bad part refuses the whole text, as in "p,,a". :not(:bogus) is refused although :is(:bogus,
// #p3) above is accepted, because :not() takes no forgiving list. No namespace prefix is declared,
// so svg|rect is refused, while the forms *| and | need none.
TEST_F(SelectorTest, RefusesWhatIsNoSelector) {
  const char* const invalid[] = {
      "",
      " ",
      ",",
      "p,",
      "p,,a",
      "#1a",
      ".",
      "..a",
      "a >",
      "> a",
      "a >> b",
      "[",
      "[a=]",
      "[a b]",
      "[a=b x]",
      "[a='b' i i]",
      "svg|rect",
      "[xlink|href]",
      ":bogus",
      ":bogus()",
      "::bogus",
      ":not()",
      ":not(:bogus)",
      ":has()",
      ":has(:has(a))",
      ":not(::before)",
      "::before p",
      "a:nth-child(2 n)",
      "a:nth-child(+ n)",
      "a:nth-child(n - -1)",
      "a:nth-child(x)",
      "li:nth-of-type(1 of a)",
      "a:nth-child(1of a)",
      ":lang()",
      "'a'",
      "a!",
      "a\"b\nc\"",
  };
  for (const char* selector : invalid)
    EXPECT_EQ(Select(selector), "invalid") << selector;
  // The end of the text closes what is open; comments are nothing; escapes name.
  EXPECT_EQ(Select("[id=p1"), "p1");
  EXPECT_EQ(Select("li:not(.odd"), "l1 l3 l5");
  EXPECT_EQ(Select("/* x */ #p2 /* y */"), "p2");
  // Hex 70 is "p", and the space ends the escape, so the 1 after it is a character of the id and
  // not a third digit.
  EXPECT_EQ(Select("#\\70 1"), "p1");
  EXPECT_EQ(Select("#l\\31"), "l1");
}

TEST_F(SelectorTest, ScopeIsTheQueryingNodeOrTheDocumentElement) {
  const int div = ById("d1");
  // The root that Select() searches below is also the node that :scope names.
  EXPECT_EQ(Select(":scope > p", div), "p1 p2 p3");
  EXPECT_EQ(Select(":scope", div), "");
  EXPECT_EQ(Select(":scope > body"), "body");
  // Ancestors are not limited to what lies below the root, so d1 itself can be the div here.
  EXPECT_EQ(Select("div p:first-child", div), "p1");
  const std::shared_ptr<const SelectorList> scope = SelectorList::Parse(":scope");
  EXPECT_TRUE(scope->Matches(tree_, div, div));
  EXPECT_FALSE(scope->Matches(tree_, div, 0));
  EXPECT_TRUE(scope->Matches(tree_, ById("root"), 0));
  EXPECT_EQ(SelectorList::Parse("ul, #list")->Closest(tree_, ById("l3")), ById("list"));
  EXPECT_EQ(SelectorList::Parse("li")->Closest(tree_, ById("l3")), ById("l3"));
  EXPECT_EQ(SelectorList::Parse("p")->Closest(tree_, ById("l3")), 0);

  // A detached element is its own first and only child, and no root.
  const int lone = tree_.Create(NodeTree::kElementNode, "div");
  EXPECT_TRUE(
      SelectorList::Parse(":first-child:only-child:last-child")->Matches(tree_, lone, lone));
  EXPECT_FALSE(SelectorList::Parse(":root")->Matches(tree_, lone, lone));
}

// :is() and :not() count as their most specific argument, whichever one matches: :not(.a.b, p)
// gives two classes. :where() counts as nothing, and :nth-child(2 of #a) adds one class for itself
// to the id of its argument.
TEST_F(SelectorTest, SpecificityOrdersIdsClassesAndTypes) {
  struct Case {
    const char* selector;
    uint32_t ids, classes, types;
  } cases[] = {
      {"*", 0, 0, 0},
      {"li", 0, 0, 1},
      {"ul li.odd", 0, 1, 2},
      {"#a[b]:first-child", 1, 2, 0},
      {":is(#a, p) span", 1, 0, 1},
      {":where(#a) span", 0, 0, 1},
      {":not(.a.b, p)", 0, 2, 0},
      {":nth-child(2 of #a)", 1, 1, 0},
      {"p::before", 0, 0, 2},
  };
  for (const Case& test : cases) {
    const std::shared_ptr<const SelectorList> list = SelectorList::Parse(test.selector);
    ASSERT_TRUE(list) << test.selector;
    // Ten bits separate the counts: "ul li.odd" is (1 << 10) | 2 = 1026, far below the 1 << 20 of
    // a single id.
    EXPECT_EQ(list->specificity(0), (test.ids << 20) | (test.classes << 10) | test.types)
        << test.selector;
  }
}

TEST_F(SelectorTest, FocusFollowsTheFocusedElement) {
  const std::shared_ptr<const SelectorList> focus = SelectorList::Parse(":focus");
  const std::shared_ptr<const SelectorList> within = SelectorList::Parse("form:focus-within");
  EXPECT_FALSE(focus->Matches(tree_, ById("body"), 0));
  // Both lists were parsed before this change; matching reads the focus from the tree at the time
  // of the call.
  tree_.set_active_element(ById("in4"));
  EXPECT_TRUE(focus->Matches(tree_, ById("in4"), 0));
  EXPECT_TRUE(within->Matches(tree_, ById("f"), 0));
}

}  // namespace
}  // namespace renderer
