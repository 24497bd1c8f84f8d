/*
 * Runs a task dialog as a window plus a small record of whether and how it ended.
 * TaskDialogIndirect makes the window, registers a stack-held RunningDialog under its handle,
 * notifies the callback, asks the answerer, then blocks until the dialog has ended. A WM_CLOSE on
 * another thread finds that object through the window map. The first ending to arrive fixes the
 * pressed id and later ones change nothing. The map entry must go before the call returns, because
 * it points into the call's own stack frame.
 */
#include "winsys/dialogs/task_dialog.h"

#include <atomic>
#include <map>

#include "engine/base/condition_variable.h"
#include "engine/base/lock.h"
#include "winsys/testing/dialog_testing.h"

namespace winsys {

namespace {

struct AnswererSlot {
  base::Lock lock;
  testing::TaskDialogAnswerer answerer;
};

AnswererSlot& Answerer() {
  static AnswererSlot* const slot = new AnswererSlot;
  return *slot;
}

std::atomic<bool> g_dialogs_fail{false};

std::u16string TextOf(const char16_t* text) {
  return text ? std::u16string(text) : std::u16string();
}

// The running dialog behind a dialog window: the window procedure (on whichever thread sends
// WM_CLOSE) and the modal loop (on the dialog's thread) meet here.
class RunningDialog {
 public:
  explicit RunningDialog(bool cancellable) : cancellable_(cancellable) {}

  // On the thread that sent WM_CLOSE.
  void OnClose() {
    base::AutoLock hold(lock_);
    // A dialog that is not cancellable ignores the close and stays open; one that has ended keeps
    // its first result.
    if (!cancellable_ || ended_)
      return;
    ended_ = true;
    pressed_ = IDCANCEL;
    ended_signal_.Broadcast();
  }

  // Called on the dialog's own thread before it enters WaitUntilEnded, so no broadcast is needed:
  // the loop finds ended_ already set. If WM_CLOSE came first, End(IDYES) changes nothing and
  // IDCANCEL stands.
  void End(int pressed) {
    base::AutoLock hold(lock_);
    if (ended_)
      return;
    ended_ = true;
    pressed_ = pressed;
  }

  // The modal loop: returns the pressed id once the dialog ended.
  int WaitUntilEnded() {
    base::AutoLock hold(lock_);
    // Covers spurious wakeups, and skips the wait when the dialog ended before the loop began.
    while (!ended_)
      ended_signal_.Wait();
    return pressed_;
  }

  int pressed() {
    base::AutoLock hold(lock_);
    return pressed_;
  }

 private:
  const bool cancellable_;
  base::Lock lock_;
  base::ConditionVariable ended_signal_{&lock_};
  bool ended_ = false;
  int pressed_ = IDCANCEL;
};

// The dialogs whose windows exist, by window.
struct RunningDialogs {
  base::Lock lock;
  std::map<HWND, RunningDialog*> by_window;
};

RunningDialogs& Running() {
  static RunningDialogs* const running = new RunningDialogs;
  return *running;
}

LRESULT DialogWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_CLOSE is kept from the default handling, so the window lives until TaskDialogIndirect
  // destroys it.
  if (message != WM_CLOSE)
    return DefWindowProc(hwnd, message, wparam, lparam);
  // Under the list's lock, so that the dialog cannot end and go away meanwhile.
  RunningDialogs& running = Running();
  // Lock order: the list's lock first, then the dialog's own inside OnClose.
  base::AutoLock hold(running.lock);
  auto it = running.by_window.find(hwnd);
  if (it != running.by_window.end())
    it->second->OnClose();
  return 0;
}

testing::TaskDialogRecord RecordOf(const TASKDIALOGCONFIG& config, HWND window) {
  testing::TaskDialogRecord record;
  record.window = window;
  record.parent = config.parent;
  record.flags = config.flags;
  record.common_buttons = config.common_buttons;
  record.window_title = TextOf(config.window_title);
  record.main_icon = config.main_icon;
  record.main_icon_id = config.main_icon_id;
  record.main_instruction = TextOf(config.main_instruction);
  record.content = TextOf(config.content);
  // A count without an array yields no buttons.
  for (UINT i = 0; i < config.button_count && config.buttons; ++i)
    record.buttons.emplace_back(config.buttons[i].button_id, TextOf(config.buttons[i].button_text));
  record.default_button = config.default_button;
  record.verification_text = TextOf(config.verification_text);
  return record;
}

}  // namespace

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config,
                           int* button,
                           int* radio_button,
                           bool* verification_checked) {
  // The outputs are cleared before any check, so a failed call still leaves 0, 0 and false in
  // them.
  if (button)
    *button = 0;
  if (radio_button)
    *radio_button = 0;
  if (verification_checked)
    *verification_checked = false;
  if (!config || config->size != kTaskDialogConfigSize)
    return E_INVALIDARG;
  if (g_dialogs_fail.load())
    return E_FAIL;

  // Either source is enough: common buttons 0x9 (OK and Cancel) make the dialog cancellable, 0x1
  // with no flags does not.
  const bool cancellable = (config->flags & TDF_ALLOW_DIALOG_CANCELLATION) ||
                           (config->common_buttons & TDCBF_CANCEL_BUTTON);
  RunningDialog dialog(cancellable);
  const std::u16string title = TextOf(config->window_title);
  HWND window = CreateWindowEx(0, kTaskDialogWindowClass, title, WS_POPUP | WS_CAPTION, 0, 0, 0, 0,
                               config->parent, &DialogWindowProcedure, nullptr);
  if (!window)
    return E_FAIL;
  {
    RunningDialogs& running = Running();
    base::AutoLock hold(running.lock);
    running.by_window[window] = &dialog;
  }
  // The dialog is already registered and the list's lock released, so the callback may itself send
  // WM_CLOSE to the window.
  if (config->callback)
    config->callback(window, TDN_CREATED, 0, 0, config->callback_data);

  testing::TaskDialogAnswerer answerer;
  {
    AnswererSlot& slot = Answerer();
    base::AutoLock hold(slot.lock);
    answerer = slot.answerer;
  }
  testing::TaskDialogAnswer answer;
  // Holds only without an answerer; an answerer's answer replaces this value too.
  answer.verification_checked = (config->flags & TDF_VERIFICATION_FLAG_CHECKED) != 0;
  if (answerer)
    answer = answerer(RecordOf(*config, window));
  switch (answer.action) {
    case testing::TaskDialogAnswer::Action::kPress:
      dialog.End(answer.button_id);
      break;
    case testing::TaskDialogAnswer::Action::kDismiss:
      // OnClose ends only a cancellable dialog. End then covers the others, so a dismissal cannot
      // leave the loop waiting.
      dialog.OnClose();
      dialog.End(IDCANCEL);
      break;
    case testing::TaskDialogAnswer::Action::kWaitForClose:
      break;
  }
  const int pressed = dialog.WaitUntilEnded();

  if (config->callback)
    config->callback(window, TDN_DESTROYED, 0, 0, config->callback_data);
  {
    RunningDialogs& running = Running();
    base::AutoLock hold(running.lock);
    // Taking the lock waits out an OnClose in progress; after the erase no other thread can reach
    // the stack-held dialog.
    running.by_window.erase(window);
  }
  DestroyWindow(window);
  if (button)
    *button = pressed;
  // Without a verification text there is no checkbox, so the answer's state is dropped and false
  // reported.
  if (verification_checked)
    *verification_checked = config->verification_text && *config->verification_text
                                ? answer.verification_checked
                                : false;
  return S_OK;
}

namespace testing {

void SetTaskDialogAnswerer(TaskDialogAnswerer answerer) {
  AnswererSlot& slot = Answerer();
  base::AutoLock hold(slot.lock);
  slot.answerer = std::move(answerer);
}

void SetTaskDialogsFail(bool fail) {
  g_dialogs_fail.store(fail);
}

}  // namespace testing

}  // namespace winsys
