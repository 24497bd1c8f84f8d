/*
 * Builds one text line per LogMessage and writes it to syslog, standard error and a file, as the
 * destination bits say. The constructor puts the prefix into the message's stream, the caller
 * appends its text, and the destructor offers the finished line to the handler before writing it.
 * Settings and descriptors sit in one LoggingState under its mutex, while the minimum level and
 * the handler are atomics read without it. OpenLogFileAhead() parks a descriptor in that state,
 * and a later InitLogging() for the same path takes it over.
 */
#include "engine/base/logging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "engine/base/log_file_ahead.h"

namespace base::logging {
namespace {

struct LoggingState {
  // Guards every field below; not recursive, so nothing may log while holding it.
  std::mutex lock;
  LoggingDestination destination = LOG_TO_STDERR;
  std::string file_path;
  int file_fd = -1;
  // Opened by OpenLogFileAhead(), until InitLogging() takes it.
  std::string ahead_path;
  int ahead_fd = -1;
  bool lock_file = false;
  bool log_process_id = true;
  bool log_thread_id = false;
  bool log_timestamp = true;
  bool log_tickcount = false;
};

LoggingState& State() {
  // Never destroyed: lines may still be written while static destructors run.
  static LoggingState* state = new LoggingState;
  return *state;
}

// Atomic and outside the mutex, so a LOG that is filtered out takes no lock.
std::atomic<int> g_min_log_level{LOGGING_INFO};
std::atomic<LogMessageHandlerFunction> g_log_message_handler{nullptr};

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  // write() may accept only part of the text: if 60 of 100 bytes went out, the next round starts
  // at byte 60 with 40 left.
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      // Any other error drops the rest of the line. Logging it from here would deadlock, since the
      // callers hold the state's lock.
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

int SyslogPriority(LogSeverity severity) {
  switch (severity) {
    case LOGGING_INFO:
      return LOG_INFO;
    case LOGGING_WARNING:
      return LOG_WARNING;
    case LOGGING_ERROR:
      return LOG_ERR;
    case LOGGING_FATAL:
      return LOG_CRIT;
    default:
      // The negative severities of VLOG() land here.
      return LOG_DEBUG;
  }
}

// Opens the log file of `settings`, or -1 (errno tells why).
int OpenLogFile(const LoggingSettings& settings) {
  // O_APPEND puts each write at the current end of the file, so processes sharing the log do not
  // overwrite one another. O_CLOEXEC keeps the descriptor out of programs started with exec.
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  if (settings.delete_old == DELETE_OLD_LOG_FILE)
    flags |= O_TRUNC;
  // Log lines name pages, files and what went wrong with them: a new log is its owner's alone.
  return ::open(settings.log_file_path.c_str(), flags, S_IRUSR | S_IWUSR);
}

// The descriptor OpenLogFileAhead() opened for `path`, or -1; under the state's lock.
int TakeLogFileOpenedAhead(LoggingState& state, const std::string& path) {
  int fd = -1;
  // The swap leaves -1 in ahead_fd, so the close below only meets a descriptor opened for another
  // path. Either way nothing stays parked, and the caller owns what is returned.
  if (state.ahead_fd >= 0 && state.ahead_path == path)
    std::swap(fd, state.ahead_fd);
  if (state.ahead_fd >= 0)
    ::close(state.ahead_fd);
  state.ahead_fd = -1;
  state.ahead_path.clear();
  return fd;
}

}  // namespace

bool OpenLogFileAhead(const LoggingSettings& settings) {
  if (!(settings.logging_dest & LOG_TO_FILE))
    return true;
  // Opened before the lock is taken, so a slow open does not hold up threads that log. With
  // DELETE_OLD_LOG_FILE the truncation happens here, and InitLogging() does not repeat it when it
  // takes this descriptor.
  const int fd = OpenLogFile(settings);
  if (fd < 0)
    return false;
  LoggingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // A second call replaces the parked descriptor; the earlier one is closed so that it does not
  // leak.
  if (state.ahead_fd >= 0)
    ::close(state.ahead_fd);
  state.ahead_fd = fd;
  state.ahead_path = settings.log_file_path;
  return true;
}

bool InitLogging(const LoggingSettings& settings) {
  LoggingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Done before the early return below, so that a descriptor parked for another path is closed
  // whatever the new destination is.
  const int opened_ahead = TakeLogFileOpenedAhead(
      state, settings.logging_dest & LOG_TO_FILE ? settings.log_file_path : std::string());
  // The old file goes first, so a failed open below leaves no file in use and GetLogFilePath()
  // returns an empty path.
  if (state.file_fd >= 0) {
    ::close(state.file_fd);
    state.file_fd = -1;
    state.file_path.clear();
  }
  state.destination = settings.logging_dest;
  if (!(settings.logging_dest & LOG_TO_FILE))
    return true;

  const int fd = opened_ahead >= 0 ? opened_ahead : OpenLogFile(settings);
  if (fd < 0) {
    // Keep the remaining destinations; the caller reports the failure.
    state.destination &= ~LOG_TO_FILE;
    return false;
  }
  state.file_fd = fd;
  state.file_path = settings.log_file_path;
  state.lock_file = settings.lock_log == LOCK_LOG_FILE;
  return true;
}

LoggingDestination GetLoggingDestination() {
  LoggingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.destination;
}

std::string GetLogFilePath() {
  LoggingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.file_path;
}

void SetMinLogLevel(int level) {
  // Capped so that FATAL cannot be filtered out: a level of 7 is stored as 3.
  g_min_log_level.store(level < LOGGING_FATAL ? level : LOGGING_FATAL);
}

int GetMinLogLevel() {
  return g_min_log_level.load();
}

bool ShouldCreateLogMessage(LogSeverity severity) {
  return severity >= GetMinLogLevel() || severity >= LOGGING_FATAL;
}

int GetVlogVerbosity() {
  int level = GetMinLogLevel();
  // Level -2 gives verbosity 2, which lets VLOG(1) and VLOG(2) through but not VLOG(3).
  return level < 0 ? -level : 0;
}

void SetLogItems(bool enable_process_id,
                 bool enable_thread_id,
                 bool enable_timestamp,
                 bool enable_tickcount) {
  LoggingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.log_process_id = enable_process_id;
  state.log_thread_id = enable_thread_id;
  state.log_timestamp = enable_timestamp;
  state.log_tickcount = enable_tickcount;
}

void SetLogMessageHandler(LogMessageHandlerFunction handler) {
  g_log_message_handler.store(handler);
}

LogMessageHandlerFunction GetLogMessageHandler() {
  return g_log_message_handler.load();
}

const char* SeverityName(LogSeverity severity) {
  switch (severity) {
    case LOGGING_INFO:
      return "INFO";
    case LOGGING_WARNING:
      return "WARNING";
    case LOGGING_ERROR:
      return "ERROR";
    case LOGGING_FATAL:
      return "FATAL";
    default:
      return "VERBOSE";
  }
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : severity_(severity), file_(file), line_(line) {
  Init(file, line);
}

LogMessage::LogMessage(const char* file, int line, const char* condition)
    : severity_(LOGGING_FATAL), file_(file), line_(line) {
  Init(file, line);
  stream_ << "Check failed: " << condition << ". ";
}

void LogMessage::Init(const char* file, int line) {
  LoggingState& state = State();
  bool process_id, thread_id, timestamp, tickcount;
  {
    // The flags are copied out so that the lock is not held while the prefix is formatted.
    std::lock_guard<std::mutex> guard(state.lock);
    process_id = state.log_process_id;
    thread_id = state.log_thread_id;
    timestamp = state.log_timestamp;
    tickcount = state.log_tickcount;
  }
  stream_ << '[';
  if (process_id)
    stream_ << ::getpid() << ':';
  if (thread_id)
    stream_ << ::syscall(SYS_gettid) << ':';
  if (timestamp) {
    timeval now;
    ::gettimeofday(&now, nullptr);
    tm local;
    ::localtime_r(&now.tv_sec, &local);
    char text[32];
    // tm_mon counts from 0, hence the + 1. 5 March, 14:07:09 and 42 microseconds gives
    // "0305/140709.000042:".
    std::snprintf(text, sizeof(text), "%02d%02d/%02d%02d%02d.%06ld:", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(now.tv_usec));
    stream_ << text;
  }
  if (tickcount) {
    timespec ticks;
    ::clock_gettime(CLOCK_MONOTONIC, &ticks);
    // Whole milliseconds: 12 s and 345678901 ns gives 12345.
    stream_ << (ticks.tv_sec * 1000 + ticks.tv_nsec / 1000000) << ':';
  }
  // VLOG(2) arrives as severity -2 and prints as "VERBOSE2".
  if (severity_ >= 0)
    stream_ << SeverityName(severity_);
  else
    stream_ << "VERBOSE" << -severity_;
  stream_ << ':' << BaseName(file) << '(' << line << ")] ";
  // Offset of the first character after the prefix. The "Check failed" text is added after Init()
  // returns, so it counts as part of the message.
  message_start_ = static_cast<size_t>(stream_.tellp());
}

LogMessage::~LogMessage() {
  stream_ << '\n';
  std::string text = stream_.str();
  LogMessageHandlerFunction handler = GetLogMessageHandler();
  // Called without the state's lock, so a handler can use the functions here that take it.
  // Returning true does not swallow a FATAL line, which still has to be written and end the
  // process.
  if (handler && handler(severity_, file_, line_, message_start_, text) &&
      severity_ < LOGGING_FATAL) {
    return;
  }

  LoggingState& state = State();
  {
    // Held across all destinations, so lines from different threads do not mix.
    std::lock_guard<std::mutex> guard(state.lock);
    bool wrote_stderr = false;
    // Syslog gets the message without the prefix, from message_start_ on.
    if (state.destination & LOG_TO_SYSTEM_DEBUG_LOG) {
      ::syslog(LOG_USER | SyslogPriority(severity_), "%s", text.c_str() + message_start_);
    }
    if (state.destination & LOG_TO_STDERR) {
      WriteAll(STDERR_FILENO, text);
      wrote_stderr = true;
    }
    if ((state.destination & LOG_TO_FILE) && state.file_fd >= 0) {
      // The mutex only covers threads of this process; flock() holds off other processes that
      // opened the same file and lock it too, even when a line takes several writes.
      if (state.lock_file)
        ::flock(state.file_fd, LOCK_EX);
      WriteAll(state.file_fd, text);
      if (state.lock_file)
        ::flock(state.file_fd, LOCK_UN);
    }
    // A fatal line must never vanish, even with logging switched off.
    if (severity_ >= LOGGING_FATAL && !wrote_stderr)
      WriteAll(STDERR_FILENO, text);
  }
  // The guard's scope has ended, so a SIGABRT handler that logs does not find the lock held by its
  // own thread.
  if (severity_ >= LOGGING_FATAL)
    std::abort();
}

}  // namespace base::logging
