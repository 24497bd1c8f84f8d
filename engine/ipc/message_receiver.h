// MessageReceiver: whatever takes a message: a connector sends it, a router routes it, a stub
// dispatches it, a response forwarder reads an answer from it.
//
// Threading: called on the sequence of the object that owns the receiver.
#ifndef ENGINE_IPC_MESSAGE_RECEIVER_H_
#define ENGINE_IPC_MESSAGE_RECEIVER_H_

#include <cstdint>
#include <string>

namespace ipc {

class Message;
class Responder;

class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  // False when the message is refused: it could not be read, or does not belong here. The
  // caller then treats the connection as broken.
  virtual bool Accept(Message* message) = 0;
};

// A receiver of calls that answer: the responder sends the answer, at most once, and sends
// nothing when it is destroyed unanswered.
class MessageReceiverWithResponder : public MessageReceiver {
 public:
  virtual bool AcceptWithResponder(Message* message, Responder responder) = 0;
};

// Why the peer closed: given by the side that closed and handed to the other side's
// disconnect-with-reason handler.
struct DisconnectReason {
  uint32_t custom_reason = 0;
  std::string description;

  bool operator==(const DisconnectReason&) const = default;
};

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_RECEIVER_H_
