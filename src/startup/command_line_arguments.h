// The process argument store: the command line exactly as the process received it.
//
// The engine's own command line is rewritten during start-up (switches are appended), but a
// relaunch must start the application again with the arguments it was given, and the Node
// environment hands them to the script as the process arguments. The store keeps them byte for
// byte as they sat in main()'s argument vector: no decoding or re-encoding, so text that is not
// valid UTF-8 survives too.
//
// Lifecycle: ProcessEntry() fills the store once, on the content role, after the argument check
// and before the engine starts; on the plain script runtime role and the crash-handler role it
// stays empty. It lives until the process ends.
//
// Threading: written on the primary thread before any other runtime thread exists, read-only
// afterwards; readers on any thread need no lock.
#ifndef SRC_STARTUP_COMMAND_LINE_ARGUMENTS_H_
#define SRC_STARTUP_COMMAND_LINE_ARGUMENTS_H_

#include <string>
#include <vector>

namespace brindlex {

// Replaces the store's content with copies of the first `argc` entries of `argv`, in order. A
// non-positive count or a null vector empties the store; a null entry is stored as an empty
// argument (main()'s vector never has one).
void StoreCommandLineArguments(int argc, const char* const* argv);

// The stored arguments, program path first. The store owns them.
const std::vector<std::string>& GetCommandLineArguments();

}  // namespace brindlex

#endif  // SRC_STARTUP_COMMAND_LINE_ARGUMENTS_H_
