/*
 * Runs the proxy switches through a table of command lines, and drives the browser process
 * services through their stages against a temporary directory. The fixture points the session-data
 * path at that directory and puts a proxy switch on the process's command line, so the services
 * pick up both. Each RunServices() call makes and destroys one services object, so two calls in a
 * test act as two runs of the process that share one local state file. The file may be inspected
 * only after RunServices() returns, because the writes finish when it shuts the thread pool down.
 */
#include "src/browser/browser_process_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread_pool.h"
#include "src/browser/process_network_manager.h"

namespace brindlex {
namespace {

TEST(CommandLineProxyPrefsTest, TheFirstDecidingSwitchWins) {
  struct Case {
    std::vector<std::string> switches;
    // The stored mode, empty when nothing is stored, and one key of the mode with its value.
    std::string mode;
    // An empty key skips the detail check. A key with an empty `detail` is still checked: the
    // plain --proxy-server case expects "bypass_list" to be stored as empty text, not left out.
    std::string detail_key;
    std::string detail;
  } cases[] = {
      {{"--no-proxy-server", "--proxy-server=p:1"}, "direct", "", ""},
      {{"--proxy-pac-url=http://pac/x", "--proxy-auto-detect"},
       "pac_script",
       "pac_url",
       "http://pac/x"},
      {{"--proxy-auto-detect", "--proxy-server=p:1"}, "auto_detect", "", ""},
      {{"--proxy-server=p:1", "--proxy-bypass-list=*.local"},
       "fixed_servers",
       "bypass_list",
       "*.local"},
      {{"--proxy-server=p:1"}, "fixed_servers", "bypass_list", ""},
      {{"--proxy-bypass-list=*.local"}, "", "", ""},
      {{}, "", "", ""},
  };
  for (const Case& c : cases) {
    // The program name takes the first place, so that the first switch is not read as it.
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), c.switches.begin(), c.switches.end());
    SCOPED_TRACE(::testing::PrintToString(argv));
    const base::CommandLine command_line(argv);
    prefs::InMemoryPrefStore store;
    CommandLineProxyPrefsApply(command_line, &store);
    const base::Value* settings = store.GetValue(kProxyPrefName);
    // A bypass list with no server decides nothing, just like no switch: the store must have no
    // value at all, not an empty dictionary.
    if (c.mode.empty()) {
      EXPECT_EQ(settings, nullptr);
      continue;
    }
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->is_dict());
    EXPECT_EQ(*settings->GetDict().FindString(kProxyModeKey), c.mode);
    if (!c.detail_key.empty()) {
      EXPECT_EQ(*settings->GetDict().FindString(c.detail_key), c.detail);
    }
  }
  // A null store must be tolerated even when a switch decides the mode; reaching the end without a
  // crash is the check.
  CommandLineProxyPrefsApply(base::CommandLine({"brindlex", "--no-proxy-server"}), nullptr);
}

class BrowserProcessServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* argv[] = {"brindlex_browser_unittests", "--proxy-server=p:1"};
    // The count must match `argv`: the program name and one switch. Set before any services exist,
    // since their proxy setting comes from this command line.
    base::CommandLine::Init(2, argv);
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::PathService::Override(kPathKeySessionData, temp_dir_.GetPath()));
    base::ThreadPoolInstance::Create("BrowserProcessServicesTest");
    base::ThreadPoolInstance::Get()->Start();
  }
  // Undoes what SetUp() changed for the whole process, so that later tests start without this
  // pool, path or command line.
  void TearDown() override {
    base::ThreadPoolInstance::Set(nullptr);
    base::PathService::RemoveOverrideForTesting(kPathKeySessionData);
    base::CommandLine::Reset();
  }

  // Runs the services' stages around `use`, then lets the pool finish the writes.
  void RunServices(const std::function<void(BrowserProcessServices*)>& use) {
    {
      // The inner scope destroys the services before the pool shuts down, so writes posted up to
      // their destruction are still finished.
      BrowserProcessServices services;
      EXPECT_EQ(BrowserProcessServices::Get(), &services);
      EXPECT_EQ(services.LocalStateGet(), nullptr);
      services.LocalStateCreate();
      // A failed assertion here leaves only this helper, and one inside `use` leaves only the
      // lambda; the calling test runs on.
      ASSERT_NE(services.LocalStateGet(), nullptr);
      use(&services);
      services.ServicesAfterMainLoop();
    }
    EXPECT_EQ(BrowserProcessServices::Get(), nullptr);
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Set(nullptr);
    // Replaces the pool that was shut down, so that another call in the same test has a running
    // one.
    base::ThreadPoolInstance::Create("BrowserProcessServicesTest");
    base::ThreadPoolInstance::Get()->Start();
  }

  base::FilePath LocalStatePath() const { return temp_dir_.GetPath().Append(kLocalStateFileName); }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
};

TEST_F(BrowserProcessServicesTest, LocalStateIsWrittenAtShutdownAndReadBack) {
  RunServices([](BrowserProcessServices* services) {
    services->LocalStateGet()->SetString(kOsCryptEncryptedKeyPref, "c2VjcmV0");
    services->LocalStateGet()->SetBoolean(kOsCryptEnabledPref, true);
    // The command line's proxy is in force, but it is not the user's to keep.
    EXPECT_EQ(
        *services->LocalStateGet()->GetValue(kProxyPrefName).GetDict().FindString(kProxyModeKey),
        "fixed_servers");
  });
  ASSERT_TRUE(base::PathExists(LocalStatePath()));
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(LocalStatePath(), &text));
  // Searches the raw text, so the mode would be found under whatever key it was written.
  EXPECT_EQ(text.find("fixed_servers"), std::string::npos) << text;

  // The first services object is gone, so these values can only come from the file.
  RunServices([](BrowserProcessServices* services) {
    EXPECT_EQ(services->LocalStateGet()->GetString(kOsCryptEncryptedKeyPref), "c2VjcmV0");
    EXPECT_TRUE(services->LocalStateGet()->GetBoolean(kOsCryptEnabledPref));
  });
}

TEST_F(BrowserProcessServicesTest, AMissingOrCorruptLocalStateReadsAsEmpty) {
  // No file exists yet in the new directory, so the preference reads as false.
  RunServices([](BrowserProcessServices* services) {
    EXPECT_FALSE(services->LocalStateGet()->GetBoolean(kOsCryptEnabledPref));
  });
  // Cut off inside "true", so it cannot parse. It is written after the first run has ended, so
  // that run's shutdown cannot overwrite it.
  ASSERT_TRUE(base::WriteFile(LocalStatePath(), "{\"os_crypt\": {\"enabled\": tr"));
  ::testing::internal::CaptureStderr();
  RunServices([](BrowserProcessServices* services) {
    EXPECT_FALSE(services->LocalStateGet()->GetBoolean(kOsCryptEnabledPref));
  });
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("is not JSON"), std::string::npos) << logged;
  std::string kept;
  // The damaged file's new name is the full old path with the suffix appended.
  ASSERT_TRUE(base::ReadFileToString(
      base::FilePath(LocalStatePath().value() + std::string(prefs::kBadPrefFileSuffix)), &kept));
  EXPECT_EQ(kept, "{\"os_crypt\": {\"enabled\": tr") << "the damaged file is kept for a person";
}

// The network manager lives from before the threads to after the main loop; its system context
// starts with the command line's proxy, which also rules over stored settings.
TEST_F(BrowserProcessServicesTest, TheNetworkManagerLivesBetweenTheThreadsAndTheMainLoopsEnd) {
  RunServices([](BrowserProcessServices* services) {
    // Creating the local state alone does not make the manager; ServicesBeforeThreads() does.
    EXPECT_EQ(BrowserProcessServices::SystemNetworkManagerGet(), nullptr);
    services->ServicesBeforeThreads();
    ProcessNetworkManager* manager = BrowserProcessServices::SystemNetworkManagerGet();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->proxy_config().ToPacString("http", "a.com", 80), "PROXY p:1");
    base::Value::Dict direct;
    direct.Set(kProxyModeKey, kProxyModeDirect);
    std::string error;
    ASSERT_TRUE(manager->SetProxyPrefs(std::move(direct), &error));
    // The manager's own configuration follows the new setting at once, while the local state, read
    // below, still resolves to the command line's proxy although the user's value is stored.
    EXPECT_EQ(manager->proxy_config().mode(), net::ProxyConfig::Mode::kDirect);
    EXPECT_TRUE(services->LocalStateGet()->HasUserValue(kProxyPrefName));
    EXPECT_EQ(ProcessProxyConfig(services->LocalStateGet()).ToPacString("http", "a.com", 80),
              "PROXY p:1");
  });
  EXPECT_EQ(ProcessNetworkManager::Get(), nullptr);
}

TEST_F(BrowserProcessServicesTest, TheLocalesAreKept) {
  // Locales need no stage: no local state is created here. The two values differ, so mixing them
  // up would fail.
  BrowserProcessServices services;
  services.ApplicationLocaleStore("de-CH");
  services.SystemLocaleStore("fr-FR");
  EXPECT_EQ(services.ApplicationLocaleGetRef(), "de-CH");
  EXPECT_EQ(services.system_locale(), "fr-FR");
}

}  // namespace
}  // namespace brindlex
