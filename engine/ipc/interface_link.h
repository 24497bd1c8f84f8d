// InterfaceLink: the state shared by the two ends of one interface. Internal to the IPC system:
// bindings reach it through EndpointHandle.
//
// A link is either local (both ends in this process, on one sequence; messages are posted from
// one end to the other) or on a router (end `local_side()` here, the other across the router's
// pipe under interface id `id()`). A local link moves onto a router when one of its ends is sent
// in a message; what was sent towards that end before then follows the carrying message.
//
// Each end keeps an inbox: messages wait in it while no client is attached, and are delivered
// in order once one is. That the peer closed is told to the client after every message that
// arrived before.
//
// Threading: one sequence, the link's task runner.
#ifndef ENGINE_IPC_INTERFACE_LINK_H_
#define ENGINE_IPC_INTERFACE_LINK_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "engine/base/task_runner.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_receiver.h"

namespace ipc {

class InterfaceRouter;

// What is attached to one end: an InterfaceEndpointClient.
class LinkClient {
 public:
  virtual ~LinkClient() = default;
  // False refuses the message: the connection is then treated as broken. May destroy the
  // client (and close its end).
  virtual bool HandleIncomingMessage(Message* message) = 0;
  virtual void OnPeerClosed(const std::optional<DisconnectReason>& reason) = 0;
};

class InterfaceLink : public std::enable_shared_from_this<InterfaceLink> {
 public:
  static std::shared_ptr<InterfaceLink> CreateLocal(
      std::shared_ptr<base::SequencedTaskRunner> task_runner);
  static std::shared_ptr<InterfaceLink> CreateOnRouter(std::shared_ptr<InterfaceRouter> router,
                                                       uint32_t id);
  InterfaceLink(const InterfaceLink&) = delete;
  InterfaceLink& operator=(const InterfaceLink&) = delete;
  ~InterfaceLink();

  // Operations of one end.
  void Attach(int side, LinkClient* client);
  void Close(int side, const std::optional<DisconnectReason>& reason);
  // False, dropping the message, when the peer is known to be gone.
  bool Send(int side, Message* message);
  // Only on a router: a local peer could never answer a blocked thread.
  bool SendSyncAndWait(int side, Message* request, Message* response);
  uint64_t NextRequestId();
  // A message that arrived at `side` was bad.
  void RaiseError(int side);
  bool IsPeerClosed(int side) const { return ends_[side].peer_closed; }

  bool on_router() const { return router_ != nullptr; }
  uint32_t id() const { return id_; }
  int local_side() const { return local_side_; }
  const std::shared_ptr<base::SequencedTaskRunner>& task_runner() const { return task_runner_; }

  // For routers.
  bool DeliverFromRouter(Message message);
  void OnRouterPeerClosed(const std::optional<DisconnectReason>& reason);
  // A local link whose `side` is open and has no client can be sent away.
  bool CanAssociate(int side) const;
  void AssociateWithRouter(int side, std::shared_ptr<InterfaceRouter> router, uint32_t id);
  // After the carrying message went out: sends what waited for the departed end.
  void FlushAfterAssociation();

 private:
  struct End {
    LinkClient* client = nullptr;
    std::deque<Message> inbox;
    bool open = true;
    bool peer_closed = false;
    std::optional<DisconnectReason> peer_reason;
    bool peer_close_told = false;
    bool flush_posted = false;
  };

  explicit InterfaceLink(std::shared_ptr<base::SequencedTaskRunner> task_runner);

  void Enqueue(int side, Message message);
  void ScheduleFlush(int side);
  void Flush(int side);
  void MarkPeerClosed(int side, const std::optional<DisconnectReason>& reason);

  std::shared_ptr<base::SequencedTaskRunner> task_runner_;
  std::shared_ptr<InterfaceRouter> router_;
  uint32_t id_ = 0;
  int local_side_ = 0;
  // The end sent away across the router, whose inbox is flushed to it.
  int departed_side_ = -1;
  uint64_t next_request_id_ = 1;
  End ends_[2];
};

}  // namespace ipc

#endif  // ENGINE_IPC_INTERFACE_LINK_H_
