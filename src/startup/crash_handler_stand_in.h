// The crash-reporting kit's side of the crash-handler role: its initial-client data and its
// handler main.
//
// The handler process is started by the main process (StartCrashHandlerProcess) with the main
// process's id in the initial-client switch (a decimal process id on this platform) and the
// listening socket of the kit's handler (crash_kit::kCrashHandlerListenFdSwitch). The handler
// writes the report of every registered process that dies of a fault signal into the crash
// folder, and ends when the main process has gone.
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
// empty) and the names of the process-type and user-data-directory switches. Answers the process
// exit code: 0 once the main process has gone, 1 (with a log line) without a listening socket.
int CrashHandlerMain(const base::CommandLine& command_line,
                     const base::FilePath& user_data_dir,
                     std::string_view process_type_switch,
                     std::string_view user_data_dir_switch);

// In the main process, before its first child starts (or at the crash-reporting module's start
// when that comes first): starts the crash handler process for this application (which does not
// wait for it) and registers the main process with it; does nothing when it runs already. Reports
// of the main process itself follow the crash-reporting module's start; child processes register
// at their own start. False, with a log line, when the handler cannot be started.
bool StartCrashHandlerProcess();

// Tells the handler the crash folder (path key kPathKeyCrashDumps) and the client's annotations,
// which every report carries from now on. Main process, on the thread that runs the script.
void ConfigureCrashHandlerFromClient();

}  // namespace brindlex

#endif  // SRC_STARTUP_CRASH_HANDLER_STAND_IN_H_
