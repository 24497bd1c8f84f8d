// What black-box tests ask of a confined process to see its sandbox hold: the raw system calls a
// compromised page would make, past any check of the engine's own code.
//
// Only where the process's command line has kSandboxProbeSwitch (the main process passes it on
// to its children when it has it): the renderer then gives each main-world window an object
// kSandboxProbeGlobal with open(path), which answers "opened" or the errno's name, and
// connect(), which tries a new network socket and answers the same way, if the process lives.
//
// Threading: whichever thread asks.
#ifndef ENGINE_SANDBOX_TESTING_SANDBOX_PROBE_H_
#define ENGINE_SANDBOX_TESTING_SANDBOX_PROBE_H_

#include <string>

namespace sandbox::testing {

inline constexpr char kSandboxProbeSwitch[] = "sandbox-probe-for-testing";
inline constexpr char kSandboxProbeGlobal[] = "sandboxProbe";
inline constexpr char kProbeOpened[] = "opened";

// openat(path, read-only) as a system call of its own; "opened" (and closed again) or the
// errno's name.
std::string ProbeOpen(const std::string& path);

// socket(AF_INET, SOCK_STREAM) as a system call of its own; "opened" or the errno's name. A
// sandboxed process does not come back from it.
std::string ProbeNetworkSocket();

}  // namespace sandbox::testing

#endif  // ENGINE_SANDBOX_TESTING_SANDBOX_PROBE_H_
