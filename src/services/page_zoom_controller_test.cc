/*
 * Drives PageZoomController through page loads from a local HTTP server with test renderers, and
 * checks the levels, modes and observer events that come of it. The fixture makes pages with a
 * controller attached, loads them by spinning the message loop, and the tests then change the zoom
 * and compare recorded event strings. The pages of a test share one browser context and so one
 * host zoom map: a level kept for a host outlives the page that set it until StartOver() resets
 * it. Loads can raise events too, so observers are added after the load or emptied before the step
 * under test.
 */
#include "src/services/page_zoom_controller.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/browser_context.h"
#include "engine/content/frame_host.h"
#include "engine/content/host_zoom_map.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/net/testing/test_http_server.h"
#include "gtest/gtest.h"

namespace brindlex {
namespace {

// In memory and without a directory. The fixture owns one, so each test begins with a new context
// and its own zoom map.
class TestContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// Every event a controller's observers hear, as "old->new temporary|kept mode".
class RecordingZoomObserver : public PageZoomObserver {
 public:
  explicit RecordingZoomObserver(PageZoomController* controller) : controller_(controller) {
    controller_->AddPageZoomObserver(this);
  }
  ~RecordingZoomObserver() override {
    // A controller that went first has cleared the pointer through OnZoomControllerGone();
    // removing the observer from it then would touch a destroyed object.
    if (controller_)
      controller_->RemovePageZoomObserver(this);
  }

  // The returned vector is move-constructed from events_, which leaves events_ empty, so each call
  // gives only the events since the previous one.
  std::vector<std::string> Take() { return std::move(events_); }

  void OnZoomChanged(const ZoomChangeEvent& event) override {
    // A change from 0 to 2 kept for the host in the default mode reads "0->2 kept 0". %g drops
    // trailing zeros but keeps six significant digits, so 1.0005 stays distinct from 1.
    events_.push_back(Format(event.old_level) + "->" + Format(event.new_level) +
                      (event.temporary ? " temporary " : " kept ") +
                      std::to_string(static_cast<int>(event.zoom_mode)));
  }
  void OnZoomControllerGone(PageZoomController* controller) override { controller_ = nullptr; }

 private:
  static std::string Format(double level) {
    char text[16];
    std::snprintf(text, sizeof(text), "%g", level);
    return text;
  }

  PageZoomController* controller_;
  std::vector<std::string> events_;
};

class PageZoomControllerTest : public testing::Test {
 protected:
  PageZoomControllerTest()
      : server_([](const net::testing::ReceivedRequest&) {
          return net::testing::HttpResponse(200, "OK", {{"Content-Type", "text/html"}},
                                            "<title>t</title><p>page");
        }) {}
  // The pages go first, then the loop runs whatever tasks their end posted, and only then are the
  // render process hosts destroyed; context_ and executor_ are still alive throughout.
  ~PageZoomControllerTest() override {
    pages_.clear();
    RunUntilIdle();
    content::DestroyOwnedRenderProcessHostsForTesting();
  }

  void RunUntilIdle() { base::RunLoop().RunUntilIdle(); }
  // Polls `done` between one-millisecond runs of the loop, at most 2000 times, so a condition that
  // never holds fails after some two seconds instead of hanging. `done` is evaluated once more for
  // the result and must have no side effects.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      base::RunLoop run_loop;
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(1));
      run_loop.Run();
    }
    return done();
  }

  // "http://<host>:<port><path>" of the test's server.
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return server_.Url(path, host);
  }

  // A page with its controller; nothing loaded yet.
  content::PageContents* MakePage() {
    // pages_ owns the page. The raw pointer returned survives growth of the vector but dangles
    // after StartOver().
    pages_.push_back(content::PageContents::Create(content::PageContents::CreateParams(&context_)));
    PageZoomController::GetOrCreateForPage(pages_.back().get());
    return pages_.back().get();
  }

  // A fresh start for the next case: no pages, and no level kept for any host.
  void StartOver() {
    // The pages go before the levels are reset, so no page or controller of the last case reacts
    // to the reset. A test that uses a further host must add it to the list below.
    pages_.clear();
    RunUntilIdle();
    content::HostZoomMap* map = context_.GetDefaultStoragePartition()->GetHostZoomMap();
    for (const char* host : {"127.0.0.1", "localhost"})
      map->SetZoomLevelForHost(host, map->GetDefaultZoomLevel());
  }

  // Loads `url` and waits until the page shows it and stopped loading.
  void Load(content::PageContents* page, const std::string& url) {
    // A failed ASSERT leaves only this function; the calling test goes on with a page that is not
    // loaded.
    ASSERT_TRUE(page->GetController().LoadURL(url::Url(url)));
    ASSERT_TRUE(RunUntil([&] {
      // The committed URL must equal `url` character for character. The live frame is waited for
      // because SetPageZoomLevel() returns false without one.
      return !page->IsLoading() && page->GetLastCommittedURL().href() == url &&
             page->GetPrimaryMainFrame()->IsRenderFrameLive();
    }));
  }
  content::PageContents* LoadedPage(const std::string& url) {
    content::PageContents* page = MakePage();
    Load(page, url);
    return page;
  }

  // Not null for pages from MakePage(), which attaches the controller at once.
  static PageZoomController* Zoom(content::PageContents* page) {
    return PageZoomController::FromPage(page);
  }

  // Destruction runs in reverse order: pages_ before the context_ that its pages were created
  // with, and executor_ last.
  base::SingleThreadTaskExecutor executor_;
  content::TestRendererFactory renderers_;
  net::testing::TestHttpServer server_;
  TestContext context_;
  std::vector<std::unique_ptr<content::PageContents>> pages_;
};

TEST_F(PageZoomControllerTest, PagesOfOneHostFollowEachOtherInTheDefaultModeOnly) {
  struct Case {
    const char* name;
    PageZoomModeKind mode;
    double second_page_level;
    std::vector<std::string> first_page_events;
  } cases[] = {
      // One event, when the map reports the level it now keeps for the host.
      {"default", PageZoomModeKind::kDefault, 2, {"0->2 kept 0"}},
      // The map's report of the frame's temporary level, then the temporary change itself.
      {"isolated", PageZoomModeKind::kIsolated, 0, {"0->2 kept 1", "0->2 temporary 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    content::PageContents* first = MakePage();
    content::PageContents* second = MakePage();
    content::PageContents* other_host = MakePage();
    Load(first, Url("/a"));
    Load(second, Url("/b"));
    Load(other_host, Url("/a", "localhost"));
    // The mode is set before the observer is added, so the switch itself is not among the recorded
    // events.
    Zoom(first)->SetPageZoomMode(c.mode);
    RecordingZoomObserver first_observer(Zoom(first));

    EXPECT_TRUE(Zoom(first)->SetPageZoomLevel(2));
    // No loop runs between the call and this check, so the events have to arrive within
    // SetPageZoomLevel() itself.
    EXPECT_EQ(first_observer.Take(), c.first_page_events);
    EXPECT_DOUBLE_EQ(Zoom(first)->GetPageZoomLevel(), 2);
    EXPECT_DOUBLE_EQ(Zoom(second)->GetPageZoomLevel(), c.second_page_level);
    EXPECT_DOUBLE_EQ(Zoom(other_host)->GetPageZoomLevel(), 0);
    // The level is the host's, not the document's: the next document of the host has it too.
    Load(second, Url("/c"));
    EXPECT_DOUBLE_EQ(Zoom(second)->GetPageZoomLevel(), c.second_page_level);
  }
}

TEST_F(PageZoomControllerTest, TheManualModeKeepsTheLevelAndLeavesThePageAlone) {
  content::PageContents* page = LoadedPage(Url("/a"));
  content::HostZoomMap* map = content::HostZoomMap::GetForPage(page);
  Zoom(page)->SetPageZoomMode(PageZoomModeKind::kManual);
  RecordingZoomObserver observer(Zoom(page));
  EXPECT_TRUE(Zoom(page)->SetPageZoomLevel(1.0));
  // 0.0005 from the current level is within the zoom tolerance: the call succeeds but raises no
  // event. The level stays 1 rather than 1.0005, as the next event's "1->1.5" shows.
  EXPECT_TRUE(Zoom(page)->SetPageZoomLevel(1.0005));
  EXPECT_TRUE(Zoom(page)->SetPageZoomLevel(1.5));
  EXPECT_EQ(observer.Take(), (std::vector<std::string>{"0->1 temporary 2", "1->1.5 temporary 2"}));
  EXPECT_DOUBLE_EQ(Zoom(page)->GetPageZoomLevel(), 1.5);
  EXPECT_DOUBLE_EQ(map->GetZoomLevel(page), 0) << "the page keeps its rendering";
  EXPECT_FALSE(map->HasZoomLevel("http", "127.0.0.1"));
}

TEST_F(PageZoomControllerTest, TheDisabledModeRefusesAndLeavingItForManualTellsAtOnce) {
  content::PageContents* page = LoadedPage(Url("/a"));
  content::HostZoomMap* map = content::HostZoomMap::GetForPage(page);
  int map_changes = 0;
  // The callback holds a raw pointer to map_changes. The subscription is declared after the
  // counter, so it ends first and no report can reach a dead counter.
  base::CallbackListSubscription counting = map->AddZoomLevelChangedCallback(base::BindRepeating(
      [](int* count, const content::HostZoomMap::ZoomLevelChange&) { ++*count; }, &map_changes));
  Zoom(page)->SetPageZoomMode(PageZoomModeKind::kDisabled);
  EXPECT_FALSE(Zoom(page)->SetPageZoomLevel(3));
  EXPECT_DOUBLE_EQ(Zoom(page)->GetPageZoomLevel(), 0);

  // Counts from here on, so that only the switch to manual is measured and not the one to
  // disabled.
  map_changes = 0;
  RecordingZoomObserver observer(Zoom(page));
  Zoom(page)->SetPageZoomMode(PageZoomModeKind::kManual);
  // The level stays 0, yet the observers must learn of the new mode. As the map reports nothing
  // here, the controller has to send this event itself rather than leave it pending.
  EXPECT_EQ(observer.Take(), std::vector<std::string>{"0->0 kept 2"});
  EXPECT_EQ(map_changes, 0);
}

TEST_F(PageZoomControllerTest, ALevelNeedsALiveCommittedPageInTheDefaultMode) {
  content::PageContents* page = MakePage();
  RecordingZoomObserver observer(Zoom(page));
  EXPECT_FALSE(Zoom(page)->SetPageZoomLevel(2)) << "no live main frame";
  Load(page, Url("/a"));
  // Drops what the load raised, leaving only the event of the level change below.
  observer.Take();
  EXPECT_TRUE(Zoom(page)->SetPageZoomLevel(2));
  EXPECT_EQ(observer.Take(), std::vector<std::string>{"0->2 kept 0"});
}

// Factors become logarithmic levels to the base 1.2: 1.2 gives 1, and 2.0 would give about 3.8 if
// the host's own 0.5 did not win. 0.0015 and 0 lie 0.0005 and 0.001 from kZoomFactorNotSet, both
// within the tolerance, so the page stays at 0.
TEST_F(PageZoomControllerTest, TheDefaultFactorAppliesToNewDocumentsUnlessTheHostHasALevel) {
  struct Case {
    const char* name;
    double factor;
    // A level the host already has (0: none).
    double host_level;
    double expected_level;
  } cases[] = {
      {"never set", kZoomFactorNotSet, 0, 0},
      {"within the tolerance of never set", 0.0015, 0, 0},
      {"zero counts as never set", 0, 0, 0},
      {"a factor of 1.2 is level 1", 1.2, 0, 1},
      {"a level chosen for the host wins", 2.0, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    content::PageContents* page = MakePage();
    if (c.host_level != 0)
      content::HostZoomMap::GetForPage(page)->SetZoomLevelForHost("127.0.0.1", c.host_level);
    // Has to come before the load, because the factor is applied when a new document arrives.
    Zoom(page)->SetDefaultZoomFactor(c.factor);
    Load(page, Url("/a"));
    // Compared with a margin, since the level comes from a floating-point logarithm.
    EXPECT_NEAR(Zoom(page)->GetPageZoomLevel(), c.expected_level, 1e-9);
  }
}

TEST_F(PageZoomControllerTest, OnlyANewDocumentReturnsIsolatedZoomToTheHostsLevel) {
  content::PageContents* page = LoadedPage(Url("/a"));
  // A host level other than 0 tells a return to the host's level apart from a mere reset to 0.
  content::HostZoomMap::GetForPage(page)->SetZoomLevelForHost("127.0.0.1", 0.5);
  Zoom(page)->SetPageZoomMode(PageZoomModeKind::kIsolated);
  ASSERT_TRUE(Zoom(page)->SetPageZoomLevel(2));
  RecordingZoomObserver observer(Zoom(page));

  content::FrameHost* main_frame = page->GetPrimaryMainFrame();
  // Reports a fragment navigation to the process host as a renderer would: the URL changes while
  // the document stays.
  main_frame->GetProcess()->DidNavigateSameDocument(main_frame->GetRoutingID(), Url("/a#part"),
                                                    /*replace=*/false);
  RunUntilIdle();
  // Without proof that the navigation was committed, the three checks below would pass even if
  // nothing had happened.
  ASSERT_EQ(page->GetLastCommittedURL().href(), Url("/a#part"));
  EXPECT_EQ(Zoom(page)->zoom_mode(), PageZoomModeKind::kIsolated);
  EXPECT_DOUBLE_EQ(Zoom(page)->GetPageZoomLevel(), 2);
  EXPECT_EQ(observer.Take(), std::vector<std::string>{}) << "a same-document navigation";

  Load(page, Url("/b"));
  EXPECT_EQ(Zoom(page)->zoom_mode(), PageZoomModeKind::kDefault);
  EXPECT_DOUBLE_EQ(Zoom(page)->GetPageZoomLevel(), 0.5);
  // The host's level as the map reports it back, then the page's state after the new document.
  EXPECT_EQ(observer.Take(), (std::vector<std::string>{"2->0.5 kept 0", "0.5->0.5 kept 0"}));
}

// Three levels compete: the guest's host has 0, its default factor of 2.0 would give about 3.8,
// and the embedder's temporary level is 1.5. The guest is on another host than its embedder, so
// 1.5 cannot have come through a shared host level.
TEST_F(PageZoomControllerTest, AGuestTakesItsEmbeddersTemporaryLevelAfterEachNavigation) {
  content::PageContents* embedder = LoadedPage(Url("/embedder"));
  content::PageContents* guest = MakePage();
  Zoom(guest)->SetEmbedderZoomController(Zoom(embedder));
  Zoom(guest)->SetDefaultZoomFactor(2.0);
  Zoom(embedder)->SetTemporaryZoomLevel(1.5);
  Load(guest, Url("/guest", "localhost"));
  EXPECT_DOUBLE_EQ(Zoom(guest)->GetPageZoomLevel(), 1.5);
  EXPECT_TRUE(content::HostZoomMap::GetForPage(guest)->UsesTemporaryZoomLevel(
      guest->GetPrimaryMainFrame()->GetGlobalId()));
  // The link is not owned, so it is cut before the pages are destroyed, when the embedder may go
  // before its guest.
  Zoom(guest)->SetEmbedderZoomController(nullptr);
}

}  // namespace
}  // namespace brindlex
