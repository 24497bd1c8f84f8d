/*
 * Drives a page contents from load to close inside one process and checks, mostly by comparing
 * logs, which notifications and delegate calls come out and in what order. The fixture serves
 * pages from a temporary directory, stands test renderers in for real processes and records
 * observer events. Tests either navigate through the controller or call the process host directly,
 * as a renderer's message would. Replies and commits that arrive later need the run loop, so a
 * test acts, runs the loop, then takes the log. Taking a log empties it, which is how setup noise
 * is dropped before the step under test.
 */
#include "engine/content/page_contents.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/page_event_recorder.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/net/testing/test_http_server.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Writes down the closing and console calls it gets, so that a test can compare the order in which
// the page asked them. It can also answer the before-unload dialog in place of the engine.
class RecordingDelegate : public PageContentsDelegate {
 public:
  std::vector<std::string> log;
  // Combined with the page's own answer by "and": false vetoes an unload that the page agreed to,
  // while true cannot force one that the page refused.
  bool allow_unload = true;
  // The before-unload dialog's answer; unset: the engine's own (stay).
  std::optional<bool> leave_anyway;

  void RunBeforeUnloadDialog(PageContents* source,
                             FrameHost* frame,
                             bool is_reload,
                             DialogCallback callback) override {
    // With no answer set, the base class runs the callback with false and nothing is logged. A
    // test that leaves `leave_anyway` unset therefore sees just "BeforeUnloadFired stay", with no
    // dialog line before it.
    if (!leave_anyway) {
      PageContentsDelegate::RunBeforeUnloadDialog(source, frame, is_reload, std::move(callback));
      return;
    }
    log.push_back(std::string("RunBeforeUnloadDialog ") + (frame ? "main frame" : "no frame"));
    // The callback is a once-callback, so it is moved from and run a single time. An explicit
    // false here gives the page the same answer as the base class, but leaves a log line that
    // tells the two paths apart.
    std::move(callback).Run(*leave_anyway, std::u16string());
  }

  void BeforeUnloadFired(PageContents* source,
                         bool proceed,
                         bool* proceed_to_fire_unload) override {
    // Logs the answer that came in, before `allow_unload` is applied, so the log shows what the
    // page decided and not what this delegate made of it.
    log.push_back(std::string("BeforeUnloadFired ") + (proceed ? "proceed" : "stay"));
    *proceed_to_fire_unload = proceed && allow_unload;
  }
  void CloseContents(PageContents* source) override { log.push_back("CloseContents"); }
  bool DidAddMessageToConsole(PageContents* source,
                              int level,
                              const std::u16string& message,
                              int line,
                              const std::u16string& source_id) override {
    log.push_back("console " + base::UTF16ToUTF8(message));
    // True tells the engine that the message was handled, which keeps it out of the engine's own
    // log.
    return true;
  }
};

// Gives a test a temporary directory with two titled pages, a renderer factory, an empty page and
// a recorder of its notifications. The page starts without a delegate; a test that sets one has to
// clear it again before the delegate goes.
class PageContentsTest : public testing::Test {
 public:
  PageContentsTest() {
    // An EXPECT, because a constructor cannot use the ASSERT macros, which return from the
    // function they stand in.
    EXPECT_TRUE(temp_dir_.CreateUniqueTempDir());
    WriteFile("a.html", "<title>A</title><p>a");
    WriteFile("b.html", "<title>B</title><p>b");
    page_ = PageContents::Create(PageContents::CreateParams(nullptr));
    observer_ = std::make_unique<PageEventRecorder>(page_.get());
  }
  ~PageContentsTest() override {
    // The recorder goes first, so it does not hear the page's destruction. The page goes next and
    // the loop then runs what its teardown posted, all before the process hosts that its frames
    // used are destroyed.
    observer_.reset();
    page_.reset();
    RunUntilIdle();
    DestroyOwnedRenderProcessHostsForTesting();
  }

  void WriteFile(const std::string& name, const std::string& contents) {
    // A failed ASSERT leaves this helper and not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append(name), contents));
  }
  url::Url FileUrl(const std::string& name) const {
    return url::Url("file://" + temp_dir_.GetPath().Append(name).value());
  }
  // Enough for the file and data pages, whose loads finish once the queued tasks have run. Tests
  // that wait for the HTTP server or for a timer use RunUntil or RunFor instead.
  void RunUntilIdle() { base::RunLoop().RunUntilIdle(); }
  // Loads `target` and runs until the page stops loading.
  void LoadAndWait(const url::Url& target) {
    ASSERT_TRUE(page_->GetController().LoadURL(target));
    RunUntilIdle();
  }
  // Keeps the loop turning for the whole delay, so timers such as the hang monitor's can fire
  // meanwhile. Sleeping on this thread would hold them up.
  void RunFor(base::TimeDelta delay) {
    base::RunLoop run_loop;
    executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(), delay);
    run_loop.Run();
  }
  // Polls `done` between one-millisecond turns of the loop, 2000 of them at the most, so a
  // condition that does not come true fails after two seconds or a little more instead of hanging
  // the test.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      base::RunLoop run_loop;
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(1));
      run_loop.Run();
    }
    // Asks once more after the loop has ended, so a condition that was true gets called a second
    // time. It has to stay true: a predicate that empties a log must keep what it took in a
    // variable outside itself.
    return done();
  }

  // Declared first and so destroyed last: the members below post to its task runner and run loops
  // on it.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  // Declared before the page, so the factory exists when the page first needs a renderer and is
  // still there while the page is torn down.
  TestRendererFactory renderers_;
  std::unique_ptr<PageContents> page_;
  std::unique_ptr<PageEventRecorder> observer_;
};

// Compares the complete log of a navigation with the expected one, so a notification that is
// extra, absent or out of place fails the case. Each case runs on a page of its own.
TEST_F(PageContentsTest, NavigationSequencesNotifyInOrder) {
  struct Case {
    const char* name;
    // Optional setup, null when the case starts from an empty page. What it causes to be logged is
    // thrown away before `act` runs.
    std::function<void(PageContentsTest*)> before;
    std::function<void(PageContentsTest*)> act;
    std::vector<std::string> expected;
  } cases[] = {
      {"first load of a page with a title",
       nullptr,
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       {"DidStartLoading", "DidStartNavigation a.html", "RenderFrameCreated main",
        "RenderViewReady", "ReadyToCommitNavigation", "RenderFrameHostChanged none",
        "NavigationEntryCommitted 0", "DidFinishNavigation committed", "TitleWasSet A",
        "DOMContentLoaded main", "DidFinishLoad main", "DidStopLoading"}},
      {"same-site navigation reuses the frame host",
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("b.html")); },
       {"DidStartLoading", "DidStartNavigation b.html", "ReadyToCommitNavigation",
        "NavigationEntryCommitted 1", "DidFinishNavigation committed", "TitleWasSet B",
        "DOMContentLoaded main", "DidFinishLoad main", "DidStopLoading"}},
      {"cross-site navigation swaps the host",
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       [](PageContentsTest* t) { t->LoadAndWait(url::Url("data:text/html,<title>D</title>")); },
       {"DidStartLoading", "DidStartNavigation data", "RenderFrameCreated main", "RenderViewReady",
        "ReadyToCommitNavigation", "RenderFrameHostChanged old", "RenderFrameDeleted main",
        "RenderViewDeleted", "NavigationEntryCommitted 1", "DidFinishNavigation committed",
        "TitleWasSet D", "DOMContentLoaded main", "DidFinishLoad main", "DidStopLoading"}},
      {"a missing file commits an error page",
       nullptr,
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("missing.html")); },
       {"DidStartLoading", "DidStartNavigation missing.html", "RenderFrameCreated main",
        "RenderViewReady", "ReadyToCommitNavigation", "RenderFrameHostChanged none",
        "NavigationEntryCommitted 0", "DidFinishNavigation committed error=-6", "DidStopLoading"}},
      {"a scheme only the platform serves goes to the browser client; the page stays",
       nullptr,
       [](PageContentsTest* t) { t->LoadAndWait(url::Url("unknown-scheme://x/")); },
       {"DidStartLoading", "DidStartNavigation unknown-scheme",
        "DidFinishNavigation not-committed error=-3", "DidStopLoading"}},
      {"stop before the response aborts",
       nullptr,
       [](PageContentsTest* t) {
         ASSERT_TRUE(t->page_->GetController().LoadURL(t->FileUrl("a.html")));
         // Stops before the loop has had a turn, so the navigation has started but no response has
         // been dealt with. That is why the expected log has no ReadyToCommitNavigation and ends
         // uncommitted.
         t->page_->Stop();
         t->RunUntilIdle();
       },
       {"DidStartLoading", "DidStartNavigation a.html",
        "DidFinishNavigation not-committed error=-3", "DidStopLoading"}},
      {"a same-document navigation reported by the page",
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       [](PageContentsTest* t) {
         // Plays the renderer's part by calling the process host directly. The log is compared
         // without running the loop, so the three notifications must have come by the time this
         // call returns; no loading events are among them, since no document is loaded.
         FrameHost* main = t->page_->GetPrimaryMainFrame();
         main->GetProcess()->DidNavigateSameDocument(main->GetRoutingID(),
                                                     t->FileUrl("a.html").href() + "#part", false);
       },
       {"DidStartNavigation a.html same-document", "NavigationEntryCommitted 1",
        "DidFinishNavigation committed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning destroys the page of the case before while its recorder is still alive. That is
    // allowed because observing ends by itself when the page goes; the recorder is replaced on the
    // next line.
    page_ = PageContents::Create(PageContents::CreateParams(nullptr));
    observer_ = std::make_unique<PageEventRecorder>(page_.get());
    if (c.before)
      c.before(this);
    // Drops what the setup logged, so the comparison starts at the navigation under test.
    observer_->TakeLog();
    c.act(this);
    EXPECT_EQ(observer_->TakeLog(), c.expected);
  }
}

TEST_F(PageContentsTest, CrossSiteNavigationKeepsTheNodeAndChangesTheProcess) {
  LoadAndWait(FileUrl("a.html"));
  // This host is deleted when the cross-site page commits, so its ids are copied out now and the
  // pointer is not used after the next load.
  FrameHost* first = page_->GetPrimaryMainFrame();
  const int node_id = first->GetFrameTreeNodeId();
  const int first_process = first->GetProcess()->GetID();
  LoadAndWait(url::Url("data:text/html,x"));
  FrameHost* second = page_->GetPrimaryMainFrame();
  // The node stands for the frame's place in the page and survives the swap; the host in it, and
  // the process behind that host, are the parts that change.
  EXPECT_EQ(second->GetFrameTreeNodeId(), node_id);
  EXPECT_NE(second->GetProcess()->GetID(), first_process);
  // A data: document has an opaque origin, which serializes as "null".
  EXPECT_EQ(second->GetLastCommittedOrigin().Serialize(), "null");
  // Back to the file site: the site's process is made again once its last frame went.
  LoadAndWait(FileUrl("b.html"));
  EXPECT_EQ(page_->GetPrimaryMainFrame()->GetFrameTreeNodeId(), node_id);
  // The file document's own origin is opaque; the site its frame shows is the file one.
  EXPECT_EQ(page_->GetPrimaryMainFrame()->GetLastCommittedOrigin().Serialize(), "null");
  EXPECT_EQ(page_->GetPrimaryMainFrame()->GetLastCommittedURLOrigin().Serialize(), "file://");
  EXPECT_EQ(page_->GetTitle(), u"B");
}

TEST_F(PageContentsTest, PagesOfOneSiteShareAProcess) {
  LoadAndWait(FileUrl("a.html"));
  // Created once the first page has its process, so the second load has one for the same site to
  // join. A second renderer would show up in the factory's count below.
  auto other = PageContents::Create(PageContents::CreateParams(nullptr));
  ASSERT_TRUE(other->GetController().LoadURL(FileUrl("b.html")));
  RunUntilIdle();
  EXPECT_EQ(other->GetPrimaryMainFrame()->GetProcess(), page_->GetPrimaryMainFrame()->GetProcess());
  EXPECT_EQ(renderers_.made_count(), 1);
}

TEST_F(PageContentsTest, BackForwardAndReloadThroughTheController) {
  NavigationController& controller = page_->GetController();
  LoadAndWait(FileUrl("a.html"));
  LoadAndWait(FileUrl("b.html"));
  ASSERT_EQ(controller.GetEntryCount(), 2);
  EXPECT_TRUE(controller.CanGoBack());
  EXPECT_FALSE(controller.CanGoForward());

  controller.GoBack();
  // GoBack() has only marked the entry as pending at this point. The last committed index moves
  // when the loop runs and the navigation commits.
  EXPECT_EQ(controller.GetPendingEntryIndex(), 0);
  RunUntilIdle();
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 0);
  // Going back moves the index and keeps the entries, which is what leaves something to go forward
  // to.
  EXPECT_EQ(controller.GetEntryCount(), 2);
  EXPECT_EQ(page_->GetTitle(), u"A");
  // The transition type holds flags next to its basic value, so the forward-back mark is tested as
  // a bit and not by equality.
  EXPECT_TRUE(controller.GetLastCommittedEntry()->GetTransitionType() & kPageTransitionForwardBack);
  EXPECT_TRUE(controller.CanGoForward());

  controller.GoForward();
  RunUntilIdle();
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 1);

  observer_->TakeLog();
  controller.Reload(ReloadType::kNormal, false);
  // Read before the loop runs, while the reload is still waiting to commit.
  EXPECT_EQ(controller.pending_reload(), ReloadType::kNormal);
  RunUntilIdle();
  // A reload commits into the entry it started from, so both the count and the index stay as they
  // were.
  EXPECT_EQ(controller.GetEntryCount(), 2);
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 1);
  std::vector<std::string> log = observer_->TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[1], "DidStartNavigation b.html");

  // A new load from the middle of the history drops the forward entries.
  controller.GoToIndex(0);
  RunUntilIdle();
  LoadAndWait(url::Url("data:text/html,c"));
  // The count is 2 both before and after: a.html stays, b.html is dropped and the data: page is
  // added. The URL check below is what tells this from a history that did not change.
  EXPECT_EQ(controller.GetEntryCount(), 2);
  EXPECT_EQ(controller.GetLastCommittedEntry()->GetURL().href(), "data:text/html,c");

  controller.PruneAllButLastCommitted();
  EXPECT_EQ(controller.GetEntryCount(), 1);
  EXPECT_FALSE(controller.CanGoBack());
}

TEST_F(PageContentsTest, ReloadOfAPostAsksForConfirmation) {
  LoadURLParams params(FileUrl("a.html"));
  // The post data makes the committed entry one whose reload would send the form again, even
  // though the page comes from a file.
  params.post_data = "x=1";
  ASSERT_TRUE(page_->GetController().LoadURLWithParams(params));
  RunUntilIdle();
  observer_->TakeLog();
  // With the repost check on, the reload stops at the question: the controller reports that it
  // needs confirmation, and the empty log shows that no navigation was started.
  page_->GetController().Reload(ReloadType::kNormal, /*check_for_repost=*/true);
  RunUntilIdle();
  EXPECT_TRUE(page_->GetController().NeedsReloadConfirmation());
  EXPECT_TRUE(observer_->TakeLog().empty());
}

// A navigation's extra headers go with its request over the network; a malformed one fails the
// navigation before anything is sent.
TEST_F(PageContentsTest, ANavigationSendsItsExtraHeaders) {
  net::testing::TestHttpServer server([](const net::testing::ReceivedRequest&) {
    return net::testing::HttpResponse(200, "OK", {{"Content-Type", "text/html"}}, "<p>hi");
  });
  // The line that ends the navigation, once it came.
  std::string finish;
  // Each call empties the recorder, so the line it looks for is kept in `finish`. Once set it
  // stays set, as RunUntil needs, because that calls the predicate again after it has come true.
  const auto finished = [&] {
    for (std::string& line : observer_->TakeLog()) {
      if (line.starts_with("DidFinishNavigation"))
        finish = std::move(line);
    }
    return !finish.empty();
  };
  LoadURLParams params(url::Url(server.Url("/")));
  // The two headers end differently, one with CR LF and one with a bare LF, and both are accepted.
  // The spaces before the second value are trimmed, so the server sees "2".
  params.extra_headers = "X-From: main\r\nX-Two:  2\n";
  ASSERT_TRUE(page_->GetController().LoadURLWithParams(params));
  ASSERT_TRUE(RunUntil(finished));
  EXPECT_EQ(finish, "DidFinishNavigation committed");
  // One request, so the headers checked next belong to this navigation.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].Header("X-From"), "main");
  EXPECT_EQ(server.requests()[0].Header("X-Two"), "2");

  // The CR between the two names is not followed by LF, so it is no line end but a control
  // character inside a value. Accepted as it is, it could slip a second header into the request.
  params.extra_headers = "X-From: main\rX-Injected: 1\n";
  ASSERT_TRUE(page_->GetController().LoadURLWithParams(params));
  // Cleared before the loop runs again; otherwise the first navigation's line would satisfy the
  // wait at once and the test would compare the old result.
  finish.clear();
  ASSERT_TRUE(RunUntil(finished));
  EXPECT_EQ(finish, "DidFinishNavigation not-committed error=-4");
  // Still the one request of the first navigation, so the second failed before it reached the
  // network.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PageContentsTest, AStoppedNavigationBreaksItsTransferOff) {
  // A document that would take the server ten seconds to send; it notes when the client goes.
  std::atomic<bool> started{false};
  // Both flags are atomic because the server's handler sets them while the test's thread polls
  // them. They are declared before the server, so they outlive it and the handler that refers to
  // them.
  std::atomic<bool> client_left{false};
  net::testing::TestHttpServer server(net::testing::StreamingResponseFunction(
      [&](const net::testing::ReceivedRequest&, const net::testing::ResponseWriter& write) {
        // The promised length is 100000 bytes, but the handler sends 3 and then at most 1000
        // spaces. The response therefore cannot complete, and the client has no reason of its own
        // to close the connection.
        started = write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
            "Content-Length: 100000\r\n\r\n<p>");
        for (int i = 0; started && i < 1000; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          // A write that fails is the one sign the handler gets that the client closed its end.
          if (!write(" ")) {
            client_left = true;
            return;
          }
        }
      }));
  ASSERT_TRUE(page_->GetController().LoadURL(url::Url(server.Url("/slow"))));
  // Waits until the head of the response was written, so that Stop() meets a transfer under way
  // and not a request still to be sent.
  ASSERT_TRUE(RunUntil([&] { return started.load(); }));
  page_->Stop();
  // The wait gives up after about two seconds, well before the ten that the handler could go on
  // for, so it passes only when the stop itself ended the transfer.
  EXPECT_TRUE(RunUntil([&] { return client_left.load(); }))
      << "the transfer ran on after its navigation was stopped";
}

// Ends the renderer in two ways, from its own side and from the host's. They differ in the status
// reported; the notifications and the recovery by reload are the same.
TEST_F(PageContentsTest, CrashAndKillReportTheStatusAndThePageLoadsAgain) {
  struct Case {
    const char* name;
    // Gets both ends of the process, and each case uses the one it needs: a crash starts in the
    // renderer, a kill at its host.
    std::function<void(TestRenderer*, RenderProcessHost*)> end;
    TerminationStatus status;
  } cases[] = {
      {"crash", [](TestRenderer* renderer, RenderProcessHost*) { renderer->Crash(); },
       TerminationStatus::kProcessCrashed},
      {"kill", [](TestRenderer*, RenderProcessHost* host) { EXPECT_TRUE(host->Shutdown()); },
       TerminationStatus::kProcessWasKilled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_ = PageContents::Create(PageContents::CreateParams(nullptr));
    observer_ = std::make_unique<PageEventRecorder>(page_.get());
    LoadAndWait(FileUrl("a.html"));
    FrameHost* main = page_->GetPrimaryMainFrame();
    observer_->TakeLog();
    c.end(renderers_.last(), main->GetProcess());
    RunUntilIdle();
    // The order matters to observers: the frame goes first, then the page hears of the process
    // with its status, and the view in that process goes last.
    EXPECT_EQ(
        observer_->TakeLog(),
        (std::vector<std::string>{"RenderFrameDeleted main",
                                  "RenderProcessGone " + std::to_string(static_cast<int>(c.status)),
                                  "RenderViewDeleted"}));
    EXPECT_TRUE(page_->IsCrashed());
    EXPECT_EQ(page_->GetCrashedStatus(), c.status);
    // The main frame host is still there after its renderer ended; it is merely not live. The page
    // can be asked for its frame in this state.
    EXPECT_FALSE(page_->GetPrimaryMainFrame()->IsRenderFrameLive());

    // The reload makes a renderer again for the same page, which clears the crashed state and
    // restores the title once the document has loaded.
    page_->GetController().Reload(ReloadType::kNormal, false);
    RunUntilIdle();
    EXPECT_FALSE(page_->IsCrashed());
    EXPECT_TRUE(page_->GetPrimaryMainFrame()->IsRenderFrameLive());
    EXPECT_EQ(page_->GetTitle(), u"A");
  }
}

TEST_F(PageContentsTest, ARendererThatDiesMidLoadFailsTheNavigation) {
  // Ends the renderer as the navigation is about to commit in it.
  class CrashOnReadyToCommit : public PageContentsObserver {
   public:
    CrashOnReadyToCommit(PageContents* page, TestRendererFactory* renderers)
        : PageContentsObserver(page), renderers_(renderers) {}
    // Runs in the narrow gap after the response has arrived and the renderer was chosen, but
    // before the document has committed.
    void ReadyToCommitNavigation(NavigationHandle* handle) override {
      // Stops observing before the crash, so the second load in this test is not crashed as well.
      // An observer may do this inside a notification.
      Observe(nullptr);
      renderers_->last()->Crash();
    }

   private:
    TestRendererFactory* const renderers_;
  } crash(page_.get(), &renderers_);
  LoadAndWait(FileUrl("a.html"));
  const std::vector<std::string> log = observer_->TakeLog();
  // Looks for the one line that matters, as the process's own notifications are mixed in with the
  // navigation's.
  EXPECT_NE(std::find(log.begin(), log.end(), "DidFinishNavigation not-committed error=-2"),
            log.end())
      << testing::PrintToString(log);
  EXPECT_FALSE(page_->IsLoading());
  LoadAndWait(FileUrl("a.html"));
  EXPECT_EQ(page_->GetTitle(), u"A");
  // One renderer that crashed and one made for the second load.
  EXPECT_EQ(renderers_.made_count(), 2);
}

TEST_F(PageContentsTest, AHungRendererTurnsUnresponsiveThenResponsive) {
  // Short enough for the hang to be reported many times over within RunUntil's two seconds or so.
  page_->set_hang_timeout(base::Milliseconds(20));
  LoadAndWait(FileUrl("a.html"));
  observer_->TakeLog();
  renderers_.last()->Hang();
  std::vector<std::string> log;
  // Adds what it takes to `log`, which lives outside the predicate. The recorder is empty after
  // the first successful call, so a predicate that looked at the recorder alone would turn false
  // again on RunUntil's last call.
  ASSERT_TRUE(RunUntil([&] {
    std::vector<std::string> more = observer_->TakeLog();
    log.insert(log.end(), more.begin(), more.end());
    return !log.empty();
  }));
  // Exactly one line: a renderer that stays hung has been reported once so far, not once per
  // probe.
  EXPECT_EQ(log, std::vector<std::string>{"Unresponsive"});
  renderers_.last()->Unhang();
  RunUntilIdle();
  EXPECT_EQ(observer_->TakeLog(), std::vector<std::string>{"Responsive"});
}

TEST_F(PageContentsTest, AnOpenDialogIsNotAHang) {
  // Keeps the dialog's answer until the test gives it.
  class HoldingDelegate : public PageContentsDelegate {
   public:
    DialogCallback held;
    void RunScriptDialog(PageContents* source,
                         FrameHost* frame,
                         mojom::DialogKind kind,
                         const std::u16string& message,
                         const std::u16string& default_prompt,
                         DialogCallback callback) override {
      // Holding the callback keeps the dialog open for as long as the test likes. It still has to
      // be run once, which the test does further down.
      held = std::move(callback);
    }
  } delegate;
  page_->SetDelegate(&delegate);
  page_->set_hang_timeout(base::Milliseconds(10));
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  bool answered = false;
  main->GetProcess()->RunScriptDialog(
      main->GetRoutingID(), mojom::DialogKind::kAlert, u"wait", u"",
      base::BindOnce([](bool* answered, bool, const std::u16string&) { *answered = true; },
                     &answered));
  // The render thread waits for the dialog, so it answers no probe meanwhile.
  renderers_.last()->Hang();
  // Emptied after the renderer was hung and before the wait, so whatever is in the log afterwards
  // came while the dialog was open.
  observer_->TakeLog();
  // Ten times the hang timeout, so a monitor that did not allow for the open dialog would have
  // spoken by now.
  RunFor(base::Milliseconds(100));
  EXPECT_TRUE(observer_->TakeLog().empty());
  ASSERT_TRUE(delegate.held);
  // Running the held callback closes the dialog, and the answer reaches the page's side within
  // this call: `answered` is checked without a turn of the loop.
  std::move(delegate.held).Run(true, u"");
  EXPECT_TRUE(answered);
  // Still hung once the dialog is gone: now it counts.
  std::vector<std::string> log;
  ASSERT_TRUE(RunUntil([&] {
    std::vector<std::string> more = observer_->TakeLog();
    log.insert(log.end(), more.begin(), more.end());
    return !log.empty();
  }));
  EXPECT_EQ(log, std::vector<std::string>{"Unresponsive"});
  // The delegate is a local and goes at the end of the test, before the fixture's page does, so
  // the page must let go of it first.
  page_->SetDelegate(nullptr);
}

TEST_F(PageContentsTest, BeforeUnloadStayAndProceed) {
  RecordingDelegate delegate;
  page_->SetDelegate(&delegate);
  LoadAndWait(FileUrl("a.html"));
  observer_->TakeLog();

  // False stands for a handler that asks to stay. The delegate has no dialog answer set, so the
  // engine's own answer, to stay, holds.
  renderers_.last()->set_before_unload_answer(false);
  page_->ClosePage();
  RunUntilIdle();
  EXPECT_EQ(delegate.log, std::vector<std::string>{"BeforeUnloadFired stay"});
  EXPECT_EQ(observer_->TakeLog(), std::vector<std::string>{"BeforeUnloadDialogCancelled"});
  // The unload handler must not have run: the page stays, and its script would otherwise have been
  // told that it was leaving.
  EXPECT_EQ(renderers_.last()->unload_count(), 0);

  delegate.log.clear();
  renderers_.last()->set_before_unload_answer(true);
  page_->ClosePage();
  RunUntilIdle();
  // The close request comes after the page agreed and its unload ran. The delegate only logs it
  // and does not destroy the page, so the page can be used up to the end of the test.
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"BeforeUnloadFired proceed", "CloseContents"}));
  EXPECT_EQ(renderers_.last()->unload_count(), 1);
  page_->SetDelegate(nullptr);
}

// A handler that asks to stay: the delegate's dialog decides, and only then.
TEST_F(PageContentsTest, BeforeUnloadDialogDecidesWhenTheHandlerAsksToStay) {
  RecordingDelegate delegate;
  page_->SetDelegate(&delegate);
  LoadAndWait(FileUrl("a.html"));
  observer_->TakeLog();
  renderers_.last()->set_before_unload_answer(false);

  // Set to false, which is not the same as unset: the delegate now answers the dialog itself and
  // logs that it was asked.
  delegate.leave_anyway = false;
  page_->ClosePage();
  RunUntilIdle();
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"RunBeforeUnloadDialog main frame",
                                                    "BeforeUnloadFired stay"}));
  EXPECT_EQ(observer_->TakeLog(), std::vector<std::string>{"BeforeUnloadDialogCancelled"});

  delegate.log.clear();
  // The handler still asks to stay; the dialog's answer alone has changed, so that is what lets
  // the page close.
  delegate.leave_anyway = true;
  page_->ClosePage();
  RunUntilIdle();
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"RunBeforeUnloadDialog main frame",
                                                    "BeforeUnloadFired proceed", "CloseContents"}));
  // One unload over both rounds, so the first, which ended in staying, ran none.
  EXPECT_EQ(renderers_.last()->unload_count(), 1);
  page_->SetDelegate(nullptr);
}

TEST_F(PageContentsTest, FrameMessagesForFramesThatAreGoneAreDropped) {
  RecordingDelegate delegate;
  page_->SetDelegate(&delegate);
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  RenderProcessHost* process = main->GetProcess();
  observer_->TakeLog();
  // An id that no frame of the process has, as when a renderer's message arrives after its frame
  // was removed.
  const int unknown = main->GetRoutingID() + 100;
  process->DocumentParsed(unknown);
  process->DidFinishLoad(unknown, "file:///x");
  process->UpdateTitle(unknown, u"nope");
  process->AddConsoleMessage(unknown, mojom::ConsoleMessage{});
  bool answered = false;
  // This message cannot simply be dropped like the four above, because a page's script waits for
  // the reply. It is answered at once with false, without the delegate being asked.
  process->RunScriptDialog(unknown, mojom::DialogKind::kConfirm, u"?", u"",
                           base::BindOnce(
                               [](bool* answered, bool ok, const std::u16string&) {
                                 *answered = true;
                                 EXPECT_FALSE(ok);
                               },
                               &answered));
  EXPECT_TRUE(answered);
  EXPECT_TRUE(observer_->TakeLog().empty());
  EXPECT_TRUE(delegate.log.empty());
  // The frame's own console message reaches the delegate.
  mojom::ConsoleMessage message;
  message.message = u"hello";
  // The same message with a valid id gets through, which shows that the unknown id was why the
  // earlier ones went nowhere.
  process->AddConsoleMessage(main->GetRoutingID(), message);
  EXPECT_EQ(delegate.log, std::vector<std::string>{"console hello"});
  page_->SetDelegate(nullptr);
}

// A <fencedframe>'s frame is a fenced root and every frame inside it knows it is nested in one;
// an <iframe> beside it is not, nor is the main frame.
TEST_F(PageContentsTest, FramesInsideAFencedFrameKnowIt) {
  renderers_.live();
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  RenderProcessHost* process = main->GetProcess();
  // Creates a child the way a renderer would ask for it and returns its host. The reply writes to
  // a local that is read right after, so it has to come before CreateChildFrame returns.
  const auto make_child = [&](FrameHost* parent, bool fenced) {
    int routing_id = -1;
    process->CreateChildFrame(
        parent->GetRoutingID(), "", fenced,
        base::BindOnce([](int* out, const mojom::ChildFrame& child) { *out = child.routing_id; },
                       &routing_id));
    return process->FindFrame(routing_id);
  };
  FrameHost* fenced = make_child(main, true);
  FrameHost* iframe = make_child(main, false);
  ASSERT_TRUE(fenced && iframe);
  // Made as a plain frame; it can only learn of the fence from its parent.
  FrameHost* nested = make_child(fenced, false);
  ASSERT_TRUE(nested);
  EXPECT_TRUE(fenced->frame_tree_node()->IsFencedFrameRoot());
  // Being a fenced root and being inside a fence are separate questions. The nested frame is
  // inside but no root, while the root itself counts as inside too.
  EXPECT_FALSE(nested->frame_tree_node()->IsFencedFrameRoot());
  EXPECT_TRUE(fenced->IsNestedWithinFencedFrame());
  EXPECT_TRUE(nested->IsNestedWithinFencedFrame());
  EXPECT_FALSE(iframe->IsNestedWithinFencedFrame());
  EXPECT_FALSE(main->IsNestedWithinFencedFrame());
}

TEST_F(PageContentsTest, ChildFramesJoinTheTreeAndGoWithTheDocument) {
  renderers_.live();
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  RenderProcessHost* process = main->GetProcess();
  int child_routing_id = -1;
  process->CreateChildFrame(
      main->GetRoutingID(), "child", /*fenced=*/false,
      base::BindOnce([](int* out, const mojom::ChildFrame& child) { *out = child.routing_id; },
                     &child_routing_id));
  ASSERT_GT(child_routing_id, 0);
  FrameHost* child = process->FindFrame(child_routing_id);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetParent(), main);
  EXPECT_EQ(child->GetFrameName(), "child");
  // Copied now, because the child's host is gone by the time the id is looked up.
  const int child_node = child->GetFrameTreeNodeId();
  // Navigates the child as its renderer would ask. The same host is read afterwards: both pages
  // are of the file site, so the frame needs no new one.
  process->BeginNavigation(child_routing_id, FileUrl("b.html").href(), false, false);
  RunUntilIdle();
  EXPECT_EQ(child->GetLastCommittedURL(), FileUrl("b.html"));
  // A sub-frame's title is not the page's.
  EXPECT_EQ(page_->GetTitle(), u"A");
  // The child's navigation added no history entry; the one entry is the main frame's.
  EXPECT_EQ(page_->GetController().GetEntryCount(), 1);

  std::vector<FrameHost*> frames;
  main->ForEachFrameHost(base::BindRepeating(
      [](std::vector<FrameHost*>* frames, FrameHost* frame) { frames->push_back(frame); },
      &frames));
  // The walk starts at the frame it was called on, with the parent ahead of its child.
  EXPECT_EQ(frames, (std::vector<FrameHost*>{main, child}));

  observer_->TakeLog();
  LoadAndWait(FileUrl("b.html"));
  // The child belonged to the old document, so its node and its routing id are gone with it. The
  // process host is still valid here because both documents are of one site and share it.
  EXPECT_EQ(FrameTreeNode::GloballyFindByID(child_node), nullptr);
  EXPECT_EQ(process->FindFrame(child_routing_id), nullptr);
}

// Tells whether its page went.
class DestroyedRecorder : public PageContentsObserver {
 public:
  explicit DestroyedRecorder(PageContents* page) : PageContentsObserver(page) {}
  bool destroyed = false;
  void PageContentsDestroyed() override { destroyed = true; }
};

TEST_F(PageContentsTest, AnInnerPageGoesWithItsOuterFramesDocument) {
  renderers_.live();
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  RenderProcessHost* process = main->GetProcess();
  // A child frame of the outer page, with a page attached into it.
  auto attach_into_child = [&](const std::string& name, int* routing_id) {
    // `main` and `process` are captured by reference and set anew at the end of each case, so this
    // uses the outer page's current ones.
    process->CreateChildFrame(
        main->GetRoutingID(), name, /*fenced=*/false,
        base::BindOnce([](int* out, const mojom::ChildFrame& child) { *out = child.routing_id; },
                       routing_id));
    auto inner = PageContents::Create(PageContents::CreateParams(nullptr));
    // Taken before ownership moves to the outer page. From then on this pointer is good only while
    // the outer frame's document stays.
    PageContents* raw = inner.get();
    page_->AttachInnerPageContents(std::move(inner), process->FindFrame(*routing_id));
    return raw;
  };
  struct Case {
    const char* what;
    std::function<void(int routing_id)> act;
    // Whether the act ends the document that the inner page was attached to. Moving within the
    // same document does not.
    bool inner_goes;
  };
  const Case cases[] = {
      {"a same-document navigation of the outer frame",
       [&](int id) {
         process->DidNavigateSameDocument(id, FileUrl("a.html").href() + "#x", false);
       },
       false},
      {"a new document in the outer frame",
       [&](int id) {
         process->BeginNavigation(id, FileUrl("b.html").href(), false, false);
         // A new document takes a turn of the loop to commit. The other two acts have taken effect
         // when their call returns.
         RunUntilIdle();
       },
       true},
      {"the outer frame removed", [&](int id) { process->FrameDetached(id); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int routing_id = -1;
    PageContents* inner = attach_into_child("outer", &routing_id);
    int bystander_id = -1;
    // A second inner page in a sibling frame that the act does not touch, to show that only the
    // page belonging to the changed frame goes.
    PageContents* bystander = attach_into_child("bystander", &bystander_id);
    DestroyedRecorder inner_recorder(inner);
    // Weak pointers, because the raw ones may dangle after the act and could not be asked whether
    // their page still exists.
    base::WeakPtr<PageContents> weak_inner = inner->GetWeakPtr();
    base::WeakPtr<PageContents> weak_bystander = bystander->GetWeakPtr();

    c.act(routing_id);
    EXPECT_EQ(!weak_inner, c.inner_goes);
    EXPECT_EQ(inner_recorder.destroyed, c.inner_goes);
    ASSERT_TRUE(weak_bystander);
    // The inner pages are expected in the order in which they were attached, hence the insertion
    // at the front. The pointer to a destroyed page is left out of the list.
    std::vector<PageContents*> expected{bystander};
    if (!c.inner_goes)
      expected.insert(expected.begin(), inner);
    EXPECT_EQ(page_->GetInnerPageContents(), expected);
    // The rest go with the outer page's next document.
    LoadAndWait(FileUrl("a.html"));
    // Fetched again for the next case, as the acts and attach_into_child reach these two variables
    // by reference.
    main = page_->GetPrimaryMainFrame();
    process = main->GetProcess();
    EXPECT_FALSE(weak_bystander);
    EXPECT_TRUE(page_->GetInnerPageContents().empty());
  }
}

// A sub-resource still arriving when its frame goes stops at once; its fetch answers aborted.
TEST_F(PageContentsTest, AFramesSubresourceTransfersStopWhenTheFrameGoes) {
  std::atomic<bool> started{false};
  std::atomic<bool> client_left{false};
  net::testing::TestHttpServer server(net::testing::StreamingResponseFunction(
      [&](const net::testing::ReceivedRequest&, const net::testing::ResponseWriter& write) {
        // Promises far more than the loop can send, so the transfer is still open when the frame
        // goes.
        started = write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n.");
        for (int i = 0; started && i < 1000; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!write(" ")) {
            client_left = true;
            return;
          }
        }
      }));
  renderers_.live();
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  RenderProcessHost* process = main->GetProcess();
  int child_routing_id = -1;
  process->CreateChildFrame(
      main->GetRoutingID(), "child", /*fenced=*/false,
      base::BindOnce([](int* out, const mojom::ChildFrame& child) { *out = child.routing_id; },
                     &child_routing_id));
  ASSERT_GT(child_routing_id, 0);
  // Unset until the fetch is answered, so "no answer yet" can be told from an answer with an error
  // code.
  std::optional<int> fetched_error;
  process->FetchResource(
      child_routing_id, server.Url("/slow"),
      base::BindOnce([](std::optional<int>* out,
                        const mojom::FetchedResource& resource) { *out = resource.net_error; },
                     &fetched_error));
  // The transfer has to be running before the frame is removed; otherwise the test would cover a
  // request that was never sent.
  ASSERT_TRUE(RunUntil([&] { return started.load(); }));
  // A new main document takes the child frame away, and its sub-resources with it.
  LoadAndWait(FileUrl("b.html"));
  ASSERT_EQ(process->FindFrame(child_routing_id), nullptr);
  EXPECT_TRUE(RunUntil([&] { return client_left.load(); }))
      << "the transfer ran on after its frame went";
  // The requester still gets its reply although its frame is gone, so no callback is left hanging.
  EXPECT_TRUE(RunUntil([&] { return fetched_error.has_value(); }));
  EXPECT_EQ(fetched_error, net::ERR_ABORTED);
}

// Answers a page's requests as a test sets it to, and writes down what was asked.
class RequestDelegate : public PageContentsDelegate {
 public:
  std::vector<std::string> log;
  // What the page is told when it asks whether its window is in full screen.
  bool fullscreen = false;
  // Whether a request to enter takes effect. With false the delegate is asked and logs it, but its
  // window stays as it was.
  bool enter_fullscreen = true;
  // Unset passes the request to the engine's own answer, which refuses. The keyboard answer below
  // works the same way.
  std::optional<PointerLockResult> pointer_lock_answer;
  std::optional<bool> keyboard_lock_answer;
  std::vector<MediaStreamDevice> media_devices;
  std::vector<std::string> chosen_files;
  // Takes precedence over `chosen_files`: the listener is put aside and the page's request stays
  // open until the listener is let go.
  bool keep_listener = false;
  std::shared_ptr<FileSelectListener> kept_listener;
  KeyboardEventProcessingResult pre_handle = KeyboardEventProcessingResult::kNotHandled;
  bool override_creation = false;
  // False lets a new page be destroyed as AddNewContents returns, as with an embedder that does
  // not want it.
  bool keep_new_contents = true;
  std::vector<std::unique_ptr<PageContents>> new_contents;

  void EnterFullscreenModeForTab(FrameHost* frame, const FullscreenOptions& options) override {
    log.push_back("EnterFullscreen");
    // Changed before returning, because the engine asks for the state right after this call to
    // tell the page the outcome.
    fullscreen = enter_fullscreen;
  }
  void ExitFullscreenModeForTab(PageContents* source) override {
    log.push_back("ExitFullscreen");
    fullscreen = false;
  }
  bool IsFullscreenForTabOrPending(const PageContents* source) override { return fullscreen; }
  void RequestPointerLock(PageContents* source,
                          bool user_gesture,
                          bool last_unlocked_by_target) override {
    log.push_back(std::string("RequestPointerLock") + (user_gesture ? " gesture" : ""));
    // Answers from inside the request, so the page has its outcome when the call returns and a
    // test need not run the loop.
    if (pointer_lock_answer)
      source->GotResponseToPointerLockRequest(*pointer_lock_answer);
    else
      PageContentsDelegate::RequestPointerLock(source, user_gesture, last_unlocked_by_target);
  }
  void LostPointerLock() override { log.push_back("LostPointerLock"); }
  void RequestKeyboardLock(PageContents* source, bool esc_key_locked) override {
    log.push_back(std::string("RequestKeyboardLock") + (esc_key_locked ? " esc" : ""));
    if (keyboard_lock_answer)
      source->GotResponseToKeyboardLockRequest(*keyboard_lock_answer);
    else
      PageContentsDelegate::RequestKeyboardLock(source, esc_key_locked);
  }
  void CancelKeyboardLockRequest(PageContents* source) override {
    log.push_back("CancelKeyboardLock");
  }
  void RequestMediaAccessPermission(PageContents* source,
                                    const MediaStreamRequest& request,
                                    MediaResponseCallback callback) override {
    log.push_back("RequestMediaAccess " + std::to_string(static_cast<int>(request.audio_type)) +
                  " " + std::to_string(static_cast<int>(request.video_type)));
    // With no devices set, the engine's own answer applies. Otherwise just the first device is
    // handed over; the rest of the list plays no part.
    if (media_devices.empty())
      PageContentsDelegate::RequestMediaAccessPermission(source, request, std::move(callback));
    else
      std::move(callback).Run(StreamDevicesSet{StreamDevices{media_devices[0], std::nullopt}},
                              MediaStreamRequestResult::kOk);
  }
  void RunFileChooser(FrameHost* frame,
                      std::shared_ptr<FileSelectListener> listener,
                      const FileChooserParams& params) override {
    log.push_back("RunFileChooser " + std::to_string(static_cast<int>(params.mode)));
    if (keep_listener) {
      kept_listener = std::move(listener);
      return;
    }
    if (chosen_files.empty()) {
      PageContentsDelegate::RunFileChooser(frame, std::move(listener), params);
      return;
    }
    std::vector<FileChooserFileInfo> files;
    for (const std::string& path : chosen_files)
      files.push_back(FileChooserFileInfo{base::FilePath(path), u""});
    listener->FileSelected(std::move(files), base::FilePath(), params.mode);
    // A second answer is ignored.
    listener->FileSelectionCanceled();
  }
  KeyboardEventProcessingResult PreHandleKeyboardEvent(
      PageContents* source,
      const NativeWebKeyboardEvent& event) override {
    log.push_back("PreHandleKeyboardEvent");
    return pre_handle;
  }
  bool HandleKeyboardEvent(PageContents* source, const NativeWebKeyboardEvent& event) override {
    log.push_back("HandleKeyboardEvent");
    return true;
  }
  void ContentsZoomChange(bool zoom_in) override { log.push_back(zoom_in ? "ZoomIn" : "ZoomOut"); }
  void FindReply(PageContents* source,
                 int request_id,
                 int number_of_matches,
                 const gfx::Rect& selection_rect,
                 int active_match_ordinal,
                 bool final_update) override {
    log.push_back("FindReply " + std::to_string(request_id) + " " +
                  std::to_string(number_of_matches) + " " + std::to_string(active_match_ordinal));
  }
  bool IsPageContentsCreationOverridden(PageContents* source,
                                        FrameHost* opener,
                                        const WindowOpenRequest& request) override {
    log.push_back("IsCreationOverridden " + request.frame_name);
    return override_creation;
  }
  void PageContentsCreated(PageContents* source,
                           int opener_process_id,
                           int opener_routing_id,
                           const WindowOpenRequest& request,
                           PageContents* created) override {
    // The size comes from the features text, so a test can see how it was read: "width=300,
    // height=200" gives 300x200.
    log.push_back("PageContentsCreated " + std::to_string(request.initial_rect.width()) + "x" +
                  std::to_string(request.initial_rect.height()));
  }
  void AddNewContents(PageContents* source,
                      std::unique_ptr<PageContents> contents,
                      const url::Url& target_url,
                      ui::WindowOpenDisposition disposition,
                      const gfx::Rect& initial_rect,
                      bool user_gesture,
                      bool* was_blocked) override {
    log.push_back("AddNewContents " + std::to_string(static_cast<int>(disposition)));
    if (keep_new_contents)
      new_contents.push_back(std::move(contents));
  }
};

// The fixture for what a loaded page asks of its embedder. It adds a delegate that a test can
// steer, and a.html is already loaded when the test begins.
class PageRequestsTest : public PageContentsTest {
 public:
  // The delegate is set before the load, so it is there for whatever the page asks from its first
  // document on. The two pointers are taken afterwards, once a frame and a renderer exist.
  PageRequestsTest() {
    page_->SetDelegate(&delegate_);
    LoadAndWait(FileUrl("a.html"));
    main_ = page_->GetPrimaryMainFrame();
    renderer_ = renderers_.last();
  }
  // The delegate belongs to this class and goes before the base class destroys the page, so the
  // page is told to forget it here.
  ~PageRequestsTest() override { page_->SetDelegate(nullptr); }

  RenderProcessHost* host() { return main_->GetProcess(); }
  int routing_id() const { return main_->GetRoutingID(); }
  // Moving the vector out leaves it empty, so a call returns just what was logged since the one
  // before.
  std::vector<std::string> TakeLog() { return std::move(delegate_.log); }

  RequestDelegate delegate_;
  // Taken once, after the first load. A test that crashes the renderer or moves to another site
  // has to ask the page for its frame again.
  FrameHost* main_ = nullptr;
  TestRenderer* renderer_ = nullptr;
};

TEST_F(PageRequestsTest, FullscreenFollowsTheDelegatesWindow) {
  struct Case {
    const char* name;
    bool delegate_enters;
    bool expected_fullscreen;
  } cases[] = {
      {"the delegate goes full screen", true, true},
      {"the delegate stays windowed", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_.enter_fullscreen = c.delegate_enters;
    observer_->TakeLog();
    // Tells "not answered" from "refused", which a plain bool could not.
    std::optional<bool> allowed;
    host()->EnterFullscreen(
        routing_id(), false, -1,
        base::BindOnce([](std::optional<bool>* out, bool value) { *out = value; }, &allowed));
    // True in both cases: this reply says that the page may ask, not that the window changed. The
    // outcome travels separately, in the visual properties checked next.
    EXPECT_EQ(allowed, true);
    ASSERT_FALSE(renderer_->received().visual_properties.empty());
    EXPECT_EQ(renderer_->received().visual_properties.back(),
              std::make_pair(routing_id(), c.expected_fullscreen));
    EXPECT_EQ(page_->IsFullscreenForCurrentTab(), c.expected_fullscreen);
    // Only a request that took the page into full screen was the frame's.
    EXPECT_EQ(observer_->TakeLog(),
              c.expected_fullscreen
                  ? std::vector<std::string>{"DidAcquireFullscreen " + std::to_string(routing_id())}
                  : std::vector<std::string>{});
    // Sent even when the window had stayed as it was, and the delegate is told in both cases.
    host()->ExitFullscreen(routing_id());
    EXPECT_EQ(renderer_->received().visual_properties.back(), std::make_pair(routing_id(), false));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"EnterFullscreen", "ExitFullscreen"}));
  }
}

TEST_F(PageRequestsTest, OnlyTheMainDocumentsColourChangesAreThePages) {
  // No colour until the document reports one, so a caller must allow for the empty value.
  EXPECT_EQ(page_->GetBackgroundColor(), std::nullopt);
  observer_->TakeLog();
  host()->DidChangeBackgroundColor(routing_id(), 0xFF000000);
  // The same colour again. It must not be announced a second time, and the log below holds a
  // single line.
  host()->DidChangeBackgroundColor(routing_id(), 0xFF000000);
  host()->DidChangeBackgroundColor(routing_id() + 100, 0xFFFFFFFF);  // no such frame
  EXPECT_EQ(page_->GetBackgroundColor(), 0xFF000000u);
  // The recorder writes the colour in decimal, so the expected line ends in 4278190080 for
  // 0xFF000000.
  EXPECT_EQ(observer_->TakeLog(),
            std::vector<std::string>{"BackgroundColorChanged " + std::to_string(0xFF000000u)});
}

TEST_F(PageRequestsTest, LocksAreAnsweredOnceAndReleased) {
  // The engine's answer refuses with the code the page sees as "permission denied".
  host()->RequestPointerLock(routing_id(), true, false);
  host()->RequestKeyboardLock(routing_id(), true);
  EXPECT_EQ(renderer_->received().pointer_lock_responses,
            (std::vector<std::pair<int32_t, int32_t>>{{routing_id(), 4}}));
  EXPECT_EQ(renderer_->received().keyboard_lock_responses,
            (std::vector<std::pair<int32_t, bool>>{{routing_id(), false}}));
  EXPECT_FALSE(page_->HasPointerLock());

  delegate_.pointer_lock_answer = PointerLockResult::kSuccess;
  delegate_.keyboard_lock_answer = true;
  host()->RequestPointerLock(routing_id(), false, false);
  // The delegate answers inside the request, so the lock is held as soon as the call returns.
  EXPECT_TRUE(page_->HasPointerLock());
  // A second request while locked does not reach the delegate.
  host()->RequestPointerLock(routing_id(), false, false);
  host()->RequestKeyboardLock(routing_id(), false);
  EXPECT_TRUE(page_->HasKeyboardLock());
  // The last response belongs to the second request, made while the lock was held. It is refused
  // with a code other than the 4 that the engine's own refusal gave.
  EXPECT_EQ(renderer_->received().pointer_lock_responses.back(), std::make_pair(routing_id(), 3));
  host()->UnlockPointer(routing_id());
  host()->CancelKeyboardLock(routing_id());
  EXPECT_FALSE(page_->HasPointerLock());
  EXPECT_FALSE(page_->HasKeyboardLock());
  EXPECT_EQ(renderer_->received().pointer_lock_lost, 1);
  // A late answer without a request changes nothing.
  page_->GotResponseToPointerLockRequest(PointerLockResult::kSuccess);
  // The pointer was unlocked and no request is open, so a success that arrives now has nothing to
  // apply to.
  EXPECT_FALSE(page_->HasPointerLock());
  // Three pointer requests were made but two are logged: the one made while locked was answered
  // without the delegate.
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"RequestPointerLock gesture", "RequestKeyboardLock esc",
                                      "RequestPointerLock", "RequestKeyboardLock",
                                      "LostPointerLock", "CancelKeyboardLock"}));
}

TEST_F(PageRequestsTest, MediaAndFileChoosersAreAlwaysAnswered) {
  // Collects every answer instead of keeping the latest, so the size check also catches a request
  // that was answered twice.
  std::vector<mojom::MediaAccessAnswer> media;
  auto ask_media = [&] {
    mojom::MediaAccessParams params;
    params.audio_type = static_cast<int32_t>(MediaStreamType::kDeviceAudioCapture);
    host()->RequestMediaAccess(
        routing_id(), params,
        base::BindOnce([](std::vector<mojom::MediaAccessAnswer>* out,
                          const mojom::MediaAccessAnswer& answer) { out->push_back(answer); },
                       &media));
  };
  ask_media();
  delegate_.media_devices = {
      MediaStreamDevice(MediaStreamType::kDeviceAudioCapture, "mic-1", "Microphone")};
  ask_media();
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].result, static_cast<int32_t>(MediaStreamRequestResult::kNotSupported));
  EXPECT_TRUE(media[0].devices.empty());
  // The delegate answered kOk, which reaches the renderer as 0.
  EXPECT_EQ(media[1].result, 0);
  EXPECT_EQ(media[1].devices, std::vector<std::string>{"Microphone"});

  struct Answer {
    bool selected = false;
    std::vector<std::string> files;
    // Counts the replies, since each chooser must be answered exactly once.
    int count = 0;
  };
  auto choose = [&](Answer* answer, int32_t mode) {
    mojom::FileChooserRequest request;
    request.mode = mode;
    host()->RunFileChooser(
        routing_id(), request,
        base::BindOnce(
            [](Answer* answer, bool selected, const std::vector<std::string>& files) {
              answer->selected = selected;
              answer->files = files;
              ++answer->count;
            },
            answer));
  };
  Answer cancelled, chosen, dropped, bad_mode;
  choose(&cancelled, 0);
  delegate_.chosen_files = {"/tmp/one.txt", "/tmp/two.txt"};
  choose(&chosen, 1);
  delegate_.keep_listener = true;
  choose(&dropped, 0);
  // The delegate still holds the listener, so the page is still waiting at this point.
  EXPECT_EQ(dropped.count, 0);
  // Lets go of the last reference without an answer, which the listener itself turns into a
  // cancel.
  delegate_.kept_listener.reset();
  // `keep_listener` is still set, so had this request reached the delegate its listener would have
  // been kept and the count would be 0. The count of 1 below shows that the engine answered before
  // asking.
  choose(&bad_mode, 17);
  EXPECT_EQ(cancelled.count, 1);
  EXPECT_FALSE(cancelled.selected);
  // The delegate selects the files and then cancels on the same listener. One reply, with the
  // files, shows that the first answer stands.
  EXPECT_EQ(chosen.count, 1);
  EXPECT_TRUE(chosen.selected);
  EXPECT_EQ(chosen.files, (std::vector<std::string>{"/tmp/one.txt", "/tmp/two.txt"}));
  // A listener let go of unanswered answers as cancelled; so does a request the engine refuses.
  EXPECT_EQ(dropped.count, 1);
  EXPECT_FALSE(dropped.selected);
  EXPECT_EQ(bad_mode.count, 1);
  EXPECT_FALSE(bad_mode.selected);
}

// A key passes three stations: the delegate's first look, the page, then the delegate again if the
// page left it alone. Each case stops it at a different one.
TEST_F(PageRequestsTest, KeyboardEventsGoToTheDelegateAroundThePage) {
  NativeWebKeyboardEvent key;
  key.event.type = WebInputEvent::Type::kRawKeyDown;
  key.event.windows_key_code = 65;
  key.event.text[0] = u'a';
  struct Case {
    const char* name;
    KeyboardEventProcessingResult pre_handle;
    bool page_prevents;
    std::vector<std::string> expected;
    size_t events_to_page;
  } cases[] = {
      {"the delegate takes it first",
       KeyboardEventProcessingResult::kHandled,
       false,
       {"PreHandleKeyboardEvent"},
       0},
      {"the page leaves it",
       KeyboardEventProcessingResult::kNotHandled,
       false,
       {"PreHandleKeyboardEvent", "HandleKeyboardEvent"},
       1},
      {"the page prevents it",
       KeyboardEventProcessingResult::kNotHandled,
       true,
       {"PreHandleKeyboardEvent"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_.pre_handle = c.pre_handle;
    renderer_->set_prevent_input(c.page_prevents);
    // The renderer's record grows over all the cases, so the events of this case are counted from
    // here.
    const size_t before = renderer_->received().keyboard_events.size();
    page_->ForwardKeyboardEvent(key);
    // The page's verdict on the key comes back through the loop; the delegate's second turn cannot
    // happen before that.
    RunUntilIdle();
    EXPECT_EQ(TakeLog(), c.expected);
    // Asserted and not just expected, because the lines below read the last event, which may not
    // exist otherwise.
    ASSERT_EQ(renderer_->received().keyboard_events.size() - before, c.events_to_page);
    if (c.events_to_page) {
      EXPECT_EQ(renderer_->received().keyboard_events.back().text, u"a");
      EXPECT_EQ(renderer_->received().keyboard_events.back().windows_key_code, 65);
    }
  }

  // The last case left the renderer preventing its input, and a wheel event that the page prevents
  // would not turn into a zoom request.
  renderer_->set_prevent_input(false);
  WebMouseWheelEvent wheel;
  // With control held the sign of the movement picks the direction: 120 zooms in and -120 zooms
  // out.
  wheel.modifiers = WebInputEvent::kControlKey;
  wheel.delta_y = 120;
  page_->ForwardWheelEvent(wheel);
  wheel.delta_y = -120;
  page_->ForwardWheelEvent(wheel);
  // Without control the same movement is plain scrolling, so the third event adds nothing to the
  // log.
  wheel.modifiers = 0;
  page_->ForwardWheelEvent(wheel);
  RunUntilIdle();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ZoomIn", "ZoomOut"}));
}

TEST_F(PageRequestsTest, FindRepliesReachTheDelegate) {
  // An empty text has nothing to search for. The delegate gets a reply of 0 matches and the
  // renderer is not asked, so it records a single find for the two calls.
  page_->Find(1, u"", FindOptions());
  page_->Find(2, u"needle", FindOptions{.forward = false, .match_case = true});
  ASSERT_EQ(renderer_->received().finds.size(), 1u);
  EXPECT_EQ(renderer_->received().finds[0].text, u"needle");
  EXPECT_FALSE(renderer_->received().finds[0].forward);
  EXPECT_TRUE(renderer_->received().finds[0].match_case);
  mojom::FindReplyParams reply;
  reply.request_id = 2;
  reply.number_of_matches = 3;
  reply.active_match_ordinal = 7;  // out of range: the delegate sees the last match
  // The renderer's numbers are not passed on unchecked: with 3 matches, an active match of 7 is
  // brought down to 3.
  host()->FindReply(routing_id(), reply);
  page_->StopFinding(StopFindAction::kKeepSelection);
  EXPECT_EQ(renderer_->received().stop_finding_actions, std::vector<int32_t>{1});
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"FindReply 1 0 0", "FindReply 2 3 3"}));
}

TEST_F(PageRequestsTest, WindowOpenMakesAPageOnlyWhenTheDelegateKeepsIt) {
  // Answers are the new page's main frame node (the opener's script reaches it), or -1.
  constexpr int kNewPage = 0;
  struct Case {
    // Also used as the name of the frame to open. The last case repeats "kept" on purpose, so it
    // finds the window that the first case made.
    const char* name;
    const char* features;
    bool override_creation;
    // Passed to the delegate as `keep_new_contents`: whether it takes ownership of the page it is
    // handed or lets it be destroyed.
    bool keep;
    int expected_answer;  // kNewPage or -1
    std::vector<std::string> expected_log;
  } cases[] = {
      {"kept",
       "width=300, height=200",
       false,
       true,
       kNewPage,
       {"IsCreationOverridden kept", "PageContentsCreated 300x200", "AddNewContents 5"}},
      {"overridden", "width=300", true, true, -1, {"IsCreationOverridden overridden"}},
      {"dropped",
       "width=300, height=200",
       false,
       false,
       -1,
       {"IsCreationOverridden dropped", "PageContentsCreated 300x200", "AddNewContents 5"}},
      // The page is made and kept, but its opener gets no window, and the page no opener.
      {"unlinked",
       "noopener,width=300,height=200",
       false,
       true,
       -1,
       {"IsCreationOverridden unlinked", "PageContentsCreated 300x200", "AddNewContents 5"}},
      // A window of the name exists already: it loads the URL, and nobody is asked.
      {"kept", "", false, true, kNewPage, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_.override_creation = c.override_creation;
    delegate_.keep_new_contents = c.keep;
    mojom::CreateNewWindowParams params;
    params.url = FileUrl("b.html").href();
    params.frame_name = c.name;
    params.features = c.features;
    // The log shows this disposition as the 5 in "AddNewContents 5".
    params.disposition = static_cast<int32_t>(ui::WindowOpenDisposition::kNewPopup);
    std::optional<int> answer;
    host()->CreateNewWindow(
        routing_id(), params,
        base::BindOnce([](std::optional<int>* out, int32_t value) { *out = value; }, &answer));
    // Holds from the first case on, because that case keeps its page. The answer is compared with
    // that first page, also in the last case, which reuses it.
    ASSERT_FALSE(delegate_.new_contents.empty());
    EXPECT_EQ(answer, c.expected_answer == kNewPage
                          ? delegate_.new_contents[0]->GetRootNode()->frame_tree_node_id()
                          : -1);
    EXPECT_EQ(TakeLog(), c.expected_log);
  }
  // Of the five cases two added a page, "kept" and "unlinked". The repeated name loaded its URL
  // into the first one instead.
  ASSERT_EQ(delegate_.new_contents.size(), 2u);
  PageContents* opened = delegate_.new_contents[0].get();
  EXPECT_EQ(opened->GetOpener(), main_);
  EXPECT_TRUE(opened->WasOpenedByScript());
  // The unlinked page is kept by the delegate but does not appear among the opened pages, just as
  // it names no opener itself.
  EXPECT_EQ(page_->GetOpenedPages(), std::vector<PageContents*>{opened});
  EXPECT_EQ(delegate_.new_contents[1]->GetOpener(), nullptr);
  // The new page exists before its document does: its URL loads once the loop runs, and only then
  // is there a title.
  RunUntilIdle();
  EXPECT_EQ(opened->GetTitle(), u"B");

  // An invalid URL or disposition makes nothing; neither does a page without a delegate.
  mojom::CreateNewWindowParams bad;
  bad.url = "not a url";
  // A disposition known to work from the cases above, so the URL is the only thing wrong with this
  // request.
  bad.disposition = 5;
  std::optional<int> answer;
  host()->CreateNewWindow(
      routing_id(), bad,
      base::BindOnce([](std::optional<int>* out, int32_t v) { *out = v; }, &answer));
  EXPECT_EQ(answer, -1);
  page_->SetDelegate(nullptr);
  // The URL is now valid, which leaves the absent delegate as the only reason for the refusal.
  bad.url = FileUrl("b.html").href();
  // Forgets the earlier -1, which would otherwise pass for the answer to the next request.
  answer.reset();
  host()->CreateNewWindow(
      routing_id(), bad,
      base::BindOnce([](std::optional<int>* out, int32_t v) { *out = v; }, &answer));
  EXPECT_EQ(answer, -1);
  EXPECT_TRUE(TakeLog().empty());
  // The kept pages are destroyed here, while the page that opened them still exists.
  delegate_.new_contents.clear();
}

// Echoes with a prefix of its side.
class PrefixEcho : public ipc::test::EchoService {
 public:
  explicit PrefixEcho(std::string prefix) : prefix_(std::move(prefix)) {}
  void Log(int32_t value) override {}
  // Replies before returning. The prefix shows the caller which side's object its message reached.
  void Echo(const std::string& text, TextCallback callback) override {
    std::move(callback).Run(prefix_ + text);
  }
  void EchoSync(const std::string& text, TextCallback callback) override {
    std::move(callback).Run(prefix_ + text);
  }
  void ReadFile(ipc::PlatformHandle file, TextCallback callback) override {}
  void Noop(base::OnceClosure callback) override { std::move(callback).Run(); }
  void NoopSync(base::OnceClosure callback) override { std::move(callback).Run(); }
  void Blob(std::span<const uint8_t> bytes) override {}

 private:
  const std::string prefix_;
};

// Registers one interface for a frame and counts how often it was asked to, which tells whether a
// frame's binders are set up once or for each request.
class BinderBrowserClient : public ContentBrowserClient {
 public:
  explicit BinderBrowserClient(ipc::test::EchoService* echo) : echo_(echo) {}
  void RegisterAssociatedInterfaceBindersForFrameHost(
      FrameHost& frame,
      ipc::AssociatedInterfaceRegistry& registry) override {
    ++registrations;
    // The binder runs for each request of the interface and makes a receiver of its own for it.
    // All the receivers answer through the same `echo_`.
    registry.Add<ipc::test::EchoService>(base::BindRepeating(
        [](BinderBrowserClient* self,
           ipc::PendingAssociatedReceiver<ipc::test::EchoService> pending) {
          self->receivers.push_back(
              std::make_unique<ipc::AssociatedReceiver<ipc::test::EchoService>>(self->echo_));
          // The receiver is stored before it is bound and stays in the list: destroying it would
          // close the requester's connection.
          self->receivers.back()->Bind(std::move(pending));
        },
        this));
  }
  int registrations = 0;
  std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>> receivers;

 private:
  // Not owned; it has to outlive the receivers that were made for it.
  ipc::test::EchoService* const echo_;
};

TEST_F(PageRequestsTest, FramesBindAssociatedInterfacesBothWays) {
  // Main process → renderer frame, through the frame's binders there.
  PrefixEcho renderer_echo("renderer:");
  std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>> receivers;
  renderer_->frame_interfaces(routing_id())
      ->Add<ipc::test::EchoService>(base::BindRepeating(
          [](PrefixEcho* echo,
             std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>>*
                 receivers,
             ipc::PendingAssociatedReceiver<ipc::test::EchoService> pending) {
            receivers->push_back(
                std::make_unique<ipc::AssociatedReceiver<ipc::test::EchoService>>(echo));
            receivers->back()->Bind(std::move(pending));
          },
          &renderer_echo, &receivers));
  ipc::AssociatedRemote<ipc::test::EchoService> to_renderer;
  main_->GetRemoteAssociatedInterfaces()->GetInterface(&to_renderer);
  std::string answer;
  to_renderer->Echo(
      "hi",
      base::BindOnce([](std::string* out, const std::string& text) { *out = text; }, &answer));
  // The answer starts out empty and a reply carries at least the prefix, so "not empty" is a sound
  // sign that it has arrived.
  ASSERT_TRUE(RunUntil([&] { return !answer.empty(); }));
  EXPECT_EQ(answer, "renderer:hi");

  // Renderer frame → main process, through the binders the browser client registers once.
  PrefixEcho main_echo("main:");
  BinderBrowserClient browser(&main_echo);
  // The client is global while the replacement and its browser client are locals, so the one in
  // place is remembered and put back at the end.
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  std::string answers;
  for (const char* text : {"one", "two"}) {
    // A new remote for each round, so the second request goes through the frame's binders again
    // instead of reusing the first connection.
    ipc::AssociatedRemote<ipc::test::EchoService> to_main;
    auto receiver = to_main.BindNewEndpointAndPassReceiver();
    // Makes the request as the renderer's frame would, by interface name, handing over the
    // receiving end of the new pair.
    host()->GetAssociatedInterface(routing_id(), ipc::test::EchoService::Name_,
                                   receiver.PassHandle());
    bool done = false;
    to_main->Echo(text, base::BindOnce(
                            [](std::string* out, bool* done, const std::string& text) {
                              *out += text + ";";
                              *done = true;
                            },
                            &answers, &done));
    // Waits inside the round, because the reply writes to `done`, which ends with it.
    ASSERT_TRUE(RunUntil([&] { return done; }));
  }
  EXPECT_EQ(answers, "main:one;main:two;");
  // Two interfaces were bound but the binders were registered once: the frame keeps its registry
  // between requests.
  EXPECT_EQ(browser.registrations, 1);

  // An unknown name, or a frame that is gone, closes the requester's end.
  struct Case {
    const char* name;
    int32_t routing_id;
    std::string interface_name;
  } cases[] = {
      {"no binder", routing_id(), "brindlex.test.Nothing"},
      {"no frame", 9999, ipc::test::EchoService::Name_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ipc::AssociatedRemote<ipc::test::EchoService> remote;
    auto receiver = remote.BindNewEndpointAndPassReceiver();
    bool disconnected = false;
    // The requester gets no error message when nobody takes its receiver. A closed connection is
    // the only sign, so the handler is in place before the request is made.
    remote.set_disconnect_handler(base::BindOnce([](bool* out) { *out = true; }, &disconnected));
    host()->GetAssociatedInterface(c.routing_id, c.interface_name, receiver.PassHandle());
    EXPECT_TRUE(RunUntil([&] { return disconnected; }));
  }
  // Closes the connections while the echo object that their receivers point to is still alive.
  browser.receivers.clear();
  // From here the global no longer points at the local client, which is about to go.
  SetContentClient(previous);
}

// A script still running when its frame goes can send no result, so its caller has to be answered
// by the engine. The cases lose the frame in two ways: with the whole process, and alone while the
// process lives on.
TEST_F(PageRequestsTest, ScriptRunsInFlightAreAnsweredWhenTheirFrameGoes) {
  struct Case {
    const char* name;
    bool in_child;
    std::function<void(PageRequestsTest*)> end;
  } cases[] = {
      {"the renderer crashes", false, [](PageRequestsTest* t) { t->renderers_.last()->Crash(); }},
      {"the child frame goes with its document", true,
       [](PageRequestsTest* t) { t->LoadAndWait(t->FileUrl("b.html")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads afresh for each case: the first leaves the page crashed, and this gives the second a
    // live frame again.
    LoadAndWait(FileUrl("a.html"));
    // Asked of the page and not read from the fixture's `main_`, which was taken before the crash
    // and the reloads.
    FrameHost* frame = page_->GetPrimaryMainFrame();
    if (c.in_child) {
      int child = -1;
      frame->GetProcess()->CreateChildFrame(
          frame->GetRoutingID(), "child", /*fenced=*/false,
          base::BindOnce([](int* out, const mojom::ChildFrame& child) { *out = child.routing_id; },
                         &child));
      frame = frame->GetProcess()->FindFrame(child);
      ASSERT_TRUE(frame);
    }
    // The renderer takes the script but keeps its result back, so the run is still open when the
    // frame is taken away.
    renderers_.last()->set_hold_scripts(true);
    std::vector<std::string> answers;
    frame->ExecuteScriptInWorld(
        "1", 0,
        base::BindOnce(
            [](std::vector<std::string>* answers, bool ok, const std::string& json) {
              answers->push_back((ok ? "ok " : "error ") + json);
            },
            &answers));
    RunUntilIdle();
    // Shows that the run really is in flight; an early answer would make the rest of the test
    // prove nothing.
    EXPECT_TRUE(answers.empty());
    c.end(this);
    RunUntilIdle();
    // One answer and no more, marked as an error and carrying the text for a frame that is gone.
    EXPECT_EQ(answers, std::vector<std::string>{std::string("error ") + kFrameGoneScriptError});
  }
}

}  // namespace
}  // namespace content
