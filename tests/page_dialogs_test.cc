// Black-box tests of what a page asks of the main process's dialogs and files: the built
// `brindlex`, started with the test switch of script-answered message boxes, runs the
// applications under apps/page_dialogs, whose main scripts answer the boxes and print what they
// saw.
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
constexpr char kAppsDir[] = BRINDLEX_PAGE_DIALOG_APPS_DIR;
// The switch of src/platform_win/testing/script_answered_dialogs.h.
constexpr char kScriptAnsweredDialogs[] = "--script-answered-dialogs-for-testing";

class PageDialogsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", kScriptAnsweredDialogs,
                                   base::FilePath(kAppsDir).Append(app).value()});
  }
};

// alert has one button and confirm two; the second dialog of the origin on offers the check box
// (safe dialogs); prompt is never shown; once the box is ticked the origin's dialogs answer false
// without a box. The before-unload handler keeps the page until a listener prevents the default.
TEST_F(PageDialogsTest, MainScriptAnswersTheDialogsAndTheBeforeUnloadQuestion) {
  const ProcessResult result = Run("answered");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "box one [OK] default -1 cancel 0\n"
            "box two [OK,Cancel] default 0 cancel 1 check box \"Prevent this application from "
            "showing new dialogs\"\n"
            "page confirm two true\n"
            "box three [OK,Cancel] default 0 cancel 1 check box \"Prevent this application from "
            "showing new dialogs\"\n"
            "page confirm three false\n"
            "page prompt four null\n"
            "box five [OK] default -1 cancel 0 check box \"Prevent this application from showing "
            "new dialogs\"\n"
            "page confirm six false\n"
            "page ready\n"
            "will-prevent-unload 1\n"
            "before-unload-fired false\n"
            "will-prevent-unload 2\n"
            "before-unload-fired true\n"
            "destroyed\n")
      << Describe(result);
}

// savePage() refuses a relative path (a rejection) and a save type it does not know (a throw),
// and writes the page's HTML at an absolute path.
TEST_F(PageDialogsTest, SavePageWritesThePageOrSaysWhyNot) {
  const ProcessResult result = Run("save_page");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "relative: Path must be absolute\n"
            "TypeError: The save type must be one of HTMLOnly, HTMLComplete, MHTML\n"
            "saved true\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
