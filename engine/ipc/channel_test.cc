// Channel writes from several threads at once: messages that go into the socket on their writing
// thread, ones that the socket takes only in part, and ones that queue behind those, each with
// or without descriptors, must arrive whole and in each thread's order; frames larger than the
// read buffer must arrive whole between small ones.
#include <fcntl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/thread.h"
#include "engine/base/waitable_event.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

constexpr int kWriters = 4;
constexpr int kMessagesPerWriter = 60;

uint8_t PatternByte(uint32_t writer, uint32_t sequence, size_t index) {
  return static_cast<uint8_t>(writer * 31 + sequence * 7 + index);
}

// Sizes that fit a socket at once, that it takes in part, and that exceed the read buffer.
size_t SizeOf(uint32_t sequence) {
  constexpr size_t kSizes[] = {16, 70 * 1024, 3, 1 << 20, 4096, 300 * 1024};
  return kSizes[sequence % std::size(kSizes)];
}

bool CarriesHandle(uint32_t sequence) {
  return sequence % 7 == 3;
}

Message PatternMessage(uint32_t writer, uint32_t sequence) {
  std::vector<uint8_t> bytes(SizeOf(sequence));
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = PatternByte(writer, sequence, i);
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

class Checker : public MessageReceiver {
 public:
  bool Accept(Message* message) override {
    RecordReader params = RecordReader::ForPayload(message);
    uint32_t writer = params.GetUint32(8);
    uint32_t sequence = params.GetUint32(12);
    std::vector<uint8_t> bytes;
    bool intact = params.ReadBytes(16, &bytes) && bytes.size() == SizeOf(sequence) &&
                  message->handles().size() == (CarriesHandle(sequence) ? 1u : 0u) &&
                  sequence == next_[writer];
    for (size_t i = 0; intact && i < bytes.size(); ++i)
      intact = bytes[i] == PatternByte(writer, sequence, i);
    if (!intact)
      ++broken_;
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
  ASSERT_TRUE(RunUntil([&] { return checker.received() == kWriters * kMessagesPerWriter; }));
  EXPECT_EQ(checker.broken(), 0);
  for (auto& writer : writers)
    writer->Stop();
  channel->ShutDown();
}

}  // namespace
}  // namespace ipc::test
