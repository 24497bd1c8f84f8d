// CallScriptMethod: calls a named method of a script object from native code, the way event
// emission does.
//
//   std::vector<v8::Local<v8::Value>> args = {event_name, event.wrapper, detail};
//   v8::Local<v8::Value> result = CallScriptMethod(isolate, wrapper, "emit", std::move(args));
//
// When the current context carries a Node environment the call runs inside the script runtime's
// callback scope (async context 0, 0), so that the next-tick callbacks and microtasks queued by the
// listeners run when the outermost call returns; a listener that throws is then an uncaught
// exception of the environment, handled the environment's way. Without one (a page context) the
// method is called directly, and only the engine's microtask scope applies. Either way the call
// runs in a ScopedMicrotaskCheckpoint on the queue of the target's creation context that skips the
// main process's checkpoint.
//
// The result is the method's return value, or the engine's false value when none came back: the
// method threw, the target has no function under that name, or the environment can no longer run
// script.
//
// Threading: on the isolate's thread, inside a handle scope and an entered context.
#ifndef SRC_BINDINGS_CALL_SCRIPT_METHOD_H_
#define SRC_BINDINGS_CALL_SCRIPT_METHOD_H_

#include <v8.h>

#include <string_view>
#include <vector>

namespace brindlex {

// The same for `function` itself, called with `receiver` as `this`.
v8::Local<v8::Value> CallScriptFunction(v8::Isolate* isolate,
                                        v8::Local<v8::Function> function,
                                        v8::Local<v8::Object> receiver,
                                        std::vector<v8::Local<v8::Value>> args);

v8::Local<v8::Value> CallScriptMethod(v8::Isolate* isolate,
                                      v8::Local<v8::Object> target,
                                      std::string_view method_name,
                                      std::vector<v8::Local<v8::Value>> args);

}  // namespace brindlex

#endif  // SRC_BINDINGS_CALL_SCRIPT_METHOD_H_
