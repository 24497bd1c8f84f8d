// Settling a ScriptPromise with a typed value from a native completion.
//
//   void OnPathChosen(ScriptPromise promise, std::string path) {
//     ResolvePromiseWithString(promise, path);
//   }
//   // From any thread of the main process:
//   ResolvePromiseWithStringOnMainThread(std::move(promise), std::move(text));
//
// Each resolver takes ScopedIsolateLock on the promise's isolate (a real lock only in the main
// process), then settles in ScriptPromise's order: handle scope, a microtask checkpoint scope that
// does not skip the main process's checkpoint (so queued microtasks run first), the promise's
// context, in which the value is converted. A value that the engine cannot hold rejects the
// promise with v8_helpers::kResultConversionError instead. Each answers whether this call settled
// the promise; callers may ignore it. A settled or empty promise is left as it is (false).
//
// Threading: on the promise's script thread (the main thread in the main process), except
// ResolvePromiseWithStringOnMainThread, which may be called on any thread.
#ifndef SRC_BINDINGS_PROMISE_RESOLVERS_H_
#define SRC_BINDINGS_PROMISE_RESOLVERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "src/bindings/isolate_scopes.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_promise.h"

namespace brindlex {

// Resolves with `value` converted by v8_helpers::Converter<T> (a record of the script API, an
// image, a wrapped object...).
template <typename T>
bool ResolvePromiseWith(ScriptPromise& promise, const T& value) {
  if (promise.IsEmpty())
    return false;
  ScopedIsolateLock lock(promise.isolate());
  return promise.ResolveWith(value);
}

bool ResolvePromiseWithString(ScriptPromise& promise, std::string_view text);
bool ResolvePromiseWithStringList(ScriptPromise& promise, const std::vector<std::string>& texts);
// Resolves with the dictionary's object (undefined for a dictionary without one).
bool ResolvePromiseWithDictionary(ScriptPromise& promise, const ScriptDictionary& dictionary);

// Resolves `promise` with `text` on the promise's script thread: at once when called there,
// otherwise in a task posted to it that carries both. When that thread takes no more tasks the
// promise stays unsettled (ScriptPromise::ResolveEmptyOnMainThread's rule).
void ResolvePromiseWithStringOnMainThread(ScriptPromise promise, std::string text);

}  // namespace brindlex

#endif  // SRC_BINDINGS_PROMISE_RESOLVERS_H_
