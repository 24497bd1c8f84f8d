/*
 * Passes the main script's calls on to the toast functions of winsys::testing and turns their
 * records into script objects. A script takes an id from getToasts() and hands it to one of the
 * actions, whose answer goes back to the script. No state is kept here: each getToasts() call
 * copies the toasts as they are at that moment, so a record already handed out does not follow
 * later changes.
 */
#include "src/platform_win/testing/injected_toasts.h"

#include <v8.h>

#include <cstdint>
#include <string>

#include "engine/base/command_line.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"
#include "winsys/testing/toast_testing.h"

namespace brindlex::testing {
namespace {

using winsys::testing::ToastState;

// The activation arguments of an action button and the id of the reply box, as the toasts of
// applications that offer them name them.
constexpr char16_t kActionArgumentsPrefix[] = u"action=";
constexpr char16_t kReplyInputId[] = u"reply";

std::string_view StateName(ToastState state) {
  switch (state) {
    case ToastState::kShown:
      return "shown";
    case ToastState::kHidden:
      return "hidden";
    case ToastState::kDismissed:
      return "dismissed";
    case ToastState::kActivated:
      return "activated";
    case ToastState::kFailed:
      return "failed";
  }
  // Reached only for a value that is none of the enumerators; without a default case, a compiler
  // that checks enum switches can point out a state added later.
  return "unknown";
}

v8::Local<v8::Value> GetToasts(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const std::vector<winsys::testing::ToastRecord> toasts = winsys::testing::Toasts();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(toasts.size()));
  for (size_t i = 0; i < toasts.size(); ++i) {
    const winsys::testing::ToastRecord& toast = toasts[i];
    v8_helpers::Dictionary record = v8_helpers::Dictionary::CreateEmpty(isolate);
    // Ids travel as doubles, which are exact for whole numbers up to 2^53, so the id read here
    // converts back to the same uint64_t in the actions.
    record.Set("id", static_cast<double>(toast.id));
    record.Set("applicationId", toast.application_id);
    record.Set("group", toast.group);
    record.Set("tag", toast.tag);
    record.Set("xml", toast.xml);
    record.Set("state", std::string(StateName(toast.state)));
    record.Set("inHistory", toast.in_history);
    // CreateDataProperty() defines the element directly, so setters that a script put on
    // Array.prototype do not run; Check() ends the process if it fails.
    list->CreateDataProperty(context, static_cast<uint32_t>(i), record.GetHandle()).Check();
  }
  return list;
}

bool Click(double id) {
  return winsys::testing::ActivateToast(static_cast<uint64_t>(id), {});
}

// Differs from a click by its input: the arguments stay empty and the text travels under the reply
// box's id.
bool Reply(double id, const std::u16string& text) {
  return winsys::testing::ActivateToast(
      static_cast<uint64_t>(id), {.arguments = {}, .input_id = kReplyInputId, .input_text = text});
}

// The index becomes part of the activation arguments: index 2 sends "action=2".
bool ChooseAction(double id, int32_t index) {
  return winsys::testing::ActivateToast(
      static_cast<uint64_t>(id),
      {.arguments = kActionArgumentsPrefix + base::UTF8ToUTF16(std::to_string(index))});
}

// Takes the raw arguments because the second is optional. Length() tells a missing timedOut, which
// leaves false and so the user's dismissal, from one that is present but does not convert, which
// throws.
bool Dismiss(v8_helpers::Arguments* args) {
  double id = 0;
  if (!args->GetNext(&id)) {
    args->ThrowError();
    return false;
  }
  bool timed_out = false;
  if (args->Length() > 1 && !args->GetNext(&timed_out)) {
    args->ThrowError();
    return false;
  }
  return winsys::testing::DismissToast(static_cast<uint64_t>(id),
                                       timed_out ? winsys::ToastDismissalReason::kTimedOut
                                                 : winsys::ToastDismissalReason::kUserCanceled);
}

bool Fail(double id, double code) {
  // The step through int64_t lets a script write the code unsigned: 0x80004005 is 2147500037, too
  // large to convert from a double straight to a signed 32-bit number. The outer cast then keeps
  // the low 32 bits, which gives -2147467259.
  return winsys::testing::FailToast(static_cast<uint64_t>(id),
                                    static_cast<winsys::HRESULT>(static_cast<int64_t>(code)));
}

void SetPlatformUnavailable(bool unavailable) {
  winsys::testing::SetToastPlatformUnavailable(unavailable);
}

void InitializeToastTestingModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, "getToasts", &GetToasts);
  SetScriptMethod(dictionary, "click", &Click);
  SetScriptMethod(dictionary, "reply", &Reply);
  SetScriptMethod(dictionary, "chooseAction", &ChooseAction);
  SetScriptMethod(dictionary, "dismiss", &Dismiss);
  SetScriptMethod(dictionary, "fail", &Fail);
  SetScriptMethod(dictionary, "setPlatformUnavailable", &SetPlatformUnavailable);
}

}  // namespace

void InstallInjectedToastsIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kInjectedToastsSwitch))
    LinkBuiltinModule(kToastTestingModuleName, &InitializeToastTestingModule);
}

}  // namespace brindlex::testing
