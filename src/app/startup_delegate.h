// StartupDelegate: the runtime's content-main delegate (engine/content/content_main_delegate.h).
// The engine's content main runner calls its hooks while it brings every process up, in the
// order listed there; each hook writes one VLOG(1) line, kStartupHookLogPrefix followed by the
// hook's name, so that `--enable-logging=stderr --v=1` shows the order.
//
// What the hooks do (process type T, empty in the main process):
//   CreateCommonClient        makes the CommonClient (common_client.h)
//   StartupBasicComplete      stack dumping (kDumpStacksVariable), the sandbox switched off
//                             (kNoSandboxVariable), the main thread's sampler, the path providers
//                             (embedder and runtime_path_provider.h), the scheme without wildcard
//                             hosts
//   Create*Client             the clients of the role, from the StartupClientFactories
//   StartupDataFileName       kMainProcessSnapshotFileName in the main process with fuse 6 on
//   StartupPreSandbox         the user-data switch, crash reporting and crash keys, the resource
//                             bundle (renderer, utility, plug-in), file access for file pages
//                             (main process)
//   StartupSandboxReady       LoggingInit(early = T empty)
//   InvokedForChildProcess,   true in child processes, false in the main process, which does both
//   ShouldInitializeMojoHook  in DelegateLateInitHook
//   RunRoleProcess            the relauncher's main for exactly T = "relauncher"
//   DelegateLateInitHook      the feature list from the command line, the IPC core
//
// Ownership: lives on ProcessEntry()'s stack for the whole life of the process and owns every
// client it makes; a hook that runs again replaces (and destroys) its earlier client. Destroying
// it (StartupDelegateDestroy) destroys the members in reverse order of the list in the class,
// after taking its clients out of the engine's ContentClient registry.
//
// Threading: primary thread only.
#ifndef SRC_APP_STARTUP_DELEGATE_H_
#define SRC_APP_STARTUP_DELEGATE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/base/sampler_profiler.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_gpu_client.h"
#include "engine/content/content_main_delegate.h"
#include "engine/content/content_renderer_client.h"
#include "engine/content/content_utility_client.h"
#include "src/app/startup_client_factories.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/common_client.h"

namespace brindlex {

// The start of each hook's log line.
inline constexpr std::string_view kStartupHookLogPrefix = "start-up hook: ";

// The main process's script-engine start-up snapshot (31 characters), in the engine's data files.
inline constexpr std::string_view kMainProcessSnapshotFileName = "brindlex_main_startup_snap.blob";

// Diagnostic variables read by StartupBasicComplete: their existence (any value) switches on
// stack dumping on fatal signals, and switches the child processes' sandbox off.
inline constexpr std::string_view kDumpStacksVariable = "BRINDLEX_DUMP_STACKS";
inline constexpr std::string_view kNoSandboxVariable = "BRINDLEX_NO_SANDBOX";

// The one scheme whose URL patterns take neither wildcard hosts nor ports: the extension
// scheme.
inline constexpr const char* kSchemesWithoutWildcardHosts[] = {kExtensionScheme.data()};

class StartupDelegate : public content::ContentMainDelegate {
 public:
  explicit StartupDelegate(StartupClientFactories factories);
  StartupDelegate(const StartupDelegate&) = delete;
  StartupDelegate& operator=(const StartupDelegate&) = delete;
  ~StartupDelegate() override;

  // content::ContentMainDelegate:
  content::ContentClient* CreateCommonClient() override;
  std::optional<int> StartupBasicComplete() override;
  content::ContentBrowserClient* CreateMainProcessClient() override;
  content::ContentGpuClient* CreateGpuClientHook() override;
  content::ContentRendererClient* CreateRendererClient() override;
  content::ContentUtilityClient* CreateUtilityClient() override;
  std::string_view StartupDataFileName() override;
  void StartupPreSandbox() override;
  void StartupSandboxReady(const std::string& process_type) override;
  bool InvokedForChildProcess(content::InvokedIn invoked_in) override;
  bool ShouldInitializeMojoHook(content::InvokedIn invoked_in) override;
  std::variant<int, content::MainFunctionParams> RunRoleProcess(
      const std::string& process_type,
      content::MainFunctionParams params) override;
  std::optional<int> DelegateLateInitHook(content::InvokedIn invoked_in) override;

  // The members, for tests.
  CommonClient* common_client() const { return common_client_.get(); }
  content::ContentBrowserClient* main_process_client() const { return main_process_client_.get(); }
  content::ContentGpuClient* gpu_client() const { return gpu_client_.get(); }
  content::ContentRendererClient* renderer_client() const { return renderer_client_.get(); }
  content::ContentUtilityClient* utility_client() const { return utility_client_.get(); }
  base::SamplerProfiler* main_thread_sampler() const { return main_thread_sampler_.get(); }

 private:
  // Takes this delegate's clients out of the engine's registry before they are destroyed.
  void UnregisterClients();

  const StartupClientFactories factories_;

  // Destroyed from the last to the first.
  std::unique_ptr<content::ContentBrowserClient> main_process_client_;
  std::unique_ptr<CommonClient> common_client_;
  std::unique_ptr<content::ContentGpuClient> gpu_client_;
  std::unique_ptr<content::ContentRendererClient> renderer_client_;
  std::unique_ptr<content::ContentUtilityClient> utility_client_;
  std::unique_ptr<base::SamplerProfiler> main_thread_sampler_;
};

}  // namespace brindlex

#endif  // SRC_APP_STARTUP_DELEGATE_H_
