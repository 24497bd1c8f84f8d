// The runtime's switches on the command lines of its child processes, which the main process's
// browser client appends (src/browser/child_process_policy.h) and the children read back.
//
// Switch names are given without their "--" prefix. docs/command-line.md lists them.
#ifndef SRC_COMMON_CHILD_PROCESS_SWITCHES_H_
#define SRC_COMMON_CHILD_PROCESS_SWITCHES_H_

#include <string_view>

namespace brindlex::switches {

// On the main process's command line (the application asks for it before it is ready): every
// renderer runs sandboxed. Copied to renderers and utility processes.
inline constexpr std::string_view kEnableSandbox = "enable-sandbox";
// A renderer's: the main process's explicit application user model id (the shell's grouping
// name), so that the renderer's notifications are grouped with the application's windows.
inline constexpr std::string_view kAppUserModelId = "app-user-model-id";
// A renderer's: the application's folder or archive path.
inline constexpr std::string_view kAppPath = "app-path";
// A renderer's: write a stack trace to standard error when the renderer dies of a fatal signal
// (21 characters). Given when the main process has kRendererStackDumpsVariable.
inline constexpr std::string_view kInProcessStackDump = "in-process-stack-dump";
// A renderer's: the process hosts the runtime's extensions.
inline constexpr std::string_view kExtensionProcess = "extension-process";

static_assert(kInProcessStackDump.size() == 21);

}  // namespace brindlex::switches

namespace brindlex::env_vars {

// Its existence (any value) gives renderers kInProcessStackDump (29 characters).
inline constexpr std::string_view kRendererStackDumpsVariable = "BRINDLEX_RENDERER_STACK_DUMPS";

static_assert(kRendererStackDumpsVariable.size() == 29);

}  // namespace brindlex::env_vars

#endif  // SRC_COMMON_CHILD_PROCESS_SWITCHES_H_
