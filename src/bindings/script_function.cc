#include "src/bindings/script_function.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "engine/v8/internal_field.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/isolate_scopes.h"

// Each function gets a state object as its data, which only native code can reach: an internal
// field that points at the function's translator record (null once the record is freed), and
// own properties for the one-time key and the called marker. The function is made directly from the
// dispatcher, not by binding a shared function through Function.prototype.bind: script can replace
// that operation, and a replacement would see the record's handle and could call the dispatcher
// with it after the record was freed, or with a forged state that has no called marker.

namespace brindlex {
namespace {

constexpr v8_helpers::WrapperInfo kStateTemplateKey = {"ScriptFunctionState"};
constexpr int kRecordField = 0;

// The callback behind one function. Freed after the first call of a one-time function, or when
// the collector frees the function's state object.
class TranslatorRecord {
 public:
  TranslatorRecord(v8::Isolate* isolate, v8::Local<v8::Object> state, ScriptFunctionCallback cb)
      : callback_(std::move(cb)) {
    state->SetAlignedPointerInInternalField(kRecordField, this);
    state_.Reset(isolate, state);
    state_.SetWeak(this, FirstWeakCallback, v8::WeakCallbackType::kParameter);
  }
  TranslatorRecord(const TranslatorRecord&) = delete;
  TranslatorRecord& operator=(const TranslatorRecord&) = delete;

  const ScriptFunctionCallback& callback() const { return callback_; }

  // Frees the record while its function lives on: the state forgets it first.
  void DeleteNow(v8::Local<v8::Object> state) {
    state->SetAlignedPointerInInternalField(kRecordField, nullptr);
    state_.ClearWeak();
    state_.Reset();
    delete this;
  }

 private:
  ~TranslatorRecord() = default;

  static void FirstWeakCallback(const v8::WeakCallbackInfo<TranslatorRecord>& data) {
    data.GetParameter()->state_.Reset();
    data.SetSecondPassCallback(SecondWeakCallback);
  }
  static void SecondWeakCallback(const v8::WeakCallbackInfo<TranslatorRecord>& data) {
    delete data.GetParameter();
  }

  const ScriptFunctionCallback callback_;
  v8::Global<v8::Object> state_;
};

v8::Local<v8::Object> NewStateObject(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  CHECK(data) << "script functions need the isolate's PerIsolateData ";
  v8::Local<v8::ObjectTemplate> state_template = data->GetObjectTemplate(&kStateTemplateKey);
  if (state_template.IsEmpty()) {
    state_template = v8::ObjectTemplate::New(isolate);
    state_template->SetInternalFieldCount(1);
    data->SetObjectTemplate(&kStateTemplateKey, state_template);
  }
  v8::Local<v8::Object> state;
  CHECK(state_template->NewInstance(context).ToLocal(&state));
  return state;
}

// Own properties only: the state's prototype chain is the script's to change.
bool HasOwnKey(v8::Isolate* isolate,
               v8::Local<v8::Context> context,
               v8::Local<v8::Object> state,
               std::string_view key) {
  v8::Maybe<bool> has = state->HasOwnProperty(context, v8_helpers::StringToSymbol(isolate, key));
  CHECK(has.IsJust());
  return has.FromJust();
}

void SetOwnKey(v8::Isolate* isolate,
               v8::Local<v8::Context> context,
               v8::Local<v8::Object> state,
               std::string_view key) {
  CHECK(
      state
          ->CreateDataProperty(context, v8_helpers::StringToSymbol(isolate, key), v8::True(isolate))
          .FromMaybe(false));
}

void DispatchScriptFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  v8::Isolate* isolate = args.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CHECK(info.Data()->IsObject()) << "a script function without its state ";
  v8::Local<v8::Object> state = info.Data().As<v8::Object>();

  const bool one_time = HasOwnKey(isolate, context, state, kOneTimeKey);
  if (one_time) {
    if (HasOwnKey(isolate, context, state, kCalledMarkerKey)) {
      args.ThrowTypeError(kOneTimeFunctionCalledAgainError);
      return;
    }
    SetOwnKey(isolate, context, state, kCalledMarkerKey);
  }

  auto* record = static_cast<TranslatorRecord*>(
      v8_helpers::GetNativePointerFromInternalField(state, kRecordField));
  CHECK(record) << "a live script function lost its callback ";
  // A reference on the bound state for the length of the call: the record may go right after.
  ScriptFunctionCallback callback = record->callback();
  {
    ScopedMicrotaskCheckpoint checkpoint(isolate, context->GetMicrotaskQueue(),
                                         /*skip_main_checkpoint=*/true);
    callback.Run(&args);
  }
  if (one_time)
    record->DeleteNow(state);
}

}  // namespace

v8::Local<v8::Function> CreateScriptFunctionFromCallback(v8::Isolate* isolate,
                                                         ScriptFunctionCallback callback,
                                                         bool one_time) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> state = NewStateObject(isolate, context);
  new TranslatorRecord(isolate, state, std::move(callback));
  if (one_time)
    SetOwnKey(isolate, context, state, kOneTimeKey);

  v8::Local<v8::Function> function;
  CHECK(
      v8::Function::New(context, &DispatchScriptFunction, state, 0, v8::ConstructorBehavior::kAllow)
          .ToLocal(&function));
  return handle_scope.Escape(function);
}

}  // namespace brindlex
