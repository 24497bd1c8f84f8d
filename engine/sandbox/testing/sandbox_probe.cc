/*
 * Makes raw openat and socket calls and passes each result to one helper, which turns it into text
 * and closes a descriptor that was gained.
 */
#include "engine/sandbox/testing/sandbox_probe.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace sandbox::testing {

namespace {

std::string Outcome(long result) {
  // Must come straight after the call, as errno is read here.
  if (result < 0)
    return strerrorname_np(errno) ? strerrorname_np(errno) : std::to_string(errno);
  ::close(static_cast<int>(result));
  return kProbeOpened;
}

}  // namespace

std::string ProbeOpen(const std::string& path) {
  return Outcome(::syscall(SYS_openat, AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::string ProbeNetworkSocket() {
  return Outcome(::syscall(SYS_socket, AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

}  // namespace sandbox::testing
