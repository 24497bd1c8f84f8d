#include "src/app/process_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uv.h>

#include <cerrno>
#include <cstdlib>

namespace brindlex {

void FillClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    struct stat ignored;
    if (::fstat(fd, &ignored) == 0 || errno != EBADF)
      continue;
    // The lowest free descriptor is taken, which is `fd` since every lower one is open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd)
      std::abort();
  }
}

char** TakeOverArgumentMemory(int argc, char** argv) {
  return uv_setup_args(argc, argv);
}

}  // namespace brindlex
