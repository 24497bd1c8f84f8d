// ScriptErrorThrower: throws errors into the script that called native code.
//
//   void Window::SetBounds(v8::Isolate* isolate, ...) {
//     if (!valid)
//       return ScriptErrorThrower(isolate).ThrowTypeError(kInvalidBoundsError);
//   }
//
// Nothing is thrown while the engine is terminating execution (a worker being stopped, a page
// being torn down): the termination must reach the top of the stack, and an error thrown now
// would replace it. The caller carries on as if the error had been thrown and returns without a
// result either way.
//
// Threading: on the isolate's thread, inside a handle scope and an entered context.
#ifndef SRC_BINDINGS_SCRIPT_ERROR_THROWER_H_
#define SRC_BINDINGS_SCRIPT_ERROR_THROWER_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

class ScriptErrorThrower {
 public:
  // A thrower on the calling thread's current isolate.
  ScriptErrorThrower();
  explicit ScriptErrorThrower(v8::Isolate* isolate);

  // Throws a new Error whose message is `message` (UTF-8).
  void ThrowError(std::string_view message) const;
  // Throws a new TypeError whose message is `message` (UTF-8).
  void ThrowTypeError(std::string_view message) const;
  // Throws a new RangeError whose message is `message` (UTF-8).
  void ThrowRangeError(std::string_view message) const;

  v8::Isolate* isolate() const { return isolate_; }

 private:
  void Throw(v8::Local<v8::Value> (*make_error)(v8::Local<v8::String>),
             std::string_view message) const;

  v8::Isolate* isolate_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_ERROR_THROWER_H_
