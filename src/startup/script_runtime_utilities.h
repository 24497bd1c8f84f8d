// Small services of the script runtime that other parts call: compiling and calling one of the
// runtime's built-in scripts with named parameters, emitting a warning on an environment's
// process object, and moving a file or folder to the trash without blocking.
//
// Threading: CompileAndCallBuiltin and EmitProcessWarning run on the environment's thread, with
// its isolate entered. MoveToTrashAsync is called on a sequence with a current default task
// runner; the move runs on the worker pool and the callback on the calling sequence.
#ifndef SRC_STARTUP_SCRIPT_RUNTIME_UTILITIES_H_
#define SRC_STARTUP_SCRIPT_RUNTIME_UTILITIES_H_

#include <node.h>
#include <v8.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"

namespace brindlex {

// The log line of a built-in script that threw: the lead-in, the script's id, the separator and
// the exception's message (or one of the two texts for exceptions without a message).
inline constexpr std::string_view kBuiltinScriptFailedLeadIn =
    "Exception in a built-in script, script id ";
inline constexpr std::string_view kBuiltinScriptFailedSeparator = " - ";
inline constexpr std::string_view kUnknownScriptError = "no error message";
inline constexpr std::string_view kScriptExecutionTerminated =
    "Script execution has been terminated";
// The process object's warning method.
inline constexpr std::string_view kEmitWarningMethod = "emitWarning";

// Compiles the built-in script `id` as a function of `parameters` for `env` and calls it with the
// undefined receiver and `arguments`. The call's result; empty when the script is not built in,
// does not compile or throws (a throw is logged; nothing reaches the caller).
v8::MaybeLocal<v8::Value> CompileAndCallBuiltin(v8::Local<v8::Context> context,
                                                std::string_view id,
                                                std::vector<v8::Local<v8::String>> parameters,
                                                std::vector<v8::Local<v8::Value>> arguments,
                                                node::Environment* env);

// Calls process.emitWarning(message, type, "") in `context` (a Node context). Nothing happens
// when the process object has no such function; a throwing listener is swallowed.
// The `process` object of `context`'s global; empty when it has none (or reading it threw).
v8::Local<v8::Object> ProcessObjectOf(v8::Local<v8::Context> context);

void EmitProcessWarning(v8::Local<v8::Context> context,
                        const std::string& message,
                        const std::string& type);
// The same for `env`. This Node version gives an embedder no way from an environment to its
// context, so the warning goes to the isolate's current context when that context is `env`'s; it
// is dropped otherwise.
void EmitProcessWarning(node::Environment* env,
                        const std::string& message,
                        const std::string& type);
// The same for whatever Node environment the calling isolate is in; nothing outside one.
void EmitProcessWarningInCurrentEnvironment(const std::string& message, const std::string& type);

// Moves `path` to the trash on the worker pool (a task that may block) and then runs
// `callback(success, error text)` on the calling sequence. When the pool refuses the task the
// callback still runs there, with a failure.
using MoveToTrashCallback = base::OnceCallback<void(bool success, const std::string& error)>;
void MoveToTrashAsync(const base::FilePath& path, MoveToTrashCallback callback);
inline constexpr std::string_view kTrashTaskRefusedError = "The trash task could not be started";

// The platform's trash (script_runtime_utilities_win.cc): blocking.
bool PlatformMoveToTrash(const base::FilePath& path, std::string* error);

}  // namespace brindlex

#endif  // SRC_STARTUP_SCRIPT_RUNTIME_UTILITIES_H_
