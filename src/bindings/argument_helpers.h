// Throwing through the argument cursor from native methods of the binding layer.
//
// Both leave a pending script exception; the calling native method must return without setting a
// result. Threading: on the isolate's thread, inside the native callback of the cursor.
#ifndef SRC_BINDINGS_ARGUMENT_HELPERS_H_
#define SRC_BINDINGS_ARGUMENT_HELPERS_H_

#include <string_view>

#include "engine/v8/arguments.h"

namespace brindlex {

// For a method that looked at the next argument (Arguments::PeekNext) and cannot use it: passes
// over it (unless the cursor serves a property access) and throws the cursor's conversion error,
// which therefore names that argument. When the cursor already recorded that the arguments ran
// out, it throws the insufficient-arguments error instead.
void SkipArgumentAndThrow(v8_helpers::Arguments* args);

// Throws a script Error with `message` (UTF-8). Unlike ScriptErrorThrower it does not first ask
// whether the engine is terminating execution.
void ThrowScriptErrorNoCheck(v8_helpers::Arguments* args, std::string_view message);

}  // namespace brindlex

#endif  // SRC_BINDINGS_ARGUMENT_HELPERS_H_
