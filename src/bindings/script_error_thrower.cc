/*
 * Raises script exceptions from native code. Each public throw picks the engine's constructor for
 * its error class and hands it to one shared routine, which builds the text and the error and
 * throws it in the isolate. Throwing just leaves the exception pending: the C++ caller keeps
 * running and should return to script soon.
 */
#include "src/bindings/script_error_thrower.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"

namespace brindlex {

// Needs an isolate entered on this thread; with none, the CHECK below fails.
ScriptErrorThrower::ScriptErrorThrower() : ScriptErrorThrower(v8::Isolate::GetCurrent()) {}

ScriptErrorThrower::ScriptErrorThrower(v8::Isolate* isolate) : isolate_(isolate) {
  CHECK(isolate_) << "an error thrower needs an isolate ";
}

void ScriptErrorThrower::ThrowError(std::string_view message) const {
  Throw(&v8::Exception::Error, message);
}

void ScriptErrorThrower::ThrowTypeError(std::string_view message) const {
  Throw(&v8::Exception::TypeError, message);
}

void ScriptErrorThrower::ThrowRangeError(std::string_view message) const {
  Throw(v8::Exception::RangeError, message);
}

void ScriptErrorThrower::Throw(v8::Local<v8::Value> (*make_error)(v8::Local<v8::String>),
                               std::string_view message) const {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::String> text = v8_helpers::StringToV8(isolate_, message);
  // Only a text longer than the engine's longest string fails; the error itself still counts.
  if (text.IsEmpty())
    text = v8::String::Empty(isolate_);
  // The error is a local handle in the scope above, so it must be thrown before this function
  // returns. While script is being terminated, nothing is thrown.
  v8::Local<v8::Value> error = make_error(text);
  if (isolate_->IsExecutionTerminating())
    return;
  isolate_->ThrowException(error);
}

}  // namespace brindlex
