// The runtime's own process roles and the environment variables that start-up reads.
//
// The main process is started without a process-type switch; every child process gets
// "--type=<process type>" (engine/content/content_switches.h, with the engine's own process
// types) from the process that launches it. Names are given without their "--" prefix.
// docs/command-line.md lists every one with the fuse that gates it.
#ifndef SRC_COMMON_PROCESS_SWITCHES_H_
#define SRC_COMMON_PROCESS_SWITCHES_H_

#include <string_view>

namespace brindlex::switches {

// The process types that the runtime adds to the engine's.
inline constexpr char kCrashHandlerProcess[] = "crash-handler";
inline constexpr char kRelauncherProcess[] = "relauncher";

// On the main process's command line: every extension's pages may read file: URLs, as though the
// user had allowed each one in its preferences.
inline constexpr char kAllowExtensionFileAccess[] = "allow-extension-file-access";

}  // namespace brindlex::switches

namespace brindlex::env_vars {

// Its existence (an empty value counts) starts the plain script runtime when fuse 0 is on.
inline constexpr std::string_view kRunAsNode = "BRINDLEX_RUN_AS_NODE";
// Its existence keeps standard output and error away from the parent's console.
inline constexpr std::string_view kNoAttachConsole = "BRINDLEX_NO_ATTACH_CONSOLE";
// The logging switch and the log-file switch, for when they are not given.
inline constexpr std::string_view kEnableLogging = "BRINDLEX_ENABLE_LOGGING";
inline constexpr std::string_view kLogFile = "BRINDLEX_LOG_FILE";

}  // namespace brindlex::env_vars

#endif  // SRC_COMMON_PROCESS_SWITCHES_H_
