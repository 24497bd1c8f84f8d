// The dialog module of the main process (kDialogModuleName): the main script's message boxes,
// error box, file dialogs and certificate trust question, on the platform's dialogs
// (message_box.h, file_dialog.h, certificate_trust.h). docs/api/dialogs.md lists the functions:
//
//   const { dialog } = require('brindlex');
//   const { canceled, filePaths } = await dialog.showOpenDialog({ window: win, properties: 4 });
//   const { response, checkboxChecked } = await dialog.showMessageBox({ buttons: ['OK'] });
//   dialog.closeMessageById(7);                          // the open promise-based box of id 7
//
// The module keeps no state. Options are read by dialog_settings_converter.h: an options argument
// that is not an object throws the argument's type error, a key of the wrong kind keeps its
// default. A "window" that names a destroyed window throws kDestroyedOwnerWindowError, since no
// dialog can belong to it. The blocking forms answer undefined when cancelled; the promises are
// never rejected (the certificate question's is, as certificate_trust.h says).
//
// A promise-based message box may carry an AbortSignal under kMessageBoxSignalKey: aborting it
// closes the box as its id would (it answers its cancel id); an already aborted signal shows no
// box and answers the cancel id at once.
//
// Threading: the main thread, where the script runs; the promise-based dialogs run on dialog
// threads and settle on the main thread.
#ifndef SRC_PLATFORM_WIN_DIALOG_MODULE_H_
#define SRC_PLATFORM_WIN_DIALOG_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kDialogModuleName[] = "brindlex_dialog";

inline constexpr std::string_view kShowMessageBoxSyncFunction = "showMessageBoxSync";
inline constexpr std::string_view kShowMessageBoxFunction = "showMessageBox";
inline constexpr std::string_view kCloseMessageBoxFunction = "closeMessageById";
inline constexpr std::string_view kShowErrorBoxFunction = "showErrorBox";
inline constexpr std::string_view kShowOpenDialogSyncFunction = "showOpenDialogSync";
inline constexpr std::string_view kShowOpenDialogFunction = "showOpenDialog";
inline constexpr std::string_view kShowSaveDialogSyncFunction = "showSaveDialogSync";
inline constexpr std::string_view kShowSaveDialogFunction = "showSaveDialog";
inline constexpr std::string_view kShowCertificateTrustFunction = "showCertificateTrustDialog";

static_assert(kShowMessageBoxSyncFunction.size() == 18 && kShowMessageBoxFunction.size() == 14);
static_assert(kCloseMessageBoxFunction.size() == 16 && kShowErrorBoxFunction.size() == 12);
static_assert(kShowOpenDialogSyncFunction.size() == 18 && kShowOpenDialogFunction.size() == 14);
static_assert(kShowSaveDialogSyncFunction.size() == 18 && kShowSaveDialogFunction.size() == 14);
static_assert(kShowCertificateTrustFunction.size() == 26);

// The keys of a promise-based message box's result; the second is also the option that sets the
// check box's first state.
inline constexpr std::string_view kMessageBoxResponseKey = "response";
inline constexpr std::string_view kMessageBoxCheckboxCheckedKey = "checkboxChecked";
static_assert(kMessageBoxResponseKey.size() == 8 && kMessageBoxCheckboxCheckedKey.size() == 15);

// The option of a promise-based message box that carries its AbortSignal.
inline constexpr std::string_view kMessageBoxSignalKey = "signal";

// The options' "window" is a window that was closed or destroyed.
inline constexpr std::string_view kDestroyedOwnerWindowError =
    "The window that would own the dialog was destroyed";

void InitializeDialogModule(v8::Local<v8::Object> exports,
                            v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context,
                            void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterDialogModule();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_DIALOG_MODULE_H_
