// The errors that a bound native method throws when its arguments do not convert.
//
// Threading: on the isolate's thread, inside the native callback whose cursor is given. Both
// leave a pending exception; the callback must return without setting a result.
#ifndef ENGINE_V8_ARGUMENT_ERRORS_H_
#define ENGINE_V8_ARGUMENT_ERRORS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/v8/arguments.h"

namespace v8_helpers {

// Thrown when a method is called on an object that is not of the method's class (called through
// Function.prototype.call, for example). The second form names the class: the text, then the
// class's type name.
inline constexpr std::string_view kWrongReceiverError =
    "This method was called on the wrong object";
inline constexpr std::string_view kWrongReceiverTypeErrorPrefix =
    "This method must be called on an object of type ";

// How a bound native method takes its parameters.
struct InvokeOptions {
  // The first parameter is the object the method was called on, not the first argument.
  bool receiver_is_first_argument = false;
  // The name of the method's class, for error messages; may be null.
  const char* holder_type_name = nullptr;
};

// The cursor's own conversion error (see Arguments::ThrowError()).
void BindingArgumentsThrowConversionError(Arguments* args);

// The error for parameter `index` (0-based, the receiver counting as parameter 0 when it is the
// first argument) that failed to convert: the wrong-receiver error, naming the class when known,
// for the receiver; the cursor's conversion error for any other parameter.
void BindingArgumentsThrowError(Arguments* args, const InvokeOptions& options, size_t index);

// The wrong-receiver error text for a class name (null: the text without a name).
std::string WrongReceiverErrorMessage(const char* holder_type_name);

}  // namespace v8_helpers

#endif  // ENGINE_V8_ARGUMENT_ERRORS_H_
