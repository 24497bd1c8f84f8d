#include "engine/content/content_main_runner.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/feature_list.h"
#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/content/browser_main.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"
#include "engine/content/sandbox_type.h"
#include "engine/content/testing/content_test_api.h"
#include "engine/content/url_schemes.h"
#include "engine/ipc/ipc_core.h"
#include "engine/ipc/ipc_support.h"

namespace content {

namespace {

// The child types the runner has a main function for, in the order it tries them.
struct ChildMain {
  const char* process_type;
  int (*main_function)(MainFunctionParams);
};
constexpr ChildMain kChildMains[] = {
    {switches::kPluginProcess, &PluginMain},
    {switches::kUtilityProcess, &UtilityMain},
    {switches::kRendererProcess, &RendererMain},
    {switches::kGpuProcess, &GpuMain},
};

struct TestMainFunctions {
  base::Lock lock;
  std::map<std::string, MainFunction, std::less<>> functions;
};

TestMainFunctions& GetTestMainFunctions() {
  static TestMainFunctions* const functions = new TestMainFunctions;
  return *functions;
}

std::optional<MainFunction> TestMainFunctionFor(std::string_view process_type) {
  TestMainFunctions& test_functions = GetTestMainFunctions();
  base::AutoLock hold(test_functions.lock);
  const auto it = test_functions.functions.find(process_type);
  if (it == test_functions.functions.end())
    return std::nullopt;
  return it->second;
}

// The client the engine installs when the delegate makes none: every answer is the default.
ContentClient& EngineContentClient() {
  static ContentClient* const client = new ContentClient;
  return *client;
}

// --v=N switches VLOG(n) lines on for n up to N, as the engine's logging does from the start of
// the process; a value that is not a small non-negative number is ignored.
void ApplyVerbositySwitch(const base::CommandLine& command_line) {
  if (!command_line.HasSwitch(switches::kVerbosity))
    return;
  int verbosity = 0;
  if (!base::StringToInt(command_line.GetSwitchValueASCII(switches::kVerbosity), &verbosity) ||
      verbosity < 0 || verbosity > 9) {
    return;
  }
  if (verbosity > 0)
    base::logging::SetMinLogLevel(-verbosity);
}

void CreateRoleClients(ContentMainDelegate& delegate,
                       const base::CommandLine& command_line,
                       const std::string& process_type) {
  ContentClient* client = GetContentClient();
  const bool single_process = command_line.HasSwitch(switches::kSingleProcess);
  if (process_type.empty())
    client->set_browser(delegate.CreateMainProcessClient());
  if (process_type == switches::kGpuProcess || single_process ||
      command_line.HasSwitch(switches::kInProcessGpu)) {
    client->set_gpu(delegate.CreateGpuClientHook());
  }
  if (process_type == switches::kRendererProcess || single_process)
    client->set_renderer(delegate.CreateRendererClient());
  if (process_type == switches::kUtilityProcess || single_process)
    client->set_utility(delegate.CreateUtilityClient());
}

// The script engine of this build carries its start-up snapshot inside the library and cannot
// take another one; a file named by the delegate is noted for the diagnostics only.
void LoadStartupSnapshot(std::string_view file_name) {
  VLOG(2) << "start-up snapshot: " << (file_name.empty() ? "the default one" : file_name);
}

// The feature list of a process whose delegate leaves it to the runner, from the process's
// feature switches. (This build's engine has no field trials to set up beside it.) A list that
// is installed already stays.
void BuildFeatureList(const base::CommandLine& command_line) {
  base::FeatureList::InitializeInstance(
      command_line.GetSwitchValueASCII(base::switches::kEnableFeatures),
      command_line.GetSwitchValueASCII(base::switches::kDisableFeatures));
}

// A process type written by whoever started the process: shown with anything but printable
// ASCII escaped, so that it cannot forge a log line.
std::string PrintableProcessType(std::string_view process_type) {
  std::string printable;
  for (char c : process_type) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      printable.push_back(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
      printable.append(escaped);
    }
  }
  return printable;
}

int RefuseUnknownProcessType(std::string_view process_type) {
  const std::string line =
      "brindlex: unknown process type \"" + PrintableProcessType(process_type) + "\"";
  LOG(ERROR) << line;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return kExitCodeUnknownProcessType;
}

int RunMainFunction(const std::string& process_type, MainFunctionParams params) {
  if (std::optional<MainFunction> test_function = TestMainFunctionFor(process_type))
    return (*test_function)(std::move(params));
  if (process_type.empty())
    return BrowserMain(std::move(params));
  for (const ChildMain& child : kChildMains) {
    if (process_type == child.process_type)
      return child.main_function(std::move(params));
  }
  return RefuseUnknownProcessType(process_type);
}

int RunChildProcess(ContentMainDelegate& delegate,
                    const base::CommandLine& command_line,
                    const std::string& process_type) {
  if (delegate.InvokedForChildProcess(InvokedIn::kChildProcess))
    BuildFeatureList(command_line);
  if (delegate.ShouldInitializeMojoHook(InvokedIn::kChildProcess))
    ipc::InitializeIpcCore();
  std::variant<int, MainFunctionParams> outcome =
      delegate.RunRoleProcess(process_type, MainFunctionParams(command_line));
  if (const int* exit_code = std::get_if<int>(&outcome))
    return *exit_code;
  return RunMainFunction(process_type, std::get<MainFunctionParams>(std::move(outcome)));
}

int RunBrowserProcess(ContentMainDelegate& delegate, const base::CommandLine& command_line) {
  std::variant<int, MainFunctionParams> outcome =
      delegate.RunRoleProcess(std::string(), MainFunctionParams(command_line));
  if (const int* exit_code = std::get_if<int>(&outcome))
    return *exit_code;
  if (delegate.InvokedForChildProcess(InvokedIn::kBrowserProcess))
    BuildFeatureList(command_line);
  if (delegate.ShouldInitializeMojoHook(InvokedIn::kBrowserProcess))
    ipc::InitializeIpcCore();
  if (std::optional<int> exit_code = delegate.DelegateLateInitHook(InvokedIn::kBrowserProcess))
    return *exit_code;
  // Pipes made by the browser main are read and written on this thread; it stops, after running
  // what was posted to it, once the browser main has returned.
  ipc::ScopedIpcSupport ipc_support(kIpcThreadName);
  return RunMainFunction(std::string(), std::get<MainFunctionParams>(std::move(outcome)));
}

}  // namespace

std::optional<int> MainRunnerInit(const ContentMainParams& params) {
  CHECK(params.delegate);
  ContentMainDelegate& delegate = *params.delegate;
  if (!GetContentClient()) {
    ContentClient* client = delegate.CreateCommonClient();
    SetContentClient(client ? client : &EngineContentClient());
  }
  if (std::optional<int> exit_code = delegate.StartupBasicComplete())
    return exit_code;
  RegisterContentSchemes();

  // Read after the hook above, which may have added switches.
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  const std::string process_type = command_line.GetSwitchValueASCII(switches::kProcessType);
  CreateRoleClients(delegate, command_line, process_type);
  if (process_type != switches::kGpuProcess)
    LoadStartupSnapshot(delegate.StartupDataFileName());
  delegate.StartupPreSandbox();
  // What the child needs from outside is open now (the pre-sandbox hook's resources, the crash
  // handler's connection); from here on it reaches outside only through its channel.
  if (params.sandbox_info && ChildProcessIsSandboxed(command_line)) {
    std::string error;
    if (!SetUpSandbox(params.sandbox_info, &error))
      LOG(FATAL) << "the sandbox could not be set up: " << error;
  }
  delegate.StartupSandboxReady(process_type);
  return std::nullopt;
}

int MainRunnerRun(const ContentMainParams& params) {
  CHECK(params.delegate);
  if (!base::CommandLine::InitializedForCurrentProcess())
    base::CommandLine::Init(params.argc, params.argv);
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  ApplyVerbositySwitch(command_line);

  if (std::optional<int> exit_code = MainRunnerInit(params))
    return *exit_code;

  // Asking for logging to a console rather than a file would open a console for a process that
  // has none; every process here writes to the standard streams it inherited (or was given at
  // entry), so there is nothing to open.

  const std::string process_type = command_line.GetSwitchValueASCII(switches::kProcessType);
  ContentMainDelegate& delegate = *params.delegate;
  return process_type.empty() ? RunBrowserProcess(delegate, command_line)
                              : RunChildProcess(delegate, command_line, process_type);
}

void SetMainFunctionForTesting(std::string_view process_type, MainFunction main_function) {
  TestMainFunctions& test_functions = GetTestMainFunctions();
  base::AutoLock hold(test_functions.lock);
  if (main_function)
    test_functions.functions.insert_or_assign(std::string(process_type), std::move(main_function));
  else if (const auto it = test_functions.functions.find(process_type);
           it != test_functions.functions.end())
    test_functions.functions.erase(it);
}

}  // namespace content
