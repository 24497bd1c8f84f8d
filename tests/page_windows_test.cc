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
// The window testing module of src/platform_win/testing/injected_window_messages.h.
constexpr char kWindowTesting[] = "--injected-window-messages-for-testing";
// The dialog testing module of src/platform_win/testing/script_answered_dialogs.h.
constexpr char kScriptAnsweredDialogs[] = "--script-answered-dialogs-for-testing";

class PageWindowsTest : public blackbox::AppTest {
 protected:
  // The switches go before the application, its own arguments after it.
  ProcessResult Run(std::string_view app,
                    std::vector<std::string> switches = {},
                    std::vector<std::string> app_arguments = {}) {
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back(base::FilePath(kAppsDir).Append(app).value());
    argv.insert(argv.end(), app_arguments.begin(), app_arguments.end());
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

// Two page views side by side keep the bounds they are given and follow the window's size by
// their flags; each shows its own page, belongs to one window at a time and is listed topmost
// last; what is no page view, no rectangle or no options is refused.
TEST_F(PageWindowsTest, TwoPageViewsSideBySideGetTheirBounds) {
  const ProcessResult result = Run("page_views");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "a page view before ready: Error: Page views cannot open until the app is ready\n"
            "ids follow each other: true, kind browserView\n"
            "left 0,0 300x400, right 300,0 300x400\n"
            "listed: left,right\n"
            "the one page view: Error: The window holds several page views: use the list of "
            "page views instead\n"
            "left raised: right,left\n"
            "after the resize: left 0,0 500x500, right 400,0 400x500\n"
            "pages: true true\n"
            "moved to another window: here left, there 1\n"
            "raising a view of another window: Error: The page view is not one of this "
            "window's views\n"
            "removed: there 0, bounds kept 400,0 400x500\n"
            "auto-resize with a number: TypeError: Argument 1 has the wrong type: expected an "
            "object, got a number\n"
            "bounds that are no rectangle: TypeError: Argument 1 has the wrong type: expected a "
            "rectangle {x, y, width, height}, got a string\n"
            "adding a plain view as a page view: TypeError: Argument 1 has the wrong type: "
            "expected a native object of the right class, got an object\n"
            "a new content view detaches the page views: 0\n");
}

// An offscreen page of a page window paints frames of the window's content size, in the colour
// of its body: read by the frame capturer with hardware acceleration (the default), and handed
// over by the software output without it.
TEST_F(PageWindowsTest, AnOffscreenPagePaintsItsBodysColour) {
  for (const char* output : {"capture", "software"}) {
    SCOPED_TRACE(output);
    const ProcessResult result = Run("offscreen", {}, {output});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out,
              "kind: offscreen\n"
              "frame 64x48: corner rgba(51, 102, 204, 255), middle rgba(51, 102, 204, 255), last "
              "rgba(51, 102, 204, 255)\n");
  }
}

// A page's file input in a window opens the platform's file dialog, owned by the window, and
// gets the chosen file; the user cancels the next one. Outside a window the chooser is
// cancelled without a dialog.
TEST_F(PageWindowsTest, AFileInputInAWindowGetsTheChosenFile) {
  const ProcessResult result = Run("file_input", {kScriptAnsweredDialogs});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "in a window: chosen: chosen.txt\n"
            "in a window: cancelled\n"
            "dialogs: open owned true, open owned true\n"
            "without a window: cancelled\n"
            "dialogs still: 2\n");
}

// A picture view is made only with new, takes an image object or an image file's path and
// wants its picture's size (none for an empty image), refuses what is no image, and fills a
// window as its content view.
TEST_F(PageWindowsTest, APictureViewShowsItsImage) {
  const ProcessResult result = Run("picture_view", {kWindowTesting});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "without new: TypeError: This constructor must be called with new\n"
            "the window holds it: true\n"
            "before a picture: 0x0\n"
            "an image object: done\n"
            "  its size: 16x16\n"
            "a larger image: done\n"
            "  its size: 40x30\n"
            "an empty image: done\n"
            "  its size: 0x0\n"
            "a file path: done\n"
            "  its size: 16x16\n"
            "no image: TypeError: Not enough arguments were given\n"
            "a number: TypeError: Argument 1 has the wrong type: expected an Image or a file "
            "path, got a number\n"
            "still: 16x16\n");
}

// A caption-less page window's caption buttons cover a corner that the page keeps clear; the
// main script recolours them and changes their height. A colour that is no CSS colour throws
// without undoing what was set before it (shown at the next change), and a window without the
// overlay refuses.
TEST_F(PageWindowsTest, TheCaptionOverlayTakesNewColoursAndHeights) {
  const ProcessResult result = Run("caption_overlay", {kWindowTesting, kPageWindowTesting});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "a window without the overlay: Error: Caption overlay is switched off\n"
            "at first: 263,0 137x40 #ff102030 on #ffffffff, the page keeps 263,0 137x40\n"
            "colours and height: done\n"
            "  then: 263,0 137x32 #ffc80000 on #ff00ff00, the page keeps 263,0 137x32\n"
            "the height alone: done\n"
            "  then: 263,0 137x50 #ffc80000 on #ff00ff00, the page keeps 263,0 137x50\n"
            "a bad button colour: Error: Could not parse the overlay colour\n"
            "  then: 263,0 137x50 #ffc80000 on #ff00ff00, the page keeps 263,0 137x50\n"
            "a good colour, a bad symbol colour: Error: Could not parse the overlay symbol "
            "colour\n"
            "  then: 263,0 137x50 #ffc80000 on #ff00ff00, the page keeps 263,0 137x50\n"
            "nothing it knows: done\n"
            "  then: 263,0 137x50 #ffc80000 on #ff00ff00, the page keeps 263,0 137x50\n"
            "the height again: done\n"
            "  then: 263,0 137x30 #ff0000ff on #ff00ff00, the page keeps 263,0 137x30\n"
            "no options: TypeError: Not enough arguments were given\n"
            "a number: TypeError: Argument 1 has the wrong type: got a number\n"
            "a plain window's buttons: null\n");
}

// A guest page in a frame of a window's page opens a window on the user's act: the guest, not its
// embedder, hands the new page over, and the window the main script gives it shows the page,
// whose opener is the guest's frame.
TEST_F(PageWindowsTest, AGuestsNewPageGetsAWindow) {
  const ProcessResult result = Run("guest_windows");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "guest: attached\n"
            "guest's new page: window new-window 300x200 child.html \"from-guest\"\n"
            "guest: guest opened a window: true\n"
            "new window: child loaded; shows the page true, visible true, opener is the guest "
            "true, windows 2\n");
}

// A page's frame subscription hands the main script the frames of its window as images of the
// page's size in its document's colour, follows the colour and a resize of the window, is
// replaced by a second one (only the content rectangle) and ends; one without a function is
// refused.
TEST_F(PageWindowsTest, AFrameSubscriptionDeliversThePagesFramesAsImages) {
  const ProcessResult result = Run("frame_subscription");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "first: 120x80 rgb(10, 200, 30) to rgb(10, 200, 30), rect 0,0 120x80\n"
            "first: 120x80 rgb(200, 10, 30) to rgb(200, 10, 30), rect 0,0 120x80\n"
            "first: 60x40 rgb(200, 10, 30) to rgb(200, 10, 30), rect 0,0 60x40\n"
            "second: 60x40 rgb(0, 0, 250) to rgb(0, 0, 250), rect 0,0 60x40\n"
            "frames after the end: 0\n"
            "no callback: TypeError: Not enough arguments were given\n"
            "a flag alone: TypeError: Argument 1 has the wrong type: got a boolean\n"
            "a callback that is no function: TypeError: Argument 2 has the wrong type: got a "
            "number\n"
            "ending again: done\n");
}

}  // namespace
}  // namespace brindlex
