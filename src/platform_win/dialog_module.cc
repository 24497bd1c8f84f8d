/*
 * Connects script calls to the native dialogs. The calls that take options convert them first and
 * throw before anything is shown when they do not fit. Blocking forms then return the answer
 * itself, while promise forms set the promise as the return value and pass it on, to be settled
 * when the dialog ends. The converters at the top let the argument reader fill a settings struct
 * in one step, and the module initialiser puts the functions on the exports.
 */
#include "src/platform_win/dialog_module.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/net/x509_certificate.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/window_object.h"
#include "src/bindings/certificate_converter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/promise_resolvers.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_function.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/dialog_settings_converter.h"
#include "src/platform_win/certificate_trust.h"
#include "src/platform_win/file_dialog.h"
#include "src/platform_win/message_box.h"
#include "src/startup/builtin_modules.h"
#include "winsys/com/apartment.h"

namespace v8_helpers {

// Lets GetNext() in OptionsFromArguments() fill the message box settings; both the blocking and
// the promise form read their options this way.
template <>
struct Converter<brindlex::MessageBoxSettings> {
  static constexpr std::string_view kExpected = "an options object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::MessageBoxSettings* out) {
    return brindlex::ScriptToMessageBoxSettings(isolate, value, out);
  }
};

// The open and save dialogs share one settings type, so this one specialisation serves their
// blocking and promise forms alike.
template <>
struct Converter<brindlex::FileDialogSettings> {
  static constexpr std::string_view kExpected = "an options object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::FileDialogSettings* out) {
    return brindlex::ScriptToDialogOptions(isolate, value, out);
  }
};

}  // namespace v8_helpers

namespace brindlex {

namespace {

constexpr std::string_view kWindowOptionKey = "window";
// These are the web platform's AbortSignal names. The signal is used through them alone, so a
// script object of another type that offers them works as well.
constexpr std::string_view kAbortedKey = "aborted";
constexpr std::string_view kAddEventListenerName = "addEventListener";
constexpr std::string_view kAbortEventName = "abort";
constexpr std::string_view kOnceOptionKey = "once";

// A named property of a script object; undefined when it is absent or its getter throws.
v8::Local<v8::Value> PropertyOf(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                std::string_view key) {
  v8::Local<v8::Value> result = v8::Undefined(isolate);
  // Lookups can be chained because of this: when the options carry no signal, asking the undefined
  // signal for kAbortedKey gives undefined again.
  if (!value->IsObject())
    return result;
  // Without this, a getter's exception would stay pending and surface from the script's dialog
  // call, although the property only counts as absent.
  v8::TryCatch ignore(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!value.As<v8::Object>()->Get(context, v8_helpers::StringToV8(isolate, key)).ToLocal(&result))
    return v8::Undefined(isolate);
  return result;
}

// Reads the options argument into `settings`; throws (and answers false) when it is missing, is
// not an object, or names a window that is gone.
template <typename Settings>
bool OptionsFromArguments(v8_helpers::Arguments* args, Settings* settings) {
  // Peeking leaves the argument in place for GetNext() below. The window is checked first, so that
  // a destroyed one raises its own error before the conversion runs.
  v8::Local<v8::Value> options = args->PeekNext();
  if (!options.IsEmpty() &&
      IsEmptyInstanceOf(args->isolate(), PropertyOf(args->isolate(), options, kWindowOptionKey),
                        &WindowObject::kWrapperInfo)) {
    args->ThrowTypeError(kDestroyedOwnerWindowError);
    return false;
  }
  if (!args->GetNext(settings)) {
    args->ThrowError();
    return false;
  }
  return true;
}

// Settles the promise with the button and the check box state. It runs as the reply of a finished
// box, with no script call around it, and also directly for a signal that is already aborted, so
// it enters the scopes it needs itself.
void MessageBoxResolveResult(ScriptPromise promise, int32_t button, bool checkbox_checked) {
  v8::Isolate* isolate = promise.isolate();
  // The order matters: V8 wants the isolate locked before handles are made, and a handle scope
  // open before the context's local handle is taken.
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(promise.GetContext());
  ScriptDictionary result = ScriptDictionary::CreateEmpty(promise.isolate());
  result.Set(kMessageBoxResponseKey, button);
  result.Set(kMessageBoxCheckboxCheckedKey, checkbox_checked);
  ResolvePromiseWithDictionary(promise, result);
}

// Closes the box when the signal aborts: a once-listener on the signal holds the box's closer.
void CloseOnAbort(v8::Isolate* isolate, v8::Local<v8::Value> signal, MessageBoxCloser closer) {
  // A signal without a callable addEventListener is ignored; the box then stays open until it is
  // answered or closed by its id.
  v8::Local<v8::Value> add = PropertyOf(isolate, signal, kAddEventListenerName);
  if (!add->IsFunction())
    return;
  // The closer is bound into the function by value, so it lasts as long as the listener does,
  // beyond this call.
  v8::Local<v8::Function> on_abort = CreateScriptFunctionFromCallback(
      isolate,
      base::BindRepeating(
          [](const MessageBoxCloser& closer, v8_helpers::Arguments*) { closer.Close(); }, closer),
      /*one_time=*/true);
  v8_helpers::Dictionary listener_options = v8_helpers::Dictionary::CreateEmpty(isolate);
  listener_options.Set(kOnceOptionKey, true);
  v8::Local<v8::Value> call_arguments[] = {v8_helpers::StringToV8(isolate, kAbortEventName),
                                           on_abort, listener_options.GetHandle()};
  // The box has been requested and its promise returned by now, so an exception from the script's
  // addEventListener is held here and does not make the dialog call throw.
  v8::TryCatch ignore(isolate);
  add.As<v8::Function>()
      ->Call(isolate->GetCurrentContext(), signal, std::size(call_arguments), call_arguments)
      .IsEmpty();
}

// Returns the button's number alone; the check box state is reported only by the promise form.
void ShowMessageBoxSyncCall(v8_helpers::Arguments* args) {
  MessageBoxSettings settings;
  if (!OptionsFromArguments(args, &settings))
    return;
  args->Return(ShowMessageBoxSync(settings).button);
}

void ShowMessageBoxCall(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  // Kept before OptionsFromArguments() consumes the argument, because the signal is read from the
  // script object itself and not from the settings.
  v8::Local<v8::Value> options = args->PeekNext();
  MessageBoxSettings settings;
  if (!OptionsFromArguments(args, &settings))
    return;
  ScriptPromise promise(isolate);
  // The handle is returned before the promise is moved away, which both paths below do.
  args->Return(promise.GetHandle());
  v8::Local<v8::Value> signal = PropertyOf(isolate, options, kMessageBoxSignalKey);
  // With a cancel_id of 1 and the check box initially set, an aborted signal answers response 1
  // and checkboxChecked true, and no box is shown.
  if (PropertyOf(isolate, signal, kAbortedKey)->IsTrue()) {
    MessageBoxResolveResult(std::move(promise), settings.cancel_id, settings.checkbox_checked);
    return;
  }
  // The closer exists only once the box has been requested, so the abort listener can be added
  // only after this.
  MessageBoxCloser closer =
      ShowMessageBoxAsync(settings, base::BindOnce(&MessageBoxResolveResult, std::move(promise)));
  if (signal->IsObject())
    CloseOnAbort(isolate, signal, std::move(closer));
}

// The binding converts the argument by this signature, so there is no argument reading here,
// unlike in the calls that take options.
void CloseMessageBoxCall(int32_t id) {
  CloseMessageBox(id);
}

void ShowErrorBoxCall(const std::u16string& title, const std::u16string& content) {
  ShowErrorBox(title, content);
}

// The blocking file dialogs run their modal loop on the main thread, which needs a
// single-threaded apartment for it; each call enters one (a further entry when the thread is in
// one already) for the dialog's length.
void ShowOpenDialogSyncCall(v8_helpers::Arguments* args) {
  FileDialogSettings settings;
  if (!OptionsFromArguments(args, &settings))
    return;
  std::vector<base::FilePath> paths;
  // Entered after the options are read, so a call that throws enters no apartment; the destructor
  // leaves it on each return below.
  winsys::ScopedComInitializer apartment;
  // False stands for a cancelled dialog and for a failed one. Returning without a value leaves the
  // script with undefined in both cases.
  if (!ShowOpenDialogSync(settings, &paths))
    return;
  v8::Local<v8::Value> list = FilePathListToValue(args->isolate(), paths);
  if (!list.IsEmpty())
    args->Return(list);
}

void ShowSaveDialogSyncCall(v8_helpers::Arguments* args) {
  FileDialogSettings settings;
  if (!OptionsFromArguments(args, &settings))
    return;
  base::FilePath path;
  winsys::ScopedComInitializer apartment;
  if (!ShowSaveDialogSync(settings, &path))
    return;
  // An empty handle means that the path could not be converted; then no return value is set.
  v8::Local<v8::Value> value = FilePathToValue(args->isolate(), path);
  if (!value.IsEmpty())
    args->Return(value);
}

// One body for both promise-based file dialogs. The show function is a template argument, so each
// instantiation is a plain function that SetScriptMethod() can bind.
template <void (*kShow)(const FileDialogSettings&, ScriptPromise)>
void ShowFileDialogCall(v8_helpers::Arguments* args) {
  FileDialogSettings settings;
  if (!OptionsFromArguments(args, &settings))
    return;
  ScriptPromise promise(args->isolate());
  args->Return(promise.GetHandle());
  kShow(settings, std::move(promise));
}

// (window or null, certificate, message): the window must be an open script window unless it is
// null.
void ShowCertificateTrustCall(v8_helpers::Arguments* args) {
  v8::Local<v8::Value> window_value = args->PeekNext();
  HostWindow* parent = nullptr;
  // Null has to be recognised before GetNext(), which would look for a window object; Skip() then
  // steps over it so that the certificate is the next argument.
  if (!window_value.IsEmpty() && window_value->IsNull()) {
    args->Skip();
  } else {
    WindowObject* window = nullptr;
    if (!args->GetNext(&window))
      return args->ThrowError();
    parent = window->host_window();
  }
  net::X509CertificateRef certificate;
  std::string message;
  // The order of the two reads is the order of the script's arguments, since each GetNext() takes
  // the next one.
  if (!args->GetNext(&certificate) || !args->GetNext(&message))
    return args->ThrowError();
  args->Return(ShowCertificateTrustDialog(args->isolate(), parent, *certificate, message));
}

}  // namespace

// The functions are set in a fixed order and the first refusal ends the chain: if showErrorBox is
// refused, the three before it stay on the exports and the five after it are not tried.
void InitializeDialogModule(v8::Local<v8::Object> exports,
                            v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context,
                            void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  // A setter of the script's on the prototype chain may refuse a function: its exception stays
  // pending and reaches the script that loads the module, and the other functions are left out.
  SetScriptMethod(target, kShowMessageBoxSyncFunction, &ShowMessageBoxSyncCall) &&
      SetScriptMethod(target, kShowMessageBoxFunction, &ShowMessageBoxCall) &&
      SetScriptMethod(target, kCloseMessageBoxFunction, &CloseMessageBoxCall) &&
      SetScriptMethod(target, kShowErrorBoxFunction, &ShowErrorBoxCall) &&
      SetScriptMethod(target, kShowOpenDialogSyncFunction, &ShowOpenDialogSyncCall) &&
      SetScriptMethod(target, kShowOpenDialogFunction, &ShowFileDialogCall<&ShowOpenDialogAsync>) &&
      SetScriptMethod(target, kShowSaveDialogSyncFunction, &ShowSaveDialogSyncCall) &&
      SetScriptMethod(target, kShowSaveDialogFunction, &ShowFileDialogCall<&ShowSaveDialogAsync>) &&
      SetScriptMethod(target, kShowCertificateTrustFunction, &ShowCertificateTrustCall);
}

// Only hands over the initialiser under the module's name; the exports are filled when the
// initialiser runs.
void RegisterDialogModule() {
  ProvideBuiltinModule(kDialogModuleName, &InitializeDialogModule);
}

}  // namespace brindlex
