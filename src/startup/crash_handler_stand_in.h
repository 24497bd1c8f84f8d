// The crash-reporting kit's side of the crash-handler role: its initial-client data and its
// handler main.
//
// The handler process is started by a client process with the client's id in the initial-client
// switch (a decimal process id on this platform). TODO: the handler main; until it is there the
// stand-in says so and answers kExitCodeRoleNotBuilt.
//
// Threading: primary thread.
#ifndef SRC_STARTUP_CRASH_HANDLER_STAND_IN_H_
#define SRC_STARTUP_CRASH_HANDLER_STAND_IN_H_

#include <sys/types.h>

#include <optional>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/base/file_path.h"

namespace brindlex {

struct InitialClientData {
  pid_t client_process_id = 0;
};

// Parses the initial-client switch's value: a positive decimal process id, digits only. Anything
// else (a sign, white space, a number too large for a process id) parses to nothing.
std::optional<InitialClientData> ParseInitialClientData(std::string_view value);

// Runs the crash handler for the process's command line, with the user-data directory (may be
// empty) and the names of the process-type and user-data-directory switches, which it strips from
// the command lines it passes on. Answers the process exit code.
int CrashHandlerMain(const base::CommandLine& command_line,
                     const base::FilePath& user_data_dir,
                     std::string_view process_type_switch,
                     std::string_view user_data_dir_switch);

}  // namespace brindlex

#endif  // SRC_STARTUP_CRASH_HANDLER_STAND_IN_H_
