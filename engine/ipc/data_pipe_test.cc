// Data pipes: capacity, the three outcomes of reads and writes, two-phase access across the
// buffer's end, and the watcher's notifications.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc {
namespace {

// Sizes the string by what is available now, then trims it to the count ReadData reports. With
// nothing available it skips the read and returns an empty string, whether the producer is open or
// closed, so callers probe the pipe's state with a read of their own.
std::string ReadAll(DataPipeConsumer& consumer) {
  std::string text(consumer.AvailableBytes(), '\0');
  size_t size = text.size();
  if (size && consumer.ReadData(text.data(), &size) != DataPipeResult::kOk)
    return "<failed>";
  text.resize(size);
  return text;
}

TEST(DataPipeTest, WritesUpToCapacityThenShouldWait) {
  DataPipeProducer producer;
  DataPipeConsumer consumer;
  ASSERT_TRUE(CreateDataPipe(8, &producer, &consumer));
  size_t size = 5;
  EXPECT_EQ(producer.WriteData("hello", &size), DataPipeResult::kOk);
  // Three of the eight bytes are free, so "world" is cut to "wor". A partial write still counts as
  // kOk, and the caller has to look at size to learn how much went in.
  size = 5;
  EXPECT_EQ(producer.WriteData("world", &size), DataPipeResult::kOk);
  EXPECT_EQ(size, 3u);
  size = 1;
  EXPECT_EQ(producer.WriteData("!", &size), DataPipeResult::kShouldWait);
  EXPECT_EQ(ReadAll(consumer), "hellowor");
  char byte;
  size = 1;
  EXPECT_EQ(consumer.ReadData(&byte, &size), DataPipeResult::kShouldWait);

  // The pipe is empty here, yet nine bytes exceed the capacity of eight, so waiting could not help
  // and the result is kOutOfRange.
  size = 9;
  EXPECT_EQ(producer.WriteData("too large", &size, /*all_or_none=*/true),
            DataPipeResult::kOutOfRange);
  size = 6;
  EXPECT_EQ(producer.WriteData("sixsix", &size, /*all_or_none=*/true), DataPipeResult::kOk);
  // Six of eight bytes are taken. Three would fit in an emptier pipe, so this all-or-none write is
  // told to wait instead of being out of range.
  size = 3;
  EXPECT_EQ(producer.WriteData("abc", &size, /*all_or_none=*/true), DataPipeResult::kShouldWait);
}

TEST(DataPipeTest, ClosedEndsFailThePreconditionOnceNothingIsLeft) {
  DataPipeProducer producer;
  DataPipeConsumer consumer;
  ASSERT_TRUE(CreateDataPipe(16, &producer, &consumer));
  size_t size = 4;
  producer.WriteData("tail", &size);
  producer.Close();
  // Bytes written before the close stay readable; the precondition fails on the read after them.
  EXPECT_EQ(ReadAll(consumer), "tail");
  char byte;
  size = 1;
  EXPECT_EQ(consumer.ReadData(&byte, &size), DataPipeResult::kFailedPrecondition);

  ASSERT_TRUE(CreateDataPipe(16, &producer, &consumer));
  consumer.Close();
  size = 1;
  EXPECT_EQ(producer.WriteData("x", &size), DataPipeResult::kFailedPrecondition);

  // A failed creation leaves both ends invalid, which a write reports as kInvalidArgument,
  // distinct from the closed peer above.
  EXPECT_FALSE(CreateDataPipe(0, &producer, &consumer));
  size = 1;
  EXPECT_EQ(producer.WriteData("x", &size), DataPipeResult::kInvalidArgument);
}

TEST(DataPipeTest, TwoPhaseAccessWrapsAroundTheBuffer) {
  DataPipeProducer producer;
  DataPipeConsumer consumer;
  ASSERT_TRUE(CreateDataPipe(8, &producer, &consumer));
  size_t size = 6;
  producer.WriteData("abcdef", &size);
  char discard[4];
  size = 4;
  consumer.ReadData(discard, &size);  // "ef" left at offsets 4 and 5

  void* buffer = nullptr;
  size_t room = 0;
  // Four bytes are free, at offsets 6 to 7 and 0 to 3, but a region must be contiguous, so the
  // first one has two bytes.
  ASSERT_EQ(producer.BeginWrite(&buffer, &room), DataPipeResult::kOk);
  EXPECT_EQ(room, 2u);  // up to the buffer's end
  size = 1;
  EXPECT_EQ(producer.WriteData("x", &size), DataPipeResult::kBusy);
  std::memcpy(buffer, "gh", 2);
  // A count above the two bytes offered is refused without ending the operation, so EndWrite(2)
  // can still finish it.
  EXPECT_EQ(producer.EndWrite(3), DataPipeResult::kInvalidArgument);
  ASSERT_EQ(producer.EndWrite(2), DataPipeResult::kOk);
  ASSERT_EQ(producer.BeginWrite(&buffer, &room), DataPipeResult::kOk);
  EXPECT_EQ(room, 4u);  // wrapped: up to the unread data
  std::memcpy(buffer, "ij", 2);
  ASSERT_EQ(producer.EndWrite(2), DataPipeResult::kOk);

  const void* data = nullptr;
  size_t available = 0;
  // Reading has the same limit: offsets 4 to 7 hold "efgh", while "ij" at offsets 0 and 1 needs a
  // second read.
  ASSERT_EQ(consumer.BeginRead(&data, &available), DataPipeResult::kOk);
  EXPECT_EQ(std::string(static_cast<const char*>(data), available), "efgh");
  ASSERT_EQ(consumer.EndRead(available), DataPipeResult::kOk);
  EXPECT_EQ(ReadAll(consumer), "ij");
}

class DataPipeWatcherTest : public test::IpcTest {};

TEST_F(DataPipeWatcherTest, SignalsReadabilityFromAnotherThreadAndTheClose) {
  DataPipeProducer producer;
  DataPipeConsumer consumer;
  ASSERT_TRUE(CreateDataPipe(4, &producer, &consumer));
  std::string received;
  bool closed = false;
  DataPipeWatcher watcher;
  watcher.Watch(consumer, base::BindRepeating(
                              [](DataPipeConsumer* consumer, std::string* received, bool* closed,
                                 DataPipeResult result) {
                                // This branch reads nothing, so the body is complete only if the
                                // close is told after the last bytes were read.
                                if (result == DataPipeResult::kFailedPrecondition) {
                                  *closed = true;
                                  return;
                                }
                                *received += ReadAll(*consumer);
                              },
                              &consumer, &received, &closed));
  // A writer on another thread that waits for room with its own watcher.
  base::Thread writer("DataPipeWriter");
  writer.StartAndWaitForTesting();
  const std::string kBody = "a body longer than the pipe's capacity";
  // Held here but created and destroyed on the writer thread, so that its callback runs there.
  std::unique_ptr<DataPipeWatcher> writer_watcher;
  size_t written = 0;
  writer.task_runner()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](DataPipeProducer* producer, std::unique_ptr<DataPipeWatcher>* watcher,
                        const std::string* body, size_t* written) {
                       *watcher = std::make_unique<DataPipeWatcher>();
                       (*watcher)->Watch(
                           *producer,
                           base::BindRepeating(
                               [](DataPipeProducer* producer, DataPipeWatcher* watcher,
                                  const std::string* body, size_t* written, DataPipeResult) {
                                 // Each callback offers the whole remainder and advances by what
                                 // was taken. With 38 bytes and a capacity of 4, that takes at
                                 // least ten writes.
                                 size_t size = body->size() - *written;
                                 if (producer->WriteData(body->data() + *written, &size) ==
                                     DataPipeResult::kOk)
                                   *written += size;
                                 if (*written == body->size()) {
                                   // A watched end must stay open, so the watch is cancelled
                                   // before the producer closes.
                                   watcher->Cancel();
                                   producer->Close();
                                 }
                               },
                               producer, watcher->get(), body, written));
                     },
                     &producer, &writer_watcher, &kBody, &written));
  ASSERT_TRUE(RunUntil([&] { return closed; }));
  EXPECT_EQ(received, kBody);
  writer.task_runner()->PostTask(
      FROM_HERE, base::BindOnce([](std::unique_ptr<DataPipeWatcher>* watcher) { watcher->reset(); },
                                &writer_watcher));
  writer.Stop();
}

}  // namespace
}  // namespace ipc
