// Binding plain native functions as methods of script objects, and making script objects of text
// maps: the helpers that the plain script runtime and the crash-reporting module share.
//
//   v8_helpers::Dictionary exports(isolate, exports_object);
//   SetScriptMethodFirst(exports, "crash", &Crash);                    // void()
//   SetScriptMethodSecond(exports, "getParameters", &GetParameters);   // value(v8::Isolate*)
//   SetScriptMethodThird(exports, "addExtraParameter", &AddParameter); // void(text, text)
//   SetScriptMethodFourth(exports, "removeExtraParameter", &Remove);   // void(text)
//
// Every member of the family binds through the binding layer's module function binder
// (src/bindings/script_method.h), so the function holds its native function in a
// ScriptMethodHolder, runs it inside a ScopedMicrotaskCheckpoint that skips the main process's
// checkpoint, and throws the argument cursor's type error, naming the argument, for a text
// argument that is not a string (or missing); the native function then does not run. Binding a
// name again replaces the earlier function. Each answers the engine's result of setting the
// property.
//
// Threading: on the isolate's thread, with a context entered; the functions run there too.
#ifndef SRC_STARTUP_SCRIPT_METHOD_BINDERS_H_
#define SRC_STARTUP_SCRIPT_METHOD_BINDERS_H_

#include <v8.h>

#include <map>
#include <string>
#include <string_view>

#include "engine/v8/dictionary.h"
#include "src/bindings/script_method.h"

namespace brindlex {

// SetScriptMethodFirst, for `void()` functions, is the binding layer's (script_method.h).

// A function of the calling isolate whose result becomes the call's return value.
bool SetScriptMethodSecond(const v8_helpers::Dictionary& target,
                           std::string_view name,
                           v8::Local<v8::Value> (*function)(v8::Isolate* isolate));

// A function of two text arguments (UTF-8).
bool SetScriptMethodThird(const v8_helpers::Dictionary& target,
                          std::string_view name,
                          void (*function)(const std::string& first, const std::string& second));

// A function of one text argument (UTF-8).
bool SetScriptMethodFourth(const v8_helpers::Dictionary& target,
                           std::string_view name,
                           void (*function)(const std::string& text));

// A new plain object with one string property per entry, set in key order with ordinary
// assignments. When a set throws (a setter on the object's prototype) the object comes back with
// the entries before it and the exception stays pending.
v8::Local<v8::Object> StringMapToScriptObject(v8::Isolate* isolate,
                                              const std::map<std::string, std::string>& map);

// Sets `object`'s property `name` to `value`'s object; answers the engine's result.
bool ObjectSetNamedValue(const v8_helpers::Dictionary& object,
                         const char* name,
                         const v8_helpers::Dictionary& value);

}  // namespace brindlex

#endif  // SRC_STARTUP_SCRIPT_METHOD_BINDERS_H_
