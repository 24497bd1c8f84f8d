/*
 * Plays the user of the platform's dialogs: the main script fills two queues, and each dialog that
 * opens takes the front answer of its queue. AnswerFileDialogs() and AnswerMessageBoxes() turn
 * script objects into answers and then install the matching answerer, so a kind of dialog is
 * answered and recorded here only after its function was called once, even with an empty list. The
 * answerers run inside the dialogs, add what was shown to the record and hand back the answer;
 * ShownDialogs() turns that record into script objects. Both sides meet in one DialogUser under
 * its lock.
 */
#include "src/platform_win/testing/platform_dialog_answers.h"

#include <deque>
#include <string>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "winsys/dialogs/task_dialog.h"
#include "winsys/testing/dialog_testing.h"

namespace brindlex::testing {
namespace {

constexpr std::string_view kFilePathsKey = "filePaths";
constexpr std::string_view kCanceledKey = "canceled";
constexpr std::string_view kButtonKey = "button";
constexpr std::string_view kCheckboxCheckedKey = "checkboxChecked";
constexpr std::string_view kDismissKey = "dismiss";
constexpr std::string_view kWaitForCloseKey = "waitForClose";
// From here on, the keys that ShownDialogs() writes on each record.
constexpr std::string_view kKindKey = "kind";
constexpr std::string_view kTitleKey = "title";
constexpr std::string_view kTextKey = "text";
constexpr std::string_view kButtonsKey = "buttons";
constexpr std::string_view kOwnedKey = "owned";
constexpr std::string_view kCheckboxLabelKey = "checkboxLabel";

// Ties a bit of a box's common_buttons mask to the id that a press reports and the label that
// tests use for it.
struct CommonButtonName {
  winsys::DWORD flag;
  int id;
  std::u16string_view label;
};

// The order here is the order in which BoxLabels() lists common buttons: a box with the Cancel and
// OK bits set reads "OK", "Cancel", whichever way its mask was put together.
constexpr CommonButtonName kCommonButtonNames[] = {
    {winsys::TDCBF_OK_BUTTON, winsys::IDOK, u"OK"},
    {winsys::TDCBF_YES_BUTTON, winsys::IDYES, u"Yes"},
    {winsys::TDCBF_NO_BUTTON, winsys::IDNO, u"No"},
    {winsys::TDCBF_CANCEL_BUTTON, winsys::IDCANCEL, u"Cancel"},
    {winsys::TDCBF_RETRY_BUTTON, winsys::IDRETRY, u"Retry"},
    {winsys::TDCBF_CLOSE_BUTTON, winsys::IDCLOSE, u"Close"},
};

// A copy of what a dialog showed, so it stays readable after the dialog and its record are gone.
// File dialogs leave `buttons` and `checkbox_label` empty and put the file name in `text`.
struct ShownDialog {
  std::string kind;
  std::u16string title;
  std::u16string text;
  std::vector<std::u16string> buttons;
  bool owned = false;
  std::u16string checkbox_label;
};

// The queues and the record, shared by the main thread and the dialogs' threads.
struct DialogUser {
  // Guards every field below. The three box queues must grow and shrink together under one hold,
  // since an answer finds its label and check box entry by position alone.
  base::Lock lock;
  std::deque<winsys::testing::FileDialogAnswer> file_answers;
  std::deque<winsys::testing::TaskDialogAnswer> box_answers;
  // The label each box answer presses, by the answer's position in box_answers.
  std::deque<std::u16string> box_labels;
  // Whether each box answer sets the check box; one that does not leaves it as the box showed it.
  std::deque<bool> box_checkbox_given;
  // Only ever appended to: reading it takes nothing away, so a test that reads twice sees the
  // earlier dialogs again.
  std::vector<ShownDialog> shown;
};

// Created on first use and never destroyed, so a dialog thread still running while the process
// exits finds it intact.
DialogUser& TheUser() {
  static DialogUser* const user = new DialogUser;
  return *user;
}

// Folds only A to Z: "Cancel" becomes "cancel", while a letter such as "É" stays as it is. That is
// enough for the common buttons' English labels.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// The labels a box shows: its custom buttons, then its common ones.
std::vector<std::u16string> BoxLabels(const winsys::testing::TaskDialogRecord& record) {
  std::vector<std::u16string> labels;
  for (const auto& [id, text] : record.buttons)
    labels.push_back(text);
  for (const CommonButtonName& common : kCommonButtonNames) {
    if (record.common_buttons & common.flag)
      labels.emplace_back(common.label);
  }
  return labels;
}

// The id of the button labelled `label` on the box; 0 when it shows none.
int ButtonIdOf(const winsys::testing::TaskDialogRecord& record, const std::u16string& label) {
  // Custom buttons come first and must match exactly, case included, so a custom "Save" is not
  // found by "save". They also win over a common button of the same label.
  for (const auto& [id, text] : record.buttons) {
    if (text == label)
      return id;
  }
  // Only common buttons whose bit is set count, compared without regard to ASCII case: "ok" finds
  // IDOK on a box that has the OK bit, and nothing on one that lacks it.
  for (const CommonButtonName& common : kCommonButtonNames) {
    if ((record.common_buttons & common.flag) &&
        Lower(std::u16string(common.label)) == Lower(label))
      return common.id;
  }
  return 0;
}

winsys::testing::FileDialogAnswer AnswerFileDialog(
    const winsys::testing::FileDialogRecord& record) {
  DialogUser& user = TheUser();
  base::AutoLock hold(user.lock);
  // Recorded before the queue is looked at, so a dialog that finds no answer waiting still appears
  // in the record.
  user.shown.push_back({record.save ? "save" : "open",
                        record.title,
                        record.file_name,
                        {},
                        record.owner != nullptr,
                        {}});
  if (user.file_answers.empty())
    return {};
  winsys::testing::FileDialogAnswer answer = std::move(user.file_answers.front());
  user.file_answers.pop_front();
  return answer;
}

// Runs inside the box: records it, takes one entry from each of the three queues, and resolves the
// label to an id only now, because the ids are known only from the box being shown.
winsys::testing::TaskDialogAnswer AnswerMessageBox(
    const winsys::testing::TaskDialogRecord& record) {
  DialogUser& user = TheUser();
  base::AutoLock hold(user.lock);
  // The main instruction is the box's text when there is one, otherwise its content: an
  // instruction "Save changes?" over the content "3 files" is recorded as "Save changes?".
  const std::u16string& text =
      record.main_instruction.empty() ? record.content : record.main_instruction;
  user.shown.push_back({"message", record.window_title, text, BoxLabels(record),
                        record.parent != nullptr, record.verification_text});
  // The check box state the box opened with. It is reported back whenever the script did not state
  // one, as if the user had left the check box alone.
  const bool shown_checked = (record.flags & winsys::TDF_VERIFICATION_FLAG_CHECKED) != 0;
  if (user.box_answers.empty())
    return {.verification_checked = shown_checked};
  winsys::testing::TaskDialogAnswer answer = user.box_answers.front();
  const std::u16string label = std::move(user.box_labels.front());
  if (!user.box_checkbox_given.front())
    answer.verification_checked = shown_checked;
  // All three queues drop their front together; leaving one out would give the next box another
  // answer's label or check box state.
  user.box_answers.pop_front();
  user.box_labels.pop_front();
  user.box_checkbox_given.pop_front();
  // An id of 0 means that no button has this label. The press then becomes a dismissal, so a
  // misspelt label ends the box instead of reporting a button it never had.
  if (answer.action == winsys::testing::TaskDialogAnswer::Action::kPress) {
    answer.button_id = ButtonIdOf(record, label);
    if (!answer.button_id)
      answer.action = winsys::testing::TaskDialogAnswer::Action::kDismiss;
  }
  return answer;
}

// The answers that are objects, as dictionaries; others are skipped.
std::vector<v8_helpers::Dictionary> AnswerObjects(v8::Isolate* isolate,
                                                  const std::vector<v8::Local<v8::Value>>& values) {
  std::vector<v8_helpers::Dictionary> answers;
  for (v8::Local<v8::Value> value : values) {
    if (value->IsObject())
      answers.emplace_back(isolate, value.As<v8::Object>());
  }
  return answers;
}

// Appends to the queue, so answers left from an earlier call are used first. An entry without
// `canceled` counts as accepted with its paths.
void AnswerFileDialogs(v8::Isolate* isolate, const std::vector<v8::Local<v8::Value>>& values) {
  DialogUser& user = TheUser();
  {
    base::AutoLock hold(user.lock);
    for (const v8_helpers::Dictionary& answer : AnswerObjects(isolate, values)) {
      bool canceled = false;
      std::vector<std::u16string> paths;
      answer.Get(kCanceledKey, &canceled);
      answer.Get(kFilePathsKey, &paths);
      user.file_answers.push_back({!canceled, std::move(paths)});
    }
  }
  // Installed after the lock is released and the answers are queued, so the first dialog to reach
  // the answerer finds them.
  winsys::testing::SetFileDialogAnswerer(&AnswerFileDialog);
}

void AnswerMessageBoxes(v8::Isolate* isolate, const std::vector<v8::Local<v8::Value>>& values) {
  using Action = winsys::testing::TaskDialogAnswer::Action;
  DialogUser& user = TheUser();
  {
    base::AutoLock hold(user.lock);
    for (const v8_helpers::Dictionary& answer : AnswerObjects(isolate, values)) {
      winsys::testing::TaskDialogAnswer box_answer;
      std::u16string label;
      bool flag = false;
      bool box_checked_given = false;
      // Waiting wins over pressing: {waitForClose: true, button: 'OK'} leaves the box open, while
      // {waitForClose: false, button: 'OK'} goes on to press OK. With neither, the answer keeps
      // its default action.
      if (answer.Get(kWaitForCloseKey, &flag) && flag)
        box_answer.action = Action::kWaitForClose;
      else if (answer.Get(kButtonKey, &label))
        box_answer.action = Action::kPress;
      v8::Local<v8::Value> checked;
      // Only a real boolean counts as given. With checkboxChecked: 1 the box keeps the state it
      // was shown with, whereas false clears a check box that was shown ticked.
      box_checked_given = answer.Get(kCheckboxCheckedKey, &checked) && checked->IsBoolean();
      box_answer.verification_checked = box_checked_given && checked->IsTrue();
      // One entry goes to each queue for every answer, even when its label is empty, to keep the
      // positions aligned.
      user.box_answers.push_back(box_answer);
      user.box_checkbox_given.push_back(box_checked_given);
      user.box_labels.push_back(std::move(label));
    }
  }
  winsys::testing::SetTaskDialogAnswerer(&AnswerMessageBox);
}

// Builds new script objects on each call while holding the lock, so a dialog opening meanwhile
// waits and is recorded afterwards.
std::vector<v8::Local<v8::Value>> ShownDialogs(v8::Isolate* isolate) {
  DialogUser& user = TheUser();
  base::AutoLock hold(user.lock);
  std::vector<v8::Local<v8::Value>> records;
  for (const ShownDialog& shown : user.shown) {
    v8_helpers::Dictionary record = v8_helpers::Dictionary::CreateEmpty(isolate);
    record.Set(kKindKey, shown.kind);
    record.Set(kTitleKey, shown.title);
    record.Set(kTextKey, shown.text);
    record.Set(kButtonsKey, shown.buttons);
    record.Set(kOwnedKey, shown.owned);
    record.Set(kCheckboxLabelKey, shown.checkbox_label);
    records.push_back(record.GetHandle());
  }
  return records;
}

}  // namespace

// CHECK makes a failed registration fatal at once, rather than leaving a test to find a function
// missing later.
void AddPlatformDialogAnswerFunctions(v8::Isolate* isolate, v8::Local<v8::Object> exports) {
  const v8_helpers::Dictionary target(isolate, exports);
  CHECK(SetScriptMethod(target, kAnswerFileDialogsName, &AnswerFileDialogs) &&
        SetScriptMethod(target, kAnswerMessageBoxesName, &AnswerMessageBoxes) &&
        SetScriptMethod(target, kShownDialogsName, &ShownDialogs));
}

}  // namespace brindlex::testing
