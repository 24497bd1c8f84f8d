/*
 * Tests the proxy parsing and the resolver settings through tables of cases, and the manager
 * through its public calls. The manager tests create it over no local state and delete it before
 * they end, since only one may exist at a time. One sends a load through a local proxy server to
 * see which route it takes; the other configures the network service under four combinations of
 * process placement and fuse. Features, fuses, the resolver and the command line are process-wide,
 * so tests that change them also reset them.
 */
#include "src/browser/process_network_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/feature_list.h"
#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/net/network_service.h"
#include "engine/net/stub_resolver_config.h"
#include "engine/net/testing/test_http_server.h"
#include "engine/os_crypt/os_crypt.h"
#include "src/startup/fuse_block_layout.h"
#include "src/startup/fuses.h"

namespace brindlex {
namespace {

// Builds a dictionary of string values; an empty list gives the empty dictionary that stands for
// nothing stored.
base::Value::Dict Settings(
    std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  base::Value::Dict settings;
  for (const auto& [key, value] : entries)
    settings.Set(key, value);
  return settings;
}

TEST(ProxyConfigFromPrefsTest, EachModeReadsItsOwnKeys) {
  const struct {
    const char* name;
    base::Value::Dict settings;
    bool readable;
    net::ProxyConfig::Mode mode;
    const char* answer_for_http;
  } cases[] = {
      {"nothing stored", Settings({}), true, net::ProxyConfig::Mode::kSystem, "DIRECT"},
      {"direct", Settings({{"mode", "direct"}}), true, net::ProxyConfig::Mode::kDirect, "DIRECT"},
      {"system", Settings({{"mode", "system"}}), true, net::ProxyConfig::Mode::kSystem, "DIRECT"},
      {"fixed", Settings({{"mode", "fixed_servers"}, {"server", "p:1"}}), true,
       net::ProxyConfig::Mode::kFixedServers, "PROXY p:1"},
      {"fixed, bypassed",
       Settings({{"mode", "fixed_servers"}, {"server", "p:1"}, {"bypass_list", "a.com"}}), true,
       net::ProxyConfig::Mode::kFixedServers, "DIRECT"},
      {"pac", Settings({{"mode", "pac_script"}, {"pac_url", "http://pac/p.pac"}}), true,
       net::ProxyConfig::Mode::kPacScript, "DIRECT"},
      {"unknown mode", Settings({{"mode", "carrier_pigeon"}}), false,
       net::ProxyConfig::Mode::kSystem, ""},
      {"no mode", Settings({{"server", "p:1"}}), false, net::ProxyConfig::Mode::kSystem, ""},
      {"bad rules", Settings({{"mode", "fixed_servers"}, {"server", "p:99999"}}), false,
       net::ProxyConfig::Mode::kSystem, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    net::ProxyConfig config;
    std::string error;
    ASSERT_EQ(ProxyConfigFromPrefs(test.settings, &config, &error), test.readable);
    if (!test.readable) {
      EXPECT_FALSE(error.empty());
      // The mode and route columns of unreadable rows are fillers that are not compared.
      continue;
    }
    EXPECT_EQ(config.mode(), test.mode);
    EXPECT_EQ(config.ToPacString("http", "a.com", 80), test.answer_for_http);
  }
}

// The system context's loads take the route of the settings last stored; unreadable ones leave
// it as it was.
TEST(ProcessNetworkManagerTest, TheSystemContextFollowsTheProxySettings) {
  // The run loop further down needs a task executor on this thread, so it is made first.
  base::SingleThreadTaskExecutor executor;
  // The server echoes the request target it received, which the last check uses to tell a proxied
  // request from a direct one.
  net::testing::TestHttpServer proxy([](const net::testing::ReceivedRequest& request) {
    return net::testing::HttpResponse(200, "OK", {}, "proxied " + request.target);
  });
  ASSERT_EQ(ProcessNetworkManager::Get(), nullptr);
  ProcessNetworkManager* manager = ProcessNetworkManager::Create(nullptr);
  EXPECT_EQ(ProcessNetworkManager::Get(), manager);
  EXPECT_EQ(manager->proxy_config().mode(), net::ProxyConfig::Mode::kSystem);

  std::string error;
  ASSERT_TRUE(
      manager->SetProxyPrefs(Settings({{"mode", "fixed_servers"},
                                       {"server", "127.0.0.1:" + std::to_string(proxy.port())}}),
                             &error))
      << error;
  // The refused settings come after the good ones and before the load, so the load also shows that
  // a refusal left the route alone.
  EXPECT_FALSE(manager->SetProxyPrefs(Settings({{"mode", "sideways"}}), &error));
  EXPECT_EQ(error, "Unknown proxy mode: sideways");

  content::ResourceRequest request;
  // Names under .invalid do not resolve, so a direct connection could not produce the expected
  // answer.
  request.url = url::Url("http://site.invalid/x");
  std::optional<content::URLLoaderResult> answer;
  base::RunLoop run_loop;
  manager->SharedURLLoaderFactory()->Load(
      request, base::BindOnce(
                   [](std::optional<content::URLLoaderResult>* answer, base::OnceClosure quit,
                      content::URLLoaderResult result) {
                     *answer = std::move(result);
                     // The result is stored before the loop is told to quit, so it is there when
                     // Run returns.
                     std::move(quit).Run();
                   },
                   &answer, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_TRUE(answer);
  // A client sends a proxy the absolute URL, while an origin server would be sent only "/x". The
  // full URL in the body therefore shows that the request went through the proxy.
  EXPECT_EQ(answer->body, "proxied http://site.invalid/x");

  ProcessNetworkManager::Delete();
  EXPECT_EQ(ProcessNetworkManager::Get(), nullptr);
  // Deleting again with no manager must be harmless.
  ProcessNetworkManager::Delete();
}

// The process's feature list for one test, and the defaults again after it.
class ScopedFeatures {
 public:
  // Any list already installed is cleared before the new one is made. Destruction clears as well
  // and does not bring back an earlier list, so two of these must not be nested: the inner one
  // would take the outer one's features with it.
  ScopedFeatures(std::string_view enable, std::string_view disable) {
    base::FeatureList::ClearInstanceForTesting();
    base::FeatureList::InitializeInstance(enable, disable);
  }
  ~ScopedFeatures() { base::FeatureList::ClearInstanceForTesting(); }
};

// Reduces the servers to their template strings, in order, so that they compare directly with a
// row's list.
std::vector<std::string> Templates(const net::StubResolverConfig& config) {
  std::vector<std::string> templates;
  for (const net::DnsOverHttpsServer& server : config.dns_over_https_servers)
    templates.push_back(server.server_template);
  return templates;
}

TEST(StubResolverConfigFromFeaturesTest, TheDnsFeaturesChooseTheResolver) {
  const std::string one_server = "https%3A%2F%2Fdns.example%2Fq%7B%3Fdns%7D";
  // In the two-template rows %20 decodes to the space between the templates. In the row that does
  // not parse, the second template is plain http; that one entry empties the whole list, though
  // the first is well formed. The last row names a different feature, so DnsOverHttps stays off.
  const struct {
    const char* label;
    std::string enable;
    bool built_in;
    net::SecureDnsMode mode;
    std::vector<std::string> templates;
  } cases[] = {
      {"no features", "", false, net::SecureDnsMode::kOff, {}},
      {"asynchronous DNS", "AsyncDns", true, net::SecureDnsMode::kOff, {}},
      {"secure DNS falls back by default",
       "DnsOverHttps:Templates/" + one_server,
       false,
       net::SecureDnsMode::kAutomatic,
       {"https://dns.example/q{?dns}"}},
      {"secure DNS without fallback",
       "AsyncDns,DnsOverHttps:Fallback/false",
       true,
       net::SecureDnsMode::kSecure,
       {}},
      {"two templates",
       "DnsOverHttps:Templates/https%3A%2F%2Fa.example%2Fq%20https%3A%2F%2Fb.example",
       false,
       net::SecureDnsMode::kAutomatic,
       {"https://a.example/q", "https://b.example"}},
      {"one template that does not parse: no servers, the mode stays",
       "DnsOverHttps:Fallback/false/Templates/https%3A%2F%2Fa.example%20http%3A%2F%2Fb.example",
       false,
       net::SecureDnsMode::kSecure,
       {}},
      {"secure DNS off: its parameters are not read",
       "AsyncDns,DnsOverHttpsNot:Templates/x",
       true,
       net::SecureDnsMode::kOff,
       {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // Lives for one pass of the loop, so no row sees the features of the row before.
    ScopedFeatures features(test.enable, "");
    const net::StubResolverConfig config = StubResolverConfigFromFeatures();
    EXPECT_EQ(config.insecure_stub_resolver_enabled, test.built_in);
    EXPECT_EQ(config.secure_dns_mode, test.mode);
    EXPECT_EQ(Templates(config), test.templates);
    EXPECT_TRUE(config.additional_dns_types_enabled);
  }
  // Templates attached to a feature in the disable list have no effect: the mode stays off and
  // there are no servers.
  ScopedFeatures disabled("", "DnsOverHttps:Templates/" + one_server);
  EXPECT_EQ(StubResolverConfigFromFeatures().secure_dns_mode, net::SecureDnsMode::kOff);
  EXPECT_TRUE(StubResolverConfigFromFeatures().dns_over_https_servers.empty());
}

// Every start of the network service gets the settings again: the resolver's, whatever a script
// set meanwhile, and the encryption key only for a service of its own process under fuse 1; a
// service in the main process reads the key itself, so none is even made for it.
TEST(ProcessNetworkManagerTest, EachServiceStartGetsTheResolverAndMaybeTheKey) {
  // ConfigureNetworkService reads the process's command line for its authentication settings, so a
  // bare one without switches is installed first.
  base::CommandLine::Reset();
  const char* argv[] = {"brindlex_browser_unittests"};
  base::CommandLine::Init(1, argv);
  base::SingleThreadTaskExecutor executor;
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  ProcessNetworkManager* manager = ProcessNetworkManager::Create(nullptr);
  // Only the last row meets both conditions for sending the key. The two middle rows meet one
  // each, which shows that neither is enough alone.
  const struct {
    const char* label;
    const char* disable;
    uint8_t fuse_1;
    bool key_sent;
  } cases[] = {
      {"in process, fuse 1 off", "", kFuseOff, false},
      {"in process, fuse 1 on", "", kFuseOn, false},
      {"own process, fuse 1 off", "NetworkServiceInProcess", kFuseOff, false},
      {"own process, fuse 1 on", "NetworkServiceInProcess", kFuseOn, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // Each row has its own key file, so a file found after the call was made during this pass.
    const base::FilePath key_file = temp_dir.GetPath().Append(test.label);
    os_crypt::OSCrypt::Init(key_file);
    // Only the entry at index 1 varies between rows; the others stay fixed.
    uint8_t fuses[kFuseCount] = {kFuseOn,  test.fuse_1, kFuseOn, kFuseOn,
                                 kFuseOff, kFuseOff,    kFuseOff};
    SetFuseBytesForTesting(fuses);
    ScopedFeatures features("AsyncDns", test.disable);
    // Plays the part of a script that changed the resolver. Secure mode differs from the off mode
    // these features ask for, so the comparison below fails if the call leaves the old settings in
    // place.
    net::StubResolverConfig scripted;
    scripted.secure_dns_mode = net::SecureDnsMode::kSecure;
    net::ConfigureStubHostResolver(scripted);

    manager->ConfigureNetworkService(net::NetworkService::Get());
    EXPECT_EQ(net::GetStubResolverConfig(), StubResolverConfigFromFeatures());
    EXPECT_TRUE(net::GetStubResolverConfig().insecure_stub_resolver_enabled);
    // Asking for the key is what creates the file, so its absence shows that no key was requested,
    // not merely that none was sent.
    EXPECT_EQ(base::PathExists(key_file), test.key_sent);
    EXPECT_EQ(os_crypt::OSCrypt::IsEncryptionAvailable(), test.key_sent);
    if (test.key_sent) {
      // What the service was handed is the file's key: a later process reading the file opens
      // what the service sealed.
      std::string sealed;
      ASSERT_TRUE(os_crypt::OSCrypt::EncryptString("value", &sealed));
      // Initialising again from the same file stands for the later process, which has only the
      // stored key to open the sealed value with.
      os_crypt::OSCrypt::Init(key_file);
      std::string opened;
      EXPECT_TRUE(os_crypt::OSCrypt::DecryptString(sealed, &opened));
    }
    // Takes the override away before the array it was given goes out of scope.
    SetFuseBytesForTesting(nullptr);
  }
  // The temporary directory goes at the end of the test, so encryption is pointed away from its
  // files; the resolver returns to its default settings.
  os_crypt::OSCrypt::Init(base::FilePath());
  net::ConfigureStubHostResolver({});
  ProcessNetworkManager::Delete();
  base::CommandLine::Reset();
}

}  // namespace
}  // namespace brindlex
