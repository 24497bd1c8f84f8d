/*
 * Tests the open and save dialogs without a user. An answerer installed through the winsys testing
 * hook receives a record of how each dialog was set up and returns the choice a user would make.
 * The tests of the settings check that record; the others check what comes back as return values,
 * paths or settled promises. Asynchronous dialogs call the answerer on their own thread, so what
 * it shares with the test is locked or atomic, and the main thread has to run its tasks before a
 * promise settles.
 */
#include "src/platform_win/file_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/platform_win/testing/dialog_test_support.h"
#include "winsys/com/apartment.h"
#include "winsys/testing/dialog_testing.h"

namespace brindlex {
namespace {

using winsys::testing::FileDialogAnswer;
using winsys::testing::FileDialogRecord;

// Records every dialog shown and answers with `answer`.
class RecordingAnswerer {
 public:
  // The members are initialised before the body runs, so the answerer is installed only once the
  // lock and the list it uses exist.
  explicit RecordingAnswerer(FileDialogAnswer answer = {}) : answer_(std::move(answer)) {
    winsys::testing::SetFileDialogAnswerer([this](const FileDialogRecord& record) {
      base::AutoLock hold(lock_);
      records_.push_back(record);
      return answer_;
    });
  }
  // The installed function holds `this`, so it has to be removed before the object goes away.
  ~RecordingAnswerer() { winsys::testing::SetFileDialogAnswerer(nullptr); }

  // Returns a copy, so the caller can read it without the lock; a blank record when no dialog was
  // shown.
  FileDialogRecord last() {
    base::AutoLock hold(lock_);
    return records_.empty() ? FileDialogRecord() : records_.back();
  }
  size_t count() {
    base::AutoLock hold(lock_);
    return records_.size();
  }

 private:
  // Guards `records_`, because a dialog may be shown on another thread than the one reading the
  // records.
  base::Lock lock_;
  const FileDialogAnswer answer_;
  std::vector<FileDialogRecord> records_;
};

// Gives each test a script environment, an apartment on the main thread and a fresh folder that
// holds only existing.txt.
class FileDialogTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("existing.txt"), "x"));
  }

  std::string Path(std::string_view name) { return dir_.GetPath().Append(name).value(); }

  // What a settled promise holds, as JSON; "pending" before.
  std::string Outcome(v8::Local<v8::Promise> promise) {
    // V8 allows Result() only on a settled promise, so the pending state is answered first.
    if (promise->State() == v8::Promise::kPending)
      return "pending";
    SetGlobal("settled", promise->Result());
    return RunScriptToString("JSON.stringify(settled)");
  }

  bool WaitForSettled(v8::Local<v8::Promise> promise) {
    // The dialog thread's result arrives as a task for the main thread, so waiting means running
    // that thread's tasks, not just letting time pass.
    return testing::RunUntil([this] { RunUntilIdle(); },
                             [&] { return promise->State() != v8::Promise::kPending; });
  }

  // The blocking forms need the calling thread to be in an apartment; on a thread without one they
  // return false.
  winsys::ScopedComInitializer main_thread_apartment_;
  base::ScopedTempDir dir_;
};

TEST_F(FileDialogTest, PropertiesBecomeDialogOptions) {
  // These flags are set whatever the properties say; each expected value is one of the two bases
  // plus the flags of the bits that count.
  constexpr uint32_t kOpenBase = winsys::FOS_FORCEFILESYSTEM | winsys::FOS_FILEMUSTEXIST;
  constexpr uint32_t kSaveBase =
      winsys::FOS_OVERWRITEPROMPT | winsys::FOS_FORCEFILESYSTEM | winsys::FOS_PATHMUSTEXIST;
  struct Case {
    bool save;
    // The same number reads differently in the two dialogs. 0x6 is 0x2 | 0x4: open picks folders
    // and allows several, while save only shows hidden items, since 0x4 means nothing there.
    int32_t properties;
    uint32_t options;
  } const cases[] = {
      {false, 0, kOpenBase},
      {false, 0x6, kOpenBase | winsys::FOS_PICKFOLDERS | winsys::FOS_ALLOWMULTISELECT},
      {false, 0x10 | 0x20, kOpenBase | winsys::FOS_FORCESHOWHIDDEN | winsys::FOS_CREATEPROMPT},
      {false, 0x100, kOpenBase | winsys::FOS_DONTADDTORECENT},
      {false, 0x1 | 0x8 | 0x40 | 0x80 | 0x200, kOpenBase},
      {true, 0, kSaveBase},
      {true, 0x6, kSaveBase | winsys::FOS_FORCESHOWHIDDEN},
      {true, 0x10, kSaveBase | winsys::FOS_DONTADDTORECENT},
      {true, 0x100 | 0x20 | 0x4, kSaveBase},
  };
  RecordingAnswerer answerer;
  for (const Case& c : cases) {
    FileDialogSettings settings;
    settings.properties = c.properties;
    std::vector<base::FilePath> paths;
    base::FilePath path;
    // The default answer does not confirm, so both forms return false, yet the options have been
    // recorded by then.
    EXPECT_FALSE(c.save ? ShowSaveDialogSync(settings, &path)
                        : ShowOpenDialogSync(settings, &paths));
    EXPECT_EQ(answerer.last().save, c.save);
    EXPECT_EQ(answerer.last().options, c.options) << c.save << " " << c.properties;
  }
}

TEST_F(FileDialogTest, DefaultPathGivesFileNameAndStartingFolder) {
  struct Case {
    std::string default_path;
    std::u16string file_name;
    // Unset when the dialog is given no starting folder at all.
    std::optional<std::string> folder;
  } const cases[] = {
      // A missing file in an existing folder.
      {Path("report.txt"), u"report.txt", dir_.GetPath().value()},
      {Path("existing.txt"), u"existing.txt", dir_.GetPath().value()},
      // An existing folder: no file name, the folder itself.
      {dir_.GetPath().value(), u"", dir_.GetPath().value()},
      // A missing folder named by its separator: no name, and no item for the folder.
      {Path("new") + "/", u"", std::nullopt},
      // A relative path: the name only.
      {"notes.txt", u"notes.txt", std::nullopt},
      {"C:notes.txt", u"notes.txt", std::nullopt},
      {"", u"", std::nullopt},
  };
  RecordingAnswerer answerer;
  for (const Case& c : cases) {
    FileDialogSettings settings;
    settings.default_path = base::FilePath(c.default_path);
    std::vector<base::FilePath> paths;
    ShowOpenDialogSync(settings, &paths);
    const FileDialogRecord record = answerer.last();
    EXPECT_EQ(record.file_name, c.file_name) << c.default_path;
    // The record holds UTF-16, and the folder is converted only when there is one, so an unset
    // folder stays distinct from an empty name.
    EXPECT_EQ(record.folder ? std::optional<std::string>(base::UTF16ToUTF8(*record.folder))
                            : std::nullopt,
              c.folder)
        << c.default_path;
  }
}

TEST_F(FileDialogTest, FiltersBecomeTheTypeListWithItsDefaultType) {
  using Types = std::vector<std::pair<std::u16string, std::u16string>>;
  struct Case {
    const char* description;
    std::vector<FileDialogFilter> filters;
    Types types;
    // Counts from 1, with 0 for no type selected. In "every file, then text" the first entry
    // matches everything, so the second is selected, giving 2, and its first extension, txt,
    // becomes the default.
    uint32_t type_index;
    // A "*" does not count as an extension: the mixed entry passes over it and gives log, and a
    // list that matches only every file leaves this unset.
    std::optional<std::u16string> default_extension;
  } const cases[] = {
      {"none", {}, {{u"All Files", u"*.*"}}, 0, std::nullopt},
      {"every file only", {{"Any", {"*"}}}, {{u"Any", u"*.*"}}, 0, std::nullopt},
      {"every file, then text",
       {{"Any", {"*"}}, {"Text", {"txt", "md"}}},
       {{u"Any", u"*.*"}, {u"Text", u"*.txt;*.md"}},
       2,
       u"txt"},
      {"images first",
       {{"Images", {"png", "jpg"}}, {"Any", {"*"}}},
       {{u"Images", u"*.png;*.jpg"}, {u"Any", u"*.*"}},
       1,
       u"png"},
      {"a mixed entry", {{"Mixed", {"*", "log"}}}, {{u"Mixed", u"*.*;*.log"}}, 1, u"log"},
  };
  RecordingAnswerer answerer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    FileDialogSettings settings;
    settings.filters = c.filters;
    settings.title = "Pick";
    settings.button_label = "Use";
    base::FilePath path;
    ShowSaveDialogSync(settings, &path);
    const FileDialogRecord record = answerer.last();
    EXPECT_EQ(record.file_types, c.types);
    EXPECT_EQ(record.file_type_index, c.type_index);
    EXPECT_EQ(record.default_extension, c.default_extension);
    EXPECT_EQ(record.title, u"Pick");
    EXPECT_EQ(record.ok_button_label, u"Use");
  }
}

TEST_F(FileDialogTest, BlockingFormsAnswerThePathsOrFalse) {
  // 1 + 300 + 11 = 312 characters, past the 260 of MAX_PATH.
  const std::string long_path = "/" + std::string(300, 'a') + "/chosen.txt";
  RecordingAnswerer answerer(
      FileDialogAnswer{true, {base::UTF8ToUTF16(Path("one.txt")), base::UTF8ToUTF16(long_path)}});
  FileDialogSettings settings;
  // Starts with an entry, to show that the open form appends and does not replace.
  std::vector<base::FilePath> paths = {base::FilePath("/kept")};
  ASSERT_TRUE(ShowOpenDialogSync(settings, &paths));
  // A path longer than the system's old limit is read in full.
  EXPECT_EQ(paths,
            (std::vector<base::FilePath>{base::FilePath("/kept"), base::FilePath(Path("one.txt")),
                                         base::FilePath(long_path)}));
  base::FilePath saved;
  ASSERT_TRUE(ShowSaveDialogSync(settings, &saved));
  // The answer holds two paths; the save form takes the first.
  EXPECT_EQ(saved, base::FilePath(Path("one.txt")));
  EXPECT_EQ(answerer.last().apartment, winsys::Apartment::kSingleThreaded);

  // With no answerer installed the dialog is not confirmed, and the path passed in must keep its
  // value.
  winsys::testing::SetFileDialogAnswerer(nullptr);
  base::FilePath untouched("/untouched");
  EXPECT_FALSE(ShowSaveDialogSync(settings, &untouched));
  EXPECT_EQ(untouched, base::FilePath("/untouched"));
}

TEST_F(FileDialogTest, AThreadWithoutAnApartmentCannotShowADialog) {
  // An apartment belongs to the thread that entered it, so the fixture's one does not cover this
  // new thread.
  std::thread([] {
    std::vector<base::FilePath> paths;
    EXPECT_FALSE(ShowOpenDialogSync(FileDialogSettings(), &paths));
  }).join();
}

TEST_F(FileDialogTest, AsyncFormsResolveOnTheMainThreadNeverReject) {
  struct Case {
    bool save;
    FileDialogAnswer answer;
    std::string outcome;
  } const cases[] = {
      {false,
       {true, {u"/a b/one.txt", u"/two"}},
       R"({"canceled":false,"filePaths":["/a b/one.txt","/two"]})"},
      {false, {false, {}}, R"({"canceled":true,"filePaths":[]})"},
      {true, {true, {u"/saved.txt"}}, R"({"canceled":false,"filePath":"/saved.txt"})"},
      {true, {false, {}}, R"({"canceled":true,"filePath":""})"},
  };
  for (const Case& c : cases) {
    // Written on the dialog thread and read on the main one, hence atomic.
    std::atomic<std::thread::id> dialog_thread;
    // The function refers to locals of this pass, so the promise has to settle before the pass
    // ends.
    winsys::testing::SetFileDialogAnswerer([&](const FileDialogRecord& record) {
      dialog_thread = std::this_thread::get_id();
      EXPECT_EQ(record.apartment, winsys::Apartment::kSingleThreaded);
      return c.answer;
    });
    v8::HandleScope scope(isolate());
    ScriptPromise promise(isolate());
    // Taken first, since the promise object is moved into the call below.
    v8::Local<v8::Promise> handle = promise.GetHandle();
    if (c.save)
      ShowSaveDialogAsync(FileDialogSettings(), std::move(promise));
    else
      ShowOpenDialogAsync(FileDialogSettings(), std::move(promise));
    // Settling needs a main-thread task to run and none has run yet, so this holds however fast
    // the dialog thread answers.
    EXPECT_EQ(Outcome(handle), "pending");
    ASSERT_TRUE(WaitForSettled(handle));
    EXPECT_EQ(Outcome(handle), c.outcome);
    EXPECT_NE(dialog_thread.load(), std::this_thread::get_id());
  }
  // The function installed last still refers to locals of the finished loop.
  winsys::testing::SetFileDialogAnswerer(nullptr);
}

TEST_F(FileDialogTest, TwoAsyncDialogsAreOpenAtOnceOnTheirOwnThreads) {
  testing::Gate both_open(2);
  base::Lock lock;
  std::set<std::thread::id> threads;
  winsys::testing::SetFileDialogAnswerer([&](const FileDialogRecord& record) {
    {
      // Held only for the insert and let go before the gate, because the other dialog needs the
      // lock to get there too.
      base::AutoLock hold(lock);
      threads.insert(std::this_thread::get_id());
    }
    const bool together = both_open.Arrive();
    // An answer with `together` false comes back as canceled, so the outcomes below also check
    // that the dialogs overlapped. The title returned as the path ties each promise to its own
    // settings.
    return FileDialogAnswer{together, {record.title}};
  });
  v8::HandleScope scope(isolate());
  ScriptPromise first(isolate()), second(isolate());
  v8::Local<v8::Promise> first_handle = first.GetHandle(), second_handle = second.GetHandle();
  FileDialogSettings a, b;
  a.title = "/first";
  b.title = "/second";
  ShowOpenDialogAsync(a, std::move(first));
  ShowOpenDialogAsync(b, std::move(second));
  // Either dialog may finish first; after the second wait both are done.
  ASSERT_TRUE(WaitForSettled(first_handle));
  ASSERT_TRUE(WaitForSettled(second_handle));
  EXPECT_EQ(Outcome(first_handle), R"({"canceled":false,"filePaths":["/first"]})");
  EXPECT_EQ(Outcome(second_handle), R"({"canceled":false,"filePaths":["/second"]})");
  // Both promises have settled, so no dialog thread is still adding to the set and it is read
  // without the lock.
  EXPECT_EQ(threads.size(), 2u);
  winsys::testing::SetFileDialogAnswerer(nullptr);
}

}  // namespace
}  // namespace brindlex
