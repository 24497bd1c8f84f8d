/*
 * Drives the dialog manager with a recording function in place of the platform's message box, so
 * that a test can inspect each box and choose when and how it is answered. The first fixture calls
 * the manager directly with URLs and settings. The second loads a real file page and starts
 * dialogs at the render process host, so that they pass through the page's delegate and its
 * contents object before reaching the manager. Answers land in shared slots that stay empty until
 * the callback has run, which lets a test tell an unanswered dialog from a refused one.
 */
#include "src/browser/script_dialog_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

using content::mojom::DialogKind;

// The message boxes shown, each waiting for its answer.
struct ShownBox {
  // Copied, because the runner receives the settings by reference and tests read them after the
  // call has returned.
  MessageBoxSettings settings;
  base::OnceCallback<void(int32_t, bool)> reply;
};
// The runner is a plain function pointer and carries no state, so it finds the current fixture's
// vector through this global. It is null between tests.
std::vector<ShownBox>* g_shown = nullptr;

void RecordMessageBox(const MessageBoxSettings& settings,
                      base::OnceCallback<void(int32_t, bool)> reply) {
  g_shown->push_back(ShownBox{settings, std::move(reply)});
}

struct Answer {
  bool accepted;
  std::u16string input;
};

class ScriptDialogManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown = &shown_;
    SetScriptDialogMessageBoxRunner(&RecordMessageBox);
  }
  void TearDown() override {
    // The runner goes first: once g_shown is null, RecordMessageBox() must not be called again.
    SetScriptDialogMessageBoxRunner(nullptr);
    g_shown = nullptr;
  }

  // Runs a dialog; the answer lands in the returned slot (empty until answered).
  std::shared_ptr<std::optional<Answer>> Run(const char* url,
                                             DialogKind kind,
                                             const ScriptDialogWebSettings* settings = nullptr) {
    // Shared between the caller and the callback, because a reply may stay in shown_ after the
    // caller has dropped its slot, as several tests do.
    auto answer = std::make_shared<std::optional<Answer>>();
    manager_->ScriptDialogRun(url::Url(url), kind, u"Message?", settings, kParent,
                              base::BindOnce(
                                  [](std::shared_ptr<std::optional<Answer>> slot, bool accepted,
                                     const std::u16string& input) {
                                    *slot = Answer{accepted, input};
                                  },
                                  answer));
    return answer;
  }

  // A made-up address that is only compared, never dereferenced; it differs from null so that a
  // passed parent can be told from a missing one.
  HostWindow* const kParent = reinterpret_cast<HostWindow*>(0x10);
  std::vector<ShownBox> shown_;
  // Held by pointer so that a test can destroy the manager while replies are still waiting in
  // shown_.
  std::unique_ptr<ScriptDialogManager> manager_ = std::make_unique<ScriptDialogManager>();
};

TEST_F(ScriptDialogManagerTest, AlertAndConfirmAreMessageBoxes) {
  auto alert = Run("https://example.com/page", DialogKind::kAlert);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].settings.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(shown_[0].settings.default_id, -1);
  EXPECT_EQ(shown_[0].settings.cancel_id, 0);
  EXPECT_EQ(shown_[0].settings.message, "Message?");
  // The manager sets neither type nor title, so both keep their defaults.
  EXPECT_EQ(shown_[0].settings.type, 0);
  EXPECT_TRUE(shown_[0].settings.title.empty());
  EXPECT_TRUE(shown_[0].settings.checkbox_label.empty());
  EXPECT_EQ(shown_[0].settings.parent_window, nullptr);  // A page without web settings.
  // This tests the slot, not the answer in it: the page waits until the box is answered.
  EXPECT_FALSE(*alert);
  std::move(shown_[0].reply).Run(0, false);
  ASSERT_TRUE(*alert);
  EXPECT_TRUE((*alert)->accepted);

  auto confirmed = Run("https://example.com/other", DialogKind::kConfirm);
  // A second box opens while the first is still unanswered; each reply is bound to its own
  // callback, so the two answers cannot mix.
  auto refused = Run("https://example.com/other", DialogKind::kConfirm);
  ASSERT_EQ(shown_.size(), 3u);
  EXPECT_EQ(shown_[1].settings.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(shown_[1].settings.default_id, 0);
  EXPECT_EQ(shown_[1].settings.cancel_id, 1);
  std::move(shown_[1].reply).Run(0, false);
  std::move(shown_[2].reply).Run(1, false);
  EXPECT_TRUE((*confirmed)->accepted);
  EXPECT_FALSE((*refused)->accepted);
  // The alert on /page and both confirms on /other count together, as the path is no part of an
  // https origin.
  EXPECT_EQ(manager_->OriginCountForTesting("https://example.com"), 3);
}

TEST_F(ScriptDialogManagerTest, PromptsAndDisabledDialogsAreRefusedAtOnce) {
  auto prompt = Run("https://example.com/", DialogKind::kPrompt);
  // Refusals run the callback within the call itself, so the slot is filled without a box or a run
  // loop.
  ASSERT_TRUE(*prompt);
  EXPECT_FALSE((*prompt)->accepted);
  ScriptDialogWebSettings disabled;
  disabled.disable_dialogs = true;
  auto alert = Run("https://example.com/", DialogKind::kAlert, &disabled);
  ASSERT_TRUE(*alert);
  EXPECT_FALSE((*alert)->accepted);
  EXPECT_TRUE(shown_.empty());

  SetScriptDialogMessageBoxRunner(nullptr);  // No platform layer: nobody could see a box.
  auto unseen = Run("https://example.com/", DialogKind::kAlert);
  ASSERT_TRUE(*unseen);
  EXPECT_FALSE((*unseen)->accepted);
}

TEST_F(ScriptDialogManagerTest, TheSecondDialogOffersToSilenceTheOrigin) {
  ScriptDialogWebSettings safe;
  safe.safe_dialogs = true;
  // These two dialogs bring the count to 1 and then 2, and only the second reaches the threshold
  // for the check box. Their answers are not needed, so the slots are dropped.
  Run("https://a.example/", DialogKind::kAlert, &safe);
  Run("https://a.example/", DialogKind::kAlert, &safe);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_TRUE(shown_[0].settings.checkbox_label.empty());
  EXPECT_EQ(shown_[1].settings.checkbox_label, kSuppressDialogsLabel);
  EXPECT_EQ(shown_[1].settings.parent_window, kParent);
  // The tick silences the origin although the button pressed was OK, and although the first box is
  // still open.
  std::move(shown_[1].reply).Run(0, true);

  // Silenced: answered false at once, never shown; other origins are not.
  auto silenced = Run("https://a.example/", DialogKind::kConfirm, &safe);
  ASSERT_TRUE(*silenced);
  EXPECT_FALSE((*silenced)->accepted);
  EXPECT_EQ(shown_.size(), 2u);
  // Settings are read afresh for each dialog, so this label applies from the next call. The count
  // for b.example starts from nothing, so again its second box is the first to carry a check box.
  safe.suppression_message = "Enough";
  Run("https://b.example/", DialogKind::kAlert, &safe);
  Run("https://b.example/", DialogKind::kAlert, &safe);
  ASSERT_EQ(shown_.size(), 4u);
  EXPECT_EQ(shown_[3].settings.checkbox_label, "Enough");
  // The same parent is passed as before; the detached flag alone makes the box unowned.
  safe.detached_dialogs = true;
  Run("https://b.example/", DialogKind::kAlert, &safe);
  EXPECT_EQ(shown_.back().settings.parent_window, nullptr);
}

TEST_F(ScriptDialogManagerTest, OriginsOfFilePagesAreTheirPaths) {
  // The port belongs to the origin and stays, while path and query are dropped.
  EXPECT_EQ(ScriptDialogOrigin(url::Url("https://example.com:8443/a?b")),
            "https://example.com:8443");
  EXPECT_EQ(ScriptDialogOrigin(url::Url("file:///home/u/app/index.html")),
            "/home/u/app/index.html");
  // Counts go to 1 for one.html, 1 for two.html and then 2 for one.html: file pages in the same
  // directory do not share a count.
  Run("file:///app/one.html", DialogKind::kAlert);
  Run("file:///app/two.html", DialogKind::kAlert);
  Run("file:///app/one.html", DialogKind::kAlert);
  EXPECT_EQ(manager_->OriginCountForTesting("/app/one.html"), 2);
  EXPECT_EQ(manager_->OriginCountForTesting("/app/two.html"), 1);
}

TEST_F(ScriptDialogManagerTest, ThePageIsAnsweredEvenWhenTheManagerWent) {
  auto alert = Run("https://example.com/", DialogKind::kAlert);
  // The box is still open here. Its reply then finds a null weak pointer, so the tick has no count
  // to change, but button 0 must still reach the page as accepted.
  manager_.reset();
  std::move(shown_[0].reply).Run(0, true);
  ASSERT_TRUE(*alert);
  EXPECT_TRUE((*alert)->accepted);
}

// Stands in for the contents object with empty overrides, except that Emit() notes each event's
// name and returns a value the test chooses, as if a listener had or had not prevented the
// default.
class FakeContentsObject : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override {}
  bool Emit(std::string_view event_name) override {
    emitted.emplace_back(event_name);
    return prevent;
  }
  std::vector<std::string> emitted;
  bool prevent = false;
};

TEST_F(ScriptDialogManagerTest, BeforeUnloadAsksTheContentsObject) {
  FakeContentsObject contents;
  std::optional<bool> answer;
  // Capturing by reference works because a before-unload callback is either run or dropped before
  // the call returns, while answer is still alive.
  auto record = [&answer](bool accepted, const std::u16string&) { answer = accepted; };
  manager_->ScriptDialogBeforeUnload(&contents, base::BindOnce(record));
  // No listener prevented the default, so the page's wish to stay holds and it may not leave.
  EXPECT_EQ(answer, false);
  contents.prevent = true;
  manager_->ScriptDialogBeforeUnload(&contents, base::BindOnce(record));
  EXPECT_EQ(answer, true);
  EXPECT_EQ(contents.emitted, (std::vector<std::string>(2, "will-prevent-unload")));
  // Emptied first, so that an empty value afterwards shows the callback was dropped and not
  // answered false.
  answer.reset();
  // The cast picks the overload: a bare nullptr would fit both the contents object and the page
  // version.
  manager_->ScriptDialogBeforeUnload(static_cast<ContentsObject*>(nullptr), base::BindOnce(record));
  EXPECT_FALSE(answer);
}

// The page's contents object as the script-visible one answers it: a window and web settings.
class DialogContentsObject : public FakeContentsObject {
 public:
  HostWindow* GetOwnerWindow() const override { return window; }
  // Hands out the live member, so a test can change a setting between two dialogs without
  // attaching the object again.
  const ScriptDialogWebSettings* GetDialogWebSettings() const override { return &settings; }
  HostWindow* window = nullptr;
  ScriptDialogWebSettings settings;
};

// What the contents object's page delegate does with the engine's dialogs.
class ForwardingPageDelegate : public content::PageContentsDelegate {
 public:
  explicit ForwardingPageDelegate(ScriptDialogManager* manager) : manager_(manager) {}
  void RunScriptDialog(content::PageContents* source,
                       content::FrameHost* frame,
                       DialogKind kind,
                       const std::u16string& message,
                       const std::u16string& default_prompt,
                       DialogCallback callback) override {
    manager_->ScriptDialogRun(source, frame, kind, message, default_prompt, std::move(callback));
  }

 private:
  ScriptDialogManager* manager_;
};

// Needs the order of its set-up: the dialog's origin comes from the frame's last committed URL, so
// the page must have finished loading before a test makes it call a dialog.
class PageScriptDialogTest : public ScriptDialogManagerTest {
 protected:
  void SetUp() override {
    // The base fixture installs the recording runner; without it every dialog here would be
    // refused unseen.
    ScriptDialogManagerTest::SetUp();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("page.html"), "<title>P</title>"));
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    page_->SetDelegate(&delegate_);
    ASSERT_TRUE(page_->GetController().LoadURL(
        url::Url("file://" + dir_.GetPath().Append("page.html").value())));
    // Runs the tasks queued by the load, so that the file's URL is committed before the first
    // dialog.
    base::RunLoop().RunUntilIdle();
  }
  void TearDown() override {
    // The page goes while its delegate and the executor still exist; the loop then runs what its
    // destruction queued, before the process hosts are destroyed and the runner is removed.
    page_.reset();
    base::RunLoop().RunUntilIdle();
    content::DestroyOwnedRenderProcessHostsForTesting();
    ScriptDialogManagerTest::TearDown();
  }

  // The page's script calls alert, confirm or prompt: the renderer asks the main process.
  std::shared_ptr<std::optional<Answer>> PageCalls(DialogKind kind) {
    auto answer = std::make_shared<std::optional<Answer>>();
    content::FrameHost* main = page_->GetPrimaryMainFrame();
    // The routing ID tells the host which frame is asking, since the request enters at the process
    // and not at the frame.
    main->GetProcess()->RunScriptDialog(main->GetRoutingID(), kind, u"From the page", u"default",
                                        base::BindOnce(
                                            [](std::shared_ptr<std::optional<Answer>> slot,
                                               bool accepted, const std::u16string& input) {
                                              *slot = Answer{accepted, input};
                                            },
                                            answer));
    return answer;
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  content::TestRendererFactory renderers_;
  // The manager belongs to the base fixture and so exists before this initialiser runs. The page
  // is declared after the delegate, so it is also destroyed before it.
  ForwardingPageDelegate delegate_{manager_.get()};
  std::unique_ptr<content::PageContents> page_;
};

TEST_F(PageScriptDialogTest, ThePagesDialogsAreAnsweredThroughItsContentsObject) {
  DialogContentsObject contents;
  contents.window = kParent;
  // From here on ContentsObjectFromPage() finds this object, which supplies both the parent window
  // and the web settings.
  ContentsObjectAttach(page_.get(), &contents);

  auto confirm = PageCalls(DialogKind::kConfirm);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].settings.message, "From the page");
  EXPECT_EQ(shown_[0].settings.parent_window, kParent);
  EXPECT_EQ(shown_[0].settings.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  std::move(shown_[0].reply).Run(0, false);
  ASSERT_TRUE(*confirm);
  EXPECT_TRUE((*confirm)->accepted);

  // A page whose settings switch dialogs off, and a prompt, are answered at once.
  contents.settings.disable_dialogs = true;
  auto disabled = PageCalls(DialogKind::kAlert);
  // Dialogs are switched on again so that the prompt is refused for its kind alone.
  contents.settings.disable_dialogs = false;
  auto prompt = PageCalls(DialogKind::kPrompt);
  // Neither refusal added a box or raised the count, so the page's path still stands at 1 below.
  EXPECT_EQ(shown_.size(), 1u);
  ASSERT_TRUE(*disabled && *prompt);
  EXPECT_FALSE((*disabled)->accepted);
  EXPECT_FALSE((*prompt)->accepted);
  EXPECT_TRUE((*prompt)->input.empty());

  // The file page's count is kept under its path.
  EXPECT_EQ(manager_->OriginCountForTesting(dir_.GetPath().Append("page.html").value()), 1);

  // Without its contents object the page has no settings and no window: an unowned box.
  ContentsObjectDetach(page_.get(), &contents);
  // The second box shown for this path, yet with no settings to ask for safe dialogs it offers no
  // check box.
  auto alert = PageCalls(DialogKind::kAlert);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].settings.parent_window, nullptr);
  std::move(shown_[1].reply).Run(0, false);
  ASSERT_TRUE(*alert);
  EXPECT_TRUE((*alert)->accepted);
}

}  // namespace
}  // namespace brindlex
