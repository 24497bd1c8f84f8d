// The engine's logging facility: severities, destinations, the line format, LOG/CHECK macros.
//
// Every line carries file, line and severity. Before InitLogging() runs, lines go to standard
// error so that early failures are never silent. FATAL lines (and failed CHECKs) always reach
// standard error, whatever the destination, and then end the process.
//
// Thread-safety: every function may be called from any thread; a process-wide lock serialises
// writes and settings changes.
#ifndef ENGINE_BASE_LOGGING_H_
#define ENGINE_BASE_LOGGING_H_

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace base::logging {

using LogSeverity = int;
inline constexpr LogSeverity LOGGING_VERBOSE = -1;
inline constexpr LogSeverity LOGGING_INFO = 0;
inline constexpr LogSeverity LOGGING_WARNING = 1;
inline constexpr LogSeverity LOGGING_ERROR = 2;
inline constexpr LogSeverity LOGGING_FATAL = 3;

// Destination bits.
using LoggingDestination = uint32_t;
inline constexpr LoggingDestination LOG_NONE = 0;
inline constexpr LoggingDestination LOG_TO_FILE = 1;
// The system's debug log: syslog(3) on this platform.
inline constexpr LoggingDestination LOG_TO_SYSTEM_DEBUG_LOG = 2;
inline constexpr LoggingDestination LOG_TO_STDERR = 4;

enum LogLockingState : uint32_t { LOCK_LOG_FILE = 0, DONT_LOCK_LOG_FILE = 1 };
enum OldFileDeletionState : uint32_t { DELETE_OLD_LOG_FILE = 0, APPEND_TO_OLD_LOG_FILE = 1 };

struct LoggingSettings {
  LoggingDestination logging_dest = LOG_TO_STDERR;
  // UTF-8 path; used only when logging_dest has LOG_TO_FILE. A file made for it is readable and
  // writable by its owner only; an existing file keeps its mode.
  std::string log_file_path;
  LogLockingState lock_log = LOCK_LOG_FILE;
  OldFileDeletionState delete_old = APPEND_TO_OLD_LOG_FILE;
};

// Replaces the current settings. Returns false (and keeps logging to standard error only) when
// the log file cannot be opened; errno then tells why.
bool InitLogging(const LoggingSettings& settings);
LoggingDestination GetLoggingDestination();
// The path of the open log file, or empty.
std::string GetLogFilePath();

// Lines below this severity are dropped. Negative values enable VLOG(n) for n <= -level.
void SetMinLogLevel(int level);
int GetMinLogLevel();
bool ShouldCreateLogMessage(LogSeverity severity);
int GetVlogVerbosity();

// What each line starts with, after "[".
void SetLogItems(bool enable_process_id,
                 bool enable_thread_id,
                 bool enable_timestamp,
                 bool enable_tickcount);

// Seen by every line before it is written; returning true swallows the line. For tests.
using LogMessageHandlerFunction = bool (*)(LogSeverity severity,
                                           const char* file,
                                           int line,
                                           size_t message_start,
                                           const std::string& str);
void SetLogMessageHandler(LogMessageHandlerFunction handler);
LogMessageHandlerFunction GetLogMessageHandler();

const char* SeverityName(LogSeverity severity);

// One log line; written when destroyed. FATAL ends the process after writing.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  // For CHECK failures: the line reads "Check failed: <condition>. ".
  LogMessage(const char* file, int line, const char* condition);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }
  LogSeverity severity() const { return severity_; }

 private:
  void Init(const char* file, int line);

  LogSeverity severity_;
  const char* file_;
  int line_;
  size_t message_start_ = 0;
  std::ostringstream stream_;
};

// Lets `condition ? (void)0 : LogMessageVoidify() & stream` type-check.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace base::logging

#define BRINDLEX_LOG_STREAM(severity) \
  ::base::logging::LogMessage(__FILE__, __LINE__, ::base::logging::LOGGING_##severity).stream()

#define LOG_IS_ON(severity) \
  (::base::logging::ShouldCreateLogMessage(::base::logging::LOGGING_##severity))

#define LOG(severity)            \
  !LOG_IS_ON(severity) ? (void)0 \
                       : ::base::logging::LogMessageVoidify() & BRINDLEX_LOG_STREAM(severity)

#define LOG_IF(severity, condition)     \
  !(LOG_IS_ON(severity) && (condition)) \
      ? (void)0                         \
      : ::base::logging::LogMessageVoidify() & BRINDLEX_LOG_STREAM(severity)

#define VLOG_IS_ON(verbose_level) ((verbose_level) <= ::base::logging::GetVlogVerbosity())
#define VLOG(verbose_level)                    \
  !VLOG_IS_ON(verbose_level)                   \
      ? (void)0                                \
      : ::base::logging::LogMessageVoidify() & \
            ::base::logging::LogMessage(__FILE__, __LINE__, -(verbose_level)).stream()

// CHECK is on in every build: a failed check ends the process with file, line and expression.
#define CHECK(condition)                               \
  (condition) ? (void)0                                \
              : ::base::logging::LogMessageVoidify() & \
                    ::base::logging::LogMessage(__FILE__, __LINE__, #condition).stream()

#define BRINDLEX_CHECK_OP(a, op, b) CHECK((a)op(b)) << "(" << (a) << " vs. " << (b) << ") "
#define CHECK_EQ(a, b) BRINDLEX_CHECK_OP(a, ==, b)
#define CHECK_NE(a, b) BRINDLEX_CHECK_OP(a, !=, b)
#define CHECK_LE(a, b) BRINDLEX_CHECK_OP(a, <=, b)
#define CHECK_LT(a, b) BRINDLEX_CHECK_OP(a, <, b)
#define CHECK_GE(a, b) BRINDLEX_CHECK_OP(a, >=, b)
#define CHECK_GT(a, b) BRINDLEX_CHECK_OP(a, >, b)

#ifdef NDEBUG
#define DCHECK_IS_ON() 0
// Type-checks the condition without evaluating it.
#define DCHECK(condition) \
  while (false)           \
  CHECK(condition)
#else
#define DCHECK_IS_ON() 1
#define DCHECK(condition) CHECK(condition)
#endif
#define DCHECK_EQ(a, b) DCHECK((a) == (b))
#define DCHECK_NE(a, b) DCHECK((a) != (b))

#define NOTREACHED() CHECK(false) << "NOTREACHED "

#endif  // ENGINE_BASE_LOGGING_H_
