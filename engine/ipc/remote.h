// Remote and AssociatedRemote: the sending side of an interface. Calls go through the
// interface's proxy (`remote->Method(...)`), which writes a message and hands it to the bound
// endpoint.
//
//   ipc::Remote<EchoService> echo;
//   receiver.Bind(echo.BindNewPipeAndPassReceiver());
//   echo->Echo("ping", base::BindOnce(&OnAnswer));
//
// An interface type `I` provides: `I::Name_` (the text both ends bind it by), `I::Info_()` (its
// validation tables, message_validator.h), `I::Proxy_` (derives from `I`, constructed from an
// InterfaceEndpointClient*) and `I::Stub_` (static Accept / AcceptWithResponder, see receiver.h).
//
// A remote is bound once; reset() or destruction closes its end (ResetWithReason tells the
// receiver why). The disconnect handler runs once, when the receiver closes or the pipe breaks.
//
// Threading: bound, used and destroyed on one sequence; the proxy's calls and the answer
// callbacks run there.
#ifndef ENGINE_IPC_REMOTE_H_
#define ENGINE_IPC_REMOTE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/interface_router.h"
#include "engine/ipc/pending_endpoints.h"

namespace ipc {

namespace internal {

// What every remote form shares; the typed forms add the proxy.
template <typename Interface>
class RemoteState {
 public:
  bool is_bound() const { return client_ != nullptr; }
  // False once the peer is known to be gone.
  bool is_connected() const { return client_ && !client_->peer_closed(); }
  uint32_t version() const { return version_; }

  Interface* get() const {
    CHECK(proxy_) << "calling through an unbound remote ";
    return proxy_.get();
  }

  void set_disconnect_handler(base::OnceClosure handler) {
    CHECK(client_);
    client_->set_disconnect_handler(std::move(handler));
  }
  void set_disconnect_with_reason_handler(DisconnectWithReasonHandler handler) {
    CHECK(client_);
    client_->set_disconnect_with_reason_handler(std::move(handler));
  }

  void reset() {
    proxy_.reset();
    client_.reset();
  }
  void ResetWithReason(uint32_t custom_reason, const std::string& description) {
    if (client_)
      client_->CloseWithReason(custom_reason, description);
    reset();
  }

  void BindEndpoint(EndpointHandle handle, uint32_t version) {
    CHECK(!client_) << "a remote is bound once ";
    version_ = version;
    client_ =
        std::make_unique<InterfaceEndpointClient>(std::move(handle), nullptr, &Interface::Info_());
    proxy_ = std::make_unique<typename Interface::Proxy_>(client_.get());
  }

 private:
  std::unique_ptr<InterfaceEndpointClient> client_;
  std::unique_ptr<typename Interface::Proxy_> proxy_;
  uint32_t version_ = 0;
};

}  // namespace internal

template <typename Interface>
class Remote : public internal::RemoteState<Interface> {
 public:
  Remote() = default;
  explicit Remote(PendingRemote<Interface> pending,
                  std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr) {
    Bind(std::move(pending), std::move(task_runner));
  }
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;

  // An invalid pending remote binds to a remote whose peer is gone.
  void Bind(PendingRemote<Interface> pending,
            std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr) {
    uint32_t version = pending.version();
    // The receiving end takes the other half of the id space.
    std::shared_ptr<InterfaceRouter> router = InterfaceRouter::Create(
        pending.PassPipe(), InterfaceRouter::IdNamespace::kLower, std::move(task_runner));
    this->BindEndpoint(router->CreatePrimaryEndpoint(), version);
  }

  PendingReceiver<Interface> BindNewPipeAndPassReceiver(
      std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr) {
    MessagePipe pipe;
    Bind(PendingRemote<Interface>(std::move(pipe.handle0), 0), std::move(task_runner));
    return PendingReceiver<Interface>(std::move(pipe.handle1));
  }

  Interface* operator->() const { return this->get(); }
  Interface& operator*() const { return *this->get(); }
  explicit operator bool() const { return this->is_bound(); }
};

template <typename Interface>
class AssociatedRemote : public internal::RemoteState<Interface> {
 public:
  AssociatedRemote() = default;
  explicit AssociatedRemote(PendingAssociatedRemote<Interface> pending) {
    Bind(std::move(pending));
  }
  AssociatedRemote(const AssociatedRemote&) = delete;
  AssociatedRemote& operator=(const AssociatedRemote&) = delete;

  void Bind(PendingAssociatedRemote<Interface> pending) {
    uint32_t version = pending.version();
    this->BindEndpoint(pending.PassHandle(), version);
  }

  // Binds to one end of a new associated pair and returns the other, to be sent over a pipe
  // (or bound in this process). Calls made before it is sent wait and follow it.
  PendingAssociatedReceiver<Interface> BindNewEndpointAndPassReceiver() {
    auto [local, other] = EndpointHandle::CreatePair();
    Bind(PendingAssociatedRemote<Interface>(std::move(local), 0));
    return PendingAssociatedReceiver<Interface>(std::move(other));
  }

  Interface* operator->() const { return this->get(); }
  Interface& operator*() const { return *this->get(); }
  explicit operator bool() const { return this->is_bound(); }
};

}  // namespace ipc

#endif  // ENGINE_IPC_REMOTE_H_
