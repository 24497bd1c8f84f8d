// The crash handler: the process that the other processes of an application register with
// (crash_handler_client.h) and that writes a report (crash_report.h) of each one that dies of a
// fault signal, into the crash folder the initial client configured.
//
// RunCrashHandler() serves the listening socket it is given until the initial client's
// connection closes (the main process has ended, normally or after its own report), or, without
// an initial client, until the last client has gone. A peer of another user is refused; a peer
// that breaks the protocol is dropped. A report that cannot be written is lost with one log line;
// the handler goes on serving.
//
// Threading: RunCrashHandler() on the handler process's primary thread, which it keeps.
#ifndef ENGINE_CRASH_CRASH_HANDLER_H_
#define ENGINE_CRASH_CRASH_HANDLER_H_

#include <sys/types.h>

#include <map>
#include <string>

#include "engine/base/file_path.h"

namespace crash_kit {

struct CrashHandlerOptions {
  // The listening socket (owned: closed when the handler ends).
  int listen_fd = -1;
  // The process whose end ends the handler; 0 for none.
  pid_t initial_client = 0;
  std::string product;
  std::string version;
  // Until the initial client configures others: where reports go, and the extras they carry.
  base::FilePath dump_directory;
  std::map<std::string, std::string> extras;
};

// Serves until done (above). The process exit code: 0, or 1 when the socket is unusable.
int RunCrashHandler(CrashHandlerOptions options);

// The report's file name for a crash of `pid` at `time_ms`.
std::string CrashReportFileName(pid_t pid, int64_t time_ms);

// The log line of a report that could not be written, and the handler's line when it has no
// socket to serve.
inline constexpr char kCrashReportLostText[] = "a crash report was lost: ";
inline constexpr char kCrashHandlerNoSocketText[] = "crash handler: no listening socket";

}  // namespace crash_kit

#endif  // ENGINE_CRASH_CRASH_HANDLER_H_
