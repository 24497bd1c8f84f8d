/*
 * Drives the file chooser with a recording function in place of the platform's dialog and a
 * listener that counts its answers. A test starts a request, finds the recorded dialog in the
 * fixture's list and runs the stored reply with paths below a temporary folder, as a user's choice
 * would. File choices are answered within that reply, while folder listings pass through the
 * worker pool and have to be waited for. The fixture also supplies the page, its contents object
 * with a window, and the session's prefs.
 */
#include "src/browser/file_chooser_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/testing/run_until_idle_with_pool.h"
#include "engine/base/thread_pool.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/prefs/json_pref_store.h"
#include "engine/prefs/pref_registry.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/contents_object.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

using Mode = content::FileChooserParams::Mode;

// One call of the dialog runner. The reply is kept unrun, so a test decides what happens between
// showing the dialog and answering it.
struct ShownDialog {
  bool save;
  FileDialogSettings settings;
  FileChooserDialogReply reply;
};
// The runner is a plain function pointer and cannot capture the fixture, so it reaches the running
// test's list through this global. It is null outside SetUp() to TearDown().
std::vector<ShownDialog>* g_dialogs = nullptr;

void RecordDialog(bool save, const FileDialogSettings& settings, FileChooserDialogReply reply) {
  g_dialogs->push_back(ShownDialog{save, settings, std::move(reply)});
}

// What the page's request was answered with.
class RecordingListener : public content::FileSelectListener {
 public:
  void FileSelected(std::vector<content::FileChooserFileInfo> chosen,
                    const base::FilePath& base_dir,
                    Mode chosen_mode) override {
    ++answers;
    files = std::move(chosen);
    folder = base_dir;
    mode = chosen_mode;
  }
  void FileSelectionCanceled() override {
    ++answers;
    canceled = true;
  }
  // A count and not a flag, so that a second answer to the same request shows up as 2.
  int answers = 0;
  bool canceled = false;
  std::vector<content::FileChooserFileInfo> files;
  base::FilePath folder;
  // Stays empty after a cancellation, so comparing it with a mode also proves that files were
  // selected.
  std::optional<Mode> mode;
};

std::vector<base::FilePath> PathsOf(const std::vector<content::FileChooserFileInfo>& files) {
  std::vector<base::FilePath> paths;
  for (const content::FileChooserFileInfo& file : files) {
    // Checked in this helper so that each comparison of paths also covers the empty display names.
    EXPECT_TRUE(file.display_name.empty());
    paths.push_back(file.file_path);
  }
  return paths;
}

// The owner window is a plain field, so a case can take it away; the other overrides do nothing.
class WindowedContentsObject : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override {}
  HostWindow* GetOwnerWindow() const override { return window; }
  HostWindow* window = nullptr;
};

class FileChooserHelperTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The pool has to run before Reset() is called, which loads the page and then waits for the
    // pool to become idle.
    base::ThreadPoolInstance::Create("FileChooserHelperTest");
    base::ThreadPoolInstance::Get()->Start();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    Write("page.html", "<title>P</title>");
    Write("docs/a.txt", "a");
    Write("docs/b.md", "b");
    Write("upload/one.txt", "1");
    // One file sits a level deeper than the other, so a listing that does not descend into folders
    // is noticed.
    Write("upload/inner/two.txt", "2");
    auto registry = std::make_unique<prefs::PrefRegistry>();
    // The chooser reads and writes this pref, so it is registered first. The empty default stands
    // for no remembered folder.
    registry->RegisterStringPref(kLastSelectedDirectoryPref, "");
    prefs::PrefServiceFactory factory;
    factory.set_user_prefs(
        std::make_unique<prefs::JsonPrefStore>(base::FilePath(), executor_.task_runner()));
    prefs_ = factory.Create(std::move(registry));

    g_dialogs = &dialogs_;
    Reset();
  }
  // A loaded page with its contents object and window, and the platform's dialog.
  void Reset() {
    dialogs_.clear();
    SetFileChooserDialogRunner(&RecordDialog);
    contents_.window = kWindow;
    // Later calls keep a page that is still there and just restore the runner, the window and the
    // empty dialog list. A new page is made only after a case has destroyed the old one.
    if (page_)
      return;
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    ASSERT_TRUE(page_->GetController().LoadURL(url::Url("file://" + Path("page.html").value())));
    base::test::RunUntilIdleWithPool();
    ContentsObjectAttach(page_.get(), &contents_);
  }
  void TearDown() override {
    // Ends the pool's work (a listing or a path generation) before what it answers goes.
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Set(nullptr);
    SetFileChooserDialogRunner(nullptr);
    g_dialogs = nullptr;
    // Replies that were not run are destroyed here, and with them the helpers they hold, while the
    // page those helpers observe still exists.
    dialogs_.clear();
    if (page_)
      ContentsObjectDetach(page_.get(), &contents_);
    page_.reset();
    base::test::RunUntilIdleWithPool();
    content::DestroyOwnedRenderProcessHostsForTesting();
  }

  void Write(const std::string& name, const std::string& contents) {
    ASSERT_TRUE(base::CreateDirectory(Path(name).DirName()));
    ASSERT_TRUE(base::WriteFile(Path(name), contents));
  }
  base::FilePath Path(const std::string& name) const { return dir_.GetPath().Append(name); }
  // Runs until the worker pool's listing has answered (or a while has passed).
  void RunUntilAnswered(const RecordingListener& listener) {
    // Waits at most 400 turns of 5 ms, about two seconds, so a lost answer fails the caller's
    // checks instead of hanging the test. An answer that is already there skips the loop.
    for (int i = 0; i < 400 && listener.answers == 0; ++i) {
      base::RunLoop run_loop;
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(5));
      run_loop.Run();
    }
  }
  // The request may still be open on return. The shared listener lets the test read the record
  // after the helper has released its own reference.
  std::shared_ptr<RecordingListener> Run(Mode mode, std::vector<std::u16string> accept = {}) {
    auto listener = std::make_shared<RecordingListener>();
    content::FileChooserParams params;
    params.mode = mode;
    params.accept_types = std::move(accept);
    FileChooserRun(page_->GetPrimaryMainFrame(), listener, params, prefs_.get());
    return listener;
  }

  // The chooser tests this pointer for null and passes it on without reading through it, so no
  // window has to exist behind it.
  HostWindow* const kWindow = reinterpret_cast<HostWindow*>(0x30);
  // Declared ahead of the prefs and the page, so it is destroyed after them; the pref store holds
  // its task runner.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  content::TestRendererFactory renderers_;
  std::unique_ptr<prefs::PrefService> prefs_;
  std::unique_ptr<content::PageContents> page_;
  WindowedContentsObject contents_;
  std::vector<ShownDialog> dialogs_;
};

TEST_F(FileChooserHelperTest, ChosenFilesReachThePageInItsMode) {
  struct Case {
    Mode mode;
    std::vector<std::string> chosen;
    bool save;
    int32_t properties;
  } const cases[] = {
      {Mode::kOpen, {"docs/a.txt"}, false, 0},
      {Mode::kOpenMultiple, {"docs/a.txt", "docs/b.md"}, false, 0x4},
      {Mode::kSave, {"docs/new.txt"}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    dialogs_.clear();
    auto listener = Run(c.mode, {u".txt", u".md"});
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].save, c.save);
    EXPECT_EQ(dialogs_[0].settings.properties, c.properties);
    EXPECT_EQ(dialogs_[0].settings.parent_window, kWindow);
    ASSERT_EQ(dialogs_[0].settings.filters.size(), 2u);
    // Both accept types share the first filter and lose their leading dot there.
    EXPECT_EQ(dialogs_[0].settings.filters[0].extensions, (std::vector<std::string>{"txt", "md"}));
    std::vector<base::FilePath> paths;
    std::vector<content::FileChooserFileInfo> expected;
    // "docs/new.txt" is not among the files that SetUp() writes: the chooser passes a chosen path
    // on without looking for it on disk.
    for (const std::string& name : c.chosen) {
      paths.push_back(Path(name));
      expected.push_back({Path(name), u""});
    }
    // The reply can run once and is consumed by it, hence the move. In these modes the answer
    // arrives within the call, so the checks follow without a wait.
    std::move(dialogs_[0].reply).Run(false, paths);
    EXPECT_EQ(listener->answers, 1);
    EXPECT_EQ(PathsOf(listener->files), PathsOf(expected));
    EXPECT_EQ(listener->mode, c.mode);
    // The folder of the choice is where the next dialog starts.
    EXPECT_EQ(prefs_->GetString(kLastSelectedDirectoryPref), Path("docs").value());
  }
}

TEST_F(FileChooserHelperTest, AFolderUploadGivesEveryFileBelowTheFolder) {
  auto listener = Run(Mode::kUploadFolder);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].settings.properties, 0x2);
  EXPECT_TRUE(dialogs_[0].settings.filters.empty());
  std::move(dialogs_[0].reply).Run(false, {Path("upload")});
  // The reply has merely started the listing; the answer comes back through the executor's task
  // queue.
  RunUntilAnswered(*listener);
  EXPECT_EQ(listener->answers, 1);
  // The comparison depends on order, so the listing has to put inner/two.txt ahead of one.txt.
  EXPECT_EQ(PathsOf(listener->files),
            (std::vector<base::FilePath>{Path("upload/inner/two.txt"), Path("upload/one.txt")}));
  EXPECT_EQ(listener->folder, Path("upload"));
  EXPECT_EQ(listener->mode, Mode::kUploadFolder);
}

TEST_F(FileChooserHelperTest, TheDialogStartsInTheLastFolderWithTheSuggestedNameOnly) {
  prefs_->SetString(kLastSelectedDirectoryPref, Path("docs").value());
  auto listener = std::make_shared<RecordingListener>();
  content::FileChooserParams params;
  params.mode = Mode::kSave;
  // Only "report.txt" may survive from this; the climb through "../../elsewhere" must not move the
  // start out of "docs".
  params.default_file_name = base::FilePath("../../elsewhere/report.txt");
  // Called directly because Run() takes no suggested name. The reply stays unrun until TearDown()
  // drops it.
  FileChooserRun(page_->GetPrimaryMainFrame(), listener, params, prefs_.get());
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].settings.default_path, Path("docs").Append("report.txt"));
}

TEST_F(FileChooserHelperTest, EveryOtherEndCancelsOnce) {
  struct Case {
    const char* name;
    std::function<void(FileChooserHelperTest*)> before;
    // False where Show() gives up before it reaches the runner. The cancellation must then be
    // there as soon as Run() returns.
    bool dialog_shown;
    // Answer the dialog with this (after `between`).
    bool canceled;
    std::vector<std::string> chosen;
    // Runs while the dialog is open, after it was recorded and before its reply.
    std::function<void(FileChooserHelperTest*)> between;
  } const cases[] = {
      {"the user cancels", nullptr, true, true, {}, nullptr},
      {"confirmed without a file", nullptr, true, false, {}, nullptr},
      {"the page goes while the dialog is open",
       nullptr,
       true,
       false,
       {"docs/a.txt"},
       [](FileChooserHelperTest* t) {
         ContentsObjectDetach(t->page_.get(), &t->contents_);
         // The reply still runs afterwards with a valid file, so it is the lost page that turns
         // the choice into a cancellation.
         t->page_.reset();
       }},
      {"a folder that cannot be listed", nullptr, true, false, {"missing-folder"}, nullptr},
      {"no window to show a dialog in",
       [](FileChooserHelperTest* t) { t->contents_.window = nullptr; },
       false,
       false,
       {},
       nullptr},
      {"no platform dialog",
       [](FileChooserHelperTest* t) { SetFileChooserDialogRunner(nullptr); },
       false,
       false,
       {},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case did to the page, the window or the runner.
    Reset();
    if (c.before)
      c.before(this);
    // The missing folder needs upload mode, the one mode whose choice is listed; as a plain file
    // the path would be accepted.
    const Mode mode =
        c.chosen == std::vector<std::string>{"missing-folder"} ? Mode::kUploadFolder : Mode::kOpen;
    auto listener = Run(mode);
    ASSERT_EQ(dialogs_.size(), c.dialog_shown ? 1u : 0u);
    if (c.dialog_shown) {
      if (c.between)
        c.between(this);
      std::vector<base::FilePath> paths;
      for (const std::string& name : c.chosen)
        paths.push_back(Path(name));
      std::move(dialogs_[0].reply).Run(c.canceled, paths);
      RunUntilAnswered(*listener);
    }
    // In the cases without a dialog the helper is already destroyed here, so a count of 1 also
    // shows that its destructor did not cancel a second time.
    EXPECT_EQ(listener->answers, 1);
    EXPECT_TRUE(listener->canceled);
    EXPECT_TRUE(listener->files.empty());
  }
}

TEST_F(FileChooserHelperTest, APageCanHaveAFolderListedWithoutADialog) {
  auto listed = std::make_shared<RecordingListener>();
  FileChooserEnumerate(page_.get(), listed, Path("upload"));
  RunUntilAnswered(*listed);
  EXPECT_TRUE(dialogs_.empty());
  // The two files are one.txt and inner/two.txt, as for an upload through the dialog.
  EXPECT_EQ(listed->files.size(), 2u);
  EXPECT_EQ(listed->folder, Path("upload"));
  EXPECT_EQ(listed->mode, Mode::kUploadFolder);

  auto missing = std::make_shared<RecordingListener>();
  FileChooserEnumerate(page_.get(), missing, Path("missing"));
  // The failure is found on the worker pool and comes back like a result, so it has to be waited
  // for as well.
  RunUntilAnswered(*missing);
  EXPECT_EQ(missing->answers, 1);
  EXPECT_TRUE(missing->canceled);
}

}  // namespace
}  // namespace brindlex
