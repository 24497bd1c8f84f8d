// CreateScriptFunctionFromCallback: a free-standing script function that runs a native callback,
// optionally only once.
//
//   v8::Local<v8::Function> done = CreateScriptFunctionFromCallback(
//       isolate, base::BindRepeating(&Request::OnScriptDone, request), /*one_time=*/true);
//
// The callback gets the call's argument cursor, over the script's own arguments. It runs inside a
// ScopedMicrotaskCheckpoint that skips the main process's checkpoint, like every module function.
//
// A one-time function marks itself called before the callback runs, so a second call, or a call
// from inside the callback, throws kOneTimeFunctionCalledAgainError and does not run it; the
// callback (and whatever it binds) is released right after the first call. A repeatable function
// keeps the callback until the function is collected.
//
// Threading: made and called on the isolate's thread, in an entered context. The isolate must
// carry a v8_helpers::PerIsolateData.
#ifndef SRC_BINDINGS_SCRIPT_FUNCTION_H_
#define SRC_BINDINGS_SCRIPT_FUNCTION_H_

#include <v8.h>

#include <string_view>

#include "engine/base/callback.h"
#include "engine/v8/arguments.h"

namespace brindlex {

using ScriptFunctionCallback = base::RepeatingCallback<void(v8_helpers::Arguments*)>;

// Thrown by the second call of a one-time function.
inline constexpr std::string_view kOneTimeFunctionCalledAgainError =
    "A one-shot callback may only be called once";
static_assert(kOneTimeFunctionCalledAgainError.size() == 43);

// The keys of a function's state object: present when the function is one-time, and once it was
// called.
inline constexpr std::string_view kOneTimeKey = "oneTime";
inline constexpr std::string_view kCalledMarkerKey = "alreadyCalled";

v8::Local<v8::Function> CreateScriptFunctionFromCallback(v8::Isolate* isolate,
                                                         ScriptFunctionCallback callback,
                                                         bool one_time);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_FUNCTION_H_
