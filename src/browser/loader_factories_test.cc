#include "src/browser/loader_factories.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/browser_context.h"
#include "engine/content/child_process_security_policy.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/url_loader_testing.h"
#include "engine/net/net_errors.h"

namespace brindlex {
namespace {

// Marks the map's file factory, so that a test can see whether it was replaced.
class PlaceholderFactory : public content::URLLoaderFactory {
 public:
  bool CanServe(const content::ResourceRequest&) override { return true; }
  void Load(const content::ResourceRequest&, Callback) override {}
};

class LoaderFactoriesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("secret.txt"), "secret"));
    file_url_ = "file://" + dir_.GetPath().value() + "/secret.txt";
  }

  content::URLLoaderResult Load(content::URLLoaderFactory& factory, const std::string& url) {
    content::ResourceRequest request;
    request.url = url::Url(url);
    return content::testing::LoadAndWait(factory, request);
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  std::string file_url_;
};

TEST_F(LoaderFactoriesTest, TheFileFactoryIsReplacedWhenPresentAndAddedOnlyWhenAllowed) {
  struct Case {
    const char* name;
    void (*register_factories)(content::URLLoaderFactoryMap*);
    bool had_file;
    bool expect_file;
  } cases[] = {
      {"a navigation",
       [](content::URLLoaderFactoryMap* map) { NavigationLoaderFactoriesRegister(-1, map); }, false,
       true},
      {"a worker without one",
       [](content::URLLoaderFactoryMap* map) { WorkerLoaderFactoriesRegister(nullptr, map); },
       false, false},
      {"a worker with one",
       [](content::URLLoaderFactoryMap* map) { WorkerLoaderFactoriesRegister(nullptr, map); }, true,
       true},
      {"a service worker without one",
       [](content::URLLoaderFactoryMap* map) {
         ServiceWorkerLoaderFactoriesRegister(nullptr, map);
       },
       false, false},
      {"a sub-resource of no live process",
       [](content::URLLoaderFactoryMap* map) {
         SubresourceLoaderFactoriesRegister(12345, 1, url::Origin(), map);
       },
       false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    content::URLLoaderFactoryMap map;
    content::URLLoaderFactory* placeholder = nullptr;
    if (test.had_file) {
      auto owned = std::make_unique<PlaceholderFactory>();
      placeholder = owned.get();
      map[url::kFileScheme] = std::move(owned);
    }
    test.register_factories(&map);
    ASSERT_EQ(map.contains(url::kFileScheme), test.expect_file);
    if (test.expect_file) {
      EXPECT_NE(map[url::kFileScheme].get(), placeholder);
      EXPECT_EQ(Load(*map[url::kFileScheme], file_url_).body, "secret");
    }
  }
}

class TestContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath("/unused"); }
  bool IsInMemory() override { return true; }
};

// Turns web security off for the pages it names.
class WebSecurityClient : public content::ContentBrowserClient {
 public:
  void OverrideWebPreferences(content::PageContents* page,
                              content::WebPreferences* prefs) override {
    if (page == insecure_page)
      prefs->web_security_enabled = false;
  }
  content::PageContents* insecure_page = nullptr;
};

TEST_F(LoaderFactoriesTest, ASubresourceMayReadFilesOnlyWhenItsPageTurnedWebSecurityOff) {
  WebSecurityClient browser_client;
  content::ContentClient content_client;
  content_client.set_browser(&browser_client);
  content::SetContentClient(&content_client);
  TestContext context;
  content::RenderProcessHost host(&context);
  content::PageContents secure_page(&context);
  content::PageContents insecure_page(&context);
  browser_client.insecure_page = &insecure_page;
  content::FrameHost secure_frame(&secure_page, nullptr, content::GlobalFrameId{host.GetID(), 1});
  content::FrameHost insecure_frame(&insecure_page, nullptr,
                                    content::GlobalFrameId{host.GetID(), 2});
  const url::Origin web_origin("https", "example.com", 443);

  content::URLLoaderFactoryMap secure_map;
  SubresourceLoaderFactoriesRegister(host.GetID(), 1, web_origin, &secure_map);
  EXPECT_FALSE(secure_map.contains(url::kFileScheme));

  content::URLLoaderFactoryMap insecure_map;
  SubresourceLoaderFactoriesRegister(host.GetID(), 2, web_origin, &insecure_map);
  ASSERT_TRUE(insecure_map.contains(url::kFileScheme));
  EXPECT_EQ(Load(*insecure_map[url::kFileScheme], file_url_).body, "secret");

  // A frame that is gone reads nothing.
  content::URLLoaderFactoryMap gone_map;
  SubresourceLoaderFactoriesRegister(host.GetID(), 3, web_origin, &gone_map);
  EXPECT_FALSE(gone_map.contains(url::kFileScheme));
  content::SetContentClient(nullptr);
}

TEST_F(LoaderFactoriesTest, AFrameWhosePageTurnedWebSecurityOffGetsRelaxedFactoryParams) {
  WebSecurityClient browser_client;
  content::ContentClient content_client;
  content_client.set_browser(&browser_client);
  content::SetContentClient(&content_client);
  TestContext context;
  content::PageContents secure_page(&context);
  content::PageContents insecure_page(&context);
  browser_client.insecure_page = &insecure_page;
  const struct {
    const char* name;
    std::optional<int> frame_tree_node_id;
    bool relaxed;
  } cases[] = {
      {"no frame", std::nullopt, false},
      {"a secure page's frame", secure_page.GetRootNode()->frame_tree_node_id(), false},
      {"an insecure page's frame", insecure_page.GetRootNode()->frame_tree_node_id(), true},
      {"a frame that is gone", -7, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    content::URLLoaderFactoryParams params;
    params.frame_tree_node_id = test.frame_tree_node_id;
    LoaderFactoryParamsOverride(&params);
    EXPECT_EQ(params.is_corb_enabled, !test.relaxed);
    EXPECT_EQ(params.disable_web_security, test.relaxed);
  }
  content::SetContentClient(nullptr);
}

TEST_F(LoaderFactoriesTest, AProcessReadsOnlyTheFilesItMayRequest) {
  constexpr int kProcess = 4242;
  ProcessFileLoaderFactory factory(kProcess);
  content::ResourceRequest web;
  web.url = url::Url("https://example.com/");
  EXPECT_FALSE(factory.CanServe(web));

  const content::URLLoaderResult denied = Load(factory, file_url_);
  EXPECT_EQ(denied.net_error, net::ERR_ACCESS_DENIED);
  EXPECT_EQ(denied.body, "");

  content::ChildProcessSecurityPolicy::GetInstance()->GrantRequestScheme(kProcess,
                                                                         url::kFileScheme);
  EXPECT_EQ(Load(factory, file_url_).body, "secret");
  EXPECT_EQ(Load(factory, file_url_ + ".missing").net_error, net::ERR_FILE_NOT_FOUND);
  // The grant is the process's alone.
  ProcessFileLoaderFactory other(kProcess + 1);
  EXPECT_EQ(Load(other, file_url_).net_error, net::ERR_ACCESS_DENIED);

  content::ChildProcessSecurityPolicy::GetInstance()->Remove(kProcess);
  EXPECT_EQ(Load(factory, file_url_).net_error, net::ERR_ACCESS_DENIED);
}

}  // namespace
}  // namespace brindlex
