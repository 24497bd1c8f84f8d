/*
 * Builds messages from plain bytes and runs a bare pipe end that records what it receives. An
 * arriving message goes from the connector into Accept, which stores a copy of its header fields
 * and payload and, when an answer is expected and a payload is set, sends that payload back
 * through the same connector. The records, the answer payload and the disconnected flag are shared
 * between threads under lock_; sending happens outside it.
 */
#include "src/ipc/testing/raw_messages.h"

#include <fcntl.h>

#include <cstring>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/string_printf.h"
#include "engine/ipc/platform_handle.h"

namespace brindlex::test {
namespace {

// Lower case only: 'c' gives 99 - 97 + 10 = 12, while 'C' fails the CHECK.
int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  CHECK(false) << "not a hex digit: " << c;
  return 0;
}

// Copies in the machine's byte order and does not grow the vector, so `at` + 4 must lie within it.
void WriteU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof(value));
}

}  // namespace

std::vector<uint8_t> ParseHex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // The first digit of a pair waits here, with -1 meaning none is waiting. For "20", 2 is kept and
  // 0 completes it as 2 * 16 + 0 = 32. A space does not reset it, so "2 0" gives the same byte.
  int high = -1;
  for (char c : hex) {
    if (c == ' ')
      continue;
    if (high < 0) {
      high = HexDigit(c);
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + HexDigit(c)));
      high = -1;
    }
  }
  CHECK_LT(high, 0) << "odd number of hex digits ";
  return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t size) {
  std::string text;
  // A bar replaces the space before every eighth byte but the first, so nine bytes print as eight,
  // " | ", then one. ParseHex does not accept the bar.
  for (size_t i = 0; i < size; ++i)
    text += base::StringPrintf(i % 8 == 0 && i ? " | %02x" : (i ? " %02x" : "%02x"), bytes[i]);
  return text;
}

ipc::Message MakeRawMessage(uint32_t name,
                            uint32_t flags,
                            uint64_t request_id,
                            const std::vector<uint8_t>& payload,
                            size_t handle_count) {
  bool with_request_id = flags & (ipc::kMessageExpectsResponse | ipc::kMessageIsResponse);
  size_t header_size = with_request_id ? ipc::kMessageHeaderSizeV1 : ipc::kMessageHeaderSizeV0;
  // Zero-filled, so header bytes not written below, such as 8 to 11, stay 0. The request id
  // occupies bytes 24 to 31 and is written only into the longer header.
  std::vector<uint8_t> bytes(header_size, 0);
  WriteU32(bytes, 0, static_cast<uint32_t>(header_size));
  WriteU32(bytes, 4, with_request_id ? 1 : 0);
  WriteU32(bytes, 12, name);
  WriteU32(bytes, 16, flags);
  if (with_request_id)
    std::memcpy(bytes.data() + 24, &request_id, sizeof(request_id));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  std::vector<ipc::PlatformHandle> handles;
  for (size_t i = 0; i < handle_count; ++i)
    handles.emplace_back(open("/dev/null", O_RDWR | O_CLOEXEC));
  return ipc::Message(std::move(bytes), std::move(handles));
}

RawPeer::RawPeer(ipc::MessagePipeHandle pipe)
    : connector_(std::make_unique<ipc::Connector>(std::move(pipe))) {
  // The connector keeps a plain pointer to this peer. connector_ is declared last and therefore
  // destroyed first, while the lock and records its callbacks use still exist.
  connector_->set_incoming_receiver(this);
  connector_->set_connection_error_handler(base::BindOnce(
      [](RawPeer* peer) {
        base::AutoLock hold(peer->lock_);
        peer->disconnected_ = true;
      },
      this));
}

RawPeer::~RawPeer() = default;

void RawPeer::set_answer_payload(std::optional<std::vector<uint8_t>> payload) {
  base::AutoLock hold(lock_);
  answer_payload_ = std::move(payload);
}

bool RawPeer::Send(ipc::Message message) {
  return connector_->Accept(&message);
}

std::vector<RawRecord> RawPeer::TakeRecords() {
  base::AutoLock hold(lock_);
  // Leaves the list empty, so each record is handed out once and record_count starts again from 0.
  return std::exchange(records_, {});
}

size_t RawPeer::record_count() const {
  base::AutoLock hold(lock_);
  return records_.size();
}

bool RawPeer::disconnected() const {
  base::AutoLock hold(lock_);
  return disconnected_;
}

bool RawPeer::Accept(ipc::Message* message) {
  if (message->interface_id() == ipc::kControlInterfaceId)
    return true;
  // The answer is copied under the lock and sent after its release, so the connector is never
  // entered with lock_ held. answer_payload_ itself stays set and serves later calls too.
  std::optional<std::vector<uint8_t>> answer;
  {
    base::AutoLock hold(lock_);
    RawRecord record{.interface_id = message->interface_id(),
                     .name = message->name(),
                     .flags = message->flags(),
                     .request_id = message->request_id(),
                     .handle_count = message->handles().size()};
    size_t header = message->header_num_bytes();
    // A header size beyond the end of the message leaves the payload empty instead of forming a
    // reversed range.
    if (header <= message->num_bytes())
      record.payload.assign(message->bytes() + header, message->bytes() + message->num_bytes());
    records_.push_back(std::move(record));
    if (message->expects_response())
      answer = answer_payload_;
  }
  if (answer) {
    // The answer repeats the call's name, request id, interface id and trace nonce, and its sync
    // flag if set, so that the sender can match it to the waiting call.
    ipc::Message response = MakeRawMessage(
        message->name(), ipc::kMessageIsResponse | (message->is_sync() ? ipc::kMessageIsSync : 0),
        message->request_id(), *answer);
    response.set_interface_id(message->interface_id());
    response.set_trace_nonce(message->trace_nonce());
    connector_->Accept(&response);
  }
  return true;
}

}  // namespace brindlex::test
