// The runtime's part of a child process's command line, step by step; the browser client's
// AppendExtraCommandLineSwitches (embedder_browser_client.h) runs them after the engine has
// composed its own part (engine/content/child_process_command_line.h):
//
//   every child      the program must be the child-process executable (else the process stops,
//                    with both paths in the crash keys); the user-data-directory switch, unless
//                    the child is of kNoUserDataProcessType (the GPU process keeps no user data)
//   renderer and     the nine switches of kMainProcessSwitchesForChildren that the main
//   utility          process's own command line has, with their values (the eight scheme-list
//                    switches among them); the secure-origin list (utility processes always,
//                    renderers whose id names a live render process host), unless it is empty
//   renderer         the application user model id; the application path; the stack-dump switch;
//                    the extension-process switch; the page's web-settings switches (the last
//                    four read the client's state, see EmbedderBrowserClient)
//
// Threading: UI thread.
#ifndef SRC_BROWSER_CHILD_PROCESS_POLICY_H_
#define SRC_BROWSER_CHILD_PROCESS_POLICY_H_

#include <array>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/content/content_switches.h"
#include "src/common/child_process_switches.h"
#include "src/common/process_switches.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {

inline constexpr std::array<std::string_view, 9> kMainProcessSwitchesForChildren = {
    switches::kStandardSchemes,      switches::kSecureSchemes,    switches::kCspBypassingSchemes,
    switches::kServiceWorkerSchemes, switches::kFetchSchemes,     switches::kCorsEnabledSchemes,
    switches::kStreamingSchemes,     switches::kCodeCacheSchemes, switches::kEnableSandbox,
};

inline constexpr std::string_view kNoUserDataProcessType = content::switches::kGpuProcess;

// The crash keys that hold the two paths of the program check (256 bytes each).
inline constexpr char kChildProcessExeCrashKey[] = "child_process_exe";
inline constexpr char kChildProgramCrashKey[] = "child_program";
inline constexpr size_t kChildPathCrashKeyCapacity = 256;

// Stops the process unless `command_line`'s program is the child-process executable (compared
// without regard to ASCII case); both paths go into the crash keys first.
void CheckChildProcessProgram(const base::CommandLine& command_line);

// The user-data-directory switch, with path key 1001, when that key resolves and the type is not
// kNoUserDataProcessType.
void AppendUserDataDirSwitch(std::string_view process_type, base::CommandLine* command_line);

// Copies the switches of kMainProcessSwitchesForChildren that `main_command_line` has.
void CopyMainProcessSwitches(const base::CommandLine& main_command_line,
                             base::CommandLine* command_line);

// The network layer's secure-origin list, joined with kSchemeListSeparator, when not empty.
void AppendSecureOriginSwitch(base::CommandLine* command_line);

// The main process's explicit application user model id, when it has one.
void AppendAppUserModelIdSwitch(base::CommandLine* command_line);

// switches::kInProcessStackDump when env_vars::kRendererStackDumpsVariable is set.
void AppendStackDumpSwitch(base::CommandLine* command_line);

// A renderer's sandbox decision (its pages' web settings): switches::kEnableSandbox for a
// sandboxed one, which then gets the compact client without Node; otherwise the engine's
// sandbox-off switch, unless the command line already has kEnableSandbox (the application
// sandboxed every renderer).
void AppendRendererSandboxSwitch(bool sandboxed, base::CommandLine* command_line);

}  // namespace brindlex

#endif  // SRC_BROWSER_CHILD_PROCESS_POLICY_H_
