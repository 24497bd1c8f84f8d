/*
 * Checks the page policy against a real page with one main frame and a fake of the browser
 * services. A test commits a URL on that frame, sets the fake's switches, calls the policy and
 * then reads either the resulting preferences or what the fake recorded. External URLs are handled
 * on a posted task, so those tests have to run the loop before looking at the fake. One test goes
 * through EmbedderBrowserClient instead, to cover the way the page itself asks for its
 * preferences.
 */
#include "src/browser/page_policy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/ui/testing/native_theme_test_api.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/testing/hid_test_environment.h"

namespace brindlex {
namespace {

// The services' side: web settings that ask for every local access, and a permission helper
// whose answer the test chooses (or none at all).
class FakeServices : public PageServicesLink {
 public:
  // The policy calls this after its defaults and before its last step, so with the switch on, all
  // four values reach that step as true and a test can see whether it clears them.
  void ApplyWebSettings(content::PageContents* page,
                        content::WebPreferences* prefs,
                        content::RendererPreferences* renderer_prefs) override {
    if (!settings_grant_local_access)
      return;
    prefs->allow_universal_access_from_file_urls = true;
    prefs->allow_file_access_from_file_urls = true;
    prefs->javascript_can_access_clipboard = true;
    prefs->dom_paste_enabled = true;
  }
  bool AskOpenExternalPermission(content::PageContents* page,
                                 content::FrameHost* frame,
                                 const url::Url& url,
                                 bool user_gesture,
                                 PermissionAnswer answer) override {
    // Recorded before the helper is considered, so a test sees that the question was put even when
    // nobody answers it.
    asked.push_back(url.href() + (user_gesture ? " gesture" : " no-gesture"));
    asked_frames.push_back(frame);
    if (!has_helper)
      return false;
    // The answer runs before this returns, so the code under test has to cope with its callback
    // being used up by the time it sees true.
    std::move(answer).Run(grant);
    return true;
  }
  bool AskNotificationPermission(content::PageContents* page,
                                 content::FrameHost* frame,
                                 PermissionAnswer answer) override {
    // Returning here destroys the answer unrun, which is what PageServicesLink promises for a page
    // without a helper.
    if (!has_helper)
      return false;
    std::move(answer).Run(grant);
    return true;
  }
  void OpenExternal(const url::Url& url) override { opened.push_back(url.href()); }

  bool settings_grant_local_access = false;
  bool has_helper = true;
  bool grant = true;
  std::vector<std::string> asked;
  std::vector<content::FrameHost*> asked_frames;
  std::vector<std::string> opened;
};

class PagePolicyTest : public HidTestEnvironment {
 protected:
  void SetUp() override {
    HidTestEnvironment::SetUp();
    page_ = std::make_unique<content::PageContents>(session());
    auto frame =
        std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{7, 1});
    // The page's root node takes the frame over in the next step, so this plain pointer is good
    // only as long as page_ lives.
    main_frame_ = frame.get();
    page_->GetRootNode()->SetCurrentFrameHost(std::move(frame));
  }
  void TearDown() override {
    // The page was created on the session of the base fixture, so it goes before the base fixture
    // is torn down.
    page_.reset();
    // The dark-colour switch is set through a free function and not held by the fixture, so it
    // would otherwise carry over into the next test.
    ui::testing::ResetThemeColorsForTesting();
    HidTestEnvironment::TearDown();
  }

  // No navigation handle is involved, so the policy finds the document through the frame's last
  // committed URL, not through a navigation ready to commit.
  void Commit(const char* url) {
    const url::Url committed(url);
    main_frame_->SetLastCommitted(committed, committed.GetOrigin());
  }

  // Starts from newly constructed preferences, so nothing is left from an earlier call. The
  // renderer preferences are the exception: they belong to the page and stay changed.
  content::WebPreferences Override(PageServicesLink* link) {
    content::WebPreferences prefs;
    PagePreferencesOverride(page_.get(), &prefs, link);
    return prefs;
  }

  // Binds the bare page pointer, so a task that uses it has to run before TearDown destroys the
  // page.
  content::PageContentsGetter Getter() {
    return base::BindRepeating(
        [](content::PageContents* page) -> content::PageContents* { return page; }, page_.get());
  }

  FakeServices services_;
  std::unique_ptr<content::PageContents> page_;
  content::FrameHost* main_frame_ = nullptr;
};

TEST_F(PagePolicyTest, StartingPreferences) {
  // Without a link there are no web settings, so the values checked are the policy's own.
  const content::WebPreferences prefs = Override(nullptr);
  EXPECT_TRUE(prefs.javascript_enabled && prefs.web_security_enabled && prefs.plugins_enabled &&
              prefs.allow_scripts_to_close_windows && prefs.local_storage_enabled &&
              prefs.databases_enabled && prefs.webgl1_enabled && prefs.webgl2_enabled);
  EXPECT_FALSE(prefs.allow_running_insecure_content);
  EXPECT_EQ(prefs.default_minimum_page_scale_factor, 1.0f);
  EXPECT_EQ(prefs.default_maximum_page_scale_factor, 1.0f);
  EXPECT_FALSE(page_->GetMutableRendererPrefs()->can_accept_load_drops);
  EXPECT_EQ(prefs.preferred_color_scheme, content::PreferredColorScheme::kLight);

  // The theme is read on each call, so the preferences have to be computed again to show the
  // change.
  ui::testing::SetDarkColorsForTesting(true);
  EXPECT_EQ(Override(nullptr).preferred_color_scheme, content::PreferredColorScheme::kDark);
}

// File-URL, clipboard and paste access: never by default, and never for a remote document, even
// when the page's web settings ask for them.
TEST_F(PagePolicyTest, LocalAccessOnlyForTheApplicationsOwnDocumentsThatAskForIt) {
  // The rows share one page and a commit is not undone between them, so the two rows with nothing
  // committed have to come first. The two file: rows differ only in settings_ask, which shows that
  // an own document gets access by asking and not by default.
  struct Case {
    const char* document;  // null: nothing committed yet
    bool settings_ask;
    bool granted;
  } cases[] = {
      {nullptr, false, false},
      {nullptr, true, false},
      {"file:///opt/app/index.html", false, false},
      {"file:///opt/app/index.html", true, true},
      {"https://remote.example/", true, false},
      {"data:text/html,hi", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document ? c.document : "(start)") +
                 (c.settings_ask ? " asking" : ""));
    if (c.document)
      Commit(c.document);
    services_.settings_grant_local_access = c.settings_ask;
    const content::WebPreferences prefs = Override(&services_);
    EXPECT_EQ(prefs.allow_universal_access_from_file_urls, c.granted);
    EXPECT_EQ(prefs.allow_file_access_from_file_urls, c.granted);
    EXPECT_EQ(prefs.javascript_can_access_clipboard, c.granted);
    EXPECT_EQ(prefs.dom_paste_enabled, c.granted);
  }
}

// The page asks the embedder again after each main-frame commit, so a page that navigates from
// its own document to a remote one loses what it had.
TEST_F(PagePolicyTest, PageRecomputesItsPreferencesThroughTheClient) {
  content::ContentClient content_client;
  EmbedderBrowserClient client;
  content_client.set_browser(&client);
  content::SetContentClient(&content_client);
  client.SetPageServicesLink(&services_);
  services_.settings_grant_local_access = true;

  Commit("file:///opt/app/index.html");
  EXPECT_TRUE(page_->GetWebPreferences().javascript_can_access_clipboard);
  Commit("https://remote.example/");
  // The commit above changed only what the frame reports, so the page is told to recompute. The
  // settings still ask for clipboard access at this point, so a false below can come only from the
  // policy's last step.
  page_->NotifyPreferencesChanged();
  EXPECT_FALSE(page_->GetWebPreferences().javascript_can_access_clipboard);
  // The content client and the browser client are locals, so the global pointer to them is cleared
  // before they go out of scope.
  content::SetContentClient(nullptr);
}

TEST_F(PagePolicyTest, ExternalProtocolOpensTheEscapedUrlOnlyWhenGranted) {
  Commit("file:///opt/app/index.html");
  ExternalProtocolHandle(url::Url("app-handler:open this"), Getter(), main_frame_,
                         /*user_gesture=*/true, &services_);
  // Asked on a task of its own, not inside the navigation's call.
  EXPECT_TRUE(services_.asked.empty());
  base::RunLoop().RunUntilIdle();
  ASSERT_EQ(services_.asked.size(), 1u);
  // The question shows the URL's own text, while the next check expects the escaped form that was
  // opened, with the space as %20.
  EXPECT_EQ(services_.asked[0], url::Url("app-handler:open this").href() + " gesture");
  EXPECT_EQ(services_.opened, std::vector<std::string>{"app-handler:open%20this"});

  // The second round repeats the call with a refusal: asked grows from 1 to 2, while opened stays
  // at 1.
  services_.grant = false;
  ExternalProtocolHandle(url::Url("app-handler:again"), Getter(), main_frame_,
                         /*user_gesture=*/false, &services_);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(services_.asked.size(), 2u);
  EXPECT_EQ(services_.opened.size(), 1u) << "a refused permission opens nothing";
}

// The child is destroyed between posting and running, so the lookup of {7, 2} finds nothing and
// the main frame, {7, 1}, stands in. A task that held the frame's pointer would be using freed
// memory here.
TEST_F(PagePolicyTest, ExternalProtocolWithAGoneInitiatorAsksForTheMainFrame) {
  auto child =
      std::make_unique<content::FrameHost>(page_.get(), main_frame_, content::GlobalFrameId{7, 2});
  ExternalProtocolHandle(url::Url("app-handler:x"), Getter(), child.get(), false, &services_);
  child.reset();
  base::RunLoop().RunUntilIdle();
  ASSERT_EQ(services_.asked_frames.size(), 1u);
  EXPECT_EQ(services_.asked_frames[0], main_frame_);
}

// The getter answers null, as it would for a page closed before the task ran, and the task has to
// stop before it reaches the services.
TEST_F(PagePolicyTest, ExternalProtocolOfAGonePageAsksNothing) {
  ExternalProtocolHandle(url::Url("app-handler:x"),
                         base::BindRepeating([]() -> content::PageContents* { return nullptr; }),
                         nullptr, true, &services_);
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(services_.asked.empty());
  EXPECT_TRUE(services_.opened.empty());
}

TEST_F(PagePolicyTest, NotificationPermissionAnswers) {
  // The second answer is whether the page's audio was muted when it asked.
  struct Case {
    // In no_services and no_helper the page is muted, yet muted_answer is false: a refusal given
    // for want of someone to ask is (false, false). In refused_muted the helper did answer, so the
    // mute is reported truthfully along with the refusal.
    const char* name;
    bool link;
    bool has_helper;
    bool grant;
    bool muted;
    bool allowed;
    bool muted_answer;
  } cases[] = {
      {"no_services", false, true, true, true, false, false},
      {"no_helper", true, false, true, true, false, false},
      {"granted_audible", true, true, true, false, true, false},
      {"granted_muted", true, true, true, true, true, true},
      {"refused_muted", true, true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_.has_helper = c.has_helper;
    services_.grant = c.grant;
    page_->SetAudioMuted(c.muted);
    int answers = 0;
    // Both results start as the opposite of what is expected, so a callback that never runs cannot
    // pass by accident.
    bool allowed = !c.allowed;
    bool muted = !c.muted_answer;
    NotificationPermissionRequest(main_frame_,
                                  base::BindOnce(
                                      [](int* answers, bool* allowed, bool* muted, bool a, bool m) {
                                        ++*answers;
                                        *allowed = a;
                                        *muted = m;
                                      },
                                      &answers, &allowed, &muted),
                                  c.link ? &services_ : nullptr);
    // Exactly one answer: in no_helper this also shows that the dropped answer and the refusal
    // after it do not both count.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(allowed, c.allowed);
    EXPECT_EQ(muted, c.muted_answer);
  }
}

}  // namespace
}  // namespace brindlex
