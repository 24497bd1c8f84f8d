// Black-box tests of the contents object's script interface: the built `brindlex` runs the small
// applications under apps/contents, whose main scripts drive pages through their contents objects
// and print what they saw.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/string_split.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_CONTENTS_APPS_DIR;

class ContentsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A page navigated through three documents goes back, forward, to an index and by offsets; moves
// out of range do nothing and answer false; the history object lists the entries; reloads keep
// the entry, clearing keeps only it; a URL that is not valid fails with -300 (event and rejected
// promise) and a load during a move through the history with -2; bad arguments throw.
TEST_F(ContentsTest, HistoryMovesThroughThreeDocuments) {
  const ProcessResult result = Run("history");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "loaded: page3.html \"page 3\" index 2 of 3 back true forward false\n"
            "back: page2.html \"page 2\" index 1 of 3 back true forward true\n"
            "forward: page3.html \"page 3\" index 2 of 3 back true forward false\n"
            "index 0: page1.html \"page 1\" index 0 of 3 back false forward true\n"
            "offset 2: page3.html \"page 3\" index 2 of 3 back true forward false\n"
            "offset -1: page2.html \"page 2\" index 1 of 3 back true forward true\n"
            "out of range: index -1 false, index 3 false, index 100 false, offset 2 false, "
            "offset -2 false | unmoved true loading false\n"
            "history object: true 3 1 [[\"page1.html\",\"page 1\"],[\"page2.html\",\"page "
            "2\"],[\"page3.html\",\"page 3\"]] null null\n"
            "reload: page2.html \"page 2\" index 1 of 3 back true forward true\n"
            "reload ignoring cache: page2.html \"page 2\" index 1 of 3 back true forward true\n"
            "cleared: page2.html \"page 2\" index 0 of 1 back false forward false\n"
            "did-fail-load: -300 ERR_INVALID_URL not a url true\n"
            "rejected: -300 ERR_INVALID_URL not a url\n"
            "after the invalid URL: page2.html \"page 2\" index 0 of 1 back false forward false\n"
            "during the move: did-fail-load -2\n"
            "during the move: rejected -2\n"
            "after the move: page2.html \"page 2\" index 0 of 2 back false forward true\n"
            "no url: TypeError: Argument 1 has the wrong type: expected a string, got undefined\n"
            "options not an object: TypeError: Argument 2 has the wrong type: got a number\n"
            "bad header line: TypeError: extraHeaders must be header lines separated by \\n\n"
            "bad post data: TypeError: postData must be an array of { type: 'rawData', bytes } "
            "entries\n"
            "agent with a line break: TypeError: userAgent must not contain CR, LF or NUL\n")
      << Describe(result);
}

// loadURL's options reach the request: a referrer as a plain URL (sent as its origin, the default
// policy) and as a record with its policy, the user agent (kept for the page), extra header
// lines and a post body of raw data entries; a data: URL with a base URL is listed under it.
TEST_F(ContentsTest, LoadOptionsReachTheRequest) {
  const ProcessResult result = Run("load_options");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "plain: GET | the default agent | - | - | - | -\n"
            "referrer text: GET | the default agent | http://referrer.test/ | - | - | -\n"
            "referrer record: GET | the default agent | http://referrer.test/record | - | - | -\n"
            "agent and headers: GET | Brindlex-Test/1 | - | 1 | 2 | -\n"
            "post body: POST | Brindlex-Test/1 | - | - | - | a=1&b=2\n"
            "user agent kept: Brindlex-Test/1\n"
            "data with a base: with a base http://base.test/dir/\n")
      << Describe(result);
}

// Find in page counts the page's text (with and without case) and gives one final reply per
// request, ids counting only accepted searches; an empty text and an unknown stop action throw.
// A zoom factor set on one page follows to another page of its host, not to another host; a
// factor of 0 or less, or NaN, is a RangeError. Muting is per page; the agent refuses line breaks.
TEST_F(ContentsTest, FindZoomAudioAndAgent) {
  const ProcessResult result = Run("find_zoom");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "find apple null: id 1, reply 1 matches 4 active 1 final true\n"
      "find apple {\"matchCase\":true}: id 2, reply 2 matches 2 active 1 final true\n"
      "find pie {}: id 3, reply 3 matches 1 active 1 final true\n"
      "find durian {}: id 4, reply 4 matches 0 active 0 final true\n"
      "find empty: Error: Must provide a non-empty search content\n"
      "find number: Error: Must provide a non-empty search content\n"
      "find after the refusals: id 5 matches 1\n"
      "stop keep: gave undefined\n"
      "stop bad: TypeError: The action must be one of clearSelection, keepSelection, "
      "activateSelection\n"
      "zoom at first: 1 0\n"
      "zoom set: 1.500 2.224\n"
      "same host follows: 1.500 | other host: 1.000\n"
      "level 0 on the second page: 1.000\n"
      "zoom factor 0: RangeError: The zoom factor must be a number larger than 0\n"
      "zoom factor -1: RangeError: The zoom factor must be a number larger than 0\n"
      "zoom factor NaN: RangeError: The zoom factor must be a number larger than 0\n"
      "zoom factor big: TypeError: Argument 1 has the wrong type: expected a number, got a string\n"
      "zoom unchanged: 1.000\n"
      "audio: false false\n"
      "muted: true | other page: false\n"
      "agent at first is the default: true\n"
      "agent set: Brindlex-Find/2\n"
      "agent refused: TypeError: userAgent must not contain CR, LF or NUL Brindlex-Find/2\n"
      "same page: true false TypeError: Argument 1 has the wrong type: expected a native object of "
      "the right class, got an object\n")
      << Describe(result);
}

// A one-colour page captured whole, or a rectangle of it (clipped to the page; outside it empty),
// gives an image of that colour, and the page counts as captured while the copy runs; characters
// sent as input events go into the focused input (which hears input), a click reaches the
// page's listener, and what is no input event throws; focus needs a shown window; the renderer's
// ids and its memory figures; a heap snapshot that cannot be taken says why.
TEST_F(ContentsTest, CaptureInputFocusAndMemory) {
  const ProcessResult result = Run("capture_input");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "capture null: the content size true, empty false, first pixel 204,102,51,255 one "
            "colour true\n"
            "capture {\"x\":10,\"y\":10,\"width\":8,\"height\":4}: 8x4, empty false, first pixel "
            "204,102,51,255 one colour true\n"
            "capture {\"x\":179,\"y\":0,\"width\":10,\"height\":2}: 5x2, empty false, first pixel "
            "204,102,51,255 one colour true\n"
            "capture {\"x\":500,\"y\":500,\"width\":1,\"height\":1}: 0x0, empty true, first pixel  "
            "one colour true\n"
            "being captured while the copy runs: true\n"
            "being captured after: false\n"
            "page: input event: h\n"
            "page: input event: hi\n"
            "page: input event: hi!\n"
            "page: click at 5,6\n"
            "{\"type\":\"nonsense\"}: Error: Invalid event object\n"
            "\"keyDown\": Error: Invalid event object\n"
            "{}: Error: Invalid event object\n"
            "typed value: hi!\n"
            "focused in a hidden window: false\n"
            "focused once shown: true\n"
            "process ids: true true true\n"
            "memory: residentSet,private,shared true true\n"
            "snapshot into a missing folder: Failed to take heap snapshot: cannot open the file: "
            "<path>\n"
            "snapshot of a page never loaded: Failed to take heap snapshot: the page has no main "
            "frame to ask.\n")
      << Describe(result);
}

// DevTools opens (with its title and without taking the focus when asked not to), closes, toggles
// and opens to inspect an element, each with its event, and never for a page whose devTools
// setting is false; the process metrics list the page's renderer and drop it once it has gone.
TEST_F(ContentsTest, DevToolsAndTheRendererInTheMetrics) {
  const ProcessResult result = Run("devtools_metrics");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "open\n"
            "  devtools-opened\n"
            "  opened true title \"Inspector\"\n"
            "open again\n"
            "  devtools-opened\n"
            "  devtools-focused\n"
            "  opened true title \"\"\n"
            "close\n"
            "  devtools-closed\n"
            "  opened false title \"\"\n"
            "close again\n"
            "  opened false title \"\"\n"
            "toggle\n"
            "  devtools-opened\n"
            "  devtools-focused\n"
            "  opened true title \"\"\n"
            "toggle back\n"
            "  devtools-closed\n"
            "  opened false title \"\"\n"
            "inspect element\n"
            "  devtools-opened\n"
            "  devtools-focused\n"
            "  opened true title \"\"\n"
            "title set: Renamed\n"
            "  devtools-closed\n"
            "devTools false: false\n"
            "renderer listed: true\n"
            "after the crash: crashed true listed false\n")
      << Describe(result);
}

// The class's prototype defines its members in their order, each a method or a read-only
// property that works on a live object and throws the destroyed-object TypeError on a destroyed
// one. The members not defined yet are all of the list below (members still to come may arrive;
// none that is defined may go).
TEST_F(ContentsTest, ThePrototypeHasTheClassMembersInOrder) {
  const ProcessResult result = Run("prototype");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::set<std::string> may_be_missing = {"enableDeviceEmulation",
                                                "disableDeviceEmulation",
                                                "detachFromOuterFrame",
                                                "_print",
                                                "_printToPDF",
                                                "addWorkSpace",
                                                "removeWorkSpace",
                                                "copyImageAt",
                                                "getNativeView",
                                                "getMediaSourceId",
                                                "setImageAnimationPolicy",
                                                "debugger"};
  const std::vector<std::string> lines =
      base::SplitString(result.out, "\n", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  ASSERT_EQ(lines.size(), 5u) << Describe(result);
  EXPECT_TRUE(lines[0].starts_with("defined: ") && lines[0].ends_with(" of 119, in order true"))
      << lines[0];
  EXPECT_EQ(lines[1], "wrong kinds: none");
  EXPECT_EQ(lines[2], "destroyed and silent: none");
  EXPECT_EQ(lines[3], "isDestroyed: true, on a plain object: true");
  ASSERT_TRUE(lines[4].starts_with("missing: ")) << lines[4];
  for (const std::string& name : base::SplitString(lines[4].substr(9), " ", base::TRIM_WHITESPACE,
                                                   base::SPLIT_WANT_NONEMPTY)) {
    EXPECT_TRUE(may_be_missing.contains(name)) << name << " is no longer defined";
  }
}

// A contents object names its session (the default one, or its partition's), the page that
// embeds it once it is attached into a frame of its embedder (a page that is no webview attaches
// nowhere), the page that shows its DevTools and the frame that opened it (null for none); the
// renderer's network settings take a policy text and a UDP port range, a bad range throwing and
// keeping the one before.
TEST_F(ContentsTest, RelationsAndNetworkSettings) {
  const ProcessResult result = Run("relations");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "sessions: true true true\n"
      "a plain page: null null null\n"
      "guest: did-attach\n"
      "guest attached: host is the embedder true\n"
      "a page that is no webview: null\n"
      "DevTools page: remote true\n"
      "IP policy at first: \"\"\n"
      "IP policy set: default_public_interface_only\n"
      "port range at first: {\"min\":0,\"max\":0}\n"
      "port range {\"min\":1000,\"max\":2000}: ok -> {\"min\":1000,\"max\":2000}\n"
      "port range {\"min\":0,\"max\":0}: ok -> {\"min\":0,\"max\":0}\n"
      "port range {\"min\":0,\"max\":10}: Error: 'max' must be in 1..65535 and 'min' above 0, or "
      "both be 0 -> {\"min\":0,\"max\":0}\n"
      "port range {\"min\":1,\"max\":70000}: Error: 'max' must be in 1..65535 and 'min' above 0, "
      "or both be 0 -> {\"min\":0,\"max\":0}\n"
      "port range {\"min\":10,\"max\":5}: Error: 'max' must be greater than or equal to 'min' -> "
      "{\"min\":0,\"max\":0}\n"
      "port range {\"min\":-1,\"max\":5}: Error: 'min' and 'max' are both required -> "
      "{\"min\":0,\"max\":0}\n"
      "port range {\"min\":5}: Error: 'min' and 'max' are both required -> {\"min\":0,\"max\":0}\n"
      "port range \"ports\": Error: 'min' and 'max' are both required -> {\"min\":0,\"max\":0}\n"
      "no definition panel: ok\n")
      << Describe(result);
}

// A page's own download goes through its session with the headers given, and the session's
// will-download names the contents object that asked; arguments the member refuses throw a
// TypeError and send nothing.
TEST_F(ContentsTest, DownloadUrlGoesThroughThePagesSession) {
  const ProcessResult result = Run("download");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "will-download: true from this page true\n"
            "done: completed file downloaded body header yes\n"
            "no url: TypeError: Not enough arguments were given\n"
            "url not a string: TypeError: Argument 1 has the wrong type: expected a string, got a "
            "number\n"
            "url not valid: TypeError: url must be a valid URL\n"
            "headers not an object: TypeError: headers must map header names to text values.\n"
            "a header not a text: TypeError: headers must map header names to text values.\n"
            "requests: /file announced 1\n")
      << Describe(result);
}

// The editing commands act on the focused text field (its value and its own selection) and on the
// document's selection, changing the document only where contenteditable makes it editable: copy
// and cut fill the clipboard that the clipboard module reads, paste takes from it, undo and redo
// step through what the commands and typing changed (typing in a row is one step). A password
// field is never copied, a read-only field takes nothing and a page that is not editable is not
// cut.
TEST_F(ContentsTest, EditingCommandsActOnTheFocusedFieldAndTheSelection) {
  const ProcessResult result = Run("editing");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "field copy: [\"hello world\",0,5] clipboard \"hello\"\n"
            "field selectAll: [\"hello world\",0,11] clipboard \"hello\"\n"
            "field cut: [\"\",0,0] clipboard \"hello world\"\n"
            "field paste: [\"hello world\",11,11] clipboard \"hello world\"\n"
            "field undo: [\"\",0,0] clipboard \"hello world\"\n"
            "field undo again: [\"hello world\",0,11] clipboard \"hello world\"\n"
            "field redo: [\"\",0,0] clipboard \"hello world\"\n"
            "field redo again: [\"hello world\",11,11] clipboard \"hello world\"\n"
            "field type \"!?\": [\"hello world!?\",13,13] clipboard \"hello world\"\n"
            "field undo the typing: [\"hello world\",11,11] clipboard \"hello world\"\n"
            "field delete: [\"hello worl\",10,10] clipboard \"hello world\"\n"
            "field caret into \"hello\": [\"hello worl\",2,2] clipboard \"hello world\"\n"
            "field replace: [\"howdy worl\",5,5] clipboard \"hello world\"\n"
            "field adjustSelection -5, 0: [\"howdy worl\",0,5] clipboard \"hello world\"\n"
            "field replaceMisspelling: [\"hi worl\",2,2] clipboard \"hello world\"\n"
            "field adjustSelection -2, +1: [\"hi worl\",0,3] clipboard \"hello world\"\n"
            "field adjustSelection \"no object\": [\"hi worl\",0,3] clipboard \"hello world\"\n"
            "field unselect: [\"hi worl\",3,3] clipboard \"hello world\"\n"
            "field pasteAndMatchStyle: [\"hi hello worldworl\",14,14] clipboard \"hello world\"\n"
            "field centre and scroll: [\"hi hello worldworl\",14,14] clipboard \"hello world\"\n"
            "password: [\"hunter2\",0,7] clipboard \"kept\"\n"
            "read-only: [\"fixed\",0,5] clipboard \"kept\"\n"
            "document cut \"me\": \"edit  please\" selected  clipboard \"me\"\n"
            "document paste: \"edit me please\" selected  clipboard \"me\"\n"
            "document undo: \"edit  please\" selected  clipboard \"me\"\n"
            "document delete a character: \"edit me pleas\" selected  clipboard \"me\"\n"
            "document replace \"me\": \"edit now pleas\" selected  clipboard \"me\"\n"
            "document select all the page: \"edit now pleas\" selected Plain words edit now pleas "
            "clipboard \"me\"\n"
            "document copy the page: \"edit now pleas\" selected Plain words edit now pleas "
            "clipboard \"Plain words here edit now pleas\"\n"
            "document cut the page (not editable): \"edit now pleas\" selected Plain words edit "
            "now pleas clipboard \"untouched\"\n"
            "document unselect: \"edit now pleas\" selected  clipboard \"untouched\"\n"
            "input events: 19\n"
            "replace(): TypeError\n"
            "replace(5): TypeError\n"
            "replaceMisspelling({}): TypeError\n")
      << Describe(result);
}

// Style sheets added to the page (the user's giving way to the author's) and taken away again,
// text inserted from the main script and from the preload's frame module, the window, preferences
// and preload the page was given, file drags and their refusals, and worker inspection on a page
// without workers.
TEST_F(ContentsTest, StyleSheetsTextAndWhatThePageWasGiven) {
  const ProcessResult result = Run("page_members");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "preload inserted: \"afrom the preload b\"\n"
      "author sheet: key string true color rgb(1, 2, 3)\n"
      "user sheet under the author's: true color rgb(1, 2, 3)\n"
      "author sheet removed: color rgb(4, 5, 6)\n"
      "both removed: color \"\"\n"
      "insertCSS(5): TypeError: Argument 1 has the wrong type: expected a string, got a number\n"
      "main inserted: \"afrom the preload main b\"\n"
      "insertText(): TypeError: Not enough arguments were given\n"
      "owner window: true alone null\n"
      "last preferences: preload true zoomFactor 1 contextIsolation true\n"
      "preload paths: [\"preload.js\"] alone []\n"
      "startDrag one file: none\n"
      "startDrag files: none\n"
      "startDrag no icon: Error: Must specify an 'icon' image\n"
      "startDrag no file: Error: Must specify either 'file' or 'files' option\n"
      "startDrag an empty icon: none\n"
      "startDrag not an object: TypeError: Argument 1 has the wrong type: got a string\n"
      "workers: [] DevTools false\n"
      "inspectSharedWorkerById(): TypeError: Not enough arguments were given\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
