// The content main runner: the engine's start-up sequence for every process of the application.
//
//   content::SandboxInterfaceInfo sandbox_info;
//   content::InitializeSandboxInfo(&sandbox_info);
//   MyDelegate delegate;
//   content::ContentMainParams params(&delegate);
//   params.sandbox_info = &sandbox_info;
//   return content::MainRunnerRun(params);
//
// MainRunnerRun() initialises the process-wide command line (unless the caller did), applies the
// verbosity switch to the engine's logging, runs MainRunnerInit() (the delegate's start-up hooks
// and the per-role clients, in the order of content_main_delegate.h), and then the process
// type's main function: a child main for the known child types (or the delegate's own, from
// RunRoleProcess), the browser main in the main process, after the delegate's late
// initialisation and with the IPC thread kIpcThreadName running until the browser main returns.
// A process type with no main function is refused with kExitCodeUnknownProcessType.
//
// Ownership: the runner owns nothing of the delegate's; it installs the delegate's clients in the
// ContentClient registry (content_client.h), or the engine's empty client when the delegate makes
// none. Threading: primary thread, once per process (tests run it repeatedly, one at a time).
#ifndef ENGINE_CONTENT_CONTENT_MAIN_RUNNER_H_
#define ENGINE_CONTENT_CONTENT_MAIN_RUNNER_H_

#include <functional>
#include <optional>
#include <string_view>

#include "engine/content/content_main_delegate.h"
#include "engine/content/main_function_params.h"
#include "engine/content/result_codes.h"
#include "engine/content/sandbox_interface_info.h"

namespace content {

// The thread on which the main process's pipes are read and written.
inline constexpr char kIpcThreadName[] = "Mojo IPC";

struct ContentMainParams {
  explicit ContentMainParams(ContentMainDelegate* delegate) : delegate(delegate) {}

  // Not owned; must outlive MainRunnerRun().
  ContentMainDelegate* delegate;
  // Initialised by InitializeSandboxInfo(), or null when the process has no sandbox record.
  SandboxInterfaceInfo* sandbox_info = nullptr;
  // The process's arguments, for the command line when it is not initialised yet.
  int argc = 0;
  const char* const* argv = nullptr;
};

// Runs the whole start-up and the process type's main; answers the process's exit code.
int MainRunnerRun(const ContentMainParams& params);

// The initialisation part of MainRunnerRun(): the hooks from CreateCommonClient to
// StartupSandboxReady. An exit code means start-up ends with it. The command line must be
// initialised.
std::optional<int> MainRunnerInit(const ContentMainParams& params);

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_MAIN_RUNNER_H_
