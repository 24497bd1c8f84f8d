// Pipes bound on a thread whose pump watches descriptors are read and dispatched on that thread;
// these tests run the main thread on such a pump and check that nothing else changes.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/current_thread.h"
#include "engine/base/task_observer.h"
#include "engine/base/testing/run_and_wait.h"
#include "engine/base/thread.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

// Larger than the channel's read buffer: takes the large-frame path.
constexpr size_t kLargeBlob = 3 * 64 * 1024 + 8;

class DirectDispatchTest : public IpcTest {
 protected:
  DirectDispatchTest() : IpcTest(MessagePumpEpoll::Create()) {}
};

// A receiver on a thread with the ordinary pump: its pipe goes through the IPC thread.
class PlainThreadService {
 public:
  PlainThreadService() { thread_.StartAndWaitForTesting(); }
  ~PlainThreadService() {
    RunAndWait([this] {
      receiver_.reset();
      impl_.reset();
    });
    thread_.Stop();
  }

  void Bind(PendingReceiver<EchoService> pending) {
    RunAndWait([&] {
      impl_ = std::make_unique<EchoServiceImpl>();
      receiver_ = std::make_unique<Receiver<EchoService>>(impl_.get());
      receiver_->Bind(std::move(pending));
    });
  }
  void RunAndWait(std::function<void()> task) {
    base::test::RunAndWait(*thread_.task_runner(), std::move(task));
  }
  std::vector<int32_t> logged() {
    std::vector<int32_t> logged;
    RunAndWait([&] { logged = impl_->logged(); });
    return logged;
  }

 private:
  base::Thread thread_{"PlainService"};
  std::unique_ptr<EchoServiceImpl> impl_;
  std::unique_ptr<Receiver<EchoService>> receiver_;
};

std::vector<int32_t> Count(int n) {
  std::vector<int32_t> values;
  for (int i = 0; i < n; ++i)
    values.push_back(i);
  return values;
}

TEST_F(DirectDispatchTest, KeepsOrderAcrossSmallAndLargeFramesBothWays) {
  // A receiver read on this thread, fed by a remote read on this thread ...
  EchoServiceImpl impl;
  Receiver<EchoService> receiver(&impl);
  Remote<EchoService> remote;
  receiver.Bind(remote.BindNewPipeAndPassReceiver());
  // ... and one on a plain thread, whose pipe the IPC thread reads.
  PlainThreadService plain;
  Remote<EchoService> plain_remote;
  plain.Bind(plain_remote.BindNewPipeAndPassReceiver());

  // At each blob, how many values were logged before it.
  std::vector<size_t> logged_at_blob;
  size_t blobs_seen = 0;
  impl.set_on_message(base::BindRepeating(
      [](EchoServiceImpl* impl, std::vector<size_t>* at, size_t* blobs) {
        if (impl->blob_count() != *blobs) {
          *blobs = impl->blob_count();
          at->push_back(impl->logged().size());
        }
      },
      &impl, &logged_at_blob, &blobs_seen));
  const std::vector<uint8_t> blob(kLargeBlob, 0x5a);
  std::vector<std::string> answers;
  for (int i = 0; i < 40; ++i) {
    remote->Log(i);
    plain_remote->Log(i);
    if (i % 10 == 9) {
      remote->Blob(blob);
      plain_remote->Blob(blob);
    }
    remote->Echo(std::to_string(i),
                 base::BindOnce([](std::vector<std::string>* answers,
                                   const std::string& text) { answers->push_back(text); },
                                &answers));
  }
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 40; }));
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i)
    expected.push_back(std::to_string(i));
  EXPECT_EQ(answers, expected);
  EXPECT_EQ(impl.logged(), Count(40));
  EXPECT_EQ(logged_at_blob, (std::vector<size_t>{10, 20, 30, 40}));
  EXPECT_EQ(impl.blob_bytes(), 4 * kLargeBlob);
  EXPECT_TRUE(plain_remote->NoopSync());
  EXPECT_EQ(plain.logged(), Count(40));
}

// What a thread's task observers do after each task (a script engine's pending reactions) must
// follow a message read and dispatched straight from its pipe as well: both a handler and an
// answer callback run between the observers' two calls.
TEST_F(DirectDispatchTest, AMessageDispatchedFromThePipeIsATaskToTheTaskObservers) {
  class Bracket : public base::TaskObserver {
   public:
    void WillProcessTask() override { ++depth; }
    void DidProcessTask() override { --depth; }
    int depth = 0;
  } bracket;
  base::CurrentThread::AddTaskObserver(&bracket);
  EchoServiceImpl impl;
  Receiver<EchoService> receiver(&impl);
  Remote<EchoService> remote;
  receiver.Bind(remote.BindNewPipeAndPassReceiver());
  std::vector<std::string> seen;
  impl.set_on_message(base::BindRepeating(
      [](const Bracket* bracket, std::vector<std::string>* seen) {
        seen->push_back(bracket->depth > 0 ? "handler in a task" : "handler outside");
      },
      &bracket, &seen));
  remote->Log(1);
  remote->Echo("x",
               base::BindOnce(
                   [](const Bracket* bracket, std::vector<std::string>* seen, const std::string&) {
                     seen->push_back(bracket->depth > 0 ? "answer in a task" : "answer outside");
                   },
                   &bracket, &seen));
  EXPECT_TRUE(RunUntil([&] { return seen.size() == 2; }));
  base::CurrentThread::RemoveTaskObserver(&bracket);
  EXPECT_EQ(seen, (std::vector<std::string>{"handler in a task", "answer in a task"}));
}

TEST_F(DirectDispatchTest, NestedLoopInAHandlerGetsTheNextMessagesInOrder) {
  EchoServiceImpl impl;
  Receiver<EchoService> receiver(&impl);
  Remote<EchoService> remote;
  receiver.Bind(remote.BindNewPipeAndPassReceiver());
  bool nested = false;
  base::RunLoop* nested_loop = nullptr;
  impl.set_on_message(base::BindRepeating(
      [](EchoServiceImpl* impl, bool* nested, base::RunLoop** nested_loop) {
        if (*nested_loop && impl->logged().size() == 5)
          (*nested_loop)->Quit();
        if (impl->logged().size() != 1 || *nested)
          return;
        *nested = true;
        // The next ones arrive while the first handler still runs.
        base::RunLoop run_loop;
        *nested_loop = &run_loop;
        run_loop.Run();
        *nested_loop = nullptr;
      },
      &impl, &nested, &nested_loop));
  for (int i = 0; i < 8; ++i)
    remote->Log(i);
  ASSERT_TRUE(RunUntil([&] { return impl.logged().size() == 8; }));
  EXPECT_TRUE(nested);
  EXPECT_EQ(impl.logged(), Count(8));
}

TEST_F(DirectDispatchTest, SynchronousCallsReadTheirAnswerOnTheBlockedThread) {
  PlainThreadService plain;
  Remote<EchoService> remote;
  plain.Bind(remote.BindNewPipeAndPassReceiver());
  // Before the pipe's watch has started, and again afterwards; the one-way message stays ahead.
  remote->Log(3);
  std::string answer;
  EXPECT_TRUE(remote->EchoSync("first", &answer));
  EXPECT_EQ(answer, "first");
  const std::string large(kLargeBlob, 'y');
  EXPECT_TRUE(remote->EchoSync(large, &answer));
  EXPECT_EQ(answer, large);
  EXPECT_TRUE(remote->NoopSync());
  EXPECT_EQ(plain.logged(), std::vector<int32_t>{3});

  // An answer to an asynchronous call that arrives during a synchronous one waits for it.
  std::optional<std::string> echoed;
  remote->Echo("async", base::BindOnce([](std::optional<std::string>* out,
                                          const std::string& text) { *out = text; },
                                       &echoed));
  EXPECT_TRUE(remote->NoopSync());
  EXPECT_FALSE(echoed.has_value());
  ASSERT_TRUE(RunUntil([&] { return echoed.has_value(); }));
  EXPECT_EQ(*echoed, "async");
}

TEST_F(DirectDispatchTest, SynchronousCallFailsWhenThePeerIsGone) {
  MessagePipe pipe;
  Remote<EchoService> remote(PendingRemote<EchoService>(std::move(pipe.handle0), 0));
  bool disconnected = false;
  remote.set_disconnect_handler(base::BindOnce([](bool* flag) { *flag = true; }, &disconnected));
  pipe.handle1.reset();
  EXPECT_FALSE(remote->NoopSync());
  // The handler still runs, from the loop, as without the blocked read.
  EXPECT_FALSE(disconnected);
  ASSERT_TRUE(RunUntil([&] { return disconnected; }));
  EXPECT_FALSE(remote->NoopSync());
}

TEST_F(DirectDispatchTest, ReportsADisconnectAfterWhatCameBefore) {
  EchoServiceImpl impl;
  Receiver<EchoService> receiver(&impl);
  Remote<EchoService> remote;
  receiver.Bind(remote.BindNewPipeAndPassReceiver());
  std::vector<int32_t> logged_at_disconnect;
  bool disconnected = false;
  receiver.set_disconnect_handler(base::BindOnce(
      [](EchoServiceImpl* impl, std::vector<int32_t>* logged, bool* flag) {
        *logged = impl->logged();
        *flag = true;
      },
      &impl, &logged_at_disconnect, &disconnected));
  for (int i = 0; i < 5; ++i)
    remote->Log(i);
  remote.reset();
  ASSERT_TRUE(RunUntil([&] { return disconnected; }));
  EXPECT_EQ(logged_at_disconnect, Count(5));
}

// Records the method ids of what it is given.
class NameRecorder : public MessageReceiver {
 public:
  bool Accept(Message* message) override {
    names.push_back(message->name());
    return true;
  }
  std::vector<uint32_t> names;
};

Message Numbered(uint32_t name) {
  return MessageBuilder(name, 0, 8).Finish();
}

TEST_F(DirectDispatchTest, PausedConnectorGetsNothingUntilResumed) {
  MessagePipe pipe;
  Connector sender(std::move(pipe.handle0));
  Connector reader(std::move(pipe.handle1));
  NameRecorder recorder;
  reader.set_incoming_receiver(&recorder);
  Message first = Numbered(0);
  sender.Accept(&first);
  ASSERT_TRUE(RunUntil([&] { return recorder.names.size() == 1; }));
  reader.PauseIncomingMethodCallProcessing();
  for (uint32_t i = 1; i < 4; ++i) {
    Message message = Numbered(i);
    sender.Accept(&message);
  }
  RunBriefly();
  EXPECT_EQ(recorder.names, std::vector<uint32_t>{0});
  reader.ResumeIncomingMethodCallProcessing();
  ASSERT_TRUE(RunUntil([&] { return recorder.names.size() == 4; }));
  EXPECT_EQ(recorder.names, (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(DirectDispatchTest, PassesAnOpenFile) {
  char path[] = "/tmp/brindlex-ipc-direct-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  const std::string kContents = "read on the bound thread";
  ASSERT_EQ(write(fd, kContents.data(), kContents.size()), static_cast<ssize_t>(kContents.size()));
  EchoServiceImpl impl;
  Receiver<EchoService> receiver(&impl);
  Remote<EchoService> remote;
  receiver.Bind(remote.BindNewPipeAndPassReceiver());
  std::optional<std::string> read;
  remote->ReadFile(PlatformHandle(fd), base::BindOnce([](std::optional<std::string>* read,
                                                         const std::string& text) { *read = text; },
                                                      &read));
  ASSERT_TRUE(RunUntil([&] { return read.has_value(); }));
  EXPECT_EQ(*read, kContents);
}

TEST_F(DirectDispatchTest, WritesLeftAtCloseStillArrive) {
  PlainThreadService plain;
  Remote<EchoService> remote;
  plain.Bind(remote.BindNewPipeAndPassReceiver());
  // More than the socket takes at once: the rest is sent after the remote is gone.
  const std::vector<uint8_t> blob(8 * 1024 * 1024, 1);
  remote->Blob(blob);
  remote->Log(1);
  remote.reset();
  std::vector<int32_t> logged;
  for (int i = 0; i < 500 && logged.empty(); ++i) {
    RunBriefly();
    logged = plain.logged();
  }
  EXPECT_EQ(logged, std::vector<int32_t>{1});
}

}  // namespace
}  // namespace ipc::test
