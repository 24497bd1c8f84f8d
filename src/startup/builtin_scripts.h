// The runtime's built-in scripts: the scripts of src/lib, compiled into the executable.
//
// Node's own built-in scripts cannot be extended by an embedder of this Node version, so the
// runtime keeps its own table and compiles a script from it as a function whose parameters the
// caller names (usually the process object and Node's internal require). A script's id is
// "brindlex/" and its path under src/lib without ".js": "brindlex/node/preload".
//
// Threading: the table is constant data, readable on any thread. Compiling runs on the thread of
// the context's isolate, inside a handle scope.
#ifndef SRC_STARTUP_BUILTIN_SCRIPTS_H_
#define SRC_STARTUP_BUILTIN_SCRIPTS_H_

#include <v8.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace brindlex {

// Ids of the scripts that native code runs.
inline constexpr std::string_view kNodeMainScriptId = "brindlex/node/main";
inline constexpr std::string_view kNodePreloadScriptId = "brindlex/node/preload";

struct BuiltinScriptSource {
  std::string_view id;
  // ASCII text, in the executable's read-only data.
  std::string_view source;
};

// Every built-in script, in src/lib's order.
std::span<const BuiltinScriptSource> BuiltinScripts();

// The script's source, or nothing for an id that is not built in (compared byte for byte).
std::optional<std::string_view> FindBuiltinScript(std::string_view id);

// Compiles the script `id` as the body of a function with `parameters`, in `context`; its origin
// is the id, so that stack traces name it. Empty for an unknown id, and with the exception pending
// when the script does not compile.
v8::MaybeLocal<v8::Function> CompileBuiltinScript(v8::Local<v8::Context> context,
                                                  std::string_view id,
                                                  std::span<v8::Local<v8::String>> parameters);

namespace internal {
// Defined by the source that src/lib/embed_scripts.cmake generates.
extern const BuiltinScriptSource kBuiltinScriptSources[];
extern const size_t kBuiltinScriptSourceCount;
}  // namespace internal

}  // namespace brindlex

#endif  // SRC_STARTUP_BUILTIN_SCRIPTS_H_
