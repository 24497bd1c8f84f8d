/*
 * Asks the kernel afresh on each call and keeps no state, so the methods can be called in any
 * order.
 */
#include "engine/base/sys_info.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <string_view>

namespace base {

std::string SysInfo::OperatingSystemVersion() {
  struct utsname info;
  if (uname(&info) != 0)
    return {};
  return info.release;
}

int SysInfo::NumberOfProcessors() {
  cpu_set_t set;
  // A process pinned to 2 of 8 processors gets 2 here; the online count below would say 8.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0)
      return count;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

bool SysInfo::IsRunningEmulatedOnArm64() {
#if defined(__x86_64__)
  struct utsname info;
  return uname(&info) == 0 && std::string_view(info.machine) == "aarch64";
#else
  return false;
#endif
}

}  // namespace base
