/*
 * Routes the message boxes of page dialogs to a function of the main script when a command-line
 * switch asks for it. The script hands over its function through the testing module, where it is
 * kept on a holder object. For each box, ShowScriptAnsweredMessageBox() calls that function at
 * once, reads a button and a check box state from the result, and posts the reply as a later task.
 * The module also carries the functions that answer the platform's own dialogs.
 */
#include "src/platform_win/testing/script_answered_dialogs.h"

#include <v8.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/command_line.h"
#include "engine/base/task_runner.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/script_method.h"
#include "src/browser/script_dialog_manager.h"
#include "src/platform_win/testing/platform_dialog_answers.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

// The method name under which the answerer sits on its holder object.
constexpr std::string_view kAnswerMethodName = "answer";

// The main script's answerer, held on an object of the module's context; UI thread only.
struct Answerer {
  // The isolate and context mean something only while `holder` is set; an empty holder is the sign
  // that no answerer is installed.
  v8::Isolate* isolate = nullptr;
  v8::Global<v8::Context> context;
  v8::Global<v8::Object> holder;
};

// Never destroyed, so its V8 handles are not reset by a static destructor after the isolate may be
// gone.
Answerer& TheAnswerer() {
  static Answerer* const answerer = new Answerer;
  return *answerer;
}

void SetMessageBoxAnswerer(v8::Isolate* isolate, v8::Local<v8::Value> answer) {
  Answerer& answerer = TheAnswerer();
  // The old answerer goes first, so passing anything but a function simply removes it, and a
  // failure further down leaves none installed rather than the old one.
  answerer.holder.Reset();
  if (!answer->IsFunction())
    return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = v8::Object::New(isolate);
  // CallScriptMethod() calls by object and method name, so the bare function needs an object to
  // sit on.
  if (holder->Set(context, v8_helpers::StringToV8(isolate, kAnswerMethodName), answer).IsNothing())
    return;
  answerer.isolate = isolate;
  answerer.context.Reset(isolate, context);
  answerer.holder.Reset(isolate, holder);
}

// (button, check box ticked) from the answerer's result; the cancel id when it gave nothing
// usable.
std::pair<int32_t, bool> ReadAnswer(v8::Isolate* isolate,
                                    v8::Local<v8::Value> result,
                                    const MessageBoxSettings& settings) {
  // Starts from the cancel id, which stands for closing the box, so an object such as
  // {checkboxChecked: true} still names a button.
  int32_t button = settings.cancel_id;
  bool checked = false;
  // A plain number is the short form: a result of 1 gives button 1 with the check box unticked.
  // Only other results are read as an object.
  if (v8_helpers::ConvertFromV8(isolate, result, &button))
    return {button, false};
  v8_helpers::Dictionary answer(isolate);
  if (v8_helpers::ConvertFromV8(isolate, result, &answer)) {
    answer.Get(kAnswerResponseKey, &button);
    answer.Get(kAnswerCheckboxCheckedKey, &checked);
  }
  return {button, checked};
}

// Calls the script synchronously and returns its choice; with no answerer installed it answers as
// a closed box without entering V8.
std::pair<int32_t, bool> AskTheScript(const MessageBoxSettings& settings) {
  Answerer& answerer = TheAnswerer();
  if (answerer.holder.IsEmpty())
    return {settings.cancel_id, false};
  v8::Isolate* isolate = answerer.isolate;
  // The box request need not come from script, so the lock, handle scope and context are set up
  // here, in this order: the handle scope must exist before the first local handle, the context's,
  // is made.
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = answerer.context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8_helpers::Dictionary box = v8_helpers::Dictionary::CreateEmpty(isolate);
  box.Set(kBoxMessageKey, settings.message);
  box.Set(kBoxButtonsKey, settings.buttons);
  box.Set(kBoxDefaultIdKey, settings.default_id);
  box.Set(kBoxCancelIdKey, settings.cancel_id);
  box.Set(kBoxCheckboxLabelKey, settings.checkbox_label);
  // The local handle taken from `holder` keeps the object alive during the call, even if the
  // function installs another answerer while it runs.
  v8::Local<v8::Value> result =
      CallScriptMethod(isolate, answerer.holder.Get(isolate), kAnswerMethodName, {box.GetHandle()});
  return ReadAnswer(isolate, result, settings);
}

// `settings` is used only before this returns; the posted task carries its own button and check
// box values along with the reply, which it runs once.
void ShowScriptAnsweredMessageBox(const MessageBoxSettings& settings,
                                  base::OnceCallback<void(int32_t, bool)> reply) {
  auto [button, checked] = AskTheScript(settings);
  // Later, as a real box answers: the page's dialog call never completes inside the show call.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce([](base::OnceCallback<void(int32_t, bool)> reply, int32_t button,
                                   bool checked) { std::move(reply).Run(button, checked); },
                                std::move(reply), button, checked));
}

void InitializeDialogTestingModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  SetScriptMethod(v8_helpers::Dictionary(isolate, exports), kSetMessageBoxAnswererName,
                  &SetMessageBoxAnswerer);
  AddPlatformDialogAnswerFunctions(isolate, exports);
}

}  // namespace

// Without the switch neither the module nor the runner is installed, so page dialogs keep the
// runner they had.
void InstallScriptAnsweredDialogsIfAsked() {
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kScriptAnsweredDialogsSwitch))
    return;
  LinkBuiltinModule(kDialogTestingModuleName, &InitializeDialogTestingModule);
  SetScriptDialogMessageBoxRunner(&ShowScriptAnsweredMessageBox);
}

}  // namespace brindlex::testing
