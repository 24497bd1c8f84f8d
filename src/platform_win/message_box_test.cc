/*
 * Checks message boxes from settings to reply, with a test hook standing in for the user: it is
 * handed a record of what each task dialog was given and returns the press, dismissal or wait to
 * act out. For blocking boxes that record and the returned result are compared directly. Callback
 * boxes meet the hook on their own dialog threads, so what both sides touch is atomic or locked,
 * and their replies are main-thread tasks that a test must run before it can see them. The hook
 * outlasts a single box, so a test that installs one takes it out once its boxes have closed.
 */
#include "src/platform_win/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "engine/v8/testing/v8_test_environment.h"
#include "src/platform_win/testing/dialog_test_support.h"
#include "winsys/com/apartment.h"
#include "winsys/dialogs/task_dialog.h"
#include "winsys/testing/dialog_testing.h"

namespace brindlex {
namespace {

using winsys::testing::TaskDialogAnswer;
using winsys::testing::TaskDialogRecord;
using Action = TaskDialogAnswer::Action;

// The cancel_id of 7 lies beyond any index these tests' short lists can produce, so a reported 7
// means that no listed button answered.
MessageBoxSettings BoxWithButtons(std::vector<std::string> buttons, bool no_link = false) {
  MessageBoxSettings settings;
  settings.buttons = std::move(buttons);
  settings.no_link = no_link;
  settings.cancel_id = 7;
  settings.message = "message";
  return settings;
}

// Answers every box with `answer` and keeps what the last one was given.
class BoxAnswerer {
 public:
  // The hook keeps `this`, so the answerer must outlive the boxes it serves; the destructor takes
  // the hook out before the members go.
  explicit BoxAnswerer(TaskDialogAnswer answer) : answer_(answer) {
    winsys::testing::SetTaskDialogAnswerer([this](const TaskDialogRecord& record) {
      base::AutoLock hold(lock_);
      last_ = record;
      return answer_;
    });
  }
  ~BoxAnswerer() { winsys::testing::SetTaskDialogAnswerer(nullptr); }
  // Returns a copy made under the lock, since a callback box's dialog thread may be storing its
  // record meanwhile.
  TaskDialogRecord last() {
    base::AutoLock hold(lock_);
    return last_;
  }

 private:
  base::Lock lock_;
  const TaskDialogAnswer answer_;
  TaskDialogRecord last_;
};

class MessageBoxTest : public v8_helpers::testing::V8Test {
 protected:
  // Waits until `*done` is true, running the main thread's tasks.
  bool WaitFor(const std::atomic<bool>& done) {
    // A reply is posted to the main thread, the very thread that waits here, so its tasks have to
    // run between looks at the flag or the flag would never turn true.
    return testing::RunUntil([this] { RunUntilIdle(); }, [&] { return done.load(); });
  }

  winsys::ScopedComInitializer main_thread_apartment_;
};

TEST_F(MessageBoxTest, ButtonTable) {
  using Custom = std::vector<std::pair<int, std::u16string>>;
  // A custom button's dialog id is 100 plus its index in the settings' list, so pressing 101
  // reports 1. A common button keeps the system's id and is traced back to the text that named it:
  // with "Save" and "Cancel", IDCANCEL reports 1.
  struct Case {
    const char* description;
    MessageBoxSettings settings;
    TaskDialogAnswer answer;
    uint32_t common_buttons;
    Custom custom;
    // True only where there is a custom button and no_link is unset; common buttons alone do not
    // ask for links.
    bool command_links;
    // "OK" and "ok" share IDOK, and the later index, 1, is the one reported. With an empty list
    // the system adds its own OK, which has no index, so even pressing it reports the cancel_id.
    int32_t reported;
  } const cases[] = {
      {"yes and no, no pressed",
       BoxWithButtons({"Yes", "No"}),
       {Action::kPress, winsys::IDNO},
       winsys::TDCBF_YES_BUTTON | winsys::TDCBF_NO_BUTTON,
       {},
       false,
       1},
      {"yes and no, escape",
       BoxWithButtons({"Yes", "No"}),
       {Action::kDismiss},
       winsys::TDCBF_YES_BUTTON | winsys::TDCBF_NO_BUTTON,
       {},
       false,
       7},
      {"two command links",
       BoxWithButtons({"Save", "Don't Save"}),
       {Action::kPress, 101},
       0,
       {{100, u"Save"}, {101, u"Don't Save"}},
       true,
       1},
      {"plain buttons",
       BoxWithButtons({"Save", "Don't Save"}, /*no_link=*/true),
       {Action::kPress, 100},
       0,
       {{100, u"Save"}, {101, u"Don't Save"}},
       false,
       0},
      {"save and cancel",
       BoxWithButtons({"Save", "Cancel"}),
       {Action::kPress, winsys::IDCANCEL},
       winsys::TDCBF_CANCEL_BUTTON,
       {{100, u"Save"}},
       true,
       1},
      // Dismissing a box that has a Cancel button reports that button.
      {"save and cancel, escape",
       BoxWithButtons({"Save", "Cancel"}),
       {Action::kDismiss},
       winsys::TDCBF_CANCEL_BUTTON,
       {{100, u"Save"}},
       true,
       1},
      {"two OK buttons",
       BoxWithButtons({"OK", "ok"}),
       {Action::kPress, winsys::IDOK},
       winsys::TDCBF_OK_BUTTON,
       {},
       false,
       1},
      {"no_link makes OK a custom button",
       BoxWithButtons({"OK"}, /*no_link=*/true),
       {Action::kPress, 100},
       0,
       {{100, u"OK"}},
       false,
       0},
      {"no buttons: the system's OK",
       BoxWithButtons({}),
       {Action::kPress, winsys::IDOK},
       0,
       {},
       false,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    BoxAnswerer answerer(c.answer);
    const MessageBoxResult result = ShowMessageBoxSync(c.settings);
    EXPECT_EQ(result.button, c.reported);
    const TaskDialogRecord record = answerer.last();
    EXPECT_EQ(record.common_buttons, c.common_buttons);
    EXPECT_EQ(record.buttons, c.custom);
    EXPECT_EQ((record.flags & winsys::TDF_USE_COMMAND_LINKS) != 0, c.command_links);
    // Without this flag the system ignores Escape and Alt+F4 on a dialog that has no Cancel
    // button, so it is expected in every case and not just in the dismissed ones.
    EXPECT_TRUE(record.flags & winsys::TDF_ALLOW_DIALOG_CANCELLATION);
  }
}

TEST_F(MessageBoxTest, TextsIconsDefaultButtonAndCheckbox) {
  // The checkbox is reported apart from the button: a dismissed box still returns the state the
  // checkbox ended in, hence {7, true} below.
  BoxAnswerer answerer({Action::kDismiss, 0, /*verification_checked=*/true});

  MessageBoxSettings settings = BoxWithButtons({"Yes", "No", "Later"});
  settings.title = "Title";
  settings.detail = "detail";
  settings.default_id = 1;
  settings.type = 2;
  settings.checkbox_label = "Remember";
  MessageBoxResult result = ShowMessageBoxSync(settings);
  TaskDialogRecord record = answerer.last();
  EXPECT_EQ(record.window_title, u"Title");
  EXPECT_EQ(record.main_instruction, u"message");
  EXPECT_EQ(record.content, u"detail");
  EXPECT_EQ(record.main_icon_id, winsys::TD_WARNING_ICON);
  // The default is the button the script named, whether common or custom.
  EXPECT_EQ(record.default_button, winsys::IDNO);
  EXPECT_EQ(record.verification_text, u"Remember");
  EXPECT_EQ(result, (MessageBoxResult{7, true}));

  // Index 2 is "Later", the first custom button but the third in the list. Its id is 102, so ids
  // follow list positions and do not count custom buttons.
  settings.default_id = 2;
  ShowMessageBoxSync(settings);
  EXPECT_EQ(answerer.last().default_button, 102);

  // No detail: the message is the body; no title: the application's name; a checked box without
  // a label shows no checkbox and reports false.
  MessageBoxSettings plain = BoxWithButtons({"OK"});
  // An index of -1 names no button; the dialog's default stays 0, which leaves the choice to the
  // system.
  plain.default_id = -1;
  plain.checkbox_checked = true;
  plain.type = 3;
  result = ShowMessageBoxSync(plain);
  record = answerer.last();
  EXPECT_EQ(record.main_instruction, u"");
  EXPECT_EQ(record.content, u"message");
  EXPECT_FALSE(record.window_title.empty());
  EXPECT_EQ(record.default_button, 0);
  EXPECT_EQ(record.verification_text, u"");
  EXPECT_EQ(record.main_icon_id, winsys::TD_ERROR_ICON);
  EXPECT_FALSE(result.checkbox_checked);

  // Type 0 and numbers that stand for no icon, here 5 and -1, show the box without one instead of
  // failing.
  for (int32_t type : {0, 5, -1}) {
    plain.type = type;
    ShowMessageBoxSync(plain);
    EXPECT_EQ(answerer.last().main_icon_id, 0) << type;
  }
}

TEST_F(MessageBoxTest, ABoxThatCannotBeShownReportsItsCancelId) {
  // This switch outlives the test, so it is turned back at the end. The check in between is an
  // EXPECT, which lets that last line run even when the check fails.
  winsys::testing::SetTaskDialogsFail(true);
  MessageBoxSettings settings = BoxWithButtons({"OK"});
  settings.checkbox_label = "x";
  settings.checkbox_checked = true;
  EXPECT_EQ(ShowMessageBoxSync(settings), (MessageBoxResult{7, false}));
  winsys::testing::SetTaskDialogsFail(false);
}

TEST_F(MessageBoxTest, ResultPacksIntoOneValue) {
  // The -1 has all 32 low bits set, and must come back negative with the checkbox state beside it
  // intact.
  for (const MessageBoxResult& result :
       {MessageBoxResult{0, false}, MessageBoxResult{3, true}, MessageBoxResult{-1, true}}) {
    EXPECT_EQ(MessageBoxResult::Unpack(result.Pack()), result);
  }
  // Pins the layout itself, which a round trip cannot: bit 32 for the checkbox plus index 2 gives
  // 4294967298.
  EXPECT_EQ((MessageBoxResult{2, true}).Pack(), (uint64_t{1} << 32) | 2);
}

TEST_F(MessageBoxTest, AsyncBoxAnswersOnTheMainThread) {
  BoxAnswerer answerer({Action::kPress, 101});
  std::atomic<bool> done{false};
  int32_t button = -5;
  ShowMessageBoxAsync(BoxWithButtons({"A", "B"}),
                      base::BindOnce(
                          [](std::atomic<bool>* done, int32_t* out, int32_t button, bool) {
                            *out = button;
                            done->store(true);
                          },
                          &done, &button));
  // This cannot race with the dialog thread: the callback needs a main-thread task, and none has
  // been run since the box was shown.
  EXPECT_FALSE(done.load());
  ASSERT_TRUE(WaitFor(done));
  EXPECT_EQ(button, 1);
  EXPECT_NE(answerer.last().window, nullptr);
}

TEST_F(MessageBoxTest, CloseByIdBeforeAndAfterTheWindowExists) {
  for (bool close_before_window : {true, false}) {
    SCOPED_TRACE(close_before_window ? "before" : "after");
    // Two arrivals open the gate, the hook's on the dialog thread and the test's on the main
    // thread, so in the "after" round the close comes once the dialog is up. The "before" round
    // skips the gate and closes without waiting.
    testing::Gate window_made(2);
    std::atomic<bool> answered{false};
    winsys::testing::SetTaskDialogAnswerer([&](const TaskDialogRecord&) {
      answered = true;
      if (!close_before_window)
        window_made.Arrive();
      return TaskDialogAnswer{Action::kWaitForClose};
    });
    MessageBoxSettings settings = BoxWithButtons({"OK", "Later"});
    settings.id = 4;
    std::atomic<bool> done{false};
    int32_t button = -5;
    ShowMessageBoxAsync(settings,
                        base::BindOnce(
                            [](std::atomic<bool>* done, int32_t* out, int32_t button, bool) {
                              *out = button;
                              done->store(true);
                            },
                            &done, &button));
    if (!close_before_window) {
      ASSERT_TRUE(window_made.Arrive());
    }
    CloseMessageBox(4);
    ASSERT_TRUE(WaitFor(done));
    // The hook presses nothing, so the reply can only come from the close: 7, and neither 0 for
    // "OK" nor 1 for "Later".
    EXPECT_EQ(button, 7);
    EXPECT_TRUE(answered.load());
  }
  // The hook refers to locals of a finished round, so it must be gone before another box opens.
  winsys::testing::SetTaskDialogAnswerer(nullptr);
  // The id is gone with its box: closing it again only logs.
  CloseMessageBox(4);
  CloseMessageBox(12345);
}

// A box that closed by itself is closed by id before its reply reaches the main thread: the
// window handle it had is not used again.
TEST_F(MessageBoxTest, ClosingByIdAfterTheBoxClosedLeavesItsOldWindowAlone) {
  std::atomic<winsys::HWND> window{nullptr};
  winsys::testing::SetTaskDialogAnswerer([&](const TaskDialogRecord& record) {
    window = record.window;
    return TaskDialogAnswer{Action::kPress, winsys::IDOK};
  });
  MessageBoxSettings settings = BoxWithButtons({"OK"});
  settings.id = 5;
  std::atomic<bool> done{false};
  ShowMessageBoxAsync(
      settings,
      base::BindOnce([](std::atomic<bool>* done, int32_t, bool) { done->store(true); }, &done));
  // The dialog thread ends the box; the main thread has not heard of it yet.
  ASSERT_TRUE(testing::RunUntil([] {},
                                [&] {
                                  // The step passed to this wait is empty on purpose: running
                                  // main-thread tasks would deliver the reply and end the state
                                  // under test, where the window is destroyed but the id is still
                                  // held.
                                  const winsys::HWND made = window.load();
                                  return made && !winsys::IsWindow(made);
                                }));
  // The system may give a destroyed window's handle to a new window, so a close sent to the old
  // handle could hit a stranger.
  CloseMessageBox(5);
  EXPECT_FALSE(done.load());
  ASSERT_TRUE(WaitFor(done));
  winsys::testing::SetTaskDialogAnswerer(nullptr);
}

TEST_F(MessageBoxTest, ANewBoxUnderAnOpenBoxsIdClosesItAndKeepsTheIdForItself) {
  std::atomic<int> shown{0};
  winsys::testing::SetTaskDialogAnswerer([&](const TaskDialogRecord&) {
    ++shown;
    return TaskDialogAnswer{Action::kWaitForClose};
  });
  MessageBoxSettings settings = BoxWithButtons({"OK"});
  settings.id = 9;
  std::atomic<bool> first_done{false}, second_done{false};
  auto done = [](std::atomic<bool>* flag, int32_t, bool) { flag->store(true); };
  ShowMessageBoxAsync(settings, base::BindOnce(done, &first_done));
  ShowMessageBoxAsync(settings, base::BindOnce(done, &second_done));
  ASSERT_TRUE(WaitFor(first_done));
  // The first reply may arrive before the second dialog thread has reached the hook, so the second
  // box is waited for separately.
  ASSERT_TRUE(testing::RunUntil([this] { RunUntilIdle(); }, [&] { return shown.load() == 2; }));
  // The first box's reply did not take the id from the second: it can still be closed.
  EXPECT_FALSE(second_done.load());
  CloseMessageBox(9);
  ASSERT_TRUE(WaitFor(second_done));
  winsys::testing::SetTaskDialogAnswerer(nullptr);
}

TEST_F(MessageBoxTest, ErrorBox) {
  BoxAnswerer answerer({Action::kDismiss});
  ShowErrorBox(u"Something failed", u"Because");
  TaskDialogRecord record = answerer.last();
  EXPECT_EQ(record.window_title, kErrorBoxTitle);
  EXPECT_EQ(record.main_instruction, u"Something failed");
  EXPECT_EQ(record.content, u"Because");
  EXPECT_EQ(record.main_icon_id, winsys::TD_ERROR_ICON);
  // The error box has no owner window.
  EXPECT_EQ(record.parent, nullptr);
  ShowErrorBox(u"Only a title", u"");
  record = answerer.last();
  EXPECT_EQ(record.main_instruction, u"");
  EXPECT_EQ(record.content, u"Only a title");
}

}  // namespace
}  // namespace brindlex
