/*
 * Chooses between the wrong-receiver TypeError and the conversion error that the cursor words
 * itself, and leaves the throwing to Arguments.
 */
#include "engine/v8/argument_errors.h"

namespace v8_helpers {

void BindingArgumentsThrowConversionError(Arguments* args) {
  args->ThrowError();
}

void BindingArgumentsThrowError(Arguments* args, const InvokeOptions& options, size_t index) {
  // Without the flag, parameter 0 is an ordinary argument and the cursor reports it.
  if (index == 0 && options.receiver_is_first_argument) {
    args->ThrowTypeError(WrongReceiverErrorMessage(options.holder_type_name));
    return;
  }
  args->ThrowError();
}

std::string WrongReceiverErrorMessage(const char* holder_type_name) {
  if (!holder_type_name || !*holder_type_name)
    return std::string(kWrongReceiverError);
  std::string message(kWrongReceiverTypeErrorPrefix);
  message += holder_type_name;
  return message;
}

}  // namespace v8_helpers
