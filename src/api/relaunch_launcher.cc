/*
 * Keeps one process-wide function pointer and forwards a relaunch to it, after turning away a
 * vector that names no program.
 */
#include "src/api/relaunch_launcher.h"

#include "engine/base/logging.h"

namespace brindlex {

namespace {

RelaunchLauncher g_launcher = nullptr;

}  // namespace

void SetRelaunchLauncher(RelaunchLauncher launcher) {
  g_launcher = launcher;
}

bool RelaunchApplication(const std::vector<std::string>& argv) {
  // front() needs a non-empty vector, so empty() is tested first.
  if (argv.empty() || argv.front().empty()) {
    LOG(ERROR) << "relaunch: no program to start";
    return false;
  }
  if (!g_launcher) {
    LOG(ERROR) << "relaunch: this executable has no relauncher";
    return false;
  }
  return g_launcher(argv);
}

}  // namespace brindlex
