/*
 * Checks the file-backed store against a real temporary folder and a real writer thread. Changes
 * are made on the test's thread and the writes land on the file thread, so a test waits through
 * Commit or stops that thread before it looks at what was written. Saved values are judged by the
 * file's text or by a second store on the same path, so nothing held in the first one's memory can
 * pass for a written value.
 */
#include "engine/prefs/json_pref_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread.h"
#include "engine/prefs/in_memory_pref_store.h"

namespace prefs {
namespace {

class JsonPrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(file_thread_.Start());
    path_ = temp_dir_.GetPath().Append("local-state");
  }

  std::unique_ptr<JsonPrefStore> MakeStore() {
    return std::make_unique<JsonPrefStore>(path_, file_thread_.task_runner());
  }

  // Commits and waits until the file thread has written.
  void Commit(JsonPrefStore* store) {
    // The quit closure comes back to this thread after the write, so the loop ends once the file
    // is on the disk or the write has failed.
    base::RunLoop run_loop;
    store->CommitPendingWrite(run_loop.QuitClosure());
    run_loop.Run();
  }

  std::string FileText() {
    std::string text;
    base::ReadFileToString(path_, &text);
    return text;
  }

  // Members go in reverse order, so the file thread is destroyed before the folder it writes in,
  // and the executor, whose task runner takes the scheduled writes, last.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  base::Thread file_thread_{"PrefFileWriter"};
  base::FilePath path_;
};

TEST_F(JsonPrefStoreTest, WritesAtomicallyAndReadsBack) {
  auto store = MakeStore();
  EXPECT_EQ(store->ReadPrefs(), PrefReadError::kNoFile);
  store->SetValue("intl.app_locale", base::Value("en-GB"), kDefaultPrefWriteFlags);
  store->SetValue("os_crypt.enabled", base::Value(true), kDefaultPrefWriteFlags);
  Commit(store.get());

  std::vector<base::DirectoryEntry> entries;
  ASSERT_TRUE(base::EnumerateDirectory(temp_dir_.GetPath(), &entries));
  ASSERT_EQ(entries.size(), 1u) << "no temporary file is left beside it";
  EXPECT_NE(FileText().find("\"app_locale\""), std::string::npos) << FileText();

  auto reread = MakeStore();
  EXPECT_EQ(reread->ReadPrefs(), PrefReadError::kNone);
  EXPECT_EQ(reread->values(), store->values());
}

TEST_F(JsonPrefStoreTest, ReadingRemovesWhatAKilledWriterLeft) {
  const base::FilePath abandoned = temp_dir_.GetPath().Append(".brindlex-write.x1Y2z3");
  ASSERT_TRUE(base::WriteFile(abandoned, "{\"half"));
  // One second past the limit, so the file is old enough whether or not the limit itself counts as
  // stale.
  const time_t before = time(nullptr) - base::kStaleAtomicWriteAgeSeconds - 1;
  const struct timespec times[2] = {{before, 0}, {before, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, abandoned.value().c_str(), times, 0), 0);
  auto store = MakeStore();
  store->ReadPrefs();
  EXPECT_FALSE(base::PathExists(abandoned));
}

TEST_F(JsonPrefStoreTest, AChangeIsWrittenSoonAndOnlyOnce) {
  auto store = MakeStore();
  store->ReadPrefs();
  store->SetValue("a", base::Value(1), kDefaultPrefWriteFlags);
  // Finds a write already scheduled by the first change and posts no second one.
  store->SetValue("b", base::Value(2), kDefaultPrefWriteFlags);
  EXPECT_TRUE(store->has_pending_write());
  base::RunLoop().RunUntilIdle();  // the scheduled write takes both changes
  EXPECT_FALSE(store->has_pending_write());
  // An idle loop means only that the text was handed over; stopping the file thread lets the write
  // finish before the file is read.
  file_thread_.Stop();
  auto reread = MakeStore();
  EXPECT_EQ(reread->ReadPrefs(), PrefReadError::kNone);
  EXPECT_EQ(reread->values().FindInt("b"), 2);
}

TEST_F(JsonPrefStoreTest, UnusableFilesReadAsEmptyAndAreKeptAside) {
  struct Case {
    const char* name;
    std::string contents;
    PrefReadError error;
  } cases[] = {
      {"not JSON", "{\"a\": 1", PrefReadError::kJsonParse},
      {"not an object", "[1, 2]", PrefReadError::kNotAnObject},
      {"empty", "", PrefReadError::kJsonParse},
      {"too large", std::string(kMaxPrefFileSize + 1, ' '), PrefReadError::kTooLarge},
  };
  const base::FilePath aside(path_.value() + std::string(kBadPrefFileSuffix));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::WriteFile(path_, c.contents));
    auto store = MakeStore();
    EXPECT_EQ(store->ReadPrefs(), c.error);
    EXPECT_TRUE(store->values().empty());
    std::string kept;
    EXPECT_TRUE(base::ReadFileToString(aside, &kept));
    // The contents are 7, 6, 0 and 16777217 bytes long, so a file kept from an earlier round would
    // not match.
    EXPECT_EQ(kept.size(), c.contents.size());
    EXPECT_FALSE(base::PathExists(path_));
    Commit(store.get());
    EXPECT_EQ(FileText(), "{}\n") << "the next commit writes a usable file";
  }
}

TEST_F(JsonPrefStoreTest, ANewStoreWritesItsFileAtTheFirstCommit) {
  auto store = MakeStore();
  EXPECT_EQ(store->ReadPrefs(), PrefReadError::kNoFile);
  // No value was set: the missing file alone made a write pending.
  Commit(store.get());
  EXPECT_EQ(FileText(), "{}\n");
  auto reread = MakeStore();
  EXPECT_EQ(reread->ReadPrefs(), PrefReadError::kNone);
  EXPECT_FALSE(reread->has_pending_write()) << "an unchanged file is not written again";
}

TEST_F(JsonPrefStoreTest, DestructionCommitsWhatIsPending) {
  {
    auto store = MakeStore();
    // No loop runs after this, so the task it posts never gets its turn and the write can come
    // only from the destructor.
    store->SetValue("kept", base::Value("yes"), kDefaultPrefWriteFlags);
  }
  file_thread_.Stop();  // runs the posted write
  auto reread = MakeStore();
  EXPECT_EQ(reread->ReadPrefs(), PrefReadError::kNone);
  ASSERT_NE(reread->values().FindString("kept"), nullptr);
}

}  // namespace
}  // namespace prefs
