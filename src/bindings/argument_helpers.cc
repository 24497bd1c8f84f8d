/*
 * Throws script errors through the argument cursor, skipping first where the error must name the
 * argument that was refused.
 */
#include "src/bindings/argument_helpers.h"

#include "engine/v8/argument_errors.h"

namespace brindlex {

void SkipArgumentAndThrow(v8_helpers::Arguments* args) {
  args->Skip();
  v8_helpers::BindingArgumentsThrowConversionError(args);
}

void ThrowScriptErrorNoCheck(v8_helpers::Arguments* args, std::string_view message) {
  args->ThrowError(message);
}

}  // namespace brindlex
