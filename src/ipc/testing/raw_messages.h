// Raw messages for interface tests: messages written byte by byte (from hex text), and a peer
// that speaks to an interface end over a real pipe without any bindings, recording what arrives
// and answering calls with given bytes.
//
// Threading: a RawPeer is made, used and destroyed on one sequence (given at construction);
// what it recorded may be read from any thread.
#ifndef SRC_IPC_TESTING_RAW_MESSAGES_H_
#define SRC_IPC_TESTING_RAW_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/task_runner.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_receiver.h"

namespace brindlex::test {

// "20 00 0a ..." -> bytes; spaces are ignored. CHECKs on anything else.
std::vector<uint8_t> ParseHex(std::string_view hex);
std::string ToHex(const uint8_t* bytes, size_t size);

// A message with the given header fields (version 1 with the request id when the flags ask for
// or give an answer), `payload` after the header, and `handle_count` handles on /dev/null.
ipc::Message MakeRawMessage(uint32_t name,
                            uint32_t flags,
                            uint64_t request_id,
                            const std::vector<uint8_t>& payload,
                            size_t handle_count = 0);

// What a raw peer saw of one message.
struct RawRecord {
  uint32_t interface_id = 0;
  uint32_t name = 0;
  uint32_t flags = 0;
  uint64_t request_id = 0;
  size_t handle_count = 0;
  // The bytes after the header.
  std::vector<uint8_t> payload;
};

class RawPeer : public ipc::MessageReceiver {
 public:
  explicit RawPeer(ipc::MessagePipeHandle pipe);
  ~RawPeer() override;

  // Calls that arrive are answered with this payload (none: left unanswered).
  void set_answer_payload(std::optional<std::vector<uint8_t>> payload);
  bool Send(ipc::Message message);

  // Messages of the IPC system's own control interface are not recorded.
  std::vector<RawRecord> TakeRecords();
  size_t record_count() const;
  bool disconnected() const;

  // ipc::MessageReceiver:
  bool Accept(ipc::Message* message) override;

 private:
  mutable base::Lock lock_;
  std::vector<RawRecord> records_;
  std::optional<std::vector<uint8_t>> answer_payload_;
  bool disconnected_ = false;
  std::unique_ptr<ipc::Connector> connector_;
};

}  // namespace brindlex::test

#endif  // SRC_IPC_TESTING_RAW_MESSAGES_H_
