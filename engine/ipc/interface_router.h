// InterfaceRouter: carries several interfaces over one pipe. Internal to the IPC system:
// Remote, Receiver and AssociatedInterfaceChannel make one per pipe they bind.
//
// Every message names its interface in the header: 0 for the pipe's primary interface, other
// ids for associated interfaces. All of them travel in one stream, so they keep their order with
// each other. Each end of a pipe allocates ids for the associated ends it sends from its own half
// of the id space (the two ends pass opposite namespaces), so ids never collide. Messages for an
// associated id that this end has not yet seen named in a message (the carrying message may still
// wait for its own receiver) are held until it is claimed; a bounded number, so that a peer
// cannot grow them without end.
//
// Closing the primary end closes the pipe, which disconnects every associated end too; closing
// an associated end tells the peer's end alone (with a reason, when one was given).
//
// Threading: one sequence, the task runner given at creation.
#ifndef ENGINE_IPC_INTERFACE_ROUTER_H_
#define ENGINE_IPC_INTERFACE_ROUTER_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/base/task_runner.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_receiver.h"

namespace ipc {

class InterfaceLink;

class InterfaceRouter : public MessageReceiver,
                        public std::enable_shared_from_this<InterfaceRouter> {
 public:
  // Which half of the associated id space this end allocates from.
  enum class IdNamespace { kLower, kUpper };

  static constexpr size_t kMaxHeldMessages = 1000;

  static std::shared_ptr<InterfaceRouter> Create(
      MessagePipeHandle pipe,
      IdNamespace id_namespace,
      std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr);
  InterfaceRouter(const InterfaceRouter&) = delete;
  InterfaceRouter& operator=(const InterfaceRouter&) = delete;
  ~InterfaceRouter() override;

  // The end of the primary interface; made once.
  EndpointHandle CreatePrimaryEndpoint();
  // The end of associated interface `id` that the peer named in a message; invalid for an id
  // this end could not have been given (its own namespace, 0, one claimed before).
  EndpointHandle ClaimIncomingEndpoint(uint32_t id);

  // Sends `message` (its interface id set), attaching to this pipe every associated end written
  // into it. False when the pipe is closed or an end cannot be attached (logged).
  bool SendMessage(Message* message);
  bool SendSyncAndWait(Message* request, Message* response);
  // Unique across the pipe, so that the I/O thread can match synchronous answers by it.
  uint64_t NextRequestId() { return next_request_id_++; }

  // From links.
  void OnLinkClosed(uint32_t id, const std::optional<DisconnectReason>& reason);
  // A bad message arrived: the pipe closes and every end learns of it.
  void RaiseError();

  bool is_connected() const { return !disconnected_; }
  const std::shared_ptr<base::SequencedTaskRunner>& task_runner() const { return task_runner_; }

 private:
  InterfaceRouter(IdNamespace id_namespace, std::shared_ptr<base::SequencedTaskRunner> task_runner);

  // MessageReceiver, for the connector's incoming messages.
  bool Accept(Message* message) override;

  bool HandleControlMessage(Message* message);
  void OnConnectionError(const std::optional<DisconnectReason>& reason);
  bool IsOwnId(uint32_t id) const;
  uint32_t AllocateId();
  std::shared_ptr<InterfaceLink> FindLink(uint32_t id) const;

  const IdNamespace id_namespace_;
  const std::shared_ptr<base::SequencedTaskRunner> task_runner_;
  std::unique_ptr<Connector> connector_;
  std::map<uint32_t, std::weak_ptr<InterfaceLink>> links_;
  // Peer ids claimed so far (they cannot be claimed again).
  std::set<uint32_t> claimed_ids_;
  // Ids whose peer end has closed while ours is still open.
  std::set<uint32_t> peer_closed_ids_;
  std::map<uint32_t, std::deque<Message>> held_;
  size_t held_count_ = 0;
  std::map<uint32_t, std::optional<DisconnectReason>> closed_before_claim_;
  bool primary_created_ = false;
  bool disconnected_ = false;
  uint32_t next_id_ = 1;
  std::atomic<uint64_t> next_request_id_{1};
};

}  // namespace ipc

#endif  // ENGINE_IPC_INTERFACE_ROUTER_H_
