// Calls into a real child process: the test binary started again (fork, then exec of itself)
// with one end of a pipe on its command line. Covers synchronous and asynchronous calls, an open
// file passed across, and a child that dies in the middle of a synchronous call.
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/child_process.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {

namespace {

constexpr char kEchoServerRole[] = "echo-server";
constexpr char kDiesDuringSyncRole[] = "dies-during-sync";
constexpr int kDiedExitCode = 3;

// Ends its process instead of answering a synchronous call, as a crash would.
class DyingEchoService : public EchoServiceImpl {
 public:
  using EchoServiceImpl::EchoSync;
  void EchoSync(const std::string& text, TextCallback callback) override { _exit(kDiedExitCode); }
};

int ServeUntilDisconnected(MessagePipeHandle pipe, EchoServiceImpl* impl) {
  if (!pipe.is_valid())
    return 2;
  ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor;
  base::RunLoop run_loop;
  Receiver<EchoService> receiver(impl, PendingReceiver<EchoService>(std::move(pipe)));
  receiver.set_disconnect_handler(run_loop.QuitClosure());
  run_loop.Run();
  return 0;
}

}  // namespace

int RunTestChild(const std::string& role, MessagePipeHandle pipe) {
  if (role == kEchoServerRole) {
    EchoServiceImpl impl;
    return ServeUntilDisconnected(std::move(pipe), &impl);
  }
  if (role == kDiesDuringSyncRole) {
    DyingEchoService impl;
    return ServeUntilDisconnected(std::move(pipe), &impl);
  }
  return 1;
}

namespace {

using MultiprocessTest = IpcTest;

TEST_F(MultiprocessTest, CallsAChildProcess) {
  ChildProcess child;
  ASSERT_TRUE(SpawnChild(kEchoServerRole, &child));
  {
    Remote<EchoService> remote(PendingRemote<EchoService>(std::move(child.pipe), 0));
    std::string answer;
    EXPECT_TRUE(remote->EchoSync("across processes", &answer));
    EXPECT_EQ(answer, "across processes");

    std::optional<std::string> echoed;
    remote->Echo("asynchronous", base::BindOnce([](std::optional<std::string>* out,
                                                   const std::string& text) { *out = text; },
                                                &echoed));
    ASSERT_TRUE(RunUntil([&] { return echoed.has_value(); }));
    EXPECT_EQ(*echoed, "asynchronous");
  }
  // Closing the remote ends the child's loop.
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(MultiprocessTest, ChildReadsAnOpenFileItWasSent) {
  char path[] = "/tmp/brindlex-ipc-child-file-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  const std::string kContents = "written by the parent, read by the child";
  ASSERT_EQ(write(fd, kContents.data(), kContents.size()), static_cast<ssize_t>(kContents.size()));

  ChildProcess child;
  ASSERT_TRUE(SpawnChild(kEchoServerRole, &child));
  {
    Remote<EchoService> remote(PendingRemote<EchoService>(std::move(child.pipe), 0));
    std::optional<std::string> read;
    remote->ReadFile(
        PlatformHandle(fd),
        base::BindOnce(
            [](std::optional<std::string>* out, const std::string& text) { *out = text; }, &read));
    ASSERT_TRUE(RunUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, kContents);
  }
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(MultiprocessTest, ChildThatDiesFailsTheSynchronousCallAndPendingOnes) {
  ChildProcess child;
  ASSERT_TRUE(SpawnChild(kDiesDuringSyncRole, &child));
  Remote<EchoService> remote(PendingRemote<EchoService>(std::move(child.pipe), 0));
  bool disconnected = false;
  remote.set_disconnect_handler(base::BindOnce([](bool* flag) { *flag = true; }, &disconnected));
  bool answered = false;
  remote->Echo("before",
               base::BindOnce([](bool* flag, const std::string&) { *flag = true; }, &answered));
  std::string answer = "unchanged";
  EXPECT_FALSE(remote->EchoSync("fatal", &answer));
  EXPECT_EQ(answer, "unchanged");
  ASSERT_TRUE(RunUntil([&] { return disconnected; }));
  // The answer to "before" may or may not have been read before the child died; nothing
  // arrives after.
  EXPECT_FALSE(remote->EchoSync("after", &answer));
  EXPECT_EQ(child.Wait(), kDiedExitCode);
}

}  // namespace
}  // namespace ipc::test
