#include "src/browser/process_network_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/command_line.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/net/testing/test_http_server.h"

namespace brindlex {
namespace {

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
      continue;
    }
    EXPECT_EQ(config.mode(), test.mode);
    EXPECT_EQ(config.ToPacString("http", "a.com", 80), test.answer_for_http);
  }
}

// The system context's loads take the route of the settings last stored; unreadable ones leave
// it as it was.
TEST(ProcessNetworkManagerTest, TheSystemContextFollowsTheProxySettings) {
  base::SingleThreadTaskExecutor executor;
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
  EXPECT_FALSE(manager->SetProxyPrefs(Settings({{"mode", "sideways"}}), &error));
  EXPECT_EQ(error, "Unknown proxy mode: sideways");

  content::ResourceRequest request;
  request.url = url::Url("http://site.invalid/x");
  std::optional<content::URLLoaderResult> answer;
  base::RunLoop run_loop;
  manager->SharedURLLoaderFactory()->Load(
      request, base::BindOnce(
                   [](std::optional<content::URLLoaderResult>* answer, base::OnceClosure quit,
                      content::URLLoaderResult result) {
                     *answer = std::move(result);
                     std::move(quit).Run();
                   },
                   &answer, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "proxied http://site.invalid/x");

  ProcessNetworkManager::Delete();
  EXPECT_EQ(ProcessNetworkManager::Get(), nullptr);
  ProcessNetworkManager::Delete();
}

}  // namespace
}  // namespace brindlex
