// Black-box tests of new windows: the built `brindlex` runs the small applications under
// apps/windows, whose pages open windows and message each other in real renderers, and which
// print what the main script and the pages saw.
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_WINDOW_APPS_DIR;

class WindowsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// The main script lets one window through (with settings that forbid the new page windows of its
// own), refuses one before a page exists, and destroys one when it is handed over; a link clicked
// with control asks it for a background tab.
TEST_F(WindowsTest, TheMainScriptAllowsRefusesAndDropsWindows) {
  const ProcessResult result = Run("open_and_handover");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "asked: child.html \"kept\" \"left=10,top=20,width=300,height=200\" new-window\n"
            "handed over: window new-window 300x200 at 10,20 child.html \"kept\" from "
            "opener.html \"left=10,top=20,width=300,height=200\" body null\n"
            "asked: child.html \"refused\" \"\" foreground-tab\n"
            "asked: child.html \"dropped\" \"width=50\" new-window\n"
            "handed over: window new-window 50x0 at 0,0 child.html \"dropped\" from opener.html "
            "\"width=50\" body null\n"
            "opener said: open gave: true true true\n"
            "new-window event: child.html background-tab\n"
            "child said: kept: opener true, its own open gave null\n"
            "the dropped window was destroyed\n"
            "opener said: closed: dropped true, kept false\n");
}

// Opener and child talk both ways with origin checks, the opener closes the child, and a
// noopener window has no opener.
TEST_F(WindowsTest, OpenerAndChildMessageEachOther) {
  const ProcessResult result = Run("messages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "opener: noopener gave: null | heard {\"hello\":\"from the child\"} from file://, the "
            "child: true | Failed to execute 'postMessage' on 'Window': The target origin "
            "provided ('https://elsewhere.example') does not match the recipient window's origin "
            "('file://'). | heard {\"last\":true} from file://, the child: true | child closed "
            "before: false\n"
            "child: heard {\"reply\":[1,2,3]} from file://, the opener: true | unloading | "
            "(closed by its opener)\n"
            "unlinked: opener: null\n");
}

// Sub-frames of the page's origin and of an opaque one post to their parent and hear its answers.
TEST_F(WindowsTest, SubFramesAndTheirParentMessageEachOther) {
  const ProcessResult result = Run("subframes");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::string mismatch =
      "Failed to execute 'postMessage' on 'Window': The target origin provided "
      "('https://elsewhere.example') does not match the recipient window's origin ";
  EXPECT_EQ(result.out, mismatch + "('file://').\n" + mismatch +
                            "('null').\n"
                            "frame heard answer to frame 0 from the page: true\n"
                            "frame heard answer to frame 1 from the page: true\n"
                            "page heard \"hello from opaque\" from frame 1 of null\n"
                            "page heard \"hello from same\" from frame 0 of file://\n");
}

}  // namespace
}  // namespace brindlex
