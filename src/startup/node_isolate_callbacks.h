// The engine callbacks that every Node environment of the runtime installs on its isolate.
//
// A context is a Node context when Node made an environment for it (node::GetCurrentEnvironment
// answers one). Node's decisions apply to Node contexts; a renderer's other contexts are the web
// engine's pages, whose decisions the engine makes (this build's engine has no page security
// policy: it allows what a page without one may do); other contexts elsewhere are refused.
//
// Threading: the engine calls these on the isolate's thread.
#ifndef SRC_STARTUP_NODE_ISOLATE_CALLBACKS_H_
#define SRC_STARTUP_NODE_ISOLATE_CALLBACKS_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// The log line's lead-in for a fatal engine error.
inline constexpr std::string_view kFatalErrorLeadIn = "Fatal error in V8: ";
// The dynamic crash keys that carry a fatal error's location and message into the crash report.
inline constexpr std::string_view kFatalErrorLocationKey = "script_engine_fatal_where";
inline constexpr std::string_view kFatalErrorMessageKey = "script_engine_fatal_reason";
static_assert(kFatalErrorLocationKey.size() == 25 && kFatalErrorMessageKey.size() == 26);
// Why a dynamic import() was refused.
inline constexpr std::string_view kDynamicImportUnavailableError =
    "Dynamic import() is not available in this context";

bool IsNodeContext(v8::Local<v8::Context> context);

// Logs the error and ends the process at once (abnormally, as a crash reporter records it).
[[noreturn]] void NodeFatalErrorHandler(const char* location, const char* message);

bool AllowWasmCodeGeneration(v8::Local<v8::Context> context, v8::Local<v8::String> source);

v8::ModifyCodeGenerationFromStringsResult ModifyCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like);

// The renderer's and web workers' loaders for import() and import.meta. Node 18 exports no loader
// for an embedder to call, and this build's engine loads no page modules: a dynamic import is
// rejected with kDynamicImportUnavailableError, and import.meta stays as the engine made it. (The
// main and utility processes keep the loader that Node installs; see node_environment.h.)
v8::MaybeLocal<v8::Promise> ImportModuleDynamically(v8::Local<v8::Context> context,
                                                    v8::Local<v8::Data> host_defined_options,
                                                    v8::Local<v8::Value> resource_name,
                                                    v8::Local<v8::String> specifier,
                                                    v8::Local<v8::FixedArray> import_assertions);
void InitializeImportMeta(v8::Local<v8::Context> context,
                          v8::Local<v8::Module> module,
                          v8::Local<v8::Object> meta);

// For renderers and web workers, whose uncaught errors the web engine reports, not Node: leaves
// Node's async context as Node's own error handling would, so that the next callback does not run
// inside the failed one's async context.
void NodeErrorMessageListener(v8::Local<v8::Message> message, v8::Local<v8::Value> data);

// Gives NodeErrorMessageListener Node's async-context operations for `context`'s environment
// (`async_hooks` is the exports of Node's internal async-hooks module).
void SetAsyncHooksForErrorListener(v8::Local<v8::Context> context,
                                   v8::Local<v8::Object> async_hooks);

}  // namespace brindlex

#endif  // SRC_STARTUP_NODE_ISOLATE_CALLBACKS_H_
