/*
 * Calls the browser client's entry points directly and checks each answer or its side effect,
 * building by hand just the hosts, frames, pages and sessions a question needs. The main fixture
 * installs a client behind a content client, together with a known command line, user-data folder
 * and allow list; a second fixture does the same for tests that bind real message pipes and look
 * at whether the far end was kept. Fakes of the application object and the web settings record
 * what they are asked, so a test can also show that a question was not asked. Much of this state
 * belongs to the process, so it is put back when a test ends, and a fake on a test's stack is
 * unlinked before it goes because the fixture's client outlives it.
 */
#include "src/browser/embedder_browser_client.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/thread.h"
#include "engine/base/thread_pool.h"
#include "engine/base/waitable_event.h"
#include "engine/content/badge_service.h"
#include "engine/content/browser_thread.h"
#include "engine/content/child_process_command_line.h"
#include "engine/content/content_client.h"
#include "engine/content/content_plugin_info.h"
#include "engine/content/content_switches.h"
#include "engine/content/document_viewer_guest.h"
#include "engine/content/document_viewer_host.h"
#include "engine/content/document_viewer_throttles.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/network_hints_handler.h"
#include "engine/content/page_contents.h"
#include "engine/content/picture_in_picture_service.h"
#include "engine/content/picture_in_picture_window_controller.h"
#include "engine/content/print_manager_host.h"
#include "engine/content/render_process_host.h"
#include "engine/content/secure_origin_allowlist.h"
#include "engine/content/service_worker_binder_map.h"
#include "engine/content/site_instance.h"
#include "engine/content/spell_check_host.h"
#include "engine/content/testing/content_test_api.h"
#include "engine/extensions/extension_interfaces.h"
#include "engine/extensions/extension_registry.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "engine/net/client_cert_identity.h"
#include "engine/net/net_errors.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/net/x509_certificate.h"
#include "engine/ui/toolkit_window.h"
#include "src/browser/child_process_policy.h"
#include "src/browser/contents_object.h"
#include "src/browser/media_device_salt.h"
#include "src/browser/print_manager.h"
#include "src/browser/session_context.h"
#include "src/common/process_switches.h"
#include "src/common/scheme_list_switches.h"
#include "src/ipc/contents_utility_ipc.h"
#include "src/ipc/renderer_to_main_ipc.h"
#include "src/ipc/suggestion_popup_ipc.h"
#include "src/startup/application_info.h"
#include "winsys/shell/app_user_model_id.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/window.h"

namespace brindlex {
namespace {

// Serves both as the program of the main command line and as the overridden child-process path, so
// the child command lines built in these tests pass the client's check that a running child is the
// child-process executable.
constexpr char kChildExecutable[] = "/opt/app/brindlex";

// Records the client's questions and leaves certificate errors to the denying default of
// ApplicationObjectLink. Questions and answers are kept apart, so a test can tell "asked and
// refused" from "not asked at all".
class FakeApplication : public ApplicationObjectLink {
 public:
  void SelectClientCertificate(
      content::PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) override {
    ++client_certificate_questions;
    // Holds the delegate instead of answering it. The question then stays open, which is how a
    // test tells a question handed to the application from one the client answered itself.
    kept_delegates.push_back(std::move(delegate));
  }
  int client_certificate_questions = 0;
  std::vector<std::unique_ptr<content::ClientCertificateDelegate>> kept_delegates;
  base::FilePath GetApplicationPath() const override { return base::FilePath("/opt/app/app"); }
  // Keeps the id and not the pointer, because a test reads this list after it has destroyed the
  // host.
  void RendererReady(content::RenderProcessHost* host) override { ready.push_back(host->GetID()); }
  void RendererExited(content::RenderProcessHost* host,
                      const content::ChildProcessTerminationInfo& info) override {
    exited.push_back(info.exit_code);
  }
  std::vector<int> ready;
  std::vector<int> exited;
  bool AllowWindowCreation(content::FrameHost* opener,
                           const content::WindowOpenRequest& request) override {
    // The question is recorded before the answer is given, so a refused window counts as well.
    window_questions.push_back(request.target_url.href());
    return allow_windows;
  }
  bool allow_windows = false;
  std::vector<std::string> window_questions;
};

// A contents object whose page may or may not have web settings that forbid new windows.
class WindowSettingsContents : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override {}
  std::optional<bool> GetNewWindowsDisabled() const override { return disabled; }
  // Three states matter: no value means the page has no web settings and the application object is
  // asked; false means the settings allow new windows; true means they forbid them.
  std::optional<bool> disabled;
};

// Records what the client asks and marks the command line with the subframe flag it got.
class FakeWebSettings : public PageWebSettingsSource {
 public:
  content::PageContents* FindContentsForProcess(int process_id) override {
    // The recorded ids show whether the client had to search at all; a process with a registered
    // frame must be answered from the client's own table.
    searched.push_back(process_id);
    return main_frame_contents;
  }
  void AppendWebSettingsSwitches(content::PageContents* contents,
                                 base::CommandLine* command_line,
                                 bool subframe) override {
    appended_for.push_back(contents);
    // The mere presence of this switch shows that the client handed over a page, and its value
    // shows which flag came with it.
    command_line->AppendSwitchASCII("web-settings", subframe ? "subframe" : "main");
  }
  content::PageContents* main_frame_contents = nullptr;
  std::vector<int> searched;
  std::vector<content::PageContents*> appended_for;
};

// A guest page of a kind other than the document viewer's.
class OtherGuest : public content::GuestDelegate {
 public:
  explicit OtherGuest(content::PageContents* owner) : owner_(owner) {}
  content::PageContents* GetOwnerPageContents() override { return owner_; }
  std::unique_ptr<content::PageContents> CreateNewGuestWindow(
      const content::PageContents::CreateParams& params) override {
    return nullptr;
  }
  base::WeakPtr<content::GuestDelegate> GetGuestDelegateWeakPtr() override {
    return weak_factory_.GetWeakPtr();
  }
  std::string_view GetGuestTypeName() const override { return "webview"; }

 private:
  content::PageContents* const owner_;
  // Declared last so that it is destroyed first: weak pointers handed to a page turn null before
  // the rest of the guest goes.
  base::WeakPtrFactory<content::GuestDelegate> weak_factory_{this};
};

// The members are built before SetUp and destroyed after TearDown in reverse order, so the client
// exists before the content client points at it and is still there when that pointer is dropped.
class EmbedderBrowserClientTest : public testing::Test {
 protected:
  void SetUp() override {
    // The command line is one per process. Whatever an earlier test left is dropped here, so the
    // switches below are the whole of what the client can copy.
    base::CommandLine::Reset();
    // Eight scheme lists, both sandbox switches and one switch that no child may inherit. The GPU
    // case below expects no-sandbox on its line but not enable-sandbox, which is why both stand
    // here at once.
    std::vector<std::string> argv = {kChildExecutable,
                                     "--scheme-list-standard=app,res",
                                     "--scheme-list-secure=app",
                                     "--scheme-list-csp-bypass=res",
                                     "--scheme-list-service-worker=app",
                                     "--scheme-list-fetch=app",
                                     "--scheme-list-cors=app,res",
                                     "--scheme-list-streaming=res",
                                     "--scheme-list-code-cache=app",
                                     "--enable-sandbox",
                                     "--no-sandbox",
                                     "--unrelated=yes"};
    // These pointers borrow the strings of argv, so argv must not change between this loop and
    // Init.
    std::vector<const char*> raw;
    for (const std::string& s : argv)
      raw.push_back(s.c_str());
    base::CommandLine::Init(static_cast<int>(raw.size()), raw.data());
    ASSERT_TRUE(user_data_.CreateUniqueTempDir());
    // A fresh folder gives the user-data-dir switch a value the tests can predict, and keeps the
    // tests off a real profile.
    ASSERT_TRUE(base::PathService::Override(content::DIR_USER_DATA, user_data_.GetPath()));
    // The engine's command-line builder reaches the client through the content client; without
    // this step the child lines would lack what the client adds.
    content_client_.set_browser(&client_);
    content::SetContentClient(&content_client_);
    content::SetSecureOriginAllowlistForTesting({"http://intranet.test", "*.lan.test"});
    // The user model id is process state too. One left behind by another test would put
    // app-user-model-id on renderer lines that are expected to lack it.
    winsys::ResetAppUserModelIDForTesting();
  }

  void TearDown() override {
    // Unhooked before the members are destroyed, so that the engine is not left with a pointer to
    // a content client and a client that are gone.
    content::SetContentClient(nullptr);
    content::SetSecureOriginAllowlistForTesting({});
    winsys::ResetAppUserModelIDForTesting();
    base::PathService::RemoveOverrideForTesting(content::DIR_USER_DATA);
    base::CommandLine::Reset();
  }

  // Goes through the engine's builder instead of calling the client directly, so the result holds
  // the process type and the client's additions together. The id need not belong to a live host,
  // and several tests depend on that.
  base::CommandLine ChildCommandLine(std::string_view type, int id) {
    return content::BuildChildProcessCommandLine(type, id, *base::CommandLine::ForCurrentProcess());
  }

  // Marked as absolute and not to be created, since no such program has to exist: its path is
  // compared, and nothing is launched.
  base::ScopedPathOverride child_exe_{content::kPathKeyChildProcessExe,
                                      base::FilePath(kChildExecutable), /*is_absolute=*/true,
                                      /*create=*/false};
  base::ScopedTempDir user_data_;
  // Its construction makes it the process-wide client, so Get() already answers with it when a
  // test body starts.
  EmbedderBrowserClient client_;
  content::ContentClient content_client_;
};

// One table for the kinds of child: a renderer with a live host gets the most, a utility process
// gets the shared switches without the application's, and the GPU process gets almost nothing. The
// application object, the user model id and the stack-dump variable are all supplied, so an absent
// switch is the client's choice and not a missing source.
TEST_F(EmbedderBrowserClientTest, ChildCommandLinesPerType) {
  FakeApplication application;
  client_.SetApplicationObject(&application);
  ASSERT_TRUE(winsys::SetCurrentProcessExplicitAppUserModelID(u"Vendor.App"));
  // Set here and unset in RendererSwitchesNeedTheirSources, so the two tests together show that
  // in-process-stack-dump follows this variable.
  base::ScopedEnvironmentVariableOverride stack_dumps(env_vars::kRendererStackDumpsVariable, "");
  content::RenderProcessHost live_host(nullptr);

  const std::string user_data = user_data_.GetPath().value();
  const std::string secure = "http://intranet.test,*.lan.test";
  struct Case {
    const char* label;
    std::string type;
    // The live host's id plus 1000 is one that no host here has. A renderer with that id loses
    // treat-origins-as-secure, whereas the utility case bears the same id and still gets it: the
    // lookup of the host matters for renderers.
    int id;
    // Switch -> value; the absent ones below must be missing.
    std::vector<std::pair<std::string, std::string>> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"renderer_of_a_live_host",
       content::switches::kRendererProcess,
       live_host.GetID(),
       {{"user-data-dir", user_data},
        {"treat-origins-as-secure", secure},
        {"app-user-model-id", "Vendor.App"},
        {"app-path", "/opt/app/app"},
        {"in-process-stack-dump", ""}},
       {"unrelated"}},
      {"renderer_without_a_live_host",
       content::switches::kRendererProcess,
       live_host.GetID() + 1000,
       {{"user-data-dir", user_data},
        {"app-user-model-id", "Vendor.App"},
        {"app-path", "/opt/app/app"}},
       {"treat-origins-as-secure", "unrelated"}},
      {"utility",
       content::switches::kUtilityProcess,
       live_host.GetID() + 1000,
       {{"user-data-dir", user_data}, {"treat-origins-as-secure", secure}},
       {"app-user-model-id", "app-path", "in-process-stack-dump", "unrelated"}},
      {"gpu",
       content::switches::kGpuProcess,
       1,
       {{"no-sandbox", ""}},
       {"user-data-dir", "treat-origins-as-secure", "app-user-model-id", "app-path",
        "in-process-stack-dump", "scheme-list-standard", "enable-sandbox", "unrelated"}},
  };
  const base::CommandLine& main_command_line = *base::CommandLine::ForCurrentProcess();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const base::CommandLine child = ChildCommandLine(c.type, c.id);
    EXPECT_EQ(child.GetSwitchValueASCII(content::switches::kProcessType), c.type);
    // Of the types in this table the GPU process is the one that inherits none of the listed
    // main-process switches; no-sandbox reaches it by another road and is checked in its own row.
    const bool copies = c.type != content::switches::kGpuProcess;
    // A name added to kMainProcessSwitchesForChildren needs a switch in SetUp's argv as well.
    // Otherwise there is nothing to copy, and the presence check fails for the renderer and
    // utility cases.
    for (std::string_view name : kMainProcessSwitchesForChildren) {
      EXPECT_EQ(child.HasSwitch(name), copies) << name;
      if (copies) {
        // Compared with the main line's own value instead of a literal, so a changed value in argv
        // needs no change here.
        EXPECT_EQ(child.GetSwitchValueNative(name), main_command_line.GetSwitchValueNative(name));
      }
    }
    for (const auto& [name, value] : c.present) {
      EXPECT_TRUE(child.HasSwitch(name)) << name;
      EXPECT_EQ(child.GetSwitchValueNative(name), value) << name;
    }
    for (const std::string& name : c.absent)
      EXPECT_FALSE(child.HasSwitch(name)) << name;
  }
  // The fake is a local of this test while the client belongs to the fixture, so the link has to
  // go before the fake does.
  client_.ClearApplicationObject(&application);
}

// The counterpart of the table above: with the sources taken away one and all, a renderer with a
// live host gets none of the switches that depend on them.
TEST_F(EmbedderBrowserClientTest, RendererSwitchesNeedTheirSources) {
  // No application object, no user model id, no stack-dump variable, an empty allow list.
  base::ScopedEnvironmentVariableOverride stack_dumps(env_vars::kRendererStackDumpsVariable,
                                                      std::nullopt);
  // Replaces the two entries from SetUp. The host below is live, so the empty list is what keeps
  // treat-origins-as-secure away.
  content::SetSecureOriginAllowlistForTesting({});
  content::RenderProcessHost live_host(nullptr);
  const base::CommandLine child =
      ChildCommandLine(content::switches::kRendererProcess, live_host.GetID());
  for (const char* name : {"app-path", "app-user-model-id", "in-process-stack-dump",
                           "treat-origins-as-secure", "web-settings"}) {
    EXPECT_FALSE(child.HasSwitch(name)) << name;
  }
  // A control: the scheme lists are still copied, so the absences above do not come from a client
  // that added nothing.
  EXPECT_TRUE(child.HasSwitch(switches::kStandardSchemes));
}

// Follows one process through a subframe and then a main frame, then asks about a process that was
// never registered and one registered without a page. Those last two must stay distinct: a missing
// entry starts a search, while a null entry ends the matter.
TEST_F(EmbedderBrowserClientTest, WebSettingsSwitchesFollowTheRegisteredFrames) {
  FakeWebSettings web_settings;
  client_.SetPageWebSettingsSource(&web_settings);
  content::PageContents page(nullptr);
  content::PageContents other_page(nullptr);
  // A page other than the registered one, so that a result of the search cannot be mistaken for an
  // answer from the client's table.
  web_settings.main_frame_contents = &other_page;
  content::RenderProcessHost host(nullptr);
  content::SiteInstance site("https://a.test", &host);
  content::FrameHost main_frame(&page, nullptr, {host.GetID(), 1});
  // The parent pointer is what makes this a subframe. Both frames share the page and the host, so
  // registering one after the other changes the subframe mark and leaves the table entry at the
  // same page.
  content::FrameHost subframe(&page, &main_frame, {host.GetID(), 2});

  // A subframe registered last: the flag is set.
  client_.RegisterPendingSiteInstance(&subframe, &site);
  EXPECT_EQ(client_.process_contents().at(host.GetID()), &page);
  EXPECT_TRUE(client_.subframe_processes().contains(host.GetID()));
  EXPECT_EQ(ChildCommandLine(content::switches::kRendererProcess, host.GetID())
                .GetSwitchValueASCII("web-settings"),
            "subframe");

  // Then a main frame: the process is no longer a subframe process.
  client_.RegisterPendingSiteInstance(&main_frame, &site);
  EXPECT_FALSE(client_.subframe_processes().contains(host.GetID()));
  EXPECT_EQ(ChildCommandLine(content::switches::kRendererProcess, host.GetID())
                .GetSwitchValueASCII("web-settings"),
            "main");
  // Two renderer lines have been built by now, both for a registered process, and neither caused a
  // search.
  EXPECT_TRUE(web_settings.searched.empty());

  // A renderer never registered: the contents whose main frame runs there.
  const base::CommandLine unregistered =
      ChildCommandLine(content::switches::kRendererProcess, 4242);
  // The search is given the process id from the command-line request. An id without an entry is
  // also absent from the subframe set, which is why the flag comes out as "main" below.
  EXPECT_EQ(web_settings.searched, std::vector<int>{4242});
  EXPECT_EQ(web_settings.appended_for.back(), &other_page);
  EXPECT_EQ(unregistered.GetSwitchValueASCII("web-settings"), "main");

  // A frame outside any page: the entry is used as it is, with no search.
  content::RenderProcessHost service_host(nullptr);
  content::SiteInstance service_site("https://b.test", &service_host);
  // Without page contents the registration stores a null entry for the process, and a null entry
  // has no web settings to append.
  content::FrameHost service_frame(nullptr, nullptr, {service_host.GetID(), 1});
  client_.RegisterPendingSiteInstance(&service_frame, &service_site);
  EXPECT_FALSE(ChildCommandLine(content::switches::kRendererProcess, service_host.GetID())
                   .HasSwitch("web-settings"));
  // Still the one search made for 4242: the null entry counted as an answer.
  EXPECT_EQ(web_settings.searched.size(), 1u);
  // Utility processes never get web settings.
  EXPECT_FALSE(
      ChildCommandLine(content::switches::kUtilityProcess, host.GetID()).HasSwitch("web-settings"));
  client_.SetPageWebSettingsSource(nullptr);
}

// Takes one host through launch, readiness, exit and destruction, and checks that the application
// hears of the middle two and that the client's tables are emptied by the last.
TEST_F(EmbedderBrowserClientTest, ChildProcessGoneForgetsTheProcess) {
  FakeApplication application;
  client_.SetApplicationObject(&application);
  content::PageContents page(nullptr);
  // Held by pointer so that the test can destroy the host halfway; its id is copied first because
  // the checks come after it is gone.
  auto host = std::make_unique<content::RenderProcessHost>(nullptr);
  const int id = host->GetID();
  content::SiteInstance site("https://a.test", host.get());
  content::FrameHost main_frame(&page, nullptr, {id, 1});
  content::FrameHost subframe(&page, &main_frame, {id, 2});

  client_.RenderProcessWillLaunch(host.get());
  // A host that launches again is observed once.
  client_.RenderProcessWillLaunch(host.get());
  EXPECT_TRUE(host->HasObserver(&client_));
  // A subframe is registered because it fills both the contents table and the subframe set; a main
  // frame would leave the set empty and its later check would prove nothing.
  client_.RegisterPendingSiteInstance(&subframe, &site);
  host->NotifyReady();
  // The exit alone does not clear the tables. The entries go with the host object, which outlives
  // its process and may launch again.
  host->NotifyExited({content::TerminationStatus::kAbnormalTermination, /*exit_code=*/3});
  // The comparison is with the entire list, so this also covers the repeated launch above: a host
  // observed twice would have reported its id twice.
  EXPECT_EQ(application.ready, std::vector<int>{id});
  EXPECT_EQ(application.exited, std::vector<int>{3});

  host.reset();
  EXPECT_FALSE(client_.process_contents().contains(id));
  EXPECT_FALSE(client_.subframe_processes().contains(id));

  // Without the application object, readiness and exits go nowhere.
  client_.ClearApplicationObject(&application);
  content::RenderProcessHost other(nullptr);
  // This host has to be observed too; otherwise the client would not hear of its readiness, and
  // the unchanged count below would say nothing about the missing application.
  client_.RenderProcessWillLaunch(&other);
  other.NotifyReady();
  EXPECT_EQ(application.ready.size(), 1u);
}

TEST_F(EmbedderBrowserClientTest, ARunningChildMustBeTheChildExecutable) {
  base::CommandLine foreign(base::FilePath("/tmp/other-program"));
  foreign.AppendSwitchASCII(content::switches::kProcessType, content::switches::kRendererProcess);
  // The check ends the process, so it runs in a child process of the test, and the text has to
  // occur in what that child prints as it dies.
  EXPECT_DEATH(client_.AppendExtraCommandLineSwitches(&foreign, 1), "child-process executable");
  // ASCII case does not matter.
  base::CommandLine other_case(base::FilePath("/OPT/app/Brindlex"));
  other_case.AppendSwitchASCII(content::switches::kProcessType, content::switches::kGpuProcess);
  // No expectation follows because returning is the result: a refusal would have ended the test
  // process, as it does for the program above.
  client_.AppendExtraCommandLineSwitches(&other_case, 1);
}

// A renderer's command line carries its process's sandbox decision, and nothing turns the sandbox
// off where the application sandboxed every renderer.
TEST(RendererSandboxSwitchTest, SandboxedOrNotUnlessEveryRendererIs) {
  // The function under test needs no client, so this test has no fixture. The columns are two
  // inputs, the renderer's own decision and the application-wide one, followed by the two switches
  // expected on the line afterwards.
  struct Case {
    bool sandboxed;
    bool every_renderer_sandboxed;
    bool enable_sandbox;
    bool no_sandbox;
  } cases[] = {
      {true, false, true, false},
      {false, false, false, true},
      {false, true, true, false},
      {true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sandboxed << c.every_renderer_sandboxed);
    base::CommandLine command_line(base::FilePath("/opt/app/brindlex"));
    // The application-wide decision reaches the function as a switch already on the line. In the
    // third row the renderer itself is not sandboxed, yet enable-sandbox is there: it stays, and
    // no-sandbox is not added. In the second row nothing is there, so no-sandbox is added.
    if (c.every_renderer_sandboxed)
      command_line.AppendSwitch(switches::kEnableSandbox);
    AppendRendererSandboxSwitch(c.sandboxed, &command_line);
    EXPECT_EQ(command_line.HasSwitch(switches::kEnableSandbox), c.enable_sandbox);
    EXPECT_EQ(command_line.HasSwitch(content::switches::kNoSandbox), c.no_sandbox);
  }
}

TEST_F(EmbedderBrowserClientTest, TheProcessWideClientIsClearedFirstAndOnlyByItsOwner) {
  EXPECT_EQ(EmbedderBrowserClient::Get(), &client_);
  {
    // A replacement, as when the engine asks for the client twice: the newer one answers, and
    // the older one going does not clear it.
    auto replacement = std::make_unique<EmbedderBrowserClient>();
    EXPECT_EQ(EmbedderBrowserClient::Get(), replacement.get());
    auto older = std::make_unique<EmbedderBrowserClient>();
    auto newest = std::make_unique<EmbedderBrowserClient>();
    // A client that goes clears the process-wide pointer just when that pointer is its own; here
    // it already names the newest one.
    older.reset();
    EXPECT_EQ(EmbedderBrowserClient::Get(), newest.get());
    newest.reset();
    // The pointer becomes null and does not fall back to an earlier client, although the
    // replacement and the fixture's client are both still alive.
    EXPECT_EQ(EmbedderBrowserClient::Get(), nullptr);
  }
}

TEST_F(EmbedderBrowserClientTest, UserAgentOverride) {
  // Asked from the function that makes the default, so the test does not depend on the wording or
  // version inside it.
  const std::string default_agent = ApplicationUserAgent();
  EXPECT_EQ(client_.GetUserAgent(), default_agent);
  client_.UserAgentOverrideSet("Custom/1.0");
  EXPECT_EQ(client_.GetUserAgent(), "Custom/1.0");
  client_.UserAgentOverrideSet("");
  EXPECT_EQ(client_.GetUserAgent(), default_agent);
}

TEST_F(EmbedderBrowserClientTest, ApplicationLocaleHasAnIoCopy) {
  // Both copies are process-wide and may hold another test's locale, so the test starts by
  // clearing them.
  EmbedderBrowserClient::ApplicationLocaleSet("");
  EXPECT_EQ(client_.GetApplicationLocale(), "");
  // Before the IO thread exists both copies are written at once.
  EmbedderBrowserClient::ApplicationLocaleSet("fr");
  EXPECT_EQ(EmbedderBrowserClient::ApplicationLocaleGet(), "fr");

  base::Thread io("io");
  ASSERT_TRUE(io.Start());
  std::string seen_on_io;
  {
    // For as long as this registration lives, `io` counts as the IO thread. That changes both
    // sides: setting posts a task to it, and a read made on it returns the IO copy.
    content::BrowserThread::ScopedRegistration io_registration(content::BrowserThread::IO,
                                                               io.task_runner());
    EmbedderBrowserClient::ApplicationLocaleSet("de");
    // The copy for other threads is written directly, so the new value is readable here at once,
    // whether or not the posted task has run.
    EXPECT_EQ(EmbedderBrowserClient::ApplicationLocaleGet(), "de");
    base::WaitableEvent read;
    // Posted after the task that writes the IO copy, to the same thread, which runs its tasks in
    // order. The read therefore sees "de" and not the earlier "fr".
    io.task_runner()->PostTask(FROM_HERE, base::BindOnce(
                                              [](std::string* seen, base::WaitableEvent* read) {
                                                *seen =
                                                    EmbedderBrowserClient::ApplicationLocaleGet();
                                                read->Signal();
                                              },
                                              &seen_on_io, &read));
    // The task holds pointers to two locals and needs the registration to be recognised as running
    // on the IO thread, so neither scope may end before it has signalled.
    read.Wait();
  }
  io.Stop();
  EXPECT_EQ(seen_on_io, "de");
  // Clears the locale again, since it would otherwise outlast the fixture.
  EmbedderBrowserClient::ApplicationLocaleSet("");
}

TEST_F(EmbedderBrowserClientTest, StorageAnswers) {
  // One path for both kinds of session, so that the in-memory flag is the sole difference between
  // the two code-cache answers.
  class Context : public content::BrowserContext {
   public:
    explicit Context(bool in_memory) : in_memory_(in_memory) {}
    base::FilePath GetPath() override { return base::FilePath("/data/s"); }
    bool IsInMemory() override { return in_memory_; }

   private:
    const bool in_memory_;
  };
  Context persistent(false);
  const content::CodeCacheSettings settings = client_.GetCodeCacheSettings(&persistent);
  EXPECT_TRUE(settings.enabled);
  EXPECT_EQ(settings.max_size_bytes, 0);
  // The cache is placed by the session's own path, which keeps the caches of sessions with
  // different folders apart.
  EXPECT_EQ(settings.path.value(), "/data/s");
  Context in_memory(true);
  // An in-memory session has no code cache, even though this one reports a usable path.
  EXPECT_FALSE(client_.GetCodeCacheSettings(&in_memory).enabled);

  {
    base::ScopedPathOverride downloads(content::DIR_DEFAULT_DOWNLOADS, base::FilePath("/home/u/dl"),
                                       /*is_absolute=*/true, /*create=*/false);
    EXPECT_EQ(client_.GetDefaultDownloadDirectory().value(), "/home/u/dl");
  }

  {
    base::ScopedEnvironmentVariableOverride key(kGeolocationServiceKeyVariable, "k-123");
    EXPECT_EQ(client_.GetGeolocationServiceKey(), "k-123");
  }
  // The earlier override ended with its block, so the variable is now truly unset and the client
  // has to answer without a value.
  base::ScopedEnvironmentVariableOverride no_key(kGeolocationServiceKeyVariable, std::nullopt);
  EXPECT_EQ(client_.GetGeolocationServiceKey(), "");
}

// Counts how often the engine is told to go on, and fails if a certificate comes with it: in these
// tests nobody chooses one, so a certificate would mean that the client had picked it alone.
class RecordingCertificateDelegate : public content::ClientCertificateDelegate {
 public:
  explicit RecordingCertificateDelegate(int* continued) : continued_(continued) {}
  void ContinueWithCertificate(net::X509CertificateRef certificate,
                               net::SSLPrivateKeyRef key) override {
    EXPECT_FALSE(certificate);
    // The counter belongs to the test because the delegate is handed over to the client and may be
    // gone by the time the count is read.
    ++*continued_;
  }

 private:
  int* const continued_;
};

// The smallest identity that makes the list of choices non-empty. It carries no certificate, and
// the private key is answered at once with null.
class NoKeyIdentity : public net::ClientCertIdentity {
 public:
  NoKeyIdentity() : net::ClientCertIdentity(nullptr) {}
  void AcquirePrivateKey(PrivateKeyCallback callback) override { std::move(callback).Run(nullptr); }
};

TEST_F(EmbedderBrowserClientTest,
       AClientCertificateQuestionWithoutChoicesNeverReachesTheApplication) {
  FakeApplication application;
  client_.SetApplicationObject(&application);
  int continued = 0;
  // With an empty list there is nothing to choose, so the client continues by itself, before this
  // call returns, even though an application is linked.
  client_.SelectClientCertificate(nullptr, nullptr, net::SSLCertRequestInfo(), {},
                                  std::make_unique<RecordingCertificateDelegate>(&continued));
  EXPECT_EQ(continued, 1);
  EXPECT_EQ(application.client_certificate_questions, 0);

  net::ClientCertIdentityList identities;
  identities.push_back(std::make_unique<NoKeyIdentity>());
  client_.SelectClientCertificate(nullptr, nullptr, net::SSLCertRequestInfo(),
                                  std::move(identities),
                                  std::make_unique<RecordingCertificateDelegate>(&continued));
  EXPECT_EQ(application.client_certificate_questions, 1);
  // The count stays at 1 because the fake kept the second delegate without continuing it; had the
  // client answered as well, this would be 2.
  EXPECT_EQ(continued, 1);
  client_.ClearApplicationObject(&application);
}

// Unlike NoKeyIdentity it carries a real certificate, so the test below shows that one which could
// be sent is still not sent without a choice.
class CertifiedIdentity : public net::ClientCertIdentity {
 public:
  using net::ClientCertIdentity::ClientCertIdentity;
  void AcquirePrivateKey(PrivateKeyCallback callback) override { std::move(callback).Run(nullptr); }
};

// With no application object to ask, never linked or gone already, a certificate error is denied
// and a client-certificate question goes on without a certificate: neither waits for an answer
// that cannot come.
TEST_F(EmbedderBrowserClientTest, CertificateQuestionsWithoutTheApplicationAreStillAnswered) {
  const std::vector<std::string> chain = net::testing::MakeCertificateChain(
      {{.common_name = "leaf.example", .dns_names = {"leaf.example"}},
       {.common_name = "Example Intermediate", .is_ca = true},
       {.common_name = "Example Root", .is_ca = true}});
  // The leaf is given its intermediate but not the root, which stays behind as chain[2].
  std::vector<net::CertificateBufferRef> intermediates = {net::CertificateBuffer::Create(chain[1])};
  const net::X509CertificateRef leaf = net::X509Certificate::CreateFromBuffer(
      net::CertificateBuffer::Create(chain[0]), std::move(intermediates));
  ASSERT_TRUE(leaf);
  // The two passes differ in history and not in state: linking and then unlinking must leave the
  // client as if no application had ever been there.
  for (bool linked_before : {false, true}) {
    SCOPED_TRACE(linked_before ? "the application went" : "never linked");
    FakeApplication application;
    if (linked_before) {
      client_.SetApplicationObject(&application);
      client_.ClearApplicationObject(&application);
    }
    // A list and not a single value, so a callback answered twice, or not at all, would be seen.
    std::vector<content::CertificateRequestResult> results;
    client_.AllowCertificateError(
        nullptr, net::ERR_CERT_AUTHORITY_INVALID, leaf, "https://leaf.example/", true, false,
        base::BindOnce([](std::vector<content::CertificateRequestResult>* results,
                          content::CertificateRequestResult result) { results->push_back(result); },
                       &results));
    EXPECT_EQ(results, std::vector{content::CertificateRequestResult::kDeny});

    int continued = 0;
    net::ClientCertIdentityList identities;
    // A choice is offered on purpose. With an empty list the client goes on without asking, and
    // the missing application would not be tested.
    identities.push_back(std::make_unique<CertifiedIdentity>(leaf));
    client_.SelectClientCertificate(nullptr, nullptr, net::SSLCertRequestInfo(),
                                    std::move(identities),
                                    std::make_unique<RecordingCertificateDelegate>(&continued));
    // Checked straight after the call with no message loop run: the answer has to come within it.
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(application.client_certificate_questions, 0);
  }
}

TEST_F(EmbedderBrowserClientTest, EveryFrameOfAPageGetsTheContentsUtilityChannelAndTheBadge) {
  content::PageContents page(nullptr);
  content::FrameHost main_frame(&page, nullptr, content::GlobalFrameId{31, 1});
  content::FrameHost subframe(&page, &main_frame, content::GlobalFrameId{31, 2});
  for (content::FrameHost* frame : {&main_frame, &subframe}) {
    // New registries for each frame, so that the binders registered for the main frame cannot
    // answer for the subframe.
    ipc::AssociatedInterfaceRegistry registry;
    client_.RegisterAssociatedInterfaceBindersForFrameHost(*frame, registry);
    EXPECT_TRUE(registry.CanBind(ContentsUtilityIpc::Name_));
    ipc::BinderRegistry map;
    client_.RegisterBrowserInterfaceBindersForFrame(frame, map);
    EXPECT_TRUE(map.CanBind(content::BadgeService::Name_));
    // Neither is the primary main frame of a frame tree, and no contents object lets sub-frames
    // send messages.
    EXPECT_FALSE(registry.CanBind(RendererToMainIpc::Name_));
  }
}

// A page's web settings decide when it has them; without, the application object does (and
// without one, nobody may open a window).
TEST_F(EmbedderBrowserClientTest, WindowCreationFollowsWebSettingsThenTheApplication) {
  content::PageContents page(nullptr);
  content::FrameHost opener(&page, nullptr, content::GlobalFrameId{1, 1});
  WindowSettingsContents contents;
  // The client finds the web settings by way of the opener's page, so the contents object has to
  // be attached to that page and not merely exist.
  ContentsObjectAttach(&page, &contents);
  FakeApplication application;
  content::WindowOpenRequest request;
  request.target_url = url::Url("https://example.test/new");
  struct Case {
    const char* name;
    std::optional<bool> disabled;
    bool linked;
    bool application_allows;
    bool expected;
    // Shows who decided, which the result alone cannot. In the second row the application would
    // allow the window, but the settings forbid it: the answer is false with 0 questions. In the
    // fourth row the answer is also false, but after 1 question.
    size_t expected_questions;
  } cases[] = {
      {"settings allow", false, true, false, true, 0},
      {"settings forbid", true, true, true, false, 0},
      {"no settings: the application decides", std::nullopt, true, true, true, 1},
      {"no settings: the application refuses", std::nullopt, true, false, false, 1},
      {"no settings, no application", std::nullopt, false, true, false, 0},
      {"settings allow without an application", false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    contents.disabled = c.disabled;
    application.allow_windows = c.application_allows;
    application.window_questions.clear();
    if (c.linked)
      client_.SetApplicationObject(&application);
    else
      client_.ClearApplicationObject(&application);
    // Starts as true so that a false afterwards can only have been written by the client.
    bool no_javascript_access = true;
    EXPECT_EQ(client_.CanCreateWindow(&opener, request, &no_javascript_access), c.expected);
    EXPECT_EQ(application.window_questions.size(), c.expected_questions);
    // An optional without a value does not equal false, so this picks the rows where settings
    // exist and allow the window. In those rows the new window may script its opener.
    if (c.disabled == false) {
      EXPECT_FALSE(no_javascript_access);
    }
  }
  client_.ClearApplicationObject(&application);
  // The contents object is declared after the page and so destroyed before it; detaching first
  // keeps the page from holding a pointer to something gone.
  ContentsObjectDetach(&page, &contents);
}

// Pages of one session see one salt, another session's pages another; a frame without a page
// gets none.
TEST_F(EmbedderBrowserClientTest, MediaDeviceSaltsFollowTheFramesSession) {
  // Sessions hand their preference writes to the pool when they go.
  base::ThreadPoolInstance::Create("EmbedderBrowserClientTest");
  base::ThreadPoolInstance::Get()->Start();
  // Sessions made by partition name are not owned by the test. They stay until DestroyAll below.
  SessionContext* first = SessionContext::ForPartition("salt-a", /*in_memory=*/true, {});
  SessionContext* second = SessionContext::ForPartition("salt-b", /*in_memory=*/true, {});
  {
    // The pages go before their sessions.
    content::PageContents page_a(first);
    content::PageContents page_b(first);
    content::PageContents page_c(second);
    content::FrameHost frame_a(&page_a, nullptr, content::GlobalFrameId{41, 1});
    content::FrameHost frame_b(&page_b, nullptr, content::GlobalFrameId{42, 1});
    content::FrameHost frame_c(&page_c, nullptr, content::GlobalFrameId{43, 1});
    content::FrameHost orphan(nullptr, nullptr, content::GlobalFrameId{44, 1});
    // The callback writes into a local of this function, so the client has to answer before its
    // call returns; the check that follows fails when it has not.
    auto salt_of = [this](content::FrameHost* frame) {
      std::optional<std::pair<bool, std::string>> answer;
      client_.GetMediaDeviceIDSalt(
          frame, url::Url("https://a.test/"), url::Origin("https", "a.test", 443),
          base::BindOnce([](std::optional<std::pair<bool, std::string>>* answer, bool allowed,
                            const std::string& salt) { *answer = std::make_pair(allowed, salt); },
                         &answer));
      EXPECT_TRUE(answer.has_value());
      return answer.value_or(std::make_pair(false, std::string("unanswered")));
    };
    const auto a = salt_of(&frame_a);
    EXPECT_TRUE(a.first);
    EXPECT_EQ(a.second.size(), 32u);
    // The salt handed out is the one kept in the session's preferences, which is why two pages of
    // a session agree without knowing of each other.
    EXPECT_EQ(a.second, first->prefs()->GetString(kMediaDeviceSaltPref));
    EXPECT_EQ(salt_of(&frame_b), a);
    const auto c = salt_of(&frame_c);
    EXPECT_TRUE(c.first);
    EXPECT_NE(c.second, a.second);
    EXPECT_EQ(salt_of(&orphan), std::make_pair(false, std::string()));
  }
  // The order matters: the pages are gone by now, the sessions go next and hand their preference
  // writes to the pool, and the pool is dropped last.
  SessionContext::DestroyAll();
  base::ThreadPoolInstance::Set(nullptr);
}

TEST_F(EmbedderBrowserClientTest, TheDocumentViewersTypeHasAHandler) {
  // Asked without a session on purpose: the viewer's type does not hang on any extension registry.
  EXPECT_TRUE(
      client_.GetPluginMimeTypesWithExternalHandlers(nullptr).contains(content::kPdfMimeType));
}

// The least a session can be for the tests below. Its address is what tells sessions apart, for
// instance as the key to an extension registry.
class InMemoryContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// Used as the host part of both an extension address and an ordinary web address, to show that the
// name alone earns nothing.
constexpr char kEnabledAddOn[] = "enabledaddon";

// What each kind of frame may bind: every frame the fixed interfaces, a page of an enabled
// extension that extension's API as well, and nobody anything else.
TEST_F(EmbedderBrowserClientTest, FrameBindersPerKindOfFrame) {
  InMemoryContext context;
  extensions::ExtensionRegistry::Get(&context)->AddEnabled(kEnabledAddOn);
  const std::string add_on_scheme(kExtensionScheme);
  struct Case {
    const char* name;
    std::string committed_url;  // of the page's main frame
    bool subframe;
    // True calls for both the extension scheme and the id of an enabled extension. "otheraddon"
    // has the scheme without being enabled, and the https address has the enabled id without the
    // scheme, so both rows expect false.
    bool extension_api;
  };
  const Case cases[] = {
      {"a remote page", "https://remote.example/", false, false},
      {"a sub-frame of a remote page", "https://remote.example/", true, false},
      {"a page of an enabled extension", add_on_scheme + "://" + kEnabledAddOn + "/main.html",
       false, true},
      {"a sub-frame of an enabled extension's page",
       add_on_scheme + "://" + kEnabledAddOn + "/main.html", true, true},
      {"a page of an extension that is not enabled", add_on_scheme + "://otheraddon/main.html",
       false, false},
      {"an enabled extension's id as a web host", std::string("https://") + kEnabledAddOn + "/",
       false, false},
  };
  const std::vector<std::string> every_frames_associated = {
      ContentsUtilityIpc::Name_, SuggestionPopupIpc::Name_, content::PrintManagerHost::Name_,
      content::DocumentViewerHost::Name_, extensions::ExtensionFrameHost::Name_};
  const std::vector<std::string> every_frames = {
      content::NetworkHintsHandler::Name_, content::BadgeService::Name_,
      content::PictureInPictureService::Name_, content::DocumentViewerGuestHost::Name_,
      content::GuestBeforeUnloadControl::Name_};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::PageContents page(&context);
    content::FrameHost main_frame(&page, nullptr, content::GlobalFrameId{31, 1});
    const url::Url url(c.committed_url);
    // The commit is made on the main frame alone. A sub-frame's row therefore shows that the
    // page's main address decides, since the sub-frame has committed nothing itself.
    main_frame.SetLastCommitted(url, url.GetOrigin());
    content::FrameHost subframe(&page, &main_frame, content::GlobalFrameId{31, 2});
    content::FrameHost* frame = c.subframe ? &subframe : &main_frame;

    ipc::AssociatedInterfaceRegistry registry;
    client_.RegisterAssociatedInterfaceBindersForFrameHost(*frame, registry);
    for (const std::string& name : every_frames_associated)
      EXPECT_TRUE(registry.CanBind(name)) << name;
    ipc::BinderRegistry map;
    client_.RegisterBrowserInterfaceBindersForFrame(frame, map);
    for (const std::string& name : every_frames)
      EXPECT_TRUE(map.CanBind(name)) << name;
    // The extension's interface is the single one in this test whose presence varies, so it is
    // compared with the row instead of being expected outright.
    EXPECT_EQ(map.CanBind(extensions::ExtensionApiHost::Name_), c.extension_api);
    // Process and host interfaces are never a frame's.
    EXPECT_FALSE(registry.CanBind(extensions::ExtensionEventRouter::Name_));
    EXPECT_FALSE(map.CanBind(content::SpellCheckHost::Name_));
  }
}

// For questions where a registered binder is not proof enough: a binder may accept a receiver and
// drop it, which shows only at the other end of a real pipe.
class EmbedderBrowserClientIpcTest : public ipc::test::IpcTest {
 protected:
  void SetUp() override {
    content_client_.set_browser(&client_);
    content::SetContentClient(&content_client_);
  }
  void TearDown() override { content::SetContentClient(nullptr); }

  // Whether the main-process end that a binder got for `remote_end`'s peer is still held: a
  // binder that let its receiver go closed it, and the peer reads the end of the stream.
  static bool PeerHeld(const ipc::MessagePipeHandle& remote_end) {
    char byte;
    // Peeking takes nothing off the pipe, and the call does not wait. A result of 0 is the end of
    // the stream, so the other end was closed; more than 0 is waiting data, and EAGAIN is an open
    // but quiet pipe. Both of the latter count as held, and other errors do not.
    const ssize_t read = recv(remote_end.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return read > 0 || (read < 0 && errno == EAGAIN);
  }

  EmbedderBrowserClient client_;
  content::ContentClient content_client_;
};

// The document viewer guest's two interfaces reach only the viewer's own guest page: a guest of
// another kind, or no guest, must not pass for the viewer.
TEST_F(EmbedderBrowserClientIpcTest, TheViewersGuestInterfacesBindOnlyForTheViewersGuest) {
  InMemoryContext context;
  content::PageContents owner(&context);
  // Both guests are declared outside the loop, so they outlive the pages that refer to them
  // through weak pointers.
  content::DocumentViewerGuest viewer(&owner);
  OtherGuest other(&owner);
  struct Case {
    const char* name;
    content::GuestDelegate* guest;
    bool bound;
  };
  const Case cases[] = {
      {"the viewer's guest", &viewer, true},
      {"a guest of another kind", &other, false},
      {"a page that is no guest", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::PageContents::CreateParams params(&context);
    if (c.guest)
      params.guest_delegate = c.guest->GetGuestDelegateWeakPtr();
    std::unique_ptr<content::PageContents> page = content::PageContents::Create(params);
    content::FrameHost frame(page.get(), nullptr, content::GlobalFrameId{41, 1});
    ipc::BinderRegistry map;
    client_.RegisterBrowserInterfaceBindersForFrame(&frame, map);

    // The viewer's guest lives through the three passes, so the count is compared with what it was
    // before this pass instead of with a fixed number.
    const size_t hosts_before = viewer.host_receiver_count();
    ipc::MessagePipe host_pipe;
    // Binding succeeds even for a page that is not the viewer's, because the binders are
    // registered for frames in general and make the decision themselves. The refusal shows in the
    // pipe, not in this return value.
    ASSERT_TRUE(map.TryBind(content::DocumentViewerGuestHost::Name_, std::move(host_pipe.handle0)));
    ipc::MessagePipe unload_pipe;
    ASSERT_TRUE(
        map.TryBind(content::GuestBeforeUnloadControl::Name_, std::move(unload_pipe.handle0)));
    EXPECT_EQ(PeerHeld(host_pipe.handle1), c.bound);
    EXPECT_EQ(PeerHeld(unload_pipe.handle1), c.bound);
    // Tells a receiver bound to the viewer from one merely kept open somewhere: 1 more for the
    // viewer's own page and 0 for the other two.
    EXPECT_EQ(viewer.host_receiver_count() - hosts_before, c.bound ? 1u : 0u);
  }
}

// Only the spelling service is a process's to ask for; anything else sent as a host receiver is
// let go.
TEST_F(EmbedderBrowserClientIpcTest, HostReceiversOtherThanTheSpellingServiceAreLetGo) {
  InMemoryContext context;
  content::RenderProcessHost host(&context);
  struct Case {
    // The badge is a real service that frames and workers may open, yet a process may not ask for
    // it this way; the last name belongs to no service. Both must end alike.
    std::string interface_name;
    bool bound;
  };
  const Case cases[] = {
      {content::SpellCheckHost::Name_, true},
      {content::BadgeService::Name_, false},
      {"brindlex.engine.NoSuchService", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interface_name);
    ipc::MessagePipe pipe;
    // As the renderer's request arrives on its channel.
    host.BindHostReceiver(c.interface_name, std::move(pipe.handle0));
    EXPECT_EQ(PeerHeld(pipe.handle1), c.bound);
  }
}

// A render process's associated interfaces: the extension layer's three, nothing of a frame's.
TEST_F(EmbedderBrowserClientIpcTest, AProcessGetsTheExtensionLayersProcessInterfaces) {
  InMemoryContext context;
  content::RenderProcessHost host(&context);
  // The registry comes from the host, as it would for a channel, so the test covers the road from
  // the host to the client and not just the client's method.
  ipc::AssociatedInterfaceRegistry* registry = host.GetAssociatedInterfaceRegistry();
  for (const char* name :
       {extensions::ExtensionEventRouter::Name_, extensions::ExtensionRendererHost::Name_,
        extensions::ExtensionServiceWorkerHost::Name_}) {
    EXPECT_TRUE(registry->CanBind(name)) << name;
  }
  EXPECT_FALSE(registry->CanBind(RendererToMainIpc::Name_));
  EXPECT_FALSE(registry->CanBind(extensions::ExtensionFrameHost::Name_));
  // Asking again returns the registry already filled, and not a second one with its own set of
  // binders.
  EXPECT_EQ(host.GetAssociatedInterfaceRegistry(), registry);
}

// A worker's badge binds to its process's badge service while that process lives.
TEST_F(EmbedderBrowserClientIpcTest, AWorkersBadgeNeedsItsProcess) {
  content::ServiceWorkerBinderMap map;
  client_.RegisterBrowserInterfaceBindersForServiceWorker(map);
  ASSERT_TRUE(map.CanBind(content::BadgeService::Name_));

  InMemoryContext context;
  auto host = std::make_unique<content::RenderProcessHost>(&context);
  // The worker is described by process id and not by a pointer to the host, so the same
  // description can be used again after the host has gone.
  const content::ServiceWorkerInfo worker{.process_id = host->GetID(),
                                          .scope = url::Url("https://app.example/sw/"),
                                          .script_url = url::Url("https://app.example/sw.js")};
  ipc::MessagePipe live;
  ASSERT_TRUE(map.TryBind(worker, content::BadgeService::Name_, std::move(live.handle0)));
  EXPECT_TRUE(PeerHeld(live.handle1));

  host.reset();
  ipc::MessagePipe gone;
  // The binder stays registered and accepts the receiver, but the id no longer leads to a host, so
  // the receiver is let go and the peer reads the end of the stream.
  ASSERT_TRUE(map.TryBind(worker, content::BadgeService::Name_, std::move(gone.handle0)));
  EXPECT_FALSE(PeerHeld(gone.handle1));
}

// The page's script hears of a navigation before any other throttle can end it, and the
// extension layer checks every navigation; every load has the plug-in response throttle, for its
// own frame and kind of load.
TEST_F(EmbedderBrowserClientTest, ThrottleAndInterceptorLists) {
  InMemoryContext context;
  // Made through Create so that the page has a root node, which a navigation needs; the pages
  // built directly in other tests have hand-made frames instead.
  std::unique_ptr<content::PageContents> page =
      content::PageContents::Create(content::PageContents::CreateParams(&context));
  content::NavigationHandle navigation(page->GetRootNode(), url::Url("https://app.example/"), 0,
                                       false, true);
  std::vector<std::string> names;
  for (const auto& throttle : client_.CreateThrottlesForNavigation(&navigation))
    names.push_back(throttle->GetNameForLogging());
  // The comparison is of ordered lists, so it fixes which throttle speaks first. The viewer's two
  // are absent because the address is not the viewer's page.
  EXPECT_EQ(names,
            (std::vector<std::string>{"NavigationEventThrottle", "ExtensionNavigationThrottle"}));
  EXPECT_TRUE(client_
                  .WillCreateURLLoaderRequestInterceptors(navigation.GetFrameTreeNodeId(),
                                                          navigation.GetNavigationId())
                  .empty());

  for (const content::RequestDestination destination :
       {content::RequestDestination::kDocument, content::RequestDestination::kScript}) {
    content::ResourceRequest request;
    request.url = url::Url("https://app.example/doc.pdf");
    request.destination = destination;
    auto throttles = client_.CreateURLLoaderThrottles(request, &context, 12, 0);
    ASSERT_EQ(throttles.size(), 1u);
    // The cast is not checked at run time. It rests on the list holding this one throttle, and the
    // name is compared before the type's own values are read.
    auto* plugin = static_cast<content::PluginResponseThrottle*>(throttles.front().get());
    EXPECT_STREQ(plugin->GetNameForLogging(), "PluginResponseThrottle");
    EXPECT_EQ(plugin->destination(), destination);
    EXPECT_EQ(plugin->frame_tree_node_id(), 12);
  }
}

// A frame's response of the viewer's type is kept as the frame's stream and the frame gets the
// viewer's embedding document; only the navigation of that document's own child to the viewer's
// page gets the viewer's throttles and interceptor, which serves the page from the stream, until
// the frame shows another document. Responses for scripts, of other types, and of frames of no
// page pass through.
TEST_F(EmbedderBrowserClientTest, TheViewerTakesItsDocumentsAndServesItsPage) {
  InMemoryContext context;
  std::unique_ptr<content::PageContents> page =
      content::PageContents::Create(content::PageContents::CreateParams(&context));
  content::FrameTreeNode* root = page->GetRootNode();
  content::FrameTreeNode* child = root->AddChild("viewer");
  // A name that would be markup, were it not escaped.
  const url::Url document("file:///docs/report%20%3Cb%3E1%3C%2Fb%3E.pdf");
  // Sends a response through the load's throttle and returns the type and the body as one string.
  // The throttle changes both in place, so a response left alone comes back as "text/plain
  // %PDF-1.4 bytes" and one taken over comes back as text/html with a new body.
  auto pass = [&](content::RequestDestination destination, int node_id, const char* type) {
    content::ResourceRequest request;
    request.url = document;
    request.destination = destination;
    auto throttles = client_.CreateURLLoaderThrottles(request, &context, node_id, 0);
    content::ResponseHead head;
    head.mime_type = type;
    std::string body = "%PDF-1.4 bytes";
    throttles.front()->WillPassResponseBody(document, &head, &body);
    return head.mime_type + " " + body;
  };
  // Each row spoils one condition and keeps the others: the kind of load, the type of the
  // response, or the existence of the frame.
  const struct {
    const char* name;
    content::RequestDestination destination;
    int node_id;
    const char* type;
  } passed[] = {
      {"a script", content::RequestDestination::kScript, root->frame_tree_node_id(),
       content::kPdfMimeType},
      {"another type", content::RequestDestination::kDocument, root->frame_tree_node_id(),
       "text/plain"},
      {"a frame of no page", content::RequestDestination::kDocument, 999999, content::kPdfMimeType},
  };
  for (const auto& c : passed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pass(c.destination, c.node_id, c.type), std::string(c.type) + " %PDF-1.4 bytes");
  }
  // None of the three left a stream behind, so the child has nothing to be served yet.
  EXPECT_TRUE(
      client_.WillCreateURLLoaderRequestInterceptors(child->frame_tree_node_id(), 1).empty());

  // The type matches in spite of its capitals. The title is the last part of the address with its
  // escapes decoded and then escaped for HTML: %20 gives a space, %3C and %3E give angle brackets,
  // which become &lt; and &gt;. The %2F turns into a slash after the path was split, since the
  // title still begins with "report".
  EXPECT_EQ(
      pass(content::RequestDestination::kDocument, root->frame_tree_node_id(), "Application/PDF"),
      std::string(
          "text/html <!DOCTYPE html><html><head><title>report &lt;b&gt;1&lt;/b&gt;.pdf</title>"
          "</head><body><iframe src=\"") +
          content::kDocumentViewerPageUrl + "\"></iframe></body></html>");

  // The throttles are chosen by address alone: the third row gets the viewer's two although a main
  // frame may not show that page. The refusal comes later, when they are asked to start.
  const struct {
    const char* name;
    content::FrameTreeNode* node;
    const char* url;
    std::vector<std::string> throttles;
  } navigations[] = {
      {"the viewer's page in the document's child",
       child,
       content::kDocumentViewerPageUrl,
       {"NavigationEventThrottle", "ExtensionNavigationThrottle",
        "DocumentViewerNavigationThrottle", "DocumentViewerStreamThrottle"}},
      {"another page in that child",
       child,
       "https://app.example/",
       {"NavigationEventThrottle", "ExtensionNavigationThrottle"}},
      {"the viewer's page as a main frame",
       root,
       content::kDocumentViewerPageUrl,
       {"NavigationEventThrottle", "ExtensionNavigationThrottle",
        "DocumentViewerNavigationThrottle", "DocumentViewerStreamThrottle"}},
  };
  for (const auto& c : navigations) {
    SCOPED_TRACE(c.name);
    content::NavigationHandle navigation(c.node, url::Url(c.url), 0, false, true);
    std::vector<std::string> names;
    for (const auto& throttle : client_.CreateThrottlesForNavigation(&navigation))
      names.push_back(throttle->GetNameForLogging());
    EXPECT_EQ(names, c.throttles);
  }
  // The main frame's stream throttle refuses: there is no parent whose document the viewer took.
  {
    content::NavigationHandle navigation(root, url::Url(content::kDocumentViewerPageUrl), 0, false,
                                         true);
    auto throttles = client_.CreateThrottlesForNavigation(&navigation);
    // The indexes depend on the order checked above: 2 is the viewer's navigation throttle and 3
    // is its stream throttle.
    EXPECT_EQ(throttles[2]->WillStartRequest().action(),
              content::NavigationThrottle::kBlockRequest);
    EXPECT_EQ(throttles[3]->WillStartRequest().action(),
              content::NavigationThrottle::kBlockRequest);
  }
  {
    content::NavigationHandle navigation(child, url::Url(content::kDocumentViewerPageUrl), 0, false,
                                         true);
    auto throttles = client_.CreateThrottlesForNavigation(&navigation);
    // Same address and same throttles as for the root; what differs is that this node's parent had
    // its document taken by the viewer.
    EXPECT_EQ(throttles[2]->WillStartRequest().action(), content::NavigationThrottle::kProceed);
    EXPECT_EQ(throttles[3]->WillStartRequest().action(), content::NavigationThrottle::kProceed);
  }

  // The stream was recorded for the root's document, but the interceptor is given to its child,
  // which is the frame that loads the viewer's page.
  EXPECT_TRUE(
      client_.WillCreateURLLoaderRequestInterceptors(root->frame_tree_node_id(), 1).empty());
  auto interceptors =
      client_.WillCreateURLLoaderRequestInterceptors(child->frame_tree_node_id(), 1);
  ASSERT_EQ(interceptors.size(), 1u);
  // The ordinary address comes first: an interceptor that is present must still let other requests
  // by.
  for (const char* url : {"https://app.example/", content::kDocumentViewerPageUrl}) {
    SCOPED_TRACE(url);
    content::ResourceRequest request;
    request.url = url::Url(url);
    std::optional<content::URLLoaderResult> served;
    interceptors.front()->MaybeCreateLoader(
        request, &context,
        base::BindOnce(
            [](const content::ResourceRequest& request,
               std::optional<content::URLLoaderResult>* served,
               content::URLLoaderRequestInterceptor::RequestHandler handler) {
              // A null handler means that the interceptor does not want the request, so `served`
              // stays without a value.
              if (!handler)
                return;
              std::move(handler).Run(
                  request, base::BindOnce(
                               [](std::optional<content::URLLoaderResult>* served,
                                  content::URLLoaderResult result) { *served = std::move(result); },
                               served));
            },
            request, &served));
    if (std::string(url) != content::kDocumentViewerPageUrl) {
      EXPECT_FALSE(served);
      continue;
    }
    ASSERT_TRUE(served);
    EXPECT_EQ(served->head.mime_type, "text/html");
    // The size is that of the body the throttle took, "%PDF-1.4 bytes": 8 characters, a space and
    // 5 more make 14. The type appears in lower case although the response spelled it with
    // capitals.
    EXPECT_EQ(served->body,
              "<!DOCTYPE html><html><head><title>Document viewer</title></head><body>"
              "<p id=\"type\">application/pdf</p><p id=\"size\">14</p></body></html>");
  }

  // The frame's next document is a page of its own: the stream goes with the document it was,
  // and the viewer's page is no longer the child's to load. A script of the frame does not count.
  pass(content::RequestDestination::kScript, root->frame_tree_node_id(), "text/javascript");
  EXPECT_EQ(client_.WillCreateURLLoaderRequestInterceptors(child->frame_tree_node_id(), 1).size(),
            1u);
  // An ordinary document in the same frame ends the stream, where the script just before it did
  // not.
  pass(content::RequestDestination::kDocument, root->frame_tree_node_id(), "text/html");
  EXPECT_TRUE(
      client_.WillCreateURLLoaderRequestInterceptors(child->frame_tree_node_id(), 1).empty());
  content::NavigationHandle again(child, url::Url(content::kDocumentViewerPageUrl), 0, false, true);
  // The viewer's throttles are still made, since the address calls for them, but the stream
  // throttle now blocks what it let through while the stream was there.
  EXPECT_EQ(client_.CreateThrottlesForNavigation(&again)[3]->WillStartRequest().action(),
            content::NavigationThrottle::kBlockRequest);
}

// Only an enabled extension's handler takes a type, and only in its own session.
TEST_F(EmbedderBrowserClientTest, EnabledExtensionsMimeHandlersHaveHandlers) {
  InMemoryContext session;
  InMemoryContext other;
  extensions::ExtensionRegistry* registry = extensions::ExtensionRegistry::Get(&session);
  // Registered with capitals and expected in lower case below, so a lookup by the usual spelling
  // of the type finds it.
  registry->AddEnabled("sheets", {"Text/CSV"});
  registry->AddEnabled("gone", {"application/x-gone"});
  // Enabled first and then removed, so its type is missing because of the removal and not because
  // it was never known. A failed removal stops the test here.
  ASSERT_TRUE(registry->RemoveEnabled("gone"));
  EXPECT_EQ(client_.GetPluginMimeTypesWithExternalHandlers(&session),
            (std::set<std::string>{content::kPdfMimeType, "text/csv"}));
  // The other session is asked after the first has its handler, which shows that the registry goes
  // by session.
  EXPECT_EQ(client_.GetPluginMimeTypesWithExternalHandlers(&other),
            (std::set<std::string>{content::kPdfMimeType}));
}

// The floating window groups with the application's windows only when the application named its
// group; otherwise the shell's own grouping of the process applies and the window carries none.
TEST_F(EmbedderBrowserClientTest, APictureInPictureWindowCarriesTheApplicationsUserModelId) {
  content::PageContents page(nullptr);
  struct Case {
    const char16_t* process_id;  // null: the application set none
    std::u16string window_id;
  };
  const Case cases[] = {{nullptr, u""}, {u"com.example.player", u"com.example.player"}};
  for (const Case& c : cases) {
    // Run on both passes, so the first one really has no id even when an earlier test set one.
    winsys::ResetAppUserModelIDForTesting();
    if (c.process_id) {
      ASSERT_TRUE(winsys::SetCurrentProcessExplicitAppUserModelID(c.process_id));
    }
    content::PictureInPictureWindowController controller(&page);
    // The window exists only once the controller has been shown, so its handle cannot be asked for
    // any sooner.
    ASSERT_TRUE(controller.Show());
    views::ToolkitWindow* native = controller.window()->GetNativeWindow();
    ASSERT_NE(native, nullptr);
    // Seeded with a text that neither row expects, so an empty result must have been written by
    // the call below.
    std::u16string window_id = u"unset";
    ASSERT_TRUE(winsys::GetWindowAppUserModelID(native->GetHostHandle(), &window_id));
    EXPECT_EQ(window_id, c.window_id);
  }
  // Each controller ended with its pass of the loop, so no window of this test is in use when the
  // window system is reset.
  winsys::testing::ResetWindowSystemForTesting();
}

}  // namespace
}  // namespace brindlex
