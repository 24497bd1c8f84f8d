// Channel writes from several threads at once: messages that go into the socket on their writing
// thread, ones that the socket takes only in part, and ones that queue behind those, each with
// or without descriptors, must arrive whole and in each thread's order; frames larger than the
// read buffer must arrive whole between small ones.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/lock.h"
#include "engine/base/thread.h"
#include "engine/base/waitable_event.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/record_reader.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

// Sequences run from 0 to 59, so every size in SizeOf() comes up ten times per writer, and the
// receiver waits for 4 x 60 = 240 messages.
constexpr int kWriters = 4;
constexpr int kMessagesPerWriter = 60;

// The sum wraps modulo 256: writer 1, sequence 2, index 3 gives 31 + 14 + 3 = 48. Both ends
// compute it, so the receiver needs no copy of what was sent.
uint8_t PatternByte(uint32_t writer, uint32_t sequence, size_t index) {
  return static_cast<uint8_t>(writer * 31 + sequence * 7 + index);
}

// Sizes that fit a socket at once, that it takes in part, and that exceed the read buffer.
size_t SizeOf(uint32_t sequence) {
  constexpr size_t kSizes[] = {16, 70 * 1024, 3, 1 << 20, 4096, 300 * 1024};
  return kSizes[sequence % std::size(kSizes)];
}

// True for 3, 10, 17 and so on. Since 7 and the six sizes share no factor, descriptors travel with
// every size in turn: 3 is a 1 MiB message, 10 one of 4096 bytes.
bool CarriesHandle(uint32_t sequence) {
  return sequence % 7 == 3;
}

Message PatternMessage(uint32_t writer, uint32_t sequence) {
  std::vector<uint8_t> bytes(SizeOf(sequence));
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = PatternByte(writer, sequence, i);
  // Checker::Accept() reads the writer, the sequence and the bytes back at offsets 8, 12 and 16,
  // so both places must change together.
  MessageBuilder builder(1, 0, 32);
  RecordWriter params = builder.payload();
  params.SetUint32(8, writer);
  params.SetUint32(12, sequence);
  params.SetBytes(16, bytes);
  params.SetHandle(24, CarriesHandle(sequence)
                           ? PlatformHandle(open("/dev/null", O_RDONLY | O_CLOEXEC))
                           : PlatformHandle());
  return std::move(builder).Finish();
}

// Checks each message against what its writer and sequence number say it must be. Accept() answers
// true even for a broken one, because a refusal would make the connector end the pipe and the
// count would never be reached.
class Checker : public MessageReceiver {
 public:
  bool Accept(Message* message) override {
    RecordReader params = RecordReader::ForPayload(message);
    uint32_t writer = params.GetUint32(8);
    uint32_t sequence = params.GetUint32(12);
    std::vector<uint8_t> bytes;
    // A writer seen for the first time gets 0 from next_, so its messages must begin at sequence
    // 0.
    bool intact = params.ReadBytes(16, &bytes) && bytes.size() == SizeOf(sequence) &&
                  message->handles().size() == (CarriesHandle(sequence) ? 1u : 0u) &&
                  sequence == next_[writer];
    for (size_t i = 0; intact && i < bytes.size(); ++i)
      intact = bytes[i] == PatternByte(writer, sequence, i);
    if (!intact)
      ++broken_;
    // Follows what arrived, not what was expected: if 5 is missing, 6 counts as broken and 7 is
    // intact again.
    next_[writer] = sequence + 1;
    ++received_;
    return true;
  }
  int received() const { return received_; }
  int broken() const { return broken_; }

 private:
  std::map<uint32_t, uint32_t> next_;
  int received_ = 0;
  int broken_ = 0;
};

class NullDelegate : public Channel::Delegate {
 public:
  void OnChannelMessage(Message message) override {}
  void OnChannelError(Channel::Error error) override {}
};

using ChannelTest = IpcTest;

TEST_F(ChannelTest, ConcurrentWritersKeepTheirOrderBytesAndDescriptors) {
  MessagePipe pipe;
  std::shared_ptr<Channel> channel =
      Channel::Create(std::move(pipe.handle0), std::make_unique<NullDelegate>(), GetIoTaskRunner());
  channel->Start();
  Connector receiver(std::move(pipe.handle1));
  Checker checker;
  receiver.set_incoming_receiver(&checker);

  std::vector<std::unique_ptr<base::Thread>> writers;
  // Holds the writers back until all of them run, so that their writes overlap. It must stay
  // signalled, as one Signal() has to release all four.
  base::WaitableEvent go;
  for (uint32_t writer = 0; writer < kWriters; ++writer) {
    writers.push_back(std::make_unique<base::Thread>("Writer"));
    writers.back()->StartAndWaitForTesting();
    writers.back()->task_runner()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](Channel* channel, base::WaitableEvent* go, uint32_t writer) {
                         go->Wait();
                         for (uint32_t i = 0; i < kMessagesPerWriter; ++i)
                           channel->Write(PatternMessage(writer, i));
                       },
                       channel.get(), &go, writer));
  }
  go.Signal();
  // Runs this thread's loop, where the connector dispatches. Broken messages count as received
  // too, so damage shows in the next check and not as a timeout.
  ASSERT_TRUE(RunUntil([&] { return checker.received() == kWriters * kMessagesPerWriter; }));
  EXPECT_EQ(checker.broken(), 0);
  for (auto& writer : writers)
    writer->Stop();
  channel->ShutDown();
}

// A peer that reads slowly: what it gets of the socket, until the other end closes it.
class SlowReader {
 public:
  explicit SlowReader(MessagePipeHandle pipe) : pipe_(std::move(pipe)) {}

  // Reads in small pieces with pauses between them; answers the byte count once the writer
  // closed (or -1 when reading failed).
  int64_t ReadUntilClosed() {
    int64_t total = 0;
    // 6 MiB at 16 KiB a read takes at least 384 reads, about 77 ms of pauses, long enough for the
    // writer to meet a full socket.
    char buffer[16 * 1024];
    for (;;) {
      pollfd watched{pipe_.get(), POLLIN, 0};
      // A timeout answers 0 and counts as a failure, so a writer that never closes gives -1 after
      // 30 seconds and not an endless wait.
      if (HANDLE_EINTR(poll(&watched, 1, 30 * 1000)) <= 0)
        return -1;
      // Plain read() discards the descriptors attached to the frames; only bytes are counted here.
      const ssize_t got = HANDLE_EINTR(read(pipe_.get(), buffer, sizeof(buffer)));
      if (got < 0)
        return -1;
      if (got == 0)
        return total;
      total += got;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  MessagePipeHandle pipe_;
};

// More than a socket holds: the rest waits in the channel when it is shut down.
std::vector<Message> LargeMessages(int64_t* frame_bytes) {
  std::vector<Message> messages;
  *frame_bytes = 0;
  // Sequence 3 selects the 1 MiB size and a descriptor. The payloads alone make 6 x 1,048,576 =
  // 6,291,456 bytes, and each frame adds its 8-byte prefix to the expected total.
  for (uint32_t i = 0; i < 6; ++i) {
    messages.push_back(PatternMessage(0, 3));  // 1 MiB each
    *frame_bytes += static_cast<int64_t>(8 + messages.back().num_bytes());
  }
  return messages;
}

TEST_F(ChannelTest, PassingThePipeAfterAShutDownLeavesItsFlushAlone) {
  MessagePipe pipe;
  std::shared_ptr<Channel> channel =
      Channel::Create(std::move(pipe.handle0), std::make_unique<NullDelegate>(), GetIoTaskRunner());
  channel->Start();
  int64_t frame_bytes = 0;
  for (Message& message : LargeMessages(&frame_bytes))
    channel->Write(std::move(message));
  channel->ShutDown();
  bool lost_data = true;
  EXPECT_FALSE(channel->ShutDownAndPassPipe(&lost_data).is_valid())
      << "the shut-down still owns the socket";
  EXPECT_FALSE(lost_data);
  // Nothing was read until now, so the total is reached only if the flush goes on after both
  // calls.
  EXPECT_EQ(SlowReader(std::move(pipe.handle1)).ReadUntilClosed(), frame_bytes)
      << "everything written before the shut-down arrives";
}

TEST_F(ChannelTest, AShutDownAfterTheIoThreadStoppedStillSendsWhatWasWritten) {
  for (const bool with_flush_thread : {true, false}) {
    SCOPED_TRACE(with_flush_thread ? "with a flush thread" : "without one");
    base::Thread io_thread("ChannelIo");
    base::Thread::Options options;
    options.message_pump_factory = base::BindOnce(&MessagePumpEpoll::Create);
    ASSERT_TRUE(io_thread.StartWithOptions(std::move(options)));
    MessagePipe pipe;
    std::shared_ptr<Channel> channel =
        Channel::Create(std::move(pipe.handle0), std::make_unique<NullDelegate>(),
                        io_thread.task_runner(), with_flush_thread ? GetIoTaskRunner() : nullptr);
    channel->Start();
    int64_t frame_bytes = 0;
    for (Message& message : LargeMessages(&frame_bytes))
      channel->Write(std::move(message));
    // Stopped first, so that ShutDown() finds a runner that refuses tasks and must itself send
    // what the socket takes.
    io_thread.Stop();
    channel->ShutDown();
    const int64_t received = SlowReader(std::move(pipe.handle1)).ReadUntilClosed();
    // Nobody has read yet, so the socket cannot have held all six messages: whether the rest
    // arrives depends on the flush thread.
    if (with_flush_thread) {
      EXPECT_EQ(received, frame_bytes) << "the flush thread sends the rest";
    } else {
      EXPECT_GT(received, 0) << "what the socket took arrives";
      EXPECT_LT(received, frame_bytes);
    }
  }
}

}  // namespace
}  // namespace ipc::test
