/*
 * Drives complete start-ups through MainRunnerRun() and checks the order of the hooks, the exit
 * codes and the clients left in the registry. A recording delegate and replacement main functions
 * append to one shared trace, so a single list shows how hooks and mains interleave. The
 * replacement mains also note what they find while running, such as the state of the IPC core,
 * because some of it is gone once the run returns. Start-up leaves process-wide state behind, so
 * the fixture resets it around each test, and tests that run start-up more than once reset it in
 * between.
 */
#include "engine/content/content_main_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/command_line.h"
#include "engine/base/feature_list.h"
#include "engine/base/platform_thread.h"
#include "engine/base/waitable_event.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/content_gpu_client.h"
#include "engine/content/content_renderer_client.h"
#include "engine/content/content_switches.h"
#include "engine/content/content_utility_client.h"
#include "engine/content/testing/content_test_api.h"
#include "engine/content/url_schemes.h"
#include "engine/ipc/ipc_core.h"
#include "engine/ipc/ipc_support.h"

namespace content {
namespace {

using Trace = std::vector<std::string>;

// Tells the two askers apart in the trace, which makes "InvokedForChildProcess(child)" and
// "InvokedForChildProcess(browser)" different entries.
std::string Describe(InvokedIn invoked_in) {
  return invoked_in == InvokedIn::kChildProcess ? "(child)" : "(browser)";
}

// Records every hook in the order the runner calls it, answering as the runtime's delegate does:
// the feature list and the IPC core are the runner's in child processes and the delegate's own
// in the main process.
class RecordingDelegate : public ContentMainDelegate {
 public:
  // The trace is not owned and must outlive the delegate; the tests pass the fixture's, to which
  // the replacement mains append too.
  explicit RecordingDelegate(Trace* trace) : trace_(trace) {}

  ContentClient* CreateCommonClient() override {
    Record("CreateCommonClient");
    // The registry still holds this pointer after the run, so it has to be cleared before the
    // delegate's address is used by a later run.
    return &client_;
  }
  std::optional<int> StartupBasicComplete() override {
    Record("StartupBasicComplete");
    // Empty unless a test sets it. A value makes MainRunnerInit() return before any role client is
    // created.
    return basic_complete_exit_code;
  }
  ContentBrowserClient* CreateMainProcessClient() override {
    Record("CreateMainProcessClient");
    return &browser_client_;
  }
  ContentGpuClient* CreateGpuClientHook() override {
    Record("CreateGpuClientHook");
    return &gpu_client_;
  }
  ContentRendererClient* CreateRendererClient() override {
    Record("CreateRendererClient");
    return &renderer_client_;
  }
  ContentUtilityClient* CreateUtilityClient() override {
    Record("CreateUtilityClient");
    return &utility_client_;
  }
  std::string_view StartupDataFileName() override {
    Record("StartupDataFileName");
    return std::string_view();
  }
  void StartupPreSandbox() override { Record("StartupPreSandbox"); }
  void StartupSandboxReady(const std::string& process_type) override {
    Record("StartupSandboxReady(" + process_type + ")");
  }
  bool InvokedForChildProcess(InvokedIn invoked_in) override {
    Record("InvokedForChildProcess" + Describe(invoked_in));
    // The delegate builds no list of its own, so after a main process run there is none at all;
    // the feature list test relies on that.
    return invoked_in == InvokedIn::kChildProcess;
  }
  bool ShouldInitializeMojoHook(InvokedIn invoked_in) override {
    Record("ShouldInitializeMojoHook" + Describe(invoked_in));
    return invoked_in == InvokedIn::kChildProcess;
  }
  std::variant<int, MainFunctionParams> RunRoleProcess(const std::string& process_type,
                                                       MainFunctionParams params) override {
    Record("RunRoleProcess(" + process_type + ")");
    // The int alternative makes the runner return at once. In the main process that also skips the
    // feature list, IPC and late initialisation hooks, which come after this one.
    if (role_exit_code)
      return *role_exit_code;
    return params;
  }
  std::optional<int> DelegateLateInitHook(InvokedIn invoked_in) override {
    Record("DelegateLateInitHook" + Describe(invoked_in));
    // ShouldInitializeMojoHook() answered false for the main process, so the core is still to be
    // initialised here: the runner starts the IPC thread as soon as this hook returns.
    ipc::InitializeIpcCore();
    return std::nullopt;
  }

  ContentClient& client() { return client_; }
  ContentBrowserClient* browser_client() { return &browser_client_; }
  ContentGpuClient* gpu_client() { return &gpu_client_; }
  ContentRendererClient* renderer_client() { return &renderer_client_; }
  ContentUtilityClient* utility_client() { return &utility_client_; }

  // Both codes are read during the run, so a test sets them before calling Run().
  std::optional<int> basic_complete_exit_code;
  std::optional<int> role_exit_code;

 private:
  // The hooks run with the runner's state as it is then: the IPC core's too.
  void Record(std::string hook) { trace_->push_back(std::move(hook)); }

  Trace* const trace_;
  // The runner stores the addresses of the role clients below in this object, which is how the
  // tests can compare them by identity.
  ContentClient client_;
  ContentBrowserClient browser_client_;
  ContentGpuClient gpu_client_;
  ContentRendererClient renderer_client_;
  ContentUtilityClient utility_client_;
};

// The exit code of each main function the tests install.
constexpr int kBrowserMainExitCode = 40;
// Differs from the browser main's code, so the exit code alone tells which kind of main ran.
constexpr int kChildMainExitCode = 41;

// Replaces the engine's mains for the main process and the four known child types, and offers
// Run() as the usual way to start the runner.
class ContentMainRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    // The empty type stands for the main process. RunMainFunction() looks here before it considers
    // BrowserMain(), so the real one does not run.
    SetMainFunctionForTesting("", [this](MainFunctionParams) {
      trace_.push_back("BrowserMain");
      browser_main_saw_ipc_core_ = ipc::IsIpcCoreInitialized();
      // Has to be asked from inside the main: the runner's IPC support, and the thread with it,
      // ends when this function has returned.
      browser_main_ipc_thread_name_ = IpcThreadName();
      return kBrowserMainExitCode;
    });
    for (const char* type : {switches::kPluginProcess, switches::kUtilityProcess,
                             switches::kRendererProcess, switches::kGpuProcess}) {
      SetMainFunctionForTesting(type, [this, type](MainFunctionParams params) {
        trace_.push_back(std::string("ChildMain(") + type + ")");
        child_main_saw_ipc_core_ = ipc::IsIpcCoreInitialized();
        // Compares pointers: the params must refer to the process-wide command line itself, not to
        // a copy.
        EXPECT_EQ(params.command_line, base::CommandLine::ForCurrentProcess());
        return kChildMainExitCode;
      });
    }
  }

  void TearDown() override {
    for (const char* type : {"", switches::kPluginProcess, switches::kUtilityProcess,
                             switches::kRendererProcess, switches::kGpuProcess}) {
      // A null function erases the entry. The table lives as long as the process, and the lambdas
      // in it hold this fixture's address.
      SetMainFunctionForTesting(type, nullptr);
    }
    // The test's delegate is already destroyed here, so this also drops the registry's pointer to
    // its client.
    ResetProcessState();
  }

  // Each leftover would change the next run: an installed client suppresses CreateCommonClient, an
  // installed feature list is kept, and an initialised command line makes the runner ignore the
  // new arguments.
  static void ResetProcessState() {
    SetContentClient(nullptr);
    base::FeatureList::ClearInstanceForTesting();
    ipc::ResetIpcCoreForTesting();
    base::CommandLine::Reset();
  }

  // The name of the IPC thread, asked on that thread.
  static std::string IpcThreadName() {
    std::string name;
    base::WaitableEvent done;
    // Capturing locals by reference works because this function waits until the task has
    // signalled. Signal() comes last in the task, so the name is complete when the wait ends.
    ipc::GetIoTaskRunner()->PostTask(FROM_HERE, base::BindOnce([&] {
                                       name = base::PlatformThread::GetName();
                                       done.Signal();
                                     }));
    done.Wait();
    return name;
  }

  int Run(RecordingDelegate& delegate, std::vector<const char*> argv) {
    ContentMainParams params(&delegate);
    SandboxInterfaceInfo sandbox_info;
    InitializeSandboxInfo(&sandbox_info);
    params.sandbox_info = &sandbox_info;
    // The vector has no null entry after the last argument, unlike the array main() gets, so the
    // count is the only bound.
    params.argc = static_cast<int>(argv.size());
    params.argv = argv.data();
    return MainRunnerRun(params);
  }

  Trace trace_;
  // Starts false, so a main that never ran fails the check as well.
  bool browser_main_saw_ipc_core_ = false;
  bool child_main_saw_ipc_core_ = false;
  std::string browser_main_ipc_thread_name_;
};

// Every case runs the full start-up with its own arguments. "zygote" has no replacement main, so
// its trace ends at RunRoleProcess and the runner's refusal supplies the exit code.
TEST_F(ContentMainRunnerTest, HookOrderPerProcessType) {
  const Trace first = {"CreateCommonClient", "StartupBasicComplete"};
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    Trace role_hooks;  // after the two above
    int exit_code;
  } cases[] = {
      {"main process",
       {"brindlex"},
       {"CreateMainProcessClient", "StartupDataFileName", "StartupPreSandbox",
        "StartupSandboxReady()", "RunRoleProcess()", "InvokedForChildProcess(browser)",
        "ShouldInitializeMojoHook(browser)", "DelegateLateInitHook(browser)", "BrowserMain"},
       kBrowserMainExitCode},
      {"renderer",
       {"brindlex", "--type=renderer"},
       {"CreateRendererClient", "StartupDataFileName", "StartupPreSandbox",
        "StartupSandboxReady(renderer)", "InvokedForChildProcess(child)",
        "ShouldInitializeMojoHook(child)", "RunRoleProcess(renderer)", "ChildMain(renderer)"},
       kChildMainExitCode},
      {"utility",
       {"brindlex", "--type=utility"},
       {"CreateUtilityClient", "StartupDataFileName", "StartupPreSandbox",
        "StartupSandboxReady(utility)", "InvokedForChildProcess(child)",
        "ShouldInitializeMojoHook(child)", "RunRoleProcess(utility)", "ChildMain(utility)"},
       kChildMainExitCode},
      {"GPU: no snapshot question",
       {"brindlex", "--type=gpu-process"},
       {"CreateGpuClientHook", "StartupPreSandbox", "StartupSandboxReady(gpu-process)",
        "InvokedForChildProcess(child)", "ShouldInitializeMojoHook(child)",
        "RunRoleProcess(gpu-process)", "ChildMain(gpu-process)"},
       kChildMainExitCode},
      {"plug-in",
       {"brindlex", "--type=plugin"},
       {"StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady(plugin)",
        "InvokedForChildProcess(child)", "ShouldInitializeMojoHook(child)",
        "RunRoleProcess(plugin)", "ChildMain(plugin)"},
       kChildMainExitCode},
      {"a type without a main of its own",
       {"brindlex", "--type=zygote"},
       {"StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady(zygote)",
        "InvokedForChildProcess(child)", "ShouldInitializeMojoHook(child)",
        "RunRoleProcess(zygote)"},
       kExitCodeUnknownProcessType},
      {"single-process main process",
       {"brindlex", "--single-process"},
       {"CreateMainProcessClient", "CreateGpuClientHook", "CreateRendererClient",
        "CreateUtilityClient", "StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady()",
        "RunRoleProcess()", "InvokedForChildProcess(browser)", "ShouldInitializeMojoHook(browser)",
        "DelegateLateInitHook(browser)", "BrowserMain"},
       kBrowserMainExitCode},
      {"in-process GPU",
       {"brindlex", "--in-process-gpu"},
       {"CreateMainProcessClient", "CreateGpuClientHook", "StartupDataFileName",
        "StartupPreSandbox", "StartupSandboxReady()", "RunRoleProcess()",
        "InvokedForChildProcess(browser)", "ShouldInitializeMojoHook(browser)",
        "DelegateLateInitHook(browser)", "BrowserMain"},
       kBrowserMainExitCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp() covers the first case only. Without this, the second case would still see the first
    // one's command line and client.
    ResetProcessState();
    trace_.clear();
    RecordingDelegate delegate(&trace_);
    EXPECT_EQ(Run(delegate, c.argv), c.exit_code);
    Trace expected = first;
    // For the renderer, the two common entries and its eight own make ten; the comparison is
    // exact, so an extra, missing or swapped hook fails.
    expected.insert(expected.end(), c.role_hooks.begin(), c.role_hooks.end());
    EXPECT_EQ(trace_, expected);
    EXPECT_EQ(GetContentClient(), &delegate.client());
  }
}

TEST_F(ContentMainRunnerTest, MainProcessGetsItsClientsAndTheIpcThread) {
  RecordingDelegate delegate(&trace_);
  // With this switch and no process type, all four conditions in CreateRoleClients() hold, so one
  // run fills every role.
  EXPECT_EQ(Run(delegate, {"brindlex", "--single-process"}), kBrowserMainExitCode);
  EXPECT_EQ(delegate.client().browser(), delegate.browser_client());
  EXPECT_EQ(delegate.client().gpu(), delegate.gpu_client());
  EXPECT_EQ(delegate.client().renderer(), delegate.renderer_client());
  EXPECT_EQ(delegate.client().utility(), delegate.utility_client());
  // The delegate's late initialisation ran before the browser main, which found the IPC thread.
  EXPECT_TRUE(browser_main_saw_ipc_core_);
  EXPECT_EQ(browser_main_ipc_thread_name_, kIpcThreadName);
}

TEST_F(ContentMainRunnerTest, ChildProcessLeavesTheIpcCoreToTheRunner) {
  RecordingDelegate delegate(&trace_);
  EXPECT_EQ(Run(delegate, {"brindlex", "--type=utility"}), kChildMainExitCode);
  // This delegate initialises the core only in its late hook, which child processes never reach,
  // so the runner must have done it.
  EXPECT_TRUE(child_main_saw_ipc_core_);
  EXPECT_EQ(delegate.client().utility(), delegate.utility_client());
  EXPECT_EQ(delegate.client().browser(), nullptr);
}

TEST_F(ContentMainRunnerTest, FeatureListIsTheRunnersOnlyWhereTheDelegateSaysSo) {
  RecordingDelegate child_delegate(&trace_);
  Run(child_delegate, {"brindlex", "--type=renderer", "--enable-features=Alpha"});
  // Fatal on failure, because the next check dereferences the list.
  ASSERT_NE(base::FeatureList::GetInstance(), nullptr);
  EXPECT_EQ(base::FeatureList::GetInstance()->GetOverrideState("Alpha"),
            base::FeatureList::OVERRIDE_ENABLE_FEATURE);

  // Discards the list built by the child run, which would otherwise still be installed at the last
  // check.
  ResetProcessState();
  RecordingDelegate main_delegate(&trace_);
  Run(main_delegate, {"brindlex", "--enable-features=Alpha"});
  EXPECT_EQ(base::FeatureList::GetInstance(), nullptr) << "the delegate's, which made none";
}

TEST_F(ContentMainRunnerTest, ExitCodesFromHooksEndStartUp) {
  {
    SCOPED_TRACE("basic start-up complete");
    RecordingDelegate delegate(&trace_);
    delegate.basic_complete_exit_code = 5;
    EXPECT_EQ(Run(delegate, {"brindlex"}), 5);
    EXPECT_EQ(trace_, (Trace{"CreateCommonClient", "StartupBasicComplete"}));
  }
  // "relauncher" has no main function in the runner. Getting 6 rather than the unknown-type code
  // shows that the delegate is asked before the type is looked up.
  for (const char* type : {"--type=renderer", "--type=relauncher"}) {
    SCOPED_TRACE(type);
    ResetProcessState();
    trace_.clear();
    RecordingDelegate delegate(&trace_);
    delegate.role_exit_code = 6;
    EXPECT_EQ(Run(delegate, {"brindlex", type}), 6);
    ASSERT_FALSE(trace_.empty());
    // rfind() with position 0 can match only at the start, so this is a prefix test that fits both
    // types.
    EXPECT_EQ(trace_.back().rfind("RunRoleProcess(", 0), 0u) << "no main ran after it";
  }
  {
    SCOPED_TRACE("main process role");
    ResetProcessState();
    trace_.clear();
    RecordingDelegate delegate(&trace_);
    delegate.role_exit_code = 7;
    EXPECT_EQ(Run(delegate, {"brindlex"}), 7);
    EXPECT_EQ(trace_.back(), "RunRoleProcess()");
  }
}

TEST_F(ContentMainRunnerTest, InstalledClientIsKeptAndSchemesAreRegistered) {
  class SchemeClient : public ContentClient {
   public:
    void AddEmbedderSchemes(Schemes* schemes) override {
      schemes->standard_schemes.push_back("own");
    }
  } installed;
  // Done before the run, so the runner finds a client and skips CreateCommonClient; the trace
  // therefore begins one hook later.
  SetContentClient(&installed);
  RecordingDelegate delegate(&trace_);
  Run(delegate, {"brindlex", "--type=renderer"});
  EXPECT_EQ(trace_.front(), "StartupBasicComplete");
  EXPECT_EQ(GetContentClient(), &installed);
  // The role clients still come from the delegate, but are set on the client that was already
  // installed.
  EXPECT_EQ(installed.renderer(), delegate.renderer_client());
  EXPECT_EQ(GetContentSchemes().standard_schemes, std::vector<std::string>{"own"});
}

TEST_F(ContentMainRunnerTest, DelegateWithoutClientsGetsTheEnginesClient) {
  // Overrides nothing, so the default answers apply: no clients, and the feature list and IPC core
  // left to the runner.
  class Bare : public ContentMainDelegate {
  } delegate;
  // The sandbox record stays null here, unlike in Run(), so the runner skips the sandbox set-up.
  ContentMainParams params(&delegate);
  const char* argv[] = {"brindlex", "--type=utility"};
  params.argc = 2;
  params.argv = argv;
  EXPECT_EQ(MainRunnerRun(params), kChildMainExitCode);
  ASSERT_NE(GetContentClient(), nullptr);
  // The engine's client is one static object shared by all runs; the runner stores the delegate's
  // null in it for the utility role.
  EXPECT_EQ(GetContentClient()->utility(), nullptr);
}

}  // namespace
}  // namespace content
