// SharedScriptFunction: a reference-counted hold on one script function, for native work that
// finishes on another thread than the one that runs script.
//
//   SharedScriptFunction done(isolate, callback);   // on the isolate's thread
//   worker->PostTask(FROM_HERE, base::BindOnce(&DoWork, done));   // copies cross threads
//   ...the worker drops its copy whenever it likes...
//
// References may be copied and released on any thread; the count is atomic. The function itself
// is only ever touched on the thread that owns its isolate, and the last release routes the
// disposal there:
// - in the main process, to the UI thread (content::BrowserThread::UI), which runs all script:
//   a release on any other thread posts the disposal to the UI thread's runner;
// - in every other process, to the isolate's own thread (the task runner of its PerIsolateData
//   at creation): a release on that thread, or where no runner is known, disposes at once.
// When the target runner no longer takes tasks the record is leaked rather than disposed on the
// wrong thread.
//
// Get() and IsAlive() run on the isolate's thread.
#ifndef SRC_BINDINGS_SHARED_SCRIPT_FUNCTION_H_
#define SRC_BINDINGS_SHARED_SCRIPT_FUNCTION_H_

#include <v8.h>

#include "engine/base/callback.h"

namespace brindlex {

class SharedScriptFunction {
 public:
  // An empty reference.
  SharedScriptFunction();
  // A new record with a persistent handle on `function` (none when it is empty); count one. On
  // the isolate's thread.
  SharedScriptFunction(v8::Isolate* isolate, v8::Local<v8::Function> function);
  SharedScriptFunction(const SharedScriptFunction& other);
  SharedScriptFunction& operator=(const SharedScriptFunction& other);
  SharedScriptFunction(SharedScriptFunction&& other) noexcept;
  SharedScriptFunction& operator=(SharedScriptFunction&& other) noexcept;
  ~SharedScriptFunction();

  // Drops this reference and leaves it empty.
  void Reset();

  // True when the reference is not empty and its record holds a function.
  bool IsAlive() const;
  // The function, or an empty handle when the record holds none. The reference must not be
  // empty. On the isolate's thread, in a handle scope.
  v8::Local<v8::Function> Get(v8::Isolate* isolate) const;
  bool IsEmpty() const { return !record_; }

 private:
  struct ControlRecord;

  static ControlRecord* AddReference(ControlRecord* record);
  static void ReleaseReference(ControlRecord* record);

  ControlRecord* record_ = nullptr;
};

// Native callbacks that call a script function, any number of times. `value` must be a function
// (else false, `out` untouched). Each run, on the isolate's thread, calls it with the function
// itself as receiver in its own creation context (through CallScriptFunction, so that an
// exception it throws is the environment's uncaught one) and drops its result; a run after the
// function's last reference went does nothing. The callback holds a SharedScriptFunction.
bool FunctionToRepeatingCallback(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 base::RepeatingClosure* out);
// The same with the run's two script values as the function's arguments.
bool FunctionToTwoValueCallback(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    base::RepeatingCallback<void(v8::Local<v8::Value>, v8::Local<v8::Value>)>* out);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SHARED_SCRIPT_FUNCTION_H_
