// Native callbacks handed to script listeners as functions that answer once.
//
//   // A completion that the listener calls when it is done (its arguments are ignored):
//   v8::Local<v8::Function> done =
//       OnceCallbackToFunction(isolate, base::BindOnce(&Job::Resume, job->GetWeakPtr()));
//
//   // A yes/no decision: callback(kTrueVerdict) for callback(true), kFalseVerdict for false.
//   v8::Local<v8::Function> decide = VerdictCallbackToFunction(
//       isolate, base::BindOnce(&Request::OnVerdict, request->GetWeakPtr()));
//
// Both are one-time script functions (CreateScriptFunctionFromCallback with `one_time`): a second
// call throws kOneTimeFunctionCalledAgainError and runs nothing, and the native callback is
// released right after the first call whether or not it ran. Bind weak receivers: a script may
// call late, or never (the callback is then released when the function is collected).
//
// The verdict function needs its first argument, and takes it only as a boolean: a decision such as
// trusting a certificate must not follow from a truthy string or object. Called without an
// argument, or with one that is not a boolean, it throws the argument cursor's TypeError and drops
// the callback without running it (the owner of the callback answers a dropped one as refused).
//
// Callbacks run inside a ScopedMicrotaskCheckpoint that skips the main process's checkpoint, on
// the microtask queue of the function's context (the script function's dispatcher opens it).
//
// Threading: made and called on the isolate's thread, in an entered context; the isolate needs a
// v8_helpers::PerIsolateData. The callbacks run on that thread.
#ifndef SRC_BINDINGS_ONE_SHOT_FUNCTION_H_
#define SRC_BINDINGS_ONE_SHOT_FUNCTION_H_

#include <v8.h>

#include <cstdint>

#include "engine/base/callback.h"

namespace brindlex {

// The values a verdict callback receives. 1 is never produced.
inline constexpr int32_t kTrueVerdict = 0;
inline constexpr int32_t kFalseVerdict = 2;

using VerdictCallback = base::OnceCallback<void(int32_t verdict)>;

// A script function that runs `closure` on its first call, whatever arguments it gets.
v8::Local<v8::Function> OnceCallbackToFunction(v8::Isolate* isolate, base::OnceClosure closure);

// A script function that hands its first argument, a boolean, to `callback` as a verdict.
v8::Local<v8::Function> VerdictCallbackToFunction(v8::Isolate* isolate, VerdictCallback callback);

}  // namespace brindlex

#endif  // SRC_BINDINGS_ONE_SHOT_FUNCTION_H_
