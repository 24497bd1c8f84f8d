/*
 * Runs downloads of a small local file through the delegate and checks where each one ends up. The
 * download manager asks the delegate for a target, the delegate calls the installed dialog runner,
 * and the runner here only stores the settings with their reply, so a test plays the user by
 * running the stored reply. An observer on the manager plays the application's script by setting a
 * path or dialog options on each new item. Target paths are generated on the worker pool, so the
 * fixture polls after every download until the item is done or a dialog is waiting.
 */
#include "src/browser/session_download_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/testing/run_until_idle_with_pool.h"
#include "engine/base/thread_pool.h"
#include "engine/content/browser_context.h"
#include "engine/content/download_manager.h"
#include "engine/content/page_contents.h"
#include "engine/prefs/json_pref_store.h"
#include "engine/prefs/pref_registry.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/contents_object.h"
#include "src/browser/download_target.h"
#include "src/browser/script_download_record.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

// Serves as the key under which the fixture finds its download manager, and as the context of the
// test page. It is in memory and has no path.
class TestBrowserContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// The save dialogs shown, each waiting for its answer.
struct ShownDialog {
  FileDialogSettings settings;
  // A once-callback, so it can be run a single time and has to be moved out to do so. Clearing the
  // vector drops a reply that was not run.
  DownloadSaveDialogReply reply;
};
// The dialog runner is a plain function pointer and cannot carry the fixture with it, so it
// reaches the fixture's vector through this pointer. It is null outside a running test.
std::vector<ShownDialog>* g_dialogs = nullptr;

void RecordSaveDialog(const FileDialogSettings& settings, DownloadSaveDialogReply reply) {
  g_dialogs->push_back(ShownDialog{settings, std::move(reply)});
}

// Supplies the owner window and the dialog settings, which the parent window test varies. The
// remaining overrides are empty because that test needs nothing from them.
class WindowedContentsObject : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override {}
  HostWindow* GetOwnerWindow() const override { return window; }
  // Null means contents without dialog settings, which is a different case from settings whose
  // detached_dialogs is false: the former gives a dialog without a parent even when a window is
  // set.
  const ScriptDialogWebSettings* GetDialogWebSettings() const override {
    return has_settings ? &settings : nullptr;
  }
  HostWindow* window = nullptr;
  bool has_settings = true;
  ScriptDialogWebSettings settings;
};

// Follows the items the manager makes.
class ItemRecorder : public content::DownloadManager::Observer {
 public:
  // Applies the script's choices as soon as the item is announced, before its target has been
  // settled. Both are optional, and with neither set the download goes on to the save dialog.
  void OnDownloadCreated(content::DownloadManager* manager, content::DownloadItem* item) override {
    ids.push_back(item->GetId());
    if (save_path)
      ScriptDownloadSetSavePath(item, *save_path);
    if (dialog_options)
      ScriptDownloadAttach(item)->set_save_dialog_options(*dialog_options);
  }
  // Ids are kept instead of item pointers, so a test looks the item up in the manager each time
  // and holds no pointer to one that has gone.
  std::vector<uint32_t> ids;
  // What the script sets on every new download object.
  std::optional<base::FilePath> save_path;
  std::optional<FileDialogSettings> dialog_options;
};

class SessionDownloadDelegateTest : public ::testing::Test {
 protected:
  // The order matters: the pool must run before a download can generate a path on it, the
  // preference must be registered before the registry is moved into the factory, and the
  // preferences must exist before the delegate that takes a pointer to them.
  void SetUp() override {
    base::ThreadPoolInstance::Create("SessionDownloadDelegateTest");
    base::ThreadPoolInstance::Get()->Start();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("report.pdf"), "%PDF"));
    ASSERT_TRUE(base::CreateDirectory(Path("downloads")));
    auto registry = std::make_unique<prefs::PrefRegistry>();
    registry->RegisterStringPref(kDownloadDirectoryPref, Path("downloads").value());
    prefs::PrefServiceFactory factory;
    factory.set_user_prefs(
        std::make_unique<prefs::JsonPrefStore>(base::FilePath(), executor_.task_runner()));
    prefs_ = factory.Create(std::move(registry));
    manager_ = content::DownloadManager::ForContext(&context_);
    delegate_ = std::make_unique<SessionDownloadDelegate>(manager_, prefs_.get());
    manager_->AddObserver(&recorder_);
    g_dialogs = &dialogs_;
    SetDownloadSaveDialogRunner(&RecordSaveDialog);
  }
  void TearDown() override {
    // Ends the pool's work (a listing or a path generation) before what it answers goes.
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Set(nullptr);
    // The runner is removed before the vector pointer is cleared, because RecordSaveDialog()
    // dereferences that pointer without a check.
    SetDownloadSaveDialogRunner(nullptr);
    g_dialogs = nullptr;
    manager_->RemoveObserver(&recorder_);
    page_.reset();
  }

  base::FilePath Path(const std::string& name) const { return dir_.GetPath().Append(name); }
  // Runs until the background path generation has replied.
  void RunUntilSettled() {
    // Gives up after 200 rounds of 5 ms, about a second of waiting, and then returns without
    // failing, so the tests assert the outcome themselves. A dialog left over from an earlier
    // download also ends the wait at once, which is why tests that loop clear dialogs_ first.
    for (int i = 0; i < 200; ++i) {
      base::test::RunUntilIdleWithPool();
      content::DownloadItem* item = LastItem();
      if (item && (item->IsDone() || !dialogs_.empty()))
        return;
      // Lets the thread wait 5 ms while still handling its tasks, so work that was not ready in
      // the idle run has time to arrive.
      base::RunLoop run_loop;
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(5));
      run_loop.Run();
    }
  }
  content::DownloadItem* LastItem() {
    return recorder_.ids.empty() ? nullptr : manager_->GetDownload(recorder_.ids.back());
  }
  void Download(content::PageContents* page = nullptr) {
    manager_->DownloadUrl({url::Url("file://" + Path("report.pdf").value()), page, ""});
    RunUntilSettled();
  }
  // The marker keeps a file that cannot be read apart from one that is empty.
  std::string Read(const base::FilePath& path) {
    std::string contents;
    return base::ReadFileToString(path, &contents) ? contents : "<missing>";
  }

  // Members are destroyed in reverse order, so the page and the delegate go before the preferences
  // and the context they point to, and the task executor goes last.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  TestBrowserContext context_;
  std::unique_ptr<prefs::PrefService> prefs_;
  content::DownloadManager* manager_ = nullptr;
  std::unique_ptr<SessionDownloadDelegate> delegate_;
  ItemRecorder recorder_;
  std::vector<ShownDialog> dialogs_;
  std::unique_ptr<content::PageContents> page_;
};

// Neither dialog is answered here, since an id is given out before the target is chosen. Only the
// step of one between the ids is checked, not the value of the first.
TEST_F(SessionDownloadDelegateTest, IdsComeFromTheProcessCounter) {
  Download();
  Download();
  ASSERT_EQ(recorder_.ids.size(), 2u);
  EXPECT_GT(recorder_.ids[0], content::kInvalidDownloadId);
  EXPECT_EQ(recorder_.ids[1], recorder_.ids[0] + 1);
  EXPECT_FALSE(delegate_->fallback_directory().empty());
}

TEST_F(SessionDownloadDelegateTest, AScriptSavePathIsUsedWithoutADialog) {
  recorder_.save_path = Path("chosen-by-script.pdf");
  Download();
  EXPECT_TRUE(dialogs_.empty());
  ASSERT_NE(LastItem(), nullptr);
  EXPECT_EQ(LastItem()->GetState(), content::DownloadItem::State::kComplete);
  EXPECT_EQ(Read(Path("chosen-by-script.pdf")), "%PDF");
}

TEST_F(SessionDownloadDelegateTest, TheSaveDialogStartsAtTheGeneratedPathAndDecides) {
  struct Case {
    const char* name;
    bool canceled;
    std::string chosen;
    content::DownloadItem::State state;
  } const cases[] = {
      {"a chosen path", false, "saved.pdf", content::DownloadItem::State::kComplete},
      {"cancelled", true, "", content::DownloadItem::State::kCancelled},
      {"confirmed without a path", false, "", content::DownloadItem::State::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the wait in Download() would stop at the previous round's dialog and index 0
    // would be that old, already answered entry.
    dialogs_.clear();
    Download();
    ASSERT_EQ(dialogs_.size(), 1u);
    const FileDialogSettings& settings = dialogs_[0].settings;
    EXPECT_EQ(settings.default_path, Path("downloads").Append("report.pdf"));
    // With no title from the script, the dialog shows the download's URL.
    EXPECT_EQ(settings.title, "file://" + Path("report.pdf").value());
    ASSERT_EQ(settings.filters.size(), 2u);
    EXPECT_EQ(settings.filters[0].name, "PDF File");
    EXPECT_EQ(settings.parent_window, nullptr);
    // An empty choice has to stay an empty path. Path() would put the temporary folder in front of
    // it, and the reply would then name a location.
    const base::FilePath chosen = c.chosen.empty() ? base::FilePath() : Path(c.chosen);
    std::move(dialogs_[0].reply).Run(c.canceled, chosen);
    base::test::RunUntilIdleWithPool();
    content::DownloadItem* item = LastItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetState(), c.state);
    if (c.state == content::DownloadItem::State::kComplete) {
      EXPECT_EQ(Read(chosen), "%PDF");
      // The user's choice is also written back to the script's download object, not only given to
      // the engine.
      EXPECT_EQ(ScriptDownloadFromEngineDownload(item)->save_path(), chosen);
    } else {
      EXPECT_EQ(item->GetLastReason(), content::DownloadInterruptReason::kUserCanceled);
    }
  }
}

// The options leave default_path unset. The script's title and filters must come through unchanged
// while the generated path fills the gap.
TEST_F(SessionDownloadDelegateTest, TheScriptsDialogOptionsAreCompletedNotReplaced) {
  FileDialogSettings options;
  options.title = "Where to?";
  options.filters = {FileDialogFilter{"Documents", {"pdf", "txt"}}};
  recorder_.dialog_options = options;
  Download();
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].settings.title, "Where to?");
  EXPECT_EQ(dialogs_[0].settings.filters, options.filters);
  EXPECT_EQ(dialogs_[0].settings.default_path, Path("downloads").Append("report.pdf"));
}

TEST_F(SessionDownloadDelegateTest, TheDialogBelongsToThePagesWindowUnlessDetached) {
  // A made-up address with no window behind it. It is only carried along and compared, so nothing
  // on this route may dereference it.
  HostWindow* const window = reinterpret_cast<HostWindow*>(0x20);
  page_ = content::PageContents::Create(content::PageContents::CreateParams(&context_));
  WindowedContentsObject contents;
  contents.window = window;
  ContentsObjectAttach(page_.get(), &contents);
  // The window is set in all three cases, so a null parent comes from the settings alone: either
  // dialogs are detached or there are no settings.
  struct Case {
    bool has_settings;
    bool detached;
    HostWindow* parent;
  } const cases[] = {{true, false, window}, {true, true, nullptr}, {false, false, nullptr}};
  for (const Case& c : cases) {
    dialogs_.clear();
    contents.has_settings = c.has_settings;
    contents.settings.detached_dialogs = c.detached;
    Download(page_.get());
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].settings.parent_window, c.parent);
    std::move(dialogs_[0].reply).Run(true, base::FilePath());
  }
  // The page lives until TearDown() but `contents` is a local, so it has to be detached before it
  // goes out of scope.
  ContentsObjectDetach(page_.get(), &contents);
}

// The reply outlives the shutdown because dialogs_ still holds it. Running it with a valid path
// must neither crash nor create the file.
TEST_F(SessionDownloadDelegateTest, ADownloadThatGoesWhileItsDialogIsOpenIsDropped) {
  Download();
  ASSERT_EQ(dialogs_.size(), 1u);
  manager_->Shutdown();
  // The late answer finds neither the item nor the delegate's manager.
  std::move(dialogs_[0].reply).Run(false, Path("late.pdf"));
  base::test::RunUntilIdleWithPool();
  EXPECT_EQ(Read(Path("late.pdf")), "<missing>");
}

// The download has to finish by itself here. If it waited for an answer, no dialog would ever
// appear and the state would not be kCancelled.
TEST_F(SessionDownloadDelegateTest, WithoutAPlatformDialogTheUserIsTakenToHaveCancelled) {
  SetDownloadSaveDialogRunner(nullptr);
  Download();
  ASSERT_NE(LastItem(), nullptr);
  EXPECT_EQ(LastItem()->GetState(), content::DownloadItem::State::kCancelled);
}

}  // namespace
}  // namespace brindlex
