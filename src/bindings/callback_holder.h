// The holders that keep a native callback behind a script function.
//
// A holder is made by a binder (script_method.h, script_function.h) on the isolate's thread and
// owns itself: its external becomes the data of the function that dispatches to it, and the
// garbage collector deletes it (second weak pass) once no function or template reaches that
// external any more. Nobody deletes a holder from outside. Holders that sit on templates live
// until the isolate's PerIsolateData is destroyed.
//
// Two kinds:
// - ScriptMethodHolder: module functions and the functions of CreateScriptFunctionFromCallback.
//   Its dispatcher runs the callback inside a ScopedMicrotaskCheckpoint that skips the main
//   process's checkpoint. Invoke flags: the low byte is the receiver-is-first-argument flag; every
//   binder of this layer stores 0.
// - ScriptMethodHolderWide: methods and accessors on object templates. Its dispatcher opens no
//   checkpoint scope. Its options carry receiver-is-first-argument (true for every template
//   method) and the class's type name for error messages.
//
// Threading: on the isolate's thread only.
#ifndef SRC_BINDINGS_CALLBACK_HOLDER_H_
#define SRC_BINDINGS_CALLBACK_HOLDER_H_

#include <v8.h>

#include <cstdint>
#include <utility>

#include "engine/base/callback.h"
#include "engine/v8/argument_errors.h"
#include "engine/v8/callback_holder_base.h"

namespace brindlex {

// The runtime's holder base: a weak external that points at the holder.
class NativeCallbackHolderBase : public v8_helpers::CallbackHolderBase {
 public:
  // The holder's external, to be passed as the data of the function that dispatches to it; empty
  // once the collector released it.
  v8::Local<v8::External> GetScriptHandle(v8::Isolate* isolate) { return GetHandle(isolate); }

 protected:
  explicit NativeCallbackHolderBase(v8::Isolate* isolate) : CallbackHolderBase(isolate) {}
  ~NativeCallbackHolderBase() override = default;
};

// The byte of the invoke flags that says the receiver is the first argument.
inline constexpr uint32_t kReceiverIsFirstArgumentFlag = 0xff;

template <typename Signature>
class ScriptMethodHolder;

template <typename R, typename... Args>
class ScriptMethodHolder<R(Args...)> final : public NativeCallbackHolderBase {
 public:
  using Callback = base::RepeatingCallback<R(Args...)>;
  static constexpr bool kRunsInCheckpointScope = true;

  ScriptMethodHolder(v8::Isolate* isolate, Callback callback, uint32_t invoke_flags = 0)
      : NativeCallbackHolderBase(isolate),
        callback_(std::move(callback)),
        invoke_flags_(invoke_flags),
        options_{(invoke_flags & kReceiverIsFirstArgumentFlag) != 0, nullptr} {}
  ScriptMethodHolder(const ScriptMethodHolder&) = delete;
  ScriptMethodHolder& operator=(const ScriptMethodHolder&) = delete;

  const Callback& callback() const { return callback_; }
  uint32_t invoke_flags() const { return invoke_flags_; }
  const v8_helpers::InvokeOptions& invoke_options() const { return options_; }

 private:
  ~ScriptMethodHolder() override = default;

  const Callback callback_;
  const uint32_t invoke_flags_;
  const v8_helpers::InvokeOptions options_;
};

template <typename Signature>
class ScriptMethodHolderWide;

template <typename R, typename... Args>
class ScriptMethodHolderWide<R(Args...)> final : public v8_helpers::CallbackHolderBase {
 public:
  using Callback = base::RepeatingCallback<R(Args...)>;
  static constexpr bool kRunsInCheckpointScope = false;

  ScriptMethodHolderWide(v8::Isolate* isolate, Callback callback, v8_helpers::InvokeOptions options)
      : CallbackHolderBase(isolate), callback_(std::move(callback)), options_(options) {}
  ScriptMethodHolderWide(const ScriptMethodHolderWide&) = delete;
  ScriptMethodHolderWide& operator=(const ScriptMethodHolderWide&) = delete;

  const Callback& callback() const { return callback_; }
  const v8_helpers::InvokeOptions& invoke_options() const { return options_; }

 private:
  ~ScriptMethodHolderWide() override = default;

  const Callback callback_;
  const v8_helpers::InvokeOptions options_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_CALLBACK_HOLDER_H_
