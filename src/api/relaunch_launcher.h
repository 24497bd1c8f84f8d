// The start of a relaunch: hands an argument vector to the relauncher role, which waits for this
// process to end and then starts the vector as the application again.
//
// The relauncher belongs to the platform layer, which sits beside this folder; the executable's
// top installs its entry with SetRelaunchLauncher() before any script runs. Until one is
// installed, RelaunchApplication() logs and answers false.
//
// Threading: UI thread.
#ifndef SRC_API_RELAUNCH_LAUNCHER_H_
#define SRC_API_RELAUNCH_LAUNCHER_H_

#include <string>
#include <vector>

namespace brindlex {

// Starts the relauncher for `argv` (argv[0] the program); false when it could not start.
using RelaunchLauncher = bool (*)(const std::vector<std::string>& argv);

// Replaces the installed launcher (null: none).
void SetRelaunchLauncher(RelaunchLauncher launcher);

// The installed launcher's answer; false (logged) for an empty vector or without a launcher.
bool RelaunchApplication(const std::vector<std::string>& argv);

}  // namespace brindlex

#endif  // SRC_API_RELAUNCH_LAUNCHER_H_
