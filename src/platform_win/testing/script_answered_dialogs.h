// Script-answered message boxes, for black-box tests: a page's alert and confirm dialogs are
// answered by a function of the application's main script instead of a message box that nobody
// could press.
//
// Only when the main process starts with kScriptAnsweredDialogsSwitch:
// InstallScriptAnsweredDialogsIfAsked() then links the module kDialogTestingModuleName and shows
// the page dialogs through it. Its one function
//   setMessageBoxAnswerer(answer)
// takes a function that gets each box as {message, buttons, defaultId, cancelId, checkboxLabel}
// and returns the index of the button pressed, or {response, checkboxChecked}. The answer reaches
// the page after the function returns, as a real box's would. Without an answerer (or with a
// non-function given), a box is answered as closed: its cancel id, the check box left unticked.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_SCRIPT_ANSWERED_DIALOGS_H_
#define SRC_PLATFORM_WIN_TESTING_SCRIPT_ANSWERED_DIALOGS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kScriptAnsweredDialogsSwitch =
    "script-answered-dialogs-for-testing";
inline constexpr char kDialogTestingModuleName[] = "brindlex_dialog_testing";
inline constexpr std::string_view kSetMessageBoxAnswererName = "setMessageBoxAnswerer";

// Keys of the box object the answerer gets, and of the answer object it may return.
inline constexpr std::string_view kBoxMessageKey = "message";
inline constexpr std::string_view kBoxButtonsKey = "buttons";
inline constexpr std::string_view kBoxDefaultIdKey = "defaultId";
inline constexpr std::string_view kBoxCancelIdKey = "cancelId";
inline constexpr std::string_view kBoxCheckboxLabelKey = "checkboxLabel";
inline constexpr std::string_view kAnswerResponseKey = "response";
inline constexpr std::string_view kAnswerCheckboxCheckedKey = "checkboxChecked";

// Replaces the platform's message boxes for page dialogs when the process's command line has
// the switch; does nothing otherwise. After RegisterPlatformDialogRunners(), before the built-in
// modules are registered.
void InstallScriptAnsweredDialogsIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_SCRIPT_ANSWERED_DIALOGS_H_
