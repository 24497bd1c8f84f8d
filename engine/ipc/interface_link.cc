/*
 * Holds the two ends of an interface and moves messages between them, either through in-process
 * inboxes or through a router. A local send queues the message at the opposite end and posts a
 * flush, which hands the inbox to the attached client in order and then tells it if the peer has
 * closed. Sides are 0 and 1, so the opposite end is always 1 - side. When one end is sent away,
 * AssociateWithRouter must come first and FlushAfterAssociation after the carrying message, so
 * that queued messages follow it.
 */
#include "engine/ipc/interface_link.h"

#include <utility>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/ipc/interface_router.h"

namespace ipc {

std::shared_ptr<InterfaceLink> InterfaceLink::CreateLocal(
    std::shared_ptr<base::SequencedTaskRunner> task_runner) {
  return std::shared_ptr<InterfaceLink>(new InterfaceLink(std::move(task_runner)));
}

std::shared_ptr<InterfaceLink> InterfaceLink::CreateOnRouter(
    std::shared_ptr<InterfaceRouter> router,
    uint32_t id) {
  std::shared_ptr<InterfaceLink> link(new InterfaceLink(router->task_runner()));
  link->router_ = std::move(router);
  link->id_ = id;
  // The end here is side 0, and side 1 stands for the one across the pipe. A departed side that is
  // not negative also keeps CanAssociate false after Close has emptied router_.
  link->local_side_ = 0;
  link->departed_side_ = 1;
  return link;
}

InterfaceLink::InterfaceLink(std::shared_ptr<base::SequencedTaskRunner> task_runner)
    : task_runner_(std::move(task_runner)) {}

InterfaceLink::~InterfaceLink() = default;

void InterfaceLink::Attach(int side, LinkClient* client) {
  DCHECK(task_runner_->RunsTasksInCurrentSequence());
  CHECK(ends_[side].open && !ends_[side].client) << "an end is bound once ";
  ends_[side].client = client;
  // Messages or a closed peer may have been waiting for a client; they are delivered from a posted
  // task, not inside this call.
  ScheduleFlush(side);
}

void InterfaceLink::Close(int side, const std::optional<DisconnectReason>& reason) {
  End& end = ends_[side];
  if (!end.open)
    return;
  // Clearing the client stops a Flush that is running further up the stack, since its loop tests
  // the pointer before each message.
  end.open = false;
  end.client = nullptr;
  end.inbox.clear();
  if (router_) {
    // The router may drop its last reference to itself through us: keep it for the call.
    std::shared_ptr<InterfaceRouter> router = std::move(router_);
    router->OnLinkClosed(id_, reason);
    return;
  }
  // Messages already queued at the other end stay there and are delivered before it hears of the
  // closing.
  MarkPeerClosed(1 - side, reason);
}

bool InterfaceLink::Send(int side, Message* message) {
  DCHECK(task_runner_->RunsTasksInCurrentSequence());
  if (!ends_[side].open || ends_[side].peer_closed)
    return false;
  if (router_) {
    message->set_interface_id(id_);
    return router_->SendMessage(message);
  }
  // The contents are moved out, so the caller's message must not be read after a local send.
  Enqueue(1 - side, std::move(*message));
  return true;
}

bool InterfaceLink::SendSyncAndWait(int side, Message* request, Message* response) {
  if (!router_) {
    LOG(ERROR) << "a synchronous call needs an interface that a pipe carries";
    return false;
  }
  if (!ends_[side].open || ends_[side].peer_closed)
    return false;
  request->set_interface_id(id_);
  // Keeps the router alive across the wait, whatever the waiting thread's tasks do after.
  std::shared_ptr<InterfaceRouter> router = router_;
  return router->SendSyncAndWait(request, response);
}

uint64_t InterfaceLink::NextRequestId() {
  // Both ends of a local link draw from one counter that starts at 1, so calls made from opposite
  // ends do not share an id.
  return router_ ? router_->NextRequestId() : next_request_id_++;
}

void InterfaceLink::RaiseError(int side) {
  if (router_) {
    std::shared_ptr<InterfaceRouter> router = router_;
    router->RaiseError();
    return;
  }
  // A local link has no pipe to break, so each end is told that its peer closed, without a reason.
  MarkPeerClosed(side, std::nullopt);
  MarkPeerClosed(1 - side, std::nullopt);
}

bool InterfaceLink::DeliverFromRouter(Message message) {
  End& end = ends_[local_side_];
  // A message for an end that has closed is dropped but still counts as accepted, so it is not
  // taken for an error.
  if (!end.open)
    return true;
  // Direct delivery is allowed only when nothing is queued and no flush is pending; otherwise this
  // message would overtake earlier ones.
  if (end.client && end.inbox.empty() && !end.flush_posted) {
    std::shared_ptr<InterfaceLink> keep_alive = shared_from_this();
    return end.client->HandleIncomingMessage(&message);
  }
  Enqueue(local_side_, std::move(message));
  return true;
}

void InterfaceLink::OnRouterPeerClosed(const std::optional<DisconnectReason>& reason) {
  MarkPeerClosed(local_side_, reason);
}

bool InterfaceLink::CanAssociate(int side) const {
  // A link moves at most once, and only an end without a client can leave, since a client would
  // stay attached to an end that is no longer here.
  return !router_ && departed_side_ < 0 && ends_[side].open && !ends_[side].client;
}

void InterfaceLink::AssociateWithRouter(int side,
                                        std::shared_ptr<InterfaceRouter> router,
                                        uint32_t id) {
  CHECK(CanAssociate(side));
  task_runner_ = router->task_runner();
  router_ = std::move(router);
  id_ = id;
  // Sending side 1 away, for example, gives departed_side_ 1 and local_side_ 0.
  departed_side_ = side;
  local_side_ = 1 - side;
}

void InterfaceLink::FlushAfterAssociation() {
  if (departed_side_ < 0)
    return;
  End& departed = ends_[departed_side_];
  std::deque<Message> waiting = std::move(departed.inbox);
  // A moved-from deque has unspecified contents, so it is emptied explicitly.
  departed.inbox.clear();
  std::shared_ptr<InterfaceRouter> router = router_;
  if (!router)
    return;
  for (Message& message : waiting) {
    // These were queued while the link was local and had no interface id yet.
    message.set_interface_id(id_);
    router->SendMessage(&message);
  }
  // The end left behind was closed before its peer departed: tell the peer now.
  if (departed.peer_closed && !ends_[local_side_].open)
    router->OnLinkClosed(id_, departed.peer_reason);
}

void InterfaceLink::Enqueue(int side, Message message) {
  End& end = ends_[side];
  if (!end.open)
    return;
  end.inbox.push_back(std::move(message));
  ScheduleFlush(side);
}

void InterfaceLink::ScheduleFlush(int side) {
  End& end = ends_[side];
  if (!end.client || end.flush_posted)
    return;
  // A flush is worth posting only for a waiting message or a closing the client has not been told
  // of.
  if (end.inbox.empty() && !(end.peer_closed && !end.peer_close_told))
    return;
  end.flush_posted = true;
  task_runner_->PostTask(FROM_HERE, base::BindOnce(
                                        [](std::weak_ptr<InterfaceLink> weak, int side) {
                                          // The task holds the link weakly, so a pending flush
                                          // does not keep an abandoned link alive.
                                          if (std::shared_ptr<InterfaceLink> link = weak.lock())
                                            link->Flush(side);
                                        },
                                        weak_from_this(), side));
}

void InterfaceLink::Flush(int side) {
  // A client may drop the last outside reference to this link while it handles a message.
  std::shared_ptr<InterfaceLink> keep_alive = shared_from_this();
  End& end = ends_[side];
  // Cleared before delivery, so that a message queued by a handler can post a new flush.
  end.flush_posted = false;
  while (end.client && !end.inbox.empty()) {
    Message message = std::move(end.inbox.front());
    end.inbox.pop_front();
    if (!end.client->HandleIncomingMessage(&message)) {
      RaiseError(side);
      return;
    }
  }
  // The client is tested again because a handler may have closed this end during the loop.
  if (end.client && end.peer_closed && !end.peer_close_told) {
    end.peer_close_told = true;
    end.client->OnPeerClosed(end.peer_reason);
  }
}

void InterfaceLink::MarkPeerClosed(int side, const std::optional<DisconnectReason>& reason) {
  End& end = ends_[side];
  // The first closing wins: a later one changes neither the stored reason nor what the client is
  // told.
  if (end.peer_closed)
    return;
  end.peer_closed = true;
  end.peer_reason = reason;
  ScheduleFlush(side);
}

}  // namespace ipc
