#include "src/app/startup_delegate.h"

#include <iterator>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/stack_dumping.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/url_schemes.h"
#include "engine/crash/crash_kit.h"
#include "engine/ipc/ipc_core.h"
#include "src/common/process_role.h"
#include "src/common/process_switches.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/crash_keys.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/fuses.h"
#include "src/startup/logging_setup.h"
#include "src/startup/resource_bundle_loading.h"
#include "src/startup/role_not_built.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

namespace {

static_assert(kMainProcessSnapshotFileName.size() == 31);
static_assert(std::string_view(switches::kRelauncherProcess).size() == 10);

// The engine's log folder is the runtime's.
static_assert(content::DIR_LOGS == kPathKeyDefaultLogDirectory);

constexpr std::string_view kRelauncherNotBuiltLine =
    "brindlex: the relauncher is not part of this build yet";

void LogHook(std::string_view hook) {
  VLOG(1) << kStartupHookLogPrefix << hook;
}

template <typename Client>
std::unique_ptr<Client> MakeClient(const std::function<std::unique_ptr<Client>()>& factory) {
  return factory ? factory() : nullptr;
}

// The process types whose pages or plug-ins need the runtime's resources before the sandbox
// closes.
bool LoadsResourcesBeforeSandbox(std::string_view process_type) {
  return process_type == content::switches::kRendererProcess ||
         process_type == content::switches::kUtilityProcess ||
         process_type == content::switches::kPluginProcess;
}

// The user-data-directory switch moves path key 1001 (and what derives from it) before anything
// asks for it; the path may be relative and is created when missing.
void ApplyUserDataDirectorySwitch(const base::CommandLine& command_line) {
  const base::FilePath user_data = command_line.GetSwitchValuePath(content::switches::kUserDataDir);
  if (user_data.empty())
    return;
  if (!base::PathService::OverrideAndCreateIfNeeded(content::DIR_USER_DATA, user_data,
                                                    /*is_absolute=*/false, /*create=*/true)) {
    LOG(ERROR) << "cannot use " << user_data << " as the user-data directory";
  }
}

}  // namespace

StartupDelegate::StartupDelegate(StartupClientFactories factories)
    : factories_(std::move(factories)) {}

StartupDelegate::~StartupDelegate() {
  UnregisterClients();
}

void StartupDelegate::UnregisterClients() {
  content::ContentClient* installed = content::GetContentClient();
  if (!installed)
    return;
  if (installed == common_client_.get()) {
    content::SetContentClient(nullptr);
    return;
  }
  // Someone else's registry: leave it, without pointers to what is about to go.
  if (installed->browser() == main_process_client_.get())
    installed->set_browser(nullptr);
  if (installed->gpu() == gpu_client_.get())
    installed->set_gpu(nullptr);
  if (installed->renderer() == renderer_client_.get())
    installed->set_renderer(nullptr);
  if (installed->utility() == utility_client_.get())
    installed->set_utility(nullptr);
}

content::ContentClient* StartupDelegate::CreateCommonClient() {
  LogHook("CreateCommonClient");
  common_client_ = std::make_unique<CommonClient>();
  return common_client_.get();
}

std::optional<int> StartupDelegate::StartupBasicComplete() {
  LogHook("StartupBasicComplete");
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  const std::unique_ptr<base::Environment> environment = base::Environment::Create();

  // Two Windows console and run-time-library steps have no counterpart here: the main process
  // does not write a line end to get past the shell prompt (the shell waits for the process, so
  // it would only add a blank line to the application's output), and the C library of this
  // platform reports bad arguments through return values, so there is no invalid-parameter
  // handler to install. Neither does the engine here need the component hand-over or its two
  // further base-library initialisation calls.

  if (environment->HasVar(kDumpStacksVariable))
    base::debug::EnableInProcessStackDumping();
  if (environment->HasVar(kNoSandboxVariable))
    command_line->AppendSwitch(content::switches::kNoSandbox);

  main_thread_sampler_.reset();
  main_thread_sampler_ = base::SamplerProfiler::CreateOnMainThread();

  content::RegisterEmbedderPathProvider();
  RegisterRuntimePathProvider();
  content::SetSchemesWithoutWildcardHosts(kSchemesWithoutWildcardHosts,
                                          std::size(kSchemesWithoutWildcardHosts));
  return std::nullopt;
}

content::ContentBrowserClient* StartupDelegate::CreateMainProcessClient() {
  LogHook("CreateMainProcessClient");
  main_process_client_ = MakeClient(factories_.main_process_client);
  return main_process_client_.get();
}

content::ContentGpuClient* StartupDelegate::CreateGpuClientHook() {
  LogHook("CreateGpuClientHook");
  gpu_client_ = MakeClient(factories_.gpu_client);
  return gpu_client_.get();
}

content::ContentRendererClient* StartupDelegate::CreateRendererClient() {
  LogHook("CreateRendererClient");
  renderer_client_ = ChooseCompactRendererClient(*base::CommandLine::ForCurrentProcess())
                         ? MakeClient(factories_.compact_renderer_client)
                         : MakeClient(factories_.full_renderer_client);
  return renderer_client_.get();
}

content::ContentUtilityClient* StartupDelegate::CreateUtilityClient() {
  LogHook("CreateUtilityClient");
  utility_client_ = MakeClient(factories_.utility_client);
  return utility_client_.get();
}

std::string_view StartupDelegate::StartupDataFileName() {
  LogHook("StartupDataFileName");
  // The type is read afresh rather than from the cached role: the answer must follow the
  // command line the engine is starting with.
  if (GetProcessTypeText().empty() && FuseCheck6())
    return kMainProcessSnapshotFileName;
  return std::string_view();
}

void StartupDelegate::StartupPreSandbox() {
  LogHook("StartupPreSandbox");
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  const std::string process_type = GetProcessTypeText();

  ApplyUserDataDirectorySwitch(*command_line);
  crash_kit::CrashKitSetUpProcess();
  if (LoadsResourcesBeforeSandbox(process_type))
    LoadResourceBundle(command_line->GetSwitchValueASCII(content::switches::kLang));
  if (!process_type.empty()) {
    CrashClientInit();
    crash_kit::CrashKitStartClient(/*initial_client=*/false, process_type);
  }
  SetStartupCrashKeys(*command_line);
  SetPlatformCrashKey();
  // A sandboxed child appends to the main process's log too, but could not open it later.
  OpenLogFileBeforeSandbox(*command_line);
  // The application's own pages are files; they load the files beside them.
  if (process_type.empty())
    command_line->AppendSwitch(content::switches::kAllowFileAccessFromFiles);
}

void StartupDelegate::StartupSandboxReady(const std::string& process_type) {
  LogHook("StartupSandboxReady");
  LoggingInit(*base::CommandLine::ForCurrentProcess(), /*early=*/process_type.empty());
}

bool StartupDelegate::InvokedForChildProcess(content::InvokedIn invoked_in) {
  LogHook("InvokedForChildProcess");
  return invoked_in == content::InvokedIn::kChildProcess;
}

bool StartupDelegate::ShouldInitializeMojoHook(content::InvokedIn invoked_in) {
  LogHook("ShouldInitializeMojoHook");
  return invoked_in == content::InvokedIn::kChildProcess;
}

std::variant<int, content::MainFunctionParams> StartupDelegate::RunRoleProcess(
    const std::string& process_type,
    content::MainFunctionParams params) {
  LogHook("RunRoleProcess");
  // Exactly the relauncher's type: neither a longer type that starts with it nor a shorter one.
  if (process_type != switches::kRelauncherProcess)
    return params;
  if (!factories_.relauncher_main)
    return ReportRoleNotBuilt(kRelauncherNotBuiltLine);
  return factories_.relauncher_main(params);
}

std::optional<int> StartupDelegate::DelegateLateInitHook(content::InvokedIn invoked_in) {
  LogHook("DelegateLateInitHook");
  if (factories_.build_feature_list)
    factories_.build_feature_list();
  ipc::InitializeIpcCore();
  return std::nullopt;
}

}  // namespace brindlex
