// Process entry: the one executable plays every role of an application, and ProcessEntry()
// chooses the process's role from the environment and the command line.
//
// The roles, in the order they are tried:
//   1. the plain script runtime (NodeMain), when fuse 0 is on and the run-as-node environment
//      variable exists;
//   2. the crash handler, when the process type is the crash-reporting kit's handler type;
//   3. the content role otherwise: the URL-argument check, the process argument store, then the
//      engine's content main runner with the runtime's start-up delegate (startup_delegate.h),
//      which lives on ProcessEntry()'s stack until the runner returns and makes the roles'
//      clients with `client_factories`.
// docs/command-line.md lists the switches, variables and exit codes.
//
// Threading: primary thread, once per process, before any other runtime thread exists (the
// crash-handler role's exit-code watcher excepted).
#ifndef SRC_APP_PROCESS_ENTRY_H_
#define SRC_APP_PROCESS_ENTRY_H_

#include "src/app/startup_client_factories.h"
#include "src/common/exit_codes.h"

namespace brindlex {

// main()'s entry: takes the process's arguments and answers its exit code. Everything it builds
// is released before it returns. Without factories the roles run without the runtime's clients.
int ProcessEntry(int argc, char** argv, const StartupClientFactories& client_factories = {});

// True when start-up may continue: nothing but the "--" separator may follow an argument that
// looks like a URL. An argument looks like a URL when its first character is a letter and a colon
// follows before any white space, but not as the second character (a one-letter scheme is a
// drive letter). The program path is examined too; "--" ends the check with success wherever it
// stands. Arguments are decoded from UTF-8 (ill-formed bytes read as U+FFFD) and classified with
// the wide-character classes of the process's current locale, which stays "C" unless something
// sets it. A non-positive count or a null vector passes; a null entry reads as empty.
bool CheckUrlArgumentBlock(int argc, const char* const* argv);

}  // namespace brindlex

#endif  // SRC_APP_PROCESS_ENTRY_H_
