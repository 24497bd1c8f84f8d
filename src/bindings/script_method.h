// Binding native functions as script functions: the module function binder and the template
// method binder, and the dispatcher behind both.
//
//   // In a module's initialisation, once per exported function:
//   v8_helpers::Dictionary exports(isolate, exports_object);
//   SetScriptMethod(exports, "getVersion", &GetVersion);        // std::string GetVersion()
//   SetScriptMethodFirst(exports, "crash", &Crash);             // void Crash()
//
//   // For an object template (the template builder puts the result under a name):
//   v8::Local<v8::FunctionTemplate> method =
//       CreateTemplateMethod(isolate, &Window::Close, TemplateMethodOptions("Window"));
//
// A call converts the function's parameters in order with v8_helpers::Converter, then runs the
// callback and converts its result (if any) into the call's return value. Parameters of these
// types take no argument: `v8::Isolate*` (the calling isolate) and `v8_helpers::Arguments*` (the
// cursor itself, for the rest of the arguments). When the receiver is the first argument (every
// template method), parameter 0 is the object the method was called on:
// - a pointer to a wrapped class (any `T*` with a Converter<T*>, such as a Wrappable) must convert
//   from it, else the wrong-receiver error naming the class is thrown, or kDestroyedObjectError
//   for the class's own wrapper once its native object is gone;
// - for any other type, a receiver whose native object is gone throws kDestroyedObjectError.
// Any other failed conversion throws the cursor's error (naming the argument, or saying that some
// are missing). After the first failure nothing else is converted and the callback does not run.
//
// Module functions (ScriptMethodHolder) run their callback inside a ScopedMicrotaskCheckpoint
// that skips the main process's checkpoint; template methods (ScriptMethodHolderWide) open none.
// Template methods throw the engine's TypeError when called with `new`.
//
// Threading: binders and calls on the isolate's thread, in an entered context. The holders own
// the callbacks (see callback_holder.h); whatever a callback binds lives as long as the function.
#ifndef SRC_BINDINGS_SCRIPT_METHOD_H_
#define SRC_BINDINGS_SCRIPT_METHOD_H_

#include <v8.h>

#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/v8/argument_errors.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/bindings/callback_holder.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/wrapper_helpers.h"

namespace brindlex {

// An object that a module function can be set on: an isolate and an object handle, such as
// v8_helpers::Dictionary.
template <typename Target>
concept ScriptObjectTarget = requires(const Target& target) {
  { target.isolate() } -> std::convertible_to<v8::Isolate*>;
  { target.GetHandle() } -> std::convertible_to<v8::Local<v8::Object>>;
};

// The options of a method of the class named `type_name` on an object template.
constexpr v8_helpers::InvokeOptions TemplateMethodOptions(const char* type_name) {
  return v8_helpers::InvokeOptions{true, type_name};
}

namespace internal {

// A `T*` to a class other than the engine's isolate and the cursor is a wrapped object.
template <typename T>
inline constexpr bool kIsWrappedObjectParameter =
    std::is_pointer_v<T>&& std::is_class_v<std::remove_pointer_t<T>> &&
    !std::is_same_v<T, v8::Isolate*> && !std::is_same_v<T, v8_helpers::Arguments*>;

template <typename T>
inline constexpr bool kTakesNoArgument =
    std::is_same_v<T, v8::Isolate*> || std::is_same_v<T, v8_helpers::Arguments*>;

struct InvokerState {
  bool failed = false;
};

template <size_t index, typename ArgType>
struct ArgumentHolder {
  static_assert(!std::is_reference_v<ArgType> || std::is_const_v<std::remove_reference_t<ArgType>>,
                "bound callbacks take their parameters by value or by const reference");
  using ValueType = std::decay_t<ArgType>;

  ArgumentHolder(v8_helpers::Arguments* args,
                 const v8_helpers::InvokeOptions& options,
                 InvokerState* state) {
    if (state->failed)
      return;
    if (!Convert(args, options))
      state->failed = true;
  }

  bool Convert(v8_helpers::Arguments* args, const v8_helpers::InvokeOptions& options) {
    const bool takes_receiver = index == 0 && options.receiver_is_first_argument;
    if constexpr (kIsWrappedObjectParameter<ValueType>) {
      if (takes_receiver ? args->GetHolder(&value) : args->GetNext(&value))
        return true;
      if constexpr (requires(v8::Local<v8::Value> holder) {
                      v8_helpers::Converter<ValueType>::IsEmptyInstance(args->isolate(), holder);
                    }) {
        // The class's own wrapper, emptied when its native object went.
        if (takes_receiver && v8_helpers::Converter<ValueType>::IsEmptyInstance(
                                  args->isolate(), args->GetHolderObject())) {
          args->ThrowTypeError(kDestroyedObjectError);
          return false;
        }
      }
      v8_helpers::BindingArgumentsThrowError(args, options, index);
      return false;
    } else {
      if (takes_receiver && IsEmptyWrapper(args->GetHolderObject())) {
        args->ThrowTypeError(kDestroyedObjectError);
        return false;
      }
      if constexpr (std::is_same_v<ValueType, v8::Isolate*>) {
        value = args->isolate();
        return true;
      } else if constexpr (std::is_same_v<ValueType, v8_helpers::Arguments*>) {
        value = args;
        return true;
      } else {
        if (takes_receiver ? args->GetHolder(&value) : args->GetNext(&value))
          return true;
        v8_helpers::BindingArgumentsThrowConversionError(args);
        return false;
      }
    }
  }

  ValueType value{};
};

template <typename Indices, typename... ArgTypes>
class Invoker;

template <size_t... indices, typename... ArgTypes>
class Invoker<std::index_sequence<indices...>, ArgTypes...>
    : private InvokerState, private ArgumentHolder<indices, ArgTypes>... {
 public:
  // Converts every parameter, in order, stopping at the first failure.
  Invoker(v8_helpers::Arguments* args, const v8_helpers::InvokeOptions& options)
      : ArgumentHolder<indices, ArgTypes>(args, options, static_cast<InvokerState*>(this))...,
        args_(args) {}

  bool IsOK() const { return !failed; }

  template <typename R>
  void DispatchToCallback(const base::RepeatingCallback<R(ArgTypes...)>& callback) {
    if constexpr (std::is_void_v<R>) {
      callback.Run(std::move(ArgumentHolder<indices, ArgTypes>::value)...);
    } else {
      args_->Return(callback.Run(std::move(ArgumentHolder<indices, ArgTypes>::value)...));
    }
  }

 private:
  v8_helpers::Arguments* const args_;
};

template <typename Holder>
struct Dispatcher;

template <template <typename> class HolderTemplate, typename R, typename... Args>
struct Dispatcher<HolderTemplate<R(Args...)>> {
  using Holder = HolderTemplate<R(Args...)>;

  static void DispatchToCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    v8::Local<v8::Value> data = info.Data();
    CHECK(!data.IsEmpty() && data->IsExternal()) << "a bound function without its holder ";
    auto* base = static_cast<v8_helpers::CallbackHolderBase*>(data.As<v8::External>()->Value());
    Holder* holder = static_cast<Holder*>(base);
    // A reference on the bound state for the length of the call.
    typename Holder::Callback callback = holder->callback();

    Invoker<std::index_sequence_for<Args...>, Args...> invoker(&args, holder->invoke_options());
    if (!invoker.IsOK())
      return;
    if constexpr (Holder::kRunsInCheckpointScope) {
      v8::Isolate* isolate = args.isolate();
      ScopedMicrotaskCheckpoint checkpoint(isolate,
                                           isolate->GetCurrentContext()->GetMicrotaskQueue(),
                                           /*skip_main_checkpoint=*/true);
      invoker.DispatchToCallback(callback);
    } else {
      invoker.DispatchToCallback(callback);
    }
  }
};

template <typename R, typename... Args>
bool BindModuleFunction(v8::Isolate* isolate,
                        v8::Local<v8::Object> target,
                        std::string_view name,
                        base::RepeatingCallback<R(Args...)> callback) {
  using Holder = ScriptMethodHolder<R(Args...)>;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto* holder = new Holder(isolate, std::move(callback), /*invoke_flags=*/0);
  // Made without a cached template, so that the function (and with it the holder) can be
  // collected once the script drops it.
  v8::Local<v8::Function> function;
  CHECK(v8::Function::New(context, &Dispatcher<Holder>::DispatchToCallback,
                          holder->GetScriptHandle(isolate), 0, v8::ConstructorBehavior::kAllow)
            .ToLocal(&function))
      << "cannot make the function " << name << " ";
  v8::Local<v8::String> key = v8_helpers::StringToV8(isolate, name);
  CHECK(!key.IsEmpty());
  // A target whose setter throws leaves the exception pending and answers false.
  return target->Set(context, key, function).FromMaybe(false);
}

template <typename R, typename... Args>
v8::Local<v8::FunctionTemplate> MakeTemplateMethod(v8::Isolate* isolate,
                                                   base::RepeatingCallback<R(Args...)> callback,
                                                   const v8_helpers::InvokeOptions& options) {
  using Holder = ScriptMethodHolderWide<R(Args...)>;
  auto* holder = new Holder(isolate, std::move(callback), options);
  return v8::FunctionTemplate::New(isolate, &Dispatcher<Holder>::DispatchToCallback,
                                   holder->GetHandle(isolate), v8::Local<v8::Signature>(), 0,
                                   v8::ConstructorBehavior::kThrow);
}

}  // namespace internal

// Defines a function called `name` on `target` that runs `function` (a function pointer, a
// lambda, or a base::RepeatingCallback). Answers the engine's result of setting the property.
template <ScriptObjectTarget Target, typename Functor>
bool SetScriptMethod(const Target& target, std::string_view name, Functor&& function) {
  return internal::BindModuleFunction(target.isolate(), target.GetHandle(), name,
                                      base::BindRepeating(std::forward<Functor>(function)));
}

template <typename Functor>
bool SetScriptMethod(v8::Isolate* isolate,
                     v8::Local<v8::Object> target,
                     std::string_view name,
                     Functor&& function) {
  return internal::BindModuleFunction(isolate, target, name,
                                      base::BindRepeating(std::forward<Functor>(function)));
}

// The member of the family for functions without parameters or result.
template <ScriptObjectTarget Target>
bool SetScriptMethodFirst(const Target& target, std::string_view name, void (*function)()) {
  return SetScriptMethod(target, name, function);
}

// A function template that runs `function` as a method of an object template's class.
template <typename Functor>
v8::Local<v8::FunctionTemplate> CreateTemplateMethod(v8::Isolate* isolate,
                                                     Functor&& function,
                                                     const v8_helpers::InvokeOptions& options) {
  return internal::MakeTemplateMethod(isolate, base::BindRepeating(std::forward<Functor>(function)),
                                      options);
}

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_METHOD_H_
