// Command-line switches and environment variables that process start-up reads.
//
// Switch names are given without their "--" prefix. The process-type switch and the process types
// are in src/common/process_switches.h. docs/command-line.md lists every one of them with the fuse
// that gates it.
#ifndef SRC_STARTUP_STARTUP_SWITCHES_H_
#define SRC_STARTUP_STARTUP_SWITCHES_H_

#include <string_view>

namespace brindlex::switches {

// Logging (the engine's switch names).
inline constexpr std::string_view kEnableLogging = "enable-logging";
inline constexpr std::string_view kLogFile = "log-file";
inline constexpr std::string_view kLogLevel = "log-level";

// The crash handler's switches (the crash-reporting kit's names).
inline constexpr std::string_view kInitialClientData = "initial-client-data";
inline constexpr std::string_view kUserDataDir = "user-data-dir";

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

#endif  // SRC_STARTUP_STARTUP_SWITCHES_H_
