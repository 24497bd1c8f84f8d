// Facts about the machine and its operating system.
//
// Threading: any thread.
#ifndef ENGINE_BASE_SYS_INFO_H_
#define ENGINE_BASE_SYS_INFO_H_

#include <string>

namespace base {

class SysInfo {
 public:
  SysInfo() = delete;

  // The operating system's version text (on this platform the kernel release, "6.1.0-13-amd64");
  // empty when the system does not say.
  static std::string OperatingSystemVersion();
  // The processors the process may run on; at least 1.
  static int NumberOfProcessors();
  // True when this x86-64 program runs translated on an ARM64 machine (the kernel reports the
  // machine as aarch64); false on every other combination.
  static bool IsRunningEmulatedOnArm64();
};

}  // namespace base

#endif  // ENGINE_BASE_SYS_INFO_H_
