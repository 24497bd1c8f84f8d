/*
 * Checks the lock's message format on its own and then the lock itself, with a holder and later
 * instances inside one process. The fixture builds the holder on a thread with a
 * descriptor-watching pump, while later instances run on the test's thread and block until they
 * have an outcome, so the exchange needs both threads. What the holder hears lands in `heard_`,
 * and `answer_` decides its reply. Each fixture test has its own temporary user-data folder, so
 * the locks of different tests do not meet.
 */
#include "engine/content/single_instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/testing/run_and_wait.h"
#include "engine/base/thread.h"
#include "gtest/gtest.h"

namespace content {
namespace {

using NotifyResult = SingleInstanceLock::NotifyResult;

TEST(SingleInstanceMessageTest, RoundTripsAndRefusesWhatIsMalformedOrTooBig) {
  SingleInstanceMessage message;
  // Arguments travel with their size, so an empty one and one with a NUL inside must both survive;
  // the explicit length 8 keeps the literal from ending at its NUL. The payload is 4 bytes of
  // count, 12 + 4 + 12 of arguments, 4 + 10 of folder and 4 + 3 of data, 53 in all.
  message.arguments = {"brindlex", "", std::string("with\0nul", 8)};
  message.working_directory = base::FilePath("/somewhere");
  message.additional_data = {0xFF, 0x13, 0x00};
  const std::optional<std::vector<uint8_t>> bytes = EncodeSingleInstanceMessage(message);
  ASSERT_TRUE(bytes);
  const std::span<const uint8_t> all(*bytes);
  const std::optional<size_t> size =
      ParseSingleInstanceHeader(all.first(kSingleInstanceHeaderBytes));
  ASSERT_EQ(size, bytes->size() - kSingleInstanceHeaderBytes);
  const std::span<const uint8_t> payload = all.subspan(kSingleInstanceHeaderBytes);
  const std::optional<SingleInstanceMessage> parsed = ParseSingleInstancePayload(payload);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->arguments, message.arguments);
  EXPECT_EQ(parsed->working_directory, message.working_directory);
  EXPECT_EQ(parsed->additional_data, message.additional_data);

  // Every cut short payload, and one with a byte too many, is refused.
  for (size_t length = 0; length < payload.size(); ++length)
    EXPECT_FALSE(ParseSingleInstancePayload(payload.first(length))) << length;
  std::vector<uint8_t> longer(payload.begin(), payload.end());
  longer.push_back(0);
  EXPECT_FALSE(ParseSingleInstancePayload(longer));

  // A working folder with a NUL in it names no folder: its message is refused, not cut short.
  std::vector<uint8_t> with_nul(payload.begin(), payload.end());
  const std::string folder = message.working_directory.value();
  const auto at = std::search(with_nul.begin(), with_nul.end(), folder.begin(), folder.end());
  ASSERT_NE(at, with_nul.end());
  // Index 5 is the 'w' of "/somewhere", so a reader that stopped at the NUL would see "/some". The
  // size field is untouched, which leaves the NUL as the only thing wrong.
  at[5] = '\0';
  EXPECT_FALSE(ParseSingleInstancePayload(with_nul));

  std::vector<uint8_t> header(all.begin(), all.begin() + kSingleInstanceHeaderBytes);
  header[0] = 'X';
  EXPECT_FALSE(ParseSingleInstanceHeader(header));
  // An announced size above the limit is refused before anything is read.
  header.assign(all.begin(), all.begin() + kSingleInstanceHeaderBytes);
  // Bytes 8 to 11 are the payload size, now 4294967295 against a limit of 4194304. Magic and
  // version were restored just before, so only the size can cause the refusal.
  header[8] = header[9] = header[10] = header[11] = 0xFF;
  EXPECT_FALSE(ParseSingleInstanceHeader(header));

  SingleInstanceMessage too_big;
  // One byte over this field's limit, while the whole message stays well below 4 MiB: the field's
  // own limit has to refuse it.
  too_big.additional_data.resize(kMaxSingleInstanceDataBytes + 1);
  EXPECT_FALSE(EncodeSingleInstanceMessage(too_big));
  // Left in place, the oversized data would cause the next refusal too and hide a missing folder
  // limit.
  too_big.additional_data.clear();
  too_big.working_directory = base::FilePath(std::string(kMaxSingleInstanceFolderBytes + 1, 'a'));
  EXPECT_FALSE(EncodeSingleInstanceMessage(too_big));
}

// A holder on a thread of its own that watches descriptors, and later instances on the test's
// thread, which block while they wait for the holder's answer.
class SingleInstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    // The command line belongs to the process while SetUp() runs once per test, so only the first
    // test sets it.
    if (!base::CommandLine::InitializedForCurrentProcess()) {
      const char* argv[] = {"brindlex", "--flag", "argument"};
      base::CommandLine::Init(3, argv);
    }
    ASSERT_TRUE(user_data_.CreateUniqueTempDir());
    base::Thread::Options options;
    // The holder watches its listening socket through the pump of the thread it runs on, so that
    // pump must be able to watch descriptors.
    options.message_pump_factory = base::BindOnce(&ipc::MessagePumpEpoll::Create);
    ASSERT_TRUE(holder_thread_.StartWithOptions(std::move(options)));
  }

  void TearDown() override {
    // The holder is tied to the thread that made it, so it is destroyed there, before the thread
    // is stopped.
    base::test::RunAndWait(*holder_thread_.task_runner(), [this] { holder_.reset(); });
    holder_thread_.Stop();
  }

  NotifyResult StartHolder(std::optional<uid_t> accepted_uid = std::nullopt) {
    NotifyResult result = NotifyResult::kFailed;
    base::test::RunAndWait(*holder_thread_.task_runner(), [&] {
      // The assignment destroys an earlier holder before the new one asks for the lock, so a test
      // may call this repeatedly.
      holder_ = std::make_unique<SingleInstanceLock>(
          "holder", user_data_.GetPath(), std::vector<uint8_t>(), false,
          base::BindRepeating(&SingleInstanceLockTest::Heard, this), accepted_uid);
      result = holder_->NotifyOtherProcessOrCreate();
    });
    return result;
  }

  // Plays one later process. Its callback would only run if it became the holder itself, and the
  // object is gone by the time the result is returned.
  NotifyResult RunLater(std::vector<uint8_t> data) {
    SingleInstanceLock later(
        "later", user_data_.GetPath(), std::move(data), false,
        base::BindRepeating([](const std::vector<std::string>&, const base::FilePath&,
                               std::span<const uint8_t>) { return true; }));
    return later.NotifyOtherProcessOrCreate();
  }

  base::FilePath Folder() const { return user_data_.GetPath().Append(kSingleInstanceFolderName); }

  bool Heard(const std::vector<std::string>& argv,
             const base::FilePath& cwd,
             std::span<const uint8_t> data) {
    // The span does not own its bytes, so they are copied for the test to look at after the
    // exchange.
    heard_.push_back({argv, cwd, std::vector<uint8_t>(data.begin(), data.end())});
    return answer_;
  }

  base::ScopedTempDir user_data_;
  base::Thread holder_thread_{"holder"};
  std::unique_ptr<SingleInstanceLock> holder_;
  // Written on the holder's thread while the test's thread waits for the answer.
  std::vector<SingleInstanceMessage> heard_;
  // Read on the holder's thread during an exchange, so a test changes it only between calls of
  // RunLater().
  bool answer_ = true;
};

TEST_F(SingleInstanceLockTest, ALaterInstanceHandsItsMessageToTheHolder) {
  ASSERT_EQ(StartHolder(), NotifyResult::kLockTaken);
  struct stat info;
  ASSERT_EQ(lstat(Folder().value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(RunLater({1, 2, 3}), NotifyResult::kOtherNotified);
  ASSERT_EQ(heard_.size(), 1u);
  // Both instances live in this process, so the handed-over arguments are those of the shared
  // command line.
  EXPECT_EQ(heard_[0].arguments, base::CommandLine::ForCurrentProcess()->argv());
  base::FilePath cwd;
  ASSERT_TRUE(base::GetCurrentDirectory(&cwd));
  EXPECT_EQ(heard_[0].working_directory, cwd);
  EXPECT_EQ(heard_[0].additional_data, (std::vector<uint8_t>{1, 2, 3}));

  answer_ = false;
  EXPECT_EQ(RunLater({}), NotifyResult::kOtherRefused);
}

TEST_F(SingleInstanceLockTest, APeerOfAnotherUserIsRefusedUnheard) {
  // The peer is this very process, so accepting only the next user id makes it a stranger. The
  // accepted id concerns peers alone, so the holder still takes the lock. The peer gets no answer
  // byte, hence kFailed and not kOtherRefused.
  ASSERT_EQ(StartHolder(geteuid() + 1), NotifyResult::kLockTaken);
  EXPECT_EQ(RunLater({1}), NotifyResult::kFailed);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(SingleInstanceLockTest, TheLockIsTakenAgainOnceTheHolderIsGone) {
  ASSERT_EQ(StartHolder(), NotifyResult::kLockTaken);
  base::test::RunAndWait(*holder_thread_.task_runner(), [this] { holder_.reset(); });
  EXPECT_FALSE(base::PathExists(Folder().Append(kSingleInstanceSocketName)));
  // A socket left behind by a holder that crashed does not stand in the way either.
  ASSERT_TRUE(base::WriteFile(Folder().Append(kSingleInstanceSocketName), ""));
  // Binding a Unix socket to an existing path fails, so this passes only if the leftover entry is
  // removed first.
  EXPECT_EQ(StartHolder(), NotifyResult::kLockTaken);
}

TEST_F(SingleInstanceLockTest, AFolderThatIsNotThisUsersOwnIsNeverUsed) {
  const struct {
    const char* name;
    void (*make)(const base::FilePath& folder, const base::FilePath& elsewhere);
  } cases[] = {
      {"a file", [](const base::FilePath& folder,
                    const base::FilePath&) { ASSERT_TRUE(base::WriteFile(folder, "")); }},
      {"a link to a folder",
       [](const base::FilePath& folder, const base::FilePath& elsewhere) {
         ASSERT_EQ(symlink(elsewhere.value().c_str(), folder.value().c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::DeletePathRecursively(Folder());
    // The link leads to a real folder of this user, so a check that followed links would wrongly
    // accept it.
    c.make(Folder(), user_data_.GetPath());
    EXPECT_EQ(StartHolder(), NotifyResult::kFailed);
    EXPECT_FALSE(holder_->holds_lock());
  }
  // A folder of this user that others could read is made private.
  base::DeletePathRecursively(Folder());
  // Starts from permissions wider than 0700, so the mode checked below can only come from the lock
  // tightening an existing folder.
  ASSERT_EQ(mkdir(Folder().value().c_str(), 0755), 0);
  EXPECT_EQ(StartHolder(), NotifyResult::kLockTaken);
  struct stat info;
  ASSERT_EQ(lstat(Folder().value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace content
