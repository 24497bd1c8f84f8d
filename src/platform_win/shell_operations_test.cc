/*
 * Tests the shell operations against a recorder that stands where the shell's helpers would start:
 * the fixture stores each ShellAction it is given, and the tests compare that with the text
 * result. Await() turns an operation with a reply into a blocking call, and TakeAction() then
 * reads and empties the store, so that each case starts from an empty one. The trash test works on
 * real files instead and looks at what is left on disk.
 */
#include "src/platform_win/shell_operations.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/platform_win/testing/dialog_test_support.h"
#include "winsys/com/apartment.h"
#include "winsys/shell/shell_execute.h"
#include "winsys/testing/shell_testing.h"

namespace brindlex {
namespace {

using winsys::testing::ShellAction;

class ShellOperationsTest : public v8_helpers::testing::V8Test {
 protected:
  // The recorder goes in last: a failed temporary folder returns from here early, with nothing
  // installed that points at the fixture.
  void SetUp() override {
    V8Test::SetUp();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // May be called from the COM runner's thread, hence the lock. The answer decides whether the
    // launch counts as started.
    winsys::testing::SetShellActionRecorder([this](const ShellAction& action) {
      base::AutoLock hold(lock_);
      actions_.push_back(action);
      return helpers_start_;
    });
  }
  // The recorder holds `this`, so it is removed while the fixture still exists.
  void TearDown() override {
    winsys::testing::SetShellActionRecorder(nullptr);
    V8Test::TearDown();
  }

  // The mode is set with chmod after the write, so the process's umask cannot change it: 0755
  // really is executable, 0644 is not.
  base::FilePath MakeFile(std::string_view name, mode_t mode = 0644) {
    const base::FilePath path = dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, "content"));
    chmod(path.value().c_str(), mode);
    return path;
  }

  // Runs the operation and waits for its reply.
  std::string Await(const std::function<void(ShellResultCallback)>& operation) {
    // The reply writes to these two locals through the bound pointers.
    std::atomic<bool> done{false};
    std::string error;
    operation(base::BindOnce(
        [](std::atomic<bool>* done, std::string* out, std::string error) {
          *out = std::move(error);
          // Stored after the text is moved, so whoever sees true finds the text complete.
          done->store(true);
        },
        &done, &error));
    // The reply is a task on this very thread, so the wait has to keep running tasks; simply
    // blocking would never let it arrive.
    EXPECT_TRUE(testing::RunUntil([this] { RunUntilIdle(); }, [&] { return done.load(); }));
    return error;
  }

  // Returns the newest action and drops the rest, so nullopt means that nothing reached the shell
  // since the last call.
  std::optional<ShellAction> TakeAction() {
    base::AutoLock hold(lock_);
    if (actions_.empty())
      return std::nullopt;
    ShellAction action = actions_.back();
    actions_.clear();
    return action;
  }

  base::ScopedTempDir dir_;
  // Guards actions_, which the recorder fills and the test thread reads.
  base::Lock lock_;
  std::vector<ShellAction> actions_;
  // The recorder's answer; a test sets it to false to make a launch fail.
  bool helpers_start_ = true;
};

TEST_F(ShellOperationsTest, OpenPathOpensDocumentsAndFoldersOnly) {
  // The files are created while the table is built, before the first case runs. setup.EXE and
  // link.lnk have mode 0644, so only their extension can refuse them, the former despite its
  // capitals; tool.sh is caught by its extension and its mode alike.
  struct Case {
    base::FilePath path;
    std::string error;
    std::u16string verb;  // empty: nothing handed to the shell
  } const cases[] = {
      {dir_.GetPath().Append("missing.txt"), std::string(kOpenPathError), u""},
      {dir_.GetPath(), "", u"explore"},
      {MakeFile("notes with spaces.txt"), "", u"open"},
      {MakeFile("tool.sh", 0755), std::string(kOpenPathRefusedError), u""},
      {MakeFile("setup.EXE"), std::string(kOpenPathRefusedError), u""},
      {MakeFile("link.lnk"), std::string(kOpenPathRefusedError), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value());
    EXPECT_EQ(Await([&](ShellResultCallback done) { OpenPathAsync(c.path, std::move(done)); }),
              c.error);
    const std::optional<ShellAction> action = TakeAction();
    // A refused or missing path must leave no action behind, not merely report an error.
    ASSERT_EQ(action.has_value(), !c.verb.empty());
    if (action) {
      EXPECT_EQ(action->verb, c.verb);
      // The whole path, as one argument.
      EXPECT_EQ(action->argument, c.path.value());
    }
  }
  // The folder passes the checks but its handler does not start, which gives the same text as a
  // missing path.
  helpers_start_ = false;
  EXPECT_EQ(
      Await([&](ShellResultCallback done) { OpenPathAsync(dir_.GetPath(), std::move(done)); }),
      kOpenPathError);
}

TEST_F(ShellOperationsTest, OpenExternalTakesOnlyAllowedUrlsAsOneArgument) {
  // The refused entries cover both reasons: a well-formed URL with a scheme outside the list, such
  // as file, and text that is no URL at all.
  struct Case {
    std::string url;
    bool opened;
  } const cases[] = {
      {"https://example.com/a b?q=\"x\"", true},
      {"http://example.com", true},
      {"mailto:someone@example.com", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ms-settings:privacy", false},
      {"not a url", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string error = Await([&](ShellResultCallback done) {
      OpenExternalAsync(c.url, OpenExternalOptions(), std::move(done));
    });
    const std::optional<ShellAction> action = TakeAction();
    EXPECT_EQ(error.empty(), c.opened);
    ASSERT_EQ(action.has_value(), c.opened);
    if (!c.opened) {
      EXPECT_EQ(error, kOpenExternalRefusedError);
      continue;
    }
    // The first URL holds a space and quotes. Left as they are, they could split the handler's
    // command line, so they must arrive escaped.
    EXPECT_EQ(action->argument.find_first_of(" \""), std::string::npos) << action->argument;
    EXPECT_EQ(action->mask, winsys::SEE_MASK_NOASYNC | winsys::SEE_MASK_FLAG_NO_UI);
  }

  // log_usage must add its one flag to the two usual ones, and the working folder must arrive as
  // UTF-16.
  OpenExternalOptions options;
  options.log_usage = true;
  options.working_directory = dir_.GetPath();
  EXPECT_EQ(Await([&](ShellResultCallback done) {
              OpenExternalAsync("https://example.com", options, std::move(done));
            }),
            "");
  const std::optional<ShellAction> action = TakeAction();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->mask, winsys::SEE_MASK_NOASYNC | winsys::SEE_MASK_FLAG_NO_UI |
                              winsys::SEE_MASK_FLAG_LOG_USAGE);
  EXPECT_EQ(action->directory, base::UTF8ToUTF16(dir_.GetPath().value()));

  helpers_start_ = false;
  const std::string error = Await([&](ShellResultCallback done) {
    OpenExternalAsync("https://example.com", OpenExternalOptions(), std::move(done));
  });
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // prefix leads; the next check asks for a reason after it.
  EXPECT_EQ(error.rfind(std::string(kOpenExternalErrorPrefix), 0), 0u) << error;
  EXPECT_GT(error.size(), kOpenExternalErrorPrefix.size());
}

TEST_F(ShellOperationsTest, ShowItemInFolderOnlyReveals) {
  const base::FilePath item = MakeFile("it's here.txt");
  ShowItemInFolderAsync(item);
  // This operation has no reply, so the wait watches the store itself.
  ASSERT_TRUE(testing::RunUntil([this] { RunUntilIdle(); },
                                [&] {
                                  base::AutoLock hold(lock_);
                                  return !actions_.empty();
                                }));
  const std::optional<ShellAction> action = TakeAction();
  EXPECT_EQ(action->kind, ShellAction::Kind::kShowInFolder);
  // The item travels as an escaped URI: the apostrophe becomes %27 and the space %20.
  EXPECT_EQ(action->argument.find_first_of(" '"), std::string::npos) << action->argument;
  EXPECT_NE(action->argument.find("it%27s%20here.txt"), std::string::npos) << action->argument;

  // A path without a folder part does nothing; an open or a run never happens.
  ShowItemInFolderAsync(base::FilePath("lonely.txt"));
  // Operations run one at a time in posting order, so the reply to this later open shows that the
  // silent one before it is over. The missing path hands nothing to the shell itself, so an empty
  // store speaks for both.
  std::atomic<bool> flushed{false};
  OpenPathAsync(
      dir_.GetPath().Append("missing"),
      base::BindOnce([](std::atomic<bool>* flushed, std::string) { *flushed = true; }, &flushed));
  ASSERT_TRUE(testing::RunUntil([this] { RunUntilIdle(); }, [&] { return flushed.load(); }));
  EXPECT_FALSE(TakeAction());
}

TEST_F(ShellOperationsTest, MoveItemToTrash) {
  // The operation needs this thread to be in a COM apartment; the last block shows the failure
  // without one.
  winsys::ScopedComInitializer apartment;
  const base::FilePath data_home = dir_.GetPath().Append("data");
  // Puts the trash inside the temporary folder, away from the user's own.
  setenv("XDG_DATA_HOME", data_home.value().c_str(), 1);
  const base::FilePath item = MakeFile("old.txt");
  std::string error;
  ASSERT_TRUE(MoveItemToTrash(item, &error)) << error;
  EXPECT_FALSE(base::PathExists(item));
  EXPECT_TRUE(base::PathExists(data_home.Append("Trash/files/old.txt")));

  EXPECT_FALSE(MoveItemToTrash(dir_.GetPath().Append("missing"), &error));
  EXPECT_EQ(error, kTrashItemError);

  // On another file system than the trash the item cannot be recycled: nothing is deleted.
  struct stat shm, temp;
  // Needs two different devices; where /dev/shm is absent or shares the temporary folder's device,
  // this part is skipped.
  if (stat("/dev/shm", &shm) == 0 && stat(dir_.GetPath().value().c_str(), &temp) == 0 &&
      shm.st_dev != temp.st_dev) {
    base::ScopedTempDir other;
    ASSERT_TRUE(other.CreateUniqueTempDirUnderPath(base::FilePath("/dev/shm")));
    setenv("XDG_DATA_HOME", other.GetPath().value().c_str(), 1);
    const base::FilePath kept = MakeFile("kept.txt");
    EXPECT_FALSE(MoveItemToTrash(kept, &error));
    EXPECT_EQ(error, kTrashAbortedError);
    EXPECT_TRUE(base::PathExists(kept));
  }
  // The environment belongs to the whole process and would otherwise reach later tests.
  unsetenv("XDG_DATA_HOME");

  // A COM apartment is entered per thread, so the one opened above does not cover this thread. The
  // join keeps the captured locals alive until it ends.
  std::thread([&] {
    std::string thread_error;
    EXPECT_FALSE(MoveItemToTrash(MakeFile("no-apartment.txt"), &thread_error));
    EXPECT_EQ(thread_error, kTrashNoOperationError);
  }).join();
}

// The beep is recorded before the call returns, so no waiting is needed. 11002 is one below the
// provider's only key, 11003, and must be turned down.
TEST_F(ShellOperationsTest, BeepAndRecentDocuments) {
  PlayDefaultBeep();
  EXPECT_EQ(TakeAction()->kind, ShellAction::Kind::kBeep);
  base::FilePath recent;
  EXPECT_FALSE(RecentDocumentsPathProvider(11002, &recent));
}

}  // namespace
}  // namespace brindlex
