// The client side of the crash handler: every process of an application registers with one
// handler process, and when it dies of a fault signal it tells the handler its state before it
// ends, so that the handler writes a report of it (crash_report.h) into the crash folder.
//
// The main process makes the handler's socket, registers itself, and starts the handler process
// (StartCrashHandler); it gives child processes the socket's name on their command line
// (kCrashHandlerSocketSwitch, added by the engine's child command line), and a child registers
// when the kit starts its client (CrashKitStartClient). Registering installs the kit's handlers
// of SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP; a signal tells the handler only when
// the process reports (CrashKitIsReporting), then ends the process as the signal would have
// (through any handler that was there before).
//
// Threading: StartCrashHandler, ConnectToCrashHandler and ConfigureCrashHandler on the primary
// thread (the configuration also on the thread that runs the application's script); the signal
// handler on whichever thread faulted, with async-signal-safe calls only.
#ifndef ENGINE_CRASH_CRASH_HANDLER_CLIENT_H_
#define ENGINE_CRASH_CRASH_HANDLER_CLIENT_H_

#include <signal.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"

namespace crash_kit {

// The switch that names the handler's socket on a child's command line, and the one that gives
// the handler process its listening socket's descriptor.
inline constexpr char kCrashHandlerSocketSwitch[] = "crash-handler-socket";
inline constexpr char kCrashHandlerListenFdSwitch[] = "crash-handler-fd";

// Makes the handler's socket, registers this process with it, and starts `executable` with
// `arguments` (the switches of the handler's role; argv[0] excluded) and the listening socket.
// The handler process is started from a thread of its own: this does not wait for it. False,
// with a log line, when the socket cannot be made; a process that cannot be started is logged
// there, and this process then runs without crash reports.
bool StartCrashHandler(const base::FilePath& executable, const std::vector<std::string>& arguments);

// Registers this process with the handler whose socket is `socket_name`. False when the handler
// cannot be reached.
bool ConnectToCrashHandler(std::string_view socket_name);

// The name of the socket this process registered with ("" when none).
std::string CrashHandlerSocketName();

// The initial client tells the handler the folder of every report and the extras every report
// carries. False when this process has no handler or the handler cannot be told.
bool ConfigureCrashHandler(const base::FilePath& dump_directory,
                           const std::map<std::string, std::string>& extras);

// A fault that `handler` handles (it answers true) is no crash: the signal handler returns at
// once. For a script engine that turns some faults into script errors. Set before the fault.
using FirstChanceHandler = bool (*)(int signal_number, siginfo_t* info, void* context);
void SetFirstChanceHandler(FirstChanceHandler handler);

// Installs the kit's signal handlers again when this process registered with a handler: for
// after a library reset the signals' actions. The actions found become the ones a crash ends
// through. Primary thread.
void ReinstallCrashSignalHandlers();

// The process type that the signal handler tells the handler; set by CrashKitStartClient.
// Async-signal-safe to read; cut to protocol::kProcessTypeCapacity - 1 bytes.
void SetCrashHandlerProcessType(std::string_view process_type);

}  // namespace crash_kit

#endif  // ENGINE_CRASH_CRASH_HANDLER_CLIENT_H_
