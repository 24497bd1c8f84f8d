/*
 * Shares one pipe among several links. SendMessage gives the associated ends a message carries
 * their ids and attaches them before the connector takes the bytes. Incoming messages reach
 * Accept, which hands them to the link registered under their id or holds them until
 * ClaimIncomingEndpoint. links_ is weak, so registering a link does not keep it alive. Closing
 * runs both ways: OnLinkClosed carries a local close to the peer, while HandleControlMessage and
 * OnConnectionError carry the peer's to the links.
 */
#include "engine/ipc/interface_router.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/ipc/control_messages.h"
#include "engine/ipc/interface_link.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/validation_errors.h"

namespace ipc {
namespace {

// Splits associated ids into two halves by their top bit: the lower end hands out 1, 2 and so on,
// the upper end 0x80000001, 0x80000002 and so on.
constexpr uint32_t kUpperNamespaceBit = 0x80000000;

}  // namespace

std::shared_ptr<InterfaceRouter> InterfaceRouter::Create(
    MessagePipeHandle pipe,
    IdNamespace id_namespace,
    std::shared_ptr<base::SequencedTaskRunner> task_runner) {
  if (!task_runner)
    task_runner = base::SequencedTaskRunner::GetCurrentDefault();
  std::shared_ptr<InterfaceRouter> router(new InterfaceRouter(id_namespace, task_runner));
  router->connector_ = std::make_unique<Connector>(std::move(pipe), task_runner);
  router->connector_->set_incoming_receiver(router.get());
  if (router->connector_->encountered_error()) {
    router->disconnected_ = true;
  } else {
    // The router owns the connector, which holds this handler, so a strong pointer would form a
    // cycle and keep both alive.
    std::weak_ptr<InterfaceRouter> weak = router;
    router->connector_->set_connection_error_with_reason_handler(base::BindOnce(
        [](std::weak_ptr<InterfaceRouter> weak, const std::optional<DisconnectReason>& reason) {
          if (std::shared_ptr<InterfaceRouter> router = weak.lock())
            router->OnConnectionError(reason);
        },
        weak));
  }
  return router;
}

InterfaceRouter::InterfaceRouter(IdNamespace id_namespace,
                                 std::shared_ptr<base::SequencedTaskRunner> task_runner)
    : id_namespace_(id_namespace), task_runner_(std::move(task_runner)) {}

InterfaceRouter::~InterfaceRouter() = default;

EndpointHandle InterfaceRouter::CreatePrimaryEndpoint() {
  CHECK(!primary_created_) << "a pipe has one primary interface ";
  primary_created_ = true;
  std::shared_ptr<InterfaceLink> link =
      InterfaceLink::CreateOnRouter(shared_from_this(), kPrimaryInterfaceId);
  links_[kPrimaryInterfaceId] = link;
  // A link made after the disconnect missed OnConnectionError's round, so it is told here.
  if (disconnected_)
    link->OnRouterPeerClosed(std::nullopt);
  return EndpointHandle(std::move(link), 0);
}

EndpointHandle InterfaceRouter::ClaimIncomingEndpoint(uint32_t id) {
  // The insert comes last, so an id refused by the earlier tests is not recorded as claimed; a
  // failed insert means a second claim.
  if (id == kPrimaryInterfaceId || id == kControlInterfaceId || IsOwnId(id) ||
      !claimed_ids_.insert(id).second) {
    LOG(ERROR) << "associated interface id " << id << " cannot be claimed here";
    return EndpointHandle();
  }
  std::shared_ptr<InterfaceLink> link = InterfaceLink::CreateOnRouter(shared_from_this(), id);
  links_[id] = link;
  // Held messages are delivered first, in arrival order, and only then the close below, so the
  // link gets what the peer sent before it learns of the end.
  if (auto held = held_.find(id); held != held_.end()) {
    held_count_ -= held->second.size();
    for (Message& message : held->second)
      link->DeliverFromRouter(std::move(message));
    held_.erase(held);
  }
  if (auto closed = closed_before_claim_.find(id); closed != closed_before_claim_.end()) {
    peer_closed_ids_.insert(id);
    link->OnRouterPeerClosed(closed->second);
    closed_before_claim_.erase(closed);
  } else if (disconnected_) {
    link->OnRouterPeerClosed(std::nullopt);
  }
  return EndpointHandle(std::move(link), 0);
}

bool InterfaceRouter::SendMessage(Message* message) {
  if (disconnected_)
    return false;
  std::vector<Message::PendingAssociation>& pending = message->pending_associations();
  // Every end named in the message is attached, or none is and nothing is sent.
  for (const Message::PendingAssociation& association : pending) {
    if (!association.handle || !association.handle->is_valid() ||
        !association.handle->link()->CanAssociate(association.handle->side())) {
      LOG(ERROR) << "an associated end that is bound, closed or on another pipe cannot be sent";
      return false;
    }
  }
  std::vector<std::shared_ptr<InterfaceLink>> attached;
  for (Message::PendingAssociation& association : pending) {
    int side = 0;
    std::shared_ptr<InterfaceLink> link = association.handle->ReleaseLink(&side);
    uint32_t id = AllocateId();
    link->AssociateWithRouter(side, shared_from_this(), id);
    // Registered before the message is sent, so that traffic the peer sends on the new id finds
    // the link.
    links_[id] = link;
    message->WriteU32(association.field_offset, id);
    attached.push_back(std::move(link));
  }
  pending.clear();
  bool sent = connector_->Accept(message);
  // Runs after the carrying message is handed over, so that whatever the links send now follows
  // the message that names their ids. It runs even when that send failed.
  for (const std::shared_ptr<InterfaceLink>& link : attached)
    link->FlushAfterAssociation();
  return sent;
}

bool InterfaceRouter::SendSyncAndWait(Message* request, Message* response) {
  // Attaching ends is SendMessage's work, so a request that still carries some is refused instead
  // of going out with unassigned ids.
  if (disconnected_ || !request->pending_associations().empty())
    return false;
  return connector_->SendSyncAndWait(request, response);
}

void InterfaceRouter::OnLinkClosed(uint32_t id, const std::optional<DisconnectReason>& reason) {
  links_.erase(id);
  bool peer_closed = peer_closed_ids_.erase(id) > 0;
  if (disconnected_)
    return;
  if (id == kPrimaryInterfaceId) {
    if (reason)
      connector_->CloseWithReason(reason->custom_reason, reason->description);
    else
      connector_->CloseMessagePipe();
    OnConnectionError(std::nullopt);
    return;
  }
  // The id stays in claimed_ids_ if the peer allocated it, so late messages for it are dropped by
  // Accept, not held.
  if (!peer_closed) {
    Message closed = internal::BuildEndpointClosedMessage(id, reason);
    connector_->Accept(&closed);
  }
}

void InterfaceRouter::RaiseError() {
  if (disconnected_)
    return;
  connector_->CloseMessagePipe();
  OnConnectionError(std::nullopt);
}

bool InterfaceRouter::Accept(Message* message) {
  // Delivery may drop the last outside reference to this router; this one keeps the members valid
  // until Accept returns.
  std::shared_ptr<InterfaceRouter> keep_alive = shared_from_this();
  uint32_t id = message->interface_id();
  if (id == kControlInterfaceId)
    return HandleControlMessage(message);
  if (ValidationResult header = ValidateMessageHeader(*message); !header.ok()) {
    ReportValidationError({.error = header.error, .is_response = message->is_response()});
    return false;
  }
  message->set_receiving_router(weak_from_this());
  if (std::shared_ptr<InterfaceLink> link = FindLink(id))
    return link->DeliverFromRouter(std::move(*message));
  // Our own ids and claimed ids that are gone: the peer sent before it learned of the close.
  if (id == kPrimaryInterfaceId || IsOwnId(id) || claimed_ids_.count(id))
    return true;
  // The limit counts messages across all unclaimed ids: with 1000 held, the next is refused
  // whatever its id.
  if (held_count_ >= kMaxHeldMessages) {
    ReportValidationError({.error = ValidationError::kIllegalInterfaceId});
    return false;
  }
  held_[id].push_back(std::move(*message));
  ++held_count_;
  return true;
}

bool InterfaceRouter::HandleControlMessage(Message* message) {
  uint32_t id = 0;
  std::optional<DisconnectReason> reason;
  if (!internal::ReadEndpointClosedMessage(message, &id, &reason))
    return false;
  if (id == kPrimaryInterfaceId || id == kControlInterfaceId)
    return false;
  if (std::shared_ptr<InterfaceLink> link = FindLink(id)) {
    peer_closed_ids_.insert(id);
    link->OnRouterPeerClosed(reason);
    return true;
  }
  // For an id not yet claimed the reason is kept for ClaimIncomingEndpoint. An own or claimed id
  // without a link has both ends gone, so nothing is left to do.
  if (!IsOwnId(id) && !claimed_ids_.count(id)) {
    if (closed_before_claim_.size() >= kMaxHeldMessages)
      return false;
    closed_before_claim_[id] = std::move(reason);
  }
  return true;
}

void InterfaceRouter::OnConnectionError(const std::optional<DisconnectReason>& reason) {
  if (disconnected_)
    return;
  // Set before the links are told, so that an OnLinkClosed they cause sends nothing on the closed
  // pipe.
  disconnected_ = true;
  held_.clear();
  held_count_ = 0;
  // Strong copies, because a link told of the close may call OnLinkClosed, which erases from
  // links_ and would break a loop over it.
  std::vector<std::pair<uint32_t, std::shared_ptr<InterfaceLink>>> links;
  for (auto& [id, weak] : links_) {
    if (std::shared_ptr<InterfaceLink> link = weak.lock())
      links.emplace_back(id, std::move(link));
  }
  for (auto& [id, link] : links)
    link->OnRouterPeerClosed(id == kPrimaryInterfaceId ? reason : std::nullopt);
}

bool InterfaceRouter::IsOwnId(uint32_t id) const {
  // Without this test 0 would count as the lower end's id and 0xffffffff, whose top bit is set, as
  // the upper end's.
  if (id == kPrimaryInterfaceId || id == kControlInterfaceId)
    return false;
  bool upper = id & kUpperNamespaceBit;
  return upper == (id_namespace_ == IdNamespace::kUpper);
}

uint32_t InterfaceRouter::AllocateId() {
  uint32_t id = next_id_++;
  // The largest id that passes is 0x7ffffffe; with the upper bit it becomes 0xfffffffe, one short
  // of the control id 0xffffffff.
  CHECK_LT(id, kUpperNamespaceBit - 1) << "associated interface ids exhausted ";
  return id_namespace_ == IdNamespace::kUpper ? id | kUpperNamespaceBit : id;
}

std::shared_ptr<InterfaceLink> InterfaceRouter::FindLink(uint32_t id) const {
  auto it = links_.find(id);
  return it == links_.end() ? nullptr : it->second.lock();
}

}  // namespace ipc
