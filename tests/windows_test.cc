// Black-box tests of windows: the built `brindlex` runs the small applications under
// apps/windows, whose main scripts open script windows, and whose pages open windows and message
// each other in real renderers; each prints what the main script and the pages saw.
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
constexpr char kInjectedWindowMessages[] = "--injected-window-messages-for-testing";
// The theme testing module of src/api/testing/theme_testing.h.
constexpr char kSystemTheme[] = "--system-theme-for-testing";

class WindowsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
  // With the module that injects the system's messages into script windows.
  ProcessResult RunWithInjectedMessages(std::string_view app,
                                        std::vector<std::string> switches = {}) {
    std::vector<std::string> argv = {"brindlex", kInjectedWindowMessages};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back(base::FilePath(kAppsDir).Append(app).value());
    return RunInHome(kExecutable, argv);
  }
};

// A page opens windows only on the user's gesture, one per gesture. The main script lets one
// window through (with settings that forbid the new page windows of its own), refuses one before
// a page exists, and destroys one when it is handed over; a link clicked with control asks it for
// a background tab.
TEST_F(WindowsTest, TheMainScriptAllowsRefusesAndDropsWindows) {
  const ProcessResult result = Run("open_and_handover");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::string blocked =
      "opener warned: Blocked opening 'child.html' in a new window: the page was not activated "
      "by the user.\n";
  EXPECT_EQ(result.out,
            blocked +
                "asked: child.html \"kept\" \"left=10,top=20,width=300,height=200\" new-window\n"
                "handed over: window new-window 300x200 at 10,20 child.html \"kept\" from "
                "opener.html \"left=10,top=20,width=300,height=200\" body null\n" +
                blocked +
                "kept: a second open on one gesture refused: true\n"
                "asked: child.html \"refused\" \"\" foreground-tab\n" +
                blocked +
                "refused: a second open on one gesture refused: true\n"
                "asked: child.html \"dropped\" \"width=50\" new-window\n"
                "handed over: window new-window 50x0 at 0,0 child.html \"dropped\" from "
                "opener.html \"width=50\" body null\n" +
                blocked +
                "dropped: a second open on one gesture refused: true\n"
                "opener said: open gave: true true true true\n"
                "new-window event: child.html background-tab\n"
                "child said: kept: opener true, its own open gave null\n"
                "the dropped window was destroyed\n"
                "opener said: closed: dropped true, kept false\n");
}

// Opener and child talk both ways with origin checks (file documents, each of an opaque origin),
// the opener closes the child, and a noopener window has no opener.
TEST_F(WindowsTest, OpenerAndChildMessageEachOther) {
  const ProcessResult result = Run("messages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "opener: noopener gave: null | heard {\"hello\":\"from the child\"} from null, the "
            "child: true | Failed to execute 'postMessage' on 'Window': The target origin "
            "provided ('https://elsewhere.example') does not match the recipient window's origin "
            "('null'). | heard {\"last\":true} from null, the child: true | child closed "
            "before: false\n"
            "child: heard {\"reply\":[1,2,3]} from null, the opener: true | unloading | "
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

// Script windows: ids, lookup and listing, a child, moves, sizes (bad ones refused or raised to
// the minimum), full screen, a vetoed and an allowed close, and the last window's close quitting
// the application when nobody listens to window-all-closed.
TEST_F(WindowsTest, ScriptWindowsOpenMoveAndCloseUntilTheAppQuits) {
  const ProcessResult result = Run("window_lifecycle");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "before any: 0\n"
            "ids: 1 2 3\n"
            "lookup: true null\n"
            "listed: 1,2,3\n"
            "parent: true null\n"
            "children: 3\n"
            "bounds: {\"x\":10,\"y\":20,\"width\":300,\"height\":200} title: second\n"
            "first: show\n"
            "first: move\n"
            "moved to: 40,50\n"
            "first: resize\n"
            "sized to: 500x400\n"
            "first: resize\n"
            "sized below the minimum: 100x80\n"
            "size NaN: TypeError, still 100x80\n"
            "size Infinity: TypeError, still 100x80\n"
            "size 2147483648: TypeError, still 100x80\n"
            "first: enter-full-screen\n"
            "first: move\n"
            "first: resize\n"
            "full screen: true\n"
            "first: leave-full-screen\n"
            "first: move\n"
            "first: resize\n"
            "full screen: false\n"
            "second: close (vetoed)\n"
            "after the veto: true\n"
            "second: close (allowed)\n"
            "second: closed\n"
            "after the close: null true\n"
            "closed window: TypeError: This object was destroyed\n"
            "child: closed\n"
            "children now: 0\n"
            "first: closed\n"
            "quit\n");
}

// Quitting closes the open windows; a vetoed close cancels the quit. A window-all-closed listener
// keeps the application running when its last window closes.
TEST_F(WindowsTest, QuittingClosesWindowsAndAListenerKeepsTheApp) {
  const ProcessResult result = Run("quit_with_windows");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "only: closed\n"
            "window-all-closed\n"
            "after the close: 0\n"
            "before-quit\n"
            "last: close vetoed\n"
            "before-quit\n"
            "last: closed\n"
            "will-quit\n"
            "quit with 0 windows\n");
}

// The system's messages drive a window: a vetoed and an allowed user resize (with its edge), a
// window that cannot move (its observers still hear of the move), size changes reported once per
// change, the end of the session, the taskbar progress table, the thumbnail toolbar (its seven
// slots, flags, clicks, and the lists it refuses), and the close box ending the application.
TEST_F(WindowsTest, InjectedSystemMessagesDriveAWindow) {
  const ProcessResult result = RunWithInjectedMessages("system_messages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "will-resize to 100,100 500x300 at the right edge, vetoed\n"
            "left: 100,100 400x300\n"
            "event: resized\n"
            "will-resize to 90,100 410x350 at the bottom-left edge\n"
            "left: 90,100 410x350\n"
            "event: resized\n"
            "will-move to 0,0 410x350\n"
            "left: 100,100 400x300\n"
            "event: moved\n"
            "event: maximize\n"
            "event: unmaximize\n"
            "event: minimize\n"
            "event: restore\n"
            "event: session-end\n"
            "progress 0.456 undefined: state 2, 45 of 100\n"
            "progress 1.5 undefined: state 1, 45 of 100\n"
            "progress -0.5 undefined: state 0, 45 of 100\n"
            "progress 0.3 {\"mode\":\"paused\"}: state 8, 30 of 100\n"
            "progress 0.3 {\"mode\":\"Paused\"}: state 2, 30 of 100\n"
            "progress 0.7 {\"mode\":\"error\"}: state 4, 70 of 100\n"
            "progress 0.2 {\"mode\":\"none\"}: state 0, 70 of 100\n"
            "progress 0.2 {\"mode\":\"indeterminate\"}: state 1, 70 of 100\n"
            "progress NaN undefined: state 2, 70 of 100\n"
            "two buttons: true\n"
            "  40001 flags 0 \"Play\" icon true\n"
            "  40002 flags 5 \"\" icon true\n"
            "  40003 flags 8 \"\" icon false\n"
            "  40004 flags 8 \"\" icon false\n"
            "  40005 flags 8 \"\" icon false\n"
            "  40006 flags 8 \"\" icon false\n"
            "  40007 flags 8 \"\" icon false\n"
            "clicked play\n"
            "clicked stop\n"
            "eight buttons: false, still Play\n"
            "a button without an icon: TypeError\n"
            "an unknown flag: false\n"
            "no buttons: true\n"
            "event: close\n"
            "event: closed\n"
            "quit\n");
}

// What a window refuses (parents that cannot be one, menus that are none, members of a destroyed
// window, too few arguments, an unknown media source), and what it takes: a hooked system message
// reaches its callback with its two parameters as 8-byte buffers until it is unhooked; the shell
// keeps the application details given in their types (a number as the command is none).
TEST_F(WindowsTest, AWindowRefusesBadInputWithClearErrors) {
  const ProcessResult result = RunWithInjectedMessages("bad_input");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "a destroyed parent option: TypeError: A destroyed window cannot be a parent\n"
            "a number as the parent option: null\n"
            "without new: TypeError: This constructor must be called with new\n"
            "itself as parent: TypeError: A window cannot be its own parent\n"
            "a destroyed parent: TypeError: A destroyed window cannot be a parent\n"
            "an object as parent: Error: Value must be a window object or null\n"
            "undefined as parent: undefined\n"
            "a menu that is none: TypeError: setMenu() takes a menu object or null\n"
            "no menu: undefined\n"
            "the page views: null 0\n"
            "a destroyed window: TypeError: This object was destroyed\n"
            "its id: TypeError: This object was destroyed\n"
            "its destroy again: undefined\n"
            "a size with one argument: TypeError: Not enough arguments were given\n"
            "an unknown media source: Error: Invalid media source id\n"
            "always on top, level 3: true\n"
            "the handle: 8\n"
            "hook: true\n"
            "hooked: true\n"
            "hooked: 2 640x480\n"
            "hooked after the unhook: false\n"
            "a hook that is no function: TypeError: Argument 2 has the wrong type: expected a "
            "function, got a string\n"
            "application details: {\"appId\":\"org.example.notes\",\"appIconPath\":\"\","
            "\"appIconIndex\":2,\"relaunchCommand\":\"\",\"relaunchDisplayName\":\"Notes\"}\n");
}

// A window that ignores the mouse and forwards its moves hears the desktop's moves over it, on a
// later task as the system posts them, until it stops forwarding.
TEST_F(WindowsTest, AWindowThatForwardsTheMouseHearsItsMoves) {
  const ProcessResult result = RunWithInjectedMessages("mouse_forwarding");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "moved over it and beside it\n"
            "mouse move at 42,29\n"
            "moved over it again\n");
}

// The caption buttons drawn over a caption-less window follow the pointer's non-client moves
// (one hovered at a time, none over the caption or once it left), run on a release over the
// button that was pressed (maximize, which turns the button into restore, restore, and close)
// and on no other release, and a button the window cannot use is disabled and never pressed.
// The title bar's dark attribute follows the theme (not under a contrast preference) on builds
// that can draw it, with a redraw of the frame before Windows 11; an older build's window has
// none, and windows that went follow nothing.
TEST_F(WindowsTest, CaptionButtonsFollowThePointerAndTitleBarsTheTheme) {
  const ProcessResult result = RunWithInjectedMessages("caption_buttons", {kSystemTheme});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "over minimize: Minimize (hovered) Maximize Close\n"
            "over close: Minimize Maximize Close (hovered)\n"
            "over the caption between nothing: Minimize Maximize Close\n"
            "gone: Minimize Maximize Close\n"
            "pressed on maximize: Minimize Maximize (pressed) Close\n"
            "  event: maximize\n"
            "released on maximize: Minimize Restore Close\n"
            "pressed on restore: Minimize Restore (pressed) Close\n"
            "  event: unmaximize\n"
            "released on restore: Minimize Maximize Close\n"
            "pressed on minimize: Minimize (pressed) Maximize Close\n"
            "released on close: Minimize Maximize Close\n"
            "pressed on close: Minimize Maximize Close (pressed)\n"
            "released on close: Minimize Maximize Close\n"
            "  event: closed\n"
            "closed by its button: true\n"
            "a window that cannot resize, pressed on maximize: Minimize Maximize (disabled) "
            "Close\n"
            "  maximized: false\n"
            "light system: title bar 0, redrawn with []; an older build's null\n"
            "dark system: title bar 1, redrawn with [1]; an older build's null\n"
            "with contrast: title bar 0, redrawn with [1]; an older build's null\n"
            "without contrast: title bar 1, redrawn with [1]; an older build's null\n"
            "light again on Windows 11: title bar 0, redrawn with []; an older build's null\n"
            "dark again on Windows 11: title bar 1, redrawn with []; an older build's null\n"
            "a change after the windows went: no one follows it\n");
}

}  // namespace
}  // namespace brindlex
