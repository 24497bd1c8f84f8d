// A log file opened before the process is confined: a sandboxed child cannot open files once its
// sandbox holds, yet it appends to the log file of the main process like any other child. It
// opens the file from its pre-sandbox start-up, and the later InitLogging() (logging.h) for the
// same file takes the descriptor instead of opening the file.
//
// Thread-safety: as logging.h: any thread, under the logging's own lock.
#ifndef ENGINE_BASE_LOG_FILE_AHEAD_H_
#define ENGINE_BASE_LOG_FILE_AHEAD_H_

#include "engine/base/logging.h"

namespace base::logging {

// Opens the log file of `settings` now (nothing to do when they log to no file). False (errno
// tells why) when it cannot be opened; InitLogging() then tries itself, and reports.
bool OpenLogFileAhead(const LoggingSettings& settings);

}  // namespace base::logging

#endif  // ENGINE_BASE_LOG_FILE_AHEAD_H_
