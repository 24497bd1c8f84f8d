// Pages in real renderer children: this test binary started again with --type=renderer (its main
// is the renderer main then), over the launcher's inherited channel.
#include <signal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/badge_service.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/print_manager_host.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/page_event_recorder.h"
#include "engine/content/widget_host.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/renderer/testing/echo_frame_client.h"
#include "engine/renderer/testing/renderer_page_test.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Answers dialogs as told and writes down what the page asked.
class AnsweringDelegate : public PageContentsDelegate {
 public:
  // One entry per console message, as its level, a space and its text: console.log('dcl') arrives
  // as "1 dcl" and an uncaught error as "3 Uncaught Error: boom". The source and line are dropped,
  // so tests compare text and order alone. Entries pile up over several loads until a test clears
  // them.
  std::vector<std::string> console;
  // One entry per dialog, as the number of its kind, a space and its message. An alert gives "0
  // hi", a confirm "1 sure?" and a prompt "2 name?".
  std::vector<std::string> dialogs;
  // The answer for kinds other than alert and prompt. An alert is answered true whatever this
  // holds, and a prompt is accepted with prompt_answer.
  bool confirm_answer = true;
  std::u16string prompt_answer = u"typed";
  int closes = 0;

  bool DidAddMessageToConsole(PageContents* source,
                              int level,
                              const std::u16string& message,
                              int line,
                              const std::u16string& source_id) override {
    console.push_back(std::to_string(level) + " " + base::UTF16ToUTF8(message));
    return true;
  }
  void RunScriptDialog(PageContents* source,
                       FrameHost* frame,
                       mojom::DialogKind kind,
                       const std::u16string& message,
                       const std::u16string& default_prompt,
                       DialogCallback callback) override {
    // The entry is made before the callback runs. The callback is run inside this call, so a
    // script that is stopped in confirm() or prompt() gets its answer without the test having to
    // act in between.
    dialogs.push_back(std::to_string(static_cast<int>(kind)) + " " + base::UTF16ToUTF8(message));
    // The page's default text is not used: prompt('name?', 'x') comes back as "typed", which tells
    // the delegate's answer from one the renderer could have made up by itself.
    if (kind == mojom::DialogKind::kPrompt)
      std::move(callback).Run(true, prompt_answer);
    else
      std::move(callback).Run(kind == mojom::DialogKind::kAlert || confirm_answer, u"");
  }
  // Counts the closes that went through. A close that the page's beforeunload listener stops
  // leaves the count as it was, which is how the test tells the two outcomes apart.
  void CloseContents(PageContents* source) override { ++closes; }

  // The page's requests: granted while `grant` holds, else the engine's answers.
  bool grant = true;
  // The state the engine reads back through IsFullscreenForTabOrPending. A refused request also
  // writes it, with false, so a page cannot stay full screen on the strength of an earlier grant.
  bool fullscreen = false;
  // What the page asked for, one line per call and in order of arrival. Keys the page left alone,
  // zoom steps and find replies go in here too, so a test that compares the whole list must clear
  // it between its phases.
  std::vector<std::string> requests;
  // Owns the windows that were let through. They live until the test clears this or the delegate
  // goes, and their opener is a frame of the test's own page.
  std::vector<std::unique_ptr<PageContents>> opened;

  // No callback is given to answer with: the outcome is what `fullscreen` holds afterwards. With
  // `grant` false the page's promise is rejected with "Permissions check failed".
  void EnterFullscreenModeForTab(FrameHost* frame, const FullscreenOptions& options) override {
    requests.push_back("fullscreen");
    fullscreen = grant;
  }
  void ExitFullscreenModeForTab(PageContents* source) override { fullscreen = false; }
  bool IsFullscreenForTabOrPending(const PageContents* source) override { return fullscreen; }
  // Answers at once, before returning, so the page's promise settles without another step of the
  // test. The entry carries " gesture" only when the request had one; a script run through plain
  // Evaluate() shows up as "pointer lock".
  void RequestPointerLock(PageContents* source, bool user_gesture, bool last_unlocked) override {
    requests.push_back(std::string("pointer lock") + (user_gesture ? " gesture" : ""));
    source->GotResponseToPointerLockRequest(grant ? PointerLockResult::kSuccess
                                                  : PointerLockResult::kPermissionDenied);
  }
  void RequestKeyboardLock(PageContents* source, bool esc_key_locked) override {
    requests.push_back("keyboard lock");
    source->GotResponseToKeyboardLockRequest(grant);
  }
  void RequestMediaAccessPermission(PageContents* source,
                                    const MediaStreamRequest& request,
                                    MediaResponseCallback callback) override {
    requests.push_back("media " + request.security_origin.href());
    if (grant) {
      // Grants one audio device and no video, whatever the request named. The label given here is
      // what the page reads from its track: "Microphone" becomes "audio:Microphone" in the test's
      // answer.
      std::move(callback).Run(
          StreamDevicesSet{StreamDevices{
              MediaStreamDevice(MediaStreamType::kDeviceAudioCapture, "mic", "Microphone"),
              std::nullopt}},
          MediaStreamRequestResult::kOk);
    } else {
      // The callback runs in both branches. A request left without an answer would keep the page's
      // getUserMedia() promise pending, and the script that awaits it would not finish.
      std::move(callback).Run({}, MediaStreamRequestResult::kPermissionDenied);
    }
  }
  void RunFileChooser(FrameHost* frame,
                      std::shared_ptr<FileSelectListener> listener,
                      const FileChooserParams& params) override {
    requests.push_back(
        "file chooser " + std::to_string(static_cast<int>(params.mode)) + " " +
        (params.accept_types.empty() ? "" : base::UTF16ToUTF8(params.accept_types[0])));
    // The listener is answered on both paths, as the page waits for either its change or its
    // cancel event. The test looks at the chosen file's name alone, which is the last part of this
    // path: "picked.txt".
    if (grant)
      listener->FileSelected({{base::FilePath("/tmp/picked.txt"), u""}}, base::FilePath(),
                             params.mode);
    else
      listener->FileSelectionCanceled();
  }
  void AddNewContents(PageContents* source,
                      std::unique_ptr<PageContents> new_contents,
                      const url::Url& target_url,
                      ui::WindowOpenDisposition disposition,
                      const gfx::Rect& initial_rect,
                      bool user_gesture,
                      bool* was_blocked) override {
    // Notes the disposition's number and the width asked for. window.open with 'width=320' gives
    // "new window 5 320"; with no features it gives "new window 3 0".
    requests.push_back("new window " + std::to_string(static_cast<int>(disposition)) + " " +
                       std::to_string(initial_rect.width()));
    // Keeping the contents is what grants the window. When it is refused, new_contents is still
    // owned by this call's parameter and is destroyed with it, and the page's window.open()
    // returns null.
    if (grant)
      opened.push_back(std::move(new_contents));
  }
  // Hears of a key after the page has had it and left it alone. A key whose keydown the page
  // cancels does not get here, so an entry in `requests` proves that the page did not call
  // preventDefault().
  bool HandleKeyboardEvent(PageContents* source, const NativeWebKeyboardEvent& event) override {
    requests.push_back("unhandled key " + std::to_string(event.event.windows_key_code));
    return true;
  }
  void ContentsZoomChange(bool zoom_in) override {
    requests.push_back(zoom_in ? "zoom in" : "zoom out");
  }
  void FindReply(PageContents* source,
                 int request_id,
                 int number_of_matches,
                 const gfx::Rect& selection_rect,
                 int active_match_ordinal,
                 bool final_update) override {
    // Notes the number of matches and the place of the active one, counted from 1. "find 3 2"
    // means the second of three. Request ids and final_update are left out, so each call adds a
    // line, whichever search it belongs to.
    requests.push_back("find " + std::to_string(number_of_matches) + " " +
                       std::to_string(active_match_ordinal));
  }
};

// A page in a real renderer with a delegate that answers it and a recorder that writes down its
// events. The base class brings the page, the files that Write() makes, and the scripts that
// Evaluate() runs; this class adds the log that the tests read through Log() and Saw().
class RenderProcessTest : public RendererPageTest {
 public:
  RenderProcessTest() {
    // The delegate and the recorder are in place before a test loads anything, so the events and
    // requests of the first load are caught as well.
    page_->SetDelegate(&delegate_);
    recorder_ = std::make_unique<PageEventRecorder>(page_.get());
  }
  ~RenderProcessTest() override {
    // The order matters. The recorder is attached to the page and goes first. The page goes next,
    // while delegate_ still exists: members of this class die before the base class is torn down,
    // so a page left to the base would hold a pointer to a dead delegate.
    recorder_.reset();
    DestroyPage();
  }

  // Loads `target` and waits until the page has stopped loading.
  bool LoadAndWait(const url::Url& target) {
    // Throws away what the recorder holds from before this load. Lines that Log() or Saw() already
    // moved into log_ stay there, so a test that needs a clean start must clear log_ as well.
    recorder_->TakeLog();
    return RendererPageTest::LoadAndWait(target);
  }
  std::vector<std::string> Log() {
    // The recorder hands over its lines once, so they are added to log_ and kept. This lets Saw()
    // be called over and over inside RunUntil() without losing the lines that an earlier turn took
    // out.
    std::vector<std::string> more = recorder_->TakeLog();
    log_.insert(log_.end(), more.begin(), more.end());
    return log_;
  }
  // Compares whole lines, not parts of them. "DidStartNavigation next.html" is not found in a log
  // that holds "DidStartNavigation next.html gesture", and "Unresponsive" does not count as
  // "Responsive"; the tests lean on this for their negative cases.
  bool Saw(const std::string& line) {
    const std::vector<std::string> log = Log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  AnsweringDelegate delegate_;
  std::unique_ptr<PageEventRecorder> recorder_;
  // Holds the recorder's lines once they are taken, and also what ExternalProtocolClient writes
  // straight into it. Recorder lines are appended when Log() is called, so the order between the
  // two sources says nothing about which came first.
  std::vector<std::string> log_;
};

TEST_F(RenderProcessTest, APageWithFramesAndScriptsLoadsInOrder) {
  // The files that a page refers to are written before the page is loaded, since the renderer asks
  // for them as soon as it parses the reference.
  Write("child.html", "<title>child</title><script>console.log('child ran')</script>");
  Write("lib.js", "window.fromLib = 'lib'; console.info('src ran');");
  // Each script marks one point of the load. The one in the head runs before there is a body, and
  // typeof null is "object". The script that throws must not stop those after it: the last one
  // still finds what lib.js set, and sees two frames because both iframes were parsed before it.
  const url::Url page =
      Write("page.html",
            "<!doctype html><html><head><title>Two frames</title>"
            "<script>console.log('inline ran', typeof document.body);"
            "document.addEventListener('DOMContentLoaded', () => console.log('dcl'));"
            "addEventListener('load', () => console.log('load', document.readyState));</script>"
            "<script src='lib.js'></script>"
            "<script>throw new Error('boom')</script></head>"
            "<body><iframe src='child.html'></iframe><iframe name=empty></iframe>"
            "<script>console.log(window.fromLib, frames.length)</script></body></html>");
  ASSERT_TRUE(LoadAndWait(page));
  EXPECT_EQ(page_->GetTitle(), u"Two frames");
  const std::vector<std::string> log = Log();
  // The fixed start of the log: nine lines up to the title. What follows depends on when the two
  // frames load, so the rest is checked by relative position, not by an exact list.
  const std::vector<std::string> main_frame_part = {"DidStartLoading",
                                                    "DidStartNavigation page.html",
                                                    "RenderFrameCreated main",
                                                    "RenderViewReady",
                                                    "ReadyToCommitNavigation",
                                                    "RenderFrameHostChanged none",
                                                    "NavigationEntryCommitted 0",
                                                    "DidFinishNavigation committed",
                                                    "TitleWasSet Two frames"};
  // Must hold before the next step: begin() plus nine on a shorter log would run past its end.
  // ASSERT leaves the test here, where EXPECT would go on.
  ASSERT_GE(log.size(), main_frame_part.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + main_frame_part.size()),
            main_frame_part);
  // The child frames' loads finish before the main frame's, which ends the page's loading.
  const auto position = [&](const std::string& line) {
    // Gives the index of the first such line, or log.size() when there is none. A line that did
    // not come therefore ranks after each line that did, and fails as the left side of the
    // comparisons below.
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  EXPECT_LT(position("DOMContentLoaded main"), position("DidFinishLoad main"));
  EXPECT_LT(position("DidFinishLoad child"), position("DidFinishLoad main"));
  EXPECT_EQ(log.back(), "DidStopLoading");
  // Two frames were made under the name "child": the one with a src and the one without. A frame
  // needs no document of its own to be announced.
  EXPECT_EQ(std::count(log.begin(), log.end(), "RenderFrameCreated child"), 2);

  const std::vector<std::string> expected_console = {
      "1 inline ran object", "1 src ran",      "3 Uncaught Error: boom", "1 lib 2", "1 dcl",
      "1 child ran",         "1 load complete"};
  std::vector<std::string> console = delegate_.console;
  // The child's script runs when its own document commits: anywhere after the main's scripts.
  EXPECT_EQ(console.size(), expected_console.size()) << testing::PrintToString(console);
  // The seven expected lines differ from one another. Equal sizes together with each line being
  // found mean that each came exactly once, with nothing extra, while their order stays open.
  for (const std::string& line : expected_console)
    EXPECT_NE(std::find(console.begin(), console.end(), line), console.end()) << line;
  EXPECT_LT(std::find(console.begin(), console.end(), "1 dcl"),
            std::find(console.begin(), console.end(), "1 load complete"));
  // Evaluate() returns the script's value as JSON text, so a string comes back with its quotes:
  // 2:Two frames is compared with "2:Two frames" in quotes. Numbers and booleans come back bare.
  EXPECT_EQ(Evaluate("document.querySelectorAll('iframe').length + ':' + document.title"),
            "\"2:Two frames\"");
}

TEST_F(RenderProcessTest, TheMainDocumentReportsItsBackgroundAfterLoadAndWhenItChanges) {
  Write("child.html", "<body bgcolor=red>");
  ASSERT_TRUE(LoadAndWait(
      Write("page.html", "<body bgcolor='#102030'><iframe src='child.html'></iframe>")));
  // A child's colour is not the page's.
  EXPECT_EQ(page_->GetBackgroundColor(), 0xFF102030u);

  // The new colour arrives from the renderer in its own time, hence the wait instead of a direct
  // comparison. Values are alpha, red, green, blue: rgb(1, 2, 3) is 0xFF for opaque, then 01, 02,
  // 03.
  Evaluate("document.body.style.backgroundColor = 'rgb(1, 2, 3)'");
  EXPECT_TRUE(RunUntil([&] { return page_->GetBackgroundColor() == 0xFF010203u; }));
  // Both sources of colour are taken away. Had only the inline style gone, the bgcolor attribute
  // would still name 0xFF102030 and the page would not fall back to its white base.
  Evaluate("document.body.removeAttribute('style'); document.body.removeAttribute('bgcolor')");
  EXPECT_TRUE(RunUntil([&] { return page_->GetBackgroundColor() == 0xFFFFFFFFu; }));

  // A page whose base is transparent gives that where its document sets no colour.
  page_->SetPageBaseBackgroundColor(0x00000000u);
  ASSERT_TRUE(LoadAndWait(Write("plain.html", "<p>plain")));
  EXPECT_EQ(page_->GetBackgroundColor(), 0x00000000u);
}

TEST_F(RenderProcessTest, CrossSiteNavigationSwapsTheProcessAndKeepsTheNode) {
  ASSERT_TRUE(LoadAndWait(Write("a.html", "<title>A</title>")));
  FrameHost* first = page_->GetPrimaryMainFrame();
  // The node id and the process id are copied out while the first frame host is current. After the
  // next load that host may have been replaced, so `first` is not used again and the copies stand
  // in for it.
  const int node_id = first->GetFrameTreeNodeId();
  const int first_pid = first->GetProcess()->GetProcessId();
  // A positive id shows that a real child process serves the first page, which gives the later
  // comparison of process ids something to differ from.
  EXPECT_GT(first_pid, 0);
  // Going from a file to a data: URL is the cross-site step. The tree node must stay the same one,
  // while the frame host in it moves to another process.
  ASSERT_TRUE(LoadAndWait(url::Url("data:text/html,<title>D</title>")));
  FrameHost* second = page_->GetPrimaryMainFrame();
  EXPECT_EQ(second->GetFrameTreeNodeId(), node_id);
  EXPECT_NE(second->GetProcess()->GetProcessId(), first_pid);
  EXPECT_EQ(page_->GetTitle(), u"D");
  EXPECT_TRUE(Saw("RenderFrameHostChanged old"));
}

TEST_F(RenderProcessTest, KillAndCrashGiveTheirStatusAndThePageReloads) {
  const url::Url page = Write("a.html", "<title>A</title>");
  // One way for a renderer to end and the status the page must report for it. Shutdown() goes
  // through the host with the result code for a kill; the second case sends the signal straight to
  // the process behind the host's back.
  struct Case {
    const char* name;
    std::function<void(RenderProcessHost*)> end;
    TerminationStatus status;
  } cases[] = {
      {"kill", [](RenderProcessHost* host) { EXPECT_TRUE(host->Shutdown(kResultCodeKilled)); },
       TerminationStatus::kProcessWasKilled},
      // SIGABRT rather than SIGSEGV: a sanitizer build turns a segmentation fault into an exit.
      {"crash", [](RenderProcessHost* host) { ::kill(host->GetProcessId(), SIGABRT); },
       TerminationStatus::kProcessCrashed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadAndWait(page));
    // The log still holds what the previous case's Saw() took in. It is cleared after the load, so
    // the RenderProcessGone line found below belongs to this case's process.
    log_.clear();
    c.end(page_->GetPrimaryMainFrame()->GetProcess());
    // The end of a process is learnt of later, not within the call that ends it, so the status is
    // read only after the page says that it crashed.
    ASSERT_TRUE(RunUntil([&] { return page_->IsCrashed(); }));
    EXPECT_EQ(page_->GetCrashedStatus(), c.status);
    EXPECT_TRUE(Saw("RenderProcessGone " + std::to_string(static_cast<int>(c.status))));
    page_->GetController().Reload(ReloadType::kNormal, false);
    // Waits until the page has left its crashed state and has also finished loading. The title and
    // a positive process id then show that a running renderer serves the page again.
    ASSERT_TRUE(RunUntil([&] { return !page_->IsCrashed() && !page_->IsLoading(); }));
    EXPECT_EQ(page_->GetTitle(), u"A");
    EXPECT_GT(page_->GetPrimaryMainFrame()->GetProcess()->GetProcessId(), 0);
  }
}

TEST_F(RenderProcessTest, AHungPageTurnsUnresponsiveThenResponsive) {
  // The page is busy for 1200 ms, eight times the 150 ms allowed, so it is reported well before
  // the loop ends. The loop starts from a timer, 100 ms after the script ran, to give the load
  // time to finish before the hang.
  page_->set_hang_timeout(base::Milliseconds(150));
  ASSERT_TRUE(LoadAndWait(Write(
      "busy.html",
      "<script>setTimeout(() => { const end = Date.now() + 1200; while (Date.now() < end) {} },"
      " 100)</script>")));
  ASSERT_TRUE(RunUntil([&] { return Saw("Unresponsive"); }));
  // Waited for second, because the page answers again only once its loop is over. Saw() compares
  // whole lines, so the "Unresponsive" already in the log does not satisfy this.
  ASSERT_TRUE(RunUntil([&] { return Saw("Responsive"); }));
}

TEST_F(RenderProcessTest, BeforeUnloadCanCancelOrProceed) {
  ASSERT_TRUE(
      LoadAndWait(Write("stay.html",
                        "<script>window.stay = true; addEventListener('beforeunload', (event) => {"
                        " if (window.stay) event.preventDefault(); });</script>")));
  // The answer depends on the page having a listener. Here the script added one for beforeunload,
  // so closing has to ask the renderer first.
  EXPECT_TRUE(page_->NeedToFireBeforeUnloadOrUnload());
  page_->ClosePage();
  // The page's listener cancels the event, the question ends as cancelled, and CloseContents() is
  // not called. The count is read after this line is seen, so a close that slipped through before
  // the cancellation would show.
  ASSERT_TRUE(RunUntil([&] { return Saw("BeforeUnloadDialogCancelled"); }));
  EXPECT_EQ(delegate_.closes, 0);
  // Works on the page that refused to close, which shows that it is still alive. The value of the
  // assignment is the "false" compared here; from now on the listener lets the event pass and the
  // next close goes through.
  EXPECT_EQ(Evaluate("window.stay = false"), "false");
  page_->ClosePage();
  ASSERT_TRUE(RunUntil([&] { return delegate_.closes == 1; }));
}

// The embedder acting for the user activates the document as the user's input would: for a few
// seconds (until a popup uses it up), and for good as the document's sticky activation.
TEST_F(RenderProcessTest, AUserActivationFromTheEmbedderStaysWithTheDocument) {
  ASSERT_TRUE(LoadAndWait(Write("active.html", "<p>x")));
  EXPECT_EQ(Evaluate("navigator.userActivation.hasBeenActive"), "false");
  // No wait follows, so the next script relies on the activation having reached the document
  // before the script itself is run there.
  page_->GetPrimaryMainFrame()->NotifyUserActivation();
  // hasBeenActive is the lasting mark and isActive the short-lived one. Right after the
  // notification both are true; in the next document the lasting one is false again.
  EXPECT_EQ(Evaluate("navigator.userActivation.hasBeenActive + ' ' + "
                     "navigator.userActivation.isActive"),
            "\"true true\"");
  // A new document starts without one.
  ASSERT_TRUE(LoadAndWait(Write("next.html", "<p>y")));
  EXPECT_EQ(Evaluate("navigator.userActivation.hasBeenActive"), "false");
}

TEST_F(RenderProcessTest, DialogsAreAnsweredByTheMainProcess) {
  // Set before the load, because the page's script opens its dialogs while the document is being
  // parsed.
  delegate_.confirm_answer = false;
  ASSERT_TRUE(LoadAndWait(
      Write("dialogs.html",
            "<script>alert('hi'); document.title = confirm('sure?') + ' ' + prompt('name?', 'x');"
            "</script>")));
  EXPECT_EQ(delegate_.dialogs, (std::vector<std::string>{"0 hi", "1 sure?", "2 name?"}));
  // The title is built from the two answers: confirm() gave false and prompt() gave "typed". This
  // proves that the script stood still until each answer came, as it went straight on to use them.
  EXPECT_EQ(page_->GetTitle(), u"false typed");
}

TEST_F(RenderProcessTest, UnhandledRejectionsReachTheConsole) {
  // Four rejections, of which one may be reported. 'nope' has no handler. 'handled' gets one at
  // once, and 'late' gets one in a later statement of the same script, before rejections are
  // looked at. 'quiet' has none, but the listener cancels its event. The listener can be added
  // after the first rejection because the events come after the script.
  ASSERT_TRUE(
      LoadAndWait(Write("rejections.html",
                        "<script>Promise.reject(new Error('nope'));"
                        "Promise.reject(new Error('handled')).catch(() => {});"
                        "const late = Promise.reject(new Error('late')); late.catch(() => {});"
                        "addEventListener('unhandledrejection', (e) => {"
                        " if (e.reason === 'quiet') e.preventDefault(); });"
                        "Promise.reject('quiet');</script>")));
  ASSERT_TRUE(RunUntil([&] { return !delegate_.console.empty(); }));
  // Another round trip to the renderer before the list is compared. The wait above ends at the
  // first message, and this gives a second, unwanted one the chance to arrive and fail the
  // comparison.
  EXPECT_EQ(Evaluate("1"), "1");
  EXPECT_EQ(delegate_.console, std::vector<std::string>{"3 Uncaught (in promise) Error: nope"});
}

TEST_F(RenderProcessTest, PageNavigationsGoThroughTheMainProcess) {
  const url::Url second = Write("second.html", "<title>second</title>");
  ASSERT_TRUE(LoadAndWait(Write("first.html",
                                "<title>first</title><a id=go href='second.html'>go</a>"
                                "<script>history.pushState({}, '', '#pushed')</script>")));
  // pushState() is a navigation too, one that keeps the document. It adds its own history entry,
  // so the two entries counted next are the loaded page and its '#pushed' state.
  EXPECT_TRUE(Saw("DidStartNavigation first.html same-document"));
  EXPECT_EQ(page_->GetController().GetEntryCount(), 2);
  EXPECT_EQ(Evaluate("history.length"), "2");
  // The trailing 1 gives the script a plain value to return. The click starts a navigation that
  // the main process carries out afterwards, so its result is waited for through the title.
  EXPECT_EQ(Evaluate("document.getElementById('go').click(); 1"), "1");
  ASSERT_TRUE(RunUntil([&] { return page_->GetTitle() == u"second"; }));
  EXPECT_EQ(page_->GetLastCommittedURL(), second);
  // Goes from second.html back to the pushed entry of first.html. The document there was left by
  // the link, so its title shows that the history step loaded the earlier page again.
  EXPECT_EQ(Evaluate("history.back(); 2"), "2");
  ASSERT_TRUE(RunUntil([&] { return page_->GetTitle() == u"first"; }));
}

// Writes down the URLs of the schemes no loader serves, as the platform would be handed them.
class ExternalProtocolClient : public ContentBrowserClient {
 public:
  // The log is borrowed, not owned, and must outlive this client. The tests pass the fixture's
  // log_, so the lines written here are found by Saw() beside the recorder's.
  explicit ExternalProtocolClient(std::vector<std::string>* log) : log_(log) {}
  bool HandleExternalProtocol(const url::Url& url,
                              PageContentsGetter page_getter,
                              int frame_tree_node_id,
                              bool is_main_frame,
                              bool is_in_fenced_frame_tree,
                              PageTransition transition,
                              bool has_user_gesture,
                              FrameHost* initiator) override {
    // The suffixes are added only when their flag is set, gesture first and fenced second. As
    // Saw() wants the whole line, a plain expected line also proves that neither flag was set.
    log_->push_back("external " + url.href() + (has_user_gesture ? " gesture" : "") +
                    (is_in_fenced_frame_tree ? " fenced" : ""));
    return true;
  }

 private:
  std::vector<std::string>* const log_;
};

// A navigation the page asks for while the user's key is dispatched to it carries the gesture, up
// to the hand-over of a URL to the platform; one its script asks for by itself, or after the key
// is released, does not.
TEST_F(RenderProcessTest, PageNavigationsCarryTheUserGestureTheyWereAskedIn) {
  ExternalProtocolClient browser(&log_);
  // The content client is shared by the whole process. `client` and `browser` live on this
  // function's stack, so the previous client is kept and put back at the end; otherwise the next
  // user would find a pointer to objects that are gone.
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  Write("next.html", "<title>next</title>");
  // Each case is a page script, the key event to send it, if there is one, and the exact line that
  // must appear. With std::nullopt the script acts by itself during the load. The key-up case
  // sends a lone kKeyUp, with no press before it, and expects a line without " gesture".
  const struct {
    const char* name;
    const char* script;
    std::optional<WebInputEvent::Type> key;
    const char* expected;
  } kCases[] = {
      {"location set on a key down",
       "addEventListener('keydown', () => location.href = 'next.html')",
       WebInputEvent::Type::kRawKeyDown, "DidStartNavigation next.html gesture"},
      {"link followed on a key down",
       "addEventListener('keydown', () => document.getElementById('go').click())",
       WebInputEvent::Type::kRawKeyDown, "DidStartNavigation next.html gesture"},
      {"reload on a key down", "addEventListener('keydown', () => location.reload())",
       WebInputEvent::Type::kRawKeyDown, "DidStartNavigation first.html gesture"},
      {"location set on a key up", "addEventListener('keyup', () => location.assign('next.html'))",
       WebInputEvent::Type::kKeyUp, "DidStartNavigation next.html"},
      {"link clicked by script", "document.getElementById('go').click()", std::nullopt,
       "DidStartNavigation next.html"},
      {"mail link on a key down",
       "addEventListener('keydown', () => location.href = 'mailto:a@b.c')",
       WebInputEvent::Type::kRawKeyDown, "external mailto:a@b.c gesture"},
      {"mail link by script", "location.href = 'mailto:a@b.c'", std::nullopt,
       "external mailto:a@b.c"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        LoadAndWait(Write("first.html", std::string("<a id=go href='next.html'>go</a><script>") +
                                            c.script + "</script>")));
    // The log is cleared here and not before each case. In a case without a key the awaited line
    // is written during the load above, and clearing it would make the wait below run to its end.
    if (c.key) {
      log_.clear();
      NativeWebKeyboardEvent event;
      // Builds the 'a' key: code 65 with the text 'a'. The case decides whether it is a press or a
      // release, and exactly one event is sent.
      event.event.type = *c.key;
      event.event.windows_key_code = 65;
      event.event.text[0] = u'a';
      page_->ForwardKeyboardEvent(event);
    }
    // Each navigation ends before the next case loads its page.
    EXPECT_TRUE(RunUntil([&] { return Saw(c.expected) && !page_->IsLoading(); }))
        << testing::PrintToString(Log());
    log_.clear();
  }
  SetContentClient(previous);
}

// A <fencedframe>'s own navigation hands its URL over as a fenced frame's; an <iframe>'s does
// not.
TEST_F(RenderProcessTest, AFencedFramesNavigationsSayTheyAreFenced) {
  // Set up as in the gesture test: the client writes into log_, and the previous content client is
  // put back before the locals go.
  ExternalProtocolClient browser(&log_);
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  // TODO: wait for the page's load, once a frame whose first navigation is handed over ends
  // loading (today it waits for a document that never comes).
  ASSERT_TRUE(page_->GetController().LoadURL(Write("outer.html",
                                                   "<fencedframe src='mailto:a@b.c'></fencedframe>"
                                                   "<iframe src='mailto:d@e.f'></iframe>")));
  EXPECT_TRUE(RunUntil([&] {
    // The two frames load independently, so both lines are awaited together and in either order.
    // The iframe's line has no suffix, and with whole lines compared it is met only if the fenced
    // flag was not set for it.
    return Saw("external mailto:a@b.c fenced") && Saw("external mailto:d@e.f");
  })) << testing::PrintToString(Log());
  SetContentClient(previous);
}

TEST_F(RenderProcessTest, BadDocumentsLoadWithADefinedOutcome) {
  // 3000 elements opened and not closed, each inside the one before. This tries the depth of the
  // tree that the parser builds and of whatever walks it afterwards.
  std::string deep;
  for (int i = 0; i < 3000; ++i)
    deep += "<div>";
  // The first text holds bytes that are not valid UTF-8: 0xFF and 0xFE occur nowhere in it, and
  // 0xC3 must be followed by a continuation byte, which '(' is not. The third ends with elements
  // still open. The last throws before its title, which must be set all the same.
  const std::string cases[] = {
      "<title>\xff\xfe bad bytes</title><p>\xc3(",
      "<title>deep</title>" + deep + "x",
      "<title>unclosed</title><table><tr><td><div><span>",
      "<script>while (false) {} undefinedFunction()</script><title>after</title>",
  };
  for (const std::string& contents : cases) {
    // The trace takes the first 40 characters, since the deep case alone is 19 + 3000 * 5 + 1 =
    // 15020 long.
    SCOPED_TRACE(contents.substr(0, 40));
    ASSERT_TRUE(LoadAndWait(Write("bad.html", contents)));
    // Each text has a title, so an empty one would mean that the document broke off. Running a
    // script afterwards shows that the renderer is still there, and "complete" that parsing and
    // loading came to an end.
    EXPECT_FALSE(page_->GetTitle().empty());
    EXPECT_EQ(Evaluate("document.readyState"), "\"complete\"");
  }
}

TEST_F(RenderProcessTest, PageRequestsAreAnsweredByTheDelegate) {
  Write("b.html", "<title>opened</title>");
  ASSERT_TRUE(LoadAndWait(
      Write("requests.html",
            "<input type=file id=f accept='.TXT, image/*'><p>needle Needle <b>needle</b></p>"
            "<script>window.keys = []; addEventListener('keydown', (e) => {"
            " keys.push(e.key + (navigator.userActivation.isActive ? '+' : ''));"
            " if (e.key === 'p') e.preventDefault(); });</script>")));
  // The cases run in order on one page and build on each other. Full screen is left before it is
  // asked for again and refused. The refused pointer lock first gives up the lock of the case
  // before and waits 50 ms for that to take effect, so that it makes a new request.
  struct Case {
    const char* name;
    bool grant;
    std::string script;
    std::string expected;
  } cases[] = {
      {"full screen", true,
       "document.body.requestFullscreen().then(() => document.fullscreenElement.localName)",
       "\"body\""},
      {"leave full screen", true, "document.exitFullscreen().then(() => document.fullscreen)",
       "false"},
      {"full screen refused", false,
       "document.body.requestFullscreen().then(() => 'entered', (e) => e.message)",
       "\"Permissions check failed\""},
      {"pointer lock", true,
       "document.body.requestPointerLock().then(() => document.pointerLockElement.localName)",
       "\"body\""},
      {"pointer lock refused", false,
       "document.exitPointerLock(); new Promise((r) => setTimeout(r, 50)).then(() =>"
       " document.body.requestPointerLock()).then(() => 'locked', (e) => e.name)",
       "\"NotAllowedError\""},
      {"keyboard lock", true, "navigator.keyboard.lock(['KeyA']).then(() => 'locked')",
       "\"locked\""},
      {"keyboard lock refused", false,
       "navigator.keyboard.lock().then(() => 'locked', (e) => e.name)", "\"NotAllowedError\""},
      {"media", true,
       "navigator.mediaDevices.getUserMedia({audio: true}).then((stream) =>"
       " stream.getTracks().map((track) => track.kind + ':' + track.label).join())",
       "\"audio:Microphone\""},
      {"media refused", false,
       "navigator.mediaDevices.getUserMedia({video: true}).then(() => 'got', (e) => e.name)",
       "\"NotAllowedError\""},
      {"no media asked for", true,
       "navigator.mediaDevices.getUserMedia({}).then(() => 'got', (e) => e.constructor.name)",
       "\"TypeError\""},
      {"file chooser", true,
       "new Promise((resolve) => { const input = document.getElementById('f');"
       " input.addEventListener('change', () => resolve(input.files.map((f) => f.name).join()));"
       " input.click(); })",
       "\"picked.txt\""},
      {"file chooser cancelled", false,
       "new Promise((resolve) => { const input = document.getElementById('f');"
       " input.addEventListener('cancel', () => resolve('cancelled')); input.click(); })",
       "\"cancelled\""},
      {"window.open", true, "window.open('b.html', 'named', 'width=320') !== null", "true"},
      {"window.open dropped", false, "window.open('b.html')", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_.grant = c.grant;
    // A window needs the user behind it, so these two scripts are run as the user's. The others go
    // through plain Evaluate(), which is why the pointer lock entries below carry no " gesture".
    const bool opens_a_window = std::string_view(c.name).starts_with("window.open");
    EXPECT_EQ(opens_a_window ? EvaluateAsUser(c.script) : Evaluate(c.script), c.expected);
  }
  // Fourteen cases leave twelve lines. Leaving full screen writes none, as
  // ExitFullscreenModeForTab() only resets the flag, and getUserMedia({}) is refused in the page
  // with a TypeError before the delegate is asked.
  EXPECT_EQ(delegate_.requests,
            (std::vector<std::string>{
                "fullscreen", "fullscreen", "pointer lock", "pointer lock", "keyboard lock",
                "keyboard lock", "media file:///", "media file:///", "file chooser 0 .txt",
                "file chooser 0 .txt", "new window 5 320", "new window 3 0"}));
  // The granted window is here and the dropped one is not. This is an ASSERT because the lines
  // below index the list.
  ASSERT_EQ(delegate_.opened.size(), 1u);
  EXPECT_TRUE(RunUntil([&] { return delegate_.opened[0]->GetTitle() == u"opened"; }));
  EXPECT_EQ(delegate_.opened[0]->GetOpener(), page_->GetPrimaryMainFrame());
  // The opened window goes first, while the page that opened it is still there.
  delegate_.opened.clear();

  // Keys: the page sees them (a keydown is a user gesture), and what it leaves goes back.
  delegate_.requests.clear();
  for (char16_t key : {u'a', u'p'}) {
    NativeWebKeyboardEvent event;
    event.event.type = WebInputEvent::Type::kRawKeyDown;
    // The key code follows from the letter: 'a' gives 0 + 65 = 65 and 'p' gives 15 + 65 = 80, the
    // codes of the A and P keys.
    event.event.windows_key_code = key - u'a' + 65;
    event.event.text[0] = key;
    page_->ForwardKeyboardEvent(event);
  }
  // A wheel turn with Control held is a zoom step rather than a scroll. With a positive delta_y it
  // reaches the delegate as "zoom in".
  WebMouseWheelEvent wheel;
  wheel.modifiers = WebInputEvent::kControlKey;
  wheel.delta_y = 100;
  page_->ForwardWheelEvent(wheel);
  // Three events are sent and two lines expected: the page cancels 'p', so just 'a' and the zoom
  // come back. The page itself noted both keys, each with '+' because the press had activated it.
  ASSERT_TRUE(RunUntil([&] { return delegate_.requests.size() == 2; }));
  EXPECT_EQ(Evaluate("keys.join()"), "\"a+,p+\"");
  EXPECT_EQ(delegate_.requests, (std::vector<std::string>{"unhandled key 65", "zoom in"}));

  // Find: matches across elements, case-folded; the next match of the same search.
  delegate_.requests.clear();
  // The page's text is "needle Needle needle", the last word inside a <b>. Ignoring case there are
  // three matches and the first is active: "find 3 1". Going on in the same session moves to the
  // second: "find 3 2". A new search that minds the case finds the one capitalised word: "find 1
  // 1".
  page_->Find(1, u"needle", FindOptions());
  page_->Find(1, u"needle", FindOptions{.new_session = false});
  page_->Find(2, u"Needle", FindOptions{.match_case = true});
  ASSERT_TRUE(RunUntil([&] { return delegate_.requests.size() == 3; }));
  EXPECT_EQ(delegate_.requests, (std::vector<std::string>{"find 3 1", "find 3 2", "find 1 1"}));
}

// Input through the page's widget: mouse events become the DOM's mouse events at the focused
// element (else the body), a left button's release after its press a click; keys go round the
// delegate as before; observers of the widget see every event first.
TEST_F(RenderProcessTest, TheWidgetRoutesInputIntoTheDocument) {
  // Each event is noted as type, target, button, buttons, detail, x, y, shift and activation,
  // joined by colons. Key events have no button or position, and join() writes undefined as
  // nothing, hence "keydown:body:::0:::false:true". The input field is there but not focused, so
  // the body is the target. contextmenu is listened for too, and none is expected.
  ASSERT_TRUE(LoadAndWait(
      Write("input.html",
            "<body><input id=field><script>window.seen = [];"
            " for (const type of ['mousedown', 'mouseup', 'click', 'mousemove', 'mouseover',"
            " 'mouseout', 'contextmenu', 'wheel', 'keydown', 'keyup'])"
            "   addEventListener(type, (e) => seen.push([type, e.target.localName, e.button,"
            "     e.buttons, e.detail, e.clientX, e.clientY, e.shiftKey,"
            "     navigator.userActivation.isActive].join(':')));"
            " addEventListener('mousedown', (e) => { if (e.button === 2) e.preventDefault(); });"
            "</script>")));
  WidgetHost* widget = page_->GetMainWidgetHost();
  ASSERT_TRUE(widget);
  // Notes the type of each event as the widget sees it, before the page does. It is a local that
  // the widget holds a pointer to, so it has to be removed again before the test returns.
  struct Observer : WidgetInputObserver {
    void OnInputEvent(const WebInputEvent& event) override { types.push_back(event.type); }
    std::vector<WebInputEvent::Type> types;
  } observer;
  widget->AddInputEventObserver(&observer);

  // Makes one mouse event. The modifiers also carry the buttons held down, and that is where the
  // page's `buttons` comes from: 1 for a left press, 2 for a right press, and 0 on a release,
  // where the button is no longer down.
  auto mouse = [](WebInputEvent::Type type, WebMouseEvent::Button button, float x, float y,
                  int32_t modifiers, int32_t clicks) {
    WebMouseEvent event;
    event.type = type;
    event.button = button;
    event.position_in_widget = gfx::PointF(x, y);
    event.modifiers = modifiers;
    event.click_count = clicks;
    return event;
  };
  using T = WebInputEvent::Type;
  using B = WebMouseEvent::Button;
  // The one event sent before a press, and so the one the page sees without activation. The left
  // press that follows activates the page, and the events after it all report true.
  widget->ForwardMouseEvent(mouse(T::kMouseMove, B::kNoButton, 5, 6, 0, 0));
  widget->ForwardMouseEvent(
      mouse(T::kMouseDown, B::kLeft, 10.5f, 20, WebInputEvent::kLeftButtonDown, 1));
  // Shift is held on the release but not on the press, so the page must take the modifiers from
  // each event. The click that comes of the release has the same shift state and the same
  // fractional position, 10.5.
  widget->ForwardMouseEvent(mouse(T::kMouseUp, B::kLeft, 10.5f, 20, WebInputEvent::kShiftKey, 1));
  // A right button's release clicks nothing.
  widget->ForwardMouseEvent(
      mouse(T::kMouseDown, B::kRight, 1, 2, WebInputEvent::kRightButtonDown, 1));
  widget->ForwardMouseEvent(mouse(T::kMouseUp, B::kRight, 1, 2, 0, 1));
  // A release whose press went elsewhere clicks nothing either.
  widget->ForwardMouseEvent(mouse(T::kMouseUp, B::kLeft, 1, 2, 0, 1));
  widget->ForwardMouseEvent(mouse(T::kMouseLeave, B::kNoButton, 0, 0, 0, 0));
  WebMouseWheelEvent wheel;
  wheel.type = T::kMouseWheel;
  wheel.delta_y = -120;
  wheel.phase = WebMouseWheelEvent::kPhaseBegan;
  widget->ForwardWheelEvent(wheel);
  // The end of the scroll moves nothing: the page sees no second wheel.
  wheel.delta_y = 0;
  wheel.phase = WebMouseWheelEvent::kPhaseEnded;
  widget->ForwardWheelEvent(wheel, WidgetHost::DispatchType::kNonBlocking);
  NativeWebKeyboardEvent key;
  key.event.type = T::kRawKeyDown;
  key.event.windows_key_code = 'K';
  key.event.text[0] = u'k';
  widget->ForwardKeyboardEvent(key);
  key.event.type = T::kKeyUp;
  widget->ForwardKeyboardEvent(key);
  // Reads the list after one turn of the page's timers, so that events still queued when the
  // script arrives are dispatched first.
  EXPECT_EQ(Evaluate("new Promise((r) => setTimeout(r, 0)).then(() => seen)"),
            "[\"mousemove:body:0:0:0:5:6:false:false\","
            "\"mousedown:body:0:1:1:10.5:20:false:true\","
            "\"mouseup:body:0:0:1:10.5:20:true:true\","
            "\"click:body:0:0:1:10.5:20:true:true\","
            "\"mousedown:body:2:2:1:1:2:false:true\","
            "\"mouseup:body:2:0:1:1:2:false:true\","
            "\"mouseup:body:0:0:1:1:2:false:true\","
            // The presses before activated the page for the events that follow.
            "\"mouseout:body:0:0:0:0:0:false:true\","
            // A wheel event is a mouse event with no button, and key events carry UIEvent's detail,
            // as in every browser.
            "\"wheel:body:0:0:0:0:0:false:true\","
            "\"keydown:body:::0:::false:true\","
            "\"keyup:body:::0:::false:true\"]");
  // Eleven events went in and the page also noted eleven, but not the same ones. The page has a
  // click that nobody sent, made from press and release, and lacks the wheel event that ended the
  // scroll.
  EXPECT_EQ(observer.types.size(), 11u);
  widget->RemoveInputEventObserver(&observer);
}

// Echoes with a prefix naming who answered ("main:" for the frame hosts' binders).
class MainEcho : public ipc::test::EchoService {
 public:
  // The prefix says which object answered: "main:" for a frame host's binder, "process:" for the
  // process's associated interface and "host:" for a receiver on a pipe of its own. A request
  // bound to the wrong one shows in the text.
  explicit MainEcho(std::string prefix = "main:") : prefix_(std::move(prefix)) {}
  void Log(int32_t value) override {}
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

// Serves EchoService over three routes, each to its own MainEcho. The binders hold a plain pointer
// to this client, so the client must outlive their use; the tests drop the receivers and put the
// previous content client back before it goes.
class EchoBrowserClient : public ContentBrowserClient {
 public:
  void RegisterAssociatedInterfaceBindersForFrameHost(
      FrameHost& frame,
      ipc::AssociatedInterfaceRegistry& registry) override {
    registry.Add<ipc::test::EchoService>(base::BindRepeating(
        [](EchoBrowserClient* self,
           ipc::PendingAssociatedReceiver<ipc::test::EchoService> pending) {
          // Each receiver gets its own allocation. It is bound after it has been stored, and a
          // later push_back that makes the vector grow moves the pointer and not the bound
          // receiver.
          self->receivers.push_back(
              std::make_unique<ipc::AssociatedReceiver<ipc::test::EchoService>>(&self->echo));
          self->receivers.back()->Bind(std::move(pending));
        },
        this));
  }
  // The process's own: EchoService as an associated interface and as a host receiver, nothing
  // else.
  void RegisterAssociatedInterfaceBindersForRenderProcessHost(
      RenderProcessHost& host,
      ipc::AssociatedInterfaceRegistry& registry) override {
    // The same steps as for a frame, but answered by process_echo. The receivers share one list
    // with the frames', so its size counts both kinds.
    registry.Add<ipc::test::EchoService>(base::BindRepeating(
        [](EchoBrowserClient* self,
           ipc::PendingAssociatedReceiver<ipc::test::EchoService> pending) {
          self->receivers.push_back(
              std::make_unique<ipc::AssociatedReceiver<ipc::test::EchoService>>(
                  &self->process_echo));
          self->receivers.back()->Bind(std::move(pending));
        },
        this));
  }
  void BindHostReceiverForRenderer(RenderProcessHost* host,
                                   ipc::GenericPendingReceiver receiver) override {
    // As() gives a receiver that tests true only if the request is for EchoService. A request
    // under another name is not taken, ends with this call, and the renderer sees its end closed.
    if (ipc::PendingReceiver<ipc::test::EchoService> echo = receiver.As<ipc::test::EchoService>())
      host_receivers.Add(&host_echo, std::move(echo));
  }
  // The three answerers are declared before the receivers that point at them. Members are
  // destroyed in reverse order, so the receivers go first.
  MainEcho echo;
  MainEcho process_echo{"process:"};
  MainEcho host_echo{"host:"};
  std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>> receivers;
  ipc::ReceiverSet<ipc::test::EchoService> host_receivers;
};

// Serves the application badge from the frames' binder maps and writes down what it is told.
class BadgeBrowserClient : public ContentBrowserClient, public BadgeService {
 public:
  void RegisterBrowserInterfaceBindersForFrame(FrameHost* frame,
                                               ipc::BinderRegistry& map) override {
    // The client is itself the service, so each frame's pipe ends at the same object. The size of
    // `receivers` is the number of pipes that are open, not the number of calls.
    map.Add<BadgeService>(base::BindRepeating(
        [](BadgeBrowserClient* self, ipc::PendingReceiver<BadgeService> receiver) {
          self->receivers.Add(self, std::move(receiver));
        },
        this));
  }
  void SetBadge(const BadgeValue& value) override {
    // A badge without a count has kind kFlag and its number is not looked at. For other values the
    // number is written: setAppBadge(3) gives "number 3" and setAppBadge() gives "flag".
    calls.push_back(
        value.kind == BadgeValue::Kind::kFlag ? "flag" : "number " + std::to_string(value.number));
  }
  void ClearBadge() override { calls.push_back("clear"); }
  ipc::ReceiverSet<BadgeService> receivers;
  std::vector<std::string> calls;
};

// Serves each frame its page's print requests on the frame's channel and writes down which frame
// asked ("main" or "child").
class PrintBrowserClient : public ContentBrowserClient {
 public:
  // One frame's end of the print interface. It keeps the frame's global id instead of a pointer,
  // as the frame may go while its print request is still on the way; the lookup then finds nothing
  // and "gone" is written.
  class FramePrints : public PrintManagerHost {
   public:
    FramePrints(PrintBrowserClient* client, FrameHost* frame)
        : client_(client), frame_(frame->GetGlobalId()) {}
    void ScriptedPrint() override {
      FrameHost* frame = FrameFromGlobalId(frame_);
      // A frame with a parent is a child; the one without is the main frame. The null check comes
      // first, because GetParent() on a frame that has gone would have nothing to call.
      client_->calls.push_back(!frame ? "gone" : frame->GetParent() ? "child" : "main");
    }

   private:
    PrintBrowserClient* const client_;
    const GlobalFrameId frame_;
  };
  void RegisterAssociatedInterfaceBindersForFrameHost(
      FrameHost& frame,
      ipc::AssociatedInterfaceRegistry& registry) override {
    registry.Add<PrintManagerHost>(base::BindRepeating(
        [](PrintBrowserClient* self, FrameHost* frame,
           ipc::PendingAssociatedReceiver<PrintManagerHost> pending) {
          // The object is stored before it is handed to the receiver set, which keeps a plain
          // pointer to it. Growth of `hosts` moves the owning pointers and leaves the objects
          // where they are.
          self->hosts.push_back(std::make_unique<FramePrints>(self, frame));
          self->receivers.Add(self->hosts.back().get(), std::move(pending));
        },
        this, &frame));
  }
  // Declared before `receivers`, and so destroyed after it: no receiver is left pointing at a
  // FramePrints that has gone.
  std::vector<std::unique_ptr<FramePrints>> hosts;
  ipc::AssociatedReceiverSet<PrintManagerHost> receivers;
  std::vector<std::string> calls;
};

// window.print() reaches the print manager through the channel of the frame whose document
// called it, once per frame however often it prints.
TEST_F(RenderProcessTest, WindowPrintReachesThePrintManagerOfTheFrameThatAsked) {
  PrintBrowserClient browser;
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  Write("child.html", "<title>child</title><script>print()</script>");
  // The child prints from its own script while it loads, so its request is made before the two
  // that the main frame makes below. That fixes the order that is compared.
  ASSERT_TRUE(LoadAndWait(Write("print.html", "<title>print</title><iframe src='child.html'>")));
  EXPECT_EQ(Evaluate("typeof print()"), "\"undefined\"");
  EXPECT_EQ(Evaluate("print(); 'printed twice'"), "\"printed twice\"");
  // print() returns to the page without an answer, so the scripts can end before the requests have
  // arrived. The test waits for all three: one from the child, two from the main frame.
  ASSERT_TRUE(RunUntil([&] { return browser.calls.size() == 3; }));
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"child", "main", "main"}));
  // Three calls came over two receivers. The main frame asked for the interface once and used it
  // for both of its calls.
  EXPECT_EQ(browser.receivers.size(), 2u);
  browser.receivers.Clear();
  SetContentClient(previous);
}

// The badge a document sets reaches the main process on a pipe its frame asked the frame host's
// binder map for; counts that are no counts are refused in the page.
TEST_F(RenderProcessTest, ADocumentsBadgeReachesTheFrameHostsBinders) {
  BadgeBrowserClient browser;
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  ASSERT_TRUE(LoadAndWait(Write("badge.html", "<title>badge</title>")));
  // Five calls in a chain, each after the one before has resolved, so their order is fixed. 3 is a
  // count; no argument is the plain flag; 0 clears the badge just as clearAppBadge() does; 4.7 is
  // cut to 4.
  EXPECT_EQ(Evaluate("navigator.setAppBadge(3).then(() => navigator.setAppBadge())"
                     ".then(() => navigator.setAppBadge(0)).then(() => navigator.clearAppBadge())"
                     ".then(() => navigator.setAppBadge(4.7)).then(() => 'set')"),
            "\"set\"");
  // A resolved promise tells that the page has sent its call, not that the main process has it, so
  // the arrival of the fifth is waited for.
  ASSERT_TRUE(RunUntil([&] { return browser.calls.size() == 5; }));
  EXPECT_EQ(browser.calls,
            (std::vector<std::string>{"number 3", "flag", "clear", "clear", "number 4"}));
  // A negative number, one past the largest safe integer (2 ** 53 - 1), something that is no
  // number, and text that does not convert to one. Each must end as a TypeError in the page.
  for (const char* count : {"-1", "2 ** 53", "NaN", "'many'"}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Evaluate(std::string("navigator.setAppBadge(") + count +
                       ").then(() => 'set', (error) => error.name)"),
              "\"TypeError\"");
  }
  // The page used one pipe for all its calls. The count of five, unchanged, shows that none of the
  // four refused values was sent to the main process.
  EXPECT_EQ(browser.receivers.size(), 1u);
  EXPECT_EQ(browser.calls.size(), 5u);
  SetContentClient(previous);
}

TEST_F(RenderProcessTest, FramesHaveAssociatedInterfacesBothWays) {
  EchoBrowserClient browser;
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  ASSERT_TRUE(LoadAndWait(Write("echo.html", "<title>echo</title><iframe></iframe>")));

  // The main process asks each frame's binders in the renderer.
  std::vector<std::string> answers;
  // The remotes are kept in a list of their own because an answer comes after the loop has ended.
  // A remote that died at the end of its turn would take its pending callback with it.
  std::vector<std::unique_ptr<ipc::AssociatedRemote<ipc::test::EchoService>>> remotes;
  page_->ForEachFrameHost(base::BindRepeating(
      [](std::vector<std::unique_ptr<ipc::AssociatedRemote<ipc::test::EchoService>>>* remotes,
         std::vector<std::string>* answers, FrameHost* frame) {
        remotes->push_back(std::make_unique<ipc::AssociatedRemote<ipc::test::EchoService>>());
        frame->GetRemoteAssociatedInterfaces()->GetInterface(remotes->back().get());
        (*remotes->back())
            ->Echo(frame->GetParent() ? "child" : "main",
                   base::BindOnce([](std::vector<std::string>* answers,
                                     const std::string& text) { answers->push_back(text); },
                                  answers));
      },
      &remotes, &answers));
  // The callbacks write into `answers`, a local, by pointer; both have run by the time this wait
  // succeeds. The main frame is visited before its child, which gives the order compared next.
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"renderer:main", "renderer:child"}));

  // A page's script, through the object its renderer client installed, asks the frame host's.
  EXPECT_EQ(Evaluate("new Promise((resolve) => { window.onHostEcho = resolve; hostEcho('hi'); })"),
            "\"main:hi\"");
  // A new document gets the object again.
  ASSERT_TRUE(LoadAndWait(Write("again.html", "<title>again</title>")));
  // The handler is stored on the window before hostEcho() is called, so the answer cannot come
  // before there is something to receive it. "main:" shows that the frame host's binder answered.
  EXPECT_EQ(Evaluate("new Promise((resolve) => { window.onHostEcho = resolve; hostEcho('2'); })"),
            "\"main:2\"");
  // Both ends are dropped before the previous client returns: the remotes the test made, and the
  // receivers, which point at objects inside `browser`.
  remotes.clear();
  browser.receivers.clear();
  SetContentClient(previous);
}

// What the renderer asks of its process as a whole reaches the render process host's binders,
// on the channel or on a pipe of its own; a name that the main process does not serve closes the
// renderer's end and harms nothing else.
TEST_F(RenderProcessTest, TheProcessAsksItsHostForInterfacesBothWays) {
  EchoBrowserClient browser;
  ContentClient* previous = GetContentClient();
  ContentClient client;
  client.set_browser(&browser);
  SetContentClient(&client);
  ASSERT_TRUE(LoadAndWait(Write("process.html", "<title>process</title>")));
  // A route, the name asked for, and the answer to it. The prefix in the answer names the object
  // that was reached; "closed" is what the page hears when nobody takes the request.
  const struct {
    const char* route;
    const char* name;
    const char* answer;
  } cases[] = {
      {"associated", "brindlex.test.EchoService", "process:hi"},
      {"receiver", "brindlex.test.EchoService", "host:hi"},
      {"associated", "brindlex.test.Unknown", "closed"},
      {"receiver", "brindlex.test.Unknown", "closed"},
      // Asked again after the refusals, on the same channel.
      {"associated", "brindlex.test.EchoService", "process:hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.name);
    EXPECT_EQ(Evaluate(std::string("new Promise((resolve) => { window.onProcessEcho = resolve; "
                                   "processEcho('") +
                       c.route + "', 'hi', '" + c.name + "'); })"),
              std::string("\"") + c.answer + "\"");
  }
  // The associated echo was asked for twice with success, in the first and the last case, and the
  // pipe once. The two refused names added nothing to either list.
  EXPECT_EQ(browser.receivers.size(), 2u);
  EXPECT_EQ(browser.host_receivers.size(), 1u);
  // The refusals closed their own requests and nothing more: the page still runs scripts.
  EXPECT_EQ(Evaluate("document.title"), "\"process\"");
  browser.receivers.clear();
  browser.host_receivers.Clear();
  SetContentClient(previous);
}

TEST_F(RenderProcessTest, EvalPoliciesAndFrameElements) {
  // Leaves its result in the title: 'evaluated' if eval() ran, else the name of what it threw. In
  // the pages with a policy the <meta> stands before this script, so the policy is known when
  // eval() is called.
  const std::string try_eval =
      "<script>try { eval('1'); document.title = 'evaluated'; }"
      " catch (e) { document.title = e.name; }</script>";
  struct Case {
    const char* name;
    std::string page;
    std::string script;
    std::string expected;
  } cases[] = {
      {"script-src without unsafe-eval",
       "<meta http-equiv=Content-Security-Policy content=\"script-src 'self' 'unsafe-inline'\">" +
           try_eval,
       "document.title", "\"EvalError\""},
      {"default-src governs without script-src",
       "<meta http-equiv=content-security-policy content=\"default-src 'self'\">" + try_eval,
       "document.title", "\"EvalError\""},
      {"script-src with unsafe-eval",
       "<meta http-equiv=Content-Security-Policy content=\"default-src 'none'; script-src"
       " 'unsafe-inline' 'unsafe-eval'\">" +
           try_eval,
       "document.title", "\"evaluated\""},
      {"no policy", try_eval, "document.title", "\"evaluated\""},
      {"the embedder's scripts are not the page's",
       "<meta http-equiv=Content-Security-Policy content=\"script-src 'none'\">",
       "[1, 2].map((n) => n * 2)", "[2,4]"},
      {"frame elements", "<iframe id=inner></iframe>",
       "frames[0].frameElement.id + ':' + window.frameElement", "\"inner:null\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, since a policy belongs to the document that declared it and
    // the next page must begin with none.
    ASSERT_TRUE(LoadAndWait(Write("policy.html", c.page)));
    EXPECT_EQ(Evaluate(c.script), c.expected);
  }
}

TEST_F(RenderProcessTest, IsolatedWorldsShareTheNodesButNothingElse) {
  constexpr int kWorld = 999;
  Write("inner.html", "<title>inner</title>");
  // The page leaves three marks in its own world: a global, an addition to Array.prototype, and a
  // closest() replaced by one that returns 'patched'. The isolated world must find none of them,
  // although it works on the same elements.
  ASSERT_TRUE(LoadAndWait(
      Write("worlds.html",
            "<title>worlds</title><body><p id=first>one</p><iframe src=inner.html></iframe>"
            "<script>window.pageValue = 1; Array.prototype.pageAdded = 1;"
            "Element.prototype.closest = () => 'patched';</script>")));
  // Each step runs in turn, in the world named, on the same page.
  struct Step {
    int world;
    const char* script;
    const char* expected;
  } steps[] = {
      // Its own global, built-ins and DOM prototypes.
      {kWorld, "[typeof pageValue, [].pageAdded, document.body.closest('body') === document.body]",
       "[\"undefined\",null,true]"},
      // The same nodes: what one world changes the other sees, through its own wrappers.
      {0, "document.body.expando = 'main'; document.getElementById('first').textContent = 'two'",
       "\"two\""},
      {kWorld,
       "const p = document.createElement('p'); p.id = 'second'; document.body.appendChild(p);"
       "[document.getElementById('first').textContent, document.body.expando === undefined,"
       " document.body === document.querySelector('body')]",
       "[\"two\",true,true]"},
      {0, "document.getElementById('second') !== null && document.querySelectorAll('p').length",
       "2"},
      // A script that an isolated world inserts runs in the main world.
      {kWorld,
       "const s = document.createElement('script'); s.textContent = 'window.ranIn = \"main\"';"
       "document.head.appendChild(s); typeof window.ranIn",
       "\"undefined\""},
      {0, "window.ranIn", "\"main\""},
      // Its own timers, and frames seen in the same world.
      {kWorld, "new Promise((resolve) => setTimeout(() => resolve(typeof pageValue), 1))",
       "\"undefined\""},
      {kWorld, "[frames.length, frames[0].document.title, typeof frames[0].pageValue]",
       "[1,\"inner\",\"undefined\"]"},
      // Created once for the document, and announced with its world.
      {0, "contextLog()", "\"created 0,created 999\""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    EXPECT_EQ(Evaluate(step.script, step.world), step.expected);
  }
  // An id that names no world is answered with an error text instead of a value, and the text has
  // no JSON quotes around it.
  EXPECT_EQ(Evaluate("1", -1), "error: no script context for this world");

  // A new document releases both contexts; the isolated world's is made again on first use.
  ASSERT_TRUE(LoadAndWait(Write("again.html", "<title>again</title>")));
  // This script is the first use of the isolated world in the new document, and so it is what
  // makes the context. It has to come before the log is read, or the last "created 999" would not
  // be there yet.
  EXPECT_EQ(Evaluate("[typeof ranIn, document.title]", kWorld), "[\"undefined\",\"again\"]");
  // The log goes on over the navigation: the two contexts made for the first document, their
  // release in the same order, then the two of the second.
  EXPECT_EQ(Evaluate("contextLog()"),
            "\"created 0,created 999,released 0,released 999,created 0,created 999\"");
}

TEST_F(RenderProcessTest, MarkupSetIntoTheDocumentRunsNoScriptInAnyWorld) {
  constexpr int kWorld = 999;
  ASSERT_TRUE(LoadAndWait(Write("markup.html", "<body><div id=box></div>")));
  // Reads both marks at once: the type of the one that markup scripts would set, and the number
  // that element scripts count up, or 0 before the first. The steps keep a pointer into this
  // string, so it must outlive them.
  const std::string ran = "[typeof window.viaMarkup, window.runs || 0]";
  // The counter tells the whole course. It is 0 after the markup steps, 1 after `counted` was
  // inserted, removed and inserted again, and 11 once the isolated world's script has added its
  // 10. Moving that script two more times leaves it at 11.
  struct Step {
    int world;
    const char* script;
    const char* expected;
  } steps[] = {
      {0,
       "document.getElementById('box').innerHTML = '<p><script>window.viaMarkup = 1</script></p>"
       "<script src=\"data:text/javascript,window.viaMarkup=2\"></script>'; 0",
       "0"},
      {kWorld,
       "const d = document.createElement('div'); d.innerHTML = '<script>window.viaMarkup = 3"
       "</script>'; document.body.appendChild(d); 0",
       "0"},
      // Moved or copied, a script that markup made stays started.
      {0,
       "for (const s of document.querySelectorAll('script')) {"
       " document.body.appendChild(s); document.body.appendChild(s.cloneNode(true)); } 0",
       "0"},
      {kWorld, "document.body.appendChild(document.querySelector('script').cloneNode(true)); 0",
       "0"},
      {0, ran.c_str(), "[\"undefined\",0]"},
      // A script made as an element runs once, from either world, however often it is inserted.
      {0,
       "window.counted = document.createElement('script');"
       "counted.textContent = 'window.runs = (window.runs || 0) + 1';"
       "document.body.appendChild(counted); counted.remove(); document.body.appendChild(counted);"
       "window.runs",
       "1"},
      {kWorld,
       "const s = document.createElement('script'); s.textContent = 'window.runs += 10';"
       "document.body.appendChild(s); const again = document.body.lastElementChild;"
       "document.getElementById('box').appendChild(again); 0",
       "0"},
      {kWorld,
       "const c = document.querySelectorAll('script'); document.head.appendChild(c[c.length - 1]); "
       "0",
       "0"},
      {0, ran.c_str(), "[\"undefined\",11]"},
  };
  // The steps run in turn on one document and are not independent: each one meets the scripts that
  // the steps before it left behind.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    EXPECT_EQ(Evaluate(step.script, step.world), step.expected);
  }
}

TEST_F(RenderProcessTest, AnIsolatedWorldMadeBeforePageScriptsGetsTheDocumentsEvents) {
  // The test renderer's client makes its preload world while the main world is announced.
  const std::string page =
      "<title>preload</title><meta http-equiv=Content-Security-Policy content=\"script-src "
      "'unsafe-inline'\"><p>a</p><p>b</p><a id=link href='#moved'></a>"
      "<script>document.addEventListener('DOMContentLoaded', () => window.mainSaw = "
      "true);</script>";
  // Loaded once and used throughout the test, so the entries of `seen` keep their positions: the
  // two from the load first, then the click.
  ASSERT_TRUE(LoadAndWait(Write("preload.html", page)));
  EXPECT_EQ(Evaluate("seen", kPreloadWorldId), "[\"DOMContentLoaded 2\",\"load complete\"]");
  // The isolated world's `seen` is not visible to the page, while the page's own listener ran for
  // the same DOMContentLoaded. Each world heard the event for itself.
  EXPECT_EQ(Evaluate("[typeof seen, mainSaw]"), "[\"undefined\",true]");
  // A click reaches the isolated world's listeners too, which may cancel it.
  EXPECT_EQ(Evaluate("document.getElementById('link').click(); location.hash"), "\"\"");
  // The third entry was added by the click above. The isolated world's listener saw it and
  // cancelled it, which is why location.hash stayed empty instead of becoming '#moved'.
  EXPECT_EQ(Evaluate("seen[2]", kPreloadWorldId), "\"click link\"");
  // The page's policy on eval binds the page's world only.
  EXPECT_EQ(Evaluate("eval('6 * 7')", kPreloadWorldId), "42");
  // One context for each world, though several scripts have been run in both by now: they were
  // made once and used again.
  EXPECT_EQ(Evaluate("contextLog()"), "\"created 0,created 999\"");
}

// A page's port inside a message travels only in the message's transfer list, and arrives there
// as the port that arrives with it; anywhere else the copy fails and nothing is sent or detached.
// What the serialiser refuses is the page's DataCloneError; a getter's own exception stays its.
// structuredClone() moves the ports of its transfer list the same way, to new ports of the page.
TEST_F(RenderProcessTest, APortInsideAMessageTravelsOnlyInItsTransferList) {
  ASSERT_TRUE(LoadAndWait(Write("ports.html", "<title>ports</title>")));
  // b.port1 is tried in four calls that must fail before the one that lists it. If one of them had
  // sent or detached it, the reply over it could not reach b.port2. c.port1 is moved by
  // structuredClone(), so the second attempt with it finds it transferred. The promise resolves
  // when both b and c have been heard; those two lines travel on separate channels and are sorted,
  // while the lines in `log` keep the order in which they were written.
  EXPECT_EQ(
      Evaluate(R"(new Promise((resolve) => {
    const log = [];
    const later = [];
    let waiting = 2;
    const heard = (line) => { later.push(line); if (--waiting === 0) resolve(log.concat(later.sort())); };
    const attempt = (label, send) => {
      try { send(); log.push(label + ': sent'); }
      catch (e) { log.push(`${label}: ${e.name}: ${e.message}`); }
    };
    const a = new MessageChannel(), b = new MessageChannel(), c = new MessageChannel();
    a.port2.onmessage = ({ data, ports }) => {
      log.push(`heard ${data.port === ports[0]} ${data.port instanceof MessagePort} ${data.n}`);
      data.port.postMessage('through the port inside');
    };
    b.port2.onmessage = ({ data }) => heard('b heard ' + data);
    c.port2.onmessage = ({ data }) => heard('c heard ' + data);
    attempt('not listed', () => a.port1.postMessage({ port: b.port1, n: 1 }));
    attempt('a copy', () => structuredClone([b.port1]));
    attempt('a function', () => a.port1.postMessage(() => 1));
    attempt('a getter', () => a.port1.postMessage({ get x() { throw new RangeError('own'); } }));
    attempt('a copy of a function', () => structuredClone({ f() {} }, { transfer: [b.port1] }));
    attempt('a copy with no list', () => structuredClone(b.port1, { transfer: 7 }));
    attempt('listed', () => a.port1.postMessage({ port: b.port1, n: 2 }, [b.port1]));
    const copy = structuredClone({ port: c.port1, n: 3 }, { transfer: [c.port1] });
    log.push(`copied ${copy.port instanceof MessagePort} ${copy.port !== c.port1} ${copy.n}`);
    attempt('copied again', () => structuredClone(c.port1, { transfer: [c.port1] }));
    copy.port.postMessage('through the copy');
  }))"),
      R"(["not listed: DataCloneError: A MessagePort inside a message must be in its )"
      R"(transfer list.","a copy: DataCloneError: A MessagePort inside a message must be in its )"
      R"(transfer list.","a function: DataCloneError: () => 1 could not be cloned.",)"
      R"("a getter: RangeError: own","a copy of a function: DataCloneError: f() {} could not be )"
      R"(cloned.","a copy with no list: TypeError: Failed to execute 'structuredClone' on )"
      R"('Window': The transfer list is not a sequence.","listed: sent","copied true true 3",)"
      R"("copied again: DataCloneError: Port at index 0 is closed or already transferred.",)"
      R"("heard true true 2","b heard through the port inside","c heard through the copy"])");
}

// The script engine posts work of its own through the platform, for now or for later: the cleanup
// of a finalization registry after a collection, the time-out of an asynchronous wait. It runs
// while the page lives, each at its time, not when the renderer ends.
TEST_F(RenderProcessTest, TheScriptEnginesOwnTasksRunWhileThePageLives) {
  ASSERT_TRUE(LoadAndWait(Write("tasks.html", "<title>tasks</title>")));
  // Each script waits for something that only a task of the script engine can bring about, so its
  // promise stays open if such tasks do not run. The registry's callback is the promise's own
  // resolve. The wait is for 30 ms, and 25 is accepted, to allow for the rounding of the two
  // clocks.
  struct Case {
    const char* name;
    const char* script;
    const char* expected;
  } cases[] = {
      {"a finalization registry's cleanup after a collection",
       "new Promise((resolve) => { const registry = new FinalizationRegistry(resolve);"
       " (() => registry.register({}, 'collected'))(); gc(); })",
       "\"collected\""},
      {"the time-out of an asynchronous wait",
       "(async () => { const cell = new Int32Array(new SharedArrayBuffer(4)); const started ="
       " Date.now(); const wait = Atomics.waitAsync(cell, 0, 0, 30);"
       " return [wait.async, await wait.value, Date.now() - started >= 25]; })()",
       "[true,\"timed-out\",true]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Evaluate(c.script), c.expected);
  }
}

TEST_F(RenderProcessTest, ScriptsRunAsTheParserReachesThem) {
  // Tells how far the document was when it ran. 'end' is the id of the page's last element, so
  // true means that parsing was over, and readyState is then 'interactive'.
  Write("d1.js", "console.log('defer 1', document.readyState, !!document.getElementById('end'))");
  Write("d2.js", "console.log('defer 2')");
  Write("a.js", "console.log('async')");
  Write("late.js", "document.write('<p>late</p>')");
  // An expression the page evaluates: the body's children in order, each by its id or, without
  // one, by its tag name. It shows where written nodes ended up among the parsed ones.
  const std::string ids = "[...document.body.children].map((e) => e.id || e.localName).join(',')";
  // The console lines are the whole expected output, in order. In the first case the body has two
  // child nodes: the paragraph and the script that is asking. In the second the inner closing tag
  // is split in two strings, because the parser would otherwise take it for the end of the outer
  // script.
  struct Case {
    const char* name;
    std::string page;
    std::vector<std::string> console;
  } cases[] = {
      {"a script sees only the nodes before it",
       "<body><p id=a></p><script>console.log(!!document.getElementById('a'),"
       " !!document.getElementById('b'), document.body.childNodes.length)</script><p id=b></p>",
       {"1 true false 2"}},
      {"document.write inserts at the parser's place, and its scripts run in turn",
       "<body><script>document.write('<p id=w>written</p><script>console.log(\"inner\","
       " !!document.getElementById(\"w\"), !!document.getElementById(\"after\"))</' + "
       "'script>')</script><p id=after></p><script>console.log(" +
           ids + ")</script>",
       {"1 inner true false", "1 script,w,script,after,script"}},
      {"deferred scripts run in order after parsing and before DOMContentLoaded; async after",
       "<body><script defer src=d1.js></script><script async src=a.js></script>"
       "<script type=module>console.log('module')</script>"
       "<script>document.addEventListener('DOMContentLoaded', () => console.log('dcl'));"
       "console.log('inline')</script><script defer src=d2.js></script><p id=end></p>",
       {"1 inline", "1 defer 1 interactive true", "1 module", "1 defer 2", "1 dcl", "1 async"}},
      {"a write with no parser to write to is ignored",
       "<body><script defer src=late.js></script>",
       {"2 document.write() was ignored: the document is no longer being parsed and has not "
        "finished loading."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The delegate keeps its lines over loads. They are cleared before each page so that the exact
    // comparison below sees this page's lines and no others.
    delegate_.console.clear();
    ASSERT_TRUE(LoadAndWait(Write("parse.html", c.page)));
    EXPECT_EQ(delegate_.console, c.console);
  }

  // After load, a write replaces the document (once the writing task is done).
  ASSERT_TRUE(LoadAndWait(Write("replace.html", "<title>old</title><p id=old>")));
  // The title is still the old one within the script that writes. The replacement comes after that
  // script's task, so the new title is waited for below.
  EXPECT_EQ(Evaluate("document.write('<title>new</title><p id=new>'); document.title"), "\"old\"");
  ASSERT_TRUE(RunUntil([&] { return page_->GetTitle() == u"new"; }));
  // The new document may still be loading when this script gets there, or may be done. Both are
  // covered: it goes on at once if the document is complete and otherwise waits for the load
  // event.
  EXPECT_EQ(Evaluate("new Promise((loaded) => document.readyState === 'complete' ? loaded() :"
                     " addEventListener('load', loaded)).then(() =>"
                     " [!!document.getElementById('old'), !!document.getElementById('new')])"),
            "[false,true]");
}

TEST_F(RenderProcessTest, StyleSheetsCascadeIntoComputedStyleAndRegions) {
  // The comment and the @media block are there to be passed over. Of this sheet one rule must
  // remain, "#c", with the purple that the inline style beats and the margin that nothing beats.
  Write("linked.css",
        "#c { color: purple; margin-left: 4px } /* a comment */ @media print { #c { color: black } "
        "}");
  ASSERT_TRUE(LoadAndWait(
      Write("style.html",
            "<head><style>.bar { app-region: drag; left: 0px; top: 0; width: 100px; height: 30px }"
            " #b { color: red !important } p { color: blue } p:hover { color: pink }</style>"
            "<link rel=stylesheet href=linked.css></head>"
            "<body><div class=bar id=a></div><p id=b style='color: green'></p>"
            "<p id=c style='color: green'></p><p id=d></p>")));
  // The steps share the page and its script globals: `color` is defined in the second step and
  // used in later ones, and the keys of the inserted sheets are kept on the window until
  // removeSheet() is called. A region is written as its kind, its place and its size, so
  // "drag@0,0,100x30" is the bar; #d with a width of 5px and no height is 5x0.
  struct Step {
    const char* script;
    const char* expected;
  } steps[] = {
      // At-rules are left out; a rule of a state no element is in (p:hover) is kept, matching
      // nothing.
      {"[document.styleSheets.length, document.styleSheets[0].cssRules.length,"
       " document.styleSheets[1].href.endsWith('linked.css'),"
       " document.styleSheets[1].cssRules.map((r) => r.selectorText).join()]",
       "[2,4,true,\"#c\"]"},
      // Important beats inline, inline beats the sheets, the later and more specific rule wins.
      {"const color = (id) => getComputedStyle(document.getElementById(id)).color;"
       "[color('b'), color('c'), color('d'), "
       "getComputedStyle(document.getElementById('c')).marginLeft]",
       "[\"red\",\"green\",\"blue\",\"4px\"]"},
      {"draggableRegions()", "\"drag@0,0,100x30\""},
      // A class change and an inline style set through the style property move the regions.
      {"document.getElementById('d').style.webkitAppRegion = 'no-drag';"
       "document.getElementById('d').style.width = '5px';"
       "document.getElementById('d').getAttribute('style')",
       "\"-webkit-app-region: no-drag; width: 5px;\""},
      {"draggableRegions()", "\"drag@0,0,100x30 no-drag@0,0,5x0\""},
      {"document.getElementById('a').className = ''; document.getElementById('d').style.cssText = "
       "'';"
       " 0",
       "0"},
      {"draggableRegions()", "\"\""},
      // The embedder's sheets: a user sheet gives way to the document's rules, an author one
      // comes after them; removed by key.
      {"window.userKey = insertSheet('p { color: orange } #d { padding: 1px }', 'user');"
       "window.authorKey = insertSheet('#d { color: teal; app-region: drag }', 'author');"
       "[userKey !== authorKey, color('c'), color('d'), "
       "getComputedStyle(document.getElementById('d')).padding, document.styleSheets.length]",
       "[true,\"green\",\"teal\",\"1px\",2]"},
      {"draggableRegions()", "\"drag@0,0,0x0\""},
      {"removeSheet(authorKey); [color('d'), draggableRegions()]", "[\"blue\",\"\"]"},
  };
  // With both inserted sheets in place, 'c' stays green by its inline style and 'd' turns teal by
  // the author sheet. The padding of 1px comes from the user sheet, as no other rule sets one.
  // Taking the author sheet out makes 'd' blue again and ends its region.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    EXPECT_EQ(Evaluate(step.script), step.expected);
  }
  // A new document has none of the inserted sheets.
  ASSERT_TRUE(LoadAndWait(Write("plain.html", "<p id=d>")));
  // The user sheet was not removed by the test, yet its padding is gone here, which shows that it
  // ended with the document it was inserted into.
  EXPECT_EQ(Evaluate("getComputedStyle(document.getElementById('d')).padding"), "\"\"");
  EXPECT_EQ(Evaluate("try { getComputedStyle(null) } catch (e) { e.message }"),
            "\"Failed to execute 'getComputedStyle' on 'Window': parameter 1 is not of type "
            "'Element'.\"");
}

TEST_F(RenderProcessTest, SubFrameNavigationsAreHistoryEntries) {
  for (const char* name : {"one", "two", "three"})
    Write(std::string(name) + ".html", std::string("<title>") + name + "</title>");
  Write("other.html", "<title>other</title>");
  const url::Url main =
      Write("main.html", "<title>main</title><iframe id=f src=one.html></iframe>");
  ASSERT_TRUE(LoadAndWait(main));
  NavigationController& controller = page_->GetController();
  // The name of the file the page's one frame shows, or an empty string while the main document
  // has no frame in the tree. The second case arises during a load of the main document, when
  // children[0] would not exist.
  const auto child_file = [&] {
    const auto& children = page_->GetRootNode()->children();
    return children.empty()
               ? std::string()
               : children[0]->current_frame_host()->GetLastCommittedURL().ExtractFileName();
  };
  // Two conditions, because a frame's URL changes when its document commits, and its loading goes
  // on after that. Scripts that read the frame's title must wait for both.
  const auto settled_at = [&](const std::string& file) {
    return RunUntil([&] { return child_file() == file && !page_->IsLoading(); });
  };
  EXPECT_EQ(controller.GetEntryCount(), 1);
  // The marker lives on the main window and would be lost if the main document were loaded again.
  // It is read after each history step below to show that only the frame moved.
  EXPECT_EQ(Evaluate("window.marker = 'kept'; document.getElementById('f').src = 'two.html'; 0"),
            "0");
  ASSERT_TRUE(settled_at("two.html"));
  EXPECT_EQ(Evaluate("frames[0].location.href = 'three.html'; 0"), "0");
  ASSERT_TRUE(settled_at("three.html"));
  // One entry for the page itself and one for each of the frame's two navigations. The entry's URL
  // is still the main document's, since the frame's move does not change what the page is.
  EXPECT_EQ(controller.GetEntryCount(), 3);
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 2);
  EXPECT_EQ(controller.GetLastCommittedEntry()->GetURL(), main);
  EXPECT_EQ(Evaluate("history.length"), "3");

  // Back and forward move only the frame whose document differs: the main document stays.
  struct Move {
    int offset;
    const char* file;
    int index;
  } moves[] = {{-1, "two.html", 1}, {-1, "one.html", 0}, {2, "three.html", 2}, {-1, "two.html", 1}};
  for (const Move& move : moves) {
    SCOPED_TRACE(move.file);
    controller.GoToOffset(move.offset);
    ASSERT_TRUE(settled_at(move.file));
    EXPECT_EQ(controller.GetLastCommittedEntryIndex(), move.index);
    // The pages are titled after their files, so the expected title is the file name up to its
    // dot: "two.html" gives "two".
    EXPECT_EQ(Evaluate("[window.marker, frames[0].document.title]"),
              "[\"kept\",\"" + std::string(move.file, std::string(move.file).find('.')) + "\"]");
  }
  EXPECT_TRUE(Saw("NavigationEntryCommitted 1"));

  // A frame's replace keeps the entry count; a new frame navigation drops the forward entries.
  EXPECT_EQ(Evaluate("frames[0].location.replace('one.html'); 0"), "0");
  ASSERT_TRUE(settled_at("one.html"));
  EXPECT_EQ(controller.GetEntryCount(), 3);
  // Starts from index 1, where the replace left the history. The new entry becomes index 2 and the
  // old one there is dropped, so the count is 3 again, this time by one lost and one added.
  EXPECT_EQ(Evaluate("frames[0].location.href = 'three.html'; 0"), "0");
  ASSERT_TRUE(settled_at("three.html"));
  EXPECT_EQ(controller.GetEntryCount(), 3);
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 2);

  // Across main documents, the main frame goes.
  ASSERT_TRUE(LoadAndWait(Write("leave.html", "<title>leave</title>")));
  // The new main document is a fourth entry. Going back from it leads to index 2, and there the
  // main document has to be made anew, so the marker is gone.
  EXPECT_EQ(controller.GetEntryCount(), 4);
  controller.GoBack();
  ASSERT_TRUE(RunUntil([&] { return page_->GetTitle() == u"main" && !page_->IsLoading(); }));
  EXPECT_EQ(Evaluate("typeof window.marker"), "\"undefined\"");
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 2);
}

TEST_F(RenderProcessTest, AnEarlierMainDocumentGetsBackTheFramesItHad) {
  for (const char* name : {"one", "two", "three", "a", "b", "leave"})
    Write(std::string(name) + ".html", std::string("<title>") + name + "</title>");
  // A named frame holding a frame of its own, and a frame with no name.
  Write("holder.html", "<title>holder</title><iframe src=a.html></iframe>");
  const url::Url main =
      Write("main.html",
            "<title>main</title><iframe name=left src=holder.html></iframe><iframe "
            "src=two.html></iframe>");
  NavigationController& controller = page_->GetController();
  // The documents of the frames, depth first: "holder(a) two".
  const auto frames = [&] {
    std::string shape;
    // A std::function and not a plain lambda, because the walk calls itself for the frames inside
    // a frame.
    std::function<void(const FrameTreeNode*)> walk = [&](const FrameTreeNode* node) {
      for (const auto& child : node->children()) {
        const FrameHost* host = child->current_frame_host();
        // A space goes between neighbours, but not at the start nor after an opening bracket. A
        // child whose frame host is not there is written as "?", so it cannot be mistaken for a
        // settled shape.
        shape += (shape.empty() || shape.back() == '(' ? "" : " ") +
                 (host ? host->GetLastCommittedURL().ExtractFileName() : std::string("?"));
        if (!child->children().empty()) {
          shape += "(";
          walk(child.get());
          shape += ")";
        }
      }
    };
    walk(page_->GetRootNode());
    return shape;
  };
  // The shape by itself is not enough, as a frame's URL is already the new one while its document
  // is still loading.
  const auto settled_as = [&](const std::string& shape) {
    return RunUntil([&] { return !page_->IsLoading() && frames() == shape; });
  };
  ASSERT_TRUE(LoadAndWait(main));
  // The history is built up here: entry 0 has a.html and two.html, entry 1 has three.html in the
  // second frame, entry 2 has b.html in the inner frame, and entry 3 will be leave.html.
  ASSERT_TRUE(settled_as("holder.html(a.html) two.html"));
  EXPECT_EQ(Evaluate("frames[1].location.href = 'three.html'; 0"), "0");
  ASSERT_TRUE(settled_as("holder.html(a.html) three.html"));
  EXPECT_EQ(Evaluate("frames[0].frames[0].location.href = 'b.html'; 0"), "0");
  ASSERT_TRUE(settled_as("holder.html(b.html) three.html"));
  ASSERT_TRUE(LoadAndWait(Write("leave.html", "<title>leave</title>")));
  EXPECT_EQ(controller.GetEntryCount(), 4);

  // Each step goes to an entry (or reloads) and finds the frames as they were there.
  struct Step {
    const char* name;
    std::function<void()> go;
    const char* frames;
    int index;
  } steps[] = {
      {"back to the earlier document", [&] { controller.GoBack(); },
       "holder.html(b.html) three.html", 2},
      // Within the document made again, history moves only the frame that differs.
      {"back within it", [&] { controller.GoBack(); }, "holder.html(a.html) three.html", 1},
      {"a reload keeps the frames' documents",
       [&] { controller.Reload(ReloadType::kNormal, false); }, "holder.html(a.html) three.html", 1},
      {"back to its first entry", [&] { controller.GoBack(); }, "holder.html(a.html) two.html", 0},
      {"forward across the document", [&] { controller.GoToIndex(3); }, "", 3},
      {"back again", [&] { controller.GoToIndex(2); }, "holder.html(b.html) three.html", 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.go();
    ASSERT_TRUE(settled_as(step.frames));
    EXPECT_EQ(controller.GetLastCommittedEntryIndex(), step.index);
    // Stays 4 through each step. Frames put back into a document made again must not count as
    // navigations of their own, which would add entries or cut off those ahead.
    EXPECT_EQ(controller.GetEntryCount(), 4);
  }
  // The frames' own documents load in the page's documents, and no entries were added.
  EXPECT_EQ(Evaluate("[frames[0].document.title, frames[0].frames[0].document.title, "
                     "frames[1].document.title, history.length]"),
            "[\"holder\",\"b\",\"three\",4]");

  // A new visit of the same URL is not history: its frames load their own src.
  ASSERT_TRUE(LoadAndWait(main));
  ASSERT_TRUE(settled_as("holder.html(a.html) two.html"));
  // The visit starts from index 2, so the entry of leave.html ahead of it is dropped and the new
  // one takes its place: three kept and one added make four, with the last at index 3.
  EXPECT_EQ(controller.GetEntryCount(), 4);
  EXPECT_EQ(controller.GetLastCommittedEntryIndex(), 3);
}

}  // namespace
}  // namespace content
