#include "src/browser/browser_startup_stages.h"

#include <node.h>
#include <v8.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/field_trial.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/string_util.h"
#include "engine/base/values.h"
#include "engine/content/browser_main_loop.h"
#include "engine/content/browser_thread.h"
#include "engine/content/content_switches.h"
#include "engine/ui/screen.h"
#include "engine/v8/converter.h"
#include "src/bindings/script_event.h"
#include "src/browser/application_locator.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/feature_setup.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/application_info.h"
#include "src/startup/crash_handler_stand_in.h"
#include "src/startup/environment_process_bindings.h"
#include "src/startup/logging_setup.h"
#include "src/startup/node_environment.h"
#include "src/startup/node_integration.h"
#include "src/startup/resource_bundle_loading.h"
#include "src/startup/script_engine_environment.h"

namespace brindlex {

namespace {

BrowserStartupStages* g_startup_stages = nullptr;
ToolkitDelegateFactory g_toolkit_delegate_factory = nullptr;

// Where the main process's init script (src/lib/browser/init.js) finds the application's main
// script. The property is not enumerable, and the init script deletes it before the application
// runs, so the application never sees it.
constexpr std::string_view kApplicationMainScriptKey = "_applicationMainScript";

// The longest language tag that names a locale (a language, a script, a region and a variant).
constexpr size_t kMaxLanguageTagLength = 35;

constexpr std::string_view kNoNodeEnvironment =
    "the script runtime could not make the main process's environment";

// process.exit() in the main process: the code goes through the lifecycle controller, which ends
// the process at once while the main loop cannot take it yet; otherwise no more script runs and
// the main loop ends with the code.
void ExitThroughLifecycle(node::Environment* env, int exit_code) {
  LifecycleController* lifecycle = LifecycleControllerGet();
  if (!lifecycle) {
    // Only while the stages are torn down; the code must not be lost.
    std::fflush(nullptr);
    std::exit(exit_code);
  }
  lifecycle->LifecycleExit(exit_code);
  node::Stop(env);
}

void DefineApplicationMainScript(v8::Local<v8::Context> context,
                                 const base::FilePath& main_script) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, v8_helpers::StringToV8(isolate, "process"))
           .ToLocal(&process) ||
      !process->IsObject()) {
    return;
  }
  process.As<v8::Object>()
      ->DefineOwnProperty(context, v8_helpers::StringToV8(isolate, kApplicationMainScriptKey),
                          v8_helpers::StringToV8(isolate, main_script.value()), v8::DontEnum)
      .Check();
}

// One line that starts the same whatever the reason, so that whoever started the process can
// tell a start-up failure from the application's own output.
void ReportStartupFailure(const std::string& reason) {
  const std::string line = "brindlex: " + std::string(kStartupFailurePrefix) + reason;
  LOG(ERROR) << line;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The IO thread's first task: nothing of the platform needs a per-thread set-up there on this
// platform; the task proves that the thread runs before the main loop does.
void SetUpIOThread() {
  DCHECK_CURRENTLY_ON(content::BrowserThread::IO);
}

// "de_CH.UTF-8@euro" → "de-CH"; empty for "C", "POSIX" and the empty text. The locale names
// files of localised texts later, so anything but a plain tag (ASCII letters, digits and inner
// dashes, at most kMaxLanguageTagLength characters) is refused as empty too.
std::string LanguageTag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX")
    return std::string();
  if (locale.size() > kMaxLanguageTagLength || locale.front() == '_' || locale.front() == '-' ||
      locale.back() == '_' || locale.back() == '-') {
    return std::string();
  }
  std::string tag(locale);
  for (char& c : tag) {
    if (c == '_') {
      c = '-';
    } else if (!base::IsAsciiAlpha(c) && !base::IsAsciiDigit(c) && c != '-') {
      return std::string();
    }
  }
  return tag;
}

}  // namespace

std::string PlatformLocale() {
  const std::unique_ptr<base::Environment> environment = base::Environment::Create();
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value;
    if (environment->GetVar(variable, &value) && !value.empty()) {
      const std::string tag = LanguageTag(value);
      return tag.empty() ? std::string(kDefaultApplicationLocale) : tag;
    }
  }
  return std::string(kDefaultApplicationLocale);
}

std::string ApplicationLocaleFor(std::string_view requested, std::string_view platform_locale) {
  const std::string tag = LanguageTag(requested);
  return tag.empty() ? std::string(platform_locale) : tag;
}

BrowserStartupStages::BrowserStartupStages(std::unique_ptr<StartupStagesDelegate> delegate)
    : delegate_(delegate ? std::move(delegate) : std::make_unique<StartupStagesDelegate>()) {
  CHECK(!g_startup_stages) << "one set of start-up stages per process ";
  process_services_ = std::make_unique<BrowserProcessServices>();
  node_integration_ = NodeIntegration::Create(NodeIntegrationKind::kMain);
  lifecycle_controller_ = std::make_unique<LifecycleController>(
      base::BindRepeating(&BrowserStartupStages::StartupSetExitCode, this));
  node_integration_->set_shutdown_query(
      base::BindRepeating([](LifecycleController* lifecycle) { return lifecycle->is_shut_down(); },
                          lifecycle_controller_.get()));
  // The memory-footprint method of the process object answers once the application is ready.
  SetApplicationReadyQuery(
      base::BindRepeating([](LifecycleController* lifecycle) { return lifecycle->is_ready(); },
                          lifecycle_controller_.get()));
  g_startup_stages = this;
}

BrowserStartupStages::~BrowserStartupStages() {
  g_startup_stages = nullptr;
  SetApplicationReadyQuery({});
  field_trials_.reset();
  lifecycle_controller_.reset();
  ReleaseNodeEnvironment();
  script_engine_environment_.reset();
  node_integration_.reset();
  process_services_.reset();
  delegate_.reset();
}

// static
BrowserStartupStages* BrowserStartupStages::StartupStagesGet() {
  return g_startup_stages;
}

bool BrowserStartupStages::StartupSetExitCode(int exit_code) {
  if (!exit_code_)
    return false;
  if (content::BrowserMainLoop* main_loop = content::BrowserMainLoop::GetInstance())
    main_loop->SetResultCode(exit_code);
  exit_code_ = exit_code;
  return true;
}

int BrowserStartupStages::StartupEarlyInit() {
  // The registry allows one instance at a time: the earlier one goes first.
  field_trials_.reset();
  field_trials_ = std::make_unique<base::FieldTrialList>();
  return StartupExitCode();
}

void BrowserStartupStages::StartupPostEarlyInit() {
  // This Node version reads its per-process options when a script context is made, so its
  // per-process set-up comes before the script engine environment makes the default context.
  node_integration_->NodeIntegrationInit({});
  script_engine_environment_ =
      std::make_unique<ScriptEngineEnvironment>(node_integration_->uv_loop(),
                                                /*install_hook=*/false);
  {
    v8::HandleScope handle_scope(script_engine_environment_->isolate());
    // The event class that the per-process set-up could not make without a context.
    ScriptEventConstructor(script_engine_environment_->context());
    ApplicationLocation application;
    std::string reason;
    if (!LocateApplication(ApplicationSearchForProcess(*base::CommandLine::ForCurrentProcess()),
                           &application, &reason)) {
      startup_failure_ = reason;
    } else if (!CreateNodeEnvironment()) {
      startup_failure_ = std::string(kNoNodeEnvironment);
    } else {
      DefineApplicationMainScript(script_engine_environment_->context(), application.main_script);
      node_integration_->set_environment(node_environment_.get());
      // The application's main script runs here; start-up goes on once it has loaded.
      LoadNodeEnvironment(node_integration_.get(), node_environment_.get());
      node_integration_->JoinApplicationCode();
    }
    if (!startup_failure_.empty())
      ReportStartupFailure(startup_failure_);
  }
  FeatureListSwitchesBuild();
  FieldTrialsInit();
  LoggingInit(*base::CommandLine::ForCurrentProcess(), /*early=*/false);
  process_services_->LocalStateCreate();
}

bool BrowserStartupStages::CreateNodeEnvironment() {
  node_environment_ =
      NodeEnvironmentCreateFor(node_integration_.get(), script_engine_environment_->context(),
                               script_engine_environment_->platform());
  if (!node_environment_)
    return false;
  // This Node version gives an embedder no way to the per-environment options that would be
  // copied into the environment's flags here; the environment keeps Node's own.
  script_engine_environment_->AttachNode();
  node::SetProcessExitHandler(node_environment_->env(), &ExitThroughLifecycle);
  return true;
}

void BrowserStartupStages::ReleaseNodeEnvironment() {
  if (!node_environment_)
    return;
  node_integration_->set_environment(nullptr);
  node_environment_.reset();
}

void BrowserStartupStages::StartupToolkitReady() {
  if (ToolkitDelegateFactory factory = g_toolkit_delegate_factory; factory && !toolkit_delegate_)
    toolkit_delegate_ = factory();
}

void BrowserStartupStages::StartupMessageLoopHook() {
  // The operating system's data encryption joins here with the secret storage.
}

int BrowserStartupStages::StartupBeforeThreads() {
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  const std::string platform_locale = PlatformLocale();
  process_services_->SystemLocaleStore(platform_locale);
  // The displays are read once here, on the main thread, before any thread or window can ask
  // for them from elsewhere.
  display::Screen::GetScreen();
  // The application's locale is the one whose texts were found, which need not be the one asked
  // for: pages, the IO thread and scripts all see the one the user sees.
  const std::string locale = LoadResourceBundle(ApplicationLocaleFor(
      command_line.GetSwitchValueASCII(content::switches::kLang), platform_locale));
  delegate_->ApplicationLocaleChosen(locale);
  process_services_->ApplicationLocaleStore(locale);
  delegate_->EnsureMediaCaptureDispatcher();
  process_services_->ServicesBeforeThreads();
  lifecycle_controller_->LifecyclePreThreadsNotify();
  return startup_failure_.empty() ? 0 : kExitCodeNoApplication;
}

void BrowserStartupStages::StartupAfterThreads() {
  content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::IO)
      ->PostTask(FROM_HERE, base::BindOnce(&SetUpIOThread));
  // The internal PDF plug-in's registration joins here with the plug-in service.
}

int BrowserStartupStages::StartupBeforeMainLoop() {
  // Before any child process can start, and after the application's code has chosen its crash
  // folder; not earlier, where the handler's start would slow the application's own.
  delegate_->StartCrashHandler();
  ConfigureCrashHandlerFromClient();
  node_integration_->PrepareEmbedThread();
  node_integration_->StartLoopPolling();
  delegate_->CreateExtensionClients();
  delegate_->RegisterWebUiFactory();
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (command_line.HasSwitch(kRemoteDebuggingPipeSwitch)) {
    debugging_pipe_started_ =
        delegate_->StartDebuggingPipe(base::BindOnce(&BrowserStartupStages::QuitFromDebuggingPipe));
  } else if (command_line.HasSwitch(kRemoteDebuggingPortSwitch)) {
    delegate_->StartDebuggingEndpoint();
  }
  lifecycle_controller_->LifecycleWillFinishLaunching();
  lifecycle_controller_->LifecycleFinishLaunching(base::Value::Dict());
  lifecycle_controller_->LifecyclePreMainLoopNotify();
  process_services_->ServicesBeforeMainLoop();
  // The ready listeners ran in this stage, outside any task of the main loop.
  node_integration_->WakeEmbedThreadIfLoopChanged();
  return StartupExitCode();
}

// static
void BrowserStartupStages::QuitFromDebuggingPipe() {
  std::shared_ptr<base::SingleThreadTaskRunner> ui =
      content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI);
  if (!ui)
    return;
  ui->PostTask(FROM_HERE, base::BindOnce([] {
                 if (LifecycleController* lifecycle = LifecycleControllerGet())
                   lifecycle->LifecycleQuit();
               }));
}

void BrowserStartupStages::StartupWillRunMainLoop(base::RunLoop* run_loop) {
  exit_code_ = 0;
  lifecycle_controller_->LifecycleSetQuitClosure(run_loop->QuitClosure());
}

void BrowserStartupStages::StartupAfterMainLoop() {
  // A loop that ended because nothing was left to do (no window, no script work) never ran the
  // quit sequence: the observers still hear quit once, while the scripts can still listen.
  if (lifecycle_controller_ && !lifecycle_controller_->is_shut_down())
    lifecycle_controller_->LifecycleShutdown();
  // Icon loads still in flight hold script promises: dropped while the script engine still runs.
  icon_service_.reset();
  delegate_->ShutDownDownloadManagers();
  delegate_->ReportUtilityProcessesExited();
  if (script_engine_environment_)
    script_engine_environment_->EndLoop();
  if (node_environment_) {
    node::Stop(node_environment_->env(), node::StopFlags::kDoNotTerminateIsolate);
    ReleaseNodeEnvironment();
  }
  delegate_->DestroySessions();
  process_services_->ServicesAfterMainLoop();
  if (debugging_pipe_started_) {
    delegate_->StopDebuggingPipe();
    debugging_pipe_started_ = false;
  }
}

content::FileIconManager* BrowserStartupStages::StartupStagesIconService() {
  if (!icon_service_)
    icon_service_ = std::make_unique<content::FileIconManager>();
  return icon_service_.get();
}

void BrowserStartupStages::StartupAfterThreadsStopped() {
  delegate_->DeleteExtensionClients();
  // The views layer shuts down last: no widget is made from here on.
  toolkit_delegate_.reset();
}

void SetToolkitDelegateFactory(ToolkitDelegateFactory factory) {
  g_toolkit_delegate_factory = factory;
}

// content::BrowserMainParts:

int BrowserStartupStages::PreEarlyInitialization() {
  return StartupEarlyInit();
}

void BrowserStartupStages::PostEarlyInitialization() {
  StartupPostEarlyInit();
}

void BrowserStartupStages::ToolkitInitialized() {
  StartupToolkitReady();
}

void BrowserStartupStages::PreCreateMainMessageLoop() {
  StartupMessageLoopHook();
}

int BrowserStartupStages::PreCreateThreads() {
  return StartupBeforeThreads();
}

void BrowserStartupStages::PostCreateThreads() {
  StartupAfterThreads();
}

int BrowserStartupStages::PreMainMessageLoopRun() {
  return StartupBeforeMainLoop();
}

void BrowserStartupStages::WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& run_loop) {
  StartupWillRunMainLoop(run_loop.get());
}

void BrowserStartupStages::PostMainMessageLoopRun() {
  StartupAfterMainLoop();
}

void BrowserStartupStages::PostDestroyThreads() {
  StartupAfterThreadsStopped();
}

}  // namespace brindlex
