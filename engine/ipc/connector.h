// Connector: one message pipe, bound to a sequence. It sends messages, hands what arrives to its
// incoming receiver in arrival order, can pause that, and reports when the connection breaks.
//
//   ipc::Connector connector(std::move(pipe));  // on the current sequence
//   connector.set_incoming_receiver(this);
//   connector.set_connection_error_with_reason_handler(...);
//   connector.Accept(&message);                 // sends
//
// The pipe is read on the IPC I/O thread (ScopedIpcSupport) and incoming messages are posted to
// the connector's sequence; but a connector made on a thread whose pump watches descriptors
// (MessagePumpEpoll), for its own runner, has its pipe read on that thread and dispatched there
// directly, without the hop (a synchronous call then reads its answer itself while it blocks).
// Order, pausing, synchronous waits and error reporting are the same either way. Writes go out
// on the writing thread when nothing waits ahead of them, otherwise from the reading thread. While
// incoming processing is paused the pipe is not read, so messages wait in it (those already read
// wait in the connector) and are delivered, in order, after Resume. A closing side may give a
// reason (CloseWithReason); the peer's connection-error-with-reason handler then gets it.
// A message too large for the transport (Message::too_large()) is not sent: the connection ends
// as if broken, on both sides, so that the peer is dropped rather than left waiting for it.
//
// Threading: every method is called on the connector's sequence. The incoming receiver and the
// error handlers run there too; they may destroy the connector.
#ifndef ENGINE_IPC_CONNECTOR_H_
#define ENGINE_IPC_CONNECTOR_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_receiver.h"

namespace ipc {

class Connector : public MessageReceiver {
 public:
  using ErrorWithReasonHandler =
      base::OnceCallback<void(const std::optional<DisconnectReason>& reason)>;

  // Binds to `task_runner` (by default the current sequence's). An invalid pipe gives a
  // connector that has already failed (its error handler is never run).
  explicit Connector(MessagePipeHandle pipe,
                     std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr);
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;
  // Closes the pipe (without a reason) unless it was passed on.
  ~Connector() override;

  // Not owned; must outlive the connector or be reset first. Null drops incoming messages.
  void set_incoming_receiver(MessageReceiver* receiver) { incoming_receiver_ = receiver; }
  // Runs once, when the peer closed, the pipe broke, or an incoming message was refused. Not
  // run for a close of this side's own making.
  void set_connection_error_handler(base::OnceClosure handler);
  // As above, with the reason the peer gave, if any. Replaces the plain handler.
  void set_connection_error_with_reason_handler(ErrorWithReasonHandler handler);

  // Sends `message` (its bytes and handles are moved out). False, and the message is dropped,
  // when the pipe is closed or broken.
  bool Accept(Message* message) override;

  // Sends `request`, which carries a request id and the synchronous flag, and blocks this thread
  // until the answer with that id arrives or the connection breaks. Other incoming messages are
  // not dispatched meanwhile: they wait. False at once when the connection is already broken
  // or paused.
  bool SendSyncAndWait(Message* request, Message* response);

  void PauseIncomingMethodCallProcessing();
  void ResumeIncomingMethodCallProcessing();
  bool paused() const { return paused_; }

  // Closes the pipe; no error handler runs on this side.
  void CloseMessagePipe();
  // Tells the peer why, then closes.
  void CloseWithReason(uint32_t custom_reason, const std::string& description);
  // Treats the connection as broken (an incoming message was bad): closes the pipe and runs the
  // error handler, from a posted task.
  void RaiseError();
  // Takes the pipe back; the connector is then closed. Messages already read off the pipe and
  // not yet delivered cannot be put back: they are dropped (logged). Pass a pipe on while paused,
  // as message ports are before they start, to lose nothing.
  MessagePipeHandle PassMessagePipe();

  bool is_valid() const { return channel_ != nullptr; }
  bool encountered_error() const { return error_; }
  const std::shared_ptr<base::SequencedTaskRunner>& task_runner() const { return task_runner_; }

 private:
  class IoSink;
  class DirectSink;
  struct SyncState;

  void OnIncomingMessage(Message message);
  void OnChannelError(Channel::Error error);
  void DrainQueue();
  void PostDrain();
  // Reads the pipe on this thread until request `request_id` is answered or cannot be.
  void WaitOnOwnThread(uint64_t request_id, uint32_t interface_id);
  // False when the connector was destroyed meanwhile.
  bool Dispatch(Message* message);
  void NotifyError();
  void EndForTooLargeMessage();

  const std::shared_ptr<base::SequencedTaskRunner> task_runner_;
  std::shared_ptr<SyncState> sync_state_;
  // The pipe is read on this connector's own thread (see above).
  bool reads_on_own_thread_ = false;
  // A synchronous call blocks this thread reading the pipe: nothing is dispatched meanwhile.
  bool sync_waiting_ = false;
  std::shared_ptr<Channel> channel_;
  MessageReceiver* incoming_receiver_ = nullptr;
  base::OnceClosure error_handler_;
  ErrorWithReasonHandler error_with_reason_handler_;
  std::optional<DisconnectReason> peer_reason_;
  std::deque<Message> queue_;
  bool paused_ = false;
  bool drain_posted_ = false;
  bool error_ = false;
  // The channel failed while messages were still queued: report after them.
  bool error_pending_ = false;
  base::WeakPtrFactory<Connector> weak_factory_{this};
};

}  // namespace ipc

#endif  // ENGINE_IPC_CONNECTOR_H_
