// Black-box tests of the desktop's dialogs, menus, tray icons, clipboard, global shortcuts, shell
// and secret storage: the
// built `brindlex`, started with the test switches whose modules answer the platform's dialogs,
// choose menu items and act on tray icons as a user and the shell would, runs the applications
// under apps/desktop and prints what each call answered and what each dialog, menu or icon showed.
#include <filesystem>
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
// The switches of src/platform_win/testing/script_answered_dialogs.h and
// src/platform_win/testing/injected_window_messages.h.
constexpr char kScriptAnsweredDialogs[] = "--script-answered-dialogs-for-testing";
constexpr char kInjectedWindowMessages[] = "--injected-window-messages-for-testing";
// src/api/testing/clipboard_testing.h: another application's clipboard data.
constexpr char kClipboardTesting[] = "--clipboard-testing";
// src/platform_win/testing/injected_hot_keys.h: the user's presses and other programs' hot keys.
constexpr char kInjectedHotKeys[] = "--injected-hot-keys-for-testing";
// src/platform_win/testing/recorded_shell_actions.h: the shell records instead of starting helpers.
constexpr char kRecordedShellActions[] = "--recorded-shell-actions-for-testing";
// src/api/testing/theme_testing.h: what the system prefers for its colours.
constexpr char kThemeTesting[] = "--system-theme-for-testing";

class DesktopTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", kScriptAnsweredDialogs, kInjectedWindowMessages,
                                   kClipboardTesting, kInjectedHotKeys, kRecordedShellActions,
                                   kThemeTesting, base::FilePath(kAppsDir).Append(app).value()});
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

// A popup over a window opens at its point, and the item chosen runs its click handler with the
// window; check and radio items keep their state, enabled is read each time the menu opens, a
// submenu's item runs; the menu emits its opening and closing events and the popup's callback
// runs once it closed. The application menu becomes every window's menu bar, later ones too.
// Unknown roles and types, a template that is no array and a menu inside itself are refused.
TEST_F(DesktopTest, MenusRunTheItemsTheUserChose) {
  const ProcessResult result = Run("menus");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "items 9, accelerator Ctrl+H, role minimize labelled Minimize with Ctrl+M\n"
      "menu-will-show\n"
      "at 118,101 Say hello Wrap - One* Two Later(off) More Minimize\n"
      "hello from window true\n"
      "menu-will-close\n"
      "popup closed\n"
      "chose true\n"
      "menu-will-show\n"
      "wrap true\n"
      "menu-will-close\n"
      "popup closed\n"
      "menu-will-show\n"
      "at 113,86 Say hello Wrap* - One* Two Later More Minimize\n"
      "two true\n"
      "menu-will-close\n"
      "popup closed\n"
      "menu-will-show\n"
      "at 113,86 Say hello Wrap* - One Two* Later More Minimize\n"
      "chose a missing item false\n"
      "deep\n"
      "menu-will-close\n"
      "popup closed\n"
      "menu-will-show\n"
      "menu-will-close\n"
      "popup closed\n"
      "open after closing: none\n"
      "an unknown role: TypeError: Unknown menu item role: fly\n"
      "an unknown type: TypeError: Unknown menu item type: wheel\n"
      "a template that is none: TypeError: A menu template must be an array of item objects\n"
      "a menu inside itself: Error: A menu cannot be a submenu of itself\n"
      "itself as submenu: Error: A menu cannot be a submenu of itself\n"
      "an index that names no item: TypeError: Argument 1 is not the index of an item\n"
      "a popup over no window: TypeError: Argument 1 has the wrong type: expected a native "
      "object of the right class, got an object\n"
      "a popup of an unknown source: TypeError: Argument 5 has the wrong type: expected a menu "
      "source type, got a string\n"
      "a window menu that is none: TypeError: setMenu() takes a menu object or null\n"
      "application menu true\n"
      "pressed true\n"
      "at 108,81 Open\n"
      "open from the menu bar true\n"
      "a later window's menu bar: true at 568,251 Open\n"
      "an application menu that is none: TypeError: setApplicationMenu() takes a menu object "
      "or null\n"
      "without the application menu: null false\n")
      << Describe(result);
}

// A tray icon shows its image and tooltip in the notification area; the shell's presses become
// click (then double-click), middle-click and right-click, a right double click nothing; its
// balloon events become the balloon events (the hide notice none); pointer moves become enter,
// move and, once the pointer is elsewhere, leave; with a context menu a right press shows it and
// its item runs. A restarted shell gets the icon back with its image, not its tooltip. Trays
// before ready, bad GUIDs, balloons without content and destroyed trays are refused.
TEST_F(DesktopTest, TrayIconsTurnTheShellsEventsIntoTheirOwn) {
  const ProcessResult result = Run("tray");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "before ready: Error: Cannot create Tray before app is ready\n"
            "a GUID that is none: Error: Invalid GUID format\n"
            "an image that is none: Error: Argument must be a file path or Image object.\n"
            "icon 4: \"Brindlex at work\" image true bounds 1776,1050 16x16 = 1776,1050 16x16\n"
            "click shift false bounds 1776,1050 16x16 at 1780,1054\n"
            "double-click shift false bounds 1776,1050 16x16\n"
            "middle-click shift false bounds 1776,1050 16x16\n"
            "right-click shift false bounds 1776,1050 16x16\n"
            "balloon \"Copied\" \"All files are there\" flags 49\n"
            "balloon-show function\n"
            "balloon-click function\n"
            "balloon-closed function\n"
            "a balloon without content: Error: A balloon needs a title and a content\n"
            "mouse-enter at 1780,1054\n"
            "mouse-move at 1780,1054\n"
            "mouse-leave at 10,10\n"
            "context menu at 1778,1052: Show,Quit\n"
            "show chosen\n"
            "a context menu that is none: TypeError: Expects a Menu or null\n"
            "icons while the shell restarts: 0\n"
            "added again: 4 image true tooltip \"\"\n"
            "destroyed true, icons 2 -> 1\n"
            "a destroyed tray: Error: Tray is destroyed\n")
      << Describe(result);
}

// Every format goes on the clipboard and comes back, alone and several in one write; the
// selection buffer is its own; what another application leaves (8-bit text, HTML offsets of its
// own, a custom format's map) reads as the formats say; bad names, sizes and arguments throw and
// write nothing.
TEST_F(DesktopTest, ClipboardFormatsRoundTrip) {
  const ProcessResult result = Run("clipboard");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "image before ready: Error: readImage() cannot be called in the main process before the app "
      "is ready.\n"
      "text: \"héllo ☃\" formats [\"text/plain\"]\n"
      "rtf: \"{\\\\rtf1 hi}\" formats [\"text/rtf\"]\n"
      "html: \"<b>bold é☃</b>\" formats [\"text/html\"]\n"
      "bookmark: {\"title\":\"Home\",\"url\":\"https://example.test/\"} formats "
      "[\"text/x-bookmark\"]\n"
      "buffer: [0,1,2,255] formats [\"application/x-brindlex\"]\n"
      "image: {\"width\":2,\"height\":2} same pixels true formats [\"image/png\"]\n"
      "null image leaves the clipboard: [\"image/png\"]\n"
      "write all: [\"text/plain\",\"text/x-bookmark\",\"text/rtf\",\"text/html\",\"image/png\"] "
      "https://example.test/a {\"title\":\"A\",\"url\":\"https://example.test/a\"} r <i>h</i> 2\n"
      "has: true,true,true,false\n"
      "bookmark without text, html not a text: "
      "[\"text/plain\",\"text/x-bookmark\",\"text/rtf\",\"text/html\",\"image/png\"]\n"
      "empty write leaves the clipboard: "
      "[\"text/plain\",\"text/x-bookmark\",\"text/rtf\",\"text/html\",\"image/png\"]\n"
      "type \"selection\": \"selected\"\n"
      "type \"Selection\": \"\"\n"
      "type \"selection \": \"\"\n"
      "type \"clipboard\": \"\"\n"
      "type 7: \"\"\n"
      "type undefined: \"\"\n"
      "selection cleared: []\n"
      "8-bit text: plain 8-bit formats [\"text/plain;charset=ansi\"]\n"
      "html fragment: \"ABCDEFGHIJ\"\n"
      "html end before start: \"FGHIJ</p></html>\"\n"
      "html start past the end: \"\"\n"
      "html without a header: <p>no header</p>\n"
      "read web application/x-note: \"note body\"\n"
      "read Web Custom Format0: \"note body\"\n"
      "read application/x-none: \"\"\n"
      "find text: \"\" no error: undefined\n"
      "writeBuffer string: Error: buffer must be a node Buffer\n"
      "writeBuffer one argument: TypeError: Not enough arguments were given\n"
      "NUL in a name: TypeError: Argument 1 has the wrong type: expected a format name of 1 to 255 "
      "characters without NUL, got a string\n"
      "empty name: TypeError: Argument 1 has the wrong type: expected a format name of 1 to 255 "
      "characters without NUL, got a string\n"
      "long name: TypeError: Argument 1 has the wrong type: expected a format name of 1 to 255 "
      "characters without NUL, got a string\n"
      "longest name: no error: false\n"
      "huge data: Error: The clipboard keeps at most 64 MiB under one format\n"
      "write a number: TypeError: Argument 1 has the wrong type: expected an object, got a number\n"
      "writeText nothing: TypeError: Not enough arguments were given\n"
      "writeImage a number: TypeError: Argument 1 has the wrong type: expected an Image or a file "
      "path, got a number\n"
      "after bad input: [\"application/web-custom-format-map\",\"Web Custom Format0\"]\n");
}

// A press of a global shortcut runs its function from a task of the main thread; a key another
// program holds answers false and registerAll gives back what it took; unregistering lets the
// system's hot keys go; before ready only isRegistered works; bad keys and lists throw.
TEST_F(DesktopTest, GlobalShortcutsClaimTheSystemsHotKeys) {
  const ProcessResult result = Run("shortcuts");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "before ready register: Error: globalShortcut cannot be used before the app is ready\n"
      "before ready registerAll: Error: globalShortcut cannot be used before the app is ready\n"
      "before ready isRegistered: no error: false\n"
      "before ready unregister: Error: globalShortcut cannot be used before the app is ready\n"
      "before ready unregisterAll: Error: globalShortcut cannot be used before the app is ready\n"
      "register: true\n"
      "the function ran from a task: 0 arguments, during the press false\n"
      "isRegistered: true false system hot keys 1\n"
      "again: true\n"
      "  pressed Ctrl+Shift+K: reached true heard [replacement (0 arguments)]\n"
      "another program takes Alt+F5: true\n"
      "register Alt+F5: false isRegistered false\n"
      "claim a key the application holds: false\n"
      "registerAll empty: true\n"
      "registerAll with a taken third key: false false,false,false system hot keys 1\n"
      "registerAll once it is free: true system hot keys 4\n"
      "  pressed Ctrl+2, Alt+F5, Ctrl+9: reached true,true,false heard [digit (0 arguments); digit "
      "(0 arguments)]\n"
      "unregister Ctrl+2: false system hot keys 3\n"
      "  pressed Ctrl+2, Ctrl+1: reached false,true heard [digit (0 arguments)]\n"
      "  pressed Ctrl+Shift+K: reached false heard []\n"
      "unregisterAll: system hot keys 0 another program may take Ctrl+1 now: true\n"
      "unknown key: TypeError: Argument 1 has the wrong type: expected an accelerator string, got "
      "a string\n"
      "no key: TypeError: Argument 1 has the wrong type: expected an accelerator string, got a "
      "string\n"
      "not a text: TypeError: Argument 1 has the wrong type: expected an accelerator string, got a "
      "number\n"
      "not a function: TypeError: Argument 2 has the wrong type: expected a function, got a "
      "string\n"
      "a bad key in a list: TypeError: Argument 1 has the wrong type: expected an array of "
      "accelerator strings, got an array\n"
      "a list that is none: TypeError: Argument 1 has the wrong type: expected an array of "
      "accelerator strings, got a string\n"
      "wrong receiver: TypeError: This method must be called on an object of type GlobalShortcut\n"
      "after bad input: false system hot keys 0\n");
}

// Paths and URLs reach the shell only when they may be opened (documents and folders; http,
// https and mailto URLs, as one escaped argument); the shell's failures pass through as the
// promises' texts; an item goes to the freedesktop trash under the test's home with its record;
// shortcut links are files that read back as written, updated and replaced by their operations;
// relative link paths and files that are no links throw.
TEST_F(DesktopTest, ShellHandsPathsAndUrlsToTheSystem) {
  const ProcessResult result = Run("shell");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "openPath a document: resolved \"\" [open open ~/docs/report.txt]\n"
      "openPath a folder: resolved \"\" [open explore ~/docs]\n"
      "openPath a program: resolved \"Refused to open a program; only documents and folders are "
      "opened\" []\n"
      "openPath a missing file: resolved \"Failed to open path\" []\n"
      "openExternal https://example.test/a b?q=\"x\": resolved undefined [open open "
      "https://example.test/a%20b?q=%22x%22]\n"
      "openExternal mailto:me@example.test: resolved undefined [open open mailto:me@example.test]\n"
      "openExternal file:///etc/passwd: rejected Refused to open: not a valid http, https or "
      "mailto URL []\n"
      "openExternal javascript:alert(1): rejected Refused to open: not a valid http, https or "
      "mailto URL []\n"
      "openExternal not a url: rejected Refused to open: not a valid http, https or mailto URL []\n"
      "openExternal without an opener: rejected Failed to open: The system cannot find the file "
      "specified. [open open https://example.test/]\n"
      "openExternal options not an object: resolved undefined [open open https://example.test/]\n"
      "beep: [beep]\n"
      "show: [show file://~/docs/report.txt]\n"
      "trash a file: resolved undefined still there false\n"
      "trash holds: report.txt record Path=~/docs/report.txt\n"
      "trash a missing file: rejected Failed to parse path\n"
      "write: true file true\n"
      "read: {\"target\":\"/opt/app/brindlex\",\"cwd\":\"/opt/app\",\"args\":\"--flag \\\"two "
      "words\\\"\",\"description\":\"The "
      "app\",\"icon\":\"/opt/app/"
      "icon.ico\",\"iconIndex\":2,\"appUserModelId\":\"Brindlex.Example\",\"toastActivatorClsid\":"
      "\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"}\n"
      "update: true {\"target\":\"/opt/app/brindlex\",\"cwd\":\"\",\"args\":\"--flag \\\"two "
      "words\\\"\",\"description\":\"Updated\",\"icon\":\"/opt/app/"
      "icon.ico\",\"iconIndex\":2,\"appUserModelId\":\"Brindlex.Example\",\"toastActivatorClsid\":"
      "\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"}\n"
      "replace keeps the arguments: true {\"target\":\"/opt/other\",\"cwd\":\"\",\"args\":\"--flag "
      "\\\"two "
      "words\\\"\",\"description\":\"\",\"icon\":\"\",\"iconIndex\":0,\"appUserModelId\":\"\","
      "\"toastActivatorClsid\":\"\"}\n"
      "icon without index, bad clsid: true "
      "{\"target\":\"/bin/"
      "true\",\"cwd\":\"\",\"args\":\"\",\"description\":\"\",\"icon\":\"\",\"iconIndex\":0,"
      "\"appUserModelId\":\"\",\"toastActivatorClsid\":\"\"}\n"
      "update a missing link: false\n"
      "operation in other case: TypeError: Argument 2 has the wrong type: expected an object, got "
      "a string\n"
      "no options: TypeError: Not enough arguments were given\n"
      "relative path write: TypeError: The shortcut link path must be absolute\n"
      "relative path read: TypeError: The shortcut link path must be absolute\n"
      "read a file that is none: Error: Failed to read shortcut link\n"
      "read a missing file: Error: Failed to read shortcut link\n"
      "openPath a number: TypeError: Argument 1 has the wrong type: expected a path string without "
      "NUL characters, got a number\n"
      "openExternal nothing: TypeError: Not enough arguments were given\n"
      "relative link written nowhere: true\n");
}

// A secret sealed in one run opens in the next, under the user's key beside the local state; once
// that key is gone a new one is made and the old secret no longer opens. Bad input and use
// before ready throw the module's errors.
TEST_F(DesktopTest, SecretsSurviveARestartAndFailUnderAnotherKey) {
  const std::string sealed = home() + "/sealed";
  const auto run = [&](const char* mode) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append("secrets").value(),
                                   mode, sealed});
  };
  const ProcessResult seal = run("seal");
  ASSERT_EQ(seal.exit_code, 0) << Describe(seal);
  EXPECT_EQ(seal.out,
            "before ready: false Error: Secret storage cannot be used before app ready\n"
            "available: true\n"
            "sealed: prefix v10 plaintext inside false two seals differ true\n"
            "a string: Error: The ciphertext to decrypt must be a Buffer (or a typed array)\n"
            "no argument: TypeError: Not enough arguments were given\n"
            "0 bytes: Error: The ciphertext could not be decrypted: it does not begin with a known "
            "version prefix, so encryptString did not make this\n"
            "1 bytes: Error: The ciphertext could not be decrypted: it does not begin with a known "
            "version prefix, so encryptString did not make this\n"
            "2 bytes: Error: The ciphertext could not be decrypted: it does not begin with a known "
            "version prefix, so encryptString did not make this\n"
            "another prefix: Error: The ciphertext could not be decrypted: it does not begin with "
            "a known version prefix, so encryptString did not make this\n"
            "a changed text: Error: The ciphertext could not be decrypted: it was changed or "
            "another key made it\n"
            "the prefix and junk: Error: The ciphertext could not be decrypted: it was changed or "
            "another key made it\n"
            "encrypt a number: TypeError: Argument 1 has the wrong type: expected a string, got a "
            "number\n"
            "plain text switch: no error: undefined\n");
  const ProcessResult open = run("open");
  ASSERT_EQ(open.exit_code, 0) << Describe(open);
  EXPECT_EQ(open.out,
            "before ready: false Error: Secret storage cannot be used before app ready\n"
            "available: true\n"
            "opened: no error: \"the secret ☃\"\n");

  size_t keys = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
    if (entry.path().filename() == "encryption-key" && std::filesystem::remove(entry.path()))
      ++keys;
  }
  ASSERT_EQ(keys, 1u);
  const ProcessResult other_key = run("open");
  ASSERT_EQ(other_key.exit_code, 0) << Describe(other_key);
  EXPECT_NE(other_key.out.find("opened: Error: The ciphertext could not be decrypted: it was "
                               "changed or another key made it\n"),
            std::string::npos)
      << other_key.out;
}

// The theme follows the system until the application overrides it; the updated event comes after
// a change of an answer, from a task, and not for a source that changes nothing; only the three
// source texts are taken.
TEST_F(DesktopTest, NativeThemeFollowsTheSystemOrTheOverride) {
  const ProcessResult result = Run("theme");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "at first: dark false source system contrast false inverted false transparency false\n"
            "system goes dark: dark true source system contrast false inverted false transparency "
            "false; updates 0 during, 1 after\n"
            "source dark on a dark system: dark true source dark contrast false inverted false "
            "transparency false; updates 0 during, 0 after\n"
            "source light: dark false source light contrast false inverted false transparency "
            "false; updates 0 during, 1 after\n"
            "system goes light under light: dark false source light contrast false inverted false "
            "transparency false; updates 0 during, 0 after\n"
            "source system: dark false source system contrast false inverted false transparency "
            "false; updates 0 during, 0 after\n"
            "contrast, inverted: dark false source system contrast true inverted true transparency "
            "false; updates 0 during, 1 after\n"
            "less transparency: dark false source system contrast true inverted true transparency "
            "true; updates 0 during, 1 after\n"
            "source \"Dark\": TypeError: Argument 1 has the wrong type: expected \"system\", "
            "\"dark\" or \"light\", got a string\n"
            "source \"light \": TypeError: Argument 1 has the wrong type: expected \"system\", "
            "\"dark\" or \"light\", got a string\n"
            "source 1: TypeError: Argument 1 has the wrong type: expected \"system\", \"dark\" or "
            "\"light\", got a number\n"
            "source null: TypeError: Argument 1 has the wrong type: expected \"system\", \"dark\" "
            "or \"light\", got null\n"
            "read-only stays: false source system\n");
}

}  // namespace
}  // namespace brindlex
