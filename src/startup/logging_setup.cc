#include "src/startup/logging_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/environment.h"
#include "engine/base/log_file_ahead.h"
#include "engine/base/path_service.h"
#include "engine/base/string_number_conversions.h"
#include "engine/content/content_switches.h"
#include "engine/content/sandbox_type.h"
#include "src/common/process_switches.h"

namespace brindlex {

namespace {

using base::logging::LoggingDestination;

// The value of an environment variable, or nothing when it does not exist.
std::optional<std::string> GetEnvironmentVariable(std::string_view name) {
  std::string value;
  if (!base::Environment::Create()->GetVar(name, &value))
    return std::nullopt;
  return value;
}

// The log-file switch's value, or the log-file variable's when the switch is absent or empty.
std::string NamedLogFile(const base::CommandLine& command_line) {
  std::string value = command_line.GetSwitchValueNative(content::switches::kLogFile);
  if (value.empty())
    value = GetEnvironmentVariable(env_vars::kLogFile).value_or(std::string());
  return value;
}

void ReportLoggingInitFailure(int error) {
  const std::string message = std::string(kLoggingInitFailedMessage) + ": " + std::strerror(error);
  LOG(ERROR) << message;
  // A failed file leaves only the other destinations. When none of them reaches standard error,
  // the user who asked for a log file would otherwise never learn why there is none.
  if (LOG_IS_ON(ERROR) &&
      !(base::logging::GetLoggingDestination() & base::logging::LOG_TO_STDERR)) {
    std::fprintf(stderr, "brindlex: %s\n", message.c_str());
  }
}

}  // namespace

LoggingDestination ChooseLogDestination(const base::CommandLine& command_line, bool early) {
  std::string word;
  if (command_line.HasSwitch(content::switches::kEnableLogging)) {
    word = command_line.GetSwitchValueNative(content::switches::kEnableLogging);
  } else if (std::optional<std::string> value = GetEnvironmentVariable(env_vars::kEnableLogging)) {
    word = std::move(*value);
  } else {
    return base::logging::LOG_NONE;
  }
  if (LogFileRequested(command_line))
    return base::logging::LOG_TO_FILE;
  constexpr LoggingDestination kDebugLogAndStderr =
      base::logging::LOG_TO_SYSTEM_DEBUG_LOG | base::logging::LOG_TO_STDERR;
  if (word == content::switches::kLogToFileWord)
    return early ? kDebugLogAndStderr : base::logging::LOG_TO_FILE;
  return kDebugLogAndStderr;
}

bool LogFileRequested(const base::CommandLine& command_line) {
  return !NamedLogFile(command_line).empty();
}

base::FilePath ResolveLogFilePath(const base::CommandLine& command_line) {
  const std::string named = NamedLogFile(command_line);
  if (!named.empty())
    return base::FilePath::FromUTF8Unsafe(named);
  base::FilePath log_directory;
  if (base::PathService::Get(kPathKeyDefaultLogDirectory, &log_directory))
    return log_directory.Append(kDefaultLogFileName);
  return base::FilePath(kDefaultLogFileName);
}

base::logging::LoggingSettings ComputeLoggingSettings(const base::CommandLine& command_line,
                                                      bool early) {
  const bool is_child_process =
      !command_line.GetSwitchValueASCII(content::switches::kProcessType).empty();
  base::logging::LoggingSettings settings;
  settings.logging_dest = ChooseLogDestination(command_line, early);
  // A sandboxed child cannot reach the system's log once it is confined (this runs after its
  // sandbox is set up): it logs to the standard error it inherited, which goes with that log.
  if (content::ChildProcessIsSandboxed(command_line))
    settings.logging_dest &= ~base::logging::LOG_TO_SYSTEM_DEBUG_LOG;
  if (settings.logging_dest & base::logging::LOG_TO_FILE) {
    // The platform's paths use "/" already; there are no separators to convert.
    settings.log_file_path = ResolveLogFilePath(command_line).value();
    settings.lock_log = base::logging::LOCK_LOG_FILE;
  } else {
    settings.lock_log = base::logging::DONT_LOCK_LOG_FILE;
  }
  // Children append to the file the main process started. The main process starts afresh early,
  // and its later call keeps what the early call wrote to an explicitly named file.
  const bool append = is_child_process || (!early && LogFileRequested(command_line));
  settings.delete_old =
      append ? base::logging::APPEND_TO_OLD_LOG_FILE : base::logging::DELETE_OLD_LOG_FILE;
  return settings;
}

std::optional<int> ParseLogLevel(std::string_view value) {
  int level = 0;
  if (!base::StringToInt(value, &level))
    return std::nullopt;
  if (level < base::logging::LOGGING_INFO || level > base::logging::LOGGING_FATAL)
    return std::nullopt;
  return level;
}

void OpenLogFileBeforeSandbox(const base::CommandLine& command_line) {
  if (content::ChildProcessIsSandboxed(command_line))
    base::logging::OpenLogFileAhead(ComputeLoggingSettings(command_line, /*early=*/false));
}

void LoggingInit(const base::CommandLine& command_line, bool early) {
  const base::logging::LoggingSettings settings = ComputeLoggingSettings(command_line, early);
  // A negative minimum level means verbose logging is on already; a level switch must not
  // silence it.
  if (command_line.HasSwitch(content::switches::kLogLevel) &&
      base::logging::GetMinLogLevel() >= 0) {
    if (std::optional<int> level =
            ParseLogLevel(command_line.GetSwitchValueASCII(content::switches::kLogLevel))) {
      base::logging::SetMinLogLevel(*level);
    }
  }
  if (!base::logging::InitLogging(settings))
    ReportLoggingInitFailure(errno);
  base::logging::SetLogItems(/*enable_process_id=*/true, /*enable_thread_id=*/false,
                             /*enable_timestamp=*/true, /*enable_tickcount=*/false);
}

}  // namespace brindlex
