#include "src/startup/route_stdio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace brindlex {

namespace {

bool g_stdio_routed_to_console = false;

}  // namespace

void RouteStdioToConsole(bool create_console_if_not_found) {
  g_stdio_routed_to_console = true;
}

bool WasStdioRoutedToConsole() {
  return g_stdio_routed_to_console;
}

void LeaveStdioWithoutConsole() {
  std::fflush(stdout);
  std::fflush(stderr);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Without /dev/null the streams stay as they are: closing them instead would let the next file
  // the process opens become its standard output.
  if (null_fd < 0)
    return;
  ::dup2(null_fd, STDOUT_FILENO);
  ::dup2(null_fd, STDERR_FILENO);
  if (null_fd != STDOUT_FILENO && null_fd != STDERR_FILENO)
    ::close(null_fd);
}

}  // namespace brindlex
