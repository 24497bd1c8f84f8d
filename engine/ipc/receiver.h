// Receiver and AssociatedReceiver: the receiving side of an interface. Incoming calls are
// validated, then the interface's stub reads them and calls the implementation.
//
//   class EchoImpl : public EchoService { ... };
//   EchoImpl impl;
//   ipc::Receiver<EchoService> receiver(&impl);
//   receiver.Bind(std::move(pending_receiver));
//
// The stub of an interface `I` (`I::Stub_`) has two static operations:
//   static bool Accept(I* impl, ipc::Message* message);               // no answer
//   static bool AcceptWithResponder(I* impl, ipc::Message* message,   // calls
//                                   ipc::Responder responder);
// Each returns false for an id that is not its interface's or a record it cannot read; the
// message is then reported and the connection closes.
//
// The implementation is not owned and must outlive the binding (or reset it first). reset() or
// destruction closes the end; ResetWithReason tells the remote why.
//
// Threading: bound, used and destroyed on one sequence; the implementation runs there.
#ifndef ENGINE_IPC_RECEIVER_H_
#define ENGINE_IPC_RECEIVER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/interface_router.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/responder.h"

namespace ipc {

namespace internal {

// Hands a bound end's calls to the interface's stub.
template <typename Interface>
class StubDispatch : public MessageReceiverWithResponder {
 public:
  explicit StubDispatch(Interface* impl) : impl_(impl) {}
  // Runs before each call is dispatched (ReceiverSet notes the current receiver).
  void set_before_dispatch(base::RepeatingClosure closure) {
    before_dispatch_ = std::move(closure);
  }

  bool Accept(Message* message) override {
    if (before_dispatch_)
      before_dispatch_.Run();
    return Interface::Stub_::Accept(impl_, message);
  }
  bool AcceptWithResponder(Message* message, Responder responder) override {
    if (before_dispatch_)
      before_dispatch_.Run();
    return Interface::Stub_::AcceptWithResponder(impl_, message, std::move(responder));
  }

 private:
  Interface* const impl_;
  base::RepeatingClosure before_dispatch_;
};

template <typename Interface>
class ReceiverState {
 public:
  explicit ReceiverState(Interface* impl) : impl_(impl), dispatch_(impl) {}

  bool is_bound() const { return client_ != nullptr; }
  Interface* impl() const { return impl_; }

  void set_disconnect_handler(base::OnceClosure handler) {
    CHECK(client_);
    client_->set_disconnect_handler(std::move(handler));
  }
  void set_disconnect_with_reason_handler(DisconnectWithReasonHandler handler) {
    CHECK(client_);
    client_->set_disconnect_with_reason_handler(std::move(handler));
  }
  void reset() { client_.reset(); }
  void ResetWithReason(uint32_t custom_reason, const std::string& description) {
    if (client_)
      client_->CloseWithReason(custom_reason, description);
    reset();
  }

  void set_before_dispatch(base::RepeatingClosure closure) {
    dispatch_.set_before_dispatch(std::move(closure));
  }

  void BindEndpoint(EndpointHandle handle) {
    CHECK(!client_) << "a receiver is bound once at a time ";
    client_ = std::make_unique<InterfaceEndpointClient>(std::move(handle), &dispatch_,
                                                        &Interface::Info_());
  }

 private:
  Interface* const impl_;
  StubDispatch<Interface> dispatch_;
  std::unique_ptr<InterfaceEndpointClient> client_;
};

}  // namespace internal

template <typename Interface>
class Receiver : public internal::ReceiverState<Interface> {
 public:
  explicit Receiver(Interface* impl) : internal::ReceiverState<Interface>(impl) {}
  Receiver(Interface* impl,
           PendingReceiver<Interface> pending,
           std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr)
      : internal::ReceiverState<Interface>(impl) {
    Bind(std::move(pending), std::move(task_runner));
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  void Bind(PendingReceiver<Interface> pending,
            std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr) {
    std::shared_ptr<InterfaceRouter> router = InterfaceRouter::Create(
        pending.PassPipe(), InterfaceRouter::IdNamespace::kUpper, std::move(task_runner));
    this->BindEndpoint(router->CreatePrimaryEndpoint());
  }

  PendingRemote<Interface> BindNewPipeAndPassRemote(
      std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr) {
    MessagePipe pipe;
    Bind(PendingReceiver<Interface>(std::move(pipe.handle0)), std::move(task_runner));
    return PendingRemote<Interface>(std::move(pipe.handle1), 0);
  }
};

template <typename Interface>
class AssociatedReceiver : public internal::ReceiverState<Interface> {
 public:
  explicit AssociatedReceiver(Interface* impl) : internal::ReceiverState<Interface>(impl) {}
  AssociatedReceiver(const AssociatedReceiver&) = delete;
  AssociatedReceiver& operator=(const AssociatedReceiver&) = delete;

  void Bind(PendingAssociatedReceiver<Interface> pending) {
    this->BindEndpoint(pending.PassHandle());
  }

  PendingAssociatedRemote<Interface> BindNewEndpointAndPassRemote() {
    auto [local, other] = EndpointHandle::CreatePair();
    Bind(PendingAssociatedReceiver<Interface>(std::move(local)));
    return PendingAssociatedRemote<Interface>(std::move(other), 0);
  }
};

}  // namespace ipc

#endif  // ENGINE_IPC_RECEIVER_H_
