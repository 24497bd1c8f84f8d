// Self-owned receivers: an implementation that lives exactly as long as its one connection. The
// receiver owns the implementation and deletes both when the peer goes.
//
//   ipc::MakeSelfOwnedReceiver(std::make_unique<HintsImpl>(process_id), std::move(receiver));
//
// Threading: the sequence the receiver is bound on.
#ifndef ENGINE_IPC_SELF_OWNED_RECEIVER_H_
#define ENGINE_IPC_SELF_OWNED_RECEIVER_H_

#include <memory>
#include <utility>

#include "engine/base/callback.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"

namespace ipc {
namespace internal {

template <typename Interface, typename ReceiverType, typename PendingType>
class SelfOwnedReceiver {
 public:
  static void Create(std::unique_ptr<Interface> impl, PendingType pending) {
    if (!pending.is_valid())
      return;
    auto* self = new SelfOwnedReceiver(std::move(impl));
    self->receiver_.Bind(std::move(pending));
    self->receiver_.set_disconnect_handler(
        base::BindOnce([](SelfOwnedReceiver* self) { delete self; }, self));
  }

 private:
  explicit SelfOwnedReceiver(std::unique_ptr<Interface> impl)
      : impl_(std::move(impl)), receiver_(impl_.get()) {}

  std::unique_ptr<Interface> impl_;
  ReceiverType receiver_;
};

}  // namespace internal

// A receiver that is not valid binds nothing and deletes `impl` at once.
template <typename Interface>
void MakeSelfOwnedReceiver(std::unique_ptr<Interface> impl, PendingReceiver<Interface> pending) {
  internal::SelfOwnedReceiver<Interface, Receiver<Interface>, PendingReceiver<Interface>>::Create(
      std::move(impl), std::move(pending));
}

template <typename Interface>
void MakeSelfOwnedAssociatedReceiver(std::unique_ptr<Interface> impl,
                                     PendingAssociatedReceiver<Interface> pending) {
  internal::SelfOwnedReceiver<Interface, AssociatedReceiver<Interface>,
                              PendingAssociatedReceiver<Interface>>::Create(std::move(impl),
                                                                            std::move(pending));
}

}  // namespace ipc

#endif  // ENGINE_IPC_SELF_OWNED_RECEIVER_H_
