/*
 * Keeps the process's one table of platform entries and guards the relaunch entry against unusable
 * input.
 */
#include "src/api/application_platform.h"

#include "engine/base/logging.h"

namespace brindlex {

namespace {

ApplicationPlatform& InstalledPlatform() {
  // Built on first use with null entries, so reading before installation is defined.
  static ApplicationPlatform platform;
  return platform;
}

}  // namespace

void SetApplicationPlatform(const ApplicationPlatform& platform) {
  InstalledPlatform() = platform;
}

const ApplicationPlatform& GetApplicationPlatform() {
  return InstalledPlatform();
}

bool RelaunchApplication(const std::vector<std::string>& argv) {
  // Emptiness is tested first because front() needs an element.
  if (argv.empty() || argv.front().empty()) {
    LOG(ERROR) << "relaunch: no program to start";
    return false;
  }
  if (!InstalledPlatform().relaunch) {
    LOG(ERROR) << "relaunch: this executable has no relauncher";
    return false;
  }
  return InstalledPlatform().relaunch(argv);
}

}  // namespace brindlex
