// Logging set-up: configures the engine's logging from switches and environment variables.
//
// Logging is off unless asked for: the logging switch (or, when it is absent, the logging
// environment variable) switches it on, and its value names the destination; a log file named by
// the log-file switch (or variable) sends everything to that file. The main process runs
// LoggingInit() twice: early (from the start-up delegate's sandbox-ready hook, before the user-data
// directory is final) and again from the browser start-up stages; child processes run it once.
//
// Threading: primary thread, during start-up. The queries only read the command line and the
// environment, and may run on any thread.
#ifndef SRC_STARTUP_LOGGING_SETUP_H_
#define SRC_STARTUP_LOGGING_SETUP_H_

#include <optional>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/base/file_path.h"
#include "engine/base/logging.h"

namespace brindlex {

// The log file's name in the engine's log directory when no file is named.
inline constexpr std::string_view kDefaultLogFileName = "brindlex_debug.log";
inline constexpr std::string_view kLoggingInitFailedMessage = "Failed to init logging";
// The engine's path key of its default log directory.
inline constexpr int kPathKeyDefaultLogDirectory = 1000;

// 0 (no logging), LOG_TO_FILE, or LOG_TO_SYSTEM_DEBUG_LOG | LOG_TO_STDERR. `early` is true for the
// main process's first call: a bare file word then still logs to standard error, because the
// directory of the default log file is not final yet.
base::logging::LoggingDestination ChooseLogDestination(const base::CommandLine& command_line,
                                                       bool early);

// True when a log file is named explicitly: by a non-empty log-file switch, or else by a non-empty
// log-file environment variable.
bool LogFileRequested(const base::CommandLine& command_line);

// The named log file, or kDefaultLogFileName in the engine's log directory (the bare name when
// that directory is not known).
base::FilePath ResolveLogFilePath(const base::CommandLine& command_line);

// The settings that LoggingInit() hands to the engine for this command line.
base::logging::LoggingSettings ComputeLoggingSettings(const base::CommandLine& command_line,
                                                      bool early);

// The minimum level named by the log-level switch's value: a decimal 0 (info) to 3 (fatal), or
// nothing for any other text.
std::optional<int> ParseLogLevel(std::string_view value);

// For a child that runs sandboxed (engine/content/sandbox_type.h): opens the log file that
// LoggingInit() will log to, from the pre-sandbox hook, while files can still be opened.
void OpenLogFileBeforeSandbox(const base::CommandLine& command_line);

// Applies the level and the settings to the engine's logging. A failure to open the log file is
// reported and otherwise ignored: start-up continues.
void LoggingInit(const base::CommandLine& command_line, bool early);

}  // namespace brindlex

#endif  // SRC_STARTUP_LOGGING_SETUP_H_
