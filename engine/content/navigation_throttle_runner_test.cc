/*
 * Exercises the throttle runner mostly through whole page loads. A browser client gives each
 * navigation two scripted throttles: the first answers as the test's map says, the second proceeds
 * at every stage. The tests set the map, load a URL, run the loop until idle, then compare the
 * stages each throttle logged with the DidFinishNavigation line the recorder kept. A throttle that
 * defers adds itself to a shared list, through which the test answers for it later. The last test
 * drives a bare runner with no throttles.
 */
#include "engine/content/navigation_throttle_runner.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/navigation_throttle.h"
#include "engine/content/page_contents.h"
#include "engine/content/testing/page_event_recorder.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/content/url_loader_factory.h"
#include "gtest/gtest.h"

namespace content {
namespace {

using Event = NavigationThrottleRunner::Event;

// What a scripted throttle answers at one stage.
enum class Answer { kProceed, kCancel, kBlock, kDeferThenResume, kDeferThenCancel, kStopThePage };

// Looks each stage up in its map and proceeds where the map has no entry. The log and the deferred
// list are borrowed from the browser client, which therefore has to outlive every throttle; the
// fixture destroys the page before its client.
class ScriptedThrottle : public NavigationThrottle {
 public:
  ScriptedThrottle(NavigationHandle* navigation,
                   std::map<Event, Answer> answers,
                   std::vector<std::string>* log,
                   std::vector<ScriptedThrottle*>* deferred)
      : NavigationThrottle(navigation),
        answers_(std::move(answers)),
        log_(log),
        deferred_(deferred) {}

  ThrottleCheckResult WillStartRequest() override { return On(Event::kWillStartRequest, "start"); }
  ThrottleCheckResult WillRedirectRequest() override {
    return On(Event::kWillRedirectRequest, "redirect");
  }
  ThrottleCheckResult WillFailRequest() override { return On(Event::kWillFailRequest, "fail"); }
  ThrottleCheckResult WillProcessResponse() override {
    return On(Event::kWillProcessResponse, "response");
  }
  const char* GetNameForLogging() override { return "ScriptedThrottle"; }

  // The deferred answer.
  void Answer() {
    // On() stored which of the two deferrals was asked for, so this is meant to be called only
    // after a stage returned kDefer. Cancelling can end the navigation and this throttle with it,
    // so nothing follows.
    if (pending_ == Answer::kDeferThenResume)
      Resume();
    else
      CancelDeferredNavigation(kCancel);
  }

 private:
  // The stage is logged before the answer is chosen, so a stage that cancels, defers or stops the
  // page still shows up in the log.
  ThrottleCheckResult On(Event event, const char* name) {
    log_->push_back(name);
    auto it = answers_.find(event);
    // Inside this class the plain name Answer finds the member function, so the type has to be
    // spelled "enum Answer". Answer::kProceed needs no such help, because lookup before :: ignores
    // functions.
    const enum Answer answer = it == answers_.end() ? Answer::kProceed : it->second;
    switch (answer) {
      case Answer::kProceed:
        return kProceed;
      case Answer::kCancel:
        return kCancel;
      case Answer::kBlock:
        // Blocking has a separate action per side of the request: the table below expects error
        // -20 when the start is blocked and -27 when the response is.
        return event == Event::kWillProcessResponse ? kBlockResponse : kBlockRequest;
      case Answer::kDeferThenResume:
      case Answer::kDeferThenCancel:
        pending_ = answer;
        deferred_->push_back(this);
        return kDefer;
      case Answer::kStopThePage:
        // Stopping the page destroys the navigation and this throttle during the call. The return
        // below touches no member, and its kProceed must not carry the run on to the second
        // throttle.
        navigation_handle()->GetPageContents()->Stop();
        return kProceed;
    }
    return kProceed;
  }

  std::map<Event, enum Answer> answers_;
  std::vector<std::string>* const log_;
  std::vector<ScriptedThrottle*>* const deferred_;
  enum Answer pending_ = Answer::kProceed;
};

// Public fields are the test's controls and results. first_answers is copied into a throttle when
// a navigation is created, so a change affects the next load and not one already under way.
class ThrottlingBrowserClient : public ContentBrowserClient {
 public:
  std::vector<std::unique_ptr<NavigationThrottle>> CreateThrottlesForNavigation(
      NavigationHandle* navigation) override {
    std::vector<std::unique_ptr<NavigationThrottle>> throttles;
    throttles.push_back(
        std::make_unique<ScriptedThrottle>(navigation, first_answers, &log, &deferred));
    // An empty map makes this throttle proceed everywhere. Its own log shows whether the run got
    // past the first throttle.
    throttles.push_back(std::make_unique<ScriptedThrottle>(navigation, std::map<Event, Answer>(),
                                                           &second_log, &deferred));
    return throttles;
  }

  std::map<Event, Answer> first_answers;
  std::vector<std::string> log;
  std::vector<std::string> second_log;
  // Not owned: an entry is usable only while its navigation lives, so the deferral test clears the
  // list before each load.
  std::vector<ScriptedThrottle*> deferred;
};

// "redirect-test:<n>" answers with a redirect to the URL in its path.
class RedirectingFactory : public URLLoaderFactory {
 public:
  bool CanServe(const ResourceRequest& request) override {
    return request.url.scheme() == "redirect-test";
  }
  void Load(const ResourceRequest& request, Callback callback) override {
    URLLoaderResult result;
    result.head.http_status = 302;
    // The target is the whole path after "redirect-test:", so a file URL can be appended as it
    // stands and comes back out decoded.
    result.head.redirect_url = url::Url(url::PercentDecode(request.url.path()));
    std::move(callback).Run(std::move(result));
  }
};

class NavigationThrottleRunnerTest : public testing::Test {
 public:
  NavigationThrottleRunnerTest() {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(temp_dir_.CreateUniqueTempDir());
    EXPECT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("a.html"), "<title>A</title>"));
    client_.set_browser(&browser_client_);
    SetContentClient(&client_);
    page_ = PageContents::Create(PageContents::CreateParams(nullptr));
    GetURLLoaderFactoryChain(nullptr)->AddFactory(std::make_unique<RedirectingFactory>());
    observer_ = std::make_unique<PageEventRecorder>(page_.get());
  }
  ~NavigationThrottleRunnerTest() override {
    // The observer goes before the page it watches, and the page before the process hosts. The
    // loop runs in between for work the page's end may have posted. The client pointer is cleared
    // last, just before the member it points to dies.
    observer_.reset();
    page_.reset();
    base::RunLoop().RunUntilIdle();
    DestroyOwnedRenderProcessHostsForTesting();
    SetContentClient(nullptr);
  }

  std::string FileUrl(const char* name) const {
    return "file://" + temp_dir_.GetPath().Append(name).value();
  }
  // Picks the newest finish line and remembers it, so a second call with no new finish in the log
  // returns the same line again.
  std::string Finish() {
    for (const std::string& line : observer_->TakeLog()) {
      if (line.starts_with("DidFinishNavigation"))
        last_finish_ = line;
    }
    return last_finish_;
  }
  // A failed ASSERT leaves only this helper, not the calling test. The loop also goes idle while a
  // throttle defers, so returning does not mean that the load has finished.
  void Load(const std::string& url) {
    ASSERT_TRUE(page_->GetController().LoadURL(url::Url(url)));
    base::RunLoop().RunUntilIdle();
  }

  // Declared first and so destroyed last, after the members that may need its task loop.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  TestRendererFactory renderers_;
  ContentClient client_;
  ThrottlingBrowserClient browser_client_;
  std::unique_ptr<PageContents> page_;
  std::unique_ptr<PageEventRecorder> observer_;
  std::string last_finish_;
};

// Each case scripts one stage of the first throttle. "failure cancels" expects -6, the load's own
// error, and not the -3 of a cancel, since an error already on the navigation is kept.
TEST_F(NavigationThrottleRunnerTest, EachStageCancelsOrProceeds) {
  const std::string redirect = "redirect-test:" + FileUrl("a.html");
  const std::string missing = FileUrl("missing.html");
  struct Case {
    const char* name;
    std::string url;
    Event event;
    Answer answer;
    const char* finish;
    std::vector<std::string> log;
    // Whether the second throttle heard the stage that the first one refused.
    bool second_heard;
  } cases[] = {
      {"start proceeds",
       FileUrl("a.html"),
       Event::kWillStartRequest,
       Answer::kProceed,
       "DidFinishNavigation committed",
       {"start", "response"},
       true},
      {"start cancels",
       FileUrl("a.html"),
       Event::kWillStartRequest,
       Answer::kCancel,
       "DidFinishNavigation not-committed error=-3",
       {"start"},
       false},
      {"start blocks",
       FileUrl("a.html"),
       Event::kWillStartRequest,
       Answer::kBlock,
       "DidFinishNavigation not-committed error=-20",
       {"start"},
       false},
      {"redirect cancels",
       redirect,
       Event::kWillRedirectRequest,
       Answer::kCancel,
       "DidFinishNavigation not-committed error=-3",
       {"start", "redirect"},
       false},
      {"redirect proceeds",
       redirect,
       Event::kWillRedirectRequest,
       Answer::kProceed,
       "DidFinishNavigation committed",
       {"start", "redirect", "response"},
       true},
      {"response blocks",
       FileUrl("a.html"),
       Event::kWillProcessResponse,
       Answer::kBlock,
       "DidFinishNavigation not-committed error=-27",
       {"start", "response"},
       false},
      {"failure cancels",
       missing,
       Event::kWillFailRequest,
       Answer::kCancel,
       "DidFinishNavigation not-committed error=-6",
       {"start", "fail"},
       false},
      {"failure proceeds to the error page",
       missing,
       Event::kWillFailRequest,
       Answer::kProceed,
       "DidFinishNavigation committed error=-6",
       {"start", "fail"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_client_.first_answers = {{c.event, c.answer}};
    browser_client_.log.clear();
    browser_client_.second_log.clear();
    Load(c.url);
    EXPECT_EQ(Finish(), c.finish);
    EXPECT_EQ(browser_client_.log, c.log);
    // The last stage the first throttle heard. For the refusing cases that is the refused one; for
    // "start proceeds" it is "response", which both throttles hear.
    const std::string& refused_stage = c.log.back();
    // Comparing the last entry matters, since an empty check would not do: in "redirect cancels"
    // the second throttle has logged "start" but not "redirect", which counts as not heard.
    const bool second_heard =
        !browser_client_.second_log.empty() && browser_client_.second_log.back() == refused_stage;
    EXPECT_EQ(second_heard, c.second_heard);
  }
}

TEST_F(NavigationThrottleRunnerTest, ADeferredStageWaitsForItsThrottle) {
  for (Answer answer : {Answer::kDeferThenResume, Answer::kDeferThenCancel}) {
    browser_client_.first_answers = {{Event::kWillStartRequest, answer}};
    browser_client_.deferred.clear();
    browser_client_.second_log.clear();
    Load(FileUrl("a.html"));
    // Fatal, because deferred[0] is used below. One entry is right, as only the first throttle can
    // defer.
    ASSERT_EQ(browser_client_.deferred.size(), 1u);
    EXPECT_TRUE(browser_client_.second_log.empty());
    EXPECT_TRUE(page_->IsLoading());
    browser_client_.deferred[0]->Answer();
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(Finish(), answer == Answer::kDeferThenResume
                            ? "DidFinishNavigation committed"
                            : "DidFinishNavigation not-committed error=-3");
  }
}

// Stopping from inside the check must still give one aborted finish, while the kProceed that the
// throttle returns afterwards leads nowhere.
TEST_F(NavigationThrottleRunnerTest, AThrottleThatEndsItsNavigationStopsTheRun) {
  browser_client_.first_answers = {{Event::kWillStartRequest, Answer::kStopThePage}};
  Load(FileUrl("a.html"));
  EXPECT_EQ(Finish(), "DidFinishNavigation not-committed error=-3");
  // The second throttle never ran: its navigation was gone.
  EXPECT_TRUE(browser_client_.second_log.empty());
}

TEST_F(NavigationThrottleRunnerTest, AStrayResumeDoesNothing) {
  NavigationThrottleRunner runner;
  int done = 0;
  // With no throttles the stage proceeds at once, so the count is already 1 when this call
  // returns.
  runner.ProcessNavigationEvent(Event::kWillStartRequest,
                                [&done](NavigationThrottle::ThrottleCheckResult result) {
                                  EXPECT_EQ(result.action(), NavigationThrottle::kProceed);
                                  ++done;
                                });
  EXPECT_EQ(done, 1);
  // While nothing is deferred, deferring_throttle() is null as well, so this checks that null
  // matching null does not report a second time.
  runner.ResumeProcessing(nullptr);
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace content
