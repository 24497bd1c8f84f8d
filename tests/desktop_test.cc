// Black-box tests of the desktop's dialogs: the built `brindlex`, started with the test switch
// whose module answers the platform's dialogs as a user would, runs the applications under
// apps/desktop and prints what each call answered and what each dialog showed.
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
constexpr char kAppsDir[] = BRINDLEX_DESKTOP_APPS_DIR;
// The switch of src/platform_win/testing/script_answered_dialogs.h.
constexpr char kScriptAnsweredDialogs[] = "--script-answered-dialogs-for-testing";

class DesktopTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", kScriptAnsweredDialogs,
                                   base::FilePath(kAppsDir).Append(app).value()});
  }
};

// Each dialog gets the answer queued for it; the blocking forms answer undefined when cancelled,
// the promises {canceled}; a box closed by id or by its signal answers its cancel id; options
// that are no object, a destroyed owner and a window argument that is none throw TypeErrors.
TEST_F(DesktopTest, DialogsAnswerWhatTheUserChose) {
  const ProcessResult result = Run("dialogs");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "open: {\"canceled\":false,\"filePaths\":[\"/tmp/one.txt\",\"/tmp/two.txt\"]}\n"
      "open cancelled: {\"canceled\":true,\"filePaths\":[]}\n"
      "save: {\"canceled\":false,\"filePath\":\"/tmp/saved.txt\"}\n"
      "open sync cancelled: \"undefined\"\n"
      "open sync: [\"/tmp/three.txt\"]\n"
      "save sync: \"/tmp/kept.txt\"\n"
      "save sync cancelled: \"undefined\"\n"
      "box: {\"response\":1,\"checkboxChecked\":true}\n"
      "box sync: 1\n"
      "box dismissed: {\"response\":1,\"checkboxChecked\":true}\n"
      "box closed by id: {\"response\":1,\"checkboxChecked\":false}\n"
      "box closed by signal: {\"response\":2,\"checkboxChecked\":false}\n"
      "box of an aborted signal: {\"response\":0,\"checkboxChecked\":false}\n"
      "close of no box: \"undefined\"\n"
      "error box: \"undefined\"\n"
      "open with a number: TypeError: Argument 1 has the wrong type: expected an options "
      "object, got a number\n"
      "open without options: TypeError: Not enough arguments were given\n"
      "box with a string: TypeError: Argument 1 has the wrong type: expected an options "
      "object, got a string\n"
      "box of a destroyed window: TypeError: The window that would own the dialog was "
      "destroyed\n"
      "save of a destroyed window: TypeError: The window that would own the dialog was "
      "destroyed\n"
      "box of a plain object window: -1\n"
      "close with a string: TypeError: Argument 1 has the wrong type: expected a 32-bit "
      "integer, got a string\n"
      "trust with a plain object window: TypeError: Argument 1 has the wrong type: expected a "
      "native object of the right class, got an object\n"
      "trust with a destroyed window: TypeError: Argument 1 has the wrong type: expected a "
      "native object of the right class, got an object\n"
      "trust with no certificate: TypeError: Argument 2 has the wrong type: expected a "
      "certificate object, got a number\n"
      "shown open \"Pick two\" \"\" [] owned\n"
      "shown open \"Pick none\" \"\" []\n"
      "shown save \"Save\" \"\" [] owned\n"
      "shown open \"Sync none\" \"\" []\n"
      "shown open \"Sync one\" \"\" []\n"
      "shown save \"Sync save\" \"\" []\n"
      "shown save \"Sync save none\" \"\" []\n"
      "shown message \"brindlex\" \"Update?\" [Now,Later] owned check \"Remember\"\n"
      "shown message \"brindlex\" \"Sync\" [OK,Cancel]\n"
      "shown message \"brindlex\" \"Dismiss me\" [Yes,No] check \"Keep\"\n"
      "shown message \"brindlex\" \"Close by id\" [A,B]\n"
      "shown message \"brindlex\" \"Close by signal\" [A,B,C]\n"
      "shown message \"Error\" \"Broken\" []\n"
      "shown message \"brindlex\" \"Plain\" []\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
