/*
 * Drives the registration functions with hand-built sessions, processes and frames, then checks
 * which schemes the resulting maps hold and what real loads through those factories return. The
 * fixture writes a small file with a known body, so a successful read can be told from a refusal
 * by body and net error. Tests that need a browser client install one from their own stack through
 * content::SetContentClient and clear it at their end. Grants in
 * content::ChildProcessSecurityPolicy and switches on the command line are process-wide as well,
 * so the tests that change them also undo them.
 */
#include "src/browser/loader_factories.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/base/command_line.h"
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
#include "engine/content/url_schemes.h"
#include "engine/extensions/extension_registry.h"
#include "engine/net/net_errors.h"
#include "src/common/process_switches.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {
namespace {

// Marks the map's file factory, so that a test can see whether it was replaced.
class PlaceholderFactory : public content::URLLoaderFactory {
 public:
  // Claims every request and never runs the callback: the tests only compare this factory's
  // address and never load through it.
  bool CanServe(const content::ResourceRequest&) override { return true; }
  void Load(const content::ResourceRequest&, Callback) override {}
};

// Gives each test its own folder with one readable file, and a way to load a URL synchronously
// through a factory under test.
class LoaderFactoriesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("secret.txt"), "secret"));
    file_url_ = "file://" + dir_.GetPath().value() + "/secret.txt";
  }

  // Sets nothing but the URL, so a refusal comes from the URL and the factory's own state, not
  // from other request fields.
  content::URLLoaderResult Load(content::URLLoaderFactory& factory, const std::string& url) {
    content::ResourceRequest request;
    request.url = url::Url(url);
    return content::testing::LoadAndWait(factory, request);
  }

  // Declared first so that it is destroyed last, after the folder and whatever a test made on its
  // own stack.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  std::string file_url_;
};

// Runs one table over four registration functions. The null session, the frame tree node id -1 and
// the process id 12345 stand for loads without a session, frame or process, which the functions
// must accept without crashing.
TEST_F(LoaderFactoriesTest, TheFileFactoryIsReplacedWhenPresentAndAddedOnlyWhenAllowed) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer and give
    // functions with different parameters one shape.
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
         // No RenderProcessHost is made in this test, so the id finds no live process and the map
         // must stay without a file factory.
         SubresourceLoaderFactoriesRegister(12345, 1, url::Origin(), map);
       },
       false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    content::URLLoaderFactoryMap map;
    // Stays null when the map starts without a file factory; otherwise it keeps the address after
    // ownership has moved into the map.
    content::URLLoaderFactory* placeholder = nullptr;
    if (test.had_file) {
      auto owned = std::make_unique<PlaceholderFactory>();
      placeholder = owned.get();
      map[url::kFileScheme] = std::move(owned);
    }
    test.register_factories(&map);
    ASSERT_EQ(map.contains(url::kFileScheme), test.expect_file);
    if (test.expect_file) {
      // One check covers both starts: against null it proves that a factory was added, against the
      // placeholder's address that the old one was replaced.
      EXPECT_NE(map[url::kFileScheme].get(), placeholder);
      // The placeholder would never answer, so getting the file's body also shows that the new
      // factory really reads files.
      EXPECT_EQ(Load(*map[url::kFileScheme], file_url_).body, "secret");
    }
  }
}

// A minimal in-memory session. The path only satisfies the interface; no test puts files there.
class TestContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath("/unused"); }
  bool IsInMemory() override { return true; }
};

// Turns web security off for the pages it names.
class WebSecurityClient : public content::ContentBrowserClient {
 public:
  // Matches by page address, so insecure_page must be set before the preferences of that page are
  // asked for. While it is null, no real page matches.
  void OverrideWebPreferences(content::PageContents* page,
                              content::WebPreferences* prefs) override {
    if (page == insecure_page)
      prefs->web_security_enabled = false;
  }
  content::PageContents* insecure_page = nullptr;
};

// Both frames live in the same process and register with the same web origin, so the page's web
// security preference is the only difference that can explain the different maps.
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
  // The second half of the id is what the registration calls below pass as the frame id: 1 finds
  // the secure page's frame, 2 the insecure one's.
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
  // Frame id 3 was never created in this live process, so there is no page whose preference could
  // allow files.
  SubresourceLoaderFactoriesRegister(host.GetID(), 3, web_origin, &gone_map);
  EXPECT_FALSE(gone_map.contains(url::kFileScheme));
  // The client lives on this stack frame, so the global pointer must be cleared before it dangles.
  content::SetContentClient(nullptr);
}

// Here the frame is found through the frame tree node id in the params rather than by process and
// frame id; an absent id and one that finds no node must both leave the protections on.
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
    // Fresh params for each case keep a relaxed result from leaking into the next one.
    content::URLLoaderFactoryParams params;
    params.frame_tree_node_id = test.frame_tree_node_id;
    LoaderFactoryParamsOverride(&params);
    // The two flags have opposite senses: a relaxed factory has is_corb_enabled false and
    // disable_web_security true, and they must change together.
    EXPECT_EQ(params.is_corb_enabled, !test.relaxed);
    EXPECT_EQ(params.disable_web_security, test.relaxed);
  }
  content::SetContentClient(nullptr);
}

// Follows one factory through a grant and its removal. The same object changes its answers, so the
// policy must be consulted at each load and not remembered from construction.
TEST_F(LoaderFactoriesTest, AProcessReadsOnlyTheFilesItMayRequest) {
  constexpr int kProcess = 4242;
  ProcessFileLoaderFactory factory(kProcess);
  content::ResourceRequest web;
  web.url = url::Url("https://example.com/");
  // A web URL is declined at this stage, before any question of permission.
  EXPECT_FALSE(factory.CanServe(web));

  const content::URLLoaderResult denied = Load(factory, file_url_);
  EXPECT_EQ(denied.net_error, net::ERR_ACCESS_DENIED);
  // The error alone would not show that the contents were withheld, so the body is checked too.
  EXPECT_EQ(denied.body, "");

  // The policy goes by process id alone, so 4242 needs no RenderProcessHost behind it.
  content::ChildProcessSecurityPolicy::GetInstance()->GrantRequestScheme(kProcess,
                                                                         url::kFileScheme);
  EXPECT_EQ(Load(factory, file_url_).body, "secret");
  // With the grant in place a missing file is reported as missing; without it the answer would be
  // ERR_ACCESS_DENIED, which does not tell whether the file exists.
  EXPECT_EQ(Load(factory, file_url_ + ".missing").net_error, net::ERR_FILE_NOT_FOUND);
  // The grant is the process's alone.
  ProcessFileLoaderFactory other(kProcess + 1);
  EXPECT_EQ(Load(other, file_url_).net_error, net::ERR_ACCESS_DENIED);

  // Ends the grant for the last check and also leaves the process-wide policy without an entry for
  // later tests.
  content::ChildProcessSecurityPolicy::GetInstance()->Remove(kProcess);
  EXPECT_EQ(Load(factory, file_url_).net_error, net::ERR_ACCESS_DENIED);
}

// Thirty-two letters from a to p, which also form a valid host name, so the same text can serve in
// an https URL below.
const char kExtensionId[] = "abcdefghijklmnopabcdefghijklmnop";

// Joins the parts without escaping or normalizing, so sequences such as %2e%2e reach the URL
// parser exactly as a test wrote them.
std::string ExtensionUrl(std::string_view id, std::string_view path) {
  return std::string(kExtensionScheme) + "://" + std::string(id) + "/" + std::string(path);
}

// The process's command line with the extension file-access switch on or off for the scope.
class ScopedFileAccessSwitch {
 public:
  // Remembers whether the switch was present before changing it, and creates a command line if the
  // test binary has none yet.
  explicit ScopedFileAccessSwitch(bool on) {
    if (!base::CommandLine::InitializedForCurrentProcess()) {
      const char* argv[] = {"test"};
      base::CommandLine::Init(1, argv);
      initialized_here_ = true;
    }
    had_switch_ =
        base::CommandLine::ForCurrentProcess()->HasSwitch(switches::kAllowExtensionFileAccess);
    Set(on);
  }
  // Restores the switch first, since Set needs the command line that Reset then discards. Reset
  // runs only when this object did the initialization, so a command line made elsewhere survives.
  ~ScopedFileAccessSwitch() {
    Set(had_switch_);
    if (initialized_here_)
      base::CommandLine::Reset();
  }

 private:
  static void Set(bool on) {
    base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
    if (on)
      command_line->AppendSwitch(switches::kAllowExtensionFileAccess);
    else
      command_line->RemoveSwitch(switches::kAllowExtensionFileAccess);
  }
  bool initialized_here_ = false;
  bool had_switch_ = false;
};

// Serves one page from an enabled extension's folder, then tries to leave that folder by several
// spellings and to use extensions that are not enabled.
TEST_F(LoaderFactoriesTest, ANavigationServesAnEnabledExtensionsFilesAndNothingOutsideThem) {
  content::ContentBrowserClient browser_client;
  content::ContentClient content_client;
  content_client.set_browser(&browser_client);
  content::SetContentClient(&content_client);
  const base::FilePath root = dir_.GetPath().Append("ext");
  ASSERT_TRUE(base::CreateDirectory(root.Append("pages")));
  ASSERT_TRUE(base::WriteFile(root.Append("pages").Append("main.html"), "<p>ext</p>"));
  // This file really exists beside the extension's root, so an escaping path would return its
  // contents instead of failing by accident.
  ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("outside.txt"), "outside"));
  TestContext context;
  extensions::EnabledExtension extension;
  extension.root = root;
  extensions::ExtensionRegistry::Get(&context)->AddEnabled(kExtensionId, extension);
  // Adding and then removing it makes a different case from the unknown id: a removed extension
  // has a valid root on disk but must no longer be served.
  extensions::ExtensionRegistry::Get(&context)->AddEnabled("disabled", extension);
  extensions::ExtensionRegistry::Get(&context)->RemoveEnabled("disabled");
  content::PageContents page(&context);

  content::URLLoaderFactoryMap map;
  // The session is reached through the page's root node, which is how the factory finds the
  // registry filled above.
  NavigationLoaderFactoriesRegister(page.GetRootNode()->frame_tree_node_id(), &map);
  EXPECT_TRUE(map.contains(url::kFileScheme));
  ASSERT_TRUE(map.contains(std::string(kExtensionScheme)));
  content::URLLoaderFactory& factory = *map[std::string(kExtensionScheme)];

  const content::URLLoaderResult served =
      Load(factory, ExtensionUrl(kExtensionId, "pages/main.html"));
  EXPECT_EQ(served.net_error, net::OK);
  EXPECT_EQ(served.body, "<p>ext</p>");
  EXPECT_EQ(served.head.mime_type, "text/html");

  // kAnyFailure: the URL parser may resolve the parent segments itself (inside the root);
  // whatever it does, nothing outside the root is read.
  constexpr int kAnyFailure = 1;
  // Net errors are negative, so the positive kAnyFailure cannot be mistaken for one. In the
  // absolute-path row substr(1) drops the leading slash because %2F supplies it: for /tmp/x the
  // path is %2Ftmp/x/outside.txt, which decodes to /tmp/x/outside.txt.
  const struct {
    const char* name;
    std::string url;
    int net_error;
  } refused[] = {
      {"a parent", ExtensionUrl(kExtensionId, "../outside.txt"), kAnyFailure},
      {"an encoded parent", ExtensionUrl(kExtensionId, "%2e%2e/outside.txt"), kAnyFailure},
      {"an encoded parent inside a folder",
       ExtensionUrl(kExtensionId, "pages/%2E%2E/%2e%2e/outside.txt"), kAnyFailure},
      {"an encoded separator", ExtensionUrl(kExtensionId, "..%2Foutside.txt"),
       net::ERR_ACCESS_DENIED},
      {"an encoded absolute path",
       ExtensionUrl(kExtensionId, "%2F" + dir_.GetPath().value().substr(1) + "/outside.txt"),
       net::ERR_ACCESS_DENIED},
      {"a missing file", ExtensionUrl(kExtensionId, "pages/none.html"), net::ERR_FILE_NOT_FOUND},
      {"a folder", ExtensionUrl(kExtensionId, "pages"), net::ERR_FILE_NOT_FOUND},
      {"an unknown extension", ExtensionUrl("unknown", "pages/main.html"),
       net::ERR_BLOCKED_BY_CLIENT},
      {"a disabled extension", ExtensionUrl("disabled", "pages/main.html"),
       net::ERR_BLOCKED_BY_CLIENT},
  };
  for (const auto& test : refused) {
    SCOPED_TRACE(test.name);
    const content::URLLoaderResult result = Load(factory, test.url);
    if (test.net_error == kAnyFailure)
      EXPECT_LT(result.net_error, 0);
    else
      EXPECT_EQ(result.net_error, test.net_error);
    EXPECT_EQ(result.body, "");
  }
  content::SetContentClient(nullptr);
}

// Crosses the extension's kind and location with the two ways of being allowed files. Internal
// pages follow the location and files follow the access, independently, but both need the right
// type and a frame that shows the extension.
TEST_F(LoaderFactoriesTest, AnExtensionFrameGetsInternalPagesAndFilesByItsKindAndAccess) {
  // Bit flags, so a row can combine them: kPref | kSwitch is 3, and either bit alone is enough for
  // file access.
  enum Access { kNone = 0, kPref = 1, kSwitch = 2 };
  const struct {
    const char* name;
    bool extension_frame;
    int type;
    int location;
    int access;
    bool expect_internal;
    bool expect_file;
  } cases[] = {
      {"an extension", true, extensions::kTypeExtension, extensions::kLocationInternal, kNone,
       false, false},
      {"a component extension", true, extensions::kTypeExtension, extensions::kLocationComponent,
       kNone, true, false},
      {"an external component extension", true, extensions::kTypeExtension,
       extensions::kLocationExternalComponent, kNone, true, false},
      {"an extension allowed files", true, extensions::kTypeExtension,
       extensions::kLocationInternal, kPref, false, true},
      {"an extension under the switch", true, extensions::kTypeExtension,
       extensions::kLocationInternal, kSwitch, false, true},
      {"a component extension allowed files", true, extensions::kTypeExtension,
       extensions::kLocationComponent, kPref | kSwitch, true, true},
      {"an app", true, 2, extensions::kLocationComponent, kPref | kSwitch, false, false},
      {"a web page's frame", false, extensions::kTypeExtension, extensions::kLocationComponent,
       kPref | kSwitch, false, false},
  };
  content::ContentBrowserClient browser_client;
  content::ContentClient content_client;
  content_client.set_browser(&browser_client);
  content::SetContentClient(&content_client);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Masking yields 0 or 2, which converts to false or true. The scope is one iteration, so a
    // switch turned on here is gone before the next row.
    ScopedFileAccessSwitch file_access_switch(test.access & kSwitch);
    // A new session for each row starts with an empty registry and preferences, so the fixed
    // extension id carries nothing over.
    TestContext context;
    extensions::EnabledExtension extension;
    extension.type = test.type;
    extension.location = test.location;
    extensions::ExtensionRegistry::Get(&context)->AddEnabled(kExtensionId, extension);
    extensions::ExtensionPrefs::Get(&context)->SetAllowFileAccess(kExtensionId,
                                                                  test.access & kPref);
    content::RenderProcessHost host(&context);
    content::PageContents page(&context);
    content::FrameHost frame(&page, nullptr, content::GlobalFrameId{host.GetID(), 1});
    // The web row uses the extension's id as its https host, so a check that compared hosts and
    // ignored the scheme would wrongly accept it.
    const url::Url frame_url(test.extension_frame ? ExtensionUrl(kExtensionId, "main.html")
                                                  : std::string("https://") + kExtensionId + "/");
    // The committed URL and the origin passed to the registration below agree, as they would for a
    // settled frame.
    frame.SetLastCommitted(frame_url, frame_url.GetOrigin());

    content::URLLoaderFactoryMap map;
    SubresourceLoaderFactoriesRegister(host.GetID(), 1, frame_url.GetOrigin(), &map);
    // Holds for the web page's frame too: the scheme's factory is there for every row, and only
    // the extra factories vary.
    EXPECT_TRUE(map.contains(std::string(kExtensionScheme)));
    ASSERT_EQ(map.contains(content::kInternalPagesScheme), test.expect_internal);
    if (test.expect_internal) {
      content::URLLoaderFactory& internal = *map[content::kInternalPagesScheme];
      const std::string scheme = std::string(content::kInternalPagesScheme) + "://";
      // "Not found" means that the host was accepted and only the resource is lacking, whereas the
      // settings host is refused outright.
      EXPECT_EQ(Load(internal, scheme + kComponentExtensionInternalHost + "/a.css").net_error,
                net::ERR_FILE_NOT_FOUND);
      EXPECT_EQ(Load(internal, scheme + "settings/a.css").net_error, net::ERR_ACCESS_DENIED);
    }
    ASSERT_EQ(map.contains(url::kFileScheme), test.expect_file);
    if (test.expect_file) {
      // The process's own file factory: it reads only what the process may request.
      content::URLLoaderFactory& files = *map[url::kFileScheme];
      // A file factory in the map is not yet permission to read: the load fails until the process
      // is granted the scheme.
      EXPECT_EQ(Load(files, file_url_).net_error, net::ERR_ACCESS_DENIED);
      content::ChildProcessSecurityPolicy::GetInstance()->GrantRequestScheme(host.GetID(),
                                                                             url::kFileScheme);
      EXPECT_EQ(Load(files, file_url_).body, "secret");
      // The grant is held by a process-wide object and would otherwise outlive this row's host.
      content::ChildProcessSecurityPolicy::GetInstance()->Remove(host.GetID());
    }
  }
  content::SetContentClient(nullptr);
}

// No extension is enabled in this session, so the load must be blocked; that specific error shows
// the factory is present and looked the id up.
TEST_F(LoaderFactoriesTest, AServiceWorkerMapServesTheExtensionScheme) {
  TestContext context;
  content::URLLoaderFactoryMap map;
  ServiceWorkerLoaderFactoriesRegister(&context, &map);
  ASSERT_TRUE(map.contains(std::string(kExtensionScheme)));
  EXPECT_EQ(
      Load(*map[std::string(kExtensionScheme)], ExtensionUrl(kExtensionId, "sw.js")).net_error,
      net::ERR_BLOCKED_BY_CLIENT);
}

}  // namespace
}  // namespace brindlex
