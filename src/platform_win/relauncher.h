// Relaunching the application: a short-lived relauncher process waits until the main process
// has exited and only then starts the new instance, so that the two never run at once.
//
//   main process:  RelaunchApplication(argv) → starts `brindlex --type=relauncher --no-sandbox --
//                  argv...`, waits (at most kRelauncherHandshakeTimeoutMs) until the relauncher
//                  holds a handle on it, and goes on until the application quits.
//   relauncher:    RelaunchHelperMain() → opens its parent with the right to wait for it and
//                  nothing more, signals the handshake event, waits for the parent's end, starts
//                  argv with its arguments quoted so that they parse back unchanged, and ends 0.
//
// The relauncher stops with exit code 1 (and starts nothing) when its command line is not a
// relauncher's, when it cannot find or open its parent (it would otherwise start the new instance
// while the old one may still run), when nothing follows the separator, and when the new instance
// cannot be started.
//
// The application object's relaunch calls RelaunchApplicationUtf8 (installed by the executable's
// top); the start-up delegate runs RelaunchHelperMain for the relauncher role.
//
// Threading: RelaunchApplication on the main thread (it blocks it for the handshake);
// RelaunchHelperMain on the relauncher process's only thread.
#ifndef SRC_PLATFORM_WIN_RELAUNCHER_H_
#define SRC_PLATFORM_WIN_RELAUNCHER_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "src/platform_win/command_line_quoting.h"
#include "winsys/kernel/handle.h"

namespace brindlex {

// Ends the relauncher's own arguments; what follows is the new instance's argument vector.
inline constexpr std::u16string_view kRelauncherArgumentSeparator = u"--";
// The handshake event's name: this prefix, kRelauncherWaitEventSeparator, the relauncher's id.
inline constexpr std::u16string_view kRelauncherWaitEventPrefix = u"Local\\BrindlexRelaunchEvent";
inline constexpr std::u16string_view kRelauncherWaitEventSeparator = u"_";
inline constexpr winsys::DWORD kRelauncherHandshakeTimeoutMs = 1000;

// "--type=relauncher": element 1 of every relauncher command line.
std::u16string RelauncherTypeSwitch();
// "--no-sandbox": element 2 (the switch the application object drops from its own arguments).
std::u16string RelauncherSandboxSwitch();

// Starts the relauncher for `argv` (argv[0] the program); true when it started.
bool RelaunchApplication(const std::vector<std::u16string>& argv);
// The same for a UTF-8 vector: the entry the application object calls.
bool RelaunchApplicationUtf8(const std::vector<std::string>& argv);

// Builds the relauncher command line for `executable` and starts it; true when it started.
bool LaunchRelauncherHelper(const base::FilePath& executable,
                            const std::vector<std::u16string>& relauncher_arguments,
                            const std::vector<std::u16string>& argv);

// The relauncher process's main: reads the stored command line. 0 when the new instance
// started, 1 on every failure.
int RelaunchHelperMain();

std::u16string RelauncherWaitEventName(winsys::DWORD process_id);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_RELAUNCHER_H_
