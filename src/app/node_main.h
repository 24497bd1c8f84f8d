// NodeMain: the main function of the plain script runtime, the role on which the executable
// behaves like a Node.js executable (fuse 0 on and BRINDLEX_RUN_AS_NODE set).
//
// It runs the script named on its command line (or -e, the REPL, standard input, ...) with
// Node's own options and event loop, without any window, page or engine child process, and
// answers Node's exit code: the loop's, the code given to process.exit(), 1 after an uncaught
// exception or unhandled rejection, 9 for a refused option (node_options.h), or what Node chose
// for --version and the like. With fuse 2 off, Node's options variable is removed from the
// environment before Node reads it, so neither the script nor its children see it.
//
// What it builds for that, in order: the process-wide command line, a task runner on the script
// runtime's loop (engine code posts its work there), the built-in binding modules, Node's
// per-process state, the worker pool, the script engine environment, and one Node environment,
// which it loads the runtime's way (node_environment.h) and runs to completion. Everything is
// released again, in reverse, before it returns.
//
// Threading: primary thread, once per process.
#ifndef SRC_APP_NODE_MAIN_H_
#define SRC_APP_NODE_MAIN_H_

#include <string_view>

namespace brindlex {

// Logged when the command line was set up before NodeMain ran; NodeMain then answers 1.
inline constexpr std::string_view kCommandLineAlreadyInitialized =
    "Command line already initialised";
// The worker pool's name.
inline constexpr std::string_view kWorkerPoolName = "Brindlex";
// Node's option for the engine platform's worker count, and the count without it.
inline constexpr std::string_view kNodePlatformPoolSizeOption = "--v8-pool-size";
inline constexpr int kNodeDefaultPlatformWorkers = 4;
// Node's option that turns its fetch (and with it WebAssembly streaming) off.
inline constexpr std::string_view kNoExperimentalFetchOption = "--no-experimental-fetch";

// `argv` holds `argc` zero-terminated UTF-8 arguments, owned by the caller. The process title's
// memory is main()'s business (process_start.h). Answers the process exit code.
int NodeMain(int argc, char** argv);

}  // namespace brindlex

#endif  // SRC_APP_NODE_MAIN_H_
