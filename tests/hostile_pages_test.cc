// Black-box tests of pages, servers and loads that try to end, freeze or read from the main
// process: the built `brindlex` runs the applications under apps/hostile, whose main scripts
// serve their pages from a server of their own on the loopback address and print what the
// contents object saw.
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
constexpr char kAppsDir[] = BRINDLEX_HOSTILE_APPS_DIR;

class HostilePagesTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// Loads too large for one message to a renderer fail on their own, with their net error: a
// page's 70 MiB data: frame, a server's 130 MiB document and script, the application's data: URL
// of more than 2 MiB. The main process lives through each.
TEST_F(HostilePagesTest, LoadsTooLargeForOneMessageFailOnTheirOwn) {
  const ProcessResult result = Run("oversized");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "page said: the framing page ran\n"
            "frame failed: -300 ERR_INVALID_URL\n"
            "page loaded\n"
            "page failed: -8 ERR_FILE_TOO_BIG\n"
            "page said: Failed to load resource: /big.js\n"
            "page said: the page went on without its script\n"
            "page loaded\n"
            "page failed: -300 ERR_INVALID_URL\n");
}

// A remote page may not load files, in a frame (a descriptor of the main process among them),
// through its server's redirect or in its top frame: each load fails as not allowed, with a
// console message, and the main process goes on. The application's own load of a FIFO fails
// rather than freezing it; its file page still frames a file.
TEST_F(HostilePagesTest, RemotePagesCannotLoadFiles) {
  const ProcessResult result = Run("file-urls");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "page said: Not allowed to load local resource: file:///proc/self/fd/4\n"
            "frame failed: file:///proc/self/fd/4 -10 ERR_ACCESS_DENIED\n"
            "frame failed: /to-file -311 ERR_UNSAFE_REDIRECT\n"
            "loaded: /frames\n"
            "page said: Not allowed to load local resource: file://<app>/main.js\n"
            "loaded: /top\n"
            "page failed: file://<app>/main.js -10 ERR_ACCESS_DENIED\n"
            "page failed: file://<folder>/fifo -6 ERR_FILE_NOT_FOUND\n"
            "page said: a file framed by a file loaded\n"
            "loaded: file://<app>/own.html\n");
}

// Each file document's origin is its own: the application's file page reads no other file's
// document unless its page lets files read each other, while its own scripts, styles and empty
// frame work either way.
TEST_F(HostilePagesTest, FileDocumentsReadOtherFilesOnlyWhenTheirPageAllowsIt) {
  const ProcessResult result = Run("file-origins");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "by default: origin null | own script true | own style green | file frame "
            "SecurityError | its element's document null | blank frame written\n"
            "files reading files: origin file:// | own script true | own style green | file frame "
            "another file's secret | its element's document reached | blank frame written\n");
}

// A frame whose navigation ends without a document (a scheme another program handles, or one
// nobody does) keeps its initial empty document, and its page's load does not wait for it.
TEST_F(HostilePagesTest, FramesOfOtherProgramsSchemesLetThePageFinish) {
  const ProcessResult result = Run("external-scheme-frames");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "loaded: mailto:someone@example.com shows about:blank | unknownscheme:anything shows "
            "about:blank | about:blank shows about:blank\n"
            "finished\n");
}

// A fenced frame's window is the top of a tree of its own: its top and parent are itself, it has
// no frame element, and its embedder counts it among neither its frames nor its indices.
TEST_F(HostilePagesTest, AFencedFrameIsTheTopOfItsOwnTree) {
  const ProcessResult result = Run("fenced-frames");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "iframe: top is itself false, parent is itself false, frameElement iframe\n"
            "fenced: top is itself true, parent is itself true, frameElement null\n"
            "embedder: frames 1, window[1] undefined\n");
}

// No page reaches the main process's messaging through a global of the runtime's: neither the
// application's own file nor a remote page, its frames or a data: document (only a preload has it).
TEST_F(HostilePagesTest, NoPageGetsAMessagingGlobal) {
  const ProcessResult result = Run("messaging-global");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "the application's file: undefined\n"
            "a remote page: undefined\n"
            "its frame: undefined\n"
            "a data: document: undefined\n");
}

// Another origin's script and data stay its own: its error reaches the page as "Script error."
// alone, where the page's own script's error comes with its details, its documents (HTML, JSON)
// are kept from the page, whatever they hold, while its scripts run, and its style sheet styles
// the page while its rules are not the page's to read.
TEST_F(HostilePagesTest, AnotherOriginsErrorsAndDocumentsStayItsOwn) {
  const ProcessResult result = Run("cross-origin-reads");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "error: Uncaught Error: a secret of <own> | /throws.js | 2 | Error: a secret of <own>\n"
            "error: Script error. |  | 0 | null\n"
            "warning: A cross-origin response was kept from the page: its type is text/html\n"
            "Failed to load resource: <other>/document.html\n"
            "warning: A cross-origin response was kept from the page: its type is "
            "application/json\n"
            "Failed to load resource: <other>/data.json\n"
            "the other origin's script ran\n"
            "sheet /own.css: cssRules 1 rule(s), rules 1 rule(s)\n"
            "sheet <other>/other.css: cssRules SecurityError, rules SecurityError\n"
            "styled: green on white\n"
            "done\n");
}

// A page of 40,000 nested elements loads (the parser never sees more nesting than the engine's
// cap, so its time stays linear) and its tree stops at the cap, with the text of the deep
// elements and what follows them kept in order.
TEST_F(HostilePagesTest, DeepNestingLoadsCappedAtTheEnginesDepth) {
  const ProcessResult result = Run("deep-nesting");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "depth 509 | the deepest holds deep | after is the body's body\n");
}

// A navigation answered as an attachment is a download: whether the application or the page
// asked for it, the page stays where it was and the attachment's script never runs.
TEST_F(HostilePagesTest, AnAttachmentIsNeverADocument) {
  const ProcessResult result = Run("attachment");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "page said: the page ran\n"
            "loaded /page\n"
            "after the application's load: at /page\n"
            "after the page's navigation: at /page\n"
            "the server was asked for: /page /attachment /attachment\n");
}

}  // namespace
}  // namespace brindlex
