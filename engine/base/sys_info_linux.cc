#include "engine/base/sys_info.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace base {

std::string SysInfo::OperatingSystemVersion() {
  struct utsname info;
  if (uname(&info) != 0)
    return {};
  return info.release;
}

int SysInfo::NumberOfProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0)
      return count;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace base
