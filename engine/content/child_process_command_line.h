// The command line of a child process the engine starts (renderer, utility, GPU process).
//
// BuildChildProcessCommandLine() composes it in this order:
//   1. the program: the child-process executable (path key kPathKeyChildProcessExe, which the
//      embedder answers; the running executable when nobody does);
//   2. the process-type switch with the child's type;
//   3. the engine's own switches that a child of that type takes over from the main process's
//      command line, with their values (ChildSwitchesCopiedFor());
//   4. the feature state of the main process: --enable-features and --disable-features as the
//      process's feature list holds them (the command line's values when no list is installed),
//      and --force-fieldtrials with the field-trial registry's trials (likewise), and the crash
//      handler's socket when this process registered with one (crash_handler_client.h);
//   5. the embedder's switches: ContentBrowserClient::AppendExtraCommandLineSwitches(), when a
//      browser client is installed.
//
// Threading: UI thread (the embedder's hook runs there).
#ifndef ENGINE_CONTENT_CHILD_PROCESS_COMMAND_LINE_H_
#define ENGINE_CONTENT_CHILD_PROCESS_COMMAND_LINE_H_

#include <span>
#include <string_view>

#include "engine/base/command_line.h"

namespace content {

// The executable that child processes are started from.
inline constexpr int kPathKeyChildProcessExe = 4000;

// The engine switches of step 3 for a child of `process_type`; empty for a type the engine does
// not start.
std::span<const std::string_view> ChildSwitchesCopiedFor(std::string_view process_type);

// See the file comment. `browser_command_line` is the main process's own (usually
// base::CommandLine::ForCurrentProcess()).
base::CommandLine BuildChildProcessCommandLine(std::string_view process_type,
                                               int child_process_id,
                                               const base::CommandLine& browser_command_line);

}  // namespace content

#endif  // ENGINE_CONTENT_CHILD_PROCESS_COMMAND_LINE_H_
