/*
 * Calls the start-up delegate's hooks directly, without the engine's runner, and checks what they
 * return and what they change in process-wide state. A test builds a command line, makes a
 * delegate with just the factories it needs, calls hooks, then reads the answer, the delegate's
 * accessors or the global a hook wrote to. The command line, fuse bytes, content client, IPC core,
 * path overrides and resource bundle outlive a delegate, so the fixture or the test itself puts
 * them back. Where one hook feeds another, the tests call them in start-up order.
 */
#include "src/app/startup_delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/stack_dumping.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/url_schemes.h"
#include "engine/ipc/ipc_core.h"
#include "engine/ui/resource_bundle.h"
#include "src/common/child_process_switches.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/fuse_block_layout.h"
#include "src/startup/fuses.h"
#include "src/startup/role_not_built.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {
namespace {

// A renderer client that says which factory made it.
class TaggedRendererClient : public content::ContentRendererClient {
 public:
  explicit TaggedRendererClient(std::string tag) : tag(std::move(tag)) {}
  // Compared by the tests in place of the client's address, since the two factories return the
  // same type and a pointer alone would not tell them apart.
  const std::string tag;
};

// Renderer clients tagged "full" and "compact", so that a test sees which one a hook made.
StartupClientFactories TaggedRendererFactories() {
  StartupClientFactories factories;
  factories.full_renderer_client = [] { return std::make_unique<TaggedRendererClient>("full"); };
  factories.compact_renderer_client = [] {
    return std::make_unique<TaggedRendererClient>("compact");
  };
  return factories;
}

// Starts a test with no command line and afterwards clears the globals that the hooks or the test
// have set, so that the tests do not depend on the order they run in.
class StartupDelegateTest : public testing::Test {
 protected:
  void SetUp() override { base::CommandLine::Reset(); }
  void TearDown() override {
    base::CommandLine::Reset();
    // Goes back from a test's own fuse array, which is a local of the test body and is gone by
    // now.
    SetFuseBytesForTesting(nullptr);
    content::SetContentClient(nullptr);
    // DelegateLateInitHook brings the IPC core up for the whole process. Without this reset a
    // later check that it is still down would fail.
    ipc::ResetIpcCoreForTesting();
  }

  // Replaces the process's command line with the program name followed by the arguments, so
  // {"--type=renderer"} gives an argc of 2. The reset before Init lets a loop call this once per
  // case. A failed assertion here returns from this helper only; the calling test goes on.
  static void InitCommandLine(std::vector<std::string> arguments) {
    std::vector<const char*> argv = {"brindlex"};
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    base::CommandLine::Reset();
    ASSERT_TRUE(base::CommandLine::Init(static_cast<int>(argv.size()), argv.data()));
  }
};

// The type is compared as a whole string with its length. The case built with an explicit length
// of 11 has the ten letters plus a NUL character, so a comparison that stopped at the NUL would
// wrongly take it for the relauncher. Prefixes, suffixes and another letter case must not match
// either.
TEST_F(StartupDelegateTest, RelauncherTypeMatchesExactly) {
  struct Case {
    std::string type;
    bool runs_relauncher;
  } cases[] = {
      {"relauncher", true},   {"relauncherX", false},
      {"relaunch", false},    {"", false},
      {"Relauncher", false},  {std::string("relauncher\0", 11), false},
      {"xrelauncher", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The command line carries no type here, so the answer can come only from the type passed to
    // RunRoleProcess.
    InitCommandLine({});
    int relauncher_runs = 0;
    StartupClientFactories factories;
    // The counter is captured by reference and belongs to this round of the loop; the delegate
    // that holds the copied function is declared after it and so is destroyed first.
    factories.relauncher_main = [&](const content::MainFunctionParams& params) {
      EXPECT_EQ(params.command_line, base::CommandLine::ForCurrentProcess());
      ++relauncher_runs;
      return 23;
    };
    StartupDelegate delegate(factories);
    std::variant<int, content::MainFunctionParams> outcome = delegate.RunRoleProcess(
        c.type, content::MainFunctionParams(*base::CommandLine::ForCurrentProcess()));
    // An int in the variant means the role ran and gives its exit code, here the 23 from the
    // factory. Otherwise the parameters come back, still pointing at the process's command line,
    // and the relauncher must not have run.
    if (c.runs_relauncher) {
      ASSERT_TRUE(std::holds_alternative<int>(outcome));
      EXPECT_EQ(std::get<int>(outcome), 23);
    } else {
      ASSERT_TRUE(std::holds_alternative<content::MainFunctionParams>(outcome));
      EXPECT_EQ(std::get<content::MainFunctionParams>(outcome).command_line,
                base::CommandLine::ForCurrentProcess());
    }
    EXPECT_EQ(relauncher_runs, c.runs_relauncher ? 1 : 0);
  }
}

// With no relauncher factory the hook still answers with an int instead of handing the parameters
// back, so the type is not treated as an unknown one. The message has to name the role, hence the
// capture of stderr around the call.
TEST_F(StartupDelegateTest, RelauncherThatIsNotBuiltSaysSo) {
  InitCommandLine({"--type=relauncher"});
  StartupDelegate delegate({});
  testing::internal::CaptureStderr();
  std::variant<int, content::MainFunctionParams> outcome = delegate.RunRoleProcess(
      "relauncher", content::MainFunctionParams(*base::CommandLine::ForCurrentProcess()));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(std::holds_alternative<int>(outcome));
  EXPECT_EQ(std::get<int>(outcome), kExitCodeRoleNotBuilt);
  EXPECT_NE(err.find("relauncher"), std::string::npos) << err;
}

// Both conditions have to hold: no process type and the byte for fuse 6 equal to kFuseOn. The case
// with '2' shows that a byte which is neither on nor off counts as off.
TEST_F(StartupDelegateTest, SnapshotFileNameOnlyForTheMainProcessWithFuseSix) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    uint8_t fuse_six;
    std::string_view expected;
  } cases[] = {
      {"main process, fuse on", {}, kFuseOn, kMainProcessSnapshotFileName},
      {"main process, fuse off", {}, kFuseOff, ""},
      {"main process, another byte", {}, '2', ""},
      {"renderer, fuse on", {"--type=renderer"}, kFuseOn, ""},
      {"utility, fuse on", {"--type=utility"}, kFuseOn, ""},
      {"relauncher, fuse on", {"--type=relauncher"}, kFuseOn, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitCommandLine(c.arguments);
    volatile uint8_t fuses[kFuseCount];
    // Switching the other fuses on leaves fuse 6 as the one difference between the main-process
    // cases, so reading the wrong index would show up in the cases that expect no name.
    for (size_t i = 0; i < kFuseCount; ++i)
      fuses[i] = kFuseOn;
    fuses[static_cast<size_t>(Fuse::kCheck6)] = c.fuse_six;
    SetFuseBytesForTesting(fuses);
    StartupDelegate delegate({});
    EXPECT_EQ(delegate.StartupDataFileName(), c.expected);
    // The array ends with this round of the loop, so the fuse reader must let go of it first.
    SetFuseBytesForTesting(nullptr);
  }
}

// A renderer gets the compact client unless the sandbox is off, and the mark that it is sandboxed
// outweighs the no-sandbox switch. The third case gives both switches, with the mark last, and
// still expects "compact".
TEST_F(StartupDelegateTest, RendererClientFollowsTheSandboxSwitches) {
  const std::string sandboxed = "--" + std::string(switches::kEnableSandbox);
  const std::string no_sandbox = "--" + std::string(content::switches::kNoSandbox);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* tag;
  } cases[] = {
      {"sandboxed by default", {"--type=renderer"}, "compact"},
      {"sandbox off", {"--type=renderer", no_sandbox}, "full"},
      {"marked sandboxed with the sandbox off",
       {"--type=renderer", no_sandbox, sandboxed},
       "compact"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitCommandLine(c.arguments);
    StartupDelegate delegate(TaggedRendererFactories());
    // The cast holds because both factories in TaggedRendererFactories make this type. The pointer
    // is borrowed: the delegate keeps the client, as the accessor check below shows.
    auto* client = static_cast<TaggedRendererClient*>(delegate.CreateRendererClient());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->tag, c.tag);
    EXPECT_EQ(delegate.renderer_client(), client);
  }
}

TEST_F(StartupDelegateTest, NoSandboxVariableGivesRenderersTheFullClient) {
  base::ScopedEnvironmentVariableOverride no_sandbox(kNoSandboxVariable, "1");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* tag;
  } cases[] = {
      {"unmarked renderer", {"--type=renderer"}, "full"},
      {"renderer marked sandboxed",
       {"--type=renderer", "--" + std::string(switches::kEnableSandbox)},
       "compact"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitCommandLine(c.arguments);
    StartupDelegate delegate(TaggedRendererFactories());
    // Has to come before CreateRendererClient: this hook turns the environment variable into the
    // no-sandbox switch, and the choice of client follows the switches. Without it the unmarked
    // renderer would get "compact".
    delegate.StartupBasicComplete();
    auto* client = static_cast<TaggedRendererClient*>(delegate.CreateRendererClient());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->tag, c.tag);
  }
}

// An empty factory means that the role has no client of its own; the hook then returns null
// instead of calling the empty function, which would throw std::bad_function_call or abort.
TEST_F(StartupDelegateTest, HooksWithoutFactoriesAnswerNull) {
  InitCommandLine({"--type=renderer"});
  StartupDelegate delegate({});
  EXPECT_EQ(delegate.CreateMainProcessClient(), nullptr);
  EXPECT_EQ(delegate.CreateGpuClientHook(), nullptr);
  EXPECT_EQ(delegate.CreateRendererClient(), nullptr);
  EXPECT_EQ(delegate.CreateUtilityClient(), nullptr);
}

TEST_F(StartupDelegateTest, HookThatRunsAgainReplacesItsClient) {
  InitCommandLine({});
  int made = 0;
  StartupClientFactories factories;
  factories.utility_client = [&made] {
    ++made;
    return std::make_unique<content::ContentUtilityClient>();
  };
  StartupDelegate delegate(factories);
  content::ContentUtilityClient* first = delegate.CreateUtilityClient();
  content::ContentUtilityClient* second = delegate.CreateUtilityClient();
  EXPECT_EQ(made, 2);
  EXPECT_EQ(delegate.utility_client(), second);
  // By now the first client has been destroyed by the second call, so its pointer must not be
  // followed. It is not compared with the second one either, because the allocator may hand out
  // the same address again.
  EXPECT_NE(first, nullptr);
}

// The two query hooks answer true for a child and false for the main process, and that false
// leaves the work to DelegateLateInitHook. The IPC core is checked as down just before that call,
// so its later state can be put down to the hook.
TEST_F(StartupDelegateTest, FeatureListAndIpcCoreAreTheMainProcessDelegates) {
  InitCommandLine({});
  int feature_list_builds = 0;
  StartupClientFactories factories;
  factories.build_feature_list = [&feature_list_builds] { ++feature_list_builds; };
  StartupDelegate delegate(factories);
  EXPECT_TRUE(delegate.InvokedForChildProcess(content::InvokedIn::kChildProcess));
  EXPECT_TRUE(delegate.ShouldInitializeMojoHook(content::InvokedIn::kChildProcess));
  EXPECT_FALSE(delegate.InvokedForChildProcess(content::InvokedIn::kBrowserProcess));
  EXPECT_FALSE(delegate.ShouldInitializeMojoHook(content::InvokedIn::kBrowserProcess));
  EXPECT_FALSE(ipc::IsIpcCoreInitialized());
  EXPECT_EQ(delegate.DelegateLateInitHook(content::InvokedIn::kBrowserProcess), std::nullopt);
  EXPECT_EQ(feature_list_builds, 1);
  EXPECT_TRUE(ipc::IsIpcCoreInitialized());
}

TEST_F(StartupDelegateTest, BasicStartupComplete) {
  base::ScopedEnvironmentVariableOverride no_sandbox(kNoSandboxVariable, "");
  // Unset for the length of the test, so that a value in the tester's environment does not switch
  // stack dumping on in the test process.
  base::ScopedEnvironmentVariableOverride dump_stacks(kDumpStacksVariable, std::nullopt);
  InitCommandLine({"--type=renderer"});
  StartupDelegate delegate({});
  EXPECT_EQ(delegate.StartupBasicComplete(), std::nullopt);
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  EXPECT_TRUE(command_line.HasSwitch(content::switches::kNoSandbox));
  ASSERT_NE(delegate.main_thread_sampler(), nullptr);
  // The sampler belongs to the thread that called the hook, which makes the calling thread part of
  // the hook's contract.
  EXPECT_EQ(delegate.main_thread_sampler()->sampled_thread_id(), base::PlatformThread::CurrentId());
  EXPECT_EQ(content::GetSchemesWithoutWildcardHosts(),
            std::vector<std::string>{std::string(kExtensionScheme)});
  // Both providers answer now: the runtime's user-data key through the engine's log key.
  base::ScopedTempDir config;
  ASSERT_TRUE(config.CreateUniqueTempDir());
  base::ScopedPathOverride roaming(base::DIR_ROAMING_APP_DATA, config.GetPath());
  base::FilePath logs;
  ASSERT_TRUE(base::PathService::Get(content::DIR_LOGS, &logs));
  base::FilePath user_data;
  ASSERT_TRUE(base::PathService::Get(content::DIR_USER_DATA, &user_data));
  EXPECT_EQ(logs, user_data);
  // The user-data folder lies directly under the roaming folder, which the override points at the
  // temporary one so that the user's real folders stay out of the test.
  EXPECT_EQ(user_data.DirName(), config.GetPath());
}

TEST_F(StartupDelegateTest, BasicStartupCompleteWithoutTheVariables) {
  // Removes a variable that the tester's environment may hold; otherwise the hook would add the
  // switch and the check would fail.
  base::ScopedEnvironmentVariableOverride no_sandbox(kNoSandboxVariable, std::nullopt);
  InitCommandLine({"--type=renderer"});
  StartupDelegate delegate({});
  delegate.StartupBasicComplete();
  EXPECT_FALSE(base::CommandLine::ForCurrentProcess()->HasSwitch(content::switches::kNoSandbox));
}

TEST_F(StartupDelegateTest, PreSandboxMovesTheUserDataDirectory) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  base::FilePath current;
  ASSERT_TRUE(base::GetCurrentDirectory(&current));
  // The switch's relative path is resolved against the current directory, so with the temporary
  // folder as current, "nested/data" becomes that folder plus "nested/data". The old directory is
  // restored further down, before the temporary folder is deleted.
  ASSERT_TRUE(base::SetCurrentDirectory(temp_dir.GetPath()));
  // A relative path, in a folder that does not exist yet.
  InitCommandLine({"--user-data-dir=nested/data"});
  StartupDelegate delegate({});
  // Registers the path providers that the lookups of the runtime's keys below depend on.
  delegate.StartupBasicComplete();
  delegate.StartupPreSandbox();
  base::FilePath user_data;
  EXPECT_TRUE(base::PathService::Get(content::DIR_USER_DATA, &user_data));
  EXPECT_EQ(user_data, temp_dir.GetPath().Append("nested/data"));
  EXPECT_TRUE(base::DirectoryExists(user_data));
  EXPECT_TRUE(base::SetCurrentDirectory(current));
  // The runtime's folders move with it, but for the application cache.
  base::ScopedPathOverride roaming(base::DIR_ROAMING_APP_DATA, temp_dir.GetPath().Append("roam"));
  base::FilePath logs, session_data, cache;
  EXPECT_TRUE(base::PathService::Get(kPathKeyLogs, &logs));
  EXPECT_TRUE(base::PathService::Get(kPathKeySessionData, &session_data));
  EXPECT_TRUE(base::PathService::Get(kPathKeyApplicationCache, &cache));
  EXPECT_EQ(logs, user_data.Append(kLogsFolderName));
  EXPECT_EQ(session_data, user_data);
  EXPECT_EQ(cache.DirName(), temp_dir.GetPath().Append("roam"));
  // The main process's pages may read files.
  EXPECT_TRUE(base::CommandLine::ForCurrentProcess()->HasSwitch(
      content::switches::kAllowFileAccessFromFiles));
  // The hook made this override itself, with no scoped object to undo it, so it would otherwise
  // point later tests at a deleted folder.
  base::PathService::RemoveOverrideForTesting(content::DIR_USER_DATA);
}

TEST_F(StartupDelegateTest, PreSandboxLoadsResourcesOnlyWhereNeeded) {
  base::ScopedTempDir assets;
  ASSERT_TRUE(assets.CreateUniqueTempDir());
  // Points the assets at an empty folder, so the cases check whether a bundle is made, not what it
  // holds. Declared after the folder, the override is undone before the folder is deleted.
  base::ScopedPathOverride assets_override(base::DIR_ASSETS, assets.GetPath());
  struct Case {
    const char* type;
    bool loads;
  } cases[] = {{"renderer", true},     {"utility", true},     {"plugin", true},
               {"gpu-process", false}, {"relauncher", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The main process has no --type switch at all, so the empty type becomes an empty argument
    // list.
    const bool main_process = std::string_view(c.type).empty();
    InitCommandLine(main_process ? std::vector<std::string>{}
                                 : std::vector<std::string>{std::string("--type=") + c.type});
    StartupDelegate delegate({});
    delegate.StartupPreSandbox();
    EXPECT_EQ(ui::ResourceBundle::HasSharedInstance(), c.loads);
    // Only the main process's pages may read files.
    EXPECT_EQ(base::CommandLine::ForCurrentProcess()->HasSwitch(
                  content::switches::kAllowFileAccessFromFiles),
              main_process);
    // The bundle is shared by the process. Left in place, the one from the "plugin" case would
    // make the "gpu-process" case after it fail.
    ui::ResourceBundle::CleanupSharedInstance();
  }
}

// Covers two ways a client can be registered. In the first block the registry's own entry is the
// delegate's common client, and it becomes null. In the second a foreign client is registered and
// just borrows the delegate's browser client: that pointer is cleared, while the foreign client
// stays registered.
TEST_F(StartupDelegateTest, DestructionTakesTheClientsOutOfTheRegistry) {
  InitCommandLine({});
  {
    StartupDelegate delegate({});
    content::SetContentClient(delegate.CreateCommonClient());
    EXPECT_EQ(content::GetContentClient(), delegate.common_client());
  }
  EXPECT_EQ(content::GetContentClient(), nullptr);

  content::ContentClient other;
  content::SetContentClient(&other);
  {
    StartupClientFactories factories;
    factories.main_process_client = [] {
      return std::make_unique<content::ContentBrowserClient>();
    };
    StartupDelegate delegate(factories);
    other.set_browser(delegate.CreateMainProcessClient());
  }
  EXPECT_EQ(content::GetContentClient(), &other);
  EXPECT_EQ(other.browser(), nullptr);
}

}  // namespace
}  // namespace brindlex
