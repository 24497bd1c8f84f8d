// ContentMainDelegate: the embedder's hooks into process start-up. The content main runner
// (content_main_runner.h) calls them at fixed points of every process's start-up, and lets the
// embedder create its clients. The order, for a process of type T (empty in the main process):
//
//   CreateCommonClient          only when no ContentClient is installed yet
//   StartupBasicComplete        an exit code ends start-up with it
//   CreateMainProcessClient     T empty
//   CreateGpuClientHook         T = GPU, or a single-process or in-process-GPU mode
//   CreateRendererClient        T = renderer, or single-process mode
//   CreateUtilityClient         T = utility, or single-process mode
//   StartupDataFileName         unless T = GPU
//   StartupPreSandbox
//   StartupSandboxReady(T)      after the engine's sandbox set-up
//   child process:  InvokedForChildProcess(kChildProcess), ShouldInitializeMojoHook(kChildProcess),
//                   RunRoleProcess(T, ...)
//   main process:   RunRoleProcess("", ...), InvokedForChildProcess(kBrowserProcess),
//                   ShouldInitializeMojoHook(kBrowserProcess),
//                   DelegateLateInitHook(kBrowserProcess)
//
// after which the runner runs the process type's main function (the browser main in the main
// process, after starting the IPC thread).
//
// Ownership: the delegate outlives the runner and owns every client it returns; the runner and
// the ContentClient registry keep pointers only.
//
// Threading: every hook runs on the primary thread, during MainRunnerRun().
#ifndef ENGINE_CONTENT_CONTENT_MAIN_DELEGATE_H_
#define ENGINE_CONTENT_CONTENT_MAIN_DELEGATE_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/content/main_function_params.h"

namespace content {

class ContentBrowserClient;
class ContentClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

// Which process a feature-list or IPC-core question is asked for.
enum class InvokedIn {
  kChildProcess,
  kBrowserProcess,
};

class ContentMainDelegate {
 public:
  virtual ~ContentMainDelegate() = default;

  // The process-wide client; null leaves the engine's own (empty) one.
  virtual ContentClient* CreateCommonClient() { return nullptr; }
  // The first hook after the command line is known. An exit code ends start-up with that code.
  virtual std::optional<int> StartupBasicComplete() { return std::nullopt; }

  // The clients of the process's role; null leaves the role without one.
  virtual ContentBrowserClient* CreateMainProcessClient() { return nullptr; }
  virtual ContentGpuClient* CreateGpuClientHook() { return nullptr; }
  virtual ContentRendererClient* CreateRendererClient() { return nullptr; }
  virtual ContentUtilityClient* CreateUtilityClient() { return nullptr; }

  // The file of the script engine's start-up snapshot, in the engine's data files; empty for the
  // engine's default snapshot. The view must stay valid for the process's life.
  virtual std::string_view StartupDataFileName() { return std::string_view(); }

  virtual void StartupPreSandbox() {}
  virtual void StartupSandboxReady(const std::string& process_type) {}

  // True lets the runner build the process's feature list (and field trials) itself; false leaves
  // it to the delegate.
  virtual bool InvokedForChildProcess(InvokedIn invoked_in) { return true; }
  // True lets the runner initialise the IPC core itself; false leaves it to the delegate.
  virtual bool ShouldInitializeMojoHook(InvokedIn invoked_in) { return true; }

  // Runs the process type's main when the embedder has its own: answers its exit code. Handing
  // `params` back lets the runner run the engine's main for the type.
  virtual std::variant<int, MainFunctionParams> RunRoleProcess(const std::string& process_type,
                                                               MainFunctionParams params) {
    return params;
  }

  // Main process only, after the runner's early initialisation: where the delegate does what it
  // kept for itself above. An exit code ends start-up with that code.
  virtual std::optional<int> DelegateLateInitHook(InvokedIn invoked_in) { return std::nullopt; }
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_MAIN_DELEGATE_H_
