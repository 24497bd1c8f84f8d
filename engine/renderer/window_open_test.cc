// Windows beyond a frame's own, on real renderer children: window.open() making pages that reach
// each other (opener, closed, close(), postMessage() with its origin checks), noopener, named
// windows, postMessage() between the frames of one page, and links that open elsewhere.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/render_process_host.h"
#include "engine/content/web_input_event.h"
#include "engine/renderer/testing/renderer_page_test.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Keeps every page the opener's script makes (and delegates for them too), and writes down the
// console lines of all pages, the closes and the opened URLs.
class WindowsDelegate : public PageContentsDelegate {
 public:
  std::vector<std::string> console;
  std::vector<std::string> requests;
  std::vector<std::unique_ptr<PageContents>> opened;
  std::map<const PageContents*, std::string> names;

  bool DidAddMessageToConsole(PageContents* source,
                              int level,
                              const std::u16string& message,
                              int line,
                              const std::u16string& source_id) override {
    console.push_back(names[source] + ": " + base::UTF16ToUTF8(message));
    return true;
  }
  void AddNewContents(PageContents* source,
                      std::unique_ptr<PageContents> new_contents,
                      const url::Url& target_url,
                      ui::WindowOpenDisposition disposition,
                      const gfx::Rect& initial_rect,
                      bool user_gesture,
                      bool* was_blocked) override {
    names[new_contents.get()] = "child" + std::to_string(opened.size());
    new_contents->SetDelegate(this);
    opened.push_back(std::move(new_contents));
  }
  PageContents* OpenURLFromTab(PageContents* source, const OpenURLParams& params) override {
    requests.push_back("open " + std::to_string(static_cast<int>(params.disposition)) + " " +
                       params.url.ExtractFileName() +
                       (params.frame_tree_node_id < 0 ? "" : " in a sub-frame"));
    if (params.disposition != ui::WindowOpenDisposition::kCurrentTab)
      return nullptr;
    LoadURLParams load(params.url);
    load.frame_tree_node_id = params.frame_tree_node_id;
    source->GetController().LoadURLWithParams(load);
    return source;
  }
  void CloseContents(PageContents* source) override {
    requests.push_back("close " + names[source]);
  }
  void ActivateContents(PageContents* source) override {
    requests.push_back("activate " + names[source]);
  }
};

class WindowOpenTest : public RendererPageTest {
 public:
  WindowOpenTest() {
    page_->SetDelegate(&delegate_);
    delegate_.names[page_.get()] = "main";
  }
  ~WindowOpenTest() override {
    delegate_.opened.clear();
    DestroyPage();
  }

  bool SawConsole(const std::string& line) {
    return RunUntil([&] {
      return std::find(delegate_.console.begin(), delegate_.console.end(), line) !=
             delegate_.console.end();
    });
  }
  WindowsDelegate delegate_;
};

// The opener and the page it opened talk both ways; each sees the other as event.source, the
// child's opener is the opener's window, a message for another origin is dropped with a console
// error in the sender, and the opener closes the child.
TEST_F(WindowOpenTest, OpenerAndOpenedPageReachEachOther) {
  Write("child.html",
        "<title>child</title><script>"
        "addEventListener('message', (e) => console.log('child heard', e.data,"
        " e.source === opener, e.origin));"
        "opener.postMessage({hello: 'from the child'}, '*');</script>");
  ASSERT_TRUE(LoadAndWait(
      Write("opener.html",
            "<title>opener</title><script>"
            "addEventListener('message', (e) => {"
            "  console.log('opener heard', JSON.stringify(e.data), e.source === child, e.origin);"
            "  e.source.postMessage('for another origin', 'https://elsewhere.example');"
            "  e.source.postMessage('for the child', '/');"
            "});</script>")));
  EXPECT_EQ(EvaluateAsUser("window.child = open('child.html', 'kid'); typeof child.postMessage"),
            "\"function\"");
  ASSERT_EQ(delegate_.opened.size(), 1u);
  PageContents* child = delegate_.opened[0].get();
  EXPECT_EQ(child->GetOpener(), page_->GetPrimaryMainFrame());
  EXPECT_TRUE(SawConsole("main: opener heard {\"hello\":\"from the child\"} true file://"));
  EXPECT_TRUE(SawConsole("child0: child heard for the child true file://"));
  EXPECT_TRUE(SawConsole(
      "main: Failed to execute 'postMessage' on 'Window': The target origin provided "
      "('https://elsewhere.example') does not match the recipient window's origin ('file://')."));
  // Pages of one site share the renderer.
  EXPECT_EQ(child->GetPrimaryMainFrame()->GetProcess(), page_->GetPrimaryMainFrame()->GetProcess());
  EXPECT_EQ(Evaluate("[opener !== null, name]", child), "[true,\"kid\"]");

  // Opening the name again loads into the same window; the object is the same.
  EXPECT_EQ(EvaluateAsUser("open('child.html', 'kid') === child"), "true");
  EXPECT_EQ(delegate_.opened.size(), 1u);

  EXPECT_EQ(Evaluate("[child.closed, child.close()]"), "[false,null]");
  EXPECT_TRUE(RunUntil([&] {
    return std::count(delegate_.requests.begin(), delegate_.requests.end(), "close child0") == 1;
  }));
  EXPECT_EQ(Evaluate("child.closed"), "true");
  delegate_.opened.clear();
  EXPECT_EQ(Evaluate("[child.closed, child.postMessage('nobody hears this', '*')]"), "[true,null]");
}

// A page opens a window only on the user's activation, and one per activation: a page cannot
// open windows at load or by the thousand.
TEST_F(WindowOpenTest, APopupNeedsTheUsersActivationAndUsesItUp) {
  ASSERT_TRUE(LoadAndWait(Write("opener.html", "<title>opener</title>")));
  EXPECT_EQ(Evaluate("[open('about:blank'), navigator.userActivation.hasBeenActive]"),
            "[null,false]");
  EXPECT_TRUE(SawConsole(
      "main: Blocked opening 'about:blank' in a new window: the page was not activated by the "
      "user."));
  EXPECT_EQ(EvaluateAsUser("let opened = 0;"
                           "for (let i = 0; i < 1000; ++i) if (open('about:blank')) ++opened;"
                           "[opened, navigator.userActivation.isActive,"
                           " navigator.userActivation.hasBeenActive]"),
            "[1,false,true]");
  EXPECT_EQ(delegate_.opened.size(), 1u);
  // A key the user pressed activates the page as well.
  NativeWebKeyboardEvent key;
  key.event.type = WebInputEvent::Type::kRawKeyDown;
  key.event.windows_key_code = 65;
  key.event.text[0] = u'a';
  page_->ForwardKeyboardEvent(key);
  EXPECT_TRUE(RunUntil([&] { return Evaluate("navigator.userActivation.isActive") == "true"; }));
  EXPECT_EQ(Evaluate("open('about:blank') !== null"), "true");
  EXPECT_EQ(delegate_.opened.size(), 2u);
}

TEST_F(WindowOpenTest, NoopenerLeavesBothSidesUnlinked) {
  Write("child.html", "<title>child</title><script>console.log('opener is', opener)</script>");
  ASSERT_TRUE(LoadAndWait(Write("opener.html", "<title>opener</title>")));
  struct Case {
    const char* features;
  } cases[] = {{"noopener"}, {"noreferrer,width=200"}, {"NoOpener=yes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.features);
    delegate_.console.clear();
    EXPECT_EQ(EvaluateAsUser(std::string("open('child.html', 'x', '") + c.features + "')"), "null");
    ASSERT_FALSE(delegate_.opened.empty());
    EXPECT_EQ(delegate_.opened.back()->GetOpener(), nullptr);
    EXPECT_TRUE(
        SawConsole("child" + std::to_string(delegate_.opened.size() - 1) + ": opener is null"));
  }
  // None of them took the name: each open made a page of its own.
  EXPECT_EQ(delegate_.opened.size(), 3u);
  EXPECT_TRUE(page_->GetOpenedPages().empty());
}

// Frames of one page, of its origin and of an opaque one: event.source is the sending frame's
// window (an object of its own for the opaque one, which the page cannot script), event.origin
// its origin; a target origin that is not the recipient's drops the message; an invalid one
// throws, and so does an uncloneable message.
TEST_F(WindowOpenTest, FramesOfOnePagePostToEachOther) {
  const std::string listener =
      "addEventListener('message', (e) => console.log(name, 'heard', e.data,"
      " e.source === parent, e.origin));";
  Write("inner.html", "<script>" + listener + "parent.postMessage('up', '*');</script>");
  ASSERT_TRUE(
      LoadAndWait(Write("outer.html",
                        "<title>outer</title><iframe name=same src='inner.html'></iframe>"
                        "<iframe name=opaque src=\"data:text/html,<script>" +
                            listener +
                            "parent.postMessage('up', '*');</script>\"></iframe><script>"
                            "addEventListener('message', (e) => {"
                            "  const from = Array.prototype.indexOf.call(frames, e.source);"
                            "  console.log('outer heard', e.data, 'from', from, e.origin);"
                            "  e.source.postMessage('dropped', 'https://elsewhere.example');"
                            "  e.source.postMessage('down', '*');"
                            "});</script>")));
  EXPECT_TRUE(SawConsole("main: outer heard up from 0 file://"));
  EXPECT_TRUE(SawConsole("main: outer heard up from 1 null"));
  EXPECT_TRUE(SawConsole("main: same heard down true file://"));
  EXPECT_TRUE(SawConsole("main: opaque heard down true file://"));
  for (const char* recipient : {"('file://').", "('null')."}) {
    EXPECT_TRUE(SawConsole(
        std::string("main: Failed to execute 'postMessage' on 'Window': The target origin "
                    "provided ('https://elsewhere.example') does not match the recipient "
                    "window's origin ") +
        recipient));
  }
  EXPECT_EQ(
      std::count_if(delegate_.console.begin(), delegate_.console.end(),
                    [](const std::string& line) { return line.find("dropped") != line.npos; }),
      0);
  EXPECT_EQ(
      Evaluate("[frames[1].closed, (() => { try { return typeof frames[1].document } catch (e) {"
               " return e.name } })()]"),
      "[false,\"SecurityError\"]");
  EXPECT_EQ(Evaluate("try { postMessage('x', 'not an origin'); 'posted' } catch (e) { e.name }"),
            "\"SyntaxError\"");
  EXPECT_EQ(Evaluate("try { frames[1].postMessage(() => 1, '*'); 'posted' } catch (e) {"
                     " e.message.includes('could not be cloned') }"),
            "true");
}

// A window's postMessage() hands over the ports of its transfer list, to a page in another
// renderer as to a window in this one: the sender's ports are detached, the recipient's
// event.ports are ports of its own document entangled with their peers, and a refused list
// (checked whole before anything is sent) detaches nothing.
TEST_F(WindowOpenTest, TransferredPortsGoWithAWindowMessage) {
  ASSERT_TRUE(LoadAndWait(Write(
      "opener.html",
      "<title>opener</title><iframe name=opaque src=\"data:text/html,<script>"
      "addEventListener('message', (e) => { const [p] = e.ports; p.onmessage = (m) => "
      "p.postMessage('frame got ' + m.data); });</script>\"></iframe><script>"
      "window.heard = []; window.channel = (name) => { const c = new MessageChannel();"
      " c.port1.onmessage = (e) => { heard.push(e.data); console.log(name, 'heard', e.data); };"
      " return c; };"
      "addEventListener('message', (e) => { if (e.ports.length) { window.mine = e.ports[0];"
      " mine.onmessage = (m) => console.log('own window got', m.data); } });</script>")));
  // The child echoes on each port it gets, in a renderer of its own (another site).
  const std::string child_page =
      "<title>child</title><script>addEventListener('message', (e) => {"
      " console.log('child got', e.data, e.ports.length);"
      " for (const p of e.ports) p.onmessage = (m) => p.postMessage('child got ' + m.data);"
      "}); opener.postMessage('ready', '*');</script>";
  EXPECT_EQ(EvaluateAsUser("addEventListener('message', (e) => { if (e.data === 'ready') "
                           "console.log('child is ready') });"
                           "window.child = open('data:text/html,' + encodeURIComponent(`" +
                           child_page + "`)); typeof child"),
            "\"object\"");
  ASSERT_EQ(delegate_.opened.size(), 1u);
  EXPECT_TRUE(SawConsole("main: child is ready"));
  EXPECT_NE(delegate_.opened[0]->GetPrimaryMainFrame()->GetProcess(),
            page_->GetPrimaryMainFrame()->GetProcess());

  EXPECT_EQ(Evaluate("window.a = channel('a'); child.postMessage('one port', '*', [a.port2]);"
                     "a.port1.postMessage('ping'); 0"),
            "0");
  EXPECT_TRUE(SawConsole("child0: child got one port 1"));
  EXPECT_TRUE(SawConsole("main: a heard child got ping"));

  // Refused lists: the error names the entry, and no port of the list was detached.
  const std::string refusal = "(e) => e.name + ': ' + e.message";
  struct Case {
    const char* post;
    const char* expected;
  } cases[] = {
      {"child.postMessage('x', '*', [b.port2, b.port2])",
       "DataCloneError: Port at index 1 is listed twice."},
      {"child.postMessage('x', {targetOrigin: '*', transfer: [b.port2, a.port2]})",
       "DataCloneError: Port at index 1 is closed or already transferred."},
      {"child.postMessage('x', '*', [b.port2, {}])",
       "DataCloneError: Value at index 1 of the transfer list cannot be transferred."},
      {"child.postMessage('x', '*', 'not a list')",
       "TypeError: Failed to execute 'postMessage' on 'Window': The transfer list is not a "
       "sequence."},
      {"child.postMessage(() => 1, '*', [b.port2])", "not cloned"},
      {"frames[0].postMessage('x', '*', [b.port2, b.port2])",
       "DataCloneError: Port at index 1 is listed twice."},
      {"postMessage('x', '*', [b.port2, a.port2])",
       "DataCloneError: Port at index 1 is closed or already transferred."},
  };
  EXPECT_EQ(Evaluate("window.b = channel('b'); 0"), "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.post);
    const std::string answer = Evaluate(
        std::string("try { ") + c.post +
        "; 'posted' } catch (e) { e.message.includes('could not be cloned') ? 'not cloned' : (" +
        refusal + ")(e) }");
    EXPECT_EQ(answer, std::string("\"") + c.expected + "\"");
  }
  // Still b's own: it goes now, through an options dictionary.
  EXPECT_EQ(Evaluate("child.postMessage('b', {targetOrigin: '*', transfer: [b.port2]});"
                     "b.port1.postMessage('still here'); 0"),
            "0");
  EXPECT_TRUE(SawConsole("main: b heard child got still here"));

  // A message the main process drops (another target origin) closes the ports it carried.
  EXPECT_EQ(
      Evaluate("window.d = channel('d'); d.port1.addEventListener('close', () =>"
               " console.log('d closed')); child.postMessage('x', 'https://elsewhere.example',"
               " [d.port2]); 0"),
      "0");
  EXPECT_TRUE(SawConsole("main: d closed"));

  // Into this renderer: a cross-origin frame of the page, and the page's own window, whose
  // event.ports hold new port objects while the sender's are detached.
  EXPECT_EQ(Evaluate("window.f = channel('f'); frames[0].postMessage('to the frame', '*', "
                     "[f.port2]); f.port1.postMessage('pong'); 0"),
            "0");
  EXPECT_TRUE(SawConsole("main: f heard frame got pong"));
  EXPECT_EQ(Evaluate("window.s = new MessageChannel(); postMessage('to myself', '*', [s.port2]);"
                     "new Promise((done) => setTimeout(() => { s.port1.postMessage('hello');"
                     " done(mine !== s.port2); }, 10))"),
            "true");
  EXPECT_TRUE(SawConsole("main: own window got hello"));
  EXPECT_EQ(Evaluate("try { postMessage('again', '*', [s.port2]); 'posted' } catch (e) { (" +
                     refusal + ")(e) }"),
            "\"DataCloneError: Port at index 0 is closed or already transferred.\"");
}

// A port of a window message's transfer list may also sit inside the message: it arrives there as
// the port that event.ports holds, whether the recipient is this window, a frame of another origin
// in this renderer or a page in another renderer. A port inside the message that the list leaves
// out makes the post fail, with the port still the sender's.
TEST_F(WindowOpenTest, APortInsideAWindowMessageArrivesAsItsTransferredPort) {
  const std::string answer =
      "addEventListener('message', (e) => { if (e.data && e.data.port) e.data.port.postMessage("
      "e.data.to + ' ' + (e.data.port === e.ports[0]) + ' ' + e.ports.length); });";
  ASSERT_TRUE(LoadAndWait(
      Write("opener.html", "<title>opener</title><iframe src=\"data:text/html,<script>" + answer +
                               "</script>\"></iframe><script>" + answer +
                               "addEventListener('message', (e) => { if (e.data === 'ready') "
                               "console.log('child is ready') });</script>")));
  const std::string child_page =
      "<title>child</title><script>" + answer + "opener.postMessage('ready', '*');</script>";
  EXPECT_EQ(EvaluateAsUser("window.child = open('data:text/html,' + encodeURIComponent(`" +
                           child_page + "`)); typeof child"),
            "\"object\"");
  ASSERT_EQ(delegate_.opened.size(), 1u);
  ASSERT_TRUE(SawConsole("main: child is ready"));
  ASSERT_NE(delegate_.opened[0]->GetPrimaryMainFrame()->GetProcess(),
            page_->GetPrimaryMainFrame()->GetProcess());

  for (const char* target : {"window", "frames[0]", "child"}) {
    SCOPED_TRACE(target);
    const std::string post = std::string(target) + ".postMessage(";
    EXPECT_EQ(Evaluate("window.c = new MessageChannel(); c.port1.onmessage = (m) => "
                       "console.log('answer', m.data); try { " +
                       post +
                       "{to: 'unlisted', port: c.port2}, '*'); 'posted' } catch (e) {"
                       " e.name + ': ' + e.message }"),
              "\"DataCloneError: A MessagePort inside a message must be in its transfer "
              "list.\"");
    EXPECT_EQ(Evaluate(post + "{to: '" + target + "', port: c.port2}, '*', [c.port2]); 0"), "0");
    EXPECT_TRUE(SawConsole("main: answer " + std::string(target) + " true 1"));
  }
}

// A window is its own list of frames, as in a browser: `frames` is the window, window[i] the
// window of its i-th frame (of this origin its global; of another the object standing for it,
// the same each time) and `length` their count; there is nothing past the last frame, and a page
// may replace `frames` and `length` with values of its own.
TEST_F(WindowOpenTest, AWindowIsItsOwnListOfFrames) {
  Write("same.html", "<title>same</title>");
  ASSERT_TRUE(LoadAndWait(Write("frames.html",
                                "<title>frames</title><iframe src='same.html'></iframe>"
                                "<iframe src=\"data:text/html,<title>other</title>\"></iframe>")));
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"[frames === window, self.frames === frames, frames.length, length]", "[true,true,2,2]"},
      {"[frames[0].document.title, frames[0] === document.querySelector('iframe').contentWindow,"
       " frames[0].parent === window, frames[0].length, frames[0].frames === frames[0]]",
       "[\"same\",true,true,0,true]"},
      {"[frames[1] === window[1], typeof frames[1].postMessage,"
       " (() => { try { return frames[1].document; } catch (e) { return e.name; } })()]",
       "[true,\"function\",\"SecurityError\"]"},
      {"[frames[2] === undefined, 0 in frames, 1 in frames, 2 in frames,"
       " Object.keys(window).filter((key) => /^[0-9]+$/.test(key)).join()]",
       "[true,true,true,false,\"0,1\"]"},
      {"length = 5; frames = 'mine'; [length, frames, window[0] === self[0]]", "[5,\"mine\",true]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Evaluate(c.script), c.expected);
  }
}

// focus() of another page's window brings it forward only for its opener's script or for script
// acting on the user's input (a page's own focus() always may), whether the window is of the
// caller's origin and renderer or not.
TEST_F(WindowOpenTest, AnotherPagesWindowComesForwardForItsOpenerOrTheUser) {
  Write("child.html",
        "<title>child</title><script>addEventListener('keydown', () => opener.focus());</script>");
  ASSERT_TRUE(LoadAndWait(Write("opener.html", "<title>opener</title>")));
  EXPECT_EQ(EvaluateAsUser("window.child = open('child.html'); 0"), "0");
  EXPECT_EQ(EvaluateAsUser("window.far = open('data:text/html,<title>far</title>'); 0"), "0");
  ASSERT_EQ(delegate_.opened.size(), 2u);
  PageContents* child = delegate_.opened[0].get();
  PageContents* far = delegate_.opened[1].get();
  ASSERT_TRUE(RunUntil([&] { return !child->IsLoading() && !far->IsLoading(); }));
  ASSERT_NE(far->GetPrimaryMainFrame()->GetProcess(), page_->GetPrimaryMainFrame()->GetProcess());

  const struct {
    const char* name;
    PageContents* page;
    // Typed into `page` when empty.
    const char* script;
    std::vector<std::string> activated;
  } cases[] = {
      {"the opener, on a window of its renderer",
       page_.get(),
       "child.focus()",
       {"activate child0"}},
      {"the opener, on a window of another renderer",
       page_.get(),
       "far.focus()",
       {"activate child1"}},
      {"a page, on its own window", child, "focus()", {"activate child0"}},
      {"another page", child, "opener.focus()", {}},
      {"another page in another renderer", far, "opener.focus()", {}},
      {"another page, on the user's input", child, "", {"activate main"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_.requests.clear();
    if (*c.script) {
      EXPECT_EQ(Evaluate(std::string(c.script) + "; 0", c.page), "0");
    } else {
      NativeWebKeyboardEvent event;
      event.event.type = WebInputEvent::Type::kRawKeyDown;
      event.event.windows_key_code = 65;
      event.event.text[0] = u'a';
      c.page->ForwardKeyboardEvent(event);
      ASSERT_TRUE(RunUntil([&] { return !delegate_.requests.empty(); }));
    }
    // A later answer of the same renderer comes after anything the script asked for.
    EXPECT_EQ(Evaluate("0", c.page), "0");
    EXPECT_EQ(delegate_.requests, c.activated);
  }
}

// Windows of other pages (and cross-origin frames of this one) are reached as far as their
// origin and process allow: a same-origin window in this renderer directly, any other only
// through what every origin may use of a window (its relatives and child frames, closed, close(),
// focus(), blur(), postMessage() and a location that can be set or replaced but not read); the
// rest throws.
TEST_F(WindowOpenTest, OtherWindowsAreScriptedAsFarAsTheirOriginAllows) {
  Write("child.html",
        "<title>child</title><script>window.childValue = 'set by the child';</script>");
  Write("next.html", "<title>next</title>");
  ASSERT_TRUE(LoadAndWait(Write(
      "opener.html",
      "<title>opener</title><iframe src=\"data:text/html,<title>opaque</title><iframe></iframe>\">"
      "</iframe>")));
  EXPECT_EQ(EvaluateAsUser("window.child = open('child.html'); 0"), "0");
  ASSERT_EQ(delegate_.opened.size(), 1u);
  PageContents* same = delegate_.opened[0].get();
  ASSERT_TRUE(RunUntil([&] { return same->GetTitle() == u"child" && !same->IsLoading(); }));
  EXPECT_EQ(
      EvaluateAsUser("window.other = open('data:text/html,<title>other</title><iframe></iframe>');"
                     " 0"),
      "0");
  ASSERT_EQ(delegate_.opened.size(), 2u);
  PageContents* other = delegate_.opened[1].get();
  ASSERT_TRUE(RunUntil([&] { return other->GetTitle() == u"other" && !other->IsLoading(); }));
  ASSERT_NE(other->GetPrimaryMainFrame()->GetProcess(), page_->GetPrimaryMainFrame()->GetProcess());

  const std::string blocked =
      "\"SecurityError: Blocked a frame with origin \\\"file://\\\" from accessing a cross-origin "
      "frame.\"";
  const auto attempt = [](const std::string& script) {
    return "try { " + script + " } catch (e) { e.name + ': ' + e.message }";
  };
  struct Step {
    const char* name;
    std::string script;
    std::string expected;
    PageContents* page = nullptr;
  } steps[] = {
      {"a same-origin window in this renderer is the page's own",
       "[child.document.title, child.childValue, child.location.href.endsWith('child.html'),"
       " child.closed, 'childValue' in child]",
       "[\"child\",\"set by the child\",true,false,true]"},
      {"what the opener sets there the child sees", "child.fromOpener = 7; 0", "0"},
      {"and the child reaches its opener the same way",
       "[window.fromOpener, opener.document.title]", "[7,\"opener\"]", same},
      {"a window of another origin keeps its document to itself",
       "[typeof other.location, other.closed, 'document' in other, typeof other.then]",
       "[\"object\",false,false,\"undefined\"]"},
      {"reading its document throws", attempt("other.document"), blocked},
      {"its location cannot be read", attempt("other.location.href"), blocked},
      {"nor its properties set", attempt("other.name = 'x'"), blocked},
      {"what every origin may use of it",
       "[other.window === other, other.self === other, other.frames === other, other.length,"
       " other.top === other, other.parent === other, other.opener === window,"
       " other[0].parent === other, other[0].top === other, other[0].closed,"
       " typeof other.focus, typeof other.blur]",
       "[true,true,true,1,true,true,true,true,true,false,\"function\",\"function\"]"},
      {"a child frame it does not have is any other property", attempt("other[1]"), blocked},
      {"a cross-origin frame of the page likewise", attempt("frames[0].location.href"), blocked},
      {"its document is out of reach", attempt("frames[0].document"), blocked},
      {"nothing can be defined on it", attempt("Object.defineProperty(frames[0], 'x', {value: 1})"),
       blocked},
      {"and it offers the same set",
       "[frames[0].window === frames[0], frames[0].self === frames[0], frames[0].length,"
       " frames[0].frames === frames[0], frames[0].parent === window, frames[0].top === window,"
       " frames[0].opener, frames[0][0].parent === frames[0], frames[0][0].top === window,"
       " frames[0][0].length]",
       "[true,true,1,true,true,true,null,true,true,0]"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Evaluate(step.script, step.page ? step.page : page_.get()), step.expected);
  }

  // Setting or replacing a location navigates that window; a replace keeps its entries.
  struct Navigation {
    const char* script;
    PageContents* page;
    const char* title;
    int entries;
  } navigations[] = {
      {"other.location.href = 'data:text/html,<title>moved</title>'", other, "moved", 2},
      {"other.location.replace('data:text/html,<title>replaced</title>')", other, "replaced", 2},
      {"other.location = 'data:text/html,<title>assigned</title>'", other, "assigned", 3},
      {"child.location.href = 'next.html'", same, "next", 2},
      {"frames[0].location.replace('next.html')", nullptr, "next", 1},
  };
  for (const Navigation& navigation : navigations) {
    SCOPED_TRACE(navigation.script);
    EXPECT_EQ(Evaluate(std::string(navigation.script) + "; 0"), "0");
    if (navigation.page) {
      ASSERT_TRUE(RunUntil([&] {
        return navigation.page->GetTitle() == base::UTF8ToUTF16(navigation.title) &&
               !navigation.page->IsLoading();
      }));
      EXPECT_EQ(navigation.page->GetController().GetEntryCount(), navigation.entries);
    } else {
      ASSERT_TRUE(RunUntil([&] { return Evaluate("frames[0].document.title") == "\"next\""; }));
      EXPECT_EQ(page_->GetController().GetEntryCount(), navigation.entries);
    }
  }
  // The page's own window.location navigates when set, as its href does.
  EXPECT_EQ(Evaluate("location = 'next.html'; 0"), "0");
  EXPECT_TRUE(RunUntil([&] { return page_->GetTitle() == u"next" && !page_->IsLoading(); }));
}

// Links open where their target and the click's modifiers say: a named frame of the page, or, with
// a modifier, through the delegate with the disposition.
TEST_F(WindowOpenTest, LinksOpenWhereTheirTargetAndModifiersSay) {
  Write("next.html", "<title>next</title>");
  ASSERT_TRUE(LoadAndWait(Write("links.html",
                                "<title>links</title><iframe name=side></iframe>"
                                "<a id=l href='next.html' target=side>next</a>")));
  struct Case {
    const char* name;
    const char* init;
    const char* expected;
  } cases[] = {
      {"control", "{ctrlKey: true}", "open 4 next.html"},
      {"control and shift", "{ctrlKey: true, shiftKey: true}", "open 3 next.html"},
      {"shift", "{shiftKey: true}", "open 6 next.html"},
      {"middle button", "{button: 1}", "open 4 next.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_.requests.clear();
    Evaluate(std::string("document.getElementById('l').dispatchEvent(new MouseEvent('click', ") +
             c.init + "))");
    EXPECT_TRUE(RunUntil([&] { return !delegate_.requests.empty(); }));
    EXPECT_EQ(delegate_.requests, std::vector<std::string>{c.expected});
  }
  // A plain click loads the named frame; the page's own document stays.
  delegate_.requests.clear();
  Evaluate("document.getElementById('l').click()");
  EXPECT_TRUE(RunUntil([&] { return Evaluate("frames[0].document.title") == "\"next\""; }));
  EXPECT_EQ(page_->GetTitle(), u"links");
  EXPECT_TRUE(delegate_.requests.empty());
  EXPECT_TRUE(delegate_.opened.empty());
}

}  // namespace
}  // namespace content
