// IPC benchmark: calls into a child process through the IPC system, each set against a bare
// socket pair doing the same between the same two processes, measured in the same run.
//
// Both processes' main threads run the descriptor-watching pump (MessagePumpEpoll), as the
// runtime's threads that bind interfaces can: their pipes are then read, and calls dispatched,
// on those threads without a hop through the IPC thread. One-way values are handed to the
// receiver as views. The 4 KiB values are passed to the proxy as views and copied once into
// their messages; the 3 MiB values are passed as owned buffers that the messages adopt, as a
// caller whose value is a buffer of its own (a serialised script value) passes it, so that the
// IPC side moves each one once through the socket, as the bare side does (it is not copied at
// all outside the kernel). The buffers are shared, immutable ones: each message keeps a
// reference to the same bytes instead of a fresh buffer per message, which would measure the
// allocator. The copied form of the 3 MiB case is measured too: a caller that only lends its
// bytes (a view), whose messages copy them into buffers that the message buffer pool recycles.
//
//   out/<dir>/bench/ipc/ipc_benchmark [--benchmark_filter=...]
//
// Printed after the usual table: for each IPC measurement its time per iteration divided by the
// bare socket pair's (1.0 would be no overhead at all).
//   round trip of a call that answers with nothing         vs an 8-byte ping-pong
//   round trip of a synchronous call                        vs an 8-byte ping-pong
//   16 one-way messages of 4 KiB, then one answered call    vs 16 writes of 4 KiB, one ack
//   16 one-way messages of 3 MiB, then one answered call    vs 16 writes of 3 MiB, one ack
//   the same, each value copied into its message             vs the same
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "engine/base/eintr_wrapper.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/message_segment.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/child_process.h"
#include "engine/ipc/testing/echo_service.h"

namespace {

constexpr char kIpcServerRole[] = "ipc-server";
constexpr char kBareServerRole[] = "bare-server";
constexpr int kBatch = 16;
constexpr int64_t kSmall = 4 * 1024;
constexpr int64_t kLarge = 3 * 1024 * 1024;

// Commands of the bare server.
struct BareCommand {
  uint32_t mode;  // 0 exit, 1 echo each message, 2 read `count` messages then ack one byte
  uint32_t unused;
  uint64_t size;
  uint64_t count;
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = HANDLE_EINTR(send(fd, bytes, size, MSG_NOSIGNAL));
    if (written <= 0)
      return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = HANDLE_EINTR(recv(fd, bytes, size, 0));
    if (got <= 0)
      return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// The bare socket's blocking mode, without the IPC system's framing or threads.
void MakeBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int RunBareServer(int fd) {
  MakeBlocking(fd);
  std::vector<char> buffer;
  for (;;) {
    BareCommand command;
    if (!ReadAll(fd, &command, sizeof(command)) || command.mode == 0)
      return 0;
    buffer.resize(command.size);
    if (command.mode == 1) {
      if (!ReadAll(fd, buffer.data(), buffer.size()) || !WriteAll(fd, buffer.data(), buffer.size()))
        return 1;
      continue;
    }
    for (uint64_t i = 0; i < command.count; ++i) {
      if (!ReadAll(fd, buffer.data(), buffer.size()))
        return 1;
    }
    char ack = 1;
    if (!WriteAll(fd, &ack, 1))
      return 1;
  }
}

int RunIpcServer(ipc::MessagePipeHandle pipe) {
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  base::RunLoop run_loop;
  ipc::test::EchoServiceImpl impl;
  ipc::Receiver<ipc::test::EchoService> receiver(
      &impl, ipc::PendingReceiver<ipc::test::EchoService>(std::move(pipe)));
  receiver.set_disconnect_handler(run_loop.QuitClosure());
  run_loop.Run();
  return 0;
}

// The parent's side: one child of each kind for the whole run.
class Peers {
 public:
  static Peers& Get() {
    static Peers peers;
    return peers;
  }

  ipc::Remote<ipc::test::EchoService>& remote() { return remote_; }
  int bare_fd() { return bare_.pipe.get(); }

  void ShutDown() {
    BareCommand quit{};
    WriteAll(bare_fd(), &quit, sizeof(quit));
    remote_.reset();
    ipc_child_.Wait();
    bare_.Wait();
  }

 private:
  Peers() {
    if (!ipc::test::SpawnChild(kIpcServerRole, &ipc_child_) ||
        !ipc::test::SpawnChild(kBareServerRole, &bare_)) {
      std::fprintf(stderr, "cannot start the benchmark's child processes\n");
      std::exit(1);
    }
    remote_.Bind(ipc::PendingRemote<ipc::test::EchoService>(std::move(ipc_child_.pipe), 0));
    MakeBlocking(bare_fd());
  }

  ipc::test::ChildProcess ipc_child_;
  ipc::test::ChildProcess bare_;
  ipc::Remote<ipc::test::EchoService> remote_;
};

void BM_BarePingPong(benchmark::State& state) {
  int fd = Peers::Get().bare_fd();
  BareCommand command{.mode = 1, .size = 8, .count = 1};
  char message[8] = {};
  for (auto _ : state) {
    if (!WriteAll(fd, &command, sizeof(command)) || !WriteAll(fd, message, sizeof(message)) ||
        !ReadAll(fd, message, sizeof(message))) {
      state.SkipWithError("bare server gone");
      return;
    }
  }
}

void BM_BareOneWay(benchmark::State& state) {
  int fd = Peers::Get().bare_fd();
  std::vector<char> message(static_cast<size_t>(state.range(0)), 'x');
  BareCommand command{.mode = 2, .size = message.size(), .count = kBatch};
  for (auto _ : state) {
    bool ok = WriteAll(fd, &command, sizeof(command));
    for (int i = 0; ok && i < kBatch; ++i)
      ok = WriteAll(fd, message.data(), message.size());
    char ack;
    if (!ok || !ReadAll(fd, &ack, 1)) {
      state.SkipWithError("bare server gone");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBatch * state.range(0));
}

void BM_IpcNoopRoundTrip(benchmark::State& state) {
  auto& remote = Peers::Get().remote();
  for (auto _ : state) {
    base::RunLoop run_loop;
    remote->Noop(run_loop.QuitClosure());
    run_loop.Run();
  }
}

void BM_IpcSyncRoundTrip(benchmark::State& state) {
  auto& remote = Peers::Get().remote();
  for (auto _ : state) {
    if (!remote->NoopSync()) {
      state.SkipWithError("IPC server gone");
      return;
    }
  }
}

void BM_IpcOneWay(benchmark::State& state) {
  auto& remote = Peers::Get().remote();
  std::vector<uint8_t> message(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      remote->Blob(message);
    base::RunLoop run_loop;
    remote->Noop(run_loop.QuitClosure());
    run_loop.Run();
  }
  state.SetBytesProcessed(state.iterations() * kBatch * state.range(0));
}

void BM_IpcOneWayOwned(benchmark::State& state) {
  auto& remote = Peers::Get().remote();
  auto message = std::make_shared<const std::vector<uint8_t>>(static_cast<size_t>(state.range(0)),
                                                              uint8_t{'x'});
  auto bytes_of = [](const std::shared_ptr<const std::vector<uint8_t>>& kept) {
    return std::span<const uint8_t>(kept->data(), kept->size());
  };
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      remote->Blob(ipc::MessageSegment::Adopt(message, bytes_of));
    base::RunLoop run_loop;
    remote->Noop(run_loop.QuitClosure());
    run_loop.Run();
  }
  state.SetBytesProcessed(state.iterations() * kBatch * state.range(0));
}

BENCHMARK(BM_BarePingPong);
BENCHMARK(BM_IpcNoopRoundTrip);
BENCHMARK(BM_IpcSyncRoundTrip);
BENCHMARK(BM_BareOneWay)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_IpcOneWay)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_IpcOneWayOwned)->Arg(kLarge);

// Each IPC measurement against the bare socket pair's.
std::vector<brindlex::bench::Ratio> IpcRatios() {
  const std::string small = std::to_string(kSmall);
  const std::string large = std::to_string(kLarge);
  return {
      {"no-op call round trip", "BM_IpcNoopRoundTrip", "BM_BarePingPong", 1.2},
      {"synchronous call round trip", "BM_IpcSyncRoundTrip", "BM_BarePingPong"},
      {"one-way 4 KiB messages", "BM_IpcOneWay/" + small, "BM_BareOneWay/" + small},
      {"one-way 3 MiB messages", "BM_IpcOneWayOwned/" + large, "BM_BareOneWay/" + large, 1.5},
      {"one-way 3 MiB, copied in", "BM_IpcOneWay/" + large, "BM_BareOneWay/" + large, 1.5},
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::string role;
  ipc::MessagePipeHandle pipe;
  if (ipc::test::IsChildProcess(argc, argv, &role, &pipe)) {
    if (!pipe.is_valid())
      return 2;
    if (role == kBareServerRole)
      return RunBareServer(pipe.get());
    if (role == kIpcServerRole)
      return RunIpcServer(std::move(pipe));
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  brindlex::bench::RatioReporter reporter("ratio to a bare socket pair in the same run",
                                          IpcRatios());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  Peers::Get().ShutDown();
  benchmark::Shutdown();
  return 0;
}
