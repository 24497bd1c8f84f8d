// Black-box tests of the DOM that page scripts see: the built `brindlex` runs the application
// under apps/page_dom, which loads one of its pages in a real renderer; the page runs its checks
// and prints one line for each, the outcome or the exception it threw.
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_PAGE_DOM_APPS_DIR;

class PageDomTest : public blackbox::AppTest {
 protected:
  // What pages/`page`.html printed.
  std::string Checks(std::string_view page) {
    const ProcessResult result =
        RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).value(), std::string(page)});
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    return result.out;
  }
};

// The parsed document is whole in the DOM: the doctype where it stood (after a comment), with its
// ids; elements and attributes in their namespaces with SVG's adjusted names; template contents
// kept apart from the template, in a document of their own.
TEST_F(PageDomTest, TheParsedTreeIsKeptWhole) {
  EXPECT_EQ(Checks("tree"),
            "document: #document[<!-- before --> <!DOCTYPE html \"-//W3C//DTD HTML 4.01//EN\" "
            "\"http://www.w3.org/TR/html4/strict.dtd\"> html[head[title[\"Tree\"] script "
            "src=\"check.js\"] body[\"\\n\" svg svg viewBox=\"0 0 1 1\" "
            "xlink:href{1999/xlink}=\"#a\" xmlns:xlink{2000/xmlns/}="
            "\"http://www.w3.org/1999/xlink\"[svg foreignObject[p[\"in\"]] svg linearGradient] "
            "\"\\n\" math math definitionURL=\"x\"[math mi[\"x\"]] \"\\n\" template id=\"t\" "
            "content(td[\"cell\"] template content(b[\"inner\"])) \"\\n\"\n"
            "doctype: [true,\"html\",true,8]\n"
            "svg names: [\"http://www.w3.org/2000/svg\",\"svg\",\"foreignObject\",\"P\",\"0 0 1 "
            "1\",null,\"#a\"]\n"
            "template: [0,\"#document-fragment\",true,true,true,\"<td>cell</td><template><b>"
            "inner</b></template>\"]\n"
            "interfaces: [true,true,true,\"[object HTMLBodyElement]\",\"[object "
            "HTMLUnknownElement]\",\"true\"]\n"
            "constants: [1,11,16,8,2]\n"
            "inner html: div[svg svg[svg circle r=\"1\"] template content(i[\"x\"])]\n");
}

// Every pre-insertion and replacement rule throws its DOMException (or TypeError for what is no
// node); the mixins, live lists, cloning, normalising, positions and namespace lookups give what
// the DOM defines.
TEST_F(PageDomTest, MutationsFollowTheTreeRules) {
  EXPECT_EQ(Checks("mutations"),
            "insertBefore into text: threw HierarchyRequestError 3\n"
            "insertBefore into doctype: threw HierarchyRequestError 3\n"
            "insertBefore parent into itself: threw HierarchyRequestError 3\n"
            "insertBefore ancestor into child: threw HierarchyRequestError 3\n"
            "insertBefore template into its content: threw HierarchyRequestError 3\n"
            "insertBefore reference not a child: threw NotFoundError 8\n"
            "insertBefore a document: threw HierarchyRequestError 3\n"
            "insertBefore an attribute: threw HierarchyRequestError 3\n"
            "insertBefore text into a document: threw HierarchyRequestError 3\n"
            "insertBefore doctype into an element: threw HierarchyRequestError 3\n"
            "insertBefore second element: threw HierarchyRequestError 3\n"
            "insertBefore element before the doctype: threw HierarchyRequestError 3\n"
            "insertBefore second doctype: threw HierarchyRequestError 3\n"
            "insertBefore doctype after the element: threw HierarchyRequestError 3\n"
            "insertBefore fragment with two elements: threw HierarchyRequestError 3\n"
            "insertBefore fragment with text: threw HierarchyRequestError 3\n"
            "insertBefore fragment element beside one: threw HierarchyRequestError 3\n"
            "insertBefore comment into a document: ok true true\n"
            "insertBefore processing instruction: ok true true\n"
            "insertBefore element from another document: ok true true\n"
            "replaceChild child of another: threw NotFoundError 8\n"
            "replaceChild element by itself: ok true true\n"
            "replaceChild element by a new one: ok true true\n"
            "replaceChild doctype by an element: threw HierarchyRequestError 3\n"
            "replaceChild element by a doctype: threw HierarchyRequestError 3\n"
            "replaceChild doctype by a doctype: ok true true\n"
            "replaceChild text by its parent: threw HierarchyRequestError 3\n"
            "removeChild not a child: threw NotFoundError 8\n"
            "removeChild text: threw TypeError\n"
            "appendChild no argument: threw TypeError\n"
            "insertBefore one argument: threw TypeError\n"
            "fragment insertion: [\"p[a \\\"two\\\" b]\",0]\n"
            "child node mixin: p[\"0\" \"1\" c \"3\" b \"4\" a]\n"
            "replaceChildren: p[\"y\" z]\n"
            "live lists: [3,2,1,2,\"t\",\"i\",true,true,2,1,0,1,\"t\",\"i\"]\n"
            "static query list: [1,2,true,\"p\"]\n"
            "named collection: [true,true,true,\"0,1\"]\n"
            "clone: [\"p a=\\\"1\\\"[\\\"t\\\" i]\",\"p a=\\\"1\\\"\",true,false,true]\n"
            "clone template: [\"<b>x</b>\",true]\n"
            "normalize: [3,\"ab\",\"c\"]\n"
            "textContent: [\"xy\",\"p[\\\"new\\\"]\",null,null,\"new\"]\n"
            "compareDocumentPosition: [20,10,4,2,0,true]\n"
            "contains: [true,true,false,false,false]\n"
            "namespace lookups: [\"urn:a\",\"urn:b\",\"urn:c\",\"c\",\"a\",true,"
            "\"http://www.w3.org/1999/xhtml\",true]\n"
            "character data: [\"el\",\"lo!\",\"l\",2]\n"
            "character data offsets: threw IndexSizeError 1\n"
            "split in a parent: [2,\"abcd\"]\n");
}

// Listeners on every phase hear an event in the DOM's order (capture from the window down, the
// target, bubbling back up); the flags and options stop, remove and cancel as the DOM says.
TEST_F(PageDomTest, EventsDispatchInTheirPhases) {
  EXPECT_EQ(Checks("events"),
            "order: window:c:capture document:c:capture html:c:capture body:c:capture "
            "div:c:capture p:c:capture b:c:target b:b:target p:b:bubble div:b:bubble "
            "body:b:bubble html:b:bubble document:b:bubble window:b:bubble\n"
            "no bubbles: window:c:capture document:c:capture html:c:capture body:c:capture "
            "div:c:capture p:c:target p:b:target\n"
            "stopPropagation: window:c:capture document:c:capture html:c:capture "
            "body:c:capture div:c:capture p:c:capture\n"
            "stopImmediatePropagation: first\n"
            "once passive signal: [\"once passive false signalled passive false\",true,true,"
            "\"AbortError\"]\n"
            "duplicates and removal: 3\n"
            "handleEvent objects: [\"object\"]\n"
            "state during and after: [[\"leaf\",\"leaf\",7,false,2],\"leaf\",null,0,0]\n"
            "cancel: [false,true,false]\n"
            "redispatch while dispatching: threw InvalidStateError 11\n"
            "createEvent uninitialised: threw InvalidStateError 11\n"
            "createEvent unknown: threw NotSupportedError 9\n"
            "initEvent: [1,true,true,true]\n"
            "constructors: [false,null,true,true,true]\n"
            "constructor without type: threw TypeError\n"
            "cancelBubble: 0\n"
            "listener errors do not stop dispatch: [\"after\"]\n"
            "trusted load: undefined\n"
            "trusted DOMContentLoaded: [true,true]\n");
}

// A frame of the page's origin is scriptable from the page: its document is the frame window's,
// and the page edits it through it; its element fires load when it has loaded, also for a frame
// the page made. A node of the page cannot join the frame's tree, and says so.
TEST_F(PageDomTest, SameOriginFramesAreScriptable) {
  EXPECT_EQ(Checks("frames"),
            "frame document: [true,\"Child\",\"from the child\",42,true,false]\n"
            "edit the frame: [true,true,null]\n"
            "a node of another frame: threw NotSupportedError 9\n"
            "parent from the frame: [true,true]\n"
            "about:blank frame: [\"about:blank\",true]\n");
}

// Node iterators and tree walkers visit the nodes their whatToShow and filter let through, in
// tree order both ways; an iterator moves off a reference node that is removed; a filter may not
// run its own traversal. document.currentScript is the running script's element.
TEST_F(PageDomTest, TraversalFollowsTreeOrderAndFilters) {
  EXPECT_EQ(Checks("traversal"),
            "currentScript: [\"current\",true]\n"
            "iterator forward and back: [\"root a b #text #comment i u\",\"u i #comment #text "
            "b a root\"]\n"
            "iterator shows elements: root a b #comment i u\n"
            "iterator filter: root a i u\n"
            "iterator follows a removal: [\"a\",\"root\",false,\"i\"]\n"
            "walker: [\"a b u\",\"a\",\"u\",\"root\",\"u\",\"a\",\"root\"]\n"
            "walker rejects a subtree: #comment i u\n"
            "reentrant filter: threw InvalidStateError 11\n"
            "interfaces: [\"object\",4294967295,\"function\",\"true\"]\n");
}

// querySelector(All), matches() and closest() take every combinator, attribute operator and
// flag, the logical, structural and state pseudo-classes and :scope, and throw a SyntaxError for
// what is no selector; classList reads and writes the class attribute as a token set, with the
// token errors.
TEST_F(PageDomTest, SelectorsAndClassListFollowTheirStandards) {
  EXPECT_EQ(Checks("selectors"),
            "select div > p:first-child + p: p2\n"
            "select #p1 ~ *: p2 s\n"
            "select li:nth-child(odd): l1 l3\n"
            "select li:nth-child(2 of .odd): l4\n"
            "select li:nth-last-of-type(1): l4\n"
            "select [title=\"hi there\" i]: p2\n"
            "select [title^=Hi][lang|=fr]: p2\n"
            "select div:has(> span): box\n"
            "select li:not(.odd, :first-child): l3\n"
            "select :is(#p1, #s), :where(#l1): p1 s l1\n"
            "select :checked, :disabled: fieldset in1 in2\n"
            "select form :enabled: in2\n"
            "select span:empty: s\n"
            "select :root: html\n"
            "select p:lang(fr): p2\n"
            "select p::before: \n"
            "bad \"\": threw SyntaxError 12\n"
            "bad \"p,\": threw SyntaxError 12\n"
            "bad \"a >\": threw SyntaxError 12\n"
            "bad \"[a=]\": threw SyntaxError 12\n"
            "bad \":bogus\": threw SyntaxError 12\n"
            "bad \"::bogus\": threw SyntaxError 12\n"
            "bad \":not()\": threw SyntaxError 12\n"
            "bad \"svg|rect\": threw SyntaxError 12\n"
            "bad \":has(:has(a))\": threw SyntaxError 12\n"
            "bad \"li:nth-child(2 n)\": threw SyntaxError 12\n"
            "bad from matches and closest: [\"threw SyntaxError 12\",\"threw SyntaxError "
            "12\",\"threw SyntaxError 12\"]\n"
            "scoped: [\"p1 p2\",\"p1 p2\",true,true]\n"
            "matches and closest: [true,true,\"l3\",null,true]\n"
            "fragment: [\"p1 p2\",true,5]\n"
            "static list: [4,5,true]\n"
            "arguments: threw TypeError\n"
            "classList read: [2,\"  b a  b \",\"b\",\"a\",null,true]\n"
            "classList add: b a c\n"
            "classList remove: a\n"
            "classList toggle: [false,true,true,false,\"x\"]\n"
            "classList replace: [true,false,\"b z\"]\n"
            "classList set value: [\"p q\",2]\n"
            "classList iterate: [\"b,a\",\"  b a  b \"]\n"
            "classList live: [1,true]\n"
            "classList add empty: threw SyntaxError 12\n"
            "classList add space: threw InvalidCharacterError 5\n"
            "classList replace empty: threw SyntaxError 12\n"
            "classList supports: threw TypeError\n"
            "classList removing the last token keeps the attribute: [true,\"\"]\n"
            "classList on an element without the attribute: [false,0]\n");
}

// Mutation observers hear every change as its record (child lists with their siblings, one record
// for a replacement, attributes with filters and old values, character data), below the target
// when asked, of nodes taken out while their records wait, and what the parser appends; bad
// options are TypeErrors; records come in a microtask, observer by observer in the order they
// were made, a callback's exception reported without stopping the next.
TEST_F(PageDomTest, MutationObserversHearEveryChange) {
  EXPECT_EQ(
      Checks("observers"),
      "record append: [\"childList|root|b||p2|-|-|-|-\"]\n"
      "record insert before: [\"childList|root|b||p1|p2|-|-|-\"]\n"
      "record remove: [\"childList|root||p1|-|p2|-|-|-\"]\n"
      "record move inside: [\"childList|root||p1|-|p2|-|-|-\",\"childList|root|p1||p2|-|-|-|-\"]\n"
      "record fragment: [\"childList|root|#text I||-|p1|-|-|-\"]\n"
      "record replaceChild: [\"childList|root|I|p1|-|p2|-|-|-\"]\n"
      "record textContent: [\"childList|root|#text|p1 p2|-|-|-|-|-\"]\n"
      "record innerHTML: [\"childList|root|I U|p1 p2|-|-|-|-|-\"]\n"
      "record replaceChildren empty: [\"childList|root||p1 p2|-|-|-|-|-\"]\n"
      "record attribute new, changed, removed: "
      "[\"attributes|root|||-|-|a|-|-\",\"attributes|root|||-|-|a|-|1\",\"attributes|root|||-|-|a|-"
      "|2\"]\n"
      "record attribute without old values: "
      "[\"attributes|root|||-|-|title|-|-\",\"attributes|root|||-|-|title|-|-\"]\n"
      "record attribute filter: [\"attributes|root|||-|-|keep|-|-\"]\n"
      "record namespaced attribute: [\"attributes|root|||-|-|n|urn:x|-\"]\n"
      "record classList and dataset: "
      "[\"attributes|root|||-|-|class|-|-\",\"attributes|root|||-|-|data-foo-bar|-|-\"]\n"
      "record character data: "
      "[\"characterData|#text|||-|-|-|-|one\",\"characterData|#text|||-|-|-|-|uno\","
      "\"characterData|#text|||-|-|-|-|uno!\"]\n"
      "record character data option alone: [\"characterData|#text|||-|-|-|-|one\"]\n"
      "record splitText: "
      "[\"childList|p1|#text||#text|-|-|-|-\",\"characterData|#text|||-|-|-|-|-\"]\n"
      "record normalize: [\"childList|p1|#text #text "
      "#text||#text|-|-|-|-\",\"characterData|#text|||-|-|-|-|-\",\"childList|p1||#text|#text|#"
      "text|-|-|-\",\"childList|p1||#text|#text|#text|-|-|-\",\"childList|p1||#text|#text|-|-|-|-"
      "\"]\n"
      "record subtree: [\"attributes|p2|||-|-|deep|-|-\"]\n"
      "record not subtree: []\n"
      "record removed node stays observed: [\"attributes|p1|||-|-|after|-|-\"]\n"
      "options {}: threw TypeError\n"
      "options {\"subtree\":true}: threw TypeError\n"
      "options {\"attributes\":false,\"attributeOldValue\":true}: threw TypeError\n"
      "options {\"attributes\":false,\"attributeFilter\":[]}: threw TypeError\n"
      "options {\"characterData\":false,\"characterDataOldValue\":true}: threw TypeError\n"
      "options {\"attributeFilter\":\"a\"}: threw TypeError\n"
      "bad arguments: [\"threw TypeError\",\"threw TypeError\",\"threw TypeError\",\"threw "
      "TypeError\"]\n"
      "observe again replaces the options: [\"childList\",\"childList\"]\n"
      "disconnect drops the records: 0\n"
      "interfaces: [\"function\",\"function\",\"\"]\n"
      "delivery: [[\"sync\",\"script\"],[\"first\",1,true,true],[\"error\",\"Uncaught Error: from "
      "the callback\"],[\"second\",\"attributes,childList\"],[\"promise\"]]\n"
      "parser inserted: box p1 p2 late\n");
}

// Ranges and static ranges: boundary points set, compared and collapsed as the DOM defines;
// contents cloned, extracted, deleted, inserted into and surrounded; every live range follows
// removals, insertions, data changes, split and merged text; bad points and nodes throw their
// DOMExceptions.
TEST_F(PageDomTest, RangesHoldAndFollowTheirBoundaryPoints) {
  EXPECT_EQ(
      Checks("ranges"),
      "new: [\"#document:0-#document:0\",true,true,true]\n"
      "createRange: [\"#document:0-#document:0\",true]\n"
      "set and collapse: [\"#text:1-#text:2\",\"#text:1-#text:1\",true]\n"
      "start after end moves the end: root:3-root:3\n"
      "select: [\"p2:1-p2:2\",\"p2:0-p2:3\",\"p2\"]\n"
      "before and after: root:1-p2:2\n"
      "toString: llobig bold worlde\n"
      "compare: [-1,-1,0,1]\n"
      "points: [true,-1,1,true,false]\n"
      "clone contents: [\"<p id=\\\"p1\\\">lo</p><p id=\\\"p2\\\">big <b "
      "id=\\\"b\\\">bo</b></p>\",\"<div id=\\\"root\\\"><p id=\\\"p1\\\">Hello</p><p "
      "id=\\\"p2\\\">big <b id=\\\"b\\\">bold</b> world</p><p id=\\\"p3\\\">end</p></div>\"]\n"
      "extract contents: [\"<p id=\\\"p1\\\">lo</p><p id=\\\"p2\\\">big <b "
      "id=\\\"b\\\">bo</b></p>\",\"<div id=\\\"root\\\"><p id=\\\"p1\\\">Hel</p><p "
      "id=\\\"p2\\\"><b id=\\\"b\\\">ld</b> world</p><p "
      "id=\\\"p3\\\">end</p></div>\",\"root:1-root:1\"]\n"
      "delete contents: [\"<div id=\\\"root\\\"><p id=\\\"p1\\\">Hello</p><p id=\\\"p2\\\">b</p><p "
      "id=\\\"p3\\\">nd</p></div>\",\"root:2-root:2\"]\n"
      "delete within text: [\"<p id=\\\"p1\\\">Ho</p>\",\"#text:1-#text:1\"]\n"
      "insertNode splits text: [\"<p id=\\\"p1\\\">He<i></i>llo</p>\",\"#text:2-p1:2\"]\n"
      "surroundContents: [\"<p id=\\\"p1\\\">H<em>el</em>lo</p>\",\"p1:1-p1:2\"]\n"
      "cloneRange: [\"p2:1-p2:2\",true]\n"
      "follows removal: root:1-root:2\n"
      "follows insertion: root:3-root:4\n"
      "follows data: [\"#text:3-#text:6\",\"#text:2-#text:3\"]\n"
      "follows splitText: #text:2-p1:2\n"
      "follows normalize: #text:6-p1:1\n"
      "follows innerHTML: p2:0-p2:0\n"
      "offset past the end: threw IndexSizeError 1\n"
      "doctype: threw InvalidNodeTypeError 24\n"
      "no parent: threw InvalidNodeTypeError 24\n"
      "not a node: threw TypeError\n"
      "compare how: threw NotSupportedError 9\n"
      "compare other document: threw WrongDocumentError 4\n"
      "comparePoint other tree: threw WrongDocumentError 4\n"
      "insertNode into comment: threw HierarchyRequestError 3\n"
      "surround partly: threw InvalidStateError 11\n"
      "surround with a fragment: threw InvalidNodeTypeError 24\n"
      "extract a doctype: threw HierarchyRequestError 3\n"
      "static range: [\"#text:9-p2:1\",false,true,false]\n"
      "static range doctype: threw InvalidNodeTypeError 24\n"
      "static range missing: threw TypeError\n"
      "abstract: threw TypeError\n"
      "constants: [0,1,2,3,3]\n");
}

// DOMParser parses HTML into a document of its own whose scripts never run, and XML with its
// namespaces, CDATA, instructions and doctype, reading nothing outside the markup (an external
// entity stays unread) and answering markup that is not well-formed with the parser-error
// document; XMLSerializer writes nodes as XML with their namespace declarations.
TEST_F(PageDomTest, DomParserAndXmlSerializerRoundTripMarkup) {
  EXPECT_EQ(
      Checks("parsing"),
      "html whole document: [true,true,\"text/html\",\"T\",\"html[head[title[\\\"T\\\"]] body[p "
      "id=\\\"a\\\"[\\\"one\\\"] p[\\\"two\\\"]]]\",true,false]\n"
      "html fragment of a body: [true,true,\"text/html\",\"\",\"html[head body[b[\\\"bold\\\"] "
      "\\\" text\\\"]]\",true,false]\n"
      "html template and svg: [true,true,\"text/html\",\"\",\"html[head[template "
      "content(i[\\\"x\\\"])] body[svg svg viewBox=\\\"0 0 1 1\\\"[svg circle "
      "r=\\\"1\\\"]]]\",true,false]\n"
      "html script never runs: [true,true,\"text/html\",\"\",\"html[head[script[\\\"window.ran = "
      "true\\\"]] body[img src=\\\"x\\\" onerror=\\\"window.ran = true\\\"]]\",true,false]\n"
      "xml text/xml: [true,\"text/xml\",\"a\",null]\n"
      "xml application/xml: [true,\"application/xml\",\"a\",null]\n"
      "xml application/xhtml+xml: [true,\"application/xhtml+xml\",\"a\",null]\n"
      "xml image/svg+xml: [true,\"image/svg+xml\",\"a\",null]\n"
      "xml namespaces: [\"#document[{urn:x}r xmlns{2000/xmlns/}=\\\"urn:x\\\" "
      "xmlns:p{2000/xmlns/}=\\\"urn:p\\\"[{urn:p}c p:at{urn:p}=\\\"1\\\" plain=\\\"2\\\" "
      "#cdata-section <?pi data?> <!--c--> \\\" t & "
      "u\\\"]]\",null,\"urn:x\",[\"p\",\"urn:p\",\"1\"]]\n"
      "xml xhtml: [\"#document[html "
      "xmlns{2000/xmlns/}=\\\"http://www.w3.org/1999/xhtml\\\"[body[p[\\\"x\\\"]]]]\",null,\"http:/"
      "/www.w3.org/1999/xhtml\",[null,\"http://www.w3.org/1999/xhtml\",null]]\n"
      "xml doctype: [\"#document[<!DOCTYPE r \\\"\\\" \\\"r.dtd\\\"> {null}r]\",null,null,null]\n"
      "xml not well-formed: "
      "[\"#document[{http://www.mozilla.org/newlayout/xml/parsererror.xml}parsererror[\\\"The "
      "markup is not well-formed "
      "XML.\\\"]]\",null,\"http://www.mozilla.org/newlayout/xml/parsererror.xml\",null]\n"
      "xml external entity: [\"#document[<!DOCTYPE r \\\"\\\" \\\"\\\"> "
      "{null}r]\",null,null,null]\n"
      "bad type: threw TypeError\n"
      "missing argument: threw TypeError\n"
      "serialize html element: <div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"a&quot;b\" "
      "title=\"&lt;&gt;\">x &amp; y &lt; z</div>\n"
      "serialize void and empty: <p xmlns=\"http://www.w3.org/1999/xhtml\"><br "
      "/><span></span></p>\n"
      "serialize svg: <svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><circle "
      "r=\"1\"/></svg>\n"
      "serialize namespaced attribute: <x:root xmlns:x=\"urn:x\" xmlns:y=\"urn:y\" y:a=\"1\" "
      "xml:lang=\"en\"><x:child/></x:root>\n"
      "serialize no namespace: <root/>\n"
      "serialize comment and text: a&lt;b<!--c--><?pi d?>\n"
      "serialize doctype: <!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
      "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
      "serialize parsed html document: <html "
      "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head><body></body></html>\n"
      "serialize parsed xml document: <r xmlns:p=\"urn:p\"><p:c p:a=\"1\"/></r>\n"
      "serialize no node: threw TypeError\n"
      "interfaces: [\"function\",\"function\",\"[object XMLSerializer]\"]\n");
}

}  // namespace
}  // namespace brindlex
