// The user of the platform's dialogs, for black-box tests: the main script queues the answers
// that the next file dialogs and message boxes get, as a user would give them, and reads what
// each dialog showed. The answers are given on the dialogs' own threads (a blocking dialog's is
// the main thread), inside the dialog, as the system's dialogs take a user's clicks.
//
// Functions of the dialog testing module (script_answered_dialogs.h), added by
// AddPlatformDialogAnswerFunctions():
//   answerFileDialogs([{filePaths: [...]}, {canceled: true}, ...])
//       the next file dialogs, one answer each, in order; with the queue empty a dialog is
//       cancelled
//   answerMessageBoxes([{button: 'Save', checkboxChecked: true}, {dismiss: true},
//                       {waitForClose: true}, ...])
//       the next message boxes: press the button of that label, dismiss the box (Escape), or
//       leave it open until it is closed (by id or signal); with the queue empty a box is
//       dismissed. A label the box does not show dismisses it.
//   shownDialogs()
//       what every dialog since the start showed, in order:
//       {kind: 'open'|'save'|'message', title, text, buttons, owned, checkboxLabel}
//       (`text` a box's main text, `buttons` its labels, `owned` whether a window owns it)
//
// Threading: the functions on the main thread; the answerers on the dialogs' threads.
#ifndef SRC_PLATFORM_WIN_TESTING_PLATFORM_DIALOG_ANSWERS_H_
#define SRC_PLATFORM_WIN_TESTING_PLATFORM_DIALOG_ANSWERS_H_

#include <v8.h>

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kAnswerFileDialogsName = "answerFileDialogs";
inline constexpr std::string_view kAnswerMessageBoxesName = "answerMessageBoxes";
inline constexpr std::string_view kShownDialogsName = "shownDialogs";

// Adds the three functions to the testing module's exports. Main thread.
void AddPlatformDialogAnswerFunctions(v8::Isolate* isolate, v8::Local<v8::Object> exports);

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_PLATFORM_DIALOG_ANSWERS_H_
