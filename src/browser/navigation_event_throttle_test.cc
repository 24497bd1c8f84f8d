/*
 * Runs navigations through a page whose browser client installs NavigationEventThrottle, then
 * checks which events were emitted and how the navigation finished. The fake contents object logs
 * the events and answers the veto from its sets, while the page recorder supplies the finish line.
 * The load and click helpers run the loop until idle, so a test can read both results as soon as
 * the helper returns. Both logs accumulate, so tests that loop over cases clear them before each
 * one.
 */
#include "src/browser/navigation_event_throttle.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/navigator.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_transition.h"
#include "engine/content/testing/page_event_recorder.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/content/url_loader_factory.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

// Records the navigation events and prevents those it is told to.
class FakeContentsObject : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override { std::move(reply).Run(0); }
  // The order matters: the event is logged before anything can stop or veto the navigation, so a
  // test sees it in either case.
  bool EmitNavigationEvent(std::string_view event_name,
                           content::NavigationHandle* navigation) override {
    // Reads all it needs from the navigation now, because the stop below may end it. A URL without
    // a file name leaves two spaces in the line, as in "will-navigate  main".
    events.push_back(std::string(event_name) + " " + navigation->GetURL().ExtractFileName() +
                     (navigation->IsInMainFrame() ? " main" : " child"));
    if (stop_page_on.count(std::string(event_name)))
      navigation->GetPageContents()->Stop();
    // Uses only this object's own set, so the answer does not depend on the navigation still being
    // there after a stop.
    return prevent.count(std::string(event_name)) != 0;
  }

  std::vector<std::string> events;
  // Names of the events whose default is prevented; the throttle turns that answer into a cancel.
  std::set<std::string> prevent;
  // Names of the events during which the listener stops the page, which is a different way to end
  // a navigation than preventing the event.
  std::set<std::string> stop_page_on;
};

class EventThrottleClient : public content::ContentBrowserClient {
 public:
  // Makes a new throttle for each navigation and hands over its ownership, so a throttle never
  // serves two navigations.
  std::vector<std::unique_ptr<content::NavigationThrottle>> CreateThrottlesForNavigation(
      content::NavigationHandle* navigation) override {
    std::vector<std::unique_ptr<content::NavigationThrottle>> throttles;
    throttles.push_back(std::make_unique<NavigationEventThrottle>(navigation));
    return throttles;
  }
};

// "redirect-event-test:<url>" redirects to <url>.
class RedirectingFactory : public content::URLLoaderFactory {
 public:
  // Claims this one scheme only, which leaves the tests' file URLs to other factories.
  bool CanServe(const content::ResourceRequest& request) override {
    return request.url.scheme() == "redirect-event-test";
  }
  void Load(const content::ResourceRequest& request, Callback callback) override {
    content::URLLoaderResult result;
    result.head.redirect_url = url::Url(url::PercentDecode(request.url.path()));
    std::move(callback).Run(std::move(result));
  }
};

class NavigationEventThrottleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    for (const char* name : {"a.html", "b.html"})
      ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append(name), "<title>t</title>"));
    // The client has to be in place before a test navigates, since it is what supplies the
    // throttle under test.
    client_.set_browser(&browser_client_);
    content::SetContentClient(&client_);
    content::GetURLLoaderFactoryChain(nullptr)->AddFactory(std::make_unique<RedirectingFactory>());
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    recorder_ = std::make_unique<content::PageEventRecorder>(page_.get());
    // The throttle looks up its contents object through the page, so without this step no event
    // would be emitted.
    ContentsObjectAttach(page_.get(), &contents_object_);
  }
  void TearDown() override {
    // The page is null when an assertion in SetUp failed before creating it, and TearDown runs
    // even then.
    if (page_)
      ContentsObjectDetach(page_.get(), &contents_object_);
    // The recorder was built on a raw pointer to the page, so it goes first. The loop then runs
    // whatever the page's destruction posted, before the render process hosts are destroyed.
    recorder_.reset();
    page_.reset();
    base::RunLoop().RunUntilIdle();
    content::DestroyOwnedRenderProcessHostsForTesting();
    // The global pointer refers to a member of this fixture and must not outlive it.
    content::SetContentClient(nullptr);
  }

  std::string FileUrl(const char* name) const {
    return "file://" + temp_dir_.GetPath().Append(name).value();
  }
  // The application's own load: typed, not from the page.
  void LoadTyped(const std::string& url) {
    content::LoadURLParams params{url::Url(url)};
    params.transition_type = content::kPageTransitionTyped;
    ASSERT_TRUE(page_->GetController().LoadURLWithParams(params));
    base::RunLoop().RunUntilIdle();
  }
  // A load the browser starts with `transition`, as the application's loads and history do.
  void LoadWithTransition(const std::string& url, uint32_t transition) {
    content::LoadURLParams params{url::Url(url)};
    // Or-ing a qualifier onto a core transition gives a plain integer, hence the cast back to the
    // enum.
    params.transition_type = static_cast<content::PageTransition>(transition);
    ASSERT_TRUE(page_->GetController().LoadURLWithParams(params));
    base::RunLoop().RunUntilIdle();
  }
  // What the page asks for itself: a link in `frame`.
  void ClickLink(content::FrameHost* frame, const std::string& url) {
    // Enters through the navigator on behalf of a frame, not through the controller as the
    // application's loads do. This is how a test gets a navigation that counts as the page's own.
    page_->navigator().OnBeginNavigation(frame, url::Url(url), false, false);
    base::RunLoop().RunUntilIdle();
  }
  // Takes the recorder's log and keeps the last finish line, or an empty string if there was none.
  // Because the log is taken, calling this and ignoring the result discards what earlier
  // navigations left behind.
  std::string LastFinish() {
    std::string last;
    for (const std::string& line : recorder_->TakeLog()) {
      if (line.starts_with("DidFinishNavigation"))
        last = line;
    }
    return last;
  }

  // Declared first and so destroyed last: the members below may still need the main thread's task
  // executor while they go.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  content::TestRendererFactory renderers_;
  content::ContentClient client_;
  EventThrottleClient browser_client_;
  std::unique_ptr<content::PageContents> page_;
  std::unique_ptr<content::PageEventRecorder> recorder_;
  // Not owned by the page; TearDown detaches it before the page is destroyed.
  FakeContentsObject contents_object_;
};

// A typed transition is not one a page can trigger, so WillStartRequest proceeds without emitting.
// WillRedirectRequest does not ask who started the navigation, which is why the second load is
// heard.
TEST_F(NavigationEventThrottleTest, TheApplicationsOwnLoadsHaveNoStartEvents) {
  LoadTyped(FileUrl("a.html"));
  EXPECT_EQ(LastFinish(), "DidFinishNavigation committed");
  EXPECT_TRUE(contents_object_.events.empty());
  // Its redirects are still heard.
  LoadTyped("redirect-event-test:" + FileUrl("b.html"));
  // At the redirect stage the navigation already carries its target, so the line names b.html and
  // not the redirecting URL.
  EXPECT_EQ(contents_object_.events, (std::vector<std::string>{"will-redirect b.html main"}));
}

// A load the browser starts is the page's own when its core transition is one a page can cause
// (qualifier bits aside) and the page has a live document that could have caused it.
TEST_F(NavigationEventThrottleTest, ABrowserStartedLoadIsThePagesByItsTransition) {
  const std::vector<std::string> start_events = {"will-frame-navigate b.html main",
                                                 "will-navigate b.html main"};
  // No document yet: nothing on the page could have clicked.
  LoadWithTransition(FileUrl("a.html"), content::kPageTransitionLink);
  // The transition alone would qualify, but the main frame has no live document yet, so
  // IsPageInitiated answers false. This load also provides the live document that the cases below
  // rely on.
  EXPECT_TRUE(contents_object_.events.empty());

  // The history case shows the core mask at work: the forward-back qualifier is masked off, the
  // link transition remains, and the load counts as the page's. Typed, reload, generated and
  // bookmark fall to the default branch and emit nothing.
  const struct {
    const char* name;
    uint32_t transition;
    bool page_initiated;
  } cases[] = {
      {"link", content::kPageTransitionLink, true},
      {"link from history", content::kPageTransitionLink | content::kPageTransitionForwardBack,
       true},
      {"form", content::kPageTransitionFormSubmit, true},
      {"manual sub-frame", content::kPageTransitionManualSubframe, true},
      {"typed", content::kPageTransitionTyped, false},
      {"reload", content::kPageTransitionReload, false},
      {"generated", content::kPageTransitionGenerated, false},
      {"bookmark", content::kPageTransitionAutoBookmark, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    contents_object_.events.clear();
    LoadWithTransition(FileUrl("b.html"), c.transition);
    EXPECT_EQ(contents_object_.events,
              c.page_initiated ? start_events : std::vector<std::string>());
  }
}

// Error -3 is net::ERR_ABORTED, the result of a cancelled check. Preventing will-frame-navigate
// returns before will-navigate is emitted, so that case expects one event; preventing
// will-navigate expects both.
TEST_F(NavigationEventThrottleTest, MainFrameLinksEmitBothStartEventsAndEitherCancels) {
  LoadTyped(FileUrl("a.html"));
  struct Case {
    const char* prevent;
    std::vector<std::string> events;
    const char* finish;
  } cases[] = {
      {"",
       {"will-frame-navigate b.html main", "will-navigate b.html main"},
       "DidFinishNavigation committed"},
      {"will-frame-navigate",
       {"will-frame-navigate b.html main"},
       "DidFinishNavigation not-committed error=-3"},
      {"will-navigate",
       {"will-frame-navigate b.html main", "will-navigate b.html main"},
       "DidFinishNavigation not-committed error=-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prevent);
    contents_object_.events.clear();
    contents_object_.prevent = {c.prevent};
    // Discards the previous navigation's finish line, so the check below can only see this
    // click's.
    LastFinish();
    ClickLink(page_->GetPrimaryMainFrame(), FileUrl("b.html"));
    EXPECT_EQ(contents_object_.events, c.events);
    EXPECT_EQ(LastFinish(), c.finish);
  }
}

// For a child frame the throttle returns right after the frame event, so will-navigate is missing
// whether or not the first event was prevented. The veto itself still works there.
TEST_F(NavigationEventThrottleTest, SubFrameLinksEmitOnlyTheFrameEvent) {
  LoadTyped(FileUrl("a.html"));
  const int routing_id = page_->navigator().OnCreateChildFrame(page_->GetPrimaryMainFrame(), "c");
  // Stops here if no child was made, because the next line takes the first child without checking
  // that there is one.
  ASSERT_NE(routing_id, -1);
  content::FrameHost* child = page_->GetRootNode()->children().front()->current_frame_host();
  for (bool prevent : {false, true}) {
    contents_object_.events.clear();
    contents_object_.prevent =
        prevent ? std::set<std::string>{"will-frame-navigate"} : std::set<std::string>{};
    LastFinish();
    ClickLink(child, FileUrl("b.html"));
    EXPECT_EQ(contents_object_.events,
              (std::vector<std::string>{"will-frame-navigate b.html child"}));
    EXPECT_EQ(LastFinish(), prevent ? "DidFinishNavigation not-committed error=-3"
                                    : "DidFinishNavigation committed");
  }
}

// The redirect stage, for a link and for the application's own load: a prevented redirect
// cancels with the aborted error, one let go arrives.
TEST_F(NavigationEventThrottleTest, TheRedirectStageCancelsOnlyWhenPrevented) {
  // Gives the page a live document before the cases start.
  LoadTyped(FileUrl("a.html"));
  // The start events name the redirecting URL, which has no file name.
  struct Case {
    // Chooses between the page's link and the application's typed load. Only the link has start
    // events, yet both hear the redirect and both can be cancelled at it.
    bool by_link;
    bool prevent;
    std::vector<std::string> events;
    const char* finish;
  } cases[] = {
      {true,
       false,
       {"will-frame-navigate  main", "will-navigate  main", "will-redirect b.html main"},
       "DidFinishNavigation committed"},
      {true,
       true,
       {"will-frame-navigate  main", "will-navigate  main", "will-redirect b.html main"},
       "DidFinishNavigation not-committed error=-3"},
      {false, false, {"will-redirect b.html main"}, "DidFinishNavigation committed"},
      {false, true, {"will-redirect b.html main"}, "DidFinishNavigation not-committed error=-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.by_link ? "link" : "load") + (c.prevent ? ", prevented" : ""));
    contents_object_.events.clear();
    // Only the redirect is ever prevented, so the start events of the link cases let the
    // navigation through to that stage.
    contents_object_.prevent =
        c.prevent ? std::set<std::string>{"will-redirect"} : std::set<std::string>{};
    LastFinish();
    const std::string url = "redirect-event-test:" + FileUrl("b.html");
    if (c.by_link)
      ClickLink(page_->GetPrimaryMainFrame(), url);
    else
      LoadTyped(url);
    EXPECT_EQ(contents_object_.events, c.events);
    EXPECT_EQ(LastFinish(), c.finish);
  }
}

// Nothing is prevented here, so the error comes from the stop and not from a veto. The stop ends
// the navigation and its throttle inside the first event; the throttle notices through its weak
// pointer and returns without emitting will-navigate.
TEST_F(NavigationEventThrottleTest, AListenerThatStopsThePageEndsTheNavigationSafely) {
  LoadTyped(FileUrl("a.html"));
  contents_object_.stop_page_on = {"will-frame-navigate"};
  ClickLink(page_->GetPrimaryMainFrame(), FileUrl("b.html"));
  EXPECT_EQ(contents_object_.events, (std::vector<std::string>{"will-frame-navigate b.html main"}));
  EXPECT_EQ(LastFinish(), "DidFinishNavigation not-committed error=-3");
}

TEST_F(NavigationEventThrottleTest, APageWithoutAContentsObjectHearsNothing) {
  LoadTyped(FileUrl("a.html"));
  ContentsObjectDetach(page_.get(), &contents_object_);
  // Preventing all three events would cancel the navigation at its first check if the object were
  // still asked. The redirecting URL takes the navigation through both checks, and each proceeds
  // when the lookup finds no contents object.
  contents_object_.prevent = {"will-frame-navigate", "will-navigate", "will-redirect"};
  ClickLink(page_->GetPrimaryMainFrame(), "redirect-event-test:" + FileUrl("b.html"));
  EXPECT_TRUE(contents_object_.events.empty());
  EXPECT_EQ(LastFinish(), "DidFinishNavigation committed");
}

}  // namespace
}  // namespace brindlex
