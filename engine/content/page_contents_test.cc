#include "engine/content/page_contents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/page_event_recorder.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "gtest/gtest.h"

namespace content {
namespace {

class RecordingDelegate : public PageContentsDelegate {
 public:
  std::vector<std::string> log;
  bool allow_unload = true;

  void BeforeUnloadFired(PageContents* source,
                         bool proceed,
                         bool* proceed_to_fire_unload) override {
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
    return true;
  }
};

class PageContentsTest : public testing::Test {
 public:
  PageContentsTest() {
    EXPECT_TRUE(temp_dir_.CreateUniqueTempDir());
    WriteFile("a.html", "<title>A</title><p>a");
    WriteFile("b.html", "<title>B</title><p>b");
    page_ = PageContents::Create(PageContents::CreateParams(nullptr));
    observer_ = std::make_unique<PageEventRecorder>(page_.get());
  }
  ~PageContentsTest() override {
    observer_.reset();
    page_.reset();
    RunUntilIdle();
    DestroyOwnedRenderProcessHostsForTesting();
  }

  void WriteFile(const std::string& name, const std::string& contents) {
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append(name), contents));
  }
  url::Url FileUrl(const std::string& name) const {
    return url::Url("file://" + temp_dir_.GetPath().Append(name).value());
  }
  void RunUntilIdle() { base::RunLoop().RunUntilIdle(); }
  // Loads `target` and runs until the page stops loading.
  void LoadAndWait(const url::Url& target) {
    ASSERT_TRUE(page_->GetController().LoadURL(target));
    RunUntilIdle();
  }
  void RunFor(base::TimeDelta delay) {
    base::RunLoop run_loop;
    executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(), delay);
    run_loop.Run();
  }
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      base::RunLoop run_loop;
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(1));
      run_loop.Run();
    }
    return done();
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  TestRendererFactory renderers_;
  std::unique_ptr<PageContents> page_;
  std::unique_ptr<PageEventRecorder> observer_;
};

TEST_F(PageContentsTest, NavigationSequencesNotifyInOrder) {
  struct Case {
    const char* name;
    std::function<void(PageContentsTest*)> before;
    std::function<void(PageContentsTest*)> act;
    std::vector<std::string> expected;
  } cases[] = {
      {"first load of a page with a title",
       nullptr,
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       {"DidStartLoading", "DidStartNavigation a.html", "RenderFrameCreated main",
        "ReadyToCommitNavigation", "RenderFrameHostChanged none", "NavigationEntryCommitted 0",
        "DidFinishNavigation committed", "TitleWasSet A", "DOMContentLoaded main",
        "DidFinishLoad main", "DidStopLoading"}},
      {"same-site navigation reuses the frame host",
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("b.html")); },
       {"DidStartLoading", "DidStartNavigation b.html", "ReadyToCommitNavigation",
        "NavigationEntryCommitted 1", "DidFinishNavigation committed", "TitleWasSet B",
        "DOMContentLoaded main", "DidFinishLoad main", "DidStopLoading"}},
      {"cross-site navigation swaps the host",
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       [](PageContentsTest* t) { t->LoadAndWait(url::Url("data:text/html,<title>D</title>")); },
       {"DidStartLoading", "DidStartNavigation data", "RenderFrameCreated main",
        "ReadyToCommitNavigation", "RenderFrameHostChanged old", "RenderFrameDeleted main",
        "RenderViewDeleted", "NavigationEntryCommitted 1", "DidFinishNavigation committed",
        "TitleWasSet D", "DOMContentLoaded main", "DidFinishLoad main", "DidStopLoading"}},
      {"a missing file commits an error page",
       nullptr,
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("missing.html")); },
       {"DidStartLoading", "DidStartNavigation missing.html", "RenderFrameCreated main",
        "ReadyToCommitNavigation", "RenderFrameHostChanged none", "NavigationEntryCommitted 0",
        "DidFinishNavigation committed error=-6", "DidStopLoading"}},
      {"a scheme nobody serves",
       nullptr,
       [](PageContentsTest* t) { t->LoadAndWait(url::Url("unknown-scheme://x/")); },
       {"DidStartLoading", "DidStartNavigation unknown-scheme", "RenderFrameCreated main",
        "ReadyToCommitNavigation", "RenderFrameHostChanged none", "NavigationEntryCommitted 0",
        "DidFinishNavigation committed error=-302", "DidStopLoading"}},
      {"stop before the response aborts",
       nullptr,
       [](PageContentsTest* t) {
         ASSERT_TRUE(t->page_->GetController().LoadURL(t->FileUrl("a.html")));
         t->page_->Stop();
         t->RunUntilIdle();
       },
       {"DidStartLoading", "DidStartNavigation a.html",
        "DidFinishNavigation not-committed error=-3", "DidStopLoading"}},
      {"a same-document navigation reported by the page",
       [](PageContentsTest* t) { t->LoadAndWait(t->FileUrl("a.html")); },
       [](PageContentsTest* t) {
         FrameHost* main = t->page_->GetPrimaryMainFrame();
         main->GetProcess()->DidNavigateSameDocument(main->GetRoutingID(),
                                                     t->FileUrl("a.html").href() + "#part", false);
       },
       {"DidStartNavigation a.html same-document", "NavigationEntryCommitted 1",
        "DidFinishNavigation committed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_ = PageContents::Create(PageContents::CreateParams(nullptr));
    observer_ = std::make_unique<PageEventRecorder>(page_.get());
    if (c.before)
      c.before(this);
    observer_->TakeLog();
    c.act(this);
    EXPECT_EQ(observer_->TakeLog(), c.expected);
  }
}

TEST_F(PageContentsTest, CrossSiteNavigationKeepsTheNodeAndChangesTheProcess) {
  LoadAndWait(FileUrl("a.html"));
  FrameHost* first = page_->GetPrimaryMainFrame();
  const int node_id = first->GetFrameTreeNodeId();
  const int first_process = first->GetProcess()->GetID();
  LoadAndWait(url::Url("data:text/html,x"));
  FrameHost* second = page_->GetPrimaryMainFrame();
  EXPECT_EQ(second->GetFrameTreeNodeId(), node_id);
  EXPECT_NE(second->GetProcess()->GetID(), first_process);
  EXPECT_EQ(second->GetLastCommittedOrigin().Serialize(), "null");
  // Back to the file site: the site's process is made again once its last frame went.
  LoadAndWait(FileUrl("b.html"));
  EXPECT_EQ(page_->GetPrimaryMainFrame()->GetFrameTreeNodeId(), node_id);
  EXPECT_EQ(page_->GetPrimaryMainFrame()->GetLastCommittedOrigin().Serialize(), "file://");
  EXPECT_EQ(page_->GetTitle(), u"B");
}

TEST_F(PageContentsTest, PagesOfOneSiteShareAProcess) {
  LoadAndWait(FileUrl("a.html"));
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
  EXPECT_EQ(controller.GetPendingEntryIndex(), 0);
  RunUntilIdle();
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 0);
  EXPECT_EQ(controller.GetEntryCount(), 2);
  EXPECT_EQ(page_->GetTitle(), u"A");
  EXPECT_TRUE(controller.GetLastCommittedEntry()->GetTransitionType() & kPageTransitionForwardBack);
  EXPECT_TRUE(controller.CanGoForward());

  controller.GoForward();
  RunUntilIdle();
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 1);

  observer_->TakeLog();
  controller.Reload(ReloadType::kNormal, false);
  EXPECT_EQ(controller.pending_reload(), ReloadType::kNormal);
  RunUntilIdle();
  EXPECT_EQ(controller.GetEntryCount(), 2);
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 1);
  std::vector<std::string> log = observer_->TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[1], "DidStartNavigation b.html");

  // A new load from the middle of the history drops the forward entries.
  controller.GoToIndex(0);
  RunUntilIdle();
  LoadAndWait(url::Url("data:text/html,c"));
  EXPECT_EQ(controller.GetEntryCount(), 2);
  EXPECT_EQ(controller.GetLastCommittedEntry()->GetURL().href(), "data:text/html,c");

  controller.PruneAllButLastCommitted();
  EXPECT_EQ(controller.GetEntryCount(), 1);
  EXPECT_FALSE(controller.CanGoBack());
}

TEST_F(PageContentsTest, ReloadOfAPostAsksForConfirmation) {
  LoadURLParams params(FileUrl("a.html"));
  params.post_data = "x=1";
  ASSERT_TRUE(page_->GetController().LoadURLWithParams(params));
  RunUntilIdle();
  observer_->TakeLog();
  page_->GetController().Reload(ReloadType::kNormal, /*check_for_repost=*/true);
  RunUntilIdle();
  EXPECT_TRUE(page_->GetController().NeedsReloadConfirmation());
  EXPECT_TRUE(observer_->TakeLog().empty());
}

TEST_F(PageContentsTest, CrashAndKillReportTheStatusAndThePageLoadsAgain) {
  struct Case {
    const char* name;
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
    EXPECT_EQ(
        observer_->TakeLog(),
        (std::vector<std::string>{"RenderFrameDeleted main",
                                  "RenderProcessGone " + std::to_string(static_cast<int>(c.status)),
                                  "RenderViewDeleted"}));
    EXPECT_TRUE(page_->IsCrashed());
    EXPECT_EQ(page_->GetCrashedStatus(), c.status);
    EXPECT_FALSE(page_->GetPrimaryMainFrame()->IsRenderFrameLive());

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
    void ReadyToCommitNavigation(NavigationHandle* handle) override {
      Observe(nullptr);
      renderers_->last()->Crash();
    }

   private:
    TestRendererFactory* const renderers_;
  } crash(page_.get(), &renderers_);
  LoadAndWait(FileUrl("a.html"));
  const std::vector<std::string> log = observer_->TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "DidFinishNavigation not-committed error=-2"),
            log.end())
      << testing::PrintToString(log);
  EXPECT_FALSE(page_->IsLoading());
  LoadAndWait(FileUrl("a.html"));
  EXPECT_EQ(page_->GetTitle(), u"A");
  EXPECT_EQ(renderers_.made_count(), 2);
}

TEST_F(PageContentsTest, AHungRendererTurnsUnresponsiveThenResponsive) {
  page_->set_hang_timeout(base::Milliseconds(20));
  LoadAndWait(FileUrl("a.html"));
  observer_->TakeLog();
  renderers_.last()->Hang();
  std::vector<std::string> log;
  ASSERT_TRUE(RunUntil([&] {
    std::vector<std::string> more = observer_->TakeLog();
    log.insert(log.end(), more.begin(), more.end());
    return !log.empty();
  }));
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
  observer_->TakeLog();
  RunFor(base::Milliseconds(100));
  EXPECT_TRUE(observer_->TakeLog().empty());
  ASSERT_TRUE(delegate.held);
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
  page_->SetDelegate(nullptr);
}

TEST_F(PageContentsTest, BeforeUnloadStayAndProceed) {
  RecordingDelegate delegate;
  page_->SetDelegate(&delegate);
  LoadAndWait(FileUrl("a.html"));
  observer_->TakeLog();

  renderers_.last()->set_before_unload_answer(false);
  page_->ClosePage();
  RunUntilIdle();
  EXPECT_EQ(delegate.log, std::vector<std::string>{"BeforeUnloadFired stay"});
  EXPECT_EQ(observer_->TakeLog(), std::vector<std::string>{"BeforeUnloadDialogCancelled"});
  EXPECT_EQ(renderers_.last()->unload_count(), 0);

  delegate.log.clear();
  renderers_.last()->set_before_unload_answer(true);
  page_->ClosePage();
  RunUntilIdle();
  EXPECT_EQ(delegate.log, (std::vector<std::string>{"BeforeUnloadFired proceed", "CloseContents"}));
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
  const int unknown = main->GetRoutingID() + 100;
  process->DocumentParsed(unknown);
  process->DidFinishLoad(unknown, "file:///x");
  process->UpdateTitle(unknown, u"nope");
  process->AddConsoleMessage(unknown, mojom::ConsoleMessage{});
  bool answered = false;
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
  process->AddConsoleMessage(main->GetRoutingID(), message);
  EXPECT_EQ(delegate.log, std::vector<std::string>{"console hello"});
  page_->SetDelegate(nullptr);
}

TEST_F(PageContentsTest, ChildFramesJoinTheTreeAndGoWithTheDocument) {
  renderers_.live();
  LoadAndWait(FileUrl("a.html"));
  FrameHost* main = page_->GetPrimaryMainFrame();
  RenderProcessHost* process = main->GetProcess();
  int child_routing_id = -1;
  process->CreateChildFrame(
      main->GetRoutingID(), "child",
      base::BindOnce([](int* out, int32_t id) { *out = id; }, &child_routing_id));
  ASSERT_GT(child_routing_id, 0);
  FrameHost* child = process->FindFrame(child_routing_id);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetParent(), main);
  EXPECT_EQ(child->GetFrameName(), "child");
  const int child_node = child->GetFrameTreeNodeId();
  process->BeginNavigation(child_routing_id, FileUrl("b.html").href(), false);
  RunUntilIdle();
  EXPECT_EQ(child->GetLastCommittedURL(), FileUrl("b.html"));
  // A sub-frame's title is not the page's.
  EXPECT_EQ(page_->GetTitle(), u"A");
  EXPECT_EQ(page_->GetController().GetEntryCount(), 1);

  std::vector<FrameHost*> frames;
  main->ForEachFrameHost(base::BindRepeating(
      [](std::vector<FrameHost*>* frames, FrameHost* frame) { frames->push_back(frame); },
      &frames));
  EXPECT_EQ(frames, (std::vector<FrameHost*>{main, child}));

  observer_->TakeLog();
  LoadAndWait(FileUrl("b.html"));
  EXPECT_EQ(FrameTreeNode::GloballyFindByID(child_node), nullptr);
  EXPECT_EQ(process->FindFrame(child_routing_id), nullptr);
}

}  // namespace
}  // namespace content
