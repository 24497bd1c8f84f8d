// Black-box tests of page windows: the built `brindlex` runs the small applications under
// apps/page_windows, whose main scripts open windows that show pages in real renderers; each
// prints what the main script saw.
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
constexpr char kAppsDir[] = BRINDLEX_PAGE_WINDOW_APPS_DIR;
// The test module of src/api/testing/page_window_testing.h.
constexpr char kPageWindowTesting[] = "--page-window-testing";

class PageWindowsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app, std::vector<std::string> switches = {}) {
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back(base::FilePath(kAppsDir).Append(app).value());
    return RunInHome(kExecutable, argv);
  }
};

// A page window is a window with its page in its content view; the page's titles reach the
// window unless prevented; a close that the page's before-unload handler answers with "stay"
// keeps the window, and one answered with "leave" closes it with its page, which quits.
TEST_F(PageWindowsTest, AWindowShowsItsPageAndClosesThroughIt) {
  const ProcessResult result = Run("close_through_page");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "a page window is a window: true, listed: true, found by id: true, content view "
            "shows the same page: true\n"
            "title \"Asks to stay\" explicit true, kept from the window true\n"
            "title \"Renamed\" explicit true, kept from the window false\n"
            "window title: \"Renamed\"\n"
            "close (stay)\n"
            "the page asks to stay; the user answers stay\n"
            "after \"stay\": open true, windows 1\n"
            "close (leave)\n"
            "the page asks to stay; the user answers leave\n"
            "closed; contents destroyed: true\n"
            "window-all-closed\n");
}

// A page whose thread is busy for a while is reported unresponsive by its window, then
// responsive once it answers again.
TEST_F(PageWindowsTest, ABusyPageIsUnresponsiveThenResponsive) {
  const ProcessResult result = Run("unresponsive", {kPageWindowTesting});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "an unknown page: TypeError: No page has this id\n"
            "window: unresponsive\n"
            "window: responsive\n");
}

}  // namespace
}  // namespace brindlex
